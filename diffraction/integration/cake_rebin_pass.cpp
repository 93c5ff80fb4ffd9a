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
// bins from its first. Every bin so gets the very additions, in the very
// order, of one plain pass over the pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "services/row_blocks.h"

namespace vso_cake_detail {

namespace {

// The pixels of one block taken a chunk at a time; adding a pixel is then a
// few loads and stores. The additions of one block keep the order of one
// pass over its pixels.
class BlockShares {
  static constexpr int lanes = chunk_room;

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
  // while the runs follow one another in the data, as along a row and from
  // the end of one row to the next), each pixel's road as far as the runs
  // tell it and its index (see ChunkShares). The roads and indices go
  // `lanes` pixels at a time, past a run's end into the room after the
  // chunk's arrays; the next run writes over them.
  const float* walk_runs() {
    const CakeRun& first = b_.runs[cursor_.run];
    const float* start = data_ + first.offset + cursor_.n;
    bool in_place = true;
    splits_ = 0;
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
      std::int32_t* road = s_.road + m;
      std::int32_t* index = s_.index + m;
      if (is_whole) {
        const auto zero =
            static_cast<std::int32_t>((run.column - b_.jlo) * stride_ - (b_.ilo + 1));
        for (int k = 0; k < take; k += lanes)
          for (int q = 0; q < lanes; ++q) {
            road[k + q] = whole;
            index[k + q] = zero;
          }
      } else {
        int* at = split_at_ + splits_;
        for (int k = 0; k < take; k += lanes)
          for (int q = 0; q < lanes; ++q) {
            road[k + q] = split;
            index[k + q] = azimuth_at_ + 2 * (k + q);
            at[k + q] = m + k + q;
          }
        azimuth_at_ += 2 * take;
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
  int split_at_[chunk + lanes];  // the chunk's split pixels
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
