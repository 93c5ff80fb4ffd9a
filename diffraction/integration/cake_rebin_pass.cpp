// The re-binning pass of the cake kernel: the values of a call shared over
// the bins from the kept geometry.
//
// The sums are accumulated in double: a bin of a large image gathers up to
// millions of pixel fractions, which in single precision would keep only a
// few digits and would depend on the order of the additions; in double the
// fixed block order gives the same bits on any number of threads, and
// rounding to the 4-byte result happens once per bin.
//
// A block's pixels go a chunk at a time: the shares of the chunk are worked
// out eight pixels at a time where the processor offers it, without a
// branch, then added to the sums pixel by pixel in the block's order, each
// usual pixel as three additions to the three bins from its first. Every
// bin so gets the very additions, in the very order, of one plain pass.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "services/row_blocks.h"

namespace vso_cake_detail {

namespace {

// One pixel's shares; the lanes below run the same operations eight at a
// time. bin_of(x) is trunc(x) + 1 of x held to -1..Nr.
inline void share_lane(float s, float e, float in, const float* p, float bins, int nr,
                       ChunkShares& out, int m) {
  const float value = p != nullptr ? in / *p : in;
  const float r = 1.0f / (e - s);
  const int i1 = static_cast<int>(std::max(-1.0f, std::min(s, bins))) + 1;
  const int i2 = static_cast<int>(std::max(-1.0f, std::min(e, bins))) + 1;
  const int n = i2 - i1;
  const float k = static_cast<float>(i1);
  const float a = (k - s) * r, b = (e - k) * r, c = (e - (k + 1.0f)) * r;
  const float f0 = a < 1.0f ? a : 1.0f;
  const float f1 = n == 1 ? (b < 1.0f ? b : 1.0f) : n == 2 ? (r < 1.0f ? r : 1.0f) : 0.0f;
  const float f2 = n == 2 ? (c < 1.0f ? c : 1.0f) : 0.0f;
  out.value[m] = value;
  out.f0[m] = f0;
  out.f1[m] = f1;
  out.f2[m] = f2;
  out.d0[m] = f0 > 0.0f ? double(value * f0) : 0.0;
  out.d1[m] = f1 > 0.0f ? double(value * f1) : 0.0;
  out.d2[m] = f2 > 0.0f ? double(value * f2) : 0.0;
  out.i1[m] = i1;
  if (out.road[m] == whole) out.index[m] += i1;
  if (!(i1 >= 1 && i2 <= nr && n <= 2)) out.road[m] |= whole_general;
}

void chunk_shares_plain(const float* lo, const float* hi, const float* in, const float* divisor,
                        int count, int nr, ChunkShares& out) {
  const float bins = static_cast<float>(nr);
  for (int m = 0; m < count; ++m)
    share_lane(lo[m], hi[m], in[m], divisor != nullptr ? divisor + m : nullptr, bins, nr, out, m);
}

#if defined(__x86_64__)
// value x part where the part is above 0, else +0, into eight doubles.
__attribute__((target("avx2"))) inline void store_shares(__m256 value, __m256 part,
                                                         double* out) {
  const __m256 keep = _mm256_cmp_ps(part, _mm256_setzero_ps(), _CMP_GT_OQ);
  const __m256 share = _mm256_and_ps(_mm256_mul_ps(value, part), keep);
  _mm256_store_pd(out, _mm256_cvtps_pd(_mm256_castps256_ps128(share)));
  _mm256_store_pd(out + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(share, 1)));
}

// share_lane eight pixels at a time (the chunk's arrays are aligned; the
// pixels' terms need not be).
__attribute__((target("avx2"))) void chunk_shares_avx2(const float* lo, const float* hi,
                                                       const float* in, const float* divisor,
                                                       int count, int nr, ChunkShares& out) {
  const float bins = static_cast<float>(nr);
  const __m256 one = _mm256_set1_ps(1.0f), low = _mm256_set1_ps(-1.0f);
  const __m256 top = _mm256_set1_ps(bins);
  const __m256i ione = _mm256_set1_epi32(1), itwo = _mm256_set1_epi32(2);
  const __m256i inr = _mm256_set1_epi32(nr), izero = _mm256_setzero_si256();
  int m = 0;
  for (; m + 8 <= count; m += 8) {
    const __m256 s = _mm256_loadu_ps(lo + m), e = _mm256_loadu_ps(hi + m);
    __m256 v = _mm256_loadu_ps(in + m);
    if (divisor != nullptr) v = _mm256_div_ps(v, _mm256_loadu_ps(divisor + m));
    const __m256 r = _mm256_div_ps(one, _mm256_sub_ps(e, s));
    const __m256 sc = _mm256_max_ps(_mm256_min_ps(s, top), low);
    const __m256 ec = _mm256_max_ps(_mm256_min_ps(e, top), low);
    const __m256i i1 = _mm256_add_epi32(_mm256_cvttps_epi32(sc), ione);
    const __m256i i2 = _mm256_add_epi32(_mm256_cvttps_epi32(ec), ione);
    const __m256i n = _mm256_sub_epi32(i2, i1);
    const __m256 k = _mm256_cvtepi32_ps(i1);
    const __m256 a = _mm256_mul_ps(_mm256_sub_ps(k, s), r);
    const __m256 b = _mm256_mul_ps(_mm256_sub_ps(e, k), r);
    const __m256 c = _mm256_mul_ps(_mm256_sub_ps(e, _mm256_add_ps(k, one)), r);
    const __m256 n1 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(n, ione));
    const __m256 n2 = _mm256_castsi256_ps(_mm256_cmpeq_epi32(n, itwo));
    const __m256 f0 = _mm256_min_ps(a, one);
    const __m256 f1 = _mm256_blendv_ps(_mm256_and_ps(n2, _mm256_min_ps(r, one)),
                                       _mm256_min_ps(b, one), n1);
    const __m256 f2 = _mm256_and_ps(n2, _mm256_min_ps(c, one));
    const __m256i outside = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(ione, i1), _mm256_cmpgt_epi32(i2, inr)),
        _mm256_cmpgt_epi32(n, itwo));
    __m256i* road = reinterpret_cast<__m256i*>(out.road + m);
    __m256i* index = reinterpret_cast<__m256i*>(out.index + m);
    const __m256i was = _mm256_load_si256(road);
    const __m256i is_whole = _mm256_cmpeq_epi32(was, izero);
    _mm256_store_si256(index,
                       _mm256_add_epi32(_mm256_load_si256(index), _mm256_and_si256(is_whole, i1)));
    _mm256_store_si256(road, _mm256_or_si256(was, _mm256_and_si256(outside, itwo)));
    _mm256_store_ps(out.value + m, v);
    _mm256_store_ps(out.f0 + m, f0);
    _mm256_store_ps(out.f1 + m, f1);
    _mm256_store_ps(out.f2 + m, f2);
    store_shares(v, f0, out.d0 + m);
    store_shares(v, f1, out.d1 + m);
    store_shares(v, f2, out.d2 + m);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.i1 + m), i1);
  }
  for (; m < count; ++m)
    share_lane(lo[m], hi[m], in[m], divisor != nullptr ? divisor + m : nullptr, bins, nr, out, m);
}
#endif

