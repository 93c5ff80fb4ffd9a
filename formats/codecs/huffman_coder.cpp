// The decoder of Huffman-coded 16-bit images (fio_in_2di2c); the coder is in
// huffman_encoder.cpp.
#include "formats/codecs/huffman_coder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/huffman_predictors.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using namespace fio_huff;

std::int32_t get_be32(const std::uint8_t* p) {
  return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                   (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

// A byte string left uninitialised where it is about to be written.
struct Bytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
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

// Zero bytes after the stream in memory, so that the 8-byte loads of the
// parallel decoder a little past its end need no test, and the bits past a
// place that reading a code there may look at.
constexpr std::size_t stream_padding = 32;
constexpr std::uint64_t lookahead_bits = 256;

// The rest of the file from its current position, then stream_padding
// zero bytes; `size` counts the file's bytes only.
Bytes read_rest(std::FILE* file) {
  std::size_t capacity = 65536;
  Bytes rest{std::make_unique_for_overwrite<std::uint8_t[]>(capacity), 0};
  while (true) {
    rest.size += std::fread(rest.data.get() + rest.size, 1, capacity - rest.size, file);
    if (rest.size + stream_padding < capacity) {
      std::memset(rest.data.get() + rest.size, 0, stream_padding);
      return rest;
    }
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
  // Up to three residuals read with one look-up of the next `fast_bits`
  // bits: `words` holds their low 16 bits each, the first lowest (0 for the
  // escape, whose value is the 16 bits after its code unless they announce
  // 32 more), and `steps` four bytes: the bits they take (for the escape its
  // code and the 16 bits), the length of the first code, the bytes they
  // fill (2 each), and the flags below. Each field is a byte of its own so
  // that the hot loop takes it with one load.
  static constexpr int fast_bits = 11;
  static constexpr std::uint8_t escape_flag = 1, slow_flag = 2;  // slow: longer or no code
  struct Step {
    std::uint8_t used, first, filled, flags;
  };
  std::vector<std::uint64_t> words;
  std::vector<Step> steps;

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
    // The codes of at most fast_bits bits, by length and code.
    std::vector<std::vector<int>> short_codes(fast_bits + 1);
    for (int l = 1; l <= fast_bits; ++l) short_codes[l].assign(std::size_t{1} << l, -1);
    for (int e = entries - 1; e >= 0; --e)
      if (lengths[e] >= 1 && lengths[e] <= fast_bits)
        short_codes[lengths[e]][codes[e] & ((1u << lengths[e]) - 1)] = e;
    words.assign(std::size_t{1} << fast_bits, 0);
    steps.assign(std::size_t{1} << fast_bits, Step{0, 0, 0, slow_flag});
    for (std::uint32_t p = 0; p < (1u << fast_bits); ++p) {
      int used = 0, count = 0, first = 0;
      std::uint64_t value = 0;
      bool escape = false;
      while (count < 3) {
        const int rest = fast_bits - used;
        int entry = -1, length = 0;
        for (int l = 1; l <= rest && entry < 0; ++l) {
          const std::uint32_t code = (p >> (rest - l)) & ((1u << l) - 1);
          if (short_codes[l][code] >= 0) entry = short_codes[l][code], length = l;
        }
        if (entry < 0 || (entry == 0 && count > 0)) break;  // none, longer, or a later escape
        if (count == 0) first = length;
        used += length;
        if (entry == 0) {
          escape = true;
          used += 16;
          count = 1;
          break;
        }
        value |= std::uint64_t{static_cast<std::uint16_t>(min_symbol - 1 + entry)} << (16 * count);
        ++count;
      }
      if (count == 0) continue;
      words[p] = value;
      steps[p] = Step{static_cast<std::uint8_t>(used), static_cast<std::uint8_t>(first),
                      static_cast<std::uint8_t>(2 * count),
                      static_cast<std::uint8_t>(escape ? escape_flag : 0)};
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

  auto escaped = [&]() {
    int r = static_cast<std::int16_t>(in.peek(16));
    in.skip(16);
    if (r == -32768) {
      in.refill();
      r = static_cast<std::int32_t>(in.peek(32));
      in.skip(32);
    }
    if (in.overrun()) failure = fio_huff_bad_y_region;
    return r;
  };
  // One code at a time: the long codes, the escape and bits matching no code.
  auto single = [&]() -> int {
    const int entry = dec.next(in);
    if (entry < 0) {
      failure = fio_huff_bad_stream;
      return 0;
    }
    if (entry == 0) return escaped();
    if (in.overrun()) failure = fio_huff_bad_y_region;
    return min_symbol - 1 + entry;
  };
  // Only the low 16 bits of a residual count: pixels are stored modulo 2^16.
  auto residual = [&]() -> int {
    if (waiting == 0) {
      in.refill();
      const std::uint32_t i = in.peek(Decoder::fast_bits);
      const Decoder::Step step = dec.steps[i];
      if ((step.flags & Decoder::slow_flag) != 0) return single();
      if ((step.flags & Decoder::escape_flag) != 0) {
        in.skip(step.first);
        return escaped();
      }
      in.skip(step.used);
      if (in.overrun()) {
        // The later codes of the entry may lie beyond the end while the
        // residual wanted does not: near the end, one code at a time.
        in.skip(-step.used);
        return single();
      }
      waiting = step.filled / 2;
      pending = dec.words[i];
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
// the true code boundaries after some codes. Each piece marks where some of
// its look-ups started and decodes a few codes past its end; the piece before
// a piece, carried on from its end, soon reaches a place its successor
// marked, and from there on the successor's residuals are the true ones. The
// residuals are then taken in order and the pixels rebuilt from them on the
// cores. Anything out of the ordinary (bits matching no code, too few
// residuals) leaves the work to the sequential decoder, which is always right.
std::int64_t& piece_bits_wanted() { return vso_formats_kept().huffman_piece_bits; }

constexpr std::int64_t default_piece_bits = std::int64_t{1} << 19;
// Pieces one core decodes side by side: the pieces of one task (but in
// the first part).
constexpr int lanes = 2;
// Codes a piece decodes past its end for the piece before to meet.
constexpr int tail_codes = 1024;
// Pairs of look-ups between marks, and the marks kept at the head of a
// piece (a piece decoded from a wrong start is seldom out of step longer).
constexpr int mark_pairs = 8;
constexpr std::size_t max_marks = 512;
// Most bits and residuals of the look-ups between two marks: a look-up
// takes at most 80 bits (a code of 32 and an escape's 48) and stores up to
// three residuals in 8 bytes.
constexpr std::uint64_t mark_bits = 2 * mark_pairs * 80;
constexpr std::size_t mark_values = 6 * mark_pairs + 4;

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

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// The stream and its code, as the pieces' decoders see them.
struct Stream {
  const std::uint8_t* base;  // followed by stream_padding zero bytes
  std::uint64_t total;       // bits
  BitCursor cursor;
  const Decoder& dec;
  int min_symbol;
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

std::uint64_t load_be64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return __builtin_bswap64(word);
}

// A piece's reader, kept in registers: the bits from its place at the top
// of `bits`, `valid` of them counted, `next` the first byte not yet taken
// in. The bits below the counted ones are already the right ones, so that a
// refill may OR the same bits over them.
struct Lane {
  std::uint64_t bits;
  int valid;
  const std::uint8_t* next;
  std::uint16_t* out;  // where the next residuals go

  void seek(const std::uint8_t* base, std::uint64_t at) {
    const std::uint8_t* p = base + (at >> 3);
    bits = load_be64(p) << (at & 7);
    valid = 56 - static_cast<int>(at & 7);
    next = p + 7;
    refill();
  }
  std::uint64_t at(const std::uint8_t* base) const {
    return 8 * static_cast<std::uint64_t>(next - base) - static_cast<std::uint64_t>(valid);
  }
  // Counts at least 56 bits.
  [[gnu::always_inline]] void refill() {
    bits |= load_be64(next) >> valid;
    next += (63 - valid) >> 3;
    valid |= 56;
  }
};

// One look-up, at most 27 bits (the table's codes are at most 11 bits):
// one to three residuals stored. Otherwise the kind of the slow road:
// 1 a code longer than the table or none (nothing taken), 2 an escape whose
// 16 bits announce 32 more (its code and the 16 bits taken, -32768 stored).
// The tables come as plain pointers: held in registers, as the stores of
// residuals could change the decoder for all the compiler knows.
[[gnu::always_inline]] inline int fast_step(Lane& lane, const Decoder::Step* steps,
                                            const std::uint64_t* words) {
  const std::size_t i = lane.bits >> (64 - Decoder::fast_bits);
  const Decoder::Step& step = steps[i];
  std::uint64_t word = words[i];
  // Escapes and codes come mixed in no order a branch predictor could
  // learn: both take this road.
  const std::uint64_t v = (lane.bits << step.first) >> 48;
  if ((step.flags & Decoder::escape_flag) != 0) word = v;
  std::memcpy(lane.out, &word, 8);
  lane.out += step.filled / 2;
  lane.bits <<= step.used;
  lane.valid -= step.used;
  if (((step.flags & Decoder::slow_flag) != 0) | (word == 0x8000)) [[unlikely]]
    return (step.flags & Decoder::slow_flag) != 0 ? 1 : (step.flags & Decoder::escape_flag) != 0 ? 2 : 0;
  return 0;
}

// The slow road of fast_step; false when the bits match no code or the
// code runs past the end of the stream (nothing taken then).
[[gnu::noinline]] bool slow_step(Lane& lane, int kind, const Stream& s) {
  if (kind == 2) {
    lane.refill();
    lane.out[-1] = static_cast<std::uint16_t>(lane.bits >> 32);
    lane.bits <<= 32;
    lane.valid -= 32;
    lane.refill();
    return true;
  }
  std::uint64_t at = lane.at(s.base);
  std::uint16_t r;
  if (!next_residual(s.cursor, s.dec, s.min_symbol, at, r) || at > s.total) return false;
  *lane.out++ = r;
  lane.seek(s.base, at);
  return true;
}

// Exactly one code; false when the bits match no code or the code runs past
// the end of the stream (nothing taken then).
bool single_step(Lane& lane, const Stream& s) {
  const std::size_t i = lane.bits >> (64 - Decoder::fast_bits);
  const Decoder::Step step = s.dec.steps[i];
  const bool escape = (step.flags & Decoder::escape_flag) != 0;
  const std::uint64_t v = (lane.bits << step.first) >> 48;
  if ((step.flags & Decoder::slow_flag) != 0 || (escape && v == 0x8000))
    return slow_step(lane, 1, s);
  const int used = step.first + (escape ? 16 : 0);
  if (lane.at(s.base) + static_cast<std::uint64_t>(used) > s.total) return false;
  *lane.out++ = static_cast<std::uint16_t>(escape ? v : s.dec.words[i]);
  lane.bits <<= used;
  lane.valid -= used;
  lane.refill();
  return true;
}

// Fresh memory is costly (a page fault per page), so the pieces' memory is
// taken by the calling thread before the cores start, where the allocator
// hands back what the last call left.
struct alignas(64) Piece {
  std::uint64_t start = 0, stop = 0;  // bits [start, stop) are this piece's
  // The residuals from the piece's first bit: a share of one buffer for all
  // pieces, or a buffer of its own once the share is full.
  std::uint16_t* values = nullptr;
  std::size_t count = 0, capacity = 0;
  std::unique_ptr<std::uint16_t[]> own;
  std::uint64_t end = 0;    // the place after the last look-up, at or past stop
  std::uint64_t reach = 0;  // bits of the stream in memory when it is decoded
  std::size_t tail_codes = 0;  // codes decoded past the end, at most
  bool broken = false;      // bits matching no code, or a code past the stream's end
  // Places where look-ups started, with the residuals before them: the
  // first max_marks, then `end`.
  std::vector<std::pair<std::uint64_t, std::size_t>> marks;
  // The codes after `end` one by one: the place of each and then the place
  // after the last, and their residuals.
  std::vector<std::uint64_t> tail_at;
  std::vector<std::uint16_t> tail;

  void grow(std::size_t wanted) {
    if (wanted <= capacity) return;
    const std::size_t larger = std::max(wanted, 2 * capacity + 64);
    auto more = std::make_unique_for_overwrite<std::uint16_t[]>(larger);
    if (count > 0) std::memcpy(more.get(), values, count * sizeof(std::uint16_t));
    own = std::move(more);
    values = own.get();
    capacity = larger;
  }
};

struct PieceLane {
  Lane lane;
  Piece* piece;
};

// Look-ups of n pieces side by side, a mark before every mark_pairs pairs of
// them, until one piece comes near its stop, runs out of room or breaks.
// Each look-up's place hangs on the one before, so taking turns lets the
// processor overlap the pieces' chains.
template <int N>
void run_lanes(PieceLane* pl, const Stream& s) {
  const Decoder::Step* const steps = s.dec.steps.data();
  const std::uint64_t* const words = s.dec.words.data();
  Lane l[N];
  for (int i = 0; i < N; ++i) l[i] = pl[i].lane;
  for (;;) {
    bool go = true;
    std::uint64_t at[N];
    for (int i = 0; i < N; ++i) {
      const Piece& p = *pl[i].piece;
      at[i] = l[i].at(s.base);
      go &= !p.broken && at[i] + mark_bits <= p.stop &&
            static_cast<std::size_t>(l[i].out - p.values) + mark_values <= p.capacity;
    }
    if (!go) break;
    for (int i = 0; i < N; ++i) {
      Piece& p = *pl[i].piece;
      if (p.marks.size() < max_marks)
        p.marks.emplace_back(at[i], static_cast<std::size_t>(l[i].out - p.values));
    }
    for (int k = 0; k < mark_pairs; ++k) {
      for (int half = 0; half < 2; ++half) {
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
          if (const int kind = fast_step(l[i], steps, words)) [[unlikely]] {
            // A copy goes the slow road, so that the lanes stay in registers.
            Lane slow = l[i];
            if (!slow_step(slow, kind, s)) pl[i].piece->broken = true;
            l[i] = slow;
          }
      }
#pragma GCC unroll 4
      for (int i = 0; i < N; ++i) l[i].refill();
    }
  }
  for (int i = 0; i < N; ++i) pl[i].lane = l[i];
}

// run_lanes for the first n of at most N lanes.
template <int N>
void run_some_lanes(int n, PieceLane* pl, const Stream& s) {
  if constexpr (N > 1)
    if (n < N) return run_some_lanes<N - 1>(n, pl, s);
  run_lanes<N>(pl, s);
}

// Takes a piece from where its lane stands to its first look-up at or past
// its stop, one code at a time with a mark at each, and then (but for the
// last piece) decodes the codes after that one by one.
void finish_piece(PieceLane& pl, const Stream& s) {
  Piece& p = *pl.piece;
  Lane& l = pl.lane;
  auto counted = [&] { return static_cast<std::size_t>(l.out - p.values); };
  while (!p.broken) {
    const std::uint64_t at = l.at(s.base);
    if (at >= p.stop) break;
    if (p.marks.size() < max_marks) p.marks.emplace_back(at, counted());
    if (counted() + 4 > p.capacity) {
      p.count = counted();
      p.grow(2 * p.capacity + 64);
      l.out = p.values + p.count;
    }
    if (!single_step(l, s)) p.broken = true;
  }
  p.count = counted();
  p.end = l.at(s.base);
  p.marks.emplace_back(p.end, p.count);
  if (p.broken || p.stop >= s.total) return;
  p.tail.resize(p.tail_codes);
  p.tail_at.push_back(p.end);
  l.out = p.tail.data();
  for (std::size_t t = 0;
       t < p.tail_codes && p.tail_at.back() + lookahead_bits <= p.reach && single_step(l, s); ++t)
    p.tail_at.push_back(l.at(s.base));
  p.tail.resize(p.tail_at.size() - 1);
}

// Decodes pieces first..last on one core, `lanes` of them side by side: a
// lane whose piece is done takes the next.
void decode_pieces(std::vector<Piece>& pieces, int first, int last, const Stream& s) {
  PieceLane pl[lanes];
  int n = 0, next = first;
  auto start = [&](PieceLane& x) {
    Piece& p = pieces[next++];
    x.piece = &p;
    x.lane.seek(s.base, p.start);
    x.lane.out = p.values;
  };
  while (n < lanes && next <= last) start(pl[n++]);
  while (n > 0) {
    run_some_lanes<lanes>(n, pl, s);
    // Pieces near their stop or broken are finished and their lanes go on
    // with the next piece or leave the turns; those out of room get more.
    for (int i = 0; i < n;) {
      Piece& p = *pl[i].piece;
      if (p.broken || pl[i].lane.at(s.base) + mark_bits > p.stop) {
        finish_piece(pl[i], s);
        if (next <= last) start(pl[i]);
        else pl[i] = pl[--n];
        continue;
      }
      p.count = static_cast<std::size_t>(pl[i].lane.out - p.values);
      if (p.count + mark_values > p.capacity) {
        p.grow(2 * p.capacity + mark_values);
        pl[i].lane.out = p.values + p.count;
      }
      ++i;
    }
  }
}

struct Run {
  const std::uint16_t* from;
  std::size_t count, first;  // residuals, and the raster place of the first
};

// The true residuals in raster order as runs of the pieces' values, found as
// the pieces come decoded: piece 0 whole, then for each piece met the codes
// that carried the one before on from its end to a place it marked, and its
// residuals from there.
class Walk {
 public:
  Walk(std::vector<Piece>& pieces, const Stream& s, std::size_t pixels)
      : pieces_(pieces), s_(s), pixels_(pixels) {}

  // Goes on as far as the first `decoded` pieces and the first `reach` bits
  // of the stream allow; false when the residuals cannot be told.
  bool advance(int decoded, std::uint64_t reach) {
    const int count = static_cast<int>(pieces_.size());
    if (done_ || decoded < 1) return true;
    if (laid_ == 0 && runs_.empty()) take(pieces_[0].values, pieces_[0].count);
    while (laid_ < pixels_ && k_ + 1 < count) {
      Piece& p = pieces_[k_];
      if (p.broken) return false;
      // From the end of piece k first through its tail, then code by code,
      // to a place marked by a later piece; a piece passed whole is left
      // out, and past the last one the walk holds the rest of the stream.
      // Where a piece or bits it needs are not there yet, it starts again
      // from the end of piece k later (with the codes it found kept).
      int m = k_ + 1;
      std::size_t j = 0, i = 0;
      if (p.tail_at.empty()) p.tail_at.push_back(p.end);
      std::uint64_t at = p.tail_at[0];
      bool met = false;
      while (laid_ + i < pixels_) {
        if (m < count) {
          if (m >= decoded) return true;
          const auto& marks = pieces_[m].marks;
          while (j < marks.size() && marks[j].first < at) ++j;
          if (j == marks.size()) {
            ++m, j = 0;
            continue;
          }
          if (marks[j].first == at) {
            met = true;
            break;
          }
        }
        if (i + 1 < p.tail_at.size()) {
          at = p.tail_at[++i];
          continue;
        }
        if (at + lookahead_bits > reach && reach < s_.total) return true;
        std::uint16_t r;
        if (!next_residual(s_.cursor, s_.dec, s_.min_symbol, at, r) || at > s_.total) break;
        p.tail.push_back(r);
        p.tail_at.push_back(at);
        ++i;
      }
      take(p.tail.data(), i);
      if (!met) break;
      const Piece& q = pieces_[m];
      const std::size_t skip = q.marks[j].second;
      take(q.values + skip, q.count - skip);
      k_ = m;
    }
    done_ = true;
    return true;
  }
  bool done() const { return done_; }
  std::size_t laid() const { return laid_; }
  const std::vector<Run>& runs() const { return runs_; }

 private:
  void take(const std::uint16_t* from, std::size_t n) {
    n = std::min(n, pixels_ - laid_);
    if (n > 0) runs_.push_back({from, n, laid_});
    laid_ += n;
  }

  std::vector<Piece>& pieces_;
  const Stream& s_;
  std::size_t pixels_;
  std::vector<Run> runs_;
  std::size_t laid_ = 0;
  int k_ = 0;
  bool done_ = false;
};

// Predictor 1, rows y0..y1 from their residuals and first pixels: only the
// first column links the rows.
void rebuild_first(std::uint16_t* image, int stride, int nx, int y0, int y1,
                   const std::uint16_t* const* res, const std::uint16_t* first) {
  for (int y = y0; y <= y1; ++y) {
    // In place when the row's residuals were gathered into it.
    std::uint16_t* row = image + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint16_t* r = res[y];
    std::uint16_t a = first[y];
    row[0] = a;
    for (int x = 1; x < nx; ++x) row[x] = a = static_cast<std::uint16_t>(a + r[x]);
  }
}

// Eight lanes of 16 bits, for eight rows side by side.
typedef std::uint16_t Lanes8 __attribute__((vector_size(16)));
typedef std::uint32_t Lanes4 __attribute__((vector_size(16)));
typedef std::uint64_t Lanes2 __attribute__((vector_size(16)));

inline Lanes8 load8(const std::uint16_t* p) {
  Lanes8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store8(std::uint16_t* p, Lanes8 v) { std::memcpy(p, &v, sizeof v); }

// v[k][j] becomes v[j][k].
[[gnu::always_inline]] inline void transpose8(Lanes8* v) {
  Lanes8 t[8];
  for (int i = 0; i < 4; ++i) {
    t[2 * i] = __builtin_shufflevector(v[2 * i], v[2 * i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
    t[2 * i + 1] = __builtin_shufflevector(v[2 * i], v[2 * i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
  }
  Lanes4 u[8];
  for (int i = 0; i < 2; ++i)
    for (int h = 0; h < 2; ++h) {
      const Lanes4 a = std::bit_cast<Lanes4>(t[4 * i + h]);
      const Lanes4 b = std::bit_cast<Lanes4>(t[4 * i + 2 + h]);
      u[4 * i + 2 * h] = __builtin_shufflevector(a, b, 0, 4, 1, 5);
      u[4 * i + 2 * h + 1] = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    }
  for (int j = 0; j < 4; ++j) {
    const Lanes2 a = std::bit_cast<Lanes2>(u[j]);
    const Lanes2 b = std::bit_cast<Lanes2>(u[4 + j]);
    const Lanes2 lo = __builtin_shufflevector(a, b, 0, 2), hi = __builtin_shufflevector(a, b, 1, 3);
    v[2 * j] = std::bit_cast<Lanes8>(lo);
    v[2 * j + 1] = std::bit_cast<Lanes8>(hi);
  }
}

// Rows lag this many columns each behind the row above in the vectors: two,
// the least for which a pixel's above-right neighbour is done a step
// before. Longer lags shorten what each step waits on, but leave longer
// heads and tails of the rows to go one pixel at a time, and in the decoder
// (the residuals fresh from other cores) those cost more than the lag saves.
constexpr int lag = 2;

// The inner steps [from, to) of 8 V rows from yg (row yg - 1 done, the
// steps before done), in turns of eight: at step s lane k of vector m holds
// row yg + 8 m + k's pixel at column s - lag (8 m + k). The pixels above a
// lane's are those of the lane before lag steps back (the row above the
// rows coming in at lane 0 of vector 0, the last lane of the vector before
// at lane 0 of the others): kept for the steps to come, moved up one lane.
// Each turn's residuals and pixels go through 8 x 8 transposes. Returns the
// first step not done.
//
// The predictions are exact in 16 bits: for predictor 4 the sum of the
// neighbours' quarters and of their low two bits added up and divided by
// 4, for predictor 2 the halves and the low bits both have.
template <int P, int V>
int rebuild_vectors(std::uint16_t* image, int stride, int nx, int yg, int from, int to,
                    const std::uint16_t* const* res) {
  static_assert(P == 2 || P == 4);
  constexpr int shift = P == 4 ? 2 : 1;
  constexpr std::uint16_t low_bits = (1u << shift) - 1;
  constexpr int rows = 8 * V;
  std::uint16_t* row[rows];
  const std::uint16_t* e[rows];
  for (int k = 0; k < rows; ++k) {
    row[k] = image + static_cast<std::ptrdiff_t>(yg + k) * stride;
    e[k] = res[yg + k];
  }
  const std::uint16_t* above = row[0] - stride;
  const Lanes8 zero{};
  auto up_lane = [&](Lanes8 v) { return __builtin_shufflevector(v, zero, 8, 0, 1, 2, 3, 4, 5, 6); };
  auto last_lane = [&](Lanes8 v) { return __builtin_shufflevector(v, zero, 7, 8, 8, 8, 8, 8, 8, 8); };
  // Vector m of step t moved up a lane, lane 0 filled from `before`
  // (vector m - 1 of step t) or the row above.
  auto moved = [&](Lanes8 v, Lanes8 before, int m, int t) {
    Lanes8 in{};
    if (m > 0) in = last_lane(before);
    else in[0] = above[std::min(t + lag, nx - 1)];
    return up_lane(v) + in;
  };
  auto from_rows = [&](int m, int t) {
    Lanes8 v{};
    for (int k = 0; k < 8; ++k) {
      const int x = t - lag * (8 * m + k);
      v[k] = x >= 0 ? row[8 * m + k][x] : 0;
    }
    return v;
  };
  // Per vector the pixels of the step before, and the moved vectors of
  // steps s0 - lag - 1 on (s0 the turn's first step), split into low bits
  // and the rest.
  constexpr int kept = lag + 9;
  Lanes8 v1[V]{}, wl[V][kept]{}, wh[V][kept]{};
  for (int m = 0; m < V; ++m) {
    v1[m] = from_rows(m, from - 1);
    for (int i = 0; i <= lag; ++i) {
      const int t = from - lag - 1 + i;
      const Lanes8 w = moved(from_rows(m, t), m > 0 ? from_rows(m - 1, t) : zero, m, t);
      wl[m][i] = w & low_bits;
      wh[m][i] = w >> shift;
    }
  }
  int s = from;
  for (; s + 8 <= to; s += 8) {
    Lanes8 v[V][8];
    for (int m = 0; m < V; ++m) {
      for (int k = 0; k < 8; ++k) v[m][k] = load8(e[8 * m + k] + s - lag * (8 * m + k));
      transpose8(v[m]);
    }
    for (int j = 0; j < 8; ++j)
      for (int m = 0; m < V; ++m) {
        // Above-left, above, above-right: moved vectors of steps
        // s - lag - 1 to s - lag + 1.
        const Lanes8 a_lo = v1[m] & low_bits, a_hi = v1[m] >> shift;
        if constexpr (P == 4) {
          const Lanes8 up_lo = wl[m][j] + wl[m][j + 1] + wl[m][j + 2];
          const Lanes8 up_hi = wh[m][j] + wh[m][j + 1] + wh[m][j + 2] + v[m][j];
          v1[m] = (a_hi + up_hi) + ((a_lo + up_lo) >> 2);
        } else {
          v1[m] = (a_hi + (wh[m][j + 1] + v[m][j])) + (a_lo & wl[m][j + 1]);
        }
        v[m][j] = v1[m];
        const Lanes8 w = moved(v1[m], m > 0 ? v1[m - 1] : zero, m, s + j);
        wl[m][lag + 1 + j] = w & low_bits;
        wh[m][lag + 1 + j] = w >> shift;
      }
    for (int m = 0; m < V; ++m) {
      for (int i = 0; i <= lag; ++i) wl[m][i] = wl[m][i + 8], wh[m][i] = wh[m][i + 8];
      transpose8(v[m]);
      for (int k = 0; k < 8; ++k) store8(row[8 * m + k] + s - lag * (8 * m + k), v[m][k]);
    }
  }
  return s;
}

// Rows in a group rebuilt on a core of its own: sixteen, those the vectors
// take side by side.
constexpr int shared_group_rows = 16;

// How far a group of rows rebuilt beside others is: the columns done of its
// last row, which the group below waits on.
struct RowProgress {
  const std::atomic<int>* above;  // null: the row above is done
  std::atomic<int>* own;

  void wait(int columns) const {
    if (above == nullptr) return;
    while (above->load(std::memory_order_acquire) < columns) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#else
      std::this_thread::yield();
#endif
    }
  }
  void publish(int columns) { own->store(columns, std::memory_order_release); }
};

// Predictors 2-4, rows y0..y1 in order (row y0 - 1 done). A pixel needs its
// left neighbour and pixels of the row above up to one column to its right,
// so rows can go side by side, each some columns behind the row above:
// sixteen or eight in vectors (predictors 2 and 4) where the rows are long
// enough, their heads and tails one by one; else a group of four step by
// step, row k at column s - S k at step s (S = 2 for predictor 4, which
// reads up-right, else 1), so that a row's pixel needs only its row's pixel
// of the step before and the row above up to one step before, and the four
// chains of additions run side by side.
//
// With `progress`, rows y0..y1 are one group of `shared_group_rows` rows
// rebuilt beside the groups above and below on other cores: the group
// waits, a stretch of columns at a time, for the row above to be far
// enough along, and tells how far its own last row is.
template <int P>
void rebuild_rows(std::uint16_t* image, int stride, int nx, int y0, int y1,
                  const std::uint16_t* const* res, RowProgress* progress = nullptr) {
  constexpr int S = P == 4 ? 2 : 1;
  constexpr int group = 4;
  if (progress != nullptr &&
      (P == 3 || y0 == 0 || y1 - y0 + 1 != shared_group_rows ||
       nx - 1 < 1 + (shared_group_rows - 1) * lag + 8)) {
    // Not the vector road: the group waits for the whole row above.
    progress->wait(nx);
    rebuild_rows<P>(image, stride, nx, y0, y1, res);
    return progress->publish(nx);
  }
  auto store = [](unsigned p, unsigned r) { return static_cast<std::uint16_t>((p + r) & 0xFFFF); };
  auto row_at = [&](int y) { return image + static_cast<std::ptrdiff_t>(y) * stride; };
  // One pixel, whatever its place.
  auto one = [&](int y, int x) {
    std::uint16_t* row = row_at(y);
    const unsigned r = res[y][x];
    if (y == 0) {
      row[x] = store(x > 0 ? row[x - 1] : 0, r);
      return;
    }
    const std::uint16_t* up = row - stride;
    if (x == 0) row[0] = store(predict_first<P>(up, nx), r);
    else if (x < nx - 1) row[x] = store(predict_inner<P>(row, up, x), r);
    else row[x] = store(predict_last<P>(row, up, x), r);
  };
  // Steps from..to of g rows from yg, row by row: a row needs nothing of
  // the rows below.
  auto steps = [&](int yg, int g, int from, int to) {
    for (int k = 0; k < g; ++k)
      for (int x = std::max(from - S * k, 0); x < std::min(to - S * k, nx); ++x) one(yg + k, x);
  };
  // Columns [x0, x1) of row y > 0, the row above done up to x1 + 1.
  auto segment = [&](int y, int x0, int x1) {
    std::uint16_t* row = row_at(y);
    const std::uint16_t* up = row - stride;
    const std::uint16_t* r = res[y];
    int x = x0;
    if (x == 0 && x < x1) one(y, x++);
    const int inner_end = std::min(x1, nx - 1);
    if (x < inner_end) {
      unsigned a = row[x - 1];
      for (; x < inner_end; ++x)
        row[x] = static_cast<std::uint16_t>(a = store(predict_from<P>(a, up[x], up[x - 1], up[x + 1]), r[x]));
    }
    for (; x < x1; ++x) one(y, x);
  };
  for (int yg = y0; yg <= y1;) {
    if constexpr (P != 3) {
      auto vectors = [&](auto v) {
        constexpr int n = 8 * decltype(v)::value, inner = 1 + (n - 1) * lag;
        if (yg == 0 || y1 - yg < n - 1 || nx - 1 < inner + 8) return false;
        // The rows' heads and tails, row by row.
        if (progress != nullptr) progress->wait(std::min(nx, inner + 2));
        for (int k = 0; k < n; ++k) segment(yg + k, 0, inner - lag * k);
        int s = inner;
        if (progress == nullptr) {
          s = rebuild_vectors<P, decltype(v)::value>(image, stride, nx, yg, inner, nx - 1, res);
        } else {
          // Stretches of whole turns; the last row is done lag (n - 1)
          // columns behind the step reached.
          constexpr int stretch = 256;
          progress->publish(inner - lag * (n - 1));
          for (;;) {
            const int to = std::min(nx - 1, s + stretch);
            progress->wait(std::min(nx, to + lag + 1));
            const int reached = rebuild_vectors<P, decltype(v)::value>(image, stride, nx, yg, s, to, res);
            progress->publish(reached - lag * (n - 1));
            const bool last = reached < to || to == nx - 1;
            s = reached;
            if (last) break;
          }
          progress->wait(nx);
        }
        for (int k = 0; k < n; ++k) segment(yg + k, s - lag * k, nx);
        yg += n;
        return true;
      };
      if (vectors(std::integral_constant<int, 2>{}) || vectors(std::integral_constant<int, 1>{}))
        continue;
    }
    const int g = yg == 0 ? 1 : std::min(group, y1 - yg + 1);
    const int width = nx + S * (g - 1);
    // Steps with every row's pixel inside the image and not in its first or
    // last column: the common road.
    const int s_lo = g == group ? 1 + S * (group - 1) : width;
    const int s_hi = std::max(s_lo, nx - 1);
    steps(yg, g, 0, s_lo);
    if (s_lo < s_hi) {
      std::uint16_t* r0 = row_at(yg);
      std::uint16_t* r1 = row_at(yg + 1);
      std::uint16_t* r2 = row_at(yg + 2);
      std::uint16_t* r3 = row_at(yg + 3);
      const std::uint16_t* u0 = r0 - stride;
      const std::uint16_t* e0 = res[yg];
      const std::uint16_t* e1 = res[yg + 1];
      const std::uint16_t* e2 = res[yg + 2];
      const std::uint16_t* e3 = res[yg + 3];
      // Rows 0-2 keep their last three pixels (a the newest) for the row
      // below, so that no pixel just stored is read back; the rows go from
      // the bottom up so that each reads the values of the step before. The
      // row below reads c only for S = 2 (for S = 1 its b is the newest
      // pixel of the row above and its c the one before).
      unsigned a0 = r0[s_lo - 1], b0 = r0[s_lo - 2], c0 = r0[s_lo - 3];
      unsigned a1 = r1[s_lo - S - 1], b1 = r1[s_lo - S - 2], c1 = 0;
      unsigned a2 = r2[s_lo - 2 * S - 1], b2 = r2[s_lo - 2 * S - 2], c2 = 0;
      unsigned a3 = r3[s_lo - 3 * S - 1];
      if constexpr (S == 2) c1 = r1[s_lo - S - 3], c2 = r2[s_lo - 2 * S - 3];
      auto below = [](unsigned a, unsigned up_a, unsigned up_b, unsigned up_c) {
        if constexpr (P == 4) return predict_from<P>(a, up_b, up_c, up_a);
        else return predict_from<P>(a, up_a, up_b, 0);
      };
      for (int x = s_lo; x < s_hi; ++x) {
        a3 = store(below(a3, a2, b2, c2), e3[x - 3 * S]);
        r3[x - 3 * S] = static_cast<std::uint16_t>(a3);
        const unsigned n2 = store(below(a2, a1, b1, c1), e2[x - 2 * S]);
        r2[x - 2 * S] = static_cast<std::uint16_t>(n2);
        c2 = b2, b2 = a2, a2 = n2;
        const unsigned n1 = store(below(a1, a0, b0, c0), e1[x - S]);
        r1[x - S] = static_cast<std::uint16_t>(n1);
        c1 = b1, b1 = a1, a1 = n1;
        const unsigned n0 = store(predict_from<P>(a0, u0[x], u0[x - 1], u0[x + 1]), e0[x]);
        r0[x] = static_cast<std::uint16_t>(n0);
        c0 = b0, b0 = a0, a0 = n0;
      }
    }
    steps(yg, g, s_hi, width);
    yg += g;
  }
  if (progress != nullptr) progress->publish(nx);
}

// Bytes of the stream past a part's last piece that are read with it, for
// the codes its pieces decode past their ends; bytes a task reads at most.
constexpr std::size_t part_reach = 16384;
constexpr std::size_t read_bytes = std::size_t{1} << 18;
// Tasks rebuilding rows of predictors 2-4 in a round that also decodes:
// more take cores from the decoding and gain little.
constexpr int mid_rebuilders = 2;

// The parallel road, in a few rounds of work for the cores: each round
// reads a part of the pieces, decodes the part read in the round before
// and rebuilds the rows the rounds before made known (on one core for
// predictors 2-4, whose rows hang on each other), so that all three go on
// side by side. The stream's n bytes go into `stream` straight from the
// file; `complete` tells whether they all came. False when the sequential
// decoder must do the work: the image then holds at most rows that decoder
// gives the same.
bool decode_parallel(int fd, off_t at, std::size_t n, Bytes& stream, bool& complete,
                     const Decoder& dec, int min_symbol, int predictor, std::uint16_t* image,
                     int stride, int nx, int ny) {
  complete = false;
  const std::uint64_t total = 8 * static_cast<std::uint64_t>(n);
  const std::uint64_t piece_bits = static_cast<std::uint64_t>(
      piece_bits_wanted() > 0 ? piece_bits_wanted() : default_piece_bits);
  const std::uint64_t pieces_wanted = (total + piece_bits - 1) / piece_bits;
  if (row_block_threads() < 2 || pieces_wanted < 2 || pieces_wanted > (1u << 20)) return false;
  const int count = static_cast<int>(pieces_wanted);
  const std::size_t pixels = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  // Shares of twice what a piece holds on average.
  const std::size_t share =
      static_cast<std::size_t>(static_cast<double>(pixels) * static_cast<double>(piece_bits) /
                               static_cast<double>(total) * 2) +
      mark_values + 64;
  auto shares = std::make_unique_for_overwrite<std::uint16_t[]>(share * count);
  std::vector<Piece> pieces(static_cast<std::size_t>(count));
  // Parts of the pieces, in sixteenths: the first small so that the work
  // soon spreads; for predictors 2-4 parts of a quarter, so that the one
  // core rebuilding the rows of one is seldom left waiting, else the rest.
  const std::vector<int> sixteenths =
      predictor == 1 ? std::vector<int>{1, 16} : std::vector<int>{1, 4, 8, 12, 16};
  std::vector<int> cut{0};
  for (int q : sixteenths) cut.push_back(std::max(cut.back(), std::max(1, count * q / 16)));
  const int parts = static_cast<int>(cut.size()) - 1;
  // The bytes read with part p and those before it.
  auto part_end = [&](int p) {
    return p + 1 == parts ? n
                          : std::min(n, static_cast<std::size_t>(static_cast<std::uint64_t>(cut[p + 1]) *
                                                                 piece_bits / 8) +
                                            part_reach);
  };
  // Room for the marks and tail codes, taken here as for the residuals; a
  // short piece has fewer marks (a code takes at least one bit) and carries
  // on past its end for about its own length only, the walk decoding what
  // else it needs.
  const std::size_t marks = static_cast<std::size_t>(std::min<std::uint64_t>(max_marks, piece_bits + 1));
  const std::size_t tail = static_cast<std::size_t>(std::min<std::uint64_t>(tail_codes, piece_bits + 8));
  for (int k = 0, part = 0; k < count; ++k) {
    while (k >= cut[part + 1]) ++part;
    Piece& p = pieces[k];
    p.start = static_cast<std::uint64_t>(k) * piece_bits;
    p.stop = k + 1 == count ? total : p.start + piece_bits;
    p.values = shares.get() + static_cast<std::size_t>(k) * share;
    p.capacity = share;
    const std::size_t end = part_end(part);
    p.reach = end < n ? 8 * static_cast<std::uint64_t>(end) : total + 8 * stream_padding;
    p.tail_codes = tail;
    p.marks.reserve(marks + 1);
    p.tail.reserve(tail);
    p.tail_at.reserve(tail + 1);
  }
  std::uint8_t* bytes = stream.data.get();
  std::memset(bytes + n, 0, stream_padding);
  const Stream s{bytes, total, BitCursor(bytes, n), dec, min_symbol};
  Walk walk(pieces, s, pixels);

  // Rows whose residuals are known point at them; a row over the end of a
  // run points nowhere and has them gathered into its own place in the
  // image by the task that rebuilds it (from the run `spans` names).
  std::vector<const std::uint16_t*> rows(static_cast<std::size_t>(ny), nullptr);
  std::vector<std::size_t> spans(static_cast<std::size_t>(ny), 0);
  std::vector<std::uint16_t> first(predictor == 1 ? static_cast<std::size_t>(ny) : 0);
  int known = 0, rebuilt = 0, decoded = 0;
  std::size_t run = 0, read = 0;
  const std::size_t width = static_cast<std::size_t>(nx);
  auto know_rows = [&] {
    const std::vector<Run>& runs = walk.runs();
    const int ready = static_cast<int>(std::min<std::size_t>(walk.laid() / width, ny));
    for (int y = known; y < ready; ++y) {
      const std::size_t from = static_cast<std::size_t>(y) * width;
      while (runs[run].first + runs[run].count <= from) ++run;
      const Run& r = runs[run];
      if (from + width <= r.first + r.count) rows[y] = r.from + (from - r.first);
      else spans[y] = run;
    }
    if (predictor == 1 && ready > known) {
      // The rows were decoded on other cores: ask for all their first
      // residuals before waiting on any.
      auto first_of = [&](int y) {
        const Run& r = runs[spans[y]];
        return rows[y] != nullptr ? rows[y] : r.from + (static_cast<std::size_t>(y) * width - r.first);
      };
      for (int y = known; y < ready; ++y) __builtin_prefetch(first_of(y));
      unsigned v = known > 0 ? first[known - 1] : 0;
      for (int y = known; y < ready; ++y) first[y] = static_cast<std::uint16_t>(v += *first_of(y));
    }
    known = ready;
  };
  // By a rebuilding task, for its rows.
  auto gather = [&](int y0, int y1) {
    const std::vector<Run>& runs = walk.runs();
    for (int y = y0; y <= y1; ++y) {
      if (rows[y] != nullptr) continue;
      const std::size_t from = static_cast<std::size_t>(y) * width;
      std::uint16_t* to = image + static_cast<std::ptrdiff_t>(y) * stride;
      for (std::size_t k = spans[y], at = from; at < from + width; ++k) {
        const std::size_t in = at - runs[k].first;
        const std::size_t c = std::min(from + width - at, runs[k].count - in);
        std::memcpy(to + (at - from), runs[k].from + in, c * sizeof(std::uint16_t));
        at += c;
      }
      rows[y] = to;
    }
  };

  // Predictors 2-4: the rows of a round in groups taken in order by the
  // tasks that rebuild them, each group beside the one above it.
  const int max_groups = (ny + shared_group_rows - 1) / shared_group_rows;
  auto group_done = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(max_groups));
  std::atomic<int> next_group{0};
  int groups = 0;
  auto rebuild_groups = [&] {
    for (;;) {
      const int j = next_group.fetch_add(1, std::memory_order_relaxed);
      if (j >= groups) return;
      const int y0 = rebuilt + j * shared_group_rows;
      const int y1 = std::min(known - 1, y0 + shared_group_rows - 1);
      gather(y0, y1);
      RowProgress progress{j > 0 ? &group_done[j - 1] : nullptr, &group_done[j]};
      switch (predictor) {
        case 2: rebuild_rows<2>(image, stride, nx, y0, y1, rows.data(), &progress); break;
        case 3: rebuild_rows<3>(image, stride, nx, y0, y1, rows.data(), &progress); break;
        default: rebuild_rows<4>(image, stride, nx, y0, y1, rows.data(), &progress); break;
      }
    }
  };

  struct Task {
    // rebuild: rows of predictor 1; rebuild_groups: of the others.
    enum Kind { read_part, decode_block, rebuild, rebuild_groups } kind;
    std::size_t a, b;  // bytes [a, b), pieces [a, b], or rows [a, b]
  };
  std::vector<Task> tasks;
  const int row_block = row_block_rows(static_cast<std::size_t>(nx) * 4);
  for (int round = 0;; ++round) {
    // The long tasks first, as the cores take them in order.
    tasks.clear();
    const int part = round - 1;
    const bool decoding = part >= 0 && part < parts;
    if (rebuilt < known) {
      if (predictor == 1) {
        for (int y = rebuilt; y < known; y += row_block)
          tasks.push_back({Task::rebuild, static_cast<std::size_t>(y),
                           static_cast<std::size_t>(std::min(known, y + row_block) - 1)});
      } else {
        // Beside the decoding a few cores, else all of them.
        groups = (known - rebuilt + shared_group_rows - 1) / shared_group_rows;
        next_group.store(0, std::memory_order_relaxed);
        for (int j = 0; j < groups; ++j) group_done[j].store(0, std::memory_order_relaxed);
        const int rebuilders = std::min(groups, decoding ? mid_rebuilders : row_block_threads());
        for (int t = 0; t < rebuilders; ++t) tasks.push_back({Task::rebuild_groups, 0, 0});
      }
    }
    // The first read is alone: spread over the cores.
    const std::size_t to = round < parts ? part_end(round) : read;
    const std::size_t chunk =
        round == 0 ? std::max<std::size_t>(65536, to / static_cast<std::size_t>(row_block_threads()))
                   : read_bytes;
    for (std::size_t b = read; b < to; b += chunk)
      tasks.push_back({Task::read_part, b, std::min(to, b + chunk)});
    // The first part's pieces one to a task: the side-by-side lanes take
    // longer per task for more pieces done, and all else waits on these.
    if (decoding)
      for (int k = cut[part], w = part == 0 ? 1 : lanes; k < cut[part + 1]; k += w)
        tasks.push_back({Task::decode_block, static_cast<std::size_t>(k),
                         static_cast<std::size_t>(std::min(cut[part + 1], k + w) - 1)});
    // A part may hold no pieces (few pieces in all): the rounds go on past it.
    if (tasks.empty() && round > parts) break;
    const bool short_read = reduce_row_blocks<int>(
        0, static_cast<int>(tasks.size()) - 1, 1, 0,
        [&](int t0, int t1) {
          int failed = 0;
          for (int t = t0; t <= t1; ++t) {
            const Task& task = tasks[t];
            switch (task.kind) {
              case Task::read_part:
                for (std::size_t done = task.a; done < task.b;) {
                  const ssize_t got = pread(fd, bytes + done, task.b - done,
                                            at + static_cast<off_t>(done));
                  if (got < 0 && errno == EINTR) continue;
                  if (got <= 0) {
                    failed = 1;
                    break;
                  }
                  done += static_cast<std::size_t>(got);
                }
                break;
              case Task::decode_block:
                decode_pieces(pieces, static_cast<int>(task.a), static_cast<int>(task.b), s);
                break;
              case Task::rebuild_groups:
                rebuild_groups();
                break;
              case Task::rebuild: {
                const int y0 = static_cast<int>(task.a), y1 = static_cast<int>(task.b);
                gather(y0, y1);
                rebuild_first(image, stride, nx, y0, y1, rows.data(), first.data());
                break;
              }
            }
          }
          return failed;
        },
        [](int a, int b) { return a | b; }) != 0;
    if (short_read) return false;
    read = to;
    complete = read == n;
    if (part >= 0 && part < parts) decoded = cut[part + 1];
    rebuilt = known;
    const std::uint64_t reach = complete ? total + 8 * stream_padding : 8 * static_cast<std::uint64_t>(read);
    if (!walk.advance(decoded, reach)) return false;
    know_rows();
    if (decoded == count && walk.done() && known < ny) return false;
  }
  return rebuilt == ny;
}

// The header words a decode shows once it has succeeded.
struct HuffmanHeader {
  int predictor = 0, min_symbol = 0, max_symbol = 0;
};

void read_huffman(std::FILE* file, int xmaxdat, int ymaxdat, int& nx, int& ny,
                  std::uint16_t* image, HuffmanHeader& header, int& result) {
  if (xmaxdat < 1 || ymaxdat < 1) return void(result = 1);
  if (file == nullptr) return void(result = fio_huff_io);
  std::uint8_t head[24];
  if (std::fread(head, 1, sizeof head, file) != sizeof head)
    return void(result = fio_huff_bad_y_region);
  nx = get_be32(head);
  ny = get_be32(head + 4);
  const int predictor = get_be32(head + 12);
  const int min_symbol = get_be32(head + 16), max_symbol = get_be32(head + 20);
  header = {predictor, min_symbol, max_symbol};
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

  // The stream straight from the file on the cores where its size is known,
  // else read on to the end of the file.
  const off_t stream_at = ftello(file);
  struct stat info {};
  const std::int64_t size = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)
                                ? static_cast<std::int64_t>(info.st_size)
                                : -1;
  Bytes stream;
  if (stream_at >= 0 && size >= stream_at) {
    const std::size_t n = static_cast<std::size_t>(size - stream_at);
    stream = {std::make_unique_for_overwrite<std::uint8_t[]>(n + stream_padding), n};
    bool complete = false;
    const bool done = decode_parallel(fileno(file), stream_at, n, stream, complete, dec,
                                      min_symbol, predictor, image, xmaxdat, nx, ny);
    if (complete) {
      fseeko(file, 0, SEEK_END);
      if (done) return void(result = 0);
    } else {
      fseeko(file, stream_at, SEEK_SET);
      stream.size = std::fread(stream.data.get(), 1, n, file);
      std::memset(stream.data.get() + stream.size, 0, stream_padding);
    }
  } else {
    stream = read_rest(file);
  }
  const BitReader in(stream.data.get(), stream.size);
  switch (predictor) {
    case 1: result = decode_pixels<1>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    case 2: result = decode_pixels<2>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    case 3: result = decode_pixels<3>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
    default: result = decode_pixels<4>(in, dec, min_symbol, image, xmaxdat, nx, ny); break;
  }
}

}  // namespace

void fio_huffman_read(std::FILE* file, int xmaxdat, int ymaxdat, int& nx, int& ny,
                      std::uint16_t* image, int& result) {
  HuffmanHeader header;
  read_huffman(file, xmaxdat, ymaxdat, nx, ny, image, header, result);
  // A refused file shows nothing of its header: the refusal is its first word.
  if (result != 0) return;
  int said = st_good_value;  // written whatever the caller's status
  io_put(io_format("Image size = %i by %i pixels\n", nx, ny), said);
  io_put(io_format("predictor, min_symbol, max_symbol = %i %i %i\n", header.predictor,
                   header.min_symbol, header.max_symbol),
         said);
}

void fio_in_2di2c(int file_id, int xmaxdat, int ymaxdat, int& nx, int& ny, std::uint16_t* image,
                  int& result) {
  const bool input = file_id == fio_input_stream && io_file_in.open;
  fio_huffman_read(input ? io_file_in.file : nullptr, xmaxdat, ymaxdat, nx, ny, image, result);
}

void fio_huffman_piece_bits(std::int64_t bits) { piece_bits_wanted() = bits; }
