// The conversion of decoded Huffman values into the data array, with array
// and image sizes chosen by the first four bytes and the values (a buffer of
// the array's row stride) from the rest: sizes outside the array are
// refused by the status, and no value is read or written outside the buffer
// and the array (the sanitizers watch).
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/codecs/huffman_coder.h"
#include "tests/fuzz/detector_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int xmaxdat = data[0] % 9, ymaxdat = data[1] % 9;
  const int xnumdat = static_cast<int>(data[2] % 11) - 1, ynumdat = static_cast<int>(data[3] % 11) - 1;
  // The buffer has the array's row stride.
  std::vector<std::uint16_t> buffer(static_cast<std::size_t>(xmaxdat * ymaxdat));
  if (!buffer.empty()) std::memcpy(buffer.data(), data + 4, std::min(size - 4, buffer.size() * 2));
  std::vector<float> values(static_cast<std::size_t>(xmaxdat * ymaxdat), -7.0f);
  int status = fuzz_good_status();
  fio_in_subhuff(xmaxdat, ymaxdat, xnumdat, ynumdat, buffer.data(), values.data(), status);
  const bool fits = xmaxdat >= 1 && ymaxdat >= 1 && xnumdat >= 1 && ynumdat >= 1 &&
                    xnumdat <= xmaxdat && ynumdat <= ymaxdat;
  if (!fits && status == st_good_value) __builtin_trap();
  return 0;
}
