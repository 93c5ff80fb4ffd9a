// The raw binary reader on arbitrary bytes, without its dialogue, into
// program arrays of 6 x 4 (also the layout it reads). The first byte chooses
// the data type (a fifth choice is no type at all), the second the swap and
// sign, the third the start byte; the rest is the file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_readers.h"
#include "formats/stream_io.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  constexpr int xmaxdat = 6;
  constexpr int ymaxdat = 4;
  static const std::array<std::string, 5> types{"4-BYTE INTEGER", "BYTE VALUES",
                                                "INTEGER (2-BYTE)", "REAL (4-BYTE IEEE)",
                                                "COMPLEX"};
  int status = st_good_value;
  st_def_system(status);
  int result = 0;
  const std::string& type = types[data[0] % types.size()];
  io_set_keyvalue("IN_BIN_DATA_TYPE", static_cast<int>(type.size()), type, result, status);
  io_set_lkeyvalue("IN_BIN_SWAP", (data[1] & 1) != 0, result, status);
  io_set_lkeyvalue("IN_BIN_SIGNED", (data[1] & 2) != 0, result, status);
  io_set_ikeyvalue("IN_BIN_START", 1 + data[2] % 64, result, status);

  std::vector<float> x_axis(xmaxdat), y_axis(ymaxdat), values(xmaxdat * ymaxdat),
      variances(xmaxdat * ymaxdat);
  std::string file_name = fuzz_write_file(data + 3, size - 3);
  std::string title, xlabel, ylabel, zlabel;
  int retstat = -1, xnumdat = 0, ynumdat = 0;
  float x_pixel = 0.0f, y_pixel = 0.0f, overload = 0.0f;
  fio_in_binary(false, false, xmaxdat, ymaxdat, false, file_name, retstat, xnumdat, ynumdat,
                x_axis.data(), y_axis.data(), values.data(), variances.data(), title, xlabel,
                ylabel, zlabel, x_pixel, y_pixel, overload, status);
  if (retstat == 0 && (xnumdat < 1 || xnumdat > xmaxdat || ynumdat < 1 || ynumdat > ymaxdat))
    __builtin_trap();
  if (io_file_in.open) __builtin_trap();
  return 0;
}
