// The TARVO reader on arbitrary bytes, into program arrays of 7 x 5.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 7;
  constexpr int ymaxdat = 5;
  std::vector<float> x_axis(xmaxdat), y_axis(ymaxdat), values(xmaxdat * ymaxdat),
      variances(xmaxdat * ymaxdat);
  std::string file_name = fuzz_write_file(data, size);
  FioInputRead read = given_read(file_name, true, -1);
  read.overload = 0.0f;
  // The set points into the local vectors, so they have to live until the reader returns; their
  // lengths must match the 7 x 5 given here.
  VsoDataSet set =
      array_set(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), values.data(), variances.data());
  int status = st_good_value;
  st_def_system(status);
  fio_in_tarvo(read, set, status);
  // The outcome comes back in two places: the return state in read, the size in set.
  const int retstat = read.retstat, xnumdat = set.xnumdat, ynumdat = set.ynumdat;
  // Only an accepted file has its size judged, and 7 x 5 itself is allowed while 8 x 5 traps. The
  // closed stream below is required of refused files as well.
  if (retstat == 0 && (xnumdat < 1 || xnumdat > xmaxdat || ynumdat < 1 || ynumdat > ymaxdat))
    __builtin_trap();
  // Every road out of the reader closes the input stream.
  if (io_file_in.open) __builtin_trap();
  return 0;
}
