/*
 * Reduces rectangular regions of a float array, addressed by inclusive element numbers counted
 * from 1, to a few numbers. The public region routines first run the shared checks and return
 * early on a fault, so the helpers below assume valid bounds. Statistics come from one pass of
 * power sums, which the display range repeats on several sub-regions and merges. The block
 * routines share one loop that hands running extremes to a callback. No state outlives a call.
 */
#include "maths/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

// Results are narrowed to single precision only here, after the arithmetic in double; the display
// range is then worked out from these floats.
struct Moments {
  float maximum, minimum, mean, total, rms, sigma, skewness;
};

// The statistics of a region already checked.
Moments region_moments(int xmaxdat, const float* data, int xstrelm, int ystrelm, int xendelm,
                       int yendelm) {
  // The starting values are neutral: zero for the sums, and extremes the wrong way round so that
  // the first ordinary value replaces both. Partial results can therefore be merged without
  // counting anything twice.
  const MaMoments sums = ma_reduce_rows(
      xmaxdat, xstrelm, ystrelm, xendelm, yendelm, data, MaMoments{ma_big, -ma_big, 0.0, 0.0, 0.0},
      [](const float* row, int n, MaMoments& m) { ma_row_moments(row, n, m); },
      [](MaMoments t, const MaMoments& m) {
        t.minimum = m.minimum < t.minimum ? m.minimum : t.minimum;
        t.maximum = m.maximum > t.maximum ? m.maximum : t.maximum;
        t.s1 += m.s1;
        t.s2 += m.s2;
        t.s3 += m.s3;
        return t;
      });
  const float maximum = sums.maximum, minimum = sums.minimum;
  const double s1 = sums.s1, s2 = sums.s2, s3 = sums.s3;
  const double n = static_cast<double>(ma_region_size(xstrelm, ystrelm, xendelm, yendelm));
  // Mean and sums stay in double because sigma and skewness subtract nearly equal numbers.
  // Rounding can still push the difference under the root slightly below zero, hence its clamp.
  const double mean = s1 / n;
  // One value has no spread: 0 rather than 0 / 0.
  const double sigma = n > 1.0 ? std::sqrt(std::max(0.0, s2 - n * mean * mean) / (n - 1.0)) : 0.0;
  double skewness = 0.0;
  // A constant region has no spread to divide by, so its skewness stays 0. For the values 1, 2, 6
  // the numerator is 225 - 369 + 243 - 81 = 18, sigma is about 2.65 and the skewness about 0.32.
  if (sigma >= 1e-30)
    skewness = (s3 - 3.0 * mean * s2 + 3.0 * mean * mean * s1 - n * mean * mean * mean) /
               (n * sigma * sigma * sigma);
  return {maximum,
          minimum,
          static_cast<float>(mean),
          static_cast<float>(s1),
          static_cast<float>(std::sqrt(s2 / n)),
          static_cast<float>(sigma),
          static_cast<float>(skewness)};
}

// Candidate display range of one sub-region, cut to the region; false when
// the cut leaves nothing.
bool candidate_range(int xmaxdat, const float* data, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, int x1, int y1, int x2, int y2, float& low, float& high) {
  // The central box can overhang a small region: with columns 1 to 50 it asks for -35 to 85 and is
  // cut back to 1 to 50.
  x1 = std::max(x1, xstrelm);
  y1 = std::max(y1, ystrelm);
  x2 = std::min(x2, xendelm);
  y2 = std::min(y2, yendelm);
  // This must precede the moments, which divide by the element count. The caller's low and high
  // keep their old values.
  if (x1 > x2 || y1 > y2) return false;
  const Moments m = region_moments(xmaxdat, data, x1, y1, x2, y2);
  // Strong skewness of either sign narrows the range, while weak skewness never widens it. With
  // mean 100 and sigma 10, skewness 2 gives 85 to 125 and skewness 0.5 gives 70 to 150, before the
  // limits of the data apply.
  const float s = std::max(std::fabs(m.skewness), 1.0f);
  low = std::max(m.minimum, m.mean - 3.0f * m.sigma / s);
  high = std::min(m.maximum, m.mean + 5.0f * m.sigma / s);
  return true;
}

