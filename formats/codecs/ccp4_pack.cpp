#include "formats/codecs/ccp4_pack.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "formats/codecs/stream_io.h"

namespace {

constexpr int widths[8] = {0, 4, 5, 6, 7, 8, 16, 32};

// Reads the stream through a block buffer and hands out bits, least
// significant first.
class BitReader {
 public:
  explicit BitReader(std::FILE* file) : file_(file), buffer_(1 << 16) {}

  // false once the stream has no byte left.
  bool fill(int need) {
    while (valid_ < need) {
      if (next_ == end_ && !refill()) return false;
      window_ |= static_cast<std::uint64_t>(buffer_[next_++]) << valid_;
      valid_ += 8;
    }
    return true;
  }
  std::uint32_t take(int n) {
    const std::uint32_t v = n == 0 ? 0u : static_cast<std::uint32_t>(window_ & ((std::uint64_t{1} << n) - 1));
    window_ >>= n;
    valid_ -= n;
    return v;
  }
  // Puts the stream back just after the last byte that was used.
  void release() {
    const std::int64_t unused = static_cast<std::int64_t>(end_ - next_);
    if (unused > 0) fseeko(file_, static_cast<off_t>(-unused), SEEK_CUR);
  }

 private:
  bool refill() {
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    next_ = 0;
    end_ = got;
    return got > 0;
  }
  std::FILE* file_;
  std::vector<unsigned char> buffer_;
  std::size_t next_ = 0, end_ = 0;
  std::uint64_t window_ = 0;
  int valid_ = 0;
};

// Matches "<white space>CCP4 packed image, X: %4d, Y: %4d" the way the C
// library's formatted input would; x and y stay 0 where it fails.
void match_identifier(const char* line, int& x, int& y) {
  int a = 0, b = 0;
  if (std::sscanf(line, " CCP4 packed image, X: %4d, Y: %4d", &a, &b) >= 1) x = a;
  y = b;
}

// Searches the lines of the stream for the identifier; false at the end of
// the stream. The stream is then just after the identifier line.
bool find_identifier(std::FILE* file, int& x, int& y) {
  char line[1025];
  line[0] = '\n';
  int c = 0;
  while (c != EOF) {
    x = y = 0;
    int n = 1;
    while (n < 1024 && (c = std::getc(file)) != EOF) {
      line[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    line[n] = '\0';
    if (n > 1 && line[n - 1] == '\n') {
      // A line holding a NUL byte is no identifier; the match reads up to it.
      match_identifier(line, x, y);
      if (x != 0 && y != 0) return true;
    }
  }
  return false;
}

}  // namespace

bool fio_find_pckc(int& x_pixels, int& y_pixels) {
  x_pixels = y_pixels = 0;
  return io_file_in.open && find_identifier(io_file_in.file, x_pixels, y_pixels);
}

void fio_in_pckc(int, int xmaxdat, int ymaxdat, int& result, float* data, int& x_pixels,
                 int& y_pixels) {
  if (!io_file_in.open) return;
  if (!fio_find_pckc(x_pixels, y_pixels)) {
    result = fio_pack_no_identifier;
    return;
  }
  fio_decode_pckc(x_pixels, y_pixels, xmaxdat, ymaxdat, result, data);
}

void fio_decode_pckc(int nx, int ny, int xmaxdat, int ymaxdat, int& result, float* data) {
  if (nx < 1 || ny < 1 || xmaxdat < 1 || ymaxdat < 1 || !io_file_in.open) {
    result = fio_pack_bad_size;
    return;
  }
  // Two rows in turn, and the last value of the row before them.
  std::vector<std::int16_t> rows;
  try {
    rows.resize(2 * static_cast<std::size_t>(nx));
  } catch (const std::bad_alloc&) {
    result = fio_pack_no_memory;
    return;
  }
  const int decoded_rows = std::min(ny, ymaxdat);
  const int stored_columns = std::min(nx, xmaxdat);
  BitReader bits(io_file_in.file);
  int block_left = 0, block_width = 0;
  std::int16_t before_last = 0;  // last value of the row two above
  for (int r = 0; r < decoded_rows; ++r) {
    std::int16_t* cur = rows.data() + static_cast<std::size_t>(r % 2) * nx;
    const std::int16_t* above = rows.data() + static_cast<std::size_t>((r + 1) % 2) * nx;
    const std::int16_t above_last = above[nx - 1];
    for (int c = 0; c < nx; ++c) {
      if (block_left == 0) {
        if (!bits.fill(6)) {
          result = fio_pack_cut_short;
          return;
        }
        const std::uint32_t header = bits.take(6);
        block_left = 1 << (header & 7);
        block_width = widths[header >> 3];
      }
      std::int32_t d = 0;
      if (block_width > 0) {
        if (!bits.fill(block_width)) {
          result = fio_pack_cut_short;
          return;
        }
        const std::uint32_t raw = bits.take(block_width);
        const int shift = 32 - block_width;
        // Only the low 16 bits of a sum count: a 32-bit difference is
        // taken modulo 2^16 at once.
        d = static_cast<std::int16_t>(static_cast<std::int32_t>(raw << shift) >> shift);
      }
      --block_left;
      std::int32_t v;
      if (r == 0) {
        v = c == 0 ? d : cur[c - 1] + d;
      } else if (r == 1 && c == 0) {
        v = above_last + d;
      } else {
        // For the first pixel the left neighbour is the last of the row
        // above, the upper-left one the last of the row before that; for
        // the last pixel the upper-right one is the first of its own row
        // (with one column, the slot's earlier value).
        const std::int32_t left = c == 0 ? above_last : cur[c - 1];
        const std::int32_t upper_left = c == 0 ? before_last : above[c - 1];
        const std::int32_t upper_right = c + 1 < nx ? above[c + 1] : cur[0];
        v = d + (left + upper_right + above[c] + upper_left + 2) / 4;
      }
      cur[c] = static_cast<std::int16_t>(v);
    }
    before_last = above_last;
    float* out = data + static_cast<std::ptrdiff_t>(r) * xmaxdat;
    for (int c = 0; c < stored_columns; ++c)
      out[c] = static_cast<float>(static_cast<std::uint16_t>(cur[c]));
  }
  bits.release();
  result = fio_pack_done;
}
