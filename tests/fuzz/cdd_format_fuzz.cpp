// The compressed diffraction data reader on arbitrary bytes, into program
// arrays of 7 x 5 with variances.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/cdd_format.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 7;
  constexpr int ymaxdat = 5;
  std::vector<float> x_axis(xmaxdat), y_axis(ymaxdat), values(xmaxdat * ymaxdat),
      variances(xmaxdat * ymaxdat);
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value;
  st_def_system(status);
  FioImageView view =
      array_view(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), values.data(), variances.data());
  // Sizes of -1 fail the check below, so the reader must set both on every path, including a
  // refused file.
  view.xnumdat = view.ynumdat = -1;
  fio_read_cdd(file_name, view, status);
  const int xnumdat = view.xnumdat, ynumdat = view.ynumdat;
  // The status is not consulted, so these bounds hold for failed reads too. Zero is accepted only
  // for both sizes together: 0 x 0 and 7 x 5 pass, 3 x 0 traps.
  if (xnumdat < 0 || xnumdat > xmaxdat || ynumdat < 0 || ynumdat > ymaxdat ||
      (xnumdat == 0) != (ynumdat == 0))
    __builtin_trap();
  return 0;
}
