/*
 * Holds the program's single input and single output stream and opens, reads, writes and closes
 * them, with result codes instead of exceptions. An open picks the stream from the mode; later
 * calls name it by its id and are refused if it is not open. Output goes to a new file tracked in
 * output_replacement, which takes over the target's name at a close or is dropped by
 * fio_abandon_output. One direction can therefore serve only one file at a time. The last
 * functions keep a flag and a hook in the state returned by vso_formats_kept().
 */
#include "formats/codecs/stream_io.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "formats/codecs/formats_kept.h"
#include "services/file_names.h"
#include "services/file_replace.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

FioStream io_file_in;
FioStream io_file_out;

namespace {

// The output file in the making, renamed over its target at the close.
IoReplacement output_replacement;

// Why the last open failed, in the system's words.
std::string open_failure;

struct OpenMode {
  const char* word;
  const char* system_mode;
  bool input;
};

// The order matters: a mode number is the position here plus one, both when fio_fileopen turns a
// word into a number and when fio_fileopenc looks the number up.
constexpr std::array<OpenMode, 4> open_modes{{
    {"READ", "rb", true},
    {"WRITE", "wb", false},
    {"READ_ASCII", "r", true},
    {"WRITE_ASCII", "w", false},
}};

// Uses a status of its own, so the message neither depends on the caller's status nor changes it.
void stream_message(const char* text) {
  int said = st_good_value;
  io_put(std::string(text) + '\n', said);
}

// Writes n items of `size` bytes to the open output stream; on a short write
// the message (with the system's error number) and result 3, else 0.
void write_items(const void* buffer, std::size_t size, std::int64_t n, const char* message,
                 int& result, std::int64_t& written) {
  // Cleared so that the message cannot show an error number left over from an earlier call.
  errno = 0;
  written = static_cast<std::int64_t>(
      std::fwrite(buffer, size, static_cast<std::size_t>(n), io_file_out.file));
  // The count is in items, not bytes: for reals, 10 means 40 bytes.
  if (written < n) {
    int said = st_good_value;
    io_put(io_format(message, errno), said);
    result = 3;
    return;
  }
  result = 0;
}

// Opens an input file only when it is a regular file (a FIFO or a device
// could hold the reader for ever).
std::FILE* open_regular_input(const char* file_name, const char* mode) {
  bool not_regular = false;
  std::FILE* file = io_open_regular_stream(file_name, mode, not_regular);
  // errno is read before the message below is written, because output can change it.
  if (file == nullptr) open_failure = not_regular ? "Not a regular file" : std::strerror(errno);
  if (not_regular) stream_message(io_not_regular_text(file_name).c_str());
  return file;
}

// Opens an output file as a new file that replaces the old one at the close;
// a FIFO or a directory is refused rather than waited on.
std::FILE* open_output(const char* file_name, const char* mode) {
  bool not_regular = false;
  std::string reason;
  std::FILE* file =
      io_open_replacement_stream(file_name, mode, output_replacement, not_regular, reason);
  if (file == nullptr) open_failure = reason;
  if (not_regular) stream_message(io_not_regular_text(file_name).c_str());
  return file;
}

// Reads up to n bytes; the count read.
std::int64_t read_all(std::FILE* file, std::int64_t n, void* buffer) {
  return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(n), file));
}

}  // namespace

// The loop bounds leave an incomplete group alone: with quads and 7 bytes, only the first four are
// reversed.
void fio_swap_bytes(void* buffer, std::int64_t n, int swap) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  if (swap == fio_swap_pairs) {
    for (std::int64_t i = 0; i + 1 < n; i += 2) std::swap(bytes[i], bytes[i + 1]);
  } else if (swap == fio_swap_quads) {
    for (std::int64_t i = 0; i + 3 < n; i += 4) {
      std::swap(bytes[i], bytes[i + 3]);
      std::swap(bytes[i + 1], bytes[i + 2]);
    }
  }
}

