#include "formats/huffman_coder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/stream_io.h"
#include "formats/tarvo_format.h"
#include "services/row_blocks.h"

namespace {

constexpr int block_bytes = 16384;

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::int32_t get_be32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

// The prediction of the first column (y > 0), of an inner column and of the
// last column, from the row (already known up to x - 1) and the row before.
template <int P>
inline int predict_first(const std::uint16_t* up, int nx) {
  return (P == 4 && nx > 1) ? (int{up[0]} + up[1]) / 2 : up[0];
}
template <int P>
inline int predict_inner(const std::uint16_t* row, const std::uint16_t* up, int x) {
  const int a = row[x - 1], b = up[x];
  if constexpr (P == 1) return a;
  else if constexpr (P == 2) return (a + b) / 2;
  else if constexpr (P == 3) return (a + b + up[x - 1]) / 3;
  else return (a + b + up[x - 1] + up[x + 1]) / 4;
}
template <int P>
inline int predict_last(const std::uint16_t* row, const std::uint16_t* up, int x) {
  const int a = row[x - 1], b = up[x];
  return P == 1 ? a : P == 2 ? (a + b) / 2 : (a + b + up[x - 1]) / 3;
}

// Calls f(residual) for every pixel of rows y0..y1 (0-based) of the region
// in raster order; a row's residuals need only it and the row before.
template <int P, class F>
void residual_rows(const std::uint16_t* first, int stride, int nx, int y0, int y1, F&& f) {
  for (int y = y0; y <= y1; ++y) {
    const std::uint16_t* row = first + static_cast<std::ptrdiff_t>(y) * stride;
    if (y == 0) {
      f(static_cast<int>(row[0]));
      for (int x = 1; x < nx; ++x) f(int{row[x]} - int{row[x - 1]});
      continue;
    }
    const std::uint16_t* up = row - stride;
    f(int{row[0]} - predict_first<P>(up, nx));
    for (int x = 1; x < nx - 1; ++x) f(int{row[x]} - predict_inner<P>(row, up, x));
    if (nx > 1) f(int{row[nx - 1]} - predict_last<P>(row, up, nx - 1));
  }
}

template <class F>
void residuals(int predictor, const std::uint16_t* first, int stride, int nx, int y0, int y1,
               F&& f) {
  switch (predictor) {
    case 1: return residual_rows<1>(first, stride, nx, y0, y1, f);
    case 2: return residual_rows<2>(first, stride, nx, y0, y1, f);
    case 3: return residual_rows<3>(first, stride, nx, y0, y1, f);
    default: return residual_rows<4>(first, stride, nx, y0, y1, f);
  }
}

// Codes built from the entry counts: the two smallest live counts (the first
// in table order winning ties) merge until one node is left, and the codes
// are handed out from the last merge back. A lone symbol gets a 1-bit code
// so that every image is decodable.
bool build_code(const std::vector<std::int64_t>& count, int* lengths, int* codes) {
  const int entries = static_cast<int>(count.size());
  std::vector<std::int64_t> live(count);
  std::vector<std::pair<int, int>> pairs;
  int leaves = 0;
  for (int e = 0; e < entries; ++e) {
    lengths[e] = 0;
    if (count[e] > 0) ++leaves;
  }
  if (leaves == 1) {
    for (int e = 0; e < entries; ++e)
      if (count[e] > 0) lengths[e] = 1, codes[e] = 0;
    return true;
  }
  for (int merge = 0; merge < leaves - 1; ++merge) {
    int s1 = -1, s2 = -1;
    for (int e = 0; e < entries; ++e) {
      if (live[e] <= 0) continue;
      if (s1 < 0 || live[e] < live[s1]) {
        s2 = s1;
        s1 = e;
      } else if (s2 < 0 || live[e] < live[s2]) {
        s2 = e;
      }
    }
    pairs.emplace_back(s1, s2);
    live[s2] += live[s1];
    live[s1] = 0;
  }
  std::vector<int> length(entries, 0);
  std::vector<std::uint64_t> code(entries, 0);
  auto [last1, last2] = pairs.back();
  length[last2] = 1, code[last2] = 0;
  length[last1] = 1, code[last1] = 1;
  for (int i = static_cast<int>(pairs.size()) - 2; i >= 0; --i) {
    auto [s1, s2] = pairs[i];
    const int l = length[s2];
    const std::uint64_t c = code[s2];
    length[s1] = l + 1, code[s1] = 2 * c + 1;
    length[s2] = l + 1, code[s2] = 2 * c;
  }
  for (int e = 0; e < entries; ++e) {
    if (length[e] > 32) return false;
    if (length[e] > 0) {
      lengths[e] = length[e];
      codes[e] = static_cast<int>(static_cast<std::uint32_t>(code[e]));
    }
  }
  return true;
}

// Bits appended most significant first into a byte buffer, which goes to
// the file (when there is one) a block at a time. The bits gather in a
// 64-bit word and leave it 32 at a time.
// A byte string left uninitialised where it is about to be written.
struct Bytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

class BitWriter {
 public:
  explicit BitWriter(std::FILE* file, std::size_t capacity = block_bytes)
      : file_(file), size_(std::max<std::size_t>(capacity, 64) + 16),
        buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(size_)) {}
  // Appends the low `length` bits (at most 32) of `value`.
  [[gnu::always_inline]] void put(std::uint32_t value, int length) {
    acc_ = (acc_ << length) | (value & mask(length));
    bits_ += length;
    if (bits_ >= 32) {
      bits_ -= 32;
      put_be32(buffer_.get() + fill_, static_cast<std::uint32_t>(acc_ >> bits_));
      fill_ += 4;
      if (fill_ + 8 > size_) flush();
    }
  }
  bool finish() {
    drain();
    if (bits_ > 0) buffer_[fill_++] = static_cast<std::uint8_t>(acc_ << (8 - bits_));
    bits_ = 0;
    flush();
    return ok_;
  }
  // Memory sink: the bytes so far and the bits in all.
  Bytes take(std::int64_t& bits) {
    bits = 8 * static_cast<std::int64_t>(fill_) + bits_;
    drain();
    if (bits_ > 0) buffer_[fill_++] = static_cast<std::uint8_t>(acc_ << (8 - bits_));
    return Bytes{std::move(buffer_), fill_};
  }

