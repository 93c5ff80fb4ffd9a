// The mask-file reader on arbitrary bytes, for a defined size of 33 x 2 in
// mask arrays of 40 x 3.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/mask_file.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

// The stream opened here is the one the mask reader consumes, and it must be closed again whether
// the mask was accepted or refused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 40, ymaxdat = 3, xnumdat = 33, ynumdat = 2;
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value;
  st_def_system(status);
  int opened = 0, stream = 0;
  fio_fileopen(file_name, "READ", opened, stream, status);
  if (opened != 0) return 0;
  // Filled with 2, neither false nor true, so an element that was never written stays
  // recognisable. The elements are char because a std::vector<bool> has no bool array to point to.
  std::vector<char> mask(xmaxdat * ymaxdat, 2);
  // Non-zero beforehand, so a reader that returned without setting it would count as having
  // refused the file.
  int retstat = -9;
  fio_read_mask(xmaxdat, ymaxdat, xnumdat, ynumdat, retstat, reinterpret_cast<bool*>(mask.data()),
                status);
  if (io_file_in.open) __builtin_trap();
  fuzz_check_mask(mask.data(), xmaxdat, ymaxdat, xnumdat, ynumdat, retstat != 0);
  return 0;
}
