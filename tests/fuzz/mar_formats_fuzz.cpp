// The MAR reader (mar345 and the old layout, plain or packed by the last
// byte) on arbitrary bytes, into program arrays of 7 x 5.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_readers.h"
#include "formats/stream_io.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 7;
  constexpr int ymaxdat = 5;
  std::vector<float> x_axis(xmaxdat), y_axis(ymaxdat), values(xmaxdat * ymaxdat);
  std::string file_name = fuzz_write_file(data, size);
  std::string title, xlabel, ylabel, zlabel;
  int status = st_good_value;
  st_def_system(status);
  int retstat = 0, xnumdat = -1, ynumdat = -1;
  float x_pixel = 0.0f, y_pixel = 0.0f;
  const bool packed = size > 0 && (data[size - 1] & 1);
  fio_in_mar(true, packed, xmaxdat, ymaxdat, false, file_name, retstat, xnumdat, ynumdat,
             x_axis.data(), y_axis.data(), values.data(), nullptr, title, xlabel, ylabel, zlabel,
             x_pixel, y_pixel, status);
  if (io_file_in.open) __builtin_trap();
  if (retstat == 0 && status == st_good_value &&
      (xnumdat < 1 || xnumdat > xmaxdat || ynumdat < 1 || ynumdat > ymaxdat))
    __builtin_trap();
  return 0;
}
