#include "formats/huffman_coder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "formats/stream_io.h"
#include "formats/tarvo_format.h"
#include "services/row_blocks.h"

namespace {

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
// The sums are never negative: unsigned division is a shift or a multiply.
template <int P>
inline int predict_from(unsigned a, unsigned b, unsigned c, unsigned d) {
  if constexpr (P == 1) return static_cast<int>(a);
  else if constexpr (P == 2) return static_cast<int>((a + b) / 2);
  else if constexpr (P == 3) return static_cast<int>((a + b + c) / 3);
  else return static_cast<int>((a + b + c + d) / 4);
}
template <int P>
inline int predict_inner(const std::uint16_t* row, const std::uint16_t* up, int x) {
  return predict_from<P>(row[x - 1], up[x], up[x - 1], up[x + 1]);
}
template <int P>
inline int predict_last(const std::uint16_t* row, const std::uint16_t* up, int x) {
  return predict_from<P == 4 ? 3 : P>(row[x - 1], up[x], up[x - 1], 0);
}

// The residuals of one row of the region (`up` the row before, null for the
// first row), in a loop the compiler can vectorise.
template <int P>
void row_residuals(const std::uint16_t* __restrict row, const std::uint16_t* __restrict up,
                   int nx, std::int32_t* __restrict res) {
  if (up == nullptr) {
    res[0] = row[0];
    for (int x = 1; x < nx; ++x) res[x] = int{row[x]} - int{row[x - 1]};
    return;
  }
  res[0] = int{row[0]} - predict_first<P>(up, nx);
  for (int x = 1; x < nx - 1; ++x)
    res[x] = int{row[x]} - predict_from<P>(row[x - 1], up[x], up[x - 1], up[x + 1]);
  if (nx > 1) res[nx - 1] = int{row[nx - 1]} - predict_last<P>(row, up, nx - 1);
}

// Table entries of a row's residuals: 0 (the escape) outside the symbols.
void row_entries(const std::int32_t* __restrict res, int nx, int min_symbol, unsigned span,
                 std::uint16_t* __restrict entry) {
  for (int x = 0; x < nx; ++x) {
    const unsigned k = static_cast<unsigned>(res[x] - min_symbol);
    entry[x] = static_cast<std::uint16_t>(k <= span ? k + 1 : 0);
  }
}

// Rows y0..y1 (0-based) of the region turned into residuals and entries one
// row at a time; f(res, entry) sees each row's.
template <int P, class F>
void entry_rows_p(const std::uint16_t* first, int stride, int nx, int y0, int y1, int min_symbol,
                  unsigned span, F&& f) {
  std::vector<std::int32_t> res(static_cast<std::size_t>(nx));
  std::vector<std::uint16_t> entry(static_cast<std::size_t>(nx));
  for (int y = y0; y <= y1; ++y) {
    const std::uint16_t* row = first + static_cast<std::ptrdiff_t>(y) * stride;
    row_residuals<P>(row, y == 0 ? nullptr : row - stride, nx, res.data());
    row_entries(res.data(), nx, min_symbol, span, entry.data());
    f(res.data(), entry.data());
  }
}

template <class F>
void entry_rows(int predictor, const std::uint16_t* first, int stride, int nx, int y0, int y1,
                int min_symbol, unsigned span, F&& f) {
  switch (predictor) {
    case 1: return entry_rows_p<1>(first, stride, nx, y0, y1, min_symbol, span, f);
    case 2: return entry_rows_p<2>(first, stride, nx, y0, y1, min_symbol, span, f);
    case 3: return entry_rows_p<3>(first, stride, nx, y0, y1, min_symbol, span, f);
    default: return entry_rows_p<4>(first, stride, nx, y0, y1, min_symbol, span, f);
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

// A byte string left uninitialised where it is about to be written.
struct Bytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

// Bits appended most significant first from a bit offset (0-7) in the
// first byte, whose earlier bits are written as 0. Every append stores 8
// bytes, so the buffer needs 8 bytes beyond the bytes completed; the last
// byte, when not completed, is handed back by tail.
class SpanWriter {
 public:
  SpanWriter(std::uint8_t* out, int offset) : out_(out), bits_(offset) {}
  // Appends `length` (1-56) bits, `value` holding no higher bits.
  [[gnu::always_inline]] void put(std::uint64_t value, int length) {
    acc_ |= value << (64 - bits_ - length);
    bits_ += length;
    const std::uint64_t bytes = __builtin_bswap64(acc_);
    std::memcpy(out_, &bytes, 8);
    out_ += bits_ >> 3;
    acc_ <<= bits_ & ~7;
    bits_ &= 7;
  }
  std::uint8_t tail() const { return bits_ > 0 ? static_cast<std::uint8_t>(acc_ >> 56) : 0; }

 private:
  std::uint8_t* out_;
  std::uint64_t acc_ = 0;  // bits_ bits not yet completed, from the top
  int bits_;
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

// The parallel road of the decoder. The bit stream is cut into pieces at
// fixed bit positions; each piece is decoded on its own from its first bit,
// which need not be the start of a code. A wrong start falls into step with
// the true code boundaries after a few codes, so the piece before, carried on
// from its own end, soon meets a boundary its successor also found: from
// there on the successor's residuals are the true ones. The residuals are then
// laid into the image and the pixels rebuilt from them in place on the cores.
// Anything out of the ordinary (no meeting, bits matching no code, too few
// residuals) leaves the work to the sequential decoder, which is always right.
std::int64_t piece_bits_wanted = 0;  // 0: the default

constexpr std::int64_t default_piece_bits = std::int64_t{1} << 20;
// Code starts kept at the head of a piece, and codes a carried-on piece may
// take, to meet its successor.
constexpr int meeting_codes = 4096;

// Bits of the stream at any position, zeros past its end.
class BitCursor {
 public:
  BitCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The `length` bits (1..32) at bit `at`.
  [[gnu::always_inline]] std::uint32_t peek(std::uint64_t at, int length) const {
    const std::size_t byte = static_cast<std::size_t>(at >> 3);
    std::uint64_t word;
    if (byte + 8 <= size_) {
      std::memcpy(&word, data_ + byte, 8);
      word = __builtin_bswap64(word);
    } else {
      word = 0;
      for (std::size_t i = 0; i < 8; ++i)
        word = (word << 8) | (byte + i < size_ ? data_[byte + i] : 0u);
    }
    return static_cast<std::uint32_t>((word << (at & 7)) >> (64 - length));
  }
  // The bits from bit `at` on, at least 57 of them, from the top; the
  // stream must hold 64 bits from `at`.
  [[gnu::always_inline]] std::uint64_t word(std::uint64_t at) const {
    std::uint64_t word;
    std::memcpy(&word, data_ + (at >> 3), 8);
    return __builtin_bswap64(word) << (at & 7);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// The next residual (low 16 bits) from bit `at`, which moves past it; false
// when the bits match no code.
[[gnu::always_inline]] inline bool next_residual(const BitCursor& in, const Decoder& dec,
                                                 int min_symbol, std::uint64_t& at,
                                                 std::uint16_t& r) {
  int entry;
  const std::uint32_t hit = dec.direct[in.peek(at, dec.direct_bits)];
  if (hit != 0) {
    at += hit >> 16;
    entry = static_cast<int>(hit & 0xFFFF) - 1;
  } else {
    entry = -1;
    for (const Decoder::Group& g : dec.longer) {
      const std::uint32_t code = in.peek(at, g.length);
      auto it = std::lower_bound(g.codes.begin(), g.codes.end(), std::make_pair(code, -1));
      if (it != g.codes.end() && it->first == code) {
        at += static_cast<std::uint64_t>(g.length);
        entry = it->second;
        break;
      }
    }
    if (entry < 0) return false;
  }
  if (entry != 0) {
    r = static_cast<std::uint16_t>(min_symbol - 1 + entry);
    return true;
  }
  const std::uint32_t v = in.peek(at, 16);
  at += 16;
  if (v != 0x8000u) {
    r = static_cast<std::uint16_t>(v);
    return true;
  }
  r = static_cast<std::uint16_t>(in.peek(at, 32));
  at += 32;
  return true;
}

struct alignas(64) Piece {
  std::uint64_t start = 0, stop = 0;  // bits [start, stop) are this piece's
  std::unique_ptr<std::uint16_t[]> values;
  std::size_t count = 0, capacity = 0;
  std::uint64_t end = 0;   // the first code start at or past stop
  bool broken = false;     // bits matching no code, or the stream's end inside a code
  std::vector<std::uint64_t> heads;  // starts of the first codes, then `end` if reached
  // The piece carried on from `end` to the first start its successor shares.
  std::vector<std::uint16_t> bridge;
  int met_piece = 0;                // the later piece met
  std::size_t successor_skips = 0;  // its codes before that start
  bool met = false;

  void grow(std::size_t wanted) {
    if (wanted <= capacity) return;
    const std::size_t larger = std::max(wanted, 2 * capacity + 64);
    auto more = std::make_unique_for_overwrite<std::uint16_t[]>(larger);
    if (count > 0) std::memcpy(more.get(), values.get(), count * sizeof(std::uint16_t));
    values = std::move(more);
    capacity = larger;
  }
};

// Decodes a piece from its start up to the first code start at or past its
// stop, or to the end of the stream (total bits). Each code's place hangs on
// the one before, so one core decodes two pieces side by side, their steps
// taking turns, for the processor to overlap the two chains.
class PieceDecoder {
 public:
  PieceDecoder(Piece& piece, const BitCursor& in, const Decoder& dec, int min_symbol,
               std::uint64_t total, std::size_t expected)
      : piece_(piece), in_(in), dec_(dec), multi_(dec.multi.data()), min_symbol_(min_symbol),
        total_(total), stop_(std::min(piece.stop, total)), at_(piece.start) {
    piece.grow(expected + 64);
    out_ = piece.values.get();
    room_ = piece.capacity - 4;
    heads_.reserve(meeting_codes + 1);
  }

  // One code or a few; false once the piece is done.
  [[gnu::always_inline]] bool step() {
    if (at_ >= stop_) return false;
    if (count_ >= room_) {
      piece_.count = count_;
      piece_.grow(2 * piece_.capacity);
      out_ = piece_.values.get();
      room_ = piece_.capacity - 4;
    }
    if (heads_.size() < static_cast<std::size_t>(meeting_codes)) {
      heads_.push_back(at_);
    } else if (at_ + 64 <= total_) {
      // At least 57 bits from one load. Escapes and codes come mixed in no
      // order the branch predictor could learn, so both take one road
      // without a branch between them.
      const std::uint64_t word = in_.word(at_);
      const std::uint64_t hit = multi_[word >> (64 - Decoder::multi_bits)];
      const int used = static_cast<int>(hit & 0xFF);
      const bool escape = (hit & Decoder::escape_mark) == Decoder::escape_mark;
      // The escape's 16 bits, unless they are -32768.
      const auto v = static_cast<std::uint16_t>((word << used) >> 48);
      // Several codes only when all of them start before the stop.
      const bool plain = (hit == 0) | (escape ? v == 0x8000u : at_ + Decoder::multi_bits > stop_);
      if (!plain) [[likely]] {
        out_[count_] = escape ? v : static_cast<std::uint16_t>(hit >> 16);
        out_[count_ + 1] = static_cast<std::uint16_t>(hit >> 32);
        out_[count_ + 2] = static_cast<std::uint16_t>(hit >> 48);
        count_ += escape ? 1 : (hit >> 8) & 0xFF;
        at_ += static_cast<std::uint64_t>(used) + (escape ? 16 : 0);
        return true;
      }
    }
    std::uint64_t after = at_;
    std::uint16_t r;
    if (!next_residual(in_, dec_, min_symbol_, after, r) || after > total_) {
      broken_ = true;
      return false;
    }
    out_[count_++] = r;
    at_ = after;
    return true;
  }

  void finish() {
    if (!broken_ && heads_.size() < static_cast<std::size_t>(meeting_codes)) heads_.push_back(at_);
    piece_.count = count_;
    piece_.end = at_;
    piece_.broken = broken_;
    piece_.heads = std::move(heads_);
  }

 private:
  Piece& piece_;
  const BitCursor& in_;
  const Decoder& dec_;
  const std::uint64_t* multi_;
  int min_symbol_;
  std::uint64_t total_, stop_, at_;
  std::uint16_t* out_ = nullptr;
  std::size_t count_ = 0, room_ = 0;
  std::vector<std::uint64_t> heads_;
  bool broken_ = false;
};

// Pieces first..last (one or two).
void decode_pieces(std::vector<Piece>& pieces, int first, int last, const BitCursor& in,
                   const Decoder& dec, int min_symbol, std::uint64_t total,
                   std::size_t expected) {
  PieceDecoder a(pieces[first], in, dec, min_symbol, total, expected);
  if (last == first) {
    while (a.step()) {
    }
    return a.finish();
  }
  PieceDecoder b(pieces[last], in, dec, min_symbol, total, expected);
  bool more_a = true, more_b = true;
  while (more_a & more_b) {
    more_a = a.step();
    more_b = b.step();
  }
  while (more_a) more_a = a.step();
  while (more_b) more_b = b.step();
  a.finish();
  b.finish();
}

// Carries piece k on from its end until it meets a code start found by a
// later piece; a piece it passes whole (pieces shorter than a code) is left
// out. Past the last piece the carried-on codes hold the rest of the stream.
void meet(std::vector<Piece>& pieces, int k, const BitCursor& in, const Decoder& dec,
          int min_symbol, std::uint64_t total) {
  Piece& piece = pieces[k];
  if (piece.broken) return;
  const int count = static_cast<int>(pieces.size());
  std::uint64_t at = piece.end;
  int taken = 0;
  for (int m = k + 1; m < count; ++m) {
    const std::vector<std::uint64_t>& heads = pieces[m].heads;
    // Without its end the heads are only the piece's first codes.
    const bool whole = pieces[m].count < static_cast<std::size_t>(meeting_codes);
    for (std::size_t i = 0;;) {
      while (i < heads.size() && heads[i] < at) ++i;
      if (i < heads.size() && heads[i] == at) {
        piece.met = true;
        piece.met_piece = m;
        piece.successor_skips = i;
        return;
      }
      if (i == heads.size()) {
        if (!whole) return;
        break;
      }
      std::uint16_t r;
      if (++taken > meeting_codes || !next_residual(in, dec, min_symbol, at, r) || at > total)
        return;
      piece.bridge.push_back(r);
    }
  }
  piece.met = true;
  piece.met_piece = count;
}

// Copies residuals into the image from the raster position `first`.
void lay_residuals(const std::uint16_t* from, std::size_t count, std::size_t first, int nx,
                   int stride, std::uint16_t* image) {
  while (count > 0) {
    const std::size_t y = first / static_cast<std::size_t>(nx);
    const std::size_t x = first % static_cast<std::size_t>(nx);
    const std::size_t run = std::min(count, static_cast<std::size_t>(nx) - x);
    std::memcpy(image + y * static_cast<std::size_t>(stride) + x, from,
                run * sizeof(std::uint16_t));
    from += run, first += run, count -= run;
  }
}

// Pixels rebuilt in place from the residuals the image holds. With
// predictor 1 only the first column links the rows: it is rebuilt first, then
// the rows on the cores. Otherwise a pixel needs only pixels of a smaller
// x + 2y, so the image is cut into tiles of rows by ranges of x + 2y; a tile
// needs its left, upper and upper-left neighbours, and the tiles of one
// anti-diagonal run on the cores together.
template <int P>
void rebuild_pixels(std::uint16_t* image, int stride, int nx, int ny) {
  auto store = [](int p, int r) { return static_cast<std::uint16_t>((p + r) & 0xFFFF); };
  auto row_at = [&](int y) { return image + static_cast<std::ptrdiff_t>(y) * stride; };
  if constexpr (P == 1) {
    for (int y = 1; y < ny; ++y) row_at(y)[0] = store(row_at(y - 1)[0], row_at(y)[0]);
    const int block = row_block_rows(static_cast<std::size_t>(nx) * 2);
    for_row_blocks(0, ny - 1, block, [&](int y0, int y1) {
      for (int y = y0; y <= y1; ++y) {
        std::uint16_t* row = row_at(y);
        for (int x = 1; x < nx; ++x) row[x] = store(row[x - 1], row[x]);
      }
    });
    return;
  }
  constexpr int band = 256, width = 1024;
  const int bands = (ny + band - 1) / band;
  const long long skewed = static_cast<long long>(nx) + 2LL * (ny - 1);
  const int strips = static_cast<int>((skewed + width - 1) / width);
  // One pixel, whatever its place.
  auto one = [&](int y, int x) {
    std::uint16_t* row = row_at(y);
    if (y == 0) {
      if (x > 0) row[x] = store(row[x - 1], row[x]);
      return;
    }
    const std::uint16_t* up = row - stride;
    if (x == 0) row[0] = store(predict_first<P>(up, nx), row[0]);
    else if (x < nx - 1) row[x] = store(predict_inner<P>(row, up, x), row[x]);
    else row[x] = store(predict_last<P>(row, up, x), row[x]);
  };
  // Within strip j row y holds the columns lo(y) + s, 0 <= s < width, of
  // them those inside the image; lo falls by 2 a row. A group of rows goes
  // step by step, each step one pixel of every row: a row's pixel needs its
  // left neighbour and the row above up to one step before, so the rows'
  // chains of additions run side by side.
  constexpr int group = 4;
  auto tile = [&](int i, int j) {
    const int y_end = std::min(ny, (i + 1) * band);
    for (int yg = i * band; yg < y_end; yg += group) {
      const int g = std::min(group, y_end - yg);
      const long long lo = static_cast<long long>(j) * width - 2LL * yg;
      // Steps s with every row's pixel inside the image and not in its
      // first or last column: the common road.
      long long s_lo = 0, s_hi = width;
      for (int k = 0; k < g; ++k) {
        const long long lo_k = lo - 2 * k;
        s_lo = std::max(s_lo, 1 - lo_k);
        s_hi = std::min(s_hi, nx - 1 - lo_k);
      }
      if (g < group || yg == 0) s_lo = width;
      s_lo = std::min<long long>(s_lo, width);
      s_hi = std::max(s_hi, s_lo);
      // Steps from..to row by row: a row needs nothing of the rows below.
      auto steps = [&](long long from, long long to) {
        for (int k = 0; k < g; ++k) {
          const long long lo_k = lo - 2 * k;
          const long long s1 = std::min<long long>(to, nx - lo_k);
          for (long long s = std::max(from, -lo_k); s < s1; ++s)
            one(yg + k, static_cast<int>(lo_k + s));
        }
      };
      steps(0, s_lo);
      if (s_lo < s_hi) {
        std::uint16_t* r0 = row_at(yg);
        std::uint16_t* r1 = row_at(yg + 1);
        std::uint16_t* r2 = row_at(yg + 2);
        std::uint16_t* r3 = row_at(yg + 3);
        const std::uint16_t* u0 = r0 - stride;
        const int x_lo = static_cast<int>(lo + s_lo), x_hi = static_cast<int>(lo + s_hi);
        // Row k is at column x - 2k. Rows 0-2 keep their last three pixels
        // (a the newest) for the row below, so that no pixel just stored is
        // read back; the rows go from the bottom up so that each reads the
        // values of the step before.
        unsigned a0 = r0[x_lo - 1], b0 = r0[x_lo - 2], c0 = r0[x_lo - 3];
        unsigned a1 = r1[x_lo - 3], b1 = r1[x_lo - 4], c1 = r1[x_lo - 5];
        unsigned a2 = r2[x_lo - 5], b2 = r2[x_lo - 6], c2 = r2[x_lo - 7];
        unsigned a3 = r3[x_lo - 7];
        for (int x = x_lo; x < x_hi; ++x) {
          a3 = store(predict_from<P>(a3, b2, c2, a2), r3[x - 6]);
          r3[x - 6] = static_cast<std::uint16_t>(a3);
          const unsigned n2 = store(predict_from<P>(a2, b1, c1, a1), r2[x - 4]);
          r2[x - 4] = static_cast<std::uint16_t>(n2);
          c2 = b2, b2 = a2, a2 = n2;
          const unsigned n1 = store(predict_from<P>(a1, b0, c0, a0), r1[x - 2]);
          r1[x - 2] = static_cast<std::uint16_t>(n1);
          c1 = b1, b1 = a1, a1 = n1;
          const unsigned n0 = store(predict_from<P>(a0, u0[x], u0[x - 1], u0[x + 1]), r0[x]);
          r0[x] = static_cast<std::uint16_t>(n0);
          c0 = b0, b0 = a0, a0 = n0;
        }
      }
      steps(s_hi, width);
    }
  };
  for (int wave = 0; wave < bands + strips - 1; ++wave) {
    const int i0 = std::max(0, wave - strips + 1), i1 = std::min(bands - 1, wave);
    for_row_blocks(i0, i1, 1, [&](int a, int b) {
      for (int i = a; i <= b; ++i) tile(i, wave - i);
    });
  }
}

// The parallel road; false when the sequential decoder must do the work.
bool decode_parallel(const Bytes& stream, const Decoder& dec, int min_symbol, int predictor,
                     std::uint16_t* image, int stride, int nx, int ny) {
  const std::uint64_t total = 8 * static_cast<std::uint64_t>(stream.size);
  const std::uint64_t piece_bits = static_cast<std::uint64_t>(
      piece_bits_wanted > 0 ? piece_bits_wanted : default_piece_bits);
  const std::uint64_t pieces_wanted = (total + piece_bits - 1) / piece_bits;
  if (row_block_threads() < 2 || pieces_wanted < 2 || pieces_wanted > (1u << 20)) return false;
  const int count = static_cast<int>(pieces_wanted);
  const std::size_t pixels = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  const std::size_t expected =
      static_cast<std::size_t>(static_cast<double>(pixels) * static_cast<double>(piece_bits) /
                               static_cast<double>(total) * 1.1);
  std::vector<Piece> pieces(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    pieces[k].start = static_cast<std::uint64_t>(k) * piece_bits;
    pieces[k].stop = k + 1 == count ? total : pieces[k].start + piece_bits;
  }
  const BitCursor in(stream.data.get(), stream.size);
  for_row_blocks(0, count - 1, 2, [&](int k0, int k1) {
    decode_pieces(pieces, k0, k1, in, dec, min_symbol, total, expected);
  });
  for_row_blocks(0, count - 2, 1, [&](int k0, int k1) {
    for (int k = k0; k <= k1; ++k) meet(pieces, k, in, dec, min_symbol, total);
  });
  // The true residuals: piece 0 whole, then each bridge and the rest of the
  // piece it met.
  struct Run {
    const std::uint16_t* from;
    std::size_t count, first;
  };
  std::vector<Run> runs;
  std::size_t laid = 0;
  auto take = [&](const std::uint16_t* from, std::size_t n) {
    n = std::min(n, pixels - laid);
    if (n > 0) runs.push_back({from, n, laid});
    laid += n;
  };
  take(pieces[0].values.get(), pieces[0].count);
  for (int k = 0; k + 1 < count && laid < pixels;) {
    const Piece& piece = pieces[k];
    if (!piece.met) return false;
    take(piece.bridge.data(), piece.bridge.size());
    if (piece.met_piece == count) break;
    const Piece& next = pieces[piece.met_piece];
    if (piece.successor_skips > next.count) return false;
    take(next.values.get() + piece.successor_skips, next.count - piece.successor_skips);
    k = piece.met_piece;
  }
  if (laid < pixels) return false;
  for_row_blocks(0, static_cast<int>(runs.size()) - 1, 1, [&](int r0, int r1) {
    for (int r = r0; r <= r1; ++r)
      lay_residuals(runs[r].from, runs[r].count, runs[r].first, nx, stride, image);
  });
  switch (predictor) {
    case 1: rebuild_pixels<1>(image, stride, nx, ny); break;
    case 2: rebuild_pixels<2>(image, stride, nx, ny); break;
    case 3: rebuild_pixels<3>(image, stride, nx, ny); break;
    default: rebuild_pixels<4>(image, stride, nx, ny); break;
  }
  return true;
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
  // Rows split into blocks over the cores, each block's counts kept (with its
  // residuals too large for 16 bits last) so that its length in bits is known
  // before it is coded.
  const int block = row_block_rows(static_cast<std::size_t>(nx) * 2, 512 * 1024);
  const int blocks = (ny + block - 1) / block;
  std::vector<std::vector<std::int64_t>> parts(static_cast<std::size_t>(blocks));
  for_row_blocks(0, ny - 1, block, [&](int y0, int y1) {
    // Four histograms, so that runs of one entry do not wait on each other.
    const std::size_t n = static_cast<std::size_t>(entries);
    std::vector<std::int64_t> hist(4 * n, 0);
    std::int64_t* h = hist.data();
    std::int64_t wide = 0;
    entry_rows(predictor, first, xmaxdat, nx, y0, y1, min_symbol, span,
               [&](const std::int32_t* res, const std::uint16_t* entry) {
                 int x = 0;
                 for (; x + 4 <= nx; x += 4) {
                   ++h[entry[x]];
                   ++h[n + entry[x + 1]];
                   ++h[2 * n + entry[x + 2]];
                   ++h[3 * n + entry[x + 3]];
                 }
                 for (; x < nx; ++x) ++h[entry[x]];
                 // Escapes too large for 16 bits carry 32 bits more.
                 for (x = 0; x < nx; ++x)
                   wide += (entry[x] == 0) & (static_cast<unsigned>(res[x] + 32767) > 65534u);
               });
    std::vector<std::int64_t> part(n + 1, 0);
    for (std::size_t e = 0; e < n; ++e) part[e] = h[e] + h[n + e] + h[2 * n + e] + h[3 * n + e];
    part[n] = wide;
    parts[static_cast<std::size_t>(y0 / block)] = std::move(part);
  });
  std::vector<std::int64_t> count(static_cast<std::size_t>(entries), 0);
  for (const auto& part : parts)
    for (int e = 0; e < entries; ++e) count[e] += part[e];
  if (mode == 0 && !build_code(count, lengths, codes)) return void(result = fio_huff_long_code);
  for (int e = 0; e < entries; ++e) {
    if (lengths[e] > 32 || lengths[e] < 0) return void(result = fio_huff_long_code);
    if (count[e] > 0 && lengths[e] == 0) return void(result = fio_huff_no_code);
  }

  // The blocks' places in the bit stream, from their counts.
  std::vector<std::int64_t> start(static_cast<std::size_t>(blocks) + 1, 0);
  for (int k = 0; k < blocks; ++k) {
    const std::vector<std::int64_t>& part = parts[k];
    std::int64_t bits = 16 * part[0] + 32 * part[entries];
    for (int e = 0; e < entries; ++e) bits += part[e] * lengths[e];
    start[k + 1] = start[k] + bits;
  }
  const std::size_t head_bytes = 24 + 5 * static_cast<std::size_t>(entries);
  const std::size_t stream_bytes = static_cast<std::size_t>((start[blocks] + 7) / 8);
  const std::size_t size = head_bytes + stream_bytes;
  auto file_bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  std::uint8_t* header = file_bytes.get();
  const std::int32_t words[6] = {nx, ny, 16, predictor, min_symbol, max_symbol};
  for (int i = 0; i < 6; ++i) put_be32(&header[4 * i], static_cast<std::uint32_t>(words[i]));
  for (int e = 0; e < entries; ++e) {
    header[24 + e] = static_cast<std::uint8_t>(lengths[e]);
    put_be32(&header[24 + entries + 4 * e], static_cast<std::uint32_t>(codes[e]));
  }

  // Codes by table entry, looked up once per pixel.
  struct Code {
    std::uint32_t bits, length;
  };
  std::vector<Code> code(static_cast<std::size_t>(entries));
  for (int e = 0; e < entries; ++e) {
    const std::uint32_t l = static_cast<std::uint32_t>(lengths[e]);
    const std::uint32_t mask = l >= 32 ? ~0u : (1u << l) - 1;
    code[e] = {static_cast<std::uint32_t>(codes[e]) & mask, l};
  }
  const Code escape = code[0];
  const bool long_escape = escape.length > 16;
  if (!long_escape) code[0] = {escape.bits << 16, escape.length + 16};
  // The escape the long way: its code, then 16 bits, or 16 bits of -32768
  // and 32 more.
  auto put_escape = [escape](SpanWriter& out, int r) {
    out.put(escape.bits, static_cast<int>(escape.length));
    if (r >= -32767 && r <= 32767) return out.put(static_cast<std::uint32_t>(r) & 0xFFFF, 16);
    out.put(0x8000u, 16);
    out.put(static_cast<std::uint32_t>(r), 32);
  };
  // Each block codes into a buffer of its own and its completed bytes are
  // copied into their place. A byte is written by the block whose bits
  // complete it (earlier bits in it left 0); a block's last, not completed
  // byte is kept aside and added in afterwards, so no two blocks write one
  // byte and the file is the same at any number of threads.
  std::uint8_t* stream = file_bytes.get() + head_bytes;
  for (int k = 0; k < blocks; ++k)
    if (start[k + 1] % 8 != 0) stream[start[k + 1] / 8] = 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(blocks), 0);
  for_row_blocks(0, ny - 1, block, [&](int y0, int y1) {
    const int k = y0 / block;
    const int offset = static_cast<int>(start[k] % 8);
    const std::size_t completed = static_cast<std::size_t>((offset + start[k + 1] - start[k]) / 8);
    auto own = std::make_unique_for_overwrite<std::uint8_t[]>(completed + 16);
    SpanWriter out(own.get(), offset);
    const Code* table = code.data();
    entry_rows(predictor, first, xmaxdat, nx, y0, y1, min_symbol, span,
               [&](const std::int32_t* res, const std::uint16_t* entry) {
                 // Entry 0 holds the escape's code moved up by 16 bits when it
                 // and the residual's 16 bits fit in 32: the common escapes
                 // then take the same road as the symbols. False for the
                 // others, which go the long way.
                 auto common = [&](int x, std::uint64_t& value, int& length) {
                   const unsigned e = entry[x];
                   const int r = res[x];
                   const bool escape = e == 0;
                   if (escape & (long_escape | (static_cast<unsigned>(r + 32767) > 65534u)))
                     return false;
                   const std::uint32_t low = (static_cast<std::uint32_t>(r) & 0xFFFF) &
                                             (0u - static_cast<unsigned>(escape));
                   value = table[e].bits | low;
                   length = static_cast<int>(table[e].length);
                   return true;
                 };
                 auto one = [&](int x) {
                   std::uint64_t value;
                   int length;
                   if (common(x, value, length)) [[likely]]
                     out.put(value, length);
                   else
                     put_escape(out, res[x]);
                 };
                 // Two codes at a time where both fit in one append.
                 int x = 0;
                 for (; x + 2 <= nx; x += 2) {
                   std::uint64_t v0 = 0, v1 = 0;
                   int l0 = 0, l1 = 0;
                   const bool first = common(x, v0, l0), second = common(x + 1, v1, l1);
                   if (first && second && l0 + l1 <= 56) [[likely]] {
                     out.put((v0 << l1) | v1, l0 + l1);
                   } else {
                     one(x);
                     one(x + 1);
                   }
                 }
                 if (x < nx) one(x);
               });
    std::memcpy(stream + start[k] / 8, own.get(), completed);
    tail[k] = out.tail();
  });
  for (int k = 0; k < blocks; ++k)
    if (start[k + 1] % 8 != 0) stream[start[k + 1] / 8] |= tail[k];
  std::FILE* file = io_file_out.file;
  result = std::fwrite(file_bytes.get(), 1, size, file) == size ? 0 : fio_huff_io;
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
  if (decode_parallel(stream, dec, min_symbol, predictor, image, xmaxdat, nx, ny))
    return void(result = 0);
  const BitReader in(stream.data.get(), stream.size);
  switch (predictor) {
    case 1: result = decode_pixels<1>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    case 2: result = decode_pixels<2>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    case 3: result = decode_pixels<3>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    default: result = decode_pixels<4>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
  }
}

void fio_huffman_piece_bits(std::int64_t bits) { piece_bits_wanted = bits; }