// The build of the shares the processor offers, chosen once.
using SharesRoutine = void (*)(const float*, const float*, const float*, const float*, int, int,
                               ChunkShares&);
SharesRoutine shares_routine() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return chunk_shares_avx2;
#endif
  return chunk_shares_plain;
}
const SharesRoutine shares_of_chunk = shares_routine();

}  // namespace

void chunk_shares(const float* lo, const float* hi, const float* in, const float* divisor,
                  int count, int nr, ChunkShares& out) {
  shares_of_chunk(lo, hi, in, divisor, count, nr, out);
}

namespace {

// The azimuthal parts of a chunk's split pixels, from their extents
// (s2, e2 in turn): the first bin j1 = bin_of(s2), the parts
// min(1, (j1 - s2) / w2) and min(1, (e2 - j1) / w2) of bins j1 and j1 + 1,
// as vso_bin_part gives them, and whether the extent lies over exactly
// those two bins of the scan.
struct SplitParts {
  alignas(32) float fa0[chunk];
  alignas(32) float fa1[chunk];
  alignas(32) std::int32_t j1[chunk];
  alignas(32) std::int32_t usual[chunk];
};

inline void split_lane(float s2, float e2, float bins, int na, SplitParts& out, int t) {
  const int j1 = static_cast<int>(std::max(-1.0f, std::min(s2, bins))) + 1;
  const int j2 = static_cast<int>(std::max(-1.0f, std::min(e2, bins))) + 1;
  const float r2 = 1.0f / (e2 - s2);
  const float k = static_cast<float>(j1);
  const float a = (k - s2) * r2, b = (e2 - k) * r2;
  out.fa0[t] = a < 1.0f ? a : 1.0f;
  out.fa1[t] = b < 1.0f ? b : 1.0f;
  out.j1[t] = j1;
  out.usual[t] = j1 >= 1 && j2 == j1 + 1 && j2 <= na ? 1 : 0;
}

void split_parts_plain(const float* az, int count, int na, SplitParts& out) {
  const float bins = static_cast<float>(na);
  for (int t = 0; t < count; ++t) split_lane(az[2 * t], az[2 * t + 1], bins, na, out, t);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void split_parts_avx2(const float* az, int count, int na,
                                                      SplitParts& out) {
  const float bins = static_cast<float>(na);
  const __m256 one = _mm256_set1_ps(1.0f), low = _mm256_set1_ps(-1.0f);
  const __m256 top = _mm256_set1_ps(bins);
  const __m256i ione = _mm256_set1_epi32(1), ina = _mm256_set1_epi32(na);
  int t = 0;
  for (; t + 8 <= count; t += 8) {
    // Eight (s2, e2) pairs apart into the eight s2 and the eight e2.
    const __m256 a = _mm256_loadu_ps(az + 2 * t), b = _mm256_loadu_ps(az + 2 * t + 8);
    const __m256 s = _mm256_castpd_ps(
        _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0x88)), 0xd8));
    const __m256 e = _mm256_castpd_ps(
        _mm256_permute4x64_pd(_mm256_castps_pd(_mm256_shuffle_ps(a, b, 0xdd)), 0xd8));
    const __m256i j1 = _mm256_add_epi32(
        _mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(s, top), low)), ione);
    const __m256i j2 = _mm256_add_epi32(
        _mm256_cvttps_epi32(_mm256_max_ps(_mm256_min_ps(e, top), low)), ione);
    const __m256 r2 = _mm256_div_ps(one, _mm256_sub_ps(e, s));
    const __m256 k = _mm256_cvtepi32_ps(j1);
    const __m256 fa0 = _mm256_min_ps(_mm256_mul_ps(_mm256_sub_ps(k, s), r2), one);
    const __m256 fa1 = _mm256_min_ps(_mm256_mul_ps(_mm256_sub_ps(e, k), r2), one);
    const __m256i good = _mm256_andnot_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(ione, j1), _mm256_cmpgt_epi32(j2, ina)),
        _mm256_cmpeq_epi32(j2, _mm256_add_epi32(j1, ione)));
    _mm256_store_ps(out.fa0 + t, fa0);
    _mm256_store_ps(out.fa1 + t, fa1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.j1 + t), j1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(out.usual + t), _mm256_and_si256(good, ione));
  }
  for (; t < count; ++t) split_lane(az[2 * t], az[2 * t + 1], bins, na, out, t);
}
#endif

