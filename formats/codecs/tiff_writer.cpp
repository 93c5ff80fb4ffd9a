// "TIFF INTEGERS" output: the region of interest as a single-image,
// uncompressed, one-strip TIFF file of 8 or 16-bit unsigned integers scaled
// from a chosen range, or of 4-byte reals. Record 1 (512 bytes) holds the
// header and the image file directory, the pixels start at byte 512, top
// row first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecs/band_reads.h"
#include "formats/codecs/tiff_writer.h"
#include "services/run_outcome.h"
#include "services/binary_arrays.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

constexpr int tiff_unit = 9;
constexpr int record_length = fio_tiff_header_length;
constexpr int description_at = 186;  // byte offset of the description text
constexpr std::size_t longest_description = record_length - description_at - 1;

// A number of `bytes` bytes at byte offset `at`, in the order the flag gives.
void put_number(unsigned char* record, int at, int bytes, std::uint32_t value, bool big_endian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (big_endian ? bytes - 1 - i : i);
    record[at + i] = static_cast<unsigned char>(value >> shift);
  }
}

// The entry writers: the entry's first byte at `position` (from 1), its
// data, when it has any outside the entry, at `data_position` (from 1).
void entry_head(bool big_endian, int position, int tag, int type, std::uint32_t count,
                unsigned char* record) {
  put_number(record, position - 1, 2, static_cast<std::uint32_t>(tag), big_endian);
  put_number(record, position + 1, 2, static_cast<std::uint32_t>(type), big_endian);
  put_number(record, position + 3, 4, count, big_endian);
}

void fio_out_tiffshort(bool big_endian, int, int position, int tag, int value,
                       unsigned char* record, int& status) {
  if (status != st_good_value) return;
  entry_head(big_endian, position, tag, 3, 1, record);
  put_number(record, position + 7, 2, static_cast<std::uint32_t>(value), big_endian);
  put_number(record, position + 9, 2, 0, big_endian);
}

void fio_out_tifflong(bool big_endian, int, int position, int tag, std::uint32_t value,
                      unsigned char* record, int& status) {
  if (status != st_good_value) return;
  entry_head(big_endian, position, tag, 4, 1, record);
  put_number(record, position + 7, 4, value, big_endian);
}

void fio_out_tiffrat(bool big_endian, int, int position, int tag, int data_position,
                     std::uint32_t numerator, std::uint32_t denominator, unsigned char* record,
                     int& status) {
  if (status != st_good_value) return;
  entry_head(big_endian, position, tag, 5, 1, record);
  put_number(record, position + 7, 4, static_cast<std::uint32_t>(data_position - 1), big_endian);
  put_number(record, data_position - 1, 4, numerator, big_endian);
  put_number(record, data_position + 3, 4, denominator, big_endian);
}

void fio_out_tiffchar(bool big_endian, int, int position, int tag, int data_position,
                      const std::string& text, unsigned char* record, int& status) {
  if (status != st_good_value) return;
  const std::size_t n = static_cast<std::size_t>(slen(text));
  entry_head(big_endian, position, tag, 2, static_cast<std::uint32_t>(n + 1), record);
  put_number(record, position + 7, 4, static_cast<std::uint32_t>(data_position - 1), big_endian);
  std::copy_n(text.begin(), n, record + data_position - 1);
  record[data_position - 1 + n] = 0;
}

// The image description: a title of more than 3 characters as it is, a
// shorter one after "VENSO: ".
std::string description(const std::string& title) {
  std::string text = title.substr(0, static_cast<std::size_t>(slen(title)));
  if (text.size() <= 3) {
    text = "VENSO: " + text;
    text.resize(static_cast<std::size_t>(slen(text)));
  }
  if (text.size() > longest_description) text.resize(longest_description);
  return text;
}

// Pixels per centimetre times 10000, the numerator of a resolution. A
// pixel size that gives none stands for the usual 100 microns.
std::uint32_t resolution(float pixel_size) {
  const float n = 100.0f / pixel_size;
  if (!(pixel_size > 0.0f) || !std::isfinite(n)) return 1000000u;
  return static_cast<std::uint32_t>(std::min(std::round(static_cast<double>(n)), 4294967295.0));
}