void fio_fileopenc(const char* file_name, int mode, int& result, int& stream_id) {
  if (mode < 1 || mode > static_cast<int>(open_modes.size())) {
    result = 1;
    return;
  }
  const OpenMode& m = open_modes[static_cast<std::size_t>(mode - 1)];
  FioStream& slot = m.input ? io_file_in : io_file_out;
  // Checked before the file is opened, so a refused output request creates no new file.
  if (slot.open) {
    result = 2;
    return;
  }
  std::FILE* file = m.input ? open_regular_input(file_name, m.system_mode)
                            : open_output(file_name, m.system_mode);
  if (file == nullptr) {
    result = 3;
    return;
  }
  // The slot and stream_id are set only after a successful open; on any failure the caller's
  // stream_id keeps its value.
  slot.file = file;
  slot.id = m.input ? fio_input_stream : fio_output_stream;
  slot.open = true;
  stream_id = slot.id;
  result = 0;
}

void fio_filereadc(int stream_id, std::int64_t buffer_size, std::int64_t n, int swap, int& result,
                   std::int64_t& bytes_read, void* buffer) {
  // These checks come before bytes_read is set, so with results 1 and 2 it keeps the caller's
  // value.
  if (n > buffer_size || n < 0 || stream_id != fio_input_stream) {
    result = 1;
    return;
  }
  if (!io_file_in.open) {
    stream_message("WARNING: Input file is not open");
    result = 2;
    return;
  }
  // A request for 0 bytes succeeds without reading, even at the end of the file.
  bytes_read = n == 0 ? 0 : read_all(io_file_in.file, n, buffer);
  if (n > 0 && bytes_read == 0) {
    stream_message("WARNING: End of file encoutered");
    result = 3;
    return;
  }
  // Only the bytes that arrived are swapped; the rest of the buffer keeps its old content.
  fio_swap_bytes(buffer, bytes_read, swap);
  if (bytes_read < n) {
    char line[96];
    std::snprintf(line, sizeof line, "WARNING: %lld bytes input instead of %lld requested",
                  static_cast<long long>(bytes_read), static_cast<long long>(n));
    stream_message(line);
    result = 5;
    return;
  }
  result = 0;
}

void fio_filepreadc(int stream_id, std::int64_t offset, std::int64_t buffer_size, std::int64_t n,
                    int swap, int& result, std::int64_t& bytes_read, void* buffer) {
  if (n > buffer_size || n < 0 || stream_id != fio_input_stream) {
    result = 1;
    return;
  }
  if (!io_file_in.open) {
    result = 2;
    return;
  }
  // Seeking beyond the end of a file succeeds, so such an offset is noticed only by the read, as
  // result 3 and not 4.
  if (offset < 0 || fseeko(io_file_in.file, static_cast<off_t>(offset), SEEK_SET) != 0) {
    result = 4;
    return;
  }
  bytes_read = 0;
  if (n == 0) {
    result = 0;
    return;
  }
  bytes_read = read_all(io_file_in.file, n, buffer);
  if (bytes_read == 0) {
    result = 3;
    return;
  }
  fio_swap_bytes(buffer, bytes_read, swap);
  result = bytes_read < n ? 5 : 0;
}