 private:
  static std::uint64_t mask(int length) { return length >= 64 ? ~0ull : (1ull << length) - 1; }
  // Moves the whole bytes of the word into the buffer (fewer than 8 bits stay).
  void drain() {
    while (bits_ >= 8) {
      bits_ -= 8;
      buffer_[fill_++] = static_cast<std::uint8_t>(acc_ >> bits_);
    }
  }
  [[gnu::noinline]] void flush() {
    if (file_ == nullptr) {
      // In memory the buffer grows instead.
      auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(2 * size_);
      std::memcpy(larger.get(), buffer_.get(), fill_);
      buffer_ = std::move(larger);
      size_ *= 2;
      return;
    }
    if (fill_ > 0 && std::fwrite(buffer_.get(), 1, fill_, file_) != fill_) ok_ = false;
    fill_ = 0;
  }
  std::FILE* file_;
  std::size_t size_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t fill_ = 0;
  std::uint64_t acc_ = 0;
  int bits_ = 0;
  bool ok_ = true;
};

// The bit stream, read whole into memory before decoding so that the
// reader's state stays in registers.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Keeps at least 57 bits ready; past the end of the stream zero bytes are
  // counted so that an early end can be told.
  [[gnu::always_inline]] void refill() {
    if (bits_ > 56) return;
    if (size_ - at_ >= 8) {
      // Whole bytes up to 57 bits or more, from one 8-byte load.
      std::uint64_t word;
      std::memcpy(&word, data_ + at_, 8);
      word = __builtin_bswap64(word);
      const int take = (64 - bits_) >> 3;
      acc_ = take == 8 ? word : (acc_ << (8 * take)) | (word >> (64 - 8 * take));
      at_ += static_cast<std::size_t>(take);
      bits_ += 8 * take;
      return;
    }
    while (bits_ <= 56) {
      if (at_ == size_) {
        acc_ <<= 8;
        padding_ += 8;
      } else {
        acc_ = (acc_ << 8) | data_[at_++];
      }
      bits_ += 8;
    }
  }
  std::uint32_t peek(int length) const {
    return static_cast<std::uint32_t>((acc_ >> (bits_ - length)) & ((1ull << length) - 1));
  }
  void skip(int length) { bits_ -= length; }
  // True once bits beyond the end of the stream were taken.
  bool overrun() const { return padding_ > bits_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  std::uint64_t acc_ = 0;
  int bits_ = 0;
  long long padding_ = 0;
};