using SplitRoutine = void (*)(const float*, int, int, SplitParts&);
SplitRoutine split_routine() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return split_parts_avx2;
#endif
  return split_parts_plain;
}
const SplitRoutine split_parts = split_routine();

// The pixels of one block taken a chunk at a time; adding a pixel is then a
// few loads and stores. The additions of one block keep the order of one
// pass over its pixels.
class BlockShares {
 public:
  BlockShares(CakeBlock& b, const float* data, bool polarisation, int nr, int na)
      : b_(b), data_(data), divisor_(polarisation ? b.divisor : nullptr), nr_(nr), na_(na),
        stride_(b.ihi - b.ilo + 1), pixels_(b.ihi < b.ilo ? 0 : static_cast<int>(b.pixels)),
        azimuthal_(b.azimuthal.data()), sums_(b.sums.data()),
        wsums_(b.weight_sums.empty() ? nullptr : b.weight_sums.data()) {}

  // The next chunk; its pixel count, 0 when the block is done.
  int next() {
    m0_ += count_;
    count_ = std::min(chunk, pixels_ - m0_);
    if (count_ <= 0) return count_ = 0;
    const float* values = walk_runs();
    chunk_shares(b_.lo + m0_, b_.hi + m0_, values, divisor_ != nullptr ? divisor_ + m0_ : nullptr,
                 count_, nr_, s_);
    plan_splits();
    return count_;
  }

