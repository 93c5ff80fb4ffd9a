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
// out together (cake_bin_shares.cpp), then added to the sums pixel by pixel
// in the block's order, each usual pixel as three additions to the three
// bins from its first (two where no pixel of the chunk has a part in a
// third bin: the third would add +0, which changes no sum). Every bin so
// gets the very additions, in the very order, of one plain pass over the
// pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "services/row_blocks.h"

namespace vso_cake_detail {

namespace {

// The pixels of one block taken a chunk at a time, the chunk cut where its
// runs change from whole to split pixels or from one run to the next: each
// stretch of whole pixels is then a loop of two or three additions a pixel
// from one known row of the sums, with nothing asked of the pixel but its
// first bin. The additions of one block keep the order of one pass over its
// pixels.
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
    az0_ += 2 * splits_;
    count_ = std::min(chunk, pixels_ - m0_);
    if (count_ <= 0) return count_ = 0;
    const float* values = walk_runs();
    usual_ = chunk_shares_fresh(b_.lo + m0_, b_.hi + m0_, values,
                                divisor_ != nullptr ? divisor_ + m0_ : nullptr, count_, nr_, s_);
    plan_splits();
    return count_;
  }

  // Adds the pixels of the chunk.
  template <bool weights>
  void add_all() {
    // Where no pixel of the chunk reaches a third bin (the bins wider than
    // the pixels), each adds two parts.
    if (usual_ && !s_.third)
      add_stretches<weights, false, false>();
    else if (usual_)
      add_stretches<weights, false, true>();
    else
      add_stretches<weights, true, true>();
  }

  // Adds the pixels of the two blocks' chunks in turn, pixel by pixel, so
  // that the additions of the two overlap; then the rest of the longer.
  template <bool weights>
  static void add_both(BlockShares& a, BlockShares& b) {
    int ka = 0, kb = 0, m = 0;
    const int both = std::min(a.count_, b.count_);
    while (m < both) {
      const Stretch& sa = a.stretches_[ka];
      const Stretch& sb = b.stretches_[kb];
      const int end = std::min(std::min(sa.m1, sb.m1), both);
      if (!sa.split && !sb.split && a.usual_ && b.usual_) {
        for (; m < end; ++m) {
          a.add_whole<weights>(sa, m);
          b.add_whole<weights>(sb, m);
        }
      } else {
        for (; m < end; ++m) {
          a.add_pixel<weights>(sa, m);
          b.add_pixel<weights>(sb, m);
        }
      }
      ka += m == sa.m1;
      kb += m == sb.m1;
    }
    if (a.count_ > both) a.add_from<weights>(ka, both);
    if (b.count_ > both) b.add_from<weights>(kb, both);
  }

 private:
  // The chunk's pixels m0 .. m1 - 1 of one run, all whole or all split:
  // for whole ones `base` is the index of bin 0 of their azimuth bin in the
  // sums (bin i lies at base + i), for split ones the place of the first
  // among the chunk's split pixels.
  struct Stretch {
    int m0, m1;
    std::int32_t base;
    bool split;
  };

