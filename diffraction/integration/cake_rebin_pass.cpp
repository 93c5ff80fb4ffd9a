// The re-binning pass of the cake kernel: the values of a call shared over
// the bins from the kept geometry.
//
// The sums are accumulated in double: a bin of a large image gathers up to
// millions of pixel fractions, which in single precision would keep only a
// few digits and would depend on the order of the additions; in double the
// fixed block order gives the same bits on any number of threads, and
// rounding to the 4-byte result happens once per bin.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "services/row_blocks.h"

namespace vso_cake_detail {

namespace {

// Shares the pixels' values over the block's sums; with `weights`, their
// fractions over its weight sums too.
template <bool weights>
void spread_block(CakeBlock& b, const float* data, bool polarisation, int nr, int na) {
  std::fill(b.sums.begin(), b.sums.end(), 0.0);
  if (b.ihi < b.ilo) return;
  const std::ptrdiff_t stride = b.ihi - b.ilo + 1;
  const float* radial = b.radial;
  const float* azimuthal = b.azimuthal.data();
  const float* divisor = b.divisor;
  for (const CakeRun& run : b.runs) {
    const float* in = data + run.offset;
    const int whole = run.whole, split = run.split;
    if (whole > 0) {
      const std::ptrdiff_t at = (run.column - b.jlo) * stride;
      double* row = b.sums.data() + at;
      double* wrow = weights ? b.weight_sums.data() + at : nullptr;
      for (int n = 0; n < whole; ++n, radial += 2) {
        float value = in[n];
        if (polarisation) value = value / *divisor++;
        spread<weights>(row, wrow, b.ilo, value, radial[0], radial[1], nr);
      }
    }
    for (int n = whole; n < whole + split; ++n, radial += 2, azimuthal += 2) {
      float value = in[n];
      if (polarisation) value = value / *divisor++;
      spread_2d<weights>(b.sums.data(), weights ? b.weight_sums.data() : nullptr, stride, b.ilo,
                         b.jlo, value, radial, azimuthal, nr, na);
    }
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
  if (spread) for_row_blocks(0, count - 1, 1, [&](int k0, int k1) {
    for (int k = k0; k <= k1; ++k) {
      CakeBlock& b = cache.blocks[static_cast<std::size_t>(k)];
      if (weigh) {
        b.weight_sums.assign(b.sums.size(), 0.0);
        spread_block<true>(b, data, polarisation, nr, na);
      } else {
        spread_block<false>(b, data, polarisation, nr, na);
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
