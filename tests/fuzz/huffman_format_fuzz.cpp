// The HUFFMAN decoder on arbitrary bytes, into program arrays of 9 x 7: once
// on one thread and once cut into pieces of a few bits over two threads,
// which must read the same.
#include <cstdint>
#include <vector>

#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/stream_io.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int xmaxdat = 9;
constexpr int ymaxdat = 7;

struct Read {
  int result = 0, nx = 0, ny = 0;
  std::vector<std::uint16_t> image;
};

Read decode(const std::string& file_name, int threads, std::int64_t piece_bits) {
  set_row_block_threads(threads);
  fio_huffman_piece_bits(piece_bits);
  Read read;
  // Guard elements after the array catch a store outside it.
  read.image.assign(xmaxdat * ymaxdat + 8, 0x5A5A);
  int status = st_good_value, opened = 1, stream = 0;
  fio_fileopen(file_name, "READ", opened, stream, status);
  if (opened != 0) {
    read.result = -1;
    return read;
  }
  fio_in_2di2c(1, xmaxdat, ymaxdat, read.nx, read.ny, read.image.data(), read.result);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  for (int i = xmaxdat * ymaxdat; i < xmaxdat * ymaxdat + 8; ++i)
    if (read.image[i] != 0x5A5A) __builtin_trap();
  if (read.result == 0 && (read.nx < 1 || read.nx > xmaxdat || read.ny < 1 || read.ny > ymaxdat))
    __builtin_trap();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file_name = fuzz_write_file(data, size);
  const Read alone = decode(file_name, 1, 0);
  const Read cut = decode(file_name, 2, 16);
  if (alone.result != cut.result || alone.nx != cut.nx || alone.ny != cut.ny ||
      alone.image != cut.image)
    __builtin_trap();
  return 0;
}
