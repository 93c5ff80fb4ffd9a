// The distortion spline file reader on arbitrary bytes, with capacities of
// 20 knots; a function it accepts is then used to correct a 5 x 4 image.
#include <cstdint>
#include <string>
#include <vector>

#include "detector/spline/distortion_function.h"
#include "detector/spline/spatial_correction.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int capacity = 20, xmaxdat = 5, ymaxdat = 4;
  std::string file_name = fuzz_write_file(data, size);
  VsoDistortionFunction function;
  int retstat = 0;
  int status = st_good_value;
  st_def_system(status);
  vso_in_spatial(true, capacity, capacity, file_name, retstat, function, status);
  // The function is used only when both retstat and status report success; past this line its
  // splines must be complete.
  if (retstat != 0 || status != st_good_value) return 0;
  // A cubic spline on n knots has n - 4 coefficients, so the smallest grid of 8 x 8 knots needs 4
  // x 4 = 16 and the full 20 x 20 needs 16 x 16 = 256.
  for (const bicubic_spline* s : {&function.x_distortion, &function.y_distortion})
    if (s->nx < 8 || s->nx > capacity || s->ny < 8 || s->ny > capacity ||
        static_cast<int>(s->c.size()) != (s->nx - 4) * (s->ny - 4))
      __builtin_trap();
  std::vector<float> x(xmaxdat), y(ymaxdat), image(xmaxdat * ymaxdat, 3.0f),
      memory(xmaxdat * ymaxdat), mx(xmaxdat), my(ymaxdat);
  // Coordinates are pixel centres: 0.5, 1.5 and so on.
  for (int i = 0; i < xmaxdat; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < ymaxdat; ++j) y[j] = j + 0.5f;
  // The second pass works on the image the first one left. Only element 7 (row 1, column 2,
  // counted from 0) is set again, to 9.0, above the overload of 5.0.
  for (int block : {3, -2}) {
    float overload = 5.0f;
    image[7] = 9.0f;
    st_def_system(status);
    vso_corr_spatial(true, function, xmaxdat, ymaxdat, x.data(), y.data(), image.data(), 1, 1,
                     xmaxdat, ymaxdat, block, overload, mx.data(), my.data(), memory.data(),
                     status);
  }
  return 0;
}
