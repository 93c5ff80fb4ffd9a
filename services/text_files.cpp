/*
 * Keeps one table of text streams indexed by unit number, and opens, reads and closes them through
 * it. Opening first closes whatever the unit held, then chooses by mode between a checked read, an
 * update, a direct write and a replacement file. Reading hands out one line per call and remembers
 * in the unit's slot whether that line was cut. Closing whole or abandoning differ only for a
 * replacement file, where they decide whether the new file takes the old one's place.
 */
#include "services/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "services/file_names.h"
#include "services/file_replace.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// An open unit; a file being replaced is renamed over its target when it
// is closed whole.
struct Unit {
  std::FILE* file = nullptr;
  // A target that is not empty marks the stream as a replacement and decides how close ends it.
  IoReplacement replacement;
  // The last line read was cut at the longest line; the rest of it is
  // passed over by the next read, not at once, so that a file without line
  // ends is never read to its end by a caller that stops there.
  bool line_cut = false;

  bool close(bool whole) {
    if (file == nullptr) return true;
    std::FILE* f = file;
    // Cleared before the closing work, so a second close, or the destructor after a close, finds
    // nothing to do and returns true.
    file = nullptr;
    if (!replacement.target.empty()) return io_close_replacement_stream(f, replacement, whole);
    // Errors are collected before fclose, which ends the stream; fclose stands first in the return
    // so that it runs even when the flush failed.
    const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
    return std::fclose(f) == 0 && flushed;
  }
  // Units still open when the table is destroyed at normal program exit are closed whole, so a
  // pending replacement is completed then.
  ~Unit() { close(true); }
};

// One slot more than the highest unit, so that a unit number is its own index; slot 0 is never
// reached because valid_unit refuses it.
std::array<Unit, io_max_unit + 1>& unit_table() {
  static std::array<Unit, io_max_unit + 1> table;
  return table;
}

bool valid_unit(int unit) { return unit >= 1 && unit <= io_max_unit; }

// Opens for reading without waiting on a FIFO and only a regular file.
std::FILE* open_input(const std::string& name, const char* mode, int& status) {
  bool not_regular = false;
  std::FILE* file = io_open_regular_stream(name, mode, not_regular);
  if (not_regular) io_write(io_not_regular_text(name), status);
  return file;
}

// Opens a file written as it goes (a log, a macro being recorded): in place,
// but without waiting for a reader of a FIFO.
std::FILE* open_direct(const std::string& name) {
  int fd = -1;
  do {
    // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of waiting. The
    // flag is taken off again after the open, so later writes block as usual.
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) ::close(fd);
  return file;
}

void open_asciifile(bool may_ask, std::string_view mode, int unit, std::string& file_name,
                    int& result, int& status) {
  static constexpr const char* position = "Subroutine IO_OPEN_ASCIIFILE V0.4";
  if (st_bad(position, status)) return;
  if (!valid_unit(unit)) {
    st_set(io_bad_xinteger, position, status);
    return;
  }
  const bool reading = mode == "READ";
  static const std::string help[] = {"Enter Name of file"};
  static const std::string errors[] = {"Unacceptable input"};
  result = 1;
  IoRefusedLine refused;
  // Without may_ask the first pass always returns. With it the loop goes on until a file opens,
  // the status turns bad, a name cannot be translated or io_retype_name returns false.
  for (;;) {
    if (may_ask) {
      io_inpc(true, "FILE NAME", help, errors, 11, file_name, status);
      if (status == st_escape_value) return;
      if (status != st_good_value) return;
    }
    std::string translated;
    int trans_result = 0;
    io_trans_path(file_name, trans_result, translated, status);
    if (status != st_good_value) return;
    if (trans_result != 0) {
      io_write("WARNING: Problem translating: ", status);
      io_write(file_name, status);
      return;
    }
    Unit& slot = unit_table()[static_cast<std::size_t>(unit)];
    // The old file is closed before the new open, so a file just written on this unit can be
    // reopened by name with its contents in place. If the new open fails, the unit is left empty.
    slot.close(true);
    // A target left from the previous file would make close treat a plain stream as a replacement.
    slot.replacement = IoReplacement{};
    slot.line_cut = false;
    if (reading) {
      slot.file = open_input(translated, "r", status);
    } else if (mode == "UPDATE") {
      // "r+" neither creates a missing file nor empties an existing one.
      slot.file = std::fopen(translated.c_str(), "r+");
    } else if (mode == "DIRECT") {
      slot.file = open_direct(translated);
    } else {
      bool not_regular = false;
      std::string reason;
      slot.file = io_open_replacement_stream(translated, "w", slot.replacement, not_regular, reason);
      if (not_regular) io_write(io_not_regular_text(translated), status);
    }
    if (slot.file != nullptr) {
      result = 0;
      return;
    }
    if (!may_ask) return;
    io_write("WARNING: " + file_name + ": " + io_reason_text(errno, !reading), status);
    if (!io_retype_name("WARNING: Error in opening file, Please retype name", "FILE NAME", refused,
                        status))
      return;
  }
}

}  // namespace