// Entry checks of the block routines.
bool blocks_ok(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
               int xendelm, int yendelm, int xblock, int yblock, int& status) {
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return false;
  // The upper limit guarantees at least one whole block across, so the block loop has an average
  // to report.
  if (xblock < 1 || xblock > xendelm - xstrelm + 1) {
    ma_fail(ma_bad_xinteger, position, status);
    return false;
  }
  if (yblock < 1 || yblock > yendelm - ystrelm + 1) {
    ma_fail(ma_bad_yinteger, position, status);
    return false;
  }
  return true;
}

// Running extremes of the block averages; `report(minimum, maximum)` is
// called after each row of blocks. Each block is summed in single precision,
// row by row, in the order of its elements.
template <typename Report>
void block_extremes(int xmaxdat, const float* data, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, int xblock, int yblock, Report report) {
  // Integer division drops the remainder: 10 columns in blocks of 3 give 3 blocks, and the tenth
  // column is not read.
  const int nbx = (xendelm - xstrelm + 1) / xblock;
  const int nby = (yendelm - ystrelm + 1) / yblock;
  // Multiplying as floats avoids overflowing an int with large blocks.
  const float area = static_cast<float>(xblock) * static_cast<float>(yblock);
  std::vector<float> sums(static_cast<std::size_t>(nbx));
  // These live outside the loop over block rows, so each report covers all the blocks so far and
  // the last one is final.
  float minimum = ma_big, maximum = -ma_big;
  for (int by = 0; by < nby; ++by) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    // One array row feeds all the blocks it crosses before the next is read, which follows memory
    // order. Carrying each block's sum from row to row keeps the additions in the same order as
    // summing that block alone, so the rounding is the same.
    for (int j = 0; j < yblock; ++j) {
      const float* row = data + ma_index(xmaxdat, xstrelm, ystrelm + by * yblock + j);
      for (int bx = 0; bx < nbx; ++bx) {
        float s = sums[bx];
        const float* block = row + static_cast<std::ptrdiff_t>(bx) * xblock;
        for (int i = 0; i < xblock; ++i) s += block[i];
        sums[bx] = s;
      }
    }
    for (const float s : sums) {
      const float average = s / area;
      // Two separate tests, since the first average has to set both extremes. An average that is
      // not a number fails both and is passed over.
      if (average < minimum) minimum = average;
      if (average > maximum) maximum = average;
    }
    report(minimum, maximum);
  }
}

}  // namespace

void ma_statistics(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float& maximum, float& minimum, float& mean,
                   float& total, float& rms, float& sigma, float& skewness, int& integer1,
                   int& integer2, int& integer3, int& integer4, int& status) {
  if (!ma_region_ok("Subroutine MA_STATISTICS V0.4", xmaxdat, ymaxdat, xstrelm, ystrelm,
                    xendelm, yendelm, status))
    return;
  const Moments m = region_moments(xmaxdat, data, xstrelm, ystrelm, xendelm, yendelm);
  maximum = m.maximum;
  minimum = m.minimum;
  mean = m.mean;
  total = m.total;
  rms = m.rms;
  sigma = m.sigma;
  skewness = m.skewness;
  integer1 = integer2 = integer3 = integer4 = 0;
}

