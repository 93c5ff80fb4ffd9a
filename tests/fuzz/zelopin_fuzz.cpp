// The ZELOPIN reader on arbitrary bytes, into a row of 6 values.
#include <cstdint>

#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReaderArrays a(6, 1);
  fuzz_no_answers();
  int status = fuzz_good_status();
  const int retstat = call_zelopin(fuzz_write_file(data, size), a, status);
  fuzz_check_read(retstat, status, a, true);
  return 0;
}
