// The TIFF size question and image reader on arbitrary bytes, into program
// arrays of 7 x 5, with the re-binning and mirror chosen by the input.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/stream_io.h"
#include "formats/tiff_reader.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 7;
  constexpr int ymaxdat = 5;
  const std::string& file_name = fuzz_write_file(data, size);
  const int choice = size > 0 ? data[size - 1] : 0;
  int status = st_good_value;
  st_def_system(status);
  int result = 0, id = 0;
  fio_fileopen(file_name, "READ", result, id, status);
  if (result != 0) return 0;
  int width = 0, length = 0;
  fio_tiff_imagesize(id, 1, result, width, length, status);
  st_def_system(status);
  const int x_rebin = 1 + choice % 3, y_rebin = 1 + (choice / 3) % 2;
  int xend = xmaxdat * x_rebin, yend = ymaxdat * y_rebin, nx = -1, ny = -1;
  std::vector<float> values(xmaxdat * ymaxdat);
  fio_in_iqrimage(id, 1, choice & 64, choice & 128, xmaxdat, ymaxdat, 1, 1, xend, yend, x_rebin,
                  y_rebin, result, nx, ny, values.data(), status);
  int closed = 0;
  fio_fileclosec(id, closed);
  if (status == st_good_value && result <= 0 &&
      (nx < 1 || nx > xmaxdat || ny < 1 || ny > ymaxdat))
    __builtin_trap();
  return 0;
}
