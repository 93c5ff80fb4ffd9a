// DIP-2000 image plates: a headerless file of 2500 records of 5000 bytes, one
// image row of signed 16-bit values each; negative values v stand for the
// intensities 32768 - 256 v.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/band_reads.h"
#include "formats/format_readers.h"
#include "formats/formats_kept.h"
#include "formats/reader_common.h"
#include "formats/record_files.h"
#include "services/byte_order.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Reads a DIP-2000 image into the caller's arrays. The reader asks for a name until a file opens,
// asks about the byte order, compares the file size with the rows wanted, and then decodes bands
// of records in parallel. The name and the byte order answer stay in the kept state as the next
// defaults. Past the name loop, each return closes the record file first.
constexpr int dip_size = 2500;
constexpr int dip_record = 2 * dip_size;
constexpr int dip_unit = 10;

using DipState = VsoFormatsKept::DipState;
DipState& dip_state() { return vso_formats_kept().dip2000; }

// The 16 bits are taken as signed, after any byte swap. 0x7FFF gives 32767, 0xFFFF is -1 and gives
// 256 + 32768 = 33024, and 0x8000 gives 8421376. These are whole numbers below 2^24, so a float
// holds them exactly.
inline float decode(std::uint16_t stored) {
  const auto v = static_cast<float>(static_cast<std::int16_t>(stored));
  return v >= 0.0f ? v : v * -256.0f + 32768.0f;
}

}  // namespace

void fio_in_dip2000(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                    float* x_axis, float* y_axis, float* data, float* variance_values,
                    std::string& title, std::string& xlabel, std::string& ylabel,
                    std::string& zlabel, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_DIP2000 V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  DipState& s = dip_state();

  const std::string help[] = {"Name of file containing data set"};
  const std::string errors[] = {"Unacceptable input"};
  std::string path;
  while (true) {
    io_inpc(true, "DATA FILE NAME", help, errors, 11, s.file_name, status);
    if (status != st_good_value) return;
    int translated = 0;
    io_trans_path(s.file_name, translated, path, status);
    // Stays 1 when the name cannot be translated or gives an empty path, so those cases reach the
    // retype message as a failed open does.
    int opened = 1;
    if (translated == 0 && !path.empty())
      fio_open_recordfile(path, "READ", dip_record, dip_unit, opened, status);
    if (status != st_good_value) return;
    if (opened == 0) break;
    io_write("Error in opening file, Please retype name", status);
  }

  const std::string swap_help[] = {"\"YES\" if the byte order needs to be changed"};
  const std::string swap_errors[] = {"Enter \"YES\" or \"NO\""};
  io_inpl(true, false, true, true, "PERFORM BYTE SWAPPING", swap_help, swap_errors, s.swap,
          status);
  // Smaller arrays take the first columns and rows of the plate; larger ones are filled only up to
  // 2500.
  const int nx = std::min(xmaxdat, dip_size), ny = std::min(ymaxdat, dip_size);
  std::int64_t size = -1;
  if (status == st_good_value) io_filesize(path, size, status);
  if (status != st_good_value) {
    fio_close_recordfile(dip_unit);
    return;
  }
  // Only the rows wanted have to be there: with ymaxdat 1000, a file of 5,000,000 bytes is enough.
  if (size < static_cast<std::int64_t>(ny) * dip_record) {
    io_write("WARNING: The file holds fewer rows than are to be input: image not input", status);
    fio_close_recordfile(dip_unit);
    // This reader has no return status, so sizes of zero tell the caller that there is no image.
    xnumdat = ynumdat = 0;
    return;
  }

  // Bands of records read by positioned reads on several cores, each
  // decoded while it is in cache.
  const bool swap = s.swap;
  // Blocks can run at the same time, so they only raise this flag; the warning is written once,
  // after the loop.
  std::atomic<bool> failed{false};
  for_row_blocks(0, ny - 1, row_block_rows(dip_record, 128 * 1024), [&](int y0, int y1) {
    const int rows = y1 - y0 + 1;
    auto* records = reinterpret_cast<std::uint16_t*>(
        fio_thread_scratch(static_cast<std::size_t>(rows) * dip_record));
    // Records count from 1 and rows from 0, so row 0 is record 1. Fewer records than asked for
    // count as a failure.
    if (fio_read_records(dip_unit, y0 + 1, rows, records) != rows) {
      failed.store(true, std::memory_order_relaxed);
      return;
    }
    for (int y = y0; y <= y1; ++y) {
      const std::uint16_t* record = records + static_cast<std::ptrdiff_t>(y - y0) * dip_size;
      // The two strides differ: records lie 2500 values apart, output rows xmaxdat apart, even
      // when only nx values are filled.
      float* __restrict out = data + static_cast<std::int64_t>(y) * xmaxdat;
      if (swap)
        for (int x = 0; x < nx; ++x) out[x] = decode(__builtin_bswap16(record[x]));
      else
        for (int x = 0; x < nx; ++x) out[x] = decode(record[x]);
    }
  });
  if (failed.load()) {
    io_write("WARNING: Problem reading the file: image not input", status);
    fio_close_recordfile(dip_unit);
    xnumdat = ynumdat = 0;
    return;
  }
  fio_close_recordfile(dip_unit);
  xnumdat = nx;
  ynumdat = ny;
  title = s.file_name;
  fio_finish_image(variances, xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data,
                   variance_values, xlabel, ylabel, zlabel, status);
}
