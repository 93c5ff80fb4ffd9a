// The ".vso" reader on arbitrary bytes, into program arrays of 7 x 5.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 7;
  constexpr int ymaxdat = 5;
  std::vector<float> x_axis(xmaxdat), y_axis(ymaxdat), values(xmaxdat * ymaxdat),
      variances(xmaxdat * ymaxdat);
  VsoDataSet set;
  // The set holds bare pointers into the vectors above, which must therefore outlive the read;
  // xmaxdat and ymaxdat give the room behind those pointers.
  set.xmaxdat = xmaxdat;
  set.ymaxdat = ymaxdat;
  set.x_axis = x_axis.data();
  set.y_axis = y_axis.data();
  set.data = values.data();
  set.variances = variances.data();
  set.variances_exist = true;
  FioInputRead read;
  read.gui = true;
  read.file_name = fuzz_write_file(data, size);
  int status = st_good_value;
  st_def_system(status);
  fio_in_venso(read, set, status);
  // The size is judged only on success, where both counts must lie between 1 and the array size: 8
  // columns would trap, as 8 > 7.
  if (read.retstat == 0 &&
      (set.xnumdat < 1 || set.xnumdat > xmaxdat || set.ynumdat < 1 || set.ynumdat > ymaxdat))
    __builtin_trap();
  return 0;
}
