// The PDS scan reader on arbitrary bytes, into arrays of 40 values.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int maximum = 40;
  std::string file_name = fuzz_write_file(data, size);
  // One y value is enough, because the set is declared as maximum x 1: a scan is a single row.
  std::vector<float> x(maximum), y(1), values(maximum);
  // Both arrays are marked before the read, so that a point counted but never stored shows up
  // afterwards.
  fuzz_fill_sentinel(x.data(), x.size());
  fuzz_fill_sentinel(values.data(), values.size());
  int status = st_good_value;
  st_def_system(status);
  FioInputRead read = given_read(file_name);
  VsoDataSet set = array_set(maximum, 1, x.data(), y.data(), values.data());
  fio_in_pds(read, set, status);
  const int retstat = read.retstat, xnumdat = set.xnumdat;
  // This must come before the sentinel checks: it bounds the length they scan, and a negative
  // count cast to std::size_t would run far past 40 values.
  if (retstat == 0 && (xnumdat < 1 || xnumdat > maximum)) __builtin_trap();
  if (retstat == 0 && status == st_good_value) {
    fuzz_check_no_sentinel(values.data(), static_cast<std::size_t>(xnumdat), data, size);
    fuzz_check_no_sentinel(x.data(), static_cast<std::size_t>(xnumdat), data, size);
  }
  return 0;
}
