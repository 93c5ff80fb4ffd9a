/*
 * Reads image files of two header layouts into a view's data array. fio_read_mar_file opens the
 * file and tells layout and byte order from its first word: 1234 marks one layout, and a plausible
 * row width means the other. The reader it then calls prints the header's values, loads the
 * overflow pairs, stores the pixels and finally puts the overflow values over them. The view's
 * size and title and the caller's pixel sizes change only after that has succeeded, and the rows
 * are then flipped.
 */
#include "formats/codecs/mar_formats.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecs/ccp4_pack.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "maths/region_arithmetic.h"
#include "services/file_names.h"
#include "services/geometry_record.h"
#include "services/number_text.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// The 64-byte binary header and at most 62 text records of 64 bytes end by byte 4032, below the
// 4096 at which the overflow pairs start.
constexpr std::int64_t mar345_overflow_start = 4096;
constexpr int mar345_text_records = 62;
constexpr int old_header_words = 31;        // the header fields lie in bytes 1..124
constexpr int old_longest_row = 3450;
constexpr float old_pixel_size = 1.5e-4f;

// n bytes at `offset` of the input stream, each 4-byte word reversed with
// `swap`; false when fewer could be read.
bool read_at(std::int64_t offset, std::int64_t n, bool swap, std::vector<unsigned char>& bytes,
             int& code) {
  // The buffer has n bytes whatever the read gives, so a caller that ignores the result can still
  // index it.
  bytes.assign(static_cast<std::size_t>(n), 0);
  std::int64_t got = 0;
  code = 0;
  fio_filepreadc(fio_input_stream, offset, n, n, swap ? fio_swap_quads : fio_swap_none, code, got,
                 bytes.data());
  // A short read without an error of its own becomes code 5, so success means that all n bytes
  // arrived.
  if (code == 0 && got < n) code = 5;
  return code == 0;
}

// Word i (from 1) of a buffer already in the machine's order.
std::int32_t word(const std::vector<unsigned char>& b, int i) {
  // Copying the bytes avoids a misaligned or wrongly typed access. Word 21, for example, starts at
  // byte 80; the caller must have read that far, as nothing is checked here.
  std::int32_t v;
  std::memcpy(&v, b.data() + 4 * (i - 1), 4);
  return v;
}
float real_word(const std::vector<unsigned char>& b, int i) {
  float v;
  std::memcpy(&v, b.data() + 4 * (i - 1), 4);
  return v;
}

// A real in w columns with d decimals; asterisks when it does not fit.
std::string fixed(double value, int w, int d) { return io_fixed_field(value, w, d); }

void close_input() {
  int result = 0;
  fio_fileclosec(fio_input_stream, result);
}

// Leaves the read status alone, so the caller must have set it to a failure first.
void header_problem(int& status) {
  io_write("WARNING: Problem reading in file header", status);
  close_input();
}

void size_lines(int width, int height, int overflows, int xmaxdat, int ymaxdat, int& status) {
  char line[96];
  std::snprintf(line, sizeof line, "INFO: Image size = %6d%6d Number of overloaded pixels = %8d",
                width, height, overflows);
  io_write(line, status);
  // This only reports the clipping; the decoding and storing steps apply the limits themselves.
  if (width > xmaxdat || height > ymaxdat) {
    io_write("WARNING: The image is bigger than the presently defined program arrays", status);
    io_write("         only a part of the image will be input.", status);
  }
}

void experiment_lines(const std::string& date, double distance_mm, double wavelength_a,
                      double start, double end, int& status) {
  io_write("INFO: The following information has been extracted from the file header:", status);
  io_write("      Date and time of scan = " + date, status);
  io_write("      Sample to detector distance = " + fixed(distance_mm, 7, 2) + " mm ", status);
  io_write("      Wavelength is = " + fixed(wavelength_a, 9, 4) + " Angstroms", status);
  io_write("      Phi angle at the start of the oscillation = " + fixed(start, 7, 3) + " degrees",
           status);
  io_write("      Phi angle at the end of the oscillation   = " + fixed(end, 7, 3) + " degrees",
           status);
  io_write("      (These values may be changed using the \"GEOMETRY\" command.)", status);
}

// The overflow pairs, count of them from `offset`; false (with a warning)
// when the file holds fewer.
bool read_overflows(std::int64_t offset, int count, bool swap, std::vector<unsigned char>& pairs,
                    int& code, int& status) {
  pairs.clear();
  // A header count of zero or less means no pairs, which is a success with an empty list.
  if (count <= 0) return true;
  const std::int64_t size = fio_input_file_size();
  // Testing the file size first keeps a damaged count from causing a huge allocation. 500 pairs
  // from byte 4096 need a file of at least 8096 bytes. The count is widened before the
  // multiplication so that it cannot overflow.
  if (size < 0 || offset + 8 * static_cast<std::int64_t>(count) > size ||
      !read_at(offset, 8 * static_cast<std::int64_t>(count), swap, pairs, code)) {
    io_write("WARNING: The file is shorter than its overloaded pixels need (a truncated", status);
    io_write("         or damaged file)", status);
    // The size tests set no code of their own; one given by read_at is kept.
    if (code == 0) code = 5;
    return false;
  }
  return true;
}

