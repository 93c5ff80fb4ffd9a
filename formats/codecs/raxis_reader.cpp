// R-AXIS image plates: a 1024-byte header without a byte-order mark, then
// signed 16-bit pixels after the first record; negative values are the
// compressed range, expanded by the header's ratio.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {
constexpr int raxis_header = 1024;
// Upper bound for a plausible image side, used only to detect the byte order.
constexpr int largest_size = 16000;
}  // namespace

// On failure only `result` is assigned, so callers must test it before using the other outputs.
void fio_in_raxisheaderc(int& file_id, int& result, bool& swap, int& header_length,
                         int& record_length, int& xsize, int& ysize, float& ratio) {
  std::array<char, raxis_header> header{};
  int read_result = 0;
  std::int64_t got = 0;
  fio_filereadc(file_id, raxis_header, raxis_header, fio_swap_none, read_result, got,
                header.data());
  if (read_result != 0 || got < raxis_header) {
    result = 1;
    return;
  }
  // Copies the four bytes out in machine order; memcpy avoids alignment and aliasing trouble with
  // a char array.
  auto word = [&](int offset) {
    std::uint32_t w = 0;
    std::memcpy(&w, header.data() + offset, 4);
    return w;
  };
  const std::uint32_t x = word(768);
  const auto y = static_cast<std::int32_t>(word(772));
  // A size that is implausible in machine order means the bytes are reversed: 3000 stored the
  // other way round reads as 3087728640. A size of 0 does not trigger the swap and is left to the
  // caller's size test.
  swap = x > static_cast<std::uint32_t>(largest_size) || y < 0 || y > largest_size;
  auto take = [&](int offset) { return swap ? __builtin_bswap32(word(offset)) : word(offset); };
  xsize = static_cast<int>(take(768));
  ysize = static_cast<int>(take(772));
  record_length = static_cast<int>(take(784));
  // The bytes are put in order first and only then taken as a real.
  ratio = std::bit_cast<float>(take(800));
  header_length = raxis_header;
  result = 0;
}

bool fio_read_raxis_frame(FioImageView& view, int& retstat, float& overload_value, int& status) {
  retstat = 0;
  int id = fio_input_stream, result = 1, header_length = 0, record_length = 0, xsize = 0,
      ysize = 0;
  bool swap = false;
  float ratio = 0.0f;
  fio_in_raxisheaderc(id, result, swap, header_length, record_length, xsize, ysize, ratio);
  if (result != 0) {
    io_write("WARNING: Problem reading in file header", status);
    retstat = 2;
  } else if (xsize < 1 || ysize < 1 || record_length < 1) {
    io_write("WARNING: The header gives no valid image size and record length: image not input",
             status);
    retstat = 3;
  } else if (!fio_input_holds(record_length, 2 * static_cast<std::int64_t>(xsize) * ysize,
                              status)) {
    retstat = 4;
  }
  // Every refusal above passes through here, so the stream is closed before leaving and no pixel
  // is read.
  if (retstat != 0) {
    fio_close_input();
    return false;
  }
  std::vector<std::int16_t> buffer(65536);
  // The region is cut to the array beforehand, so the reader has nothing to cut or warn about.
  // Pixels must be read as signed, since the row function recognises the compressed range by its
  // sign: with ratio 8, a stored -32000 becomes (-32000 + 32768) * 8 = 6144. The start byte counts
  // from 1, so a 6000-byte record puts the data at byte 6001.
  fio_inp_2di2(
      fio_input_stream, swap, true, false, false, false, xsize, ysize, 1, 1,
      std::min(view.xmaxdat, xsize), std::min(view.ymaxdat, ysize), 1, 1,
      static_cast<std::int64_t>(record_length) + 1, static_cast<int>(buffer.size()), buffer.data(),
      view.xmaxdat, view.ymaxdat, view.xnumdat, view.ynumdat, view.data,
      [ratio](float* row, int n) {
        // Negative counts hold the high range, stored divided by the ratio.
        for (int x = 0; x < n; ++x) row[x] = row[x] < 0.0f ? (row[x] + 32768.0f) * ratio : row[x];
      },
      status);
  int closed = 0;
  // Closed before the status is tested, so a failed read does not leave the file open. After a
  // good read the close result becomes retstat, which can be non-zero although the function
  // returns true.
  fio_fileclosec(fio_input_stream, closed);
  if (status != st_good_value) return false;
  retstat = closed;
  // The file states no saturation level.
  overload_value = 1.7e38f;
  return true;
}
