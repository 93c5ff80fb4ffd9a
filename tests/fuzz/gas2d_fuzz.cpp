// The gas 2-D detector reader: the bytes up to the first zero are the header
// file, the rest the histogramming-memory file (the name followed by "hm").
#include <cstdint>
#include <string>

#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string header, memory;
  fuzz_split(data, size, header, memory);
  const std::string& name =
      fuzz_write_file(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
  fuzz_write_named(name + "hm", memory);
  ReaderArrays a(6, 4);
  fuzz_no_answers();
  int status = fuzz_good_status();
  const int retstat = call_reader<fio_in_gas2d>(name, a, status);
  fuzz_check_read(retstat, status, a);
  return 0;
}
