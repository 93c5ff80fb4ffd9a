// Bruker area-detector frames: header records, the pixels as little-endian
// 1-, 2- or 4-byte integers with the bottom row first, then the overflow
// table of the pixels too large for their stored width.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/bruker_header.h"
#include "formats/codecs/detector_headers.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float bruker_overload = 80000.0f;
constexpr int work_bytes = 1 << 18;

// Reads the pixel block of the frame; false when nothing could be read.
bool read_pixels(int npixelb, int ncols, int nrows, std::int64_t first_byte, int xmaxdat,
                 int ymaxdat, int& xnumdat, int& ynumdat, float* data, int& status) {
  const bool swap = io_big_endian(status);
  const int xend = std::min(xmaxdat, ncols), yend = std::min(ymaxdat, nrows);
  std::vector<std::int32_t> work(work_bytes / 4);
  if (npixelb == 1)
    fio_inp_2dbyte(fio_input_stream, false, false, true, false, ncols, nrows, 1, 1, xend, yend, 1,
                   1, first_byte, work_bytes, reinterpret_cast<std::int8_t*>(work.data()),
                   xmaxdat, ymaxdat, xnumdat, ynumdat, data, status);
  else if (npixelb == 2)
    fio_inp_2di2(fio_input_stream, swap, false, false, true, false, ncols, nrows, 1, 1, xend,
                 yend, 1, 1, first_byte, work_bytes / 2,
                 reinterpret_cast<std::int16_t*>(work.data()), xmaxdat, ymaxdat, xnumdat,
                 ynumdat, data, status);
  else
    fio_inp_2di4(fio_input_stream, swap, true, false, true, false, ncols, nrows, 1, 1, xend, yend,
                 1, 1, first_byte, work_bytes / 4, work.data(), xmaxdat, ymaxdat, xnumdat,
                 ynumdat, data, status);
  return status == st_good_value;
}

// Frames from FORMAT 100 on: the stored values (1 or 2 bytes) hold the
// count less the baseline; a pixel stored as 0 takes the next value of the
// underflow table as it stands, one at the 1-byte cap (255) the next value
// of the table of pixels beyond 1 byte, and one at the 2-byte cap (65535,
// stored or from that table) the next of the table of pixels beyond 2
// bytes; both overflow values are counts less the baseline too. Each table
// follows the one before on a 16-byte boundary; an underflow count of -1
// means no table and no baseline taken off. A table that does not match its
// pixels refuses the frame: a guess would pass capped or shifted values off
// as counts.
struct FrameTable {
  const char* name = "";
  std::int64_t count = 0;  // entries applied; 0 none
  int width = 0;           // bytes an entry
  bool is_signed = false;
  std::int64_t offset = 0;  // 0-based in the file
  std::vector<std::uint8_t> bytes;

  std::int64_t entry(std::int64_t k) const {
    const std::uint8_t* p = bytes.data() + k * width;
    std::uint32_t v = 0;
    for (int b = width - 1; b >= 0; --b) v = (v << 8) | p[b];
    if (!is_signed) return v;
    return width == 1 ? static_cast<std::int8_t>(v)
           : width == 2 ? static_cast<std::int16_t>(v)
                        : static_cast<std::int32_t>(v);
  }
};

std::int64_t padded16(std::int64_t bytes) { return (bytes + 15) / 16 * 16; }