// The rest of the file from its current position.
Bytes read_rest(std::FILE* file) {
  const std::int64_t size = fio_input_file_size();
  const off_t at = ftello(file);
  std::size_t capacity =
      size >= 0 && at >= 0 && size > at ? static_cast<std::size_t>(size - at) + 1 : 65536;
  Bytes rest{std::make_unique_for_overwrite<std::uint8_t[]>(capacity), 0};
  while (true) {
    rest.size += std::fread(rest.data.get() + rest.size, 1, capacity - rest.size, file);
    if (rest.size < capacity) return rest;
    auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(2 * capacity);
    std::memcpy(larger.get(), rest.data.get(), rest.size);
    rest.data = std::move(larger);
    capacity *= 2;
  }
}

// Look-up of the codes: a direct table on the first `direct_bits` bits, and
// for longer codes the groups of one length, each searched by its code.
// Where several codes would match, the shortest wins and, within a length,
// the first entry.
struct Decoder {
  int direct_bits = 1;
  std::vector<std::uint32_t> direct;  // (length << 16) | entry + 1, 0 when longer
  struct Group {
    int length;
    std::vector<std::pair<std::uint32_t, int>> codes;  // sorted (code, entry)
  };
  std::vector<Group> longer;
  // Up to three residuals read with one look-up of the next `multi_bits`
  // bits: bits 0-7 the bits they take, 8-15 their number (0 when the first
  // code is longer or no code; escape_mark for the escape's code), then each
  // residual's low 16 bits.
  static constexpr int multi_bits = 11;
  static constexpr std::uint64_t escape_mark = std::uint64_t{0xFF} << 8;
  std::vector<std::uint64_t> multi;

