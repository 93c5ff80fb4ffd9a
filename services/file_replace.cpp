#include "services/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "services/run_outcome.h"

namespace {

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
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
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
