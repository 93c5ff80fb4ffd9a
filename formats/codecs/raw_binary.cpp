/*
 * Writes and reads raw binary images together with the '.info' text file that describes them. The
 * '.info' file is a fixed sequence of lines: the writer puts them out in one order and
 * read_info_lines takes them back by position, so the two must change together. What it yields
 * (size, bytes per pixel, sign, byte swap, start byte) is the kind of description that
 * fio_read_binary_data needs in its layout to find and convert the pixels. Functions do nothing
 * when status is already bad on entry, and the '.info' reader works through the shared
 * fio_input_stream, which has to stay open from the first line to the last.
 */
#include "formats/codecs/raw_binary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "services/run_outcome.h"
#include "services/binary_arrays.h"
#include "services/byte_order.h"
#include "services/file_names.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// The result is cut at 159 characters. It serves short number fields only; titles, labels and
// names of any length are joined on by the callers instead of passing through here.
std::string format(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// Fourteen characters wide with seven decimals: 1.5 becomes " 1.5000000E+00".
std::string exponent_field(float value) { return format("%14.7E", static_cast<double>(value)); }

}  // namespace

// ---------------------------------------------------------------------------
// Header file

std::string fio_headerfile_name(const std::string& binary_file) {
  // The whole name is kept: a cut name could end up naming the binary file
  // itself, which the header would then replace.
  return std::string(used_part(binary_file)) + ".info";
}

// The region must start at 1 or above and not end before it starts; this is tested before the file
// is opened, so a bad region leaves an existing '.info' file alone. If the file can't be opened
// the function returns with no message of its own. The reader counts lines, so a new line may only
// go after the record line, where the padding remark already stands.
void fio_out_headerfile(const std::string& binary_file, const std::string& title,
                        const std::string& xlabel, const std::string& ylabel,
                        const std::string& zlabel, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, float lowest_value, float highest_value,
                        int bytes_per_pixel, bool real_values, bool big_endian,
                        bool signed_values, int record_length, int first_record, bool padded,
                        float x_pixel_size, float y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_HEADERFILE V0.4";
  if (st_bad(position, status)) return;
  if (xstrelm < 1 || xstrelm > xendelm)
    return st_set(fio_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm)
    return st_set(fio_bad_yregion, position, status);
  std::string name = fio_headerfile_name(binary_file);
  int failed = 0;
  io_open_named_asciifile("WRITE", fio_unit_binary_info, name, failed, status);
  if (status != st_good_value || failed != 0) return;

  std::string base;
  io_nodirpath(used_part(binary_file), base, status);
  const int unit = fio_unit_binary_info;
  std::FILE* file = io_unit_file(unit);
  // Lines keep their trailing blanks (the signed text is a field of ten).
  bool written = file != nullptr;
  // Once a write fails, or if the unit has no file, the flag stays false and the later lines are
  // skipped, so one test at the end covers them all.
  const auto line = [&](const std::string& text) {
    written = written && std::fputs(text.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
  };
  line("Name of binary file containing image data = " + base);
  // The size of the region, not of the whole array: columns 11 to 20 give 20 - 11 + 1 = 10.
  line("Number of pixels (horizontal/vertical) = " +
       format("%10d%10d", xendelm - xstrelm + 1, yendelm - ystrelm + 1));
  // The reader depends on three things here: the opening words "Real data:", the byte count as
  // first token after the "=", and "(signed)" or "(unsigned)" as the second.
  line(std::string(real_values ? "Real data:" : "Integer data:") +
       " Number of bytes per pixel = " +
       format("%2d %-10s", bytes_per_pixel, signed_values ? "(signed)" : "(unsigned)"));
  line(big_endian
           ? "The data has been written in \"big endian\" format. (Normal for HP/SUN/SG)"
           : "The data has been written in \"little endian\" format. (Normal for VAX/PCs)");
  // Metres become microns, so 1.0e-4 is written as 100.000; read_info_lines multiplies by 1.0e-6
  // to get back.
  line("Nominal horizontal pixel size = " + format("%12.3f", x_pixel_size * 1.0e6) +
       " (microns)");
  line("Nominal vertical pixel size   = " + format("%12.3f", y_pixel_size * 1.0e6) +
       " (microns)");
  line("Pixel number of first output pixel (pixel offsets) = " +
       format("%10d%10d", xstrelm, ystrelm));
  line("Title = " + std::string(used_part(title)));
  line("X-axis label = " + std::string(used_part(xlabel)));
  line("Y-axis label = " + std::string(used_part(ylabel)));
  line("Z-axis label = " + std::string(used_part(zlabel)));
  line("Input data value scaled to lowest file value  = " + exponent_field(lowest_value));
  line("Input data value scaled to highest file value = " + exponent_field(highest_value));
  // read_start_byte matches the wording of this line exactly, including " (bytes);", to find where
  // the data begin.
  line("Record length = " + format("%8d", record_length) + " (bytes); First output record = " +
       format("%8d", first_record));
  if (padded) line("Records have been padded out. ");
  // Output is buffered, so a full disk may show up only at this flush. It comes before the close
  // so that such a failure still counts in the test below.
  written = written && std::fflush(file) == 0;
  io_close_unit(unit);
  if (!written) io_report_failed_write(name, status);
}

namespace {

constexpr const char* info_corrupt = "       the '.info' file is wrong or has been corrupted";

// The flag tells a line that could not be read from one that is merely empty.
struct InfoLine {
  std::string text;
  bool read = false;
};

// Line ends and trailing NULs are stripped. A failed read gives an empty text, which the callers
// then turn down because it has no "=" or no endian wording, so most of them need not look at the
// flag.
InfoLine next_info_line() {
  InfoLine l;
  int result = 0;
  fio_asciireadc(fio_input_stream, 256, result, l.text);
  l.read = result == 0;
  if (!l.read) l.text.clear();
  while (!l.text.empty() && (l.text.back() == '\n' || l.text.back() == '\0'))
    l.text.pop_back();
  return l;
}

// The tokens after the first "=" of a line; false when it has none.
bool info_tokens(const std::string& line, std::vector<std::string>& tokens, int& status) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) {
    io_write("ERROR: The '.info' file is the wrong file or has been corrupted", status);
    return false;
  }
  std::array<std::string, 20> found;
  bool all = false;
  int n = 0;
  io_tokens(line.substr(eq + 1), 20, all, n, found, status);
  // The vector is cut to the number found, since token_integer and token_real test their index
  // against its size.
  tokens.assign(found.begin(), found.begin() + n);
  return true;
}

