// The 2-D text reader's value scan on arbitrary bytes. The first three bytes
// choose the stated width and height (1 to 8) and the lines to ignore (0 to
// 3); the values kept fill at most 5 x 4.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/ascii_2d.h"
#include "services/status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int nx = 1 + data[0] % 8, ny = 1 + data[1] % 8, ignore = data[2] % 4;
  const int keep_x = std::min(nx, 5), keep_y = std::min(ny, 4);
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  if (text.empty()) text = " ";
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  if (file == nullptr) return 0;
  int status = st_good_value;
  st_def_system(status);
  std::vector<float> values;
  const int result = fio_2dascii_values(file, nx, ny, ignore, keep_x, keep_y, values, status);
  std::fclose(file);
  if (result < 0 || result > 2 || values.size() != static_cast<std::size_t>(keep_x * keep_y))
    __builtin_trap();
  return 0;
}