// Sets each overflow pixel of the stored width x rows image; addresses
// above `last_address` or below 1 are passed over, with a warning when
// `warn_invalid`.
void apply_overflows(const std::vector<unsigned char>& pairs, int width, int rows,
                     std::int64_t last_address, bool warn_invalid, int xmaxdat, int ymaxdat,
                     float* data, int& status) {
  // Each pair is a 4-byte address followed by the 4-byte value for that pixel.
  for (std::size_t at = 0; at + 8 <= pairs.size(); at += 8) {
    std::int32_t address, value;
    std::memcpy(&address, pairs.data() + at, 4);
    std::memcpy(&value, pairs.data() + at + 4, 4);
    if (address < 1 || address > last_address) {
      if (warn_invalid) {
        char line[80];
        std::snprintf(line, sizeof line, "WARNING: Invalid Overloaded pixel address: %14d",
                      address);
        io_write(line, status);
      }
      continue;
    }
    // Addresses count from 1 along the rows of the file's image, so they are split by its width
    // and not by xmaxdat. With a width of 1200, address 2405 is column 2404 % 1200 + 1 = 5 of row
    // 2404 / 1200 + 1 = 3.
    const std::int64_t column = (address - 1) % width + 1, row = (address - 1) / width + 1;
    // A valid address in the part of the image that was clipped is dropped without a message.
    if (column <= xmaxdat && row <= std::min(rows, ymaxdat))
      data[(row - 1) * xmaxdat + (column - 1)] = static_cast<float>(value);
  }
}

// Finds the packed image and decodes it, refusing one whose size is not the
// header's; false (with a warning) when no image came of it.
bool decode_packed(int width, int rows, int xmaxdat, int ymaxdat, float* data, int& code,
                   int& status) {
  // The search goes on from the stream's present position, which both callers set beforehand with
  // a read of zero bytes.
  int x = 0, y = 0;
  if (!fio_find_pckc(x, y)) {
    io_write("WARNING: The file holds no packed image (no \"CCP4 packed image\" line)", status);
    code = fio_pack_no_identifier;
    return false;
  }
  // The overflow addresses and the sizes returned rest on the header's width and rows, so an image
  // of another size would put them out of place.
  if (x != width || y != rows) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "WARNING: The packed image (%d * %d pixels) is not the size the header gives", x,
                  y);
    io_write(line, status);
    code = fio_pack_bad_size;
    return false;
  }
  // Decoded into scratch and taken only whole: a stream cut short must leave
  // the earlier image in the array.
  const std::size_t kept = static_cast<std::size_t>(xmaxdat) *
                           static_cast<std::size_t>(std::min(y, ymaxdat));
  // The scratch image has the rows of the destination, xmaxdat values long, so one straight copy
  // will do. That copy also covers the columns beyond the image's width.
  std::vector<float> image(kept);
  fio_decode_pckc(x, y, xmaxdat, ymaxdat, code, image.data());
  if (code == fio_pack_done) std::copy(image.begin(), image.end(), data);
  if (code == fio_pack_cut_short)
    io_write("WARNING: The packed image is cut short (a truncated or damaged file)", status);
  else if (code == fio_pack_no_memory)
    io_write("WARNING: No memory for the decompression of the image", status);
  return code == fio_pack_done;
}

void store_distance(float metres, int& status) {
  vso_geometry_store_value(VsoGeometryValue::sample_distance, metres, status);
}

}  // namespace

