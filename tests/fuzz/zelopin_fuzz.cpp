// The ZELOPIN reader on arbitrary bytes, into a row of 6 values; every point
// it counts holds a value of the file or 0.0, never what was there before.
#include <cstdint>

#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReaderArrays a(6, 1);
  fuzz_fill_sentinel(a.data.data(), a.data.size());
  fuzz_fill_sentinel(a.x_axis.data(), a.x_axis.size());
  const ReaderArrays before = a;
  fuzz_no_answers();
  int status = fuzz_good_status();
  const int retstat = call_zelopin(fuzz_write_file(data, size), a, status);
  fuzz_check_read(retstat, status, a, true, &before);
  if (retstat == 0 && status == st_good_value) {
    fuzz_check_no_sentinel(a.data.data(), static_cast<std::size_t>(a.xnumdat), data, size);
    fuzz_check_no_sentinel(a.x_axis.data(), static_cast<std::size_t>(a.xnumdat), data, size);
  }
  return 0;
}