void io_open_asciifile(bool may_ask, std::string_view mode, int unit, std::string& file_name,
                       int& result, int& status) {
  open_asciifile(may_ask, mode, unit, file_name, result, status);
}

void io_open_named_asciifile(std::string_view mode, int unit, std::string& file_name, int& result,
                             int& status) {
  open_asciifile(false, mode, unit, file_name, result, status);
}

std::FILE* io_unit_file(int unit) {
  return valid_unit(unit) ? unit_table()[static_cast<std::size_t>(unit)].file : nullptr;
}

bool io_close_unit(int unit) {
  // A unit number out of range counts as nothing to close and gives true.
  return !valid_unit(unit) || unit_table()[static_cast<std::size_t>(unit)].close(true);
}

void io_abandon_unit(int unit) {
  if (valid_unit(unit)) unit_table()[static_cast<std::size_t>(unit)].close(false);
}

void io_read_file(int unit, std::string& line, int& status) {
  static constexpr const char* position = "Subroutine IO_READ_FILE V0.2";
  if (st_bad(position, status)) return;
  line.clear();
  std::FILE* file = io_unit_file(unit);
  // A unit with no open file reads as ended, so a loop that reads until io_eof stops there too.
  if (file == nullptr) {
    st_set(io_eof, position, status);
    return;
  }
  Unit& slot = unit_table()[static_cast<std::size_t>(unit)];
  int c = 0;
  // A line of 4194310 characters gives its first 4194304; the next call drops the other 6 and the
  // line end here, then reads the following line.
  if (slot.line_cut) {
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    slot.line_cut = false;
  }
  // Tells an empty line from the end of the file: a lone line end sets it and gives a blank line
  // with good status. A last line without a line end is also returned normally.
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
    if (line.size() == io_max_line_length) {
      slot.line_cut = true;
      break;
    }
  }
  if (!any) {
    line.clear();
    st_set(std::ferror(file) ? io_read_failed : io_eof, position, status);
    return;
  }
  // Takes off one carriage return, so "abc" ended by CR LF is read as "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool io_line_was_cut(int unit) {
  return valid_unit(unit) && unit_table()[static_cast<std::size_t>(unit)].line_cut;
}

int io_open_regular_file(const std::string& name, bool& not_regular) {
  not_regular = false;
  int fd = -1;
  do {
    // O_NONBLOCK lets the open of a FIFO return without a writer, so that the type can be checked
    // before anything is read.
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // The check is made on the open descriptor, not the name, so it holds for the very file that
  // will be read.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    not_regular = true;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The caller now owns the descriptor and must close it.
  return fd;
}

std::FILE* io_open_regular_stream(const std::string& name, const char* mode, bool& not_regular) {
  const int fd = io_open_regular_file(name, not_regular);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  // On success the stream owns the descriptor and fclose ends both; after a failed fdopen it must
  // be closed here or it would leak.
  if (file == nullptr) ::close(fd);
  return file;
}