// False when the token is absent as well as when it is not a number, so a line that is too short
// needs no test of its own.
bool token_integer(const std::vector<std::string>& t, std::size_t i, int& value, int& status) {
  bool ok = false;
  if (i < t.size()) io_tokti(t[i], ok, value, status);
  return ok;
}

bool token_real(const std::vector<std::string>& t, std::size_t i, float& value, int& status) {
  bool ok = false;
  if (i < t.size()) io_toktr(t[i], ok, value, status);
  return ok;
}

// The text of a title or label line: from the second character after the "=".
std::string info_text(const std::string& line) {
  // The line must contain an "=", which read_info_lines checks first. In "Title = abc" the "=" is
  // at 6, so the text starts at 8. A further "=" inside the title does no harm, as the first one
  // is taken.
  const std::size_t from = line.find('=') + 2;
  return from < line.size() ? std::string(used_part(line.substr(from))) : std::string();
}

// The byte at which the data begin, from the record line "Record length =
// L (bytes); First output record = F": (F - 1) L + 1. Unchanged when the
// line is absent or does not give both numbers.
void read_start_byte(const std::string& line, int& start_byte, int& status) {
  static constexpr std::string_view length_key = "Record length =";
  static constexpr std::string_view first_key = "First output record =";
  const std::size_t bytes_at = line.find(" (bytes);"), at = line.find(first_key);
  if (!line.starts_with(length_key) || bytes_at == std::string::npos || at == std::string::npos)
    return;
  const std::string_view text(line);
  bool length_ok = false, first_ok = false;
  int length = 0, first = 0;
  io_tokti(text.substr(length_key.size(), bytes_at - length_key.size()), length_ok, length,
           status);
  io_tokti(text.substr(at + first_key.size()), first_ok, first, status);
  if (!length_ok || !first_ok || length < 1 || first < 1) return;
  // With records of 512 bytes and first record 3 this gives 2 * 512 + 1 = 1025. The product is
  // formed in 64 bits, and a start that does not fit an int leaves start_byte as it was.
  const std::int64_t start = static_cast<std::int64_t>(first - 1) * length + 1;
  if (start <= std::numeric_limits<int>::max()) start_byte = static_cast<int>(start);
}

