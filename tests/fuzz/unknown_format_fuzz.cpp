// The layout deduction of "UNKNOWN" on arbitrary bytes, into program arrays
// of 64 x 32, reading the image it deduces.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 64;
  constexpr int ymaxdat = 32;
  const std::string& file_name = fuzz_write_file(data, size);
  fuzz_feed_stdin(file_name + "\n8\nYES\n\\\\\n");
  std::vector<float> x(xmaxdat), y(ymaxdat), values(xmaxdat * ymaxdat);
  VsoDataSet set = array_set(xmaxdat, ymaxdat, x.data(), y.data(), values.data());
  int status = st_good_value;
  st_def_system(status);
  fio_in_unknown(set, status);
  const int xnumdat = set.xnumdat, ynumdat = set.ynumdat;
  if (xnumdat > xmaxdat || ynumdat > ymaxdat) __builtin_trap();
  return 0;
}
