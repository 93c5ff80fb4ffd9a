// "LOAD GEOMETRY" on arbitrary bytes: the region it leaves must lie in the
// arrays and the pixel sizes must stay above 0.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "diffraction/geometry_commands.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file_name = fuzz_write_file(data, size);
  fuzz_feed_stdin(file_name + "\n");
  int status = st_good_value;
  st_def_system(status);
  VsoDataSet current, memory;
  current.xmaxdat = 64;
  current.ymaxdat = 32;
  current.xendelm = 64;
  current.yendelm = 32;
  vso_loadgeometry(current, memory, status);
  const VsoDataSet& c = current;
  if (c.xstrelm < 1 || c.xstrelm > c.xendelm || c.xendelm > c.xmaxdat) __builtin_trap();
  if (c.ystrelm < 1 || c.ystrelm > c.yendelm || c.yendelm > c.ymaxdat) __builtin_trap();
  if (!(c.x_pixel_size > 0.0f) || !(c.y_pixel_size > 0.0f)) __builtin_trap();
  return 0;
}