// Stops at the first line that is wrong. Values from the lines before it stay set and the rest
// keep what the caller put there, so the outputs should hold usable defaults on entry. The texts
// come in the order title, X, Y and Z label.
void read_info_lines(std::string* texts[4], int& xnum, int& ynum, float& lowest_value,
                     float& highest_value, int& bytes_per_pixel, bool& real_values, bool& swap,
                     bool& signed_values, float& x_pixel_size, float& y_pixel_size,
                     int& start_byte, int& status) {
  if (!next_info_line().read) {
    io_write("WARNING: Problem reading from .info file", status);
    return;
  }
  std::vector<std::string> t;
  InfoLine l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  // Both numbers go to locals first, so the size is replaced as a pair or not at all.
  int nx = 0, ny = 0;
  if (!token_integer(t, 0, nx, status) || !token_integer(t, 1, ny, status)) {
    io_write("ERROR: The image size values are not correct, the '.info' file is", status);
    io_write("       wrong or has been corrupted", status);
    return;
  }
  xnum = nx;
  ynum = ny;

  l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  int bytes = 0;
  // Anything but the two exact words is an error; signedness is not assumed.
  const bool sign_ok = t.size() > 1 && (t[1] == "(signed)" || t[1] == "(unsigned)");
  if (!token_integer(t, 0, bytes, status) || !sign_ok) {
    io_write("ERROR: Number of bytes per pixel, or signed/unsigned values is not correct,",
             status);
    io_write(info_corrupt, status);
    return;
  }
  bytes_per_pixel = bytes;
  signed_values = t[1] == "(signed)";
  real_values = l.text.starts_with("Real data:");

  l = next_info_line();
  bool file_big_endian = false;
  if (l.text.find("big endian") != std::string::npos) {
    file_big_endian = true;
  } else if (l.text.find("little endian") == std::string::npos) {
    io_write("ERROR: The endianess of the data is not correctly defined,", status);
    io_write(info_corrupt, status);
    return;
  }
  // Bytes are swapped when machine and file differ: a big endian file on a little endian machine
  // gives false != true, so swap is set.
  swap = io_big_endian(status) != file_big_endian;

  float size = 0.0f;
  const char* size_errors[] = {"ERROR: The X pixel size is not correctly defined,",
                               "ERROR: The Y pixel size is not correctly defined,"};
  float* sizes[] = {&x_pixel_size, &y_pixel_size};
  for (int i = 0; i < 2; ++i) {
    l = next_info_line();
    if (!info_tokens(l.text, t, status)) return;
    if (!token_real(t, 0, size, status)) {
      io_write(size_errors[i], status);
      io_write(info_corrupt, status);
      return;
    }
    *sizes[i] = size * 1.0e-6f;
  }

  // Its values are not used, but it must be read to keep the following lines in step.
  next_info_line();  // the offsets of the written region
  for (int i = 0; i < 4; ++i) {
    l = next_info_line();
    if (l.text.find('=') == std::string::npos) {
      io_write("ERROR: The '.info' file is the wrong file or has been corrupted", status);
      return;
    }
    *texts[i] = info_text(l.text);
  }

  float value = 0.0f;
  l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  if (!token_real(t, 0, value, status)) {
    io_write("ERROR: The lowest value is not correctly defined,", status);
    io_write(info_corrupt, status);
    return;
  }
  lowest_value = value;
  l = next_info_line();
  if (!info_tokens(l.text, t, status)) return;
  if (!token_real(t, 0, value, status)) {
    io_write(info_corrupt, status);
    return;
  }
  highest_value = value;
  // This line may be missing without an error; start_byte then keeps the caller's value.
  l = next_info_line();
  if (l.read) read_start_byte(l.text, start_byte, status);
}

}  // namespace

