// Bruker area-detector frames: header records, the pixels as little-endian
// 1-, 2- or 4-byte integers with the bottom row first, then the overflow
// table of the pixels too large for their stored width.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/bruker_header.h"
#include "formats/format_readers.h"
#include "formats/raw_blocks.h"
#include "formats/reader_common.h"
#include "formats/stream_io.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float bruker_overload = 80000.0f;
// One buffer of 262144 bytes serves all three pixel widths, so its size is passed on in elements:
// 262144 of 1 byte, 131072 of 2 bytes or 65536 of 4 bytes.
constexpr int work_bytes = 1 << 18;

// Reads the pixel block of the frame; false when nothing could be read.
bool read_pixels(int npixelb, int ncols, int nrows, std::int64_t first_byte, int xmaxdat,
                 int ymaxdat, int& xnumdat, int& ynumdat, float* data, int& status) {
  // The file is little-endian, so bytes are swapped on a big-endian machine alone; 1-byte pixels
  // have no order and take no swap argument.
  const bool swap = io_big_endian(status);
  // The region is clipped to the caller's array: a frame 1024 wide read into an array of 512 gives
  // columns 1 to 512. The calls below still get the whole ncols and nrows, which describe the
  // layout in the file.
  const int xend = std::min(xmaxdat, ncols), yend = std::min(ymaxdat, nrows);
  std::vector<std::int32_t> work(work_bytes / 4);
  // The last branch takes every width other than 1 and 2, so the caller must have refused all but
  // 1, 2 and 4 beforehand.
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

// Frames from FORMAT 100 on keep the true values of their overflowing
// pixels in binary tables that are not read here: those pixels keep their
// capped value, which is said rather than passed off as a count.
void warn_capped_pixels(const BrukerVersion& v, int npixelb, int xmaxdat, int xnumdat,
                        int ynumdat, const float* data, int& status) {
  if (v.format < 100 || (v.counts[1] <= 0 && v.counts[2] <= 0)) return;
  if (npixelb != 1 && npixelb != 2) return;
  // The largest unsigned value of the stored width. Both caps are exact in a float, so counting by
  // equality works.
  const float cap = npixelb == 1 ? 255.0f : 65535.0f;
  std::int64_t capped = 0;
  // Rows of data lie xmaxdat apart, but just the first xnumdat values of each hold pixels. The
  // index is widened before the multiplication so that large arrays do not overflow an int.
  for (int j = 0; j < ynumdat; ++j)
    capped += std::count(data + static_cast<std::int64_t>(j) * xmaxdat,
                         data + static_cast<std::int64_t>(j) * xmaxdat + xnumdat, cap);
  io_write("WARNING: The overflow tables of this frame (FORMAT " + std::to_string(v.format) +
               ") are not read:",
           status);
  io_write("         " + std::to_string(capped) + " pixels are left at their capped value " +
               std::to_string(static_cast<int>(cap)),
           status);
}

}  // namespace

void fio_in_bruker(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                   int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                   float* data, float* variance_values, std::string&, std::string& xlabel,
                   std::string& ylabel, std::string& zlabel, float&, float&,
                   float& overload_value, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BRUKER V0.3";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  retstat = fio_open_reader_file(gui, "\"BRUKER\" AREA DETECTOR DATA FILE NAME",
                                 "Name of file containing \"BRUKER\" area detector format data",
                                 "Error in opening file, Please retype name", "READ", file_name,
                                 status);
  if (retstat != 0) {
    // Straight to the terminal: the name is data, never a format.
    if (gui) std::fputs(("ERROR: Failed to open: " + file_name + "\n").c_str(), stdout);
    std::fflush(stdout);
    return;
  }

  // nrows, npixelb and first_byte start at values refused below, so a header that leaves one of
  // them unset ends in return status 4 and not in a read from a wrong place.
  int ncols = -1, nrows = -1, npixelb = -1, noverfl = 0, header = 0;
  std::int64_t first_byte = -1;
  BrukerVersion version;
  fio_in_headbruker(fio_input_stream, ncols, nrows, npixelb, first_byte, noverfl, version, header,
                    status);
  // From FORMAT 100 on the first count is of underflows, not of the
  // 16-character overflow table.
  if (version.format >= 100) noverfl = 0;
  retstat = 0;
  // The order of this chain matters: each test relies on the ones before it, and the pixels are
  // touched only once the header values and the file length have been accepted.
  if (status != st_good_value || header == 3) {
    retstat = 3;
  } else if (nrows < 1 || first_byte < 1 || (npixelb != 1 && npixelb != 2 && npixelb != 4)) {
    io_write("WARNING: The header does not give the frame size, its start and its pixel width "
             "(NROWS, HDRBLKS, NPIXELB): frame not input",
             status);
    retstat = 4;
  } else if (!fio_input_holds(first_byte - 1,
                              static_cast<std::int64_t>(npixelb) * ncols * nrows, status)) {
    // first_byte counts from 1, so the bytes before the pixels are first_byte - 1. With first_byte
    // 7681 and 1024 x 1024 pixels of 2 bytes, the file must hold 2097152 bytes after the first
    // 7680.
    retstat = 5;
  } else if (!read_pixels(npixelb, ncols, nrows, first_byte, xmaxdat, ymaxdat, xnumdat, ynumdat,
                          data, status)) {
    retstat = 6;
  } else if (noverfl > 0) {
    int table = 0;
    // The table starts right behind the whole pixel block, however much of it was clipped: 7681 +
    // 1048576 = 1056257 for 1024 x 1024 pixels of 1 byte. It comes after read_pixels because it
    // corrects values already in data.
    fio_in_overbruker(fio_input_stream,
                      first_byte + static_cast<std::int64_t>(npixelb) * ncols * nrows, noverfl,
                      ncols, nrows, xmaxdat, ymaxdat, xnumdat, ynumdat, data, table, status);
  } else {
    warn_capped_pixels(version, npixelb, xmaxdat, xnumdat, ynumdat, data, status);
  }
  // The result of the close has its own variable so that it cannot overwrite an earlier failure
  // code in retstat.
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  overload_value = bruker_overload;
  if (retstat != 0 || status != st_good_value) {
    // A status that went bad after the pixels were read, as in the overflow table, has no code yet
    // and is returned as 6.
    if (retstat == 0) retstat = 6;
    return;
  }
  retstat = closed;
  fio_finish_image(variances, xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data,
                   variance_values, xlabel, ylabel, zlabel, status);
}