void ma_difzscale(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, float& lower, float& upper, int& status) {
  if (!ma_region_ok("Subroutine MA_DIFZSCALE V0.5", xmaxdat, ymaxdat, xstrelm, ystrelm,
                    xendelm, yendelm, status))
    return;
  const int xc = (xstrelm + xendelm) / 2, yc = (ystrelm + yendelm) / 2;
  const int width = xendelm - xstrelm + 1, height = yendelm - ystrelm + 1;
  // Half sizes of the central box: about two fifths of the region, but at least 121 elements
  // across before cutting. A width of 1000 gives 401 columns, a width of 200 gives 121.
  const int hx = std::max(width / 5, 60), hy = std::max(height / 5, 60);

  // Sub-regions after the central one: {x1, y1, x2, y2}, taken in order.
  struct Patch {
    int x1, y1, x2, y2;
  };
  std::vector<Patch> patches;
  // Above 240 these patches fit: columns 1 to 241 have centre 121, and 121 - 120 and 121 + 120 are
  // exactly the ends. Overlap with the central box is harmless, because only minima and maxima are
  // merged.
  if (width > 240 && height > 240) {
    patches.push_back({xc - 120, yc - 120, xc - 60, yc - 60});
    patches.push_back({xc + 60, yc + 60, xc + 120, yc + 120});
  }
  if (width > 999 && height > 999) {
    patches.push_back({xc - 260, yc + 200, xc - 200, yc + 260});
    patches.push_back({xc + 200, yc - 260, xc + 260, yc - 200});
  }
  // Corner squares of 60 by 60; in regions narrower than 120 they overlap.
  if (width > 90 && height > 90) {
    patches.push_back({xstrelm, ystrelm, xstrelm + 59, ystrelm + 59});
    patches.push_back({xendelm - 59, ystrelm, xendelm, ystrelm + 59});
    patches.push_back({xstrelm, yendelm - 59, xstrelm + 59, yendelm});
    patches.push_back({xendelm - 59, yendelm - 59, xendelm, yendelm});
  }

  float low = 0.0f, high = 0.0f;
  // The result can be ignored: the box contains the region's centre, so the cut always leaves
  // something. Its range is the starting point that the patches can only widen.
  candidate_range(xmaxdat, data, xstrelm, ystrelm, xendelm, yendelm, xc - hx, yc - hy, xc + hx,
                  yc + hy, low, high);
  lower = low;
  upper = high;
  for (const Patch& p : patches) {
    if (!candidate_range(xmaxdat, data, xstrelm, ystrelm, xendelm, yendelm, p.x1, p.y1, p.x2,
                         p.y2, low, high))
      continue;
    lower = std::min(lower, low);
    upper = std::max(upper, high);
  }
}

void ma_rebinminmax(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int xblock, int yblock, float& minimum,
                    float& maximum, int& status) {
  if (!blocks_ok("Subroutine MA_REBINMINMAX V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, xblock, yblock, status))
    return;
  // Each report overwrites the last, leaving the extremes over all blocks. The checks above ensure
  // at least one report.
  block_extremes(xmaxdat, data, xstrelm, ystrelm, xendelm, yendelm, xblock, yblock,
                 [&](float lo, float hi) {
                   minimum = lo;
                   maximum = hi;
                 });
}

void ma_rebinmax(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, int xblock, int yblock, float& maximum, int& status) {
  if (!blocks_ok("Subroutine MA_REBINMAX V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, xblock, yblock, status))
    return;
  block_extremes(xmaxdat, data, xstrelm, ystrelm, xendelm, yendelm, xblock, yblock,
                 [&](float, float hi) { maximum = hi; });
}

void ma_rebinmin(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, int xblock, int yblock, float& minimum, int& status) {
  if (!blocks_ok("Subroutine MA_REBINMIN V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, xblock, yblock, status))
    return;
  block_extremes(xmaxdat, data, xstrelm, ystrelm, xendelm, yendelm, xblock, yblock,
                 [&](float lo, float) { minimum = lo; });
}

void ma_1dintercorr(int xmaxdat, int xstrelm, int xendelm, float position1, float position2,
                    float factor, const float* axis, float* data, int& status) {
  static constexpr const char* position = "Subroutine MA_1DINTERCORR V0.1";
  // The row is checked as a region one row high.
  if (!ma_region_ok(position, xmaxdat, 1, xstrelm, 1, xendelm, 1, status)) return;
  // Equal positions would divide by zero over the whole row.
  if (position1 == position2) {
    ma_fail(ma_bad_xrelation, position, status);
    return;
  }
  // With positions 10 and 20 and factor 3, an axis value of 15 gives 1 + 2 * 5 / 10 = 2. The data
  // are scaled in place, so a second call scales them again.
  const float span = position2 - position1;
  const float slope = factor - 1.0f;
  for (int x = xstrelm; x <= xendelm; ++x)
    data[x - 1] *= 1.0f + slope * (axis[x - 1] - position1) / span;
}

double ma_dmultiplier(double value) {
  double a = std::fabs(value);
  double m = 1.0;
  // Zero, infinities and NaN have no power of ten; the loops would not end.
  if (a == 0.0 || !std::isfinite(a)) return 1.0;
  // Scaling a up and m down together: 0.03 becomes 0.3, then 3, leaving m at about 0.01.
  while (a < 1.0) {
    a *= 10.0;
    m /= 10.0;
  }
  // The opposite case: 4200 takes three divisions to reach 4.2, so m is 1000.
  while (a >= 10.0) {
    a /= 10.0;
    m *= 10.0;
  }
  return m;
}