// Looks for the '.info' file beside the binary file and fills in what it can. A missing or faulty
// file leads to messages, and the values not read stay as the caller set them.
void fio_read_headerfile(const std::string& binary_file, std::string& title, std::string& xlabel,
                      std::string& ylabel, std::string& zlabel, int& xnum, int& ynum,
                      float& lowest_value, float& highest_value, int& bytes_per_pixel,
                      bool& real_values, bool& swap, bool& signed_values, float& x_pixel_size,
                      float& y_pixel_size, int& start_byte, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_HEADERFILE V0.5";
  if (st_bad(position, status)) return;
  // An empty name would otherwise lead to a file called just ".info".
  if (used_part(binary_file).empty()) return st_set(fio_bad_xtext, position, status);
  std::string name = fio_headerfile_name(binary_file);
  int failed = 0, stream = 0;
  fio_open_named_file("READ_ASCII", name, failed, stream, status);
  if (status != st_good_value) return;
  // No output is touched on this path: the pixel sizes the message speaks of are those the caller
  // passed in.
  if (failed != 0) {
    io_write("WARNING: No '.info' file, so unknown image size, and pixel sizes", status);
    io_write("         (Pixel sizes defaulted to 100 x 100 microns.)", status);
    return;
  }
  io_write("INFO: '.info' file has been found and will be used for defaults", status);
  std::string* texts[4] = {&title, &xlabel, &ylabel, &zlabel};
  read_info_lines(texts, xnum, ynum, lowest_value, highest_value, bytes_per_pixel, real_values,
                  swap, signed_values, x_pixel_size, y_pixel_size, start_byte, status);
  // Reached whichever line read_info_lines stopped at, so the stream does not stay open after a
  // bad file.
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
}

// The same reading for callers that have no use for the start byte, which is found and then
// dropped.
void fio_in_headerfile(const std::string& binary_file, std::string& title, std::string& xlabel,
                       std::string& ylabel, std::string& zlabel, int& xnum, int& ynum,
                       float& lowest_value, float& highest_value, int& bytes_per_pixel,
                       bool& real_values, bool& swap, bool& signed_values, float& x_pixel_size,
                       float& y_pixel_size, int& status) {
  int start_byte = 1;
  fio_read_headerfile(binary_file, title, xlabel, ylabel, zlabel, xnum, ynum, lowest_value,
                   highest_value, bytes_per_pixel, real_values, swap, signed_values,
                   x_pixel_size, y_pixel_size, start_byte, status);
}

// retstat is 0 when written, 1 when the file could not be opened and 2 when writing, flushing or
// closing failed or status went bad. It is left as it was if status is bad on entry, the region is
// bad or the opening sets status. The region is tested before the opening, so a bad one does not
// cost the user the old file.
void fio_write_binary_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                           int ystrelm, int xendelm, int yendelm, const float* data,
                           const BinaryFileLayout& layout, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_BINARY_FILE V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  BinaryFileLayout l = layout;
  std::string name = file_name;
  // A new file of the name replaces an old one whole: no stale records of
  // the old file are left behind the new data.
  int failed = 0;
  io_open_named_asciifile("WRITE", fio_unit_binary_out, name, failed, status);
  if (status != st_good_value) return;
  if (failed != 0) {
    io_report_failed_write(name, status);
    retstat = 1;
    return;
  }
  std::int64_t record = l.first_record;
  int write_failed = 0;
  io_write_rarray(fio_unit_binary_out, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                  data, l.record_length, "I", l.value_size, l.big_endian, l.padding, false, false,
                  record, l.lower, l.upper, write_failed, status);
  // The flush brings out errors still hidden in the buffer, and the stream's error flag catches
  // earlier ones. The result of the close counts too.
  std::FILE* file = io_unit_file(fio_unit_binary_out);
  if (write_failed == 0 && status == st_good_value && file != nullptr &&
      (std::fflush(file) != 0 || std::ferror(file) != 0)) {
    write_failed = 1;
  }
  if (!io_close_unit(fio_unit_binary_out)) write_failed = 1;
  if (write_failed != 0) io_report_failed_write(name, status);
  retstat = write_failed != 0 || status != st_good_value ? 2 : 0;
}