  // Adds pixel m of the chunk.
  template <bool weights>
  [[gnu::always_inline]] inline void add(int m) {
    const std::int32_t road = s_.road[m];
    if (road == whole) [[likely]] {
      double* bin = sums_ + s_.index[m];
      bin[0] += s_.d0[m];
      bin[1] += s_.d1[m];
      bin[2] += s_.d2[m];
      if constexpr (weights) {
        double* w = wsums_ + s_.index[m];
        w[0] += weight_of(s_.f0[m]);
        w[1] += weight_of(s_.f1[m]);
        w[2] += weight_of(s_.f2[m]);
      }
    } else if (road == split) {
      add_split<weights>(m);
    } else {
      add_general<weights>(m);
    }
  }

 private:
  // Walks the runs over the chunk: its values in their order (in place
  // when the chunk lies in one run), each pixel's road as far as the runs
  // tell it and its index (see ChunkShares).
  const float* walk_runs() {
    const CakeRun& first = b_.runs[cursor_.run];
    const float* start = data_ + first.offset + cursor_.n;
    const bool in_place = first.whole + first.split - cursor_.n >= count_;
    splits_ = 0;
    for (int m = 0; m < count_;) {
      const CakeRun& run = b_.runs[cursor_.run];
      const float* in = data_ + run.offset + cursor_.n;
      const bool is_whole = cursor_.n < run.whole;
      const int left = is_whole ? run.whole - cursor_.n : run.whole + run.split - cursor_.n;
      const int take = std::min(left, count_ - m);
      if (!in_place)
        for (int k = 0; k < take; ++k) values_[m + k] = in[k];
      if (is_whole) {
        const auto zero =
            static_cast<std::int32_t>((run.column - b_.jlo) * stride_ - (b_.ilo + 1));
        for (int k = m; k < m + take; ++k) {
          s_.road[k] = whole;
          s_.index[k] = zero;
        }
      } else {
        for (int k = m; k < m + take; ++k, azimuth_at_ += 2) {
          s_.road[k] = split;
          s_.index[k] = azimuth_at_;
          split_at_[splits_++] = k;
        }
      }
      m += take;
      cursor_.n += take;
      if (cursor_.n == run.whole + run.split) {
        cursor_.n = 0;
        ++cursor_.run;
      }
    }
    return in_place ? start : values_;
  }

