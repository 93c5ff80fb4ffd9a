// "COMPRESSED DIFFRACTION DATA": integer images stored as differences
// between neighbouring pixels, each coded in one to nine 4-bit nibbles.
//
// File: 512-byte records carrying one byte stream. Record 1 starts with
// "CDD V01.00A X NUMBER =" %8d "; Y NUMBER =" %8d "; DATA (C1) =", then the
// start value (32-bit, little-endian) and the nibbles, two to a byte, the
// first in the low half. The first pixel of row 1 is predicted by the start
// value, each other pixel by its left neighbour, the first pixel of a later
// row by the first pixel of the row above. A difference of magnitude m:
//   0..7        m (bit 3 set when negative)
//   8..14       8, m-7 (signed)
//   15..21      8, 8, m-14 (signed)
//   22..148     8, 8, 8, v = m-21 as v mod 16, v / 16 (signed)
//   149..32915  8, 8, 8, 0, 8, w = m-148 as four nibbles, the last signed
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/codecs/cdd_format.h"
#include "maths/region_arithmetic.h"
#include "services/run_outcome.h"
#include "services/file_replace.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

constexpr std::size_t record_length = 512;
constexpr std::int64_t largest_difference = 32915;
constexpr std::int64_t not_implemented_up_to = 65685;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading; a FIFO or a device is refused with a
// warning rather than waited on or read without end.
std::FILE* open_input(const std::string& name, int& status) {
  bool not_regular = false;
  std::FILE* file = io_open_regular_stream(name, "rb", not_regular);
  if (not_regular) io_write(io_not_regular_text(name), status);
  return file;
}

// Appends nibbles to the byte stream, the first of each byte in its low half.
class NibbleWriter {
 public:
  explicit NibbleWriter(std::vector<unsigned char>& bytes) : bytes_(bytes) {}
  void put(unsigned nibble) {
    if (half_) {
      bytes_.back() = static_cast<unsigned char>(bytes_.back() | (nibble << 4));
    } else {
      bytes_.push_back(static_cast<unsigned char>(nibble));
    }
    half_ = !half_;
  }
  // The code of one difference (|d| at most largest_difference).
  void code(std::int64_t d) {
    const unsigned sign = d < 0 ? 8u : 0u;
    const std::int64_t m = d < 0 ? -d : d;
    if (m <= 7) return put(static_cast<unsigned>(m) | sign);
    put(8);
    if (m <= 14) return put(static_cast<unsigned>(m - 7) | sign);
    put(8);
    if (m <= 21) return put(static_cast<unsigned>(m - 14) | sign);
    put(8);
    if (m <= 148) {
      const auto v = static_cast<unsigned>(m - 21);
      put(v & 15);
      return put((v >> 4) | sign);
    }
    put(0);
    put(8);
    const auto w = static_cast<unsigned>(m - 148);
    put(w & 15);
    put((w >> 4) & 15);
    put((w >> 8) & 15);
    put(((w >> 12) & 7) | sign);
  }

 private:
  std::vector<unsigned char>& bytes_;
  bool half_ = false;
};

// Hands out the nibbles of the stream from a byte offset of the file on.
class NibbleReader {
 public:
  NibbleReader(std::FILE* file, const unsigned char* first, std::size_t first_size)
      : file_(file), buffer_(first, first + first_size) {}
  // false at the end of the stream.
  bool get(unsigned& nibble) {
    if (high_) {
      nibble = byte_ >> 4;
      high_ = false;
      return true;
    }
    if (next_ == buffer_.size()) {
      buffer_.resize(1 << 16);
      buffer_.resize(std::fread(buffer_.data(), 1, buffer_.size(), file_));
      next_ = 0;
      if (buffer_.empty()) return false;
    }
    byte_ = buffer_[next_++];
    nibble = byte_ & 15u;
    high_ = true;
    return true;
  }

 private:
  std::FILE* file_;
  std::vector<unsigned char> buffer_;
  std::size_t next_ = 0;
  unsigned byte_ = 0;
  bool high_ = false;
};

enum class Decoded { ok, cut_short, undefined };

