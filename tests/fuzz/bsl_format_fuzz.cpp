// The BSL/OTOKO reader on arbitrary bytes, taken both as the header and as
// the data file "B01001.BSL" beside it, into program arrays of 6 x 5; the
// questions take their defaults.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 6;
  constexpr int ymaxdat = 5;
  std::string file_name = fuzz_write_file(data, size);
  const std::string data_name = file_name.substr(0, file_name.rfind('/') + 1) + "B01001.BSL";
  std::ofstream(data_name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fuzz_feed_stdin(std::string(file_name) + "\n\n\n");
  std::vector<float> x(xmaxdat), y(ymaxdat), values(xmaxdat * ymaxdat),
      variances(xmaxdat * ymaxdat);
  FioInputRead read = given_read(file_name, false);
  read.overload = 0.0f;
  VsoDataSet set = array_set(xmaxdat, ymaxdat, x.data(), y.data(), values.data(), variances.data());
  int status = st_good_value;
  st_def_system(status);
  fio_in_bsl(read, set, status);
  const int retstat = read.retstat, xnumdat = set.xnumdat, ynumdat = set.ynumdat;
  if (retstat == 0 && (xnumdat < 1 || xnumdat > xmaxdat || ynumdat < 1 || ynumdat > ymaxdat))
    __builtin_trap();
  return 0;
}