void fio_in_mar345(int, bool swap, int xmaxdat, int ymaxdat, const std::string&,
                   int& read_status, int& xnumdat, int& ynumdat, float* data,
                   float& x_pixel_size, float& y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_MAR345 V0.12";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  std::vector<unsigned char> header;
  if (!read_at(0, 64, swap, header, read_status)) return header_problem(status);
  const int width = word(header, 2), overflows = word(header, 3);
  const std::int64_t total = word(header, 6);
  // The header gives the width and the total number of pixels, so 1440000 pixels at width 1200
  // make 1200 rows. The width is tested first to avoid dividing by zero.
  const int rows = width > 0 ? static_cast<int>(total / width) : 0;
  if (width < 1 || rows < 1) {
    io_write("WARNING: The file header gives no valid image size", status);
    read_status = 2;
    return close_input();
  }
  size_lines(width, rows, overflows, xmaxdat, ymaxdat, status);

  std::string date(24, ' ');
  std::vector<unsigned char> text;
  int code = 0;
  std::int64_t text_end = 64;  // the packed image is searched from here
  // Failures here go to `code` and not to read_status, so running out of text records merely ends
  // the loop. text_end moves on before the record is examined, which puts it past the end mark: an
  // end in the third record leaves it at 64 + 3 * 64 = 256.
  for (int r = 0; r < mar345_text_records && read_at(text_end, 64, false, text, code); ++r) {
    text_end += 64;
    // The date is the 24 characters from byte 5 of its record; it stays blank when there is no
    // such record.
    if (std::memcmp(text.data(), "DATE", 4) == 0) date.assign(text.begin() + 5, text.begin() + 29);
    if (std::memcmp(text.data(), "END OF HEADER", 13) == 0) break;
  }
  // The header holds scaled integers: 1541800 in word 9 prints as 1.5418 Angstroms, and 1500 in
  // word 11 as 1.500 degrees.
  experiment_lines(date, word(header, 10) / 1000.0, word(header, 9) / 1.0e6,
                   word(header, 11) / 1000.0, word(header, 12) / 1000.0, status);

  // The overflow records lie before the image: a file too short for them
  // is refused before the pixels are touched.
  std::vector<unsigned char> pairs;
  if (!read_overflows(mar345_overflow_start, overflows, swap, pairs, read_status, status))
    return close_input();
  int stream_result = 0;
  std::vector<unsigned char> none;
  // Reads nothing: it places the stream at text_end for the search that follows.
  read_at(text_end, 0, false, none, stream_result);
  if (!decode_packed(width, rows, xmaxdat, ymaxdat, data, read_status, status))
    return close_input();
  // Must follow the decoding, which would otherwise overwrite the full values.
  apply_overflows(pairs, width, rows, total, true, xmaxdat, ymaxdat, data, status);

  x_pixel_size = static_cast<float>(word(header, 7) / 1.0e6);
  y_pixel_size = static_cast<float>(word(header, 8) / 1.0e6);
  // Word 10 is in micrometres: 150000 was printed as 150.00 mm and is stored as 0.15 m.
  store_distance(static_cast<float>(word(header, 10) / 1.0e6), status);
  xnumdat = std::min(width, xmaxdat);
  ynumdat = std::min(rows, ymaxdat);
  read_status = 0;
}

void fio_in_oldmar(bool packed, int, bool swap, int xmaxdat, int ymaxdat, std::string& title,
                   int& read_status, int& xnumdat, int& ynumdat, float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_OLDMAR V0.7";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  // The header row must hold its fields, and no image plate is wider than
  // the longest row.
  const int width = xnumdat;
  read_status = 2;
  // The header fills one row of 2-byte pixels, so its 31 words, 124 bytes, need a width of at
  // least 62. The upper limit also guarantees that a row fits the buffer used for unpacked images.
  if (width < 4 * old_header_words / 2 || width > old_longest_row) return header_problem(status);
  std::vector<unsigned char> header;
  if (!read_at(0, 2 * static_cast<std::int64_t>(width), swap, header, read_status))
    return header_problem(status);
  const int rows = word(header, 2), overflows = word(header, 5);
  if (rows < 1) {
    io_write("WARNING: The file header gives no valid image size", status);
    read_status = 2;
    return close_input();
  }
  size_lines(width, rows, overflows, xmaxdat, ymaxdat, status);
  std::vector<unsigned char> date_bytes;
  // Read again without swapping, since reversing each 4-byte word would scramble the characters.
  // The result is not tested: the buffer keeps its 24 bytes either way.
  read_at(100, 24, false, date_bytes, read_status);
  const std::string date(date_bytes.begin(), date_bytes.end());
  const float distance_mm = real_word(header, 21);
  experiment_lines(date, distance_mm, real_word(header, 20), real_word(header, 22),
                   real_word(header, 23), status);

  const std::int64_t header_bytes = 2 * static_cast<std::int64_t>(width);
  // With 1200 by 1200 pixels the header row takes 2400 bytes and the image 2880000, so the pairs
  // of an unpacked file start at byte 2882400. In a packed file they come straight after the
  // header row.
  const std::int64_t image_bytes = header_bytes * rows;
  std::vector<unsigned char> pairs;
  if (packed) {
    if (!read_overflows(header_bytes, overflows, swap, pairs, read_status, status))
      return close_input();
    std::vector<unsigned char> none;
    read_at(124, 0, false, none, read_status);  // the identifier is searched from the date on
    if (!decode_packed(width, rows, xmaxdat, ymaxdat, data, read_status, status))
      return close_input();
  } else {
    // The overflow pairs follow the whole image, however much of it fits.
    const std::int64_t size = fio_input_file_size();
    // Both this test and the reading of the pairs come before any pixel is stored, so a file cut
    // short leaves the data as they were.
    if (size < header_bytes + image_bytes) {
      io_write("WARNING: The file is shorter than the image its header gives (a truncated", status);
      io_write("         or damaged file)", status);
      read_status = 5;
      return close_input();
    }
    if (!read_overflows(header_bytes + image_bytes, overflows, swap, pairs, read_status, status))
      return close_input();
    std::vector<std::int16_t> buffer(old_longest_row);
    int nx = 0, ny = 0;
    fio_inp_2di2(fio_input_stream, swap, false, false, false, false, width, rows, 1, 1,
                 std::min(width, xmaxdat), std::min(rows, ymaxdat), 1, 1, header_bytes + 1,
                 old_longest_row, buffer.data(), xmaxdat, ymaxdat, nx, ny, data, status);
    if (status != st_good_value) return close_input();
  }
  // Unlike the other layout, this one passes over invalid addresses without a warning.
  apply_overflows(pairs, width, rows, static_cast<std::int64_t>(width) * rows, false, xmaxdat,
                  ymaxdat, data, status);

  title = title.substr(0, static_cast<std::size_t>(slen(title))) + " " + date;
  // This header gives the distance as a real number of millimetres.
  store_distance(distance_mm / 1000.0f, status);
  xnumdat = std::min(width, xmaxdat);
  ynumdat = std::min(rows, ymaxdat);
  read_status = 0;
}