// Record 1: header, the 13 directory entries, resolutions and description.
std::array<unsigned char, record_length> header_record(int width, int height, int bits,
                                                       const std::string& title,
                                                       float x_pixel_size, float y_pixel_size,
                                                       int& status) {
  std::array<unsigned char, record_length> r{};
  const bool be = io_big_endian(status);
  unsigned char* p = r.data();
  r[0] = r[1] = be ? 'M' : 'I';
  put_number(p, 2, 2, 42, be);
  put_number(p, 4, 4, 8, be);
  put_number(p, 8, 2, 13, be);
  const int bytes_per_pixel = std::abs(bits) / 8;
  const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
  fio_out_tifflong(be, record_length, 11, 256, w, p, status);
  fio_out_tifflong(be, record_length, 23, 257, h, p, status);
  fio_out_tiffshort(be, record_length, 35, 258, 8 * bytes_per_pixel, p, status);
  fio_out_tiffshort(be, record_length, 47, 259, 1, p, status);
  fio_out_tiffshort(be, record_length, 59, 262, 0, p, status);
  fio_out_tiffchar(be, record_length, 71, 270, description_at + 1, description(title), p, status);
  fio_out_tifflong(be, record_length, 83, 273, record_length, p, status);
  fio_out_tifflong(be, record_length, 95, 278, h, p, status);
  fio_out_tifflong(be, record_length, 107, 279, static_cast<std::uint32_t>(bytes_per_pixel) * w * h,
                   p, status);
  fio_out_tiffrat(be, record_length, 119, 282, 171, resolution(x_pixel_size), 10000, p, status);
  fio_out_tiffrat(be, record_length, 131, 283, 179, resolution(y_pixel_size), 10000, p, status);
  fio_out_tiffshort(be, record_length, 143, 296, 3, p, status);
  fio_out_tiffshort(be, record_length, 155, 339, bits < 0 ? 3 : 1, p, status);
  put_number(p, 166, 4, 0, be);
  return r;
}

// The value v of an 8 or 16-bit pixel: (v - lower) scaled onto 0..largest,
// rounded half away from zero and limited (NaN gives 0).
template <typename Pixel>
void scale_row(const float* __restrict v, int n, float lower, float scale, float largest,
               Pixel* __restrict out) {
  for (int i = 0; i < n; ++i) {
    float p = (v[i] - lower) * scale;
    p = p >= 0.0f ? p : 0.0f;  // NaN too
    p = p <= largest ? p : largest;
    // p - whole is exact below 2^23, so the half is judged without error.
    const int whole = static_cast<int>(p);
    const float half = p - static_cast<float>(whole) >= 0.5f ? 1.0f : 0.0f;
    out[i] = static_cast<Pixel>(static_cast<int>(static_cast<float>(whole) + half));
  }
}

// The pixels after record 1: rows from the top of the region down, in the
// machine's byte order, then zero bytes to the end of the last record.
bool write_pixels(std::FILE* file, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
                  int yendelm, const float* data, int bits, float lower, float upper) {
  const int width = xendelm - xstrelm + 1, height = yendelm - ystrelm + 1;
  const std::int64_t row_bytes = static_cast<std::int64_t>(width) * (std::abs(bits) / 8);
  const std::int64_t total = row_bytes * height;
  const std::int64_t pad = (record_length - total % record_length) % record_length;
  const float largest = bits == 8 ? 255.0f : 65535.0f;
  const float scale = bits > 0 ? largest / (upper - lower) : 1.0f;
  return fio_write_row_bands(file, height, row_bytes, pad, [&](int i, unsigned char* out) {
    const float* row = data + static_cast<std::ptrdiff_t>(yendelm - 1 - i) * xmaxdat + (xstrelm - 1);
    if (bits == 8)
      scale_row(row, width, lower, scale, largest, out);
    else if (bits == 16)
      scale_row(row, width, lower, scale, largest, reinterpret_cast<std::uint16_t*>(out));
    else
      std::memcpy(out, row, static_cast<std::size_t>(row_bytes));
  });
}

}  // namespace

void fio_write_tiff_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, const float* data,
                         const std::string& title, float x_pixel_size, float y_pixel_size,
                         int bits, float lower, float upper, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_TIFF_FILE V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || ymaxdat < 1)
    return st_set(xmaxdat < 1 ? fio_bad_xdim : fio_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm || ystrelm < 1 || yendelm > ymaxdat ||
      ystrelm > yendelm)
    return st_set(xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm ? fio_bad_xregion
                                                                        : fio_bad_yregion,
                  position, status);
  const int width = xendelm - xstrelm + 1, height = yendelm - ystrelm + 1;
  // Written as a new file: nothing of an older, longer file stays behind
  // the image, and the older file stays whole until the new one is.
  std::string name = file_name;
  int opened = 1;
  io_open_named_asciifile("WRITE", tiff_unit, name, opened, status);
  if (status != st_good_value) return;
  if (opened != 0) {
    io_report_failed_write(name, status);
    retstat = 1;
    return;
  }
  const auto record = header_record(width, height, bits, title, x_pixel_size, y_pixel_size, status);
  std::FILE* file = io_unit_file(tiff_unit);
  const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size() &&
                       write_pixels(file, xmaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                                    bits, lower, upper);
  // The new file takes the old one's place only when whole.
  const bool complete = written && std::fflush(file) == 0;
  if (!complete) io_abandon_unit(tiff_unit);
  const int write_failed = complete && io_close_unit(tiff_unit) ? 0 : 1;
  if (write_failed != 0) {
    io_report_failed_write(name, status);
  }
  retstat = write_failed != 0 ? 2 : 0;
  if (status == st_good_value && retstat == 2) st_set(fio_write_failed, position, status);
}