// Decodes one difference.
Decoded decode(NibbleReader& in, std::int64_t& d) {
  unsigned n = 0;
  std::int64_t base = 0;
  for (int escapes = 0; escapes < 3; ++escapes) {
    if (!in.get(n)) return Decoded::cut_short;
    if (n < 8) {
      d = n + base;
      return Decoded::ok;
    }
    if (n > 8) {
      d = -(static_cast<std::int64_t>(n) - 8 + base);
      return Decoded::ok;
    }
    base += 7;
  }
  unsigned a = 0, b = 0;
  if (!in.get(a) || !in.get(b)) return Decoded::cut_short;
  const unsigned v = a + 16 * b;
  if (v != 128) {
    d = v < 128 ? 21 + v : -(21 + static_cast<std::int64_t>(v) - 128);
    return Decoded::ok;
  }
  unsigned w = 0;
  for (int i = 0; i < 4; ++i) {
    if (!in.get(n)) return Decoded::cut_short;
    w |= n << (4 * i);
  }
  if (w == 32768) return Decoded::undefined;
  d = w < 32768 ? 148 + static_cast<std::int64_t>(w) : -(148 + static_cast<std::int64_t>(w) - 32768);
  return Decoded::ok;
}

// Pixels are coded as integers: each is rounded (halves away from zero)
// before its difference is taken, so rounding errors never add up.
bool round_pixel(float v, std::int64_t& n) {
  if (!std::isfinite(v) || std::fabs(v) > 2147483647.0f) return false;
  n = static_cast<std::int64_t>(std::round(static_cast<double>(v)));
  return true;
}

// The integer image of the region, or false (with the error line) when one
// of its differences has no code.
bool integer_region(int xmaxdat, int xs, int ys, int xe, int ye, const float* data,
                    std::vector<std::int32_t>& pixels, int& status) {
  const int nx = xe - xs + 1, ny = ye - ys + 1;
  pixels.resize(static_cast<std::size_t>(nx) * ny);
  std::int64_t row_first = 0;
  for (int j = 0; j < ny; ++j) {
    const float* row = data + static_cast<std::ptrdiff_t>(ys - 1 + j) * xmaxdat + (xs - 1);
    std::int64_t left = row_first;
    for (int i = 0; i < nx; ++i) {
      std::int64_t v = 0;
      const bool finite = round_pixel(row[i], v);
      if (j == 0 && i == 0) left = row_first = v;
      const std::int64_t m = std::llabs(v - (i == 0 ? row_first : left));
      if (!finite || m > largest_difference) {
        io_write(finite && m <= not_implemented_up_to ? "ERROR: NOT IMPLEMENTED"
                                                      : "ERROR: This value is too large to be stored",
                 status);
        return false;
      }
      if (i == 0) row_first = v;
      left = v;
      pixels[static_cast<std::size_t>(j) * nx + i] = static_cast<std::int32_t>(v);
    }
  }
  return true;
}

// The position just after `key` in record 1, or 0 when it is absent.
std::size_t after_key(const unsigned char* record, std::size_t size, const char* key) {
  const std::size_t n = std::strlen(key);
  for (std::size_t at = 0; at + n <= size; ++at)
    if (std::memcmp(record + at, key, n) == 0) return at + n;
  return 0;
}

// The decimal integer in the 8 characters after `key`, or -1.
long number_after(const unsigned char* record, std::size_t size, const char* key) {
  const std::size_t at = after_key(record, size, key);
  if (at == 0 || at + 8 > size) return -1;
  char text[9] = {};
  std::memcpy(text, record + at, 8);
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  while (*end == ' ') ++end;
  return end == text || *end != '\0' ? -1 : v;
}

