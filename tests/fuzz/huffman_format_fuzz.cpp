// The HUFFMAN decoder on arbitrary bytes, into program arrays of 9 x 7.
#include <cstdint>
#include <vector>

#include "formats/huffman_coder.h"
#include "formats/stream_io.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 9;
  constexpr int ymaxdat = 7;
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value, opened = 1, stream = 0;
  fio_fileopen(file_name, "READ", opened, stream, status);
  if (opened != 0) return 0;
  // Guard elements after the array catch a store outside it.
  std::vector<std::uint16_t> image(xmaxdat * ymaxdat + 8, 0x5A5A);
  int nx = 0, ny = 0, result = 0;
  fio_in_2di2c(1, xmaxdat, ymaxdat, nx, ny, image.data(), result);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  for (int i = xmaxdat * ymaxdat; i < xmaxdat * ymaxdat + 8; ++i)
    if (image[i] != 0x5A5A) __builtin_trap();
  if (result == 0 && (nx < 1 || nx > xmaxdat || ny < 1 || ny > ymaxdat)) __builtin_trap();
  return 0;
}