// Reads from a stream the caller has opened and leaves it open. retstat is 5 until the whole image
// is in, then 0; a bad status on entry leaves it untouched.
void fio_read_binary_data(int stream, const BinaryDataLayout& layout, FioImageView& view,
                          int& retstat, int& status) {
  if (status != st_good_value) return;
  const BinaryDataLayout& l = layout;
  retstat = 5;
  const bool known = l.value_size == 1 || l.value_size == 2 || l.value_size == 4;
  // The bytes the file must have: a start byte of 1025 and 100 by 50 values of 2 bytes need 1024 +
  // 10000 = 11024. A negative file size skips the comparison.
  const std::int64_t needed = static_cast<std::int64_t>(l.start_byte - 1) +
                              static_cast<std::int64_t>(l.nx) * l.ny * l.value_size;
  const std::int64_t file_size = fio_input_file_size();
  if (!known || l.nx < 1 || l.ny < 1 || l.start_byte < 1 ||
      (file_size >= 0 && needed > file_size)) {
    io_write("WARNING: The file is shorter than the image described: image not input", status);
    return;
  }

  // An image larger than the view is cropped: 3000 columns into a view of 2048 give xend 2048. The
  // full nx and ny still go to the readers, which need the true row length to step through the
  // file.
  const int xend = std::min(l.nx, view.xmaxdat), yend = std::min(l.ny, view.ymaxdat);
  // A small image fits one buffer: 1000 by 500 takes 500000 values. 2000 by 2000 is held to
  // 1048576, and a single row longer than that raises the limit to its own length.
  const std::int64_t values = static_cast<std::int64_t>(l.nx) * l.ny;
  // Whole rows a read, about 1 M values.
  const int chunk = static_cast<int>(
      std::clamp<std::int64_t>(values, 1, std::max<std::int64_t>(1 << 20, l.nx)));
  const auto size = static_cast<std::size_t>(chunk);
  int nx = 0, ny = 0;
  // real_values matters only for four-byte data; one- and two-byte values are read as integers
  // whatever it says. The last branch is left with four-byte reals, as other sizes were turned
  // away above.
  if (l.value_size == 4 && !l.real_values) {
    std::vector<std::int32_t> buffer(size);
    fio_inp_2di4(stream, l.swap, l.signed_values, false, false, false, l.nx, l.ny, 1, 1, xend, yend,
                 1, 1, l.start_byte, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny,
                 view.data, status);
  } else if (l.value_size == 1) {
    std::vector<std::int8_t> buffer(size);
    fio_inp_2dbyte(stream, l.signed_values, false, false, false, l.nx, l.ny, 1, 1, xend, yend, 1, 1,
                   l.start_byte, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny,
                   view.data, status);
  } else if (l.value_size == 2) {
    std::vector<std::int16_t> buffer(size);
    fio_inp_2di2(stream, l.swap, l.signed_values, false, false, false, l.nx, l.ny, 1, 1, xend, yend,
                 1, 1, l.start_byte, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny,
                 view.data, status);
  } else {
    std::vector<float> buffer(size);
    fio_inp_2dr4(stream, l.swap, false, false, false, l.nx, l.ny, 1, 1, xend, yend, 1, 1,
                 l.start_byte, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny, view.data,
                 status);
  }
  // A short read leaves the partial image unannounced.
  if (status == io_bad_data) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  // The view's size is set only after a full read. On the failing paths above it keeps its old
  // size, though its data may already be partly overwritten.
  view.xnumdat = nx;
  view.ynumdat = ny;
  retstat = 0;
}
