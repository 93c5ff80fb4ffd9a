// The Huffman coder of 16-bit images (fio_out_2di2c); the decoder is in
// huffman_coder.cpp.
#include "formats/codecs/huffman_coder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <thread>
#include <vector>

#include "formats/codecs/huffman_predictors.h"
#include "formats/codecs/stream_io.h"
#include "services/row_blocks.h"

namespace {

using namespace fio_huff;

void put_be32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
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
  // Entries without a code get none written: nothing of an earlier table
  // may stand in the file.
  for (int e = 0; e < entries; ++e) {
    lengths[e] = 0;
    codes[e] = 0;
    if (count[e] > 0) ++leaves;
  }
  if (leaves == 1) {
    for (int e = 0; e < entries; ++e)
      if (count[e] > 0) lengths[e] = 1, codes[e] = 0;
    return true;
  }
  // The live nodes by (count, entry), smallest first: the two smallest
  // taken, the first of equal counts first; the merged node keeps the
  // second's entry.
  using Node = std::pair<std::int64_t, int>;
  std::priority_queue<Node, std::vector<Node>, std::greater<Node>> heap;
  for (int e = 0; e < entries; ++e)
    if (live[e] > 0) heap.emplace(live[e], e);
  for (int merge = 0; merge < leaves - 1; ++merge) {
    const int s1 = heap.top().second;
    heap.pop();
    const int s2 = heap.top().second;
    heap.pop();
    pairs.emplace_back(s1, s2);
    live[s2] += live[s1];
    live[s1] = 0;
    heap.emplace(live[s2], s2);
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

}  // namespace

void fio_huffman_write(std::FILE* file, int mode, int predictor, int min_symbol, int max_symbol,
                       int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const std::uint16_t* image, int* lengths, int* codes,
                       int& result) {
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
  if (file == nullptr) return void(result = fio_huff_io);

  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  const std::uint16_t* first =
      image + static_cast<std::ptrdiff_t>(ystrelm - 1) * xmaxdat + (xstrelm - 1);
  const unsigned span = static_cast<unsigned>(max_symbol - min_symbol);

  // Statistics, also in mode 1: every symbol used must have a code there.
  // Rows split into blocks over the cores, each block's counts kept (with its
  // residuals too large for 16 bits last) so that its length in bits is known
  // before it is coded.
  const int block = row_block_rows(static_cast<std::size_t>(nx) * 2, 128 * 1024);
  const int blocks = (ny + block - 1) / block;
  std::vector<std::vector<std::int64_t>> parts(static_cast<std::size_t>(blocks));
  // Meanwhile, where the file ends here, one task takes room for the file
  // (where the file system allows) so that the writes only copy: for a file
  // in memory, taking its pages costs about as much as filling them. It
  // takes room a piece at a time until the statistics are done, up to the
  // image's own size, what is left over cut off at the end. Taking room
  // and writing hold the file one at a time, and the writes have to wait
  // for the statistics: the room taken later would cost more than the
  // writes save.
  const std::size_t head_bytes = 24 + 5 * static_cast<std::size_t>(entries);
  const off_t file_at = ftello(file);
  struct stat info {};
  const bool at_end = file_at >= 0 && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
                      info.st_size == file_at;
  const off_t room = static_cast<off_t>(head_bytes + 2 * static_cast<std::size_t>(nx) *
                                                          static_cast<std::size_t>(ny));
  off_t reserved = 0;
  std::atomic<int> counted{0};
  const int reserving = at_end ? 1 : 0;
  for_row_blocks(-reserving, blocks - 1, 1, [&](int k, int) {
    if (k < 0) {
      constexpr off_t piece = off_t{1} << 20;
      while (reserved < room && counted.load(std::memory_order_relaxed) < blocks) {
        const off_t n = std::min(piece, room - reserved);
        if (fallocate(fileno(file), 0, file_at + reserved, n) != 0) break;
        reserved += n;
      }
      return;
    }
    const int y0 = k * block, y1 = std::min(ny - 1, y0 + block - 1);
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
    parts[static_cast<std::size_t>(k)] = std::move(part);
    counted.fetch_add(1, std::memory_order_relaxed);
  });
  // A refusal leaves the file as it was.
  auto refuse = [&](int why) {
    if (reserved > 0) (void)ftruncate(fileno(file), file_at);
    result = why;
  };
  std::vector<std::int64_t> count(static_cast<std::size_t>(entries), 0);
  for (const auto& part : parts)
    for (int e = 0; e < entries; ++e) count[e] += part[e];
  if (mode == 0 && !build_code(count, lengths, codes)) return refuse(fio_huff_long_code);
  for (int e = 0; e < entries; ++e) {
    if (lengths[e] > 32 || lengths[e] < 0) return refuse(fio_huff_long_code);
    if (count[e] > 0 && lengths[e] == 0) return refuse(fio_huff_no_code);
  }

  // The blocks' places in the bit stream, from their counts.
  std::vector<std::int64_t> start(static_cast<std::size_t>(blocks) + 1, 0);
  for (int k = 0; k < blocks; ++k) {
    const std::vector<std::int64_t>& part = parts[k];
    std::int64_t bits = 16 * part[0] + 32 * part[entries];
    for (int e = 0; e < entries; ++e) bits += part[e] * lengths[e];
    start[k + 1] = start[k] + bits;
  }
  std::vector<std::uint8_t> header(head_bytes);
  const std::int32_t words[6] = {nx, ny, 16, predictor, min_symbol, max_symbol};
  for (int i = 0; i < 6; ++i) put_be32(&header[4 * i], static_cast<std::uint32_t>(words[i]));
  for (int e = 0; e < entries; ++e) {
    header[24 + e] = static_cast<std::uint8_t>(lengths[e]);
    put_be32(&header[24 + entries + 4 * e],
             lengths[e] > 0 ? static_cast<std::uint32_t>(codes[e]) : 0u);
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
  const bool long_escape_code = escape.length > 16;
  if (!long_escape_code) code[0] = {escape.bits << 16, escape.length + 16};
  // The escape the long way: its code, then 16 bits, or 16 bits of -32768
  // and 32 more.
  // The writer goes in and out by value, kept in registers where it is used.
  auto put_escape = [escape](SpanWriter out, int r) {
    out.put(escape.bits, static_cast<int>(escape.length));
    if (r >= -32767 && r <= 32767) {
      out.put(static_cast<std::uint32_t>(r) & 0xFFFF, 16);
    } else {
      out.put(0x8000u, 16);
      out.put(static_cast<std::uint32_t>(r), 32);
    }
    return out;
  };
  // Each block codes into a place of its own in one buffer (16 bytes more
  // than its completed bytes, for the writer's 8-byte stores), from its bit
  // offset in its first byte, its last byte when not completed kept aside.
  std::vector<std::size_t> place(static_cast<std::size_t>(blocks) + 1, 0);
  for (int k = 0; k < blocks; ++k)
    place[k + 1] = place[k] + static_cast<std::size_t>((start[k] % 8 + start[k + 1] - start[k]) / 8) + 16;
  auto coded = std::make_unique_for_overwrite<std::uint8_t[]>(place[blocks]);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(blocks), 0);
  auto code_block = [&](int k) {
    const int y0 = k * block, y1 = std::min(ny - 1, y0 + block - 1);
    SpanWriter writer(coded.get() + place[k], static_cast<int>(start[k] % 8));
    entry_rows(predictor, first, xmaxdat, nx, y0, y1, min_symbol, span,
               [&](const std::int32_t* res, const std::uint16_t* entry) {
                 // The writer and what the loop reads as locals: the stores
                 // of bytes could change anything reached by reference, for
                 // all the compiler knows.
                 SpanWriter out = writer;
                 const Code* const table = code.data();
                 const bool long_escape = long_escape_code;
                 const int n = nx;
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
                     out = put_escape(out, res[x]);
                 };
                 // Two codes at a time where both fit in one append.
                 int x = 0;
                 for (; x + 2 <= n; x += 2) {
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
                 if (x < n) one(x);
                 writer = out;
               });
    tail[k] = writer.tail();
  };
  // The file's bytes in order, the header first: each block's completed
  // bytes, the byte before them holding bits of earlier blocks (`pending`)
  // merged into the first, and at the end the last byte if not completed.
  std::uint8_t pending = 0;
  auto write_blocks = [&](int k0, int k1) {
    if (k0 == k1) return true;
    bool good = k0 > 0 || std::fwrite(header.data(), 1, head_bytes, file) == head_bytes;
    for (int k = k0; k < k1 && good; ++k) {
      std::uint8_t* bytes = coded.get() + place[k];
      const std::size_t completed = place[k + 1] - place[k] - 16;
      if (completed == 0) {
        pending |= tail[k];
        continue;
      }
      bytes[0] |= pending;
      good = std::fwrite(bytes, 1, completed, file) == completed;
      pending = tail[k];
    }
    if (good && k1 == blocks && start[blocks] % 8 != 0) good = std::fputc(pending, file) != EOF;
    return good;
  };
  // The blocks are coded on the cores in order, one task writing those
  // done in order (the writes hold the file one at a time), and coding the
  // block it waits for itself when no other task has taken it, so that one
  // thread can do it all. A block that throws stops the others and the
  // writer; the call throws it again.
  std::vector<std::atomic<bool>> ready(static_cast<std::size_t>(blocks));
  std::atomic<int> next{0};
  std::atomic<bool> thrown{false};
  auto code_next = [&] {
    const int k = next.fetch_add(1, std::memory_order_relaxed);
    if (k >= blocks) return false;
    try {
      code_block(k);
    } catch (...) {
      thrown.store(true, std::memory_order_relaxed);
      next.store(blocks, std::memory_order_relaxed);
      throw;
    }
    ready[k].store(true, std::memory_order_release);
    return true;
  };
  const std::size_t size = head_bytes + static_cast<std::size_t>((start[blocks] + 7) / 8);
  const int tasks = std::clamp(row_block_threads(), 1, blocks);
  bool good = reduce_row_blocks<int>(
                  0, tasks - 1, 1, 0,
                  [&](int t, int) {
                    if (t > 0) {
                      while (code_next()) {
                      }
                      return 0;
                    }
                    for (int written = 0; written < blocks;) {
                      if (thrown.load(std::memory_order_relaxed)) return 1;
                      int to = written;
                      while (to < blocks && ready[to].load(std::memory_order_acquire)) ++to;
                      if (to > written) {
                        if (!write_blocks(written, to)) {
                          next.store(blocks, std::memory_order_relaxed);
                          return 1;
                        }
                        written = to;
                      } else if (next.load(std::memory_order_relaxed) > written || !code_next()) {
                        std::this_thread::yield();
                      }
                    }
                    return 0;
                  },
                  [](int a, int b) { return a | b; }) == 0;
  if (good && reserved > static_cast<off_t>(size))
    good = std::fflush(file) == 0 && ftruncate(fileno(file), file_at + static_cast<off_t>(size)) == 0;
  result = good ? 0 : fio_huff_io;
}

void fio_out_2di2c(int file_id, int mode, int predictor, int min_symbol, int max_symbol,
                   int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const std::uint16_t* image, int* lengths, int* codes,
                   int& result) {
  const bool output = file_id == fio_output_stream && io_file_out.open;
  fio_huffman_write(output ? io_file_out.file : nullptr, mode, predictor, min_symbol, max_symbol,
                    xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, image, lengths, codes,
                    result);
}
