// The HUFFMAN input command on arbitrary bytes: the decoding into the 16-bit
// sub-block and its conversion into the data of 9 x 7 program arrays. A file
// that does not decode whole leaves no size; one that does fills every
// element of its size with a value it holds.
#include <cstdint>
#include <string>

#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_readers.h"
#include "services/status.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReaderArrays a(9, 7);
  fuzz_fill_sentinel(a.data.data(), a.data.size());
  const std::string& name = fuzz_write_file(data, size);
  fuzz_feed_stdin(name + "\n");
  int status = fuzz_good_status();
  a.xnumdat = a.ynumdat = 0;
  call_asking<fio_in_huffman>(a, status);
  if (io_file_in.open) __builtin_trap();
  if (status != st_good_value || a.xnumdat == 0) return 0;
  if (a.xnumdat < 1 || a.xnumdat > a.xm || a.ynumdat < 1 || a.ynumdat > a.ym) __builtin_trap();
  for (int j = 0; j < a.ynumdat; ++j)
    for (int i = 0; i < a.xnumdat; ++i) {
      const float v = a.data[static_cast<std::size_t>(j * a.xm + i)];
      if (!(v >= 0.0f && v <= 65535.0f)) __builtin_trap();
    }
  return 0;
}