  // A split pixel over exactly two azimuth bins j1 and j1 + 1 with a usual
  // radial extent takes the parts min(1, (j1 - s2) / w2) and
  // min(1, (e2 - j1) / w2) of its azimuthal extent, as vso_bin_part gives
  // them, and the index of its first bin in bin j1; the others go the
  // general road.
  void plan_splits() {
    if (splits_ == 0) return;
    const std::int32_t az0 = s_.index[split_at_[0]];
    split_parts(azimuthal_ + az0, splits_, na_, split_);
    for (int t = 0; t < splits_; ++t) {
      const int m = split_at_[t];
      const bool usual = s_.road[m] == split && split_.usual[t] != 0;
      part0_[m] = split_.fa0[t];
      part1_[m] = split_.fa1[t];
      s_.road[m] = usual ? split : split_general;
      if (usual)
        s_.index[m] = static_cast<std::int32_t>((split_.j1[t] - 1 - b_.jlo) * stride_ -
                                                (b_.ilo + 1)) +
                      s_.i1[m];
    }
  }

  // The parts of a split pixel are the products of the radial and the
  // azimuthal ones, as spread_2d has them.
  template <bool weights>
  void add_split(int m) {
    const float value = s_.value[m];
    const float fr[3] = {s_.f0[m], s_.f1[m], s_.f2[m]};
    const float fa[2] = {part0_[m], part1_[m]};
    std::ptrdiff_t at = s_.index[m];
    for (int j = 0; j < 2; ++j, at += stride_) {
      double* bin = sums_ + at;
      double* w = weights ? wsums_ + at : nullptr;
      for (int i = 0; i < 3; ++i) {
        const float f = fr[i] * fa[j];
        bin[i] += part_of(value, f);
        if constexpr (weights) w[i] += weight_of(f);
      }
    }
  }

  template <bool weights>
  [[gnu::noinline]] void add_general(int m) {
    const float value = s_.value[m];
    const float lo = b_.lo[m0_ + m], hi = b_.hi[m0_ + m];
    if (s_.road[m] == whole_general) {
      // The index is that of bin i1; bin 1 of its azimuth bin lies before it.
      const std::ptrdiff_t row = s_.index[m] - s_.i1[m] + (b_.ilo + 1);
      spread<weights>(sums_ + row, weights ? wsums_ + row : nullptr, b_.ilo, value, lo, hi, nr_);
      return;
    }
    const float* az = azimuthal_ + s_.index[m];
    spread_2d<weights>(sums_, wsums_, stride_, b_.ilo, b_.jlo, value, lo, hi, az[0], az[1], nr_,
                       na_);
  }

  struct RunCursor {
    std::size_t run = 0;
    int n = 0;  // pixels of the run before the next one
  };

  CakeBlock& b_;
  const float* data_;
  const float* divisor_;
  int nr_, na_;
  std::ptrdiff_t stride_;
  int pixels_;
  const float* azimuthal_;
  double* sums_;
  double* wsums_;
  std::int32_t azimuth_at_ = 0;
  int m0_ = 0, count_ = 0;
  RunCursor cursor_;
  ChunkShares s_;
  alignas(32) float values_[chunk];
  float part0_[chunk], part1_[chunk];
  int split_at_[chunk];  // the chunk's split pixels
  int splits_ = 0;
  SplitParts split_;
};