  bool build(const std::vector<int>& lengths, const std::vector<std::uint32_t>& codes,
             int min_symbol) {
    int longest = 0;
    for (int l : lengths) longest = std::max(longest, l);
    if (longest == 0) return false;
    direct_bits = std::min(longest, 11);
    direct.assign(std::size_t{1} << direct_bits, 0);
    const int entries = static_cast<int>(lengths.size());
    // Shorter codes are filled last so that they win, as a search from the
    // shortest length would find them first; within a length the first entry.
    for (int l = direct_bits; l >= 1; --l) {
      for (int e = entries - 1; e >= 0; --e) {
        if (lengths[e] != l) continue;
        const std::uint32_t code = codes[e] & ((1u << l) - 1);
        const int spread = direct_bits - l;
        const std::uint32_t first = code << spread;
        for (std::uint32_t k = 0; k < (1u << spread); ++k)
          direct[first + k] = (static_cast<std::uint32_t>(l) << 16) | static_cast<std::uint32_t>(e + 1);
      }
    }
    for (int l = direct_bits + 1; l <= longest; ++l) {
      Group g{l, {}};
      for (int e = 0; e < entries; ++e)
        if (lengths[e] == l)
          g.codes.emplace_back(l == 32 ? codes[e] : codes[e] & ((1u << l) - 1), e);
      if (g.codes.empty()) continue;
      std::sort(g.codes.begin(), g.codes.end());
      longer.push_back(std::move(g));
    }
    // The codes of at most multi_bits bits, by length and code, for the
    // table of several residuals.
    std::vector<std::vector<int>> short_codes(multi_bits + 1);
    for (int l = 1; l <= multi_bits; ++l) short_codes[l].assign(std::size_t{1} << l, -1);
    for (int e = entries - 1; e >= 0; --e)
      if (lengths[e] >= 1 && lengths[e] <= multi_bits)
        short_codes[lengths[e]][codes[e] & ((1u << lengths[e]) - 1)] = e;
    multi.assign(std::size_t{1} << multi_bits, 0);
    for (std::uint32_t p = 0; p < (1u << multi_bits); ++p) {
      int used = 0, count = 0;
      std::uint64_t value = 0;
      while (count < 3) {
        const int rest = multi_bits - used;
        int entry = -1, length = 0;
        for (int l = 1; l <= rest && entry < 0; ++l) {
          const std::uint32_t code = (p >> (rest - l)) & ((1u << l) - 1);
          if (short_codes[l][code] >= 0) entry = short_codes[l][code], length = l;
        }
        if (entry == 0 && count == 0) {
          // The escape first: its code's bits, the 16 bits follow.
          value = escape_mark | static_cast<std::uint64_t>(length);
          break;
        }
        if (entry <= 0) break;  // none, longer or a later escape
        const auto r = static_cast<std::uint16_t>(min_symbol - 1 + entry);
        value |= std::uint64_t{r} << (16 + 16 * count);
        used += length;
        ++count;
      }
      multi[p] = (value & escape_mark) != 0 ? value
                 : count == 0              ? 0
                                           : value | (static_cast<std::uint64_t>(count) << 8) | used;
    }
    return true;
  }

  // The entry of the next code, or -1 when no code matches.
  [[gnu::always_inline]] int next(BitReader& in) const {
    const std::uint32_t hit = direct[in.peek(direct_bits)];
    if (hit != 0) {
      in.skip(static_cast<int>(hit >> 16));
      return static_cast<int>(hit & 0xFFFF) - 1;
    }
    for (const Group& g : longer) {
      const std::uint32_t code = in.peek(g.length);
      auto it = std::lower_bound(g.codes.begin(), g.codes.end(), std::make_pair(code, -1));
      if (it != g.codes.end() && it->first == code) {
        in.skip(g.length);
        return it->second;
      }
    }
    return -1;
  }
};