void fio_asciireadc(int stream_id, int buffer_size, int& result, std::string& line) {
  if (stream_id != fio_input_stream || buffer_size < 2) {
    result = 1;
    return;
  }
  if (!io_file_in.open) {
    stream_message("WARNING: Input file is not open");
    result = 2;
    return;
  }
  std::string text;
  const int limit = buffer_size - 1;
  int c = 0;
  // The length is tested before a character is taken, so the rest of an overlong line stays in the
  // stream for the next call. A buffer_size of 81 gives pieces of at most 80 characters.
  while (static_cast<int>(text.size()) < limit && (c = std::fgetc(io_file_in.file)) != EOF) {
    text.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (text.empty()) {
    result = 3;
    return;
  }
  // An empty line holds just its line end and comes back as one blank, which keeps it distinct
  // from the end of the file.
  line = text.size() == 1 ? std::string(" ") : std::move(text);
  result = 0;
}

void fio_filewritec(int stream_id, std::int64_t buffer_size, std::int64_t n, int swap,
                    void* buffer, int& result, std::int64_t& bytes_written) {
  if (n > buffer_size || n < 0) {
    result = 1;
    return;
  }
  // The swap happens in the caller's memory, so writing the same buffer twice with the same swap
  // code would put the second copy out in the original order.
  fio_swap_bytes(buffer, n, swap);
  if (stream_id != fio_output_stream) {
    result = 1;
    return;
  }
  if (!io_file_out.open) {
    result = 2;
    return;
  }
  write_items(buffer, 1, n, "fio_filewritec: errno = %i\n", result, bytes_written);
}

void fio_filewrealc(int stream_id, std::int64_t buffer_size, std::int64_t n, const float* buffer,
                    int& result, std::int64_t& written) {
  // Both buffer_size and n count reals here, not bytes.
  if (n > buffer_size || n < 0 || stream_id != fio_output_stream) {
    result = 1;
    return;
  }
  if (!io_file_out.open) {
    result = 2;
    return;
  }
  write_items(buffer, sizeof(float), n, "ERROR: fio_filewrealc: errno = %i\n", result, written);
}

void fio_fileclosec(int stream_id, int& result) {
  FioStream* slot = stream_id == fio_input_stream    ? &io_file_in
                    : stream_id == fio_output_stream ? &io_file_out
                                                     : nullptr;
  if (slot == nullptr) {
    result = 1;
    return;
  }
  if (!slot->open) {
    result = 2;
    return;
  }
  // A failed close of the output loses buffered bytes: report it as a
  // failed write. An output with a failed write never replaces the old file.
  const bool closed = slot == &io_file_out
                          ? io_close_replacement_stream(slot->file, output_replacement, true)
                          : std::fclose(slot->file) == 0;
  // The slot is freed even when the close failed, because a stream must not be used after fclose.
  // A new open is then possible.
  slot->file = nullptr;
  slot->open = false;
  result = closed ? 0 : 3;
}

// A later successful open does not clear this text, so it has meaning only right after an open
// that gave result 3.
const std::string& fio_open_failure() { return open_failure; }

void fio_abandon_output() {
  if (!io_file_out.open) return;
  // The false tells the close to give up the new file instead of renaming it over the target.
  io_close_replacement_stream(io_file_out.file, output_replacement, false);
  io_file_out.file = nullptr;
  io_file_out.open = false;
}

void fio_fileopen(std::string_view file_name, std::string_view mode, int& result, int& stream_id,
                  int& status) {
  static constexpr const char* position = "Subroutine FIO_FILEOPEN V0.3";
  if (st_bad(position, status)) return;
  const int used = slen(file_name);
  if (used == 0) {
    st_set(fio_bad_xtext, position, status);
    return;
  }
  // Names are cut to 255 characters.
  const std::string name(file_name.substr(0, static_cast<std::size_t>(std::min(used, 255))));
  const std::string_view word = mode.substr(0, static_cast<std::size_t>(slen(mode)));
  int code = 0;
  for (std::size_t i = 0; i < open_modes.size(); ++i)
    if (word == open_modes[i].word) code = static_cast<int>(i) + 1;
  // This return and those above leave result and stream_id as they were, so callers must look at
  // status first or preset result.
  if (code == 0) {
    st_set(fio_bad_xinteger, position, status);
    return;
  }
  fio_fileopenc(name.c_str(), code, result, stream_id);
}

bool fio_open_named_file(std::string_view mode, std::string& file_name, int& result,
                         int& stream_id, int& status) {
  // The returned true says only that translation did not refuse the name. Here result is not set,
  // and after the open below it may still be nonzero, so callers must check status and result too.
  if (st_bad("Subroutine FIO_OPEN_NAMED_FILE V0.1", status)) return true;
  int translated_ok = 0;
  std::string translated;
  io_trans_path(file_name, translated_ok, translated, status);
  if (translated_ok != 0) {
    result = 1;
    return false;
  }
  file_name = translated;
  fio_fileopen(file_name, mode, result, stream_id, status);
  return true;
}

std::int64_t fio_input_file_size() {
  if (!io_file_in.open || io_file_in.file == nullptr) return -1;
  struct stat info {};
  // The size comes from the file itself, so it does not depend on the stream's read position and
  // leaves it unmoved.
  if (fstat(fileno(io_file_in.file), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

void fio_note_arrays_overwritten() { vso_formats_kept().arrays_overwritten = true; }

bool fio_arrays_overwritten() { return vso_formats_kept().arrays_overwritten; }

void fio_clear_arrays_overwritten() { vso_formats_kept().arrays_overwritten = false; }

void fio_set_pixel_read_hook(std::function<void()> hook) {
  vso_formats_kept().pixel_read_hook = std::move(hook);
}

void fio_pixel_reads_start() {
  const std::function<void()>& hook = vso_formats_kept().pixel_read_hook;
  // Calling an empty std::function would throw, hence the test.
  if (hook) hook();
}
