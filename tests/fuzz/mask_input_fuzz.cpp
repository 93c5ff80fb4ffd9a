// The mask input command on arbitrary bytes, its file name answered from
// standard input, for a defined size of 33 x 2 in mask arrays of 40 x 3:
// the input stream is left closed and a refused file changes no element.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/mask_file.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 40, ymaxdat = 3, xnumdat = 33, ynumdat = 2;
  std::string name = fuzz_write_file(data, size);
  const std::string answers = name + ".answers";
  fuzz_write_named(answers, name + "\n");
  if (std::freopen(answers.c_str(), "r", stdin) == nullptr) return 0;
  std::vector<char> mask(xmaxdat * ymaxdat, 2);
  int retstat = -9, status = fuzz_good_status();
  fio_in_mask(false, xmaxdat, ymaxdat, xnumdat, ynumdat, name, retstat,
              reinterpret_cast<bool*>(mask.data()), status);
  if (io_file_in.open) __builtin_trap();
  fuzz_check_mask(mask.data(), xmaxdat, ymaxdat, xnumdat, ynumdat, retstat != 0);
  return 0;
}