template <int P>
int decode_pixels(BitReader in, const Decoder& dec, int min_symbol, std::uint16_t* image,
                  int stride, int nx, int ny) {
  int failure = 0;
  // Residuals of the last table look-up still to be used, low 16 bits first.
  std::uint64_t pending = 0;
  int waiting = 0;
  const std::uint64_t* multi = dec.multi.data();
  // One code at a time: the long codes, the escape and bits matching no code.
  auto single = [&]() -> int {
    const int entry = dec.next(in);
    if (entry < 0) {
      failure = fio_huff_bad_stream;
      return 0;
    }
    int r;
    if (entry != 0) {
      r = min_symbol - 1 + entry;
    } else {
      r = static_cast<std::int16_t>(in.peek(16));
      in.skip(16);
      if (r == -32768) {
        in.refill();
        r = static_cast<std::int32_t>(in.peek(32));
        in.skip(32);
      }
    }
    if (in.overrun()) failure = fio_huff_bad_y_region;
    return r;
  };
  // Only the low 16 bits of a residual count: pixels are stored modulo 2^16.
  auto residual = [&]() -> int {
    if (waiting == 0) {
      in.refill();
      const std::uint64_t hit = multi[in.peek(Decoder::multi_bits)];
      if (hit == 0) return single();
      if ((hit & Decoder::escape_mark) == Decoder::escape_mark) {
        in.skip(static_cast<int>(hit & 0xFF));
        int r = static_cast<std::int16_t>(in.peek(16));
        in.skip(16);
        if (r == -32768) {
          in.refill();
          r = static_cast<std::int32_t>(in.peek(32));
          in.skip(32);
        }
        if (in.overrun()) failure = fio_huff_bad_y_region;
        return r;
      }
      in.skip(static_cast<int>(hit & 0xFF));
      if (in.overrun()) {
        // The later codes of the entry may lie beyond the end while the
        // residual wanted does not: near the end, one code at a time.
        in.skip(-static_cast<int>(hit & 0xFF));
        return single();
      }
      waiting = static_cast<int>((hit >> 8) & 0xFF);
      pending = hit >> 16;
    }
    const int r = static_cast<int>(pending & 0xFFFF);
    pending >>= 16;
    --waiting;
    return r;
  };
  auto store = [](int p, int r) { return static_cast<std::uint16_t>((p + r) & 0xFFFF); };
  std::uint16_t* row = image;
  row[0] = store(0, residual());
  for (int x = 1; x < nx && failure == 0; ++x) row[x] = store(row[x - 1], residual());
  for (int y = 1; y < ny && failure == 0; ++y) {
    const std::uint16_t* up = row;
    row += stride;
    row[0] = store(predict_first<P>(up, nx), residual());
    for (int x = 1; x < nx - 1; ++x) row[x] = store(predict_inner<P>(row, up, x), residual());
    if (nx > 1) row[nx - 1] = store(predict_last<P>(row, up, nx - 1), residual());
  }
  return failure;
}

// The pieces' bit strings joined one after another into bytes, the last
// byte filled with 0 bits. Bytes lying whole inside one piece are shifted
// into place on the cores; the few that pieces share are put together bit
// by bit.
Bytes join_pieces(const std::vector<Bytes>& pieces, const std::vector<std::int64_t>& bits) {
  const int count = static_cast<int>(pieces.size());
  std::vector<std::int64_t> start(static_cast<std::size_t>(count) + 1, 0);
  for (int k = 0; k < count; ++k) start[k + 1] = start[k] + bits[k];
  const std::int64_t total = start[count];
  const std::size_t size = static_cast<std::size_t>((total + 7) / 8);
  Bytes joined{std::make_unique_for_overwrite<std::uint8_t[]>(size), size};
  std::uint8_t* out = joined.data.get();
  for_row_blocks(0, count - 1, 1, [&](int k0, int k1) {
    for (int k = k0; k <= k1; ++k) {
      const std::uint8_t* p = pieces[k].data.get();
      const std::int64_t first = (start[k] + 7) / 8, end = (start[k] + bits[k]) / 8;
      if (first >= end) continue;
      const int shift = static_cast<int>((8 * first - start[k]) & 7);
      const std::int64_t at = (8 * first - start[k]) >> 3;
      std::uint8_t* to = out + first;
      const std::int64_t n = end - first;
      if (shift == 0) {
        std::memcpy(to, p + at, static_cast<std::size_t>(n));
      } else {
        for (std::int64_t j = 0; j < n; ++j)
          to[j] = static_cast<std::uint8_t>((p[at + j] << shift) | (p[at + j + 1] >> (8 - shift)));
      }
    }
  });
  auto bit = [&](std::int64_t g) -> unsigned {
    if (g >= total) return 0;
    const int k = static_cast<int>(std::upper_bound(start.begin(), start.end(), g) - start.begin()) - 1;
    const std::int64_t q = g - start[k];
    return (pieces[k].data[static_cast<std::size_t>(q >> 3)] >> (7 - (q & 7))) & 1u;
  };
  auto assemble = [&](std::int64_t j) {
    unsigned byte = 0;
    for (int t = 0; t < 8; ++t) byte = (byte << 1) | bit(8 * j + t);
    out[j] = static_cast<std::uint8_t>(byte);
  };
  for (int k = 0; k < count; ++k) {
    if (start[k] % 8 != 0) assemble(start[k] / 8);
    if (start[k + 1] % 8 != 0) assemble(start[k + 1] / 8);
  }
  return joined;
}

}  // namespace