  // Walks the runs over the chunk: its values in their order (in place
  // while the runs follow one another in the data, as along a row and from
  // the end of one row to the next) and its stretches.
  const float* walk_runs() {
    const CakeRun& first = b_.runs[cursor_.run];
    const float* start = data_ + first.offset + cursor_.n;
    bool in_place = true;
    splits_ = 0;
    stretch_count_ = 0;
    for (int m = 0; m < count_;) {
      const CakeRun& run = b_.runs[cursor_.run];
      const float* in = data_ + run.offset + cursor_.n;
      const bool is_whole = cursor_.n < run.whole;
      const int left = is_whole ? run.whole - cursor_.n : run.whole + run.split - cursor_.n;
      const int take = std::min(left, count_ - m);
      if (in_place && in != start + m) {
        std::copy(start, start + m, values_);
        in_place = false;
      }
      if (!in_place) std::copy(in, in + take, values_ + m);
      Stretch& st = stretches_[stretch_count_++];
      st.m0 = m;
      st.m1 = m + take;
      st.split = !is_whole;
      if (is_whole) {
        st.base = static_cast<std::int32_t>((run.column - b_.jlo) * stride_ - (b_.ilo + 1));
      } else {
        st.base = splits_;
        splits_ += take;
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
  // them; the others go the general road.
  void plan_splits() {
    if (splits_ == 0) return;
    split_parts(azimuthal_ + az0_, splits_, na_, split_);
  }

  // The index of split pixel m's (t-th of the chunk's) first bin in bin j1.
  std::ptrdiff_t split_at(int m, int t) const {
    return (split_.j1[t] - 1 - b_.jlo) * stride_ - (b_.ilo + 1) + s_.i1[m];
  }

  template <bool weights, bool checked, bool third>
  void add_stretches() {
    for (int k = 0; k < stretch_count_; ++k) {
      const Stretch st = stretches_[k];
      if (!st.split) {
        for (int m = st.m0; m < st.m1; ++m) {
          if (checked && s_.road[m] != whole) [[unlikely]] {
            add_general<weights>(st, m);
            continue;
          }
          add_whole<weights, third>(st, m);
        }
      } else {
        for (int m = st.m0; m < st.m1; ++m) add_split_pixel<weights, third>(st, m);
      }
    }
  }

  // The chunk's pixels from m on, m in stretch k.
  template <bool weights>
  void add_from(int k, int m) {
    for (; k < stretch_count_; ++k) {
      const Stretch& st = stretches_[k];
      for (m = std::max(m, st.m0); m < st.m1; ++m) add_pixel<weights>(st, m);
    }
  }

  // One pixel of a stretch, whichever its kind.
  template <bool weights>
  [[gnu::always_inline]] inline void add_pixel(const Stretch& st, int m) {
    if (st.split) return add_split_pixel<weights>(st, m);
    if (s_.road[m] != whole) [[unlikely]]
      return add_general<weights>(st, m);
    add_whole<weights>(st, m);
  }

  // A whole pixel of a usual radial extent; without a third part, its
  // +0 there is not added.
  template <bool weights, bool third = true>
  [[gnu::always_inline]] inline void add_whole(const Stretch& st, int m) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(st.base) + s_.i1[m];
    double* bin = sums_ + at;
    bin[0] += s_.d0[m];
    bin[1] += s_.d1[m];
    if constexpr (third) bin[2] += s_.d2[m];
    if constexpr (weights) {
      double* w = wsums_ + at;
      w[0] += weight_of(s_.f0[m]);
      w[1] += weight_of(s_.f1[m]);
      if constexpr (third) w[2] += weight_of(s_.f2[m]);
    }
  }

  template <bool weights, bool third = true>
  [[gnu::always_inline]] inline void add_split_pixel(const Stretch& st, int m) {
    const int t = st.base + (m - st.m0);
    if (split_.usual[t] != 0 && s_.road[m] == whole) [[likely]]
      add_split<weights, third>(m, t);
    else
      add_general<weights>(st, m);
  }

  // The parts of a split pixel are the products of the radial and the
  // azimuthal ones, as spread_2d has them; without a third radial part, two
  // of the six are +0.
  template <bool weights, bool third>
  void add_split(int m, int t) {
#if defined(__x86_64__)
    if constexpr (!weights && !third) return add_split_four(m, t);
#endif
    const float value = s_.value[m];
    const float fr[3] = {s_.f0[m], s_.f1[m], s_.f2[m]};
    const float fa[2] = {split_.fa0[t], split_.fa1[t]};
    std::ptrdiff_t at = split_at(m, t);
    for (int j = 0; j < 2; ++j, at += stride_) {
      double* bin = sums_ + at;
      double* w = weights ? wsums_ + at : nullptr;
      for (int i = 0; i < (third ? 3 : 2); ++i) {
        const float f = fr[i] * fa[j];
        bin[i] += part_of(value, f);
        if constexpr (weights) w[i] += weight_of(f);
      }
    }
  }

#if defined(__x86_64__)
  // add_split's four parts of two radial by two azimuthal bins worked out
  // side by side (the products, shares and their masks each in one
  // instruction, as part_of has them lane by lane), then added one bin at a
  // time in add_split's order.
  [[gnu::always_inline]] inline void add_split_four(int m, int t) {
    const __m128 fr = _mm_setr_ps(s_.f0[m], s_.f1[m], s_.f0[m], s_.f1[m]);
    const __m128 fa = _mm_setr_ps(split_.fa0[t], split_.fa0[t], split_.fa1[t], split_.fa1[t]);
    const __m128 f = _mm_mul_ps(fr, fa);
    const __m128 share = _mm_and_ps(_mm_mul_ps(_mm_set1_ps(s_.value[m]), f),
                                    _mm_cmpgt_ps(f, _mm_setzero_ps()));
    const __m128d lo = _mm_cvtps_pd(share), hi = _mm_cvtps_pd(_mm_movehl_ps(share, share));
    double* bin = sums_ + split_at(m, t);
    double* next = bin + stride_;
    _mm_store_sd(bin, _mm_add_sd(_mm_load_sd(bin), lo));
    _mm_store_sd(bin + 1, _mm_add_sd(_mm_load_sd(bin + 1), _mm_unpackhi_pd(lo, lo)));
    _mm_store_sd(next, _mm_add_sd(_mm_load_sd(next), hi));
    _mm_store_sd(next + 1, _mm_add_sd(_mm_load_sd(next + 1), _mm_unpackhi_pd(hi, hi)));
  }
#endif

  template <bool weights>
  [[gnu::noinline]] void add_general(const Stretch& st, int m) {
    const float value = s_.value[m];
    const float lo = b_.lo[m0_ + m], hi = b_.hi[m0_ + m];
    if (!st.split) {
      // Bin 1 of the azimuth bin lies just after bin ilo + 1's place.
      const std::ptrdiff_t row = st.base + (b_.ilo + 1);
      spread<weights>(sums_ + row, weights ? wsums_ + row : nullptr, b_.ilo, value, lo, hi, nr_);
      return;
    }
    const float* az = azimuthal_ + az0_ + 2 * (st.base + (m - st.m0));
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
  std::ptrdiff_t az0_ = 0;  // the chunk's first split pixel's azimuthal extent
  int m0_ = 0, count_ = 0;
  bool usual_ = true;  // every radial extent of the chunk usual
  RunCursor cursor_;
  ChunkShares s_;
  alignas(32) float values_[chunk];
  Stretch stretches_[chunk];
  int stretch_count_ = 0;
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
  if (count == 1) {
    BlockShares a(blocks[0], data, polarisation, nr, na);
    while (a.next() > 0) a.template add_all<weights>();
    return;
  }
  BlockShares a(blocks[0], data, polarisation, nr, na), b(blocks[1], data, polarisation, nr, na);
  int left_a = a.next(), left_b = b.next();
  while (left_a > 0 || left_b > 0) {
    BlockShares::add_both<weights>(a, b);
    if (left_a > 0) left_a = a.next();
    if (left_b > 0) left_b = b.next();
  }
}

// Adds the blocks' sums bin by bin in block order, one azimuth bin at a
// time, and hands each row of totals (nr bins) to finish(j - 1, row);
// azimuth bins split over the cores. With `clear`, each block's row is left
// zero once added, ready for the next call (cheaper than a pass of its own
// while the row is still in the cache).
void add_blocks(CakeCache& cache, std::vector<double> CakeBlock::*sums, bool clear, int nr,
                int na, const RowSink& finish) {
  const int rows_per = std::max(1, 4096 / nr);
  // A row of totals for each group of rows, taken before any is handed on.
  std::vector<double> rows(static_cast<std::size_t>((na + rows_per - 1) / rows_per) * nr);
  for_row_blocks(0, na - 1, rows_per, [&](int j0, int j1) {
    double* out = rows.data() + static_cast<std::ptrdiff_t>(j0 / rows_per) * nr;
    for (int j = j0; j <= j1; ++j) {
      std::fill(out, out + nr, 0.0);
      for (CakeBlock& b : cache.blocks) {
        if (j < b.jlo || j > b.jhi) continue;
        const std::ptrdiff_t stride = b.ihi - b.ilo + 1;
        double* in = (b.*sums).data() + (j - b.jlo) * stride;
        for (int i = b.ilo; i <= b.ihi; ++i) out[i] += in[i - b.ilo];
        if (clear) std::fill(in, in + stride, 0.0);
      }
      finish(j, static_cast<const double*>(out));
    }
  });
  if (!clear) return;
  // The bins past the box take only parts of nothing; zeroed all the same.
  for (CakeBlock& b : cache.blocks) {
    std::vector<double>& v = b.*sums;
    const std::size_t box =
        b.ihi < b.ilo ? 0
                      : static_cast<std::size_t>(b.ihi - b.ilo + 1) *
                            static_cast<std::size_t>(b.jhi - b.jlo + 1);
    if (v.size() > box) std::fill(v.begin() + static_cast<std::ptrdiff_t>(box), v.end(), 0.0);
  }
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
    add_blocks(cache, &CakeBlock::weight_sums, false, nr, na, [&](int j, const double* row) {
      std::copy(row, row + nr, cache.weights.begin() + static_cast<std::ptrdiff_t>(j) * nr);
    });
    for (CakeBlock& b : cache.blocks) std::vector<double>().swap(b.weight_sums);
    cache.weighed = true;
  }
  add_blocks(cache, &CakeBlock::sums, true, nr, na, finish);
}

}  // namespace vso_cake_detail