// Reads the open file; xnumdat and ynumdat stay 0 unless an image was read.
void read_cdd(std::FILE* file, const std::string& name, FioImageView& view, int& status) {
  // Whatever fails from here on, no image has been read.
  view.xnumdat = view.ynumdat = 0;
  unsigned char record[record_length] = {};
  const std::size_t got = std::fread(record, 1, record_length, file);
  if (got < 5 || std::memcmp(record, "CDD V", 5) != 0)
    return io_write("WARNING: The file is not a \"Compressed Diffraction Data\" file", status);
  const long nx = number_after(record, got, "X NUMBER =");
  const long ny = number_after(record, got, "Y NUMBER =");
  const std::size_t data_at = after_key(record, got, "DATA (C1) =");
  char line[80];
  if (nx < 1 || ny < 1)
    return io_write("WARNING: The file header gives no valid image size", status);
  std::snprintf(line, sizeof line, "INFO: Size of image = %8ld times %8ld pixels", nx, ny);
  io_write(line, status);
  if (data_at == 0 || data_at + 4 > got)
    return io_write("WARNING: The file header gives no start value (\"DATA (C1) =\")", status);

  std::int32_t start = 0;
  for (int i = 0; i < 4; ++i)
    start = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) |
                                      static_cast<std::uint32_t>(record[data_at + i]) << (8 * i));
  NibbleReader in(file, record + data_at + 4, got - data_at - 4);
  const int rows = static_cast<int>(std::min<long>(ny, view.ymaxdat));
  const int columns = static_cast<int>(std::min<long>(nx, view.xmaxdat));
  // Decoded into scratch first: a stream that ends early must leave the
  // earlier image in the array.
  std::vector<float> image(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  std::int64_t row_first = start;
  for (int j = 0; j < rows; ++j) {
    float* out = image.data() + static_cast<std::ptrdiff_t>(j) * columns;
    std::int64_t value = row_first;
    for (long i = 0; i < nx; ++i) {
      std::int64_t d = 0;
      const Decoded result = decode(in, d);
      if (result != Decoded::ok)
        return io_write(result == Decoded::undefined
                            ? "ERROR: NOT IMPLEMENTED"
                            : "WARNING: The compressed data are cut short (a truncated or damaged "
                              "file)",
                        status);
      value += d;
      if (i == 0) row_first = value;
      if (i < columns) out[i] = static_cast<float>(value);
    }
  }
  for (int j = 0; j < rows; ++j)
    std::copy_n(image.data() + static_cast<std::ptrdiff_t>(j) * columns, columns,
                view.data + static_cast<std::ptrdiff_t>(j) * view.xmaxdat);
  view.xnumdat = columns;
  view.ynumdat = rows;
  for (int i = 0; i < view.xnumdat; ++i) view.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < view.ynumdat; ++j) view.y_axis[j] = static_cast<float>(j) + 0.5f;
  view.title = name.substr(0, 80);
  view.xlabel = "Columns";
  view.ylabel = "Rows";
  view.zlabel = "Intensity";
  if (view.variances != nullptr)
    ma_rcopy(view.xmaxdat, view.ymaxdat, view.data, 1, 1, view.xnumdat, view.ynumdat, view.xmaxdat,
             view.ymaxdat, view.variances, status);
}

}  // namespace

void fio_write_cdd(const std::string& path, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_CDD V0.4";
  if (st_bad(position, status)) return;
  // An image with a difference that has no code is refused before any file
  // is touched.
  std::vector<std::int32_t> pixels;
  if (!integer_region(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, data, pixels, status)) {
    io_write("WARNING: The image cannot be stored in this format: no file written", status);
    return st_set(fio_bad_xvalue, position, status);
  }
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  char text[80];
  std::snprintf(text, sizeof text, "CDD V01.00A X NUMBER =%8d; Y NUMBER =%8d; DATA (C1) =", nx, ny);
  std::vector<unsigned char> bytes(text, text + 63);
  bytes.reserve(static_cast<std::size_t>(nx) * ny / 2 + record_length);
  const auto start = static_cast<std::uint32_t>(pixels[0]);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(start >> (8 * i)));
  NibbleWriter out(bytes);
  for (int j = 0; j < ny; ++j) {
    const std::int32_t* row = pixels.data() + static_cast<std::size_t>(j) * nx;
    std::int64_t prediction = j == 0 ? pixels[0] : row[-nx];
    for (int i = 0; i < nx; ++i) {
      out.code(row[i] - prediction);
      prediction = row[i];
    }
  }
  bytes.resize((bytes.size() + record_length - 1) / record_length * record_length, 0);

  IoReplacement replacement;
  bool not_regular = false;
  std::string reason;
  std::FILE* file = io_open_replacement_stream(path, "wb", replacement, not_regular, reason);
  if (not_regular) io_write(io_not_regular_text(path), status);
  if (file == nullptr) return void(io_report_failed_write(path, status));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!io_close_replacement_stream(file, replacement, written)) {
    io_report_failed_write(path, status);
    st_set(fio_write_failed, position, status);
  }
}

bool fio_read_cdd_file(const std::string& path, const std::string& title_name, FioImageView& view,
                       int& status) {
  File file(open_input(path, status));
  if (!file) return false;
  read_cdd(file.get(), title_name, view, status);
  return true;
}

void fio_read_cdd(const std::string& file_name, FioImageView& view, int& status) {
  static constexpr const char* position = "Subroutine FIO_READ_CDD V0.1";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  view.xnumdat = view.ynumdat = 0;
  if (!fio_read_cdd_file(file_name, file_name, view, status))
    io_write("WARNING: Error in opening file", status);
}