// Reads the frame of a FORMAT 100 file whole, applies its tables and the
// baseline, and keeps the part that fits the arrays (file rows from the
// last, as the plain road does). 0 read; 4 a table cannot be applied; 5 the
// file ends within a table; 6 a read failed. The arrays are touched only
// once the whole frame is known.
int read_frame100(const BrukerVersion& v, int npixelb, int ncols, int nrows,
                  std::int64_t first_byte, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                  float* data, int& status) {
  const std::int64_t pixels = static_cast<std::int64_t>(ncols) * nrows;
  const int underflows = v.counts[0];
  FrameTable tables[3];
  tables[0].name = "underflow table";
  tables[1].name = "table of the pixels beyond 1 byte";
  tables[2].name = "table of the pixels beyond 2 bytes";
  tables[0].count = std::max(underflows, 0);
  tables[0].width = v.underflow_bytes;
  tables[0].is_signed = true;
  tables[1].count = std::max(v.counts[1], 0);
  tables[1].width = 2;
  tables[2].count = std::max(v.counts[2], 0);
  tables[2].width = 4;
  tables[2].is_signed = true;
  if (tables[0].count > 0 && v.npixelb_values < 2) {
    io_write("WARNING: The header gives no second NPIXELB value, the width of the entries of "
             "the underflow table: frame not input",
             status);
    return 4;
  }
  if (tables[0].count > 0 && tables[0].width != 1 && tables[0].width != 2 &&
      tables[0].width != 4) {
    io_write("WARNING: The underflow table of this frame has entries of " +
                 std::to_string(tables[0].width) +
                 " bytes (the second NPIXELB value): frame not input",
             status);
    return 4;
  }
  const std::int64_t file_size = fio_input_file_size();
  std::int64_t at = first_byte - 1 + pixels * npixelb;
  for (FrameTable& t : tables) {
    t.offset = at;
    at += padded16(t.count * t.width);
    if (file_size < 0 || t.offset + t.count * t.width > file_size) {
      io_write(std::string("WARNING: The file ends within the ") + t.name +
                   " of this frame: frame not input",
               status);
      return 5;
    }
  }
  // The table of 2-byte values only stands in for 1-byte pixels.
  if (npixelb != 1) tables[1].count = 0;

  std::vector<std::uint8_t> stored(static_cast<std::size_t>(pixels * npixelb));
  int result = 0;
  std::int64_t got = 0;
  const auto read = [&](std::int64_t offset, std::vector<std::uint8_t>& into) {
    if (into.empty()) return true;
    fio_filepreadc(fio_input_stream, offset, static_cast<std::int64_t>(into.size()),
                   static_cast<std::int64_t>(into.size()), fio_swap_none, result, got,
                   into.data());
    return result == 0 && got == static_cast<std::int64_t>(into.size());
  };
  for (FrameTable& t : tables) t.bytes.resize(static_cast<std::size_t>(t.count * t.width));
  if (!read(first_byte - 1, stored) || !read(tables[0].offset, tables[0].bytes) ||
      !read(tables[1].offset, tables[1].bytes) || !read(tables[2].offset, tables[2].bytes)) {
    io_write("WARNING: The frame could not be read: frame not input", status);
    return 6;
  }

  const std::int64_t baseline = underflows == -1 ? 0 : v.baseline;
  const std::int64_t cap1 = 255, cap2 = 65535;
  std::int64_t needed[3] = {0, 0, 0};  // pixels that take a value of each table
  const auto take = [&](int k) {
    const std::int64_t n = needed[k]++;
    return n < tables[k].count ? tables[k].entry(n) : 0;
  };
  std::vector<std::int64_t> values(static_cast<std::size_t>(pixels));
  for (std::int64_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = stored.data() + i * npixelb;
    std::int64_t value = npixelb == 1 ? p[0] : p[0] | (p[1] << 8);
    if (value == 0 && tables[0].count > 0) {
      values[static_cast<std::size_t>(i)] = take(0);
      continue;
    }
    if (value == cap1 && tables[1].count > 0) value = take(1);
    if (value == cap2 && tables[2].count > 0) value = take(2);
    values[static_cast<std::size_t>(i)] = value + baseline;
  }
  for (int k = 0; k < 3; ++k) {
    if (needed[k] == tables[k].count || tables[k].count == 0) continue;
    io_write(std::string("WARNING: The ") + tables[k].name + " of this frame (FORMAT " +
                 std::to_string(v.format) + ") holds " + std::to_string(tables[k].count) +
                 " values for " + std::to_string(needed[k]) + " pixels: frame not input",
             status);
    return 4;
  }

  xnumdat = std::min(xmaxdat, ncols);
  ynumdat = std::min(ymaxdat, nrows);
  for (int j = 0; j < ynumdat; ++j) {
    const std::int64_t* row = values.data() + static_cast<std::int64_t>(nrows - 1 - j) * ncols;
    float* out = data + static_cast<std::int64_t>(j) * xmaxdat;
    for (int x = 0; x < xnumdat; ++x) out[x] = static_cast<float>(row[x]);
  }
  return 0;
}

