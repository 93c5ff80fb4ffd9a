// "HUFFMAN": the test format of predictive Huffman coding, read into and
// written from the current data through a 16-bit buffer; the questions are
// in huffman_format_dialogue.cpp.
#include "formats/codecs/huffman_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/stream_io.h"
#include "services/run_outcome.h"
#include "services/directories.h"
#include "services/memory.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using HuffmanState = VsoFormatsKept::HuffmanState;
// The state lives with the formats' kept data, so a code table built by one write is still there
// for a later write in mode 1.
HuffmanState& huffman_state() { return vso_formats_kept().huffman; }

// Meant for a nonzero decoder result only: there is no text for success, and a code without a case
// of its own gets the general line.
const char* decoder_failure(int result) {
  switch (result) {
    case fio_huff_bad_x_region: return "WARNING: The image is larger than the program arrays";
    case fio_huff_bad_y_region: return "WARNING: The Huffman coded data end early";
    case fio_huff_table_size: return "WARNING: The Huffman code table of the file is damaged";
    case fio_huff_bad_stream: return "WARNING: The Huffman coded data are damaged";
    default: return "WARNING: The Huffman coded data could not be read";
  }
}

void times_line(const char* text, float seconds, int& status) {
  io_write(std::string(text) + fio_field_f(seconds, 12, 2) + " seconds", status);
}

}  // namespace

void fio_in_subhuff(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                    const std::uint16_t* buffer, float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_SUBHUFF V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  if (xnumdat < 1 || xnumdat > xmaxdat) return st_set(fio_bad_xregion, position, status);
  if (ynumdat < 1 || ynumdat > ymaxdat) return st_set(fio_bad_yregion, position, status);
  // Both arrays have rows of xmaxdat values, so the same offset serves each. With xmaxdat 512, the
  // pixel at x = 3, y = 2 (from 0) is element 2 * 512 + 3 = 1027 of both. Values beyond xnumdat
  // and ynumdat are left as they were.
  for (int y = 0; y < ynumdat; ++y) {
    const std::uint16_t* in = buffer + static_cast<std::ptrdiff_t>(y) * xmaxdat;
    float* out = data + static_cast<std::ptrdiff_t>(y) * xmaxdat;
    for (int x = 0; x < xnumdat; ++x) out[x] = static_cast<float>(in[x]);
  }
}

// Copies the region into a closely packed buffer whose rows are `columns` long, not xmaxdat.
// Nothing is checked here: the caller must give `columns` as the region's width and a buffer with
// room for all its rows.
void fio_subouthuff(int xmaxdat, int, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, int columns, int, std::uint16_t* buffer, int&) {
  for (int y = ystrelm; y <= yendelm; ++y) {
    // The region counts from 1 and the array from 0. With xmaxdat 100, xstrelm 11 and ystrelm 3,
    // the first value is element 2 * 100 + 10 = 210.
    const float* in = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat + (xstrelm - 1);
    std::uint16_t* out = buffer + static_cast<std::ptrdiff_t>(y - ystrelm) * columns;
    for (int x = 0; x <= xendelm - xstrelm; ++x) {
      const float v = std::round(in[x]);  // halves away from zero
      // The limits are applied before the cast, because converting a float outside the 16-bit
      // range is undefined. NaN fails both comparisons and so needs its own test. 2.5 gives 3, -7
      // gives 0 and 70000 gives 65535.
      out[x] = v <= 0.0f || std::isnan(v) ? 0 : v >= 65535.0f ? 65535 : static_cast<std::uint16_t>(v);
    }
  }
}

bool fio_read_huffman_image(FioImageView& view, int& status) {
  // Sized to the whole declared array, since the decoder is given the same xmaxdat and ymaxdat and
  // fio_in_subhuff reads the buffer with rows of xmaxdat. view.data is not touched until the
  // decoding has succeeded.
  std::vector<std::uint16_t> buffer(static_cast<std::size_t>(view.xmaxdat) * view.ymaxdat);
  float elapsed0 = 0, cpu0 = 0, elapsed1 = 0, cpu1 = 0;
  io_times(elapsed0, cpu0, status);
  int nx = 0, ny = 0, decoded = 0;
  fio_in_2di2c(fio_input_stream, view.xmaxdat, view.ymaxdat, nx, ny, buffer.data(), decoded);
  io_times(elapsed1, cpu1, status);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  // Nothing of a file that did not decode whole reaches the current data,
  // and its refusal is the first line it gives.
  const bool refused = decoded != 0 || nx < 1 || ny < 1;
  if (refused)
    io_write(decoded != 0 ? decoder_failure(decoded) : "WARNING: The Huffman file holds no image",
             status);
  // A failed close is only a warning: an image that decoded whole is still accepted.
  if (closed != 0)
    io_write("WARNING: Problem closing file: Return status = " + fio_field_i(closed, 6), status);
  if (refused) {
    view.xnumdat = view.ynumdat = 0;
    return false;
  }
  times_line("INFO: Time for input = ", elapsed1 - elapsed0, status);
  times_line("INFO: CPU Time for input = ", cpu1 - cpu0, status);
  // The size must be set before the copy below, which takes its limits from the view.
  view.xnumdat = nx;
  view.ynumdat = ny;
  fio_in_subhuff(view.xmaxdat, view.ymaxdat, view.xnumdat, view.ynumdat, buffer.data(), view.data,
                 status);
  return true;
}

