// The CCP4 pack decoder on arbitrary bytes from the start of the stream,
// into program arrays of 7 x 5.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/ccp4_pack.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 7;
  constexpr int ymaxdat = 5;
  std::vector<float> values(xmaxdat * ymaxdat);
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value;
  st_def_system(status);
  int result = 0, id = 0;
  fio_fileopen(file_name, "READ", result, id, status);
  if (result != 0) return 0;
  int decoded = -1, x = 0, y = 0;
  fio_in_pckc(id, xmaxdat, ymaxdat, decoded, values.data(), x, y);
  fio_fileclosec(id, result);
  for (float v : values)
    if (v < 0.0f || v > 65535.0f) __builtin_trap();
  return 0;
}