void fio_out_2di2c(int, int mode, int predictor, int min_symbol, int max_symbol, int xmaxdat,
                   int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const std::uint16_t* image, int* lengths, int* codes, int& result) {
  if ((mode != 0 && mode != 1) || predictor < 1 || predictor > 4)
    return void(result = fio_huff_bad_mode);
  if (min_symbol <= -65535 || max_symbol > 65535 || max_symbol < min_symbol)
    return void(result = fio_huff_bad_symbols);
  const int entries = max_symbol - min_symbol + 2;
  if (entries > fio_huffman_table_size) return void(result = fio_huff_table_size);
  if (xmaxdat < 1 || ymaxdat < 1) return void(result = fio_huff_bad_array);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat)
    return void(result = fio_huff_bad_x_region);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return void(result = fio_huff_bad_y_region);
  if (!io_file_out.open) return void(result = fio_huff_io);

  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  const std::uint16_t* first =
      image + static_cast<std::ptrdiff_t>(ystrelm - 1) * xmaxdat + (xstrelm - 1);
  const unsigned span = static_cast<unsigned>(max_symbol - min_symbol);

  // Statistics, also in mode 1: every symbol used must have a code there.
  // Rows split into blocks over the cores; the counts add up in block order.
  const int block = row_block_rows(static_cast<std::size_t>(nx) * 2, 512 * 1024);
  auto symbol_of = [span, min_symbol](int r) {
    const unsigned k = static_cast<unsigned>(r - min_symbol);
    return k <= span ? k + 1 : 0u;
  };
  const std::vector<std::int64_t> count = reduce_row_blocks<std::vector<std::int64_t>>(
      0, ny - 1, block, std::vector<std::int64_t>(entries, 0),
      [&](int y0, int y1) {
        std::vector<std::int64_t> part(entries, 0);
        residuals(predictor, first, xmaxdat, nx, y0, y1, [&](int r) { ++part[symbol_of(r)]; });
        return part;
      },
      [](std::vector<std::int64_t> total, const std::vector<std::int64_t>& part) {
        for (std::size_t e = 0; e < total.size(); ++e) total[e] += part[e];
        return total;
      });
  if (mode == 0 && !build_code(count, lengths, codes)) return void(result = fio_huff_long_code);
  for (int e = 0; e < entries; ++e) {
    if (lengths[e] > 32 || lengths[e] < 0) return void(result = fio_huff_long_code);
    if (count[e] > 0 && lengths[e] == 0) return void(result = fio_huff_no_code);
  }

  std::vector<std::uint8_t> header(24 + 5 * static_cast<std::size_t>(entries));
  const std::int32_t words[6] = {nx, ny, 16, predictor, min_symbol, max_symbol};
  for (int i = 0; i < 6; ++i) put_be32(&header[4 * i], static_cast<std::uint32_t>(words[i]));
  for (int e = 0; e < entries; ++e) {
    header[24 + e] = static_cast<std::uint8_t>(lengths[e]);
    put_be32(&header[24 + entries + 4 * e], static_cast<std::uint32_t>(codes[e]));
  }
  std::FILE* file = io_file_out.file;
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
    return void(result = fio_huff_io);

  // Codes by table entry, looked up once per pixel.
  std::vector<std::uint32_t> code(entries);
  std::vector<int> length(entries);
  for (int e = 0; e < entries; ++e) {
    code[e] = static_cast<std::uint32_t>(codes[e]);
    length[e] = lengths[e];
  }
  // Each block of rows is coded into memory on its own; the pieces are then
  // joined bit for bit, so the file is the same at any number of threads.
  auto code_rows = [&](BitWriter& out, int y0, int y1) {
    residuals(predictor, first, xmaxdat, nx, y0, y1, [&](int r) {
      const unsigned k = static_cast<unsigned>(r - min_symbol);
      if (k <= span) return out.put(code[k + 1], length[k + 1]);
      out.put(code[0], length[0]);
      if (r >= -32767 && r <= 32767) return out.put(static_cast<std::uint32_t>(r), 16);
      out.put(0x8000u, 16);
      out.put(static_cast<std::uint32_t>(r), 32);
    });
  };
  const int blocks = (ny + block - 1) / block;
  if (blocks == 1) {
    BitWriter out(file);
    code_rows(out, 0, ny - 1);
    result = out.finish() ? 0 : fio_huff_io;
    return;
  }
  std::vector<Bytes> pieces(static_cast<std::size_t>(blocks));
  std::vector<std::int64_t> piece_bits(static_cast<std::size_t>(blocks), 0);
  const std::size_t piece_bytes = static_cast<std::size_t>(block) * static_cast<std::size_t>(nx) * 2;
  for_row_blocks(0, ny - 1, block, [&](int y0, int y1) {
    BitWriter piece(nullptr, piece_bytes);
    code_rows(piece, y0, y1);
    const std::size_t k = static_cast<std::size_t>(y0 / block);
    pieces[k] = piece.take(piece_bits[k]);
  });
  const Bytes joined = join_pieces(pieces, piece_bits);
  result = std::fwrite(joined.data.get(), 1, joined.size, file) == joined.size ? 0 : fio_huff_io;
}

