// The BAS-2000 reader: the bytes up to the first zero are the ".inf" header
// file, the rest its pixel file (found by the name's last three characters
// replaced by "img").
#include <cstdint>
#include <string>

#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string header, pixels;
  fuzz_split(data, size, header, pixels);
  const std::string& name =
      fuzz_write_file(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
  fuzz_write_named(name.substr(0, name.size() - 3) + "img", pixels);
  ReaderArrays a(6, 4);
  fuzz_no_answers();
  int status = fuzz_good_status();
  const int retstat = call_reader<fio_in_bas2000>(name, a, status);
  fuzz_check_read(retstat, status, a);
  return 0;
}