// Shares the pixels' values over the sums of `count` blocks (one or two)
// side by side, pixel by pixel in turn: the additions of each block come
// one after another, so those of two blocks overlap. With `weights`, the
// fractions over the weight sums too.
template <bool weights>
void spread_blocks(CakeBlock* blocks, int count, const float* data, bool polarisation, int nr,
                   int na) {
  for (int k = 0; k < count; ++k) std::fill(blocks[k].sums.begin(), blocks[k].sums.end(), 0.0);
  if (count == 1) {
    BlockShares a(blocks[0], data, polarisation, nr, na);
    for (int n = a.next(); n > 0; n = a.next())
      for (int m = 0; m < n; ++m) a.template add<weights>(m);
    return;
  }
  BlockShares a(blocks[0], data, polarisation, nr, na), b(blocks[1], data, polarisation, nr, na);
  int left_a = a.next(), left_b = b.next();
  while (left_a > 0 || left_b > 0) {
    const int both = std::min(left_a, left_b);
    for (int m = 0; m < both; ++m) {
      a.template add<weights>(m);
      b.template add<weights>(m);
    }
    for (int m = both; m < left_a; ++m) a.template add<weights>(m);
    for (int m = both; m < left_b; ++m) b.template add<weights>(m);
    if (left_a > 0) left_a = a.next();
    if (left_b > 0) left_b = b.next();
  }
}

// Adds the blocks' sums bin by bin in block order, one azimuth bin at a
// time, and hands each row of totals (nr bins) to finish(j - 1, row);
// azimuth bins split over the cores.
void add_blocks(const CakeCache& cache, std::vector<double> CakeBlock::*sums, int nr, int na,
                const RowSink& finish) {
  const int rows_per = std::max(1, 4096 / nr);
  // A row of totals for each group of rows, taken before any is handed on.
  std::vector<double> rows(static_cast<std::size_t>((na + rows_per - 1) / rows_per) * nr);
  for_row_blocks(0, na - 1, rows_per, [&](int j0, int j1) {
    double* out = rows.data() + static_cast<std::ptrdiff_t>(j0 / rows_per) * nr;
    for (int j = j0; j <= j1; ++j) {
      std::fill(out, out + nr, 0.0);
      for (const CakeBlock& b : cache.blocks) {
        if (j < b.jlo || j > b.jhi) continue;
        const std::ptrdiff_t stride = b.ihi - b.ilo + 1;
        const double* in = (b.*sums).data() + (j - b.jlo) * stride;
        for (int i = b.ilo; i <= b.ihi; ++i) out[i] += in[i - b.ilo];
      }
      finish(j, static_cast<const double*>(out));
    }
  });
}

}  // namespace

void rebin(CakeCache& cache, const float* data, bool polarisation, bool spread,
           const RowSink& finish) {
  const int count = static_cast<int>(cache.blocks.size());
  const int nr = cache.key.num_radial, na = cache.key.num_azimuthal;
  const bool weigh = !cache.weighed;
  // Blocks go two at a time while there are more than the threads and
  // their sums are small enough for both to stay in the cache (a scan's,
  // not a cake's), one at a time otherwise; the sums are the same either
  // way.
  std::size_t largest = 0;
  for (const CakeBlock& b : cache.blocks) largest = std::max(largest, b.sums.size());
  constexpr std::size_t small_sums = 16384;  // 128 KB
  const int together = count > row_block_threads() && largest <= small_sums ? 2 : 1;
  const int groups = (count + together - 1) / together;
  if (spread) for_row_blocks(0, groups - 1, 1, [&](int g0, int g1) {
    for (int g = g0; g <= g1; ++g) {
      const int k = g * together, n = std::min(together, count - k);
      CakeBlock* first = cache.blocks.data() + k;
      if (weigh) {
        for (int i = 0; i < n; ++i) first[i].weight_sums.assign(first[i].sums.size(), 0.0);
        spread_blocks<true>(first, n, data, polarisation, nr, na);
      } else {
        spread_blocks<false>(first, n, data, polarisation, nr, na);
      }
    }
  });
  if (weigh) {
    add_blocks(cache, &CakeBlock::weight_sums, nr, na, [&](int j, const double* row) {
      std::copy(row, row + nr, cache.weights.begin() + static_cast<std::ptrdiff_t>(j) * nr);
    });
    for (CakeBlock& b : cache.blocks) std::vector<double>().swap(b.weight_sums);
    cache.weighed = true;
  }
  add_blocks(cache, &CakeBlock::sums, nr, na, finish);
}

}  // namespace vso_cake_detail
