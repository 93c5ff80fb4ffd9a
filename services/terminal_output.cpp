/*
 * Puts text on the standard streams, copies the line and prompt output to a log file, and can hold
 * output back per thread. The four output routines first test the status, then offer the text to
 * the calling thread's kept output, and write and flush only when nothing keeps it. Held texts are
 * later replayed through those same routines, so their log copies are made at the replay. Log
 * copying hangs on io_dbdb.log_open, which is set only after the log unit has opened and cleared
 * when it is closed.
 */
#include "services/terminal_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "services/io_state.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

// Writes the used part of a text, with or without a line end.
bool put_text(std::FILE* file, std::string_view text, bool line_end) {
  const int n = slen(text);
  bool ok = true;
  if (n > 0) ok = std::fwrite(text.data(), 1, static_cast<std::size_t>(n), file) ==
                  static_cast<std::size_t>(n);
  else if (line_end) ok = std::fputc(' ', file) != EOF;
  // The line end is tried even after a failed write, and `&& ok` keeps the earlier failure in the
  // result.
  if (line_end) ok = std::fputc('\n', file) != EOF && ok;
  return ok;
}

// Being thread_local, a keeper set on a worker catches nothing that other threads write.
thread_local io_kept_output* kept_output = nullptr;

// True when the text went into the thread's kept output.
bool kept(io_kept_output::Road road, std::string_view text) {
  if (kept_output == nullptr) return false;
  // The view is copied into a string, because the caller's text may be gone by the time of the
  // replay.
  kept_output->texts.push_back({road, std::string(text)});
  return true;
}

void log_copy(std::string_view text, bool line_end) {
  if (!io_dbdb.log_open) return;
  if (std::FILE* log = io_unit_file(io_unit_log)) {
    // The result is dropped and io_write_file is not used: that routine reports failures through
    // io_write, which would come back here.
    put_text(log, text, line_end);
    std::fflush(log);
  }
}

}  // namespace

void io_write(std::string_view text, int& status) {
  if (st_bad("Subroutine IO_WRITE V0.1", status)) return;
  if (kept(io_kept_output::Road::write, text)) return;
  put_text(stdout, text, true);
  std::fflush(stdout);
  log_copy(text, true);
}

void io_writena(std::string_view text, int& status) {
  if (st_bad("Subroutine IO_WRITENA V0.2", status)) return;
  if (slen(text) == 0) return;
  if (kept(io_kept_output::Road::write_no_end, text)) return;
  put_text(stdout, text, false);
  std::fflush(stdout);
  log_copy(text, false);
}

void io_put(std::string_view text, int& status) {
  if (st_bad("Subroutine IO_PUT V0.1", status)) return;
  if (kept(io_kept_output::Road::put, text)) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void io_put_error(std::string_view text, int& status) {
  if (st_bad("Subroutine IO_PUT_ERROR V0.1", status)) return;
  if (kept(io_kept_output::Road::put_error, text)) return;
  // Pending standard output goes first, so that on a shared terminal the error text follows what
  // was written before it.
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The previous keeper is remembered before it is replaced, so keepers on one thread must end in
// the reverse order of their start.
io_keep_output::io_keep_output(io_kept_output& kept) : outer_(kept_output) {
  kept_output = &kept;
}

io_keep_output::~io_keep_output() { kept_output = outer_; }

io_kept_output* io_keeping() { return kept_output; }

void io_put_kept(const io_kept_output& kept, int& status) {
  for (const io_kept_output::Text& t : kept.texts) {
    switch (t.road) {
      case io_kept_output::Road::write:
        io_write(t.text, status);
        break;
      case io_kept_output::Road::write_no_end:
        io_writena(t.text, status);
        break;
      case io_kept_output::Road::put:
        io_put(t.text, status);
        break;
      case io_kept_output::Road::put_error:
        io_put_error(t.text, status);
        break;
    }
  }
}

void io_put_kept_work(const io_kept_output& kept, bool failed) {
  // A status of its own, so that the texts of failed work are still put out.
  int put = st_good_value;
  io_put_kept(kept, put);
  if (failed && kept.position.find_first_not_of(' ') != std::string::npos) st_save(kept.position);
}

std::string io_format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The first pass uses up `args`, so the second needs its own copy. For "%d" with 42 the first
  // returns 2, and the second gets room for 3, the last being the terminating null.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

void io_write_file(int unit, std::string_view text, int& status) {
  if (st_bad("Subroutine IO_WRITE_FILE V0.3", status)) return;
  std::FILE* file = io_unit_file(unit);
  // Cleared so that an error left by some earlier call is not reported as this one's; a failure
  // that sets no errno is shown as EIO.
  errno = 0;
  const bool ok = file != nullptr && put_text(file, text, true) && std::fflush(file) == 0;
  if (ok) return;
  const int io_status = file == nullptr ? EBADF : (errno != 0 ? errno : EIO);
  io_write("ERROR: Failed to output ASCII text to an output file. May be you do not", status);
  io_write("       have write permission, or the file system, or your quota, are full.", status);
  io_write(" ", status);
  char line[64];
  std::snprintf(line, sizeof line, "       I/O status value = %8d", io_status);
  io_write(line, status);
  io_write("       (This value is system dependent; see system documentation.)", status);
  io_write(" ", status);
  // Set last, since io_write puts out nothing once the status is bad.
  st_set(io_write_failed, "Subroutine IO_WRITE_FILE V0.3", status);
}

void io_writena_file(int unit, std::string_view text, int& status) {
  if (st_bad("Subroutine IO_WRITENA_FILE V0.1", status)) return;
  if (std::FILE* file = io_unit_file(unit)) {
    put_text(file, text, false);
    std::fflush(file);
  }
}

void io_open_logfile(bool may_ask, std::string& file_name, int& status) {
  static constexpr const char* position = "Subroutine IO_OPEN_LOGFILE V0.1";
  if (st_bad(position, status)) return;
  if (slen(file_name) == 0 && !may_ask) {
    st_set(io_bad_xtext, position, status);
    return;
  }
  // A log already open stays as it is, and the name given is not looked at.
  if (io_dbdb.log_open) return;
  int result = 1;
  io_open_asciifile(may_ask, "DIRECT", io_unit_log, file_name, result, status);
  if (status != st_good_value) return;
  if (result != 0) {
    st_set(io_open_failed, position, status);
    return;
  }
  io_dbdb.log_open = true;
  // A log read on its own says which run it is.
  io_write_file(io_unit_log, "INFO: Log opened " + io_time_text() + ": " + io_command_line(),
                status);
}

void io_close_logfile(int& status) {
  if (st_bad("Subroutine IO_CLOSE_LOGFILE V0.1", status)) return;
  if (!io_dbdb.log_open) return;
  io_close_unit(io_unit_log);
  io_dbdb.log_open = false;
}
