// The DOLV byte reader on arbitrary bytes said to be 8 x 6, re-binned 2 x 2
// into program arrays of 4 x 3.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 4;
  constexpr int ymaxdat = 3;
  const std::string& file_name = fuzz_write_file(data, size);
  // A refused file asks for the name again: the escape then ends the read.
  fuzz_feed_stdin(file_name + "\n8\n6\n\n\n\n\n2\n2\n\\\\\n");
  std::vector<float> x(xmaxdat), y(ymaxdat), values(xmaxdat * ymaxdat),
      variances(xmaxdat * ymaxdat);
  VsoDataSet set = array_set(xmaxdat, ymaxdat, x.data(), y.data(), values.data(), variances.data());
  int status = st_good_value;
  st_def_system(status);
  fio_in_dolv(set, status);
  const int xnumdat = set.xnumdat, ynumdat = set.ynumdat;
  if (status == st_good_value && (xnumdat > xmaxdat || ynumdat > ymaxdat)) __builtin_trap();
  return 0;
}