void fio_write_huffman_image(const std::string& path, int predictor, int mode, int xmaxdat,
                             int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                             const float* data, int& retstat, int& status) {
  HuffmanState& s = huffman_state();
  // Both ends belong to the region, so 11 to 20 is 10 columns.
  const int columns = xendelm - xstrelm + 1, rows = yendelm - ystrelm + 1;
  std::vector<std::uint16_t> buffer(static_cast<std::size_t>(columns) * rows);
  fio_subouthuff(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, columns, rows,
                 buffer.data(), status);
  // The pixels are unsigned 16 bits: what they cannot hold is changed, and said.
  std::int64_t below = 0, above = 0;
  // Counts on the original values, as the buffer no longer shows which were changed. The rounding
  // matches fio_subouthuff: -0.4 rounds to zero and is not counted, while 65535.5 rounds to 65536
  // and is.
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* in = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat + (xstrelm - 1);
    for (int x = 0; x <= xendelm - xstrelm; ++x) {
      const float v = std::round(in[x]);
      below += v < 0.0f;
      above += v > 65535.0f;
    }
  }
  if (below > 0)
    io_write("WARNING: " + std::to_string(below) +
                 " negative values written as 0 (the format holds no values below 0)",
             status);
  if (above > 0)
    io_write("WARNING: " + std::to_string(above) +
                 " values above 65535 written as 65535 (the format holds no larger values)",
             status);
  float elapsed0 = 0, cpu0 = 0, elapsed1 = 0, cpu1 = 0;
  io_times(elapsed0, cpu0, status);
  int opened = 1, stream = 0;
  fio_fileopen(path, "WRITE", opened, stream, status);
  if (status != st_good_value) return;
  if (opened != 0) {
    io_report_failed_write(path, status);
    retstat = 1;
    return;
  }
  // A refused code leaves the file empty: the mode-0 table is built into a
  // copy and kept only when the file was written.
  std::vector<int> lengths = s.lengths, codes = s.codes;
  int coded = 0;
  // The buffer already holds nothing but the region, so the area to code runs from 1, 1 to
  // columns, rows and not from xstrelm, ystrelm.
  fio_out_2di2c(fio_output_stream, mode, predictor, -127, 127, columns, rows, 1, 1, columns,
                rows, buffer.data(), lengths.data(), codes.data(), coded);
  // Mode 1 codes with the table already kept, so there is nothing new to store after it.
  if (coded == 0 && mode == 0) {
    s.lengths = lengths;
    s.codes = codes;
  }
  // A coding failure does not return here, because the stream opened above still has to be closed.
  if (coded != 0) {
    io_write("ERROR: Bad output of Huffman coded data", status);
    io_write("       Return status = " + fio_field_i(coded, 6), status);
    if (coded == fio_huff_no_code)
      io_write("       (a value of the image has no code in the existing Huffman code)", status);
  }
  int closed = 0;
  fio_fileclosec(fio_output_stream, closed);
  if (closed != 0)
    io_write("WARNING: Problem closing file: Return status = " + fio_field_i(closed, 6), status);
  // Coding and close failures share the value 2; the lines written above tell them apart.
  retstat = coded != 0 ? 2 : closed != 0 ? 2 : 0;
  io_times(elapsed1, cpu1, status);
  times_line("INFO: Time for output = ", elapsed1 - elapsed0, status);
  times_line("INFO: CPU Time for output = ", cpu1 - cpu0, status);
  std::int64_t size = 0;
  // Asked for after the close, so that output still held by the stream is counted.
  io_filesize(path, size, status);
  // The test also keeps the division from a zero size. The ratio sets 2 bytes a pixel against the
  // file: 1000 by 1000 pixels in 500000 bytes print 4.0000. Starting the product with 2.0 makes it
  // a double, so large images do not overflow an int.
  if (size > 0)
    io_write("INFO: Compression ratio = " +
                 fio_field_f(static_cast<float>(2.0 * columns * rows) / static_cast<float>(size),
                             8, 4),
             status);
}
