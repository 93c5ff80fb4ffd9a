// DIP-2000 image plates: a headerless file of 2500 records of 5000 bytes, one
// image row of signed 16-bit values each; negative values v stand for the
// intensities 32768 - 256 v. The questions are in dip2000_reader_dialogue.cpp.
#include "formats/codecs/dip2000_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/codecs/band_reads.h"
#include "formats/codecs/record_files.h"
#include "services/byte_order.h"
#include "services/directories.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The image is square, so this one figure serves as the number of values in a record and as the
// number of records.
constexpr int dip_size = 2500;
constexpr int dip_record = 2 * dip_size;
constexpr int dip_unit = 10;

// Takes the raw 16 bits so that any byte swap is done before the sign is looked at. Stored 0 to
// 32767 stay as they are; -1 becomes 33024 and -32768 becomes 8421376, which a float still holds
// exactly.
inline float decode(std::uint16_t stored) {
  const auto v = static_cast<float>(static_cast<std::int16_t>(stored));
  return v >= 0.0f ? v : v * -256.0f + 32768.0f;
}

}  // namespace

int fio_open_dip2000(const std::string& path, int& status) {
  int opened = 1;
  fio_open_recordfile(path, "READ", dip_record, dip_unit, opened, status);
  return opened;
}

void fio_close_dip2000() { fio_close_recordfile(dip_unit); }

bool fio_read_dip2000(const std::string& path, bool swap, FioImageView& view, int& status) {
  const int xmaxdat = view.xmaxdat;
  float* const data = view.data;
  const int nx = std::min(xmaxdat, dip_size), ny = std::min(view.ymaxdat, dip_size);
  std::int64_t size = -1;
  io_filesize(path, size, status);
  if (status != st_good_value) {
    fio_close_recordfile(dip_unit);
    return false;
  }
  // The size is tested against the rows wanted, not the full image: with ymaxdat 1000, a file of
  // 5000000 bytes is enough.
  if (size < static_cast<std::int64_t>(ny) * dip_record) {
    io_write("WARNING: The file holds fewer rows than are to be input: image not input", status);
    fio_close_recordfile(dip_unit);
    view.xnumdat = view.ynumdat = 0;
    return false;
  }

  // Bands of records read by positioned reads on several cores, each
  // decoded while it is in cache.
  std::atomic<bool> failed{false};
  // Row bounds are 0-based and inclusive. Blocks may run at the same time, which works because
  // each writes its own rows of the data array and shares nothing but the failure flag.
  for_row_blocks(0, ny - 1, row_block_rows(dip_record, 128 * 1024), [&](int y0, int y1) {
    const int rows = y1 - y0 + 1;
    auto* records = reinterpret_cast<std::uint16_t*>(
        fio_thread_scratch(static_cast<std::size_t>(rows) * dip_record));
    // Records count from 1, so row 0 is record 1. Whole records are read even when nx is smaller,
    // hence the two strides below: dip_size in the scratch, xmaxdat in the data.
    if (fio_read_records(dip_unit, y0 + 1, rows, records) != rows) {
      failed.store(true, std::memory_order_relaxed);
      return;
    }
    for (int y = y0; y <= y1; ++y) {
      const std::uint16_t* record = records + static_cast<std::ptrdiff_t>(y - y0) * dip_size;
      float* __restrict out = data + static_cast<std::int64_t>(y) * xmaxdat;
      if (swap)
        for (int x = 0; x < nx; ++x) out[x] = decode(__builtin_bswap16(record[x]));
      else
        for (int x = 0; x < nx; ++x) out[x] = decode(record[x]);
    }
  });
  // Other blocks may have stored their rows by now; the size 0 by 0 marks the data as holding no
  // image.
  if (failed.load()) {
    io_write("WARNING: Problem reading the file: image not input", status);
    fio_close_recordfile(dip_unit);
    view.xnumdat = view.ynumdat = 0;
    return false;
  }
  fio_close_recordfile(dip_unit);
  view.xnumdat = nx;
  view.ynumdat = ny;
  return true;
}
