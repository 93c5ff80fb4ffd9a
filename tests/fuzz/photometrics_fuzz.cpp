// The photometrics reader on arbitrary bytes, into program arrays of 6 x 4; a
// question a damaged header raises meets the end of the input.
#include <cstdint>

#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReaderArrays a(6, 4);
  fuzz_no_answers();
  int status = fuzz_good_status();
  const int retstat = call_reader<fio_in_photometrics>(fuzz_write_file(data, size), a, status);
  fuzz_check_read(retstat, status, a);
  return 0;
}