void fio_in_2di2c(int, int xmaxdat, int ymaxdat, int& nx, int& ny, std::uint16_t* image,
                  int& result) {
  if (xmaxdat < 1 || ymaxdat < 1) return void(result = 1);
  if (!io_file_in.open) return void(result = fio_huff_io);
  std::FILE* file = io_file_in.file;
  std::uint8_t head[24];
  if (std::fread(head, 1, sizeof head, file) != sizeof head)
    return void(result = fio_huff_bad_y_region);
  nx = get_be32(head);
  ny = get_be32(head + 4);
  const int predictor = get_be32(head + 12);
  const int min_symbol = get_be32(head + 16), max_symbol = get_be32(head + 20);
  std::printf("Image size = %i by %i pixels\n", nx, ny);
  std::printf("predictor, min_symbol, max_symbol = %i %i %i\n", predictor, min_symbol,
              max_symbol);
  std::fflush(stdout);
  if (static_cast<std::uint32_t>(max_symbol) - static_cast<std::uint32_t>(min_symbol) > 2046u ||
      min_symbol <= -65535)
    return void(result = fio_huff_table_size);
  if (predictor < 1 || predictor > 4) return void(result = fio_huff_bad_stream);
  if (nx < 1 || ny < 1 || nx > xmaxdat || ny > ymaxdat)
    return void(result = fio_huff_bad_x_region);

  const int entries = max_symbol - min_symbol + 2;
  std::vector<std::uint8_t> table(5 * static_cast<std::size_t>(entries));
  if (std::fread(table.data(), 1, table.size(), file) != table.size())
    return void(result = fio_huff_bad_y_region);
  std::vector<int> lengths(entries);
  std::vector<std::uint32_t> codes(entries);
  for (int e = 0; e < entries; ++e) {
    lengths[e] = table[e];
    if (lengths[e] > 32) return void(result = fio_huff_table_size);
    codes[e] = static_cast<std::uint32_t>(get_be32(&table[entries + 4 * e]));
  }
  Decoder dec;
  if (!dec.build(lengths, codes, min_symbol)) return void(result = fio_huff_table_size);

  const Bytes stream = read_rest(file);
  const BitReader in(stream.data.get(), stream.size);
  switch (predictor) {
    case 1: result = decode_pixels<1>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    case 2: result = decode_pixels<2>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    case 3: result = decode_pixels<3>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    default: result = decode_pixels<4>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
  }
}