bool fio_read_mar_file(bool packed, const std::string& file_name, FioImageView& view, int& retstat,
                       float& x_pixel_size, float& y_pixel_size, int& status) {
  retstat = 1;
  // The current data keep their title, sizes and pixel sizes until an
  // image has been read.
  std::string new_title = file_name;
  std::string name;
  io_trans_path(file_name, retstat, name, status);
  if (retstat != 0) {
    io_write("WARNING: Problem in opening file (bad file directory path)", status);
    return false;
  }
  int id = 0;
  fio_fileopen(name, "READ", retstat, id, status);
  if (status != st_good_value) return false;
  if (retstat != 0) {
    close_input();
    // Nothing has been read: the data are those of before.
    io_write("WARNING: Problem in opening file (no data input):", status);
    io_write(name, status);
    // A file that could not be opened is reported as -1, whatever code the open gave.
    retstat = -1;
    return false;
  }

  std::vector<unsigned char> first;
  if (!read_at(0, 4, false, first, retstat)) {
    header_problem(status);
    return false;
  }
  // Width 1200 is 0x000004B0; in the other byte order it reads as 0xB0040000, a negative number,
  // and so fails the test below.
  int first_word = word(first, 1);
  bool swap = false, mar345 = first_word == 1234;
  // The first word is a width of the older layout or the mar345 mark; in
  // the other byte order neither is ever a plausible width.
  const bool plausible = mar345 || (first_word >= 4 * old_header_words / 2 &&
                                    first_word <= old_longest_row);
  if (!plausible) {
    // If the reversed word is no plausible width either, fio_in_oldmar refuses it by its own width
    // test.
    swap = true;
    read_at(0, 4, true, first, retstat);
    first_word = word(first, 1);
    mar345 = first_word == 1234;
  }
  int nx = first_word, ny = 0;
  // The readers work on copies, so the caller's pixel sizes survive a failed read.
  float px = x_pixel_size, py = y_pixel_size;
  if (mar345) {
    fio_in_mar345(id, swap, view.xmaxdat, view.ymaxdat, new_title, retstat, nx, ny, view.data, px,
                  py, status);
  } else {
    fio_in_oldmar(packed, id, swap, view.xmaxdat, view.ymaxdat, new_title, retstat, nx, ny,
                  view.data, status);
    // No pixel size is taken from the header of this layout, so a fixed 0.15 mm is used.
    px = py = old_pixel_size;
  }
  close_input();
  if (status != st_good_value || retstat != 0) {
    // A bad status alone must still show as a failure in retstat.
    if (retstat == 0) retstat = 1;
    return false;
  }
  // The flip below covers only the stored part, so these sizes have to be set before it.
  view.xnumdat = std::min(nx, view.xmaxdat);
  view.ynumdat = std::min(ny, view.ymaxdat);
  // The file's first row becomes the top row.
  ma_rflip(false, view.xmaxdat, view.ymaxdat, 1, 1, view.xnumdat, view.ynumdat, view.data, status);
  view.title = new_title;
  x_pixel_size = px;
  y_pixel_size = py;
  return true;
}
