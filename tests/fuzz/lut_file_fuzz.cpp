// The look-up table file reader on arbitrary bytes, into a 20 x 20 table;
// a table it accepts is then used by the fast correction of a 20 x 20 image.
#include <cstdint>
#include <string>
#include <vector>

#include "detector/lut/lut_file.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int n = 20;
  const std::string& file_name = fuzz_write_file(data, size);
  // Kept between inputs so that it is allocated only once; the fields set below are therefore
  // reset on every run.
  static VsoLookupTable table;
  if (!table.allocated()) table.allocate(n, n);
  // 7 is a mark that a refused file must leave in both sizes.
  table.xnum_lut = table.ynum_lut = 7;
  table.lut_defined = false;
  // Starting at -1 makes a reader that never sets retstat count as a refusal.
  int status = st_good_value, retstat = -1;
  st_def_system(status);
  float xps = 0.0f, yps = 0.0f;
  bool flat = false;
  std::vector<float> flat_field;
  vso_in2dclut(file_name, retstat, xps, yps, table, flat_field, flat, status);
  if (retstat != 0) {
    if (table.lut_defined || table.xnum_lut != 7 || table.ynum_lut != 7) __builtin_trap();
    return 0;
  }
  if (!table.lut_defined || table.xnum_lut < 1 || table.xnum_lut > n || table.ynum_lut < 1 ||
      table.ynum_lut > n)
    __builtin_trap();
  // A flat field must have one value for each table element: a 5 x 4 table needs 20.
  if (flat && flat_field.size() != static_cast<std::size_t>(table.xnum_lut) * table.ynum_lut)
    __builtin_trap();
  std::vector<float> image(n * n, 3.0f), out(n * n, 0.0f);
  // One pixel of 1e30 among 3.0 makes the correction handle a value far beyond the range of an
  // int.
  image[17] = 1e30f;
  vso_corr_fastc(table.xmax_lut, table.x_shift.data(), table.y_shift.data(),
                 table.fractions.data(), 100.0f, n, n, 1, 1, table.xnum_lut, table.ynum_lut,
                 image.data(), 1, 1, n, n, out.data());
  return 0;
}
