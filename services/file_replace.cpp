#include "services/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "services/file_names.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The new files being written, for a signal that ends the run meanwhile:
// plain storage only, read by the handler.
constexpr int temporary_slots = 8;
char temporary_names[temporary_slots][4096];
volatile sig_atomic_t temporary_used[temporary_slots];

// The signals a batch system or a user ends a run with, and what they did
// before the handler took them over.
constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous_ending[3];
volatile sig_atomic_t handlers_installed = 0;

// Removes every new file half written, then lets the signal take the course
// it had: the run ends with the signal's status, the old files as they were.
void on_ending_signal(int signal_number) {
  int i = 0;
  while (i < 3 && ending_signals[i] != signal_number) ++i;
  if (i == 3 || previous_ending[i].sa_handler == SIG_IGN) return;
  const int saved_errno = errno;
  for (int k = 0; k < temporary_slots; ++k)
    if (temporary_used[k]) {
      ::unlink(temporary_names[k]);
      temporary_used[k] = 0;
    }
  sigaction(signal_number, &previous_ending[i], nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  // Still running (the earlier handler let it go on): take it again.
  struct sigaction again {};
  again.sa_handler = on_ending_signal;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(signal_number, &again, nullptr);
  errno = saved_errno;
}

void install_ending_handlers() {
  if (handlers_installed) return;
  handlers_installed = 1;
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(ending_signals[i], &action, &previous_ending[i]);
}

// A slot holding `pattern` for the new file's name, which mkostemp then
// fills in place: the handler (on whichever thread takes the signal) knows
// the file from the moment it is made. -1 when no slot is free or the name
// is too long for one; the file is then written unguarded.
int claim_slot(const std::string& pattern) {
  if (pattern.size() >= sizeof temporary_names[0]) return -1;
  for (int i = 0; i < temporary_slots; ++i)
    if (!temporary_used[i]) {
      std::memcpy(temporary_names[i], pattern.c_str(), pattern.size() + 1);
      temporary_used[i] = 1;
      return i;
    }
  return -1;
}

// After the new file was renamed or removed.
void unguard_temporary(const std::string& name) {
  for (int i = 0; i < temporary_slots; ++i)
    if (temporary_used[i] && name == temporary_names[i]) temporary_used[i] = 0;
}

// The file a save replaces: the target of a symbolic link, so the link
// survives the rename.
std::string final_target(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// A new, empty file beside the target with the target's permission bits (or
// those a new file would get); -1 with errno set when it cannot be made.
int make_temporary(const std::string& target, std::string& name) {
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  // A name near the system's limit gets a short one of its own.
  name = base.size() <= 200 ? target + ".XXXXXX" : directory + ".venso.XXXXXX";
  install_ending_handlers();
  const int slot = claim_slot(name);
  const int fd = ::mkostemp(slot >= 0 ? temporary_names[slot] : name.data(), O_CLOEXEC);
  if (slot >= 0) {
    const int made_errno = errno;
    name = temporary_names[slot];
    if (fd < 0) temporary_used[slot] = 0;
    errno = made_errno;
  }
  if (fd < 0) {
    name.clear();
    return -1;
  }
  struct stat old {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  return fd;
}

// Renames or removes the new file; true when renamed.
bool finish(IoReplacement& replacement, bool whole) {
  if (replacement.temporary.empty()) return whole;
  const bool renamed =
      whole && std::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
  if (!renamed) ::unlink(replacement.temporary.c_str());
  unguard_temporary(replacement.temporary);
  replacement.temporary.clear();
  return renamed;
}

}  // namespace

std::string io_not_regular_text(const std::string& name) {
  std::string line = "WARNING: Not a regular file: " + name;
  if (line.size() > 80) line.resize(80);
  return line;
}

int io_open_replacement(const std::string& name, IoReplacement& replacement, bool& not_regular,
                        std::string& reason) {
  replacement = IoReplacement{};
  not_regular = false;
  reason.clear();
  io_forget_write_error();
  io_note_output_name(name);
  if (name.empty()) {
    reason = std::strerror(ENOENT);
    io_note_write_error(ENOENT);
    return -1;
  }
  const std::string target = final_target(name);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) existing.st_mode = 0;
  if (existing.st_mode != 0) {
    if (S_ISCHR(existing.st_mode)) {
      int fd = -1;
      do {
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      } while (fd < 0 && errno == EINTR);
      if (fd < 0) {
        io_note_write_error(errno);
        reason = std::strerror(errno);
        return -1;
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      replacement.target = target;
      replacement.direct = true;
      return fd;
    }
    if (!S_ISREG(existing.st_mode)) {
      not_regular = true;
      io_note_write_error(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
      reason = S_ISDIR(existing.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
      return -1;
    }
    // A raw file of a series the run worked on is kept whatever name it
    // is given here.
    if (S_ISREG(existing.st_mode) && io_series_member_file(target)) {
      io_note_write_error(io_series_member_kept);
      reason = "a file of the series the run read, which is kept";
      int said = st_good_value;
      io_write("WARNING: " + name + " is a file of the series the run read: it is not replaced",
               said);
      return -1;
    }
    // A file the user may not write stays refused, as an open in place would.
    if (::access(target.c_str(), W_OK) != 0) {
      io_note_write_error(errno);
      reason = std::strerror(errno);
      return -1;
    }
  }
  std::string temporary;
  const int fd = make_temporary(target, temporary);
  if (fd < 0) {
    io_note_write_error(errno);
    reason = std::strerror(errno);
    return -1;
  }
  replacement.target = target;
  replacement.temporary = temporary;
  return fd;
}

std::FILE* io_open_replacement_stream(const std::string& name, const char* mode,
                                      IoReplacement& replacement, bool& not_regular,
                                      std::string& reason) {
  const int fd = io_open_replacement(name, replacement, not_regular, reason);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    reason = std::strerror(errno);
    io_close_replacement(fd, replacement, false);
  }
  return file;
}

bool io_close_replacement_stream(std::FILE* file, IoReplacement& replacement, bool whole) {
  if (file == nullptr) return finish(replacement, false);
  // The first failing step gives the reason a report names; a write that
  // failed before (the stream's error flag) left its reason in errno.
  const int earlier = errno;
  errno = 0;
  bool ok = whole && std::fflush(file) == 0;
  if (ok && std::ferror(file) != 0) {
    ok = false;
    errno = earlier;
  }
  // A delayed allocation shows a full disc only here.
  if (ok && !replacement.direct) ok = ::fsync(::fileno(file)) == 0;
  if (!ok && whole) io_note_write_error(errno);
  const bool closed = std::fclose(file) == 0;
  if (!closed && ok) io_note_write_error(errno);
  return finish(replacement, closed && ok);
}

bool io_close_replacement(int fd, IoReplacement& replacement, bool whole) {
  if (fd < 0) return finish(replacement, false);
  bool ok = whole;
  errno = 0;
  if (ok && !replacement.direct) ok = ::fsync(fd) == 0;
  if (!ok && whole) io_note_write_error(errno);
  const bool closed = ::close(fd) == 0;
  if (!closed && ok) io_note_write_error(errno);
  return finish(replacement, closed && ok);
}