// Frames from FORMAT 100 of 4-byte pixels: the baseline and the tables are
// defined for 1- and 2-byte stored values only, so a frame of 4-byte pixels
// that gives any of them is refused, naming what cannot be applied; one
// without them is read as stored. True when the frame can be read.
bool four_byte_frame_plain(const BrukerVersion& v, int& status) {
  std::string parts;
  const auto name = [&parts](const char* part) {
    parts += parts.empty() ? part : std::string(" and ") + part;
  };
  // An underflow count of -1: no table, and no baseline taken off.
  if (v.counts[0] >= 0 && v.baseline != 0) name("the baseline of NEXP");
  if (v.counts[0] > 0) name("an underflow table");
  if (v.counts[1] > 0 || v.counts[2] > 0) name("overflow tables");
  if (parts.empty()) return true;
  io_write("WARNING: This frame (FORMAT " + std::to_string(v.format) + ") of 4-byte pixels gives " +
               parts + ", which cannot be applied to 4-byte pixels: frame not input",
           status);
  return false;
}

// Reads the 16-character overflow table of a frame before FORMAT 100, which
// the caller has found the file to hold; false (with the warning) when the
// read fails.
bool read_overflow_table(std::int64_t offset, int noverfl, std::string& table, int& status) {
  table.assign(static_cast<std::size_t>(noverfl) * 16, ' ');
  int result = 0;
  std::int64_t got = 0;
  fio_filepreadc(fio_input_stream, offset, static_cast<std::int64_t>(table.size()),
                 static_cast<std::int64_t>(table.size()), fio_swap_none, result, got,
                 table.data());
  if (result == 0 && got == static_cast<std::int64_t>(table.size())) return true;
  io_write("WARNING: The overflow table of this frame could not be read: frame not input",
           status);
  return false;
}

}  // namespace

bool fio_read_bruker_frame(FioImageView& view, int& retstat, float& overload_value, int& status) {
  int ncols = -1, nrows = -1, npixelb = -1, noverfl = 0, header = 0;
  std::int64_t first_byte = -1;
  BrukerVersion version;
  fio_in_headbruker(fio_input_stream, ncols, nrows, npixelb, first_byte, noverfl, version, header,
                    status);
  // From FORMAT 100 on the first count is of underflows, not of the
  // 16-character overflow table.
  if (version.format >= 100) noverfl = 0;
  retstat = 0;
  const std::int64_t pixel_bytes = static_cast<std::int64_t>(npixelb) * ncols * nrows;
  // The overflow table lies after the pixels; it is read before them, so
  // that a table the file does not hold, or that cannot be read, refuses the
  // frame with nothing stored.
  const std::int64_t table_offset = first_byte - 1 + pixel_bytes;
  std::string table;
  if (status != st_good_value || header == 3) {
    retstat = 3;
  } else if (ncols < 1 || nrows < 1 || first_byte < 1 ||
             (npixelb != 1 && npixelb != 2 && npixelb != 4)) {
    // A header without its end mark comes here with what it gave before.
    io_write("WARNING: The header does not give the frame size, its start and its pixel width "
             "(NCOLS, NROWS, HDRBLKS, NPIXELB): frame not input",
             status);
    retstat = 4;
  } else if (!fio_input_holds(first_byte - 1, pixel_bytes, status)) {
    retstat = 5;
  } else if (version.format >= 100 && npixelb != 4) {
    retstat = read_frame100(version, npixelb, ncols, nrows, first_byte, view.xmaxdat, view.ymaxdat,
                            view.xnumdat, view.ynumdat, view.data, status);
  } else if (version.format >= 100 && !four_byte_frame_plain(version, status)) {
    retstat = 4;
  } else if (noverfl > 0 && fio_input_file_size() - table_offset < std::int64_t{16} * noverfl) {
    io_write("WARNING: The file ends within the overflow table of this frame: frame not input",
             status);
    retstat = 5;
  } else if (noverfl > 0 && !read_overflow_table(table_offset, noverfl, table, status)) {
    retstat = 6;
  } else if (!read_pixels(npixelb, ncols, nrows, first_byte, view.xmaxdat, view.ymaxdat,
                          view.xnumdat, view.ynumdat, view.data, status)) {
    retstat = 6;
  } else {
    fio_apply_overbruker(table, ncols, nrows, view.xmaxdat, view.ymaxdat, view.xnumdat,
                         view.ynumdat, view.data, status);
  }
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  overload_value = bruker_overload;
  if (retstat != 0 || status != st_good_value) {
    if (retstat == 0) retstat = 6;
    return false;
  }
  retstat = closed;
  return true;
}
