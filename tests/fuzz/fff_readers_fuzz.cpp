// Every item reader on arbitrary bytes opened as a record file. The item
// names of the seeds ("s", "i", "r", "a", "c") are searched with every reader,
// so each reader also meets every other item type.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/codecs/fff_readers.h"
#include "formats/codecs/record_files.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int unit = 41;
  constexpr int xdim = 6;
  constexpr int ydim = 4;
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value;
  st_def_system(status);
  int result = 1;
  fio_open_recordfile(file_name, "READ", 512, unit, result, status);
  if (result != 0) return 0;
  constexpr std::array<std::string_view, 5> names = {"s", "i", "r", "a", "c"};
  for (const std::string_view name : names) {
    int state = 0;
    std::string text;
    fio_fread_string(unit, name, 40, state, text, status);
    if (state == 0 && text.size() > 40) __builtin_trap();
    int ivalue = 0;
    fio_fread_integer(unit, name, state, ivalue, status);
    float rvalue = 0.0f;
    fio_fread_real(unit, name, state, rvalue, status);
    int xnum = 0, ynum = 0;
    std::vector<float> reals(xdim * ydim);
    fio_fread_rarray(unit, false, name, xdim, ydim, state, xnum, ynum, reals.data(), status);
    std::vector<int> integers(xdim * ydim);
    fio_fread_iarray(unit, true, name, xdim, ydim, state, xnum, ynum, integers.data(), status);
    bool logicals[xdim * ydim] = {};
    fio_fread_l1array(unit, false, name, xdim, ydim, state, xnum, ynum, logicals, status);
    std::array<std::string, 3> strings;
    int num_strings = 0;
    fio_fread_carray(unit, name, 3, 10, state, num_strings, strings, status);
    status = st_good_value;
  }
  fio_close_recordfile(unit);
  return 0;
}
