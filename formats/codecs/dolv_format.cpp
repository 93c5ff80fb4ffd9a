// "DOLV FORMAT": headerless images of unsigned bytes, one row per record,
// read by region and summed over whole blocks of pixels; the questions are
// in dolv_format_dialogue.cpp.
#include "formats/codecs/dolv_format.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/record_files.h"
#include "services/directories.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int dolv_unit = 8;

}  // namespace

int fio_open_dolv(const std::string& path, int xsize, int ysize, int& status) {
  int opened = 1;
  fio_open_recordfile(path, "READ", xsize, dolv_unit, opened, status);
  if (status != st_good_value || opened != 0) return 1;
  // A file shorter than the image it is said to hold is refused before
  // the current data are touched.
  std::int64_t size = 0;
  io_filesize(path, size, status);
  if (size >= static_cast<std::int64_t>(xsize) * ysize) return 0;
  fio_close_recordfile(dolv_unit);
  io_write("WARNING: The file is shorter than an image of that size", status);
  return 2;
}

void fio_close_dolv() { fio_close_recordfile(dolv_unit); }

bool fio_read_dolv(const FioDolvRegion& r, int xmaxdat, int xnumdat, int ynumdat, float* data,
                   int& status) {
  // Summed aside: a file that cannot be read whole leaves the data as they were.
  std::vector<float> sums(static_cast<std::size_t>(xnumdat) * ynumdat, 0.0f);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(r.xsize));
  const int last_row = r.ystart + ynumdat * r.yrebin - 1;
  const int last_column = r.xstart + xnumdat * r.xrebin - 1;
  for (int y = r.ystart; y <= last_row; ++y) {
    if (fio_read_records(dolv_unit, y, 1, row.data()) != 1) {
      io_write("WARNING: The file could not be read whole", status);
      fio_close_recordfile(dolv_unit);
      return false;
    }
    float* out = sums.data() + static_cast<std::ptrdiff_t>((y - r.ystart) / r.yrebin) * xnumdat;
    for (int c = r.xstart; c <= last_column; ++c) out[(c - r.xstart) / r.xrebin] += row[c - 1];
  }
  fio_close_recordfile(dolv_unit);
  for (int y = 0; y < ynumdat; ++y)
    std::copy_n(sums.data() + static_cast<std::ptrdiff_t>(y) * xnumdat, xnumdat,
                data + static_cast<std::ptrdiff_t>(y) * xmaxdat);
  return true;
}
