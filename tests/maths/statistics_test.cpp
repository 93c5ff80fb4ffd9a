/*
 * Checks the kernels for region statistics, display range, block extremes, linear correction and
 * powers of ten against hand-worked numbers or double-precision moments computed here. Images are
 * flat float vectors with the column running fastest, and region bounds count from 1 with both
 * ends included. scrambled() supplies repeatable pixels, statistics() gathers one kernel's many
 * outputs into a Stats, and direct_candidate() gives the reference range for a single sub-region.
 * A status goes by reference through a test's kernel calls, so a test that provokes an error sets
 * it to good again before it expects a different code.
 */
#include "maths/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/status_helpers.h"

namespace {

// Deterministic values that are not smooth, for regions with every element
// different.
std::vector<float> scrambled(int nx, int ny, float scale = 1.0f) {
  // Widening nx before the product keeps the multiplication out of int.
  std::vector<float> a(static_cast<std::size_t>(nx) * ny);
  unsigned v = 12345u;
  for (float& e : a) {
    v = v * 1103515245u + 12345u;
    // Dropping the low eight bits avoids the short cycles that the low bits of such a generator
    // have. The result lies between 0 and 99.9 times scale, in steps of a tenth of scale.
    e = scale * static_cast<float>((v >> 8) % 1000) / 10.0f;
  }
  return a;
}

// The -1 defaults tell an index field that a kernel set to zero from one it never touched.
struct Stats {
  float maximum = 0, minimum = 0, mean = 0, total = 0, rms = 0, sigma = 0, skewness = 0;
  int i1 = -1, i2 = -1, i3 = -1, i4 = -1;
};

Stats statistics(int nx, int ny, const std::vector<float>& a, int xs, int ys, int xe, int ye,
                 int& s) {
  Stats r;
  ma_statistics(nx, ny, a.data(), xs, ys, xe, ye, r.maximum, r.minimum, r.mean, r.total, r.rms,
                r.sigma, r.skewness, r.i1, r.i2, r.i3, r.i4, s);
  return r;
}

// Candidate range of a sub-region computed directly (two-pass moments).
void direct_candidate(int nx, const std::vector<float>& a, int x1, int y1, int x2, int y2,
                      float& low, float& high) {
  // Needs at least two elements that are not all equal, because n - 1 and sigma are divisors
  // below. For 1, 2, 3 the mean is 2, sigma 1 and the skewness 0, so low is max(1, -1) = 1 and
  // high is min(3, 7) = 3.
  double sum = 0, n = 0;
  float lo = 1e30f, hi = -1e30f;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const float v = a[ma_index(nx, x, y)];
      sum += v;
      n += 1;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  const double mean = sum / n;
  double m2 = 0, m3 = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const double d = a[ma_index(nx, x, y)] - mean;
      m2 += d * d;
      m3 += d * d * d;
    }
  const double sigma = std::sqrt(m2 / (n - 1));
  // The third moment is divided by n although sigma uses n - 1; the kernel's skewness is compared
  // with this same mixture.
  const double skew = m3 / (n * sigma * sigma * sigma);
  // Skewness narrows the range only once its size passes 1. The limits are lopsided, 3 sigma below
  // the mean and 5 above, and are then cut back to the values really present.
  const double s = std::max(std::fabs(skew), 1.0);
  low = static_cast<float>(std::max<double>(lo, mean - 3.0 * sigma / s));
  high = static_cast<float>(std::min<double>(hi, mean + 5.0 * sigma / s));
}

// By hand: the squares sum to 14, the deviations -1, 0, 1 give sigma sqrt(2 / 2) = 1, and their
// cubes cancel. The bitwise or is zero only when all four indices are zero.
TEST(Statistics, OneTwoThree) {
  const std::vector<float> a = {1, 2, 3};
  int s = good_status();
  const Stats r = statistics(3, 1, a, 1, 1, 3, 1, s);
  EXPECT_EQ(s, st_good_value);
  EXPECT_EQ(r.maximum, 3.0f);
  EXPECT_EQ(r.minimum, 1.0f);
  EXPECT_EQ(r.mean, 2.0f);
  EXPECT_EQ(r.total, 6.0f);
  EXPECT_FLOAT_EQ(r.rms, std::sqrt(14.0f / 3.0f));
  EXPECT_EQ(r.sigma, 1.0f);
  EXPECT_EQ(r.skewness, 0.0f);
  EXPECT_EQ(r.i1 | r.i2 | r.i3 | r.i4, 0);
}

TEST(Statistics, RegionAgainstTwoPassMoments) {
  const int nx = 13, ny = 9;
  std::vector<float> a = scrambled(nx, ny);
  // Outside the region values that would dominate any statistic.
  for (int y = 1; y <= ny; ++y) a[ma_index(nx, 1, y)] = 1e6f;
  int s = good_status();
  const Stats r = statistics(nx, ny, a, 2, 3, 12, 8, s);
  // The region holds 11 x 6 = 66 elements. Their total can reach about 6600, where neighbouring
  // floats lie some 0.0005 apart, so it gets a wider tolerance than the other results.
  double sum = 0, n = 0;
  for (int y = 3; y <= 8; ++y)
    for (int x = 2; x <= 12; ++x) sum += a[ma_index(nx, x, y)], n += 1;
  const double mean = sum / n;
  double m2 = 0, m3 = 0, sq = 0;
  for (int y = 3; y <= 8; ++y)
    for (int x = 2; x <= 12; ++x) {
      const double v = a[ma_index(nx, x, y)], d = v - mean;
      m2 += d * d, m3 += d * d * d, sq += v * v;
    }
  const double sigma = std::sqrt(m2 / (n - 1));
  EXPECT_NEAR(r.mean, mean, 1e-4);
  EXPECT_NEAR(r.total, sum, 1e-2);
  EXPECT_NEAR(r.rms, std::sqrt(sq / n), 1e-4);
  EXPECT_NEAR(r.sigma, sigma, 1e-4);
  EXPECT_NEAR(r.skewness, m3 / (n * sigma * sigma * sigma), 1e-4);
  EXPECT_LT(r.maximum, 1e6f);
}

// With n = 1 the divisor n - 1 is zero, so the kernel has to return zero spread by a separate
// rule. The region is column 2, row 1, the second value stored, and the display range shrinks to
// that value.
TEST(Statistics, OneElementHasNoSpread) {
  const std::vector<float> a = {4, 7, 9, 1};
  int s = good_status();
  const Stats r = statistics(2, 2, a, 2, 1, 2, 1, s);
  EXPECT_EQ(r.mean, 7.0f);
  EXPECT_EQ(r.sigma, 0.0f);
  EXPECT_EQ(r.skewness, 0.0f);
  float lo = 0, hi = 0;
  ma_difzscale(2, 2, a.data(), 2, 1, 2, 1, lo, hi, s);
  EXPECT_EQ(lo, 7.0f);
  EXPECT_EQ(hi, 7.0f);
}

// Row 3 lies outside an image of two rows. The kernel is called directly because statistics()
// starts from a fresh Stats and would hide whether the preset 99 survives.
TEST(Statistics, FaultChangesNothing) {
  const std::vector<float> a(6, 1.0f);
  int s = good_status();
  Stats r;
  r.mean = 99;
  ma_statistics(3, 2, a.data(), 1, 1, 3, 3, r.maximum, r.minimum, r.mean, r.total, r.rms,
                r.sigma, r.skewness, r.i1, r.i2, r.i3, r.i4, s);
  EXPECT_EQ(s, 20006);
  EXPECT_EQ(r.mean, 99);
  EXPECT_EQ(r.i1, -1);
}

// Sigma is zero here, so the skewness formula would be 0 / 0; both limits must still equal the
// constant.
TEST(DisplayRange, ConstantImage) {
  const std::vector<float> a(100 * 100, 42.0f);
  float lo = 0, hi = 0;
  int s = good_status();
  ma_difzscale(100, 100, a.data(), 1, 1, 100, 100, lo, hi, s);
  EXPECT_EQ(lo, 42.0f);
  EXPECT_EQ(hi, 42.0f);
}

// The sub-regions each size of region uses, checked against direct moments.
TEST(DisplayRange, SubRegionsBySize) {
  struct Case {
    const char* name;
    int size;
  };
  // The sizes fall on different sides of the limits 90, 240 and 999 used below; 1000 is the first
  // size with all nine parts.
  const Case cases[] = {{"central only", 80}, {"centre and corners", 200},
                        {"with inner ring", 400}, {"all nine", 1000}};
  for (const Case& c : cases) {
    const int n = c.size;
    const std::vector<float> a = scrambled(n, n);
    // For n = 200 the centre is 100 and the half width 60, giving 40..160. For n = 80 the block
    // would be -20..100, which is why the bounds are clipped to the image below.
    const int xc = (1 + n) / 2, hx = std::max(n / 5, 60);
    std::vector<std::array<int, 4>> parts = {{xc - hx, xc - hx, xc + hx, xc + hx}};
    if (n > 240) {
      parts.push_back({xc - 120, xc - 120, xc - 60, xc - 60});
      parts.push_back({xc + 60, xc + 60, xc + 120, xc + 120});
    }
    if (n > 999) {
      parts.push_back({xc - 260, xc + 200, xc - 200, xc + 260});
      parts.push_back({xc + 200, xc - 260, xc + 260, xc - 200});
    }
    if (n > 90) {
      parts.push_back({1, 1, 60, 60});
      parts.push_back({n - 59, 1, n, 60});
      parts.push_back({1, n - 59, 60, n});
      parts.push_back({n - 59, n - 59, n, n});
    }
    float lower = 1e30f, upper = -1e30f;
    for (auto p : parts) {
      float lo, hi;
      direct_candidate(n, a, std::max(1, p[0]), std::max(1, p[1]), std::min(n, p[2]),
                       std::min(n, p[3]), lo, hi);
      // The expected range is the union of the candidates: the smallest low and the largest high.
      lower = std::min(lower, lo);
      upper = std::max(upper, hi);
    }
    float lo = 0, hi = 0;
    int s = good_status();
    ma_difzscale(n, n, a.data(), 1, 1, n, n, lo, hi, s);
    EXPECT_NEAR(lo, lower, 1e-3) << c.name;
    EXPECT_NEAR(hi, upper, 1e-3) << c.name;
  }
}

TEST(DisplayRange, BrightPixelOnlyCountsInsideASubRegion) {
  const int n = 200;
  std::vector<float> a = scrambled(n, n);
  float lo0, hi0, lo, hi;
  int s = good_status();
  ma_difzscale(n, n, a.data(), 1, 1, n, n, lo0, hi0, s);
  // Column 30, row 100: left of the central block (40..160), between the
  // corner squares.
  a[ma_index(n, 30, 100)] = 1e6f;
  ma_difzscale(n, n, a.data(), 1, 1, n, n, lo, hi, s);
  EXPECT_EQ(lo, lo0);
  EXPECT_EQ(hi, hi0);
  // Puts an ordinary value back, so that the next call differs from the first only through the
  // central pixel.
  a[ma_index(n, 30, 100)] = a[ma_index(n, 31, 100)];
  a[ma_index(n, 100, 100)] = 1e6f;
  ma_difzscale(n, n, a.data(), 1, 1, n, n, lo, hi, s);
  // Among the 121 x 121 central pixels the spike gives sigma near 8264 and skewness near 121. The
  // upper limit is then about 118 + 5 * 8264 / 121, roughly 460: above any ordinary pixel, far
  // below the spike.
  EXPECT_GT(hi, hi0);
  EXPECT_LT(hi, 1e6f);
}

TEST(BlockExtremes, LeftOverRowsAndColumnsIgnored) {
  // 5 x 5; blocks of 2 x 2 cover columns and rows 1..4 only.
  std::vector<float> a(25, 1000.0f);
  const float blocks[2][2] = {{1, 2}, {3, 4}};
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 4; ++x) a[ma_index(5, x, y)] = blocks[(y - 1) / 2][(x - 1) / 2];
  a[ma_index(5, 1, 1)] = 3.0f;  // block average (3 + 1 + 1 + 1) / 4 = 1.5
  float lo = 0, hi = 0, one = 0;
  int s = good_status();
  ma_rebinminmax(5, 5, a.data(), 1, 1, 5, 5, 2, 2, lo, hi, s);
  EXPECT_EQ(lo, 1.5f);
  EXPECT_EQ(hi, 4.0f);
  ma_rebinmax(5, 5, a.data(), 1, 1, 5, 5, 2, 2, one, s);
  EXPECT_EQ(one, 4.0f);
  ma_rebinmin(5, 5, a.data(), 1, 1, 5, 5, 2, 2, one, s);
  EXPECT_EQ(one, 1.5f);
  // Sixteen cells sum to 4 * (1 + 2 + 3 + 4) + 2 = 42 and the nine left-over cells add 9000, hence
  // 9042.
  ma_rebinminmax(5, 5, a.data(), 1, 1, 5, 5, 5, 5, lo, hi, s);
  EXPECT_EQ(lo, 9042.0f / 25.0f);  // one block: the whole region
  EXPECT_EQ(hi, 9042.0f / 25.0f);
  EXPECT_EQ(s, st_good_value);
}

TEST(BlockExtremes, BlockSizesBeyondTheRegion) {
  const std::vector<float> a(25, 1.0f);
  float lo = 7, hi = 8;
  struct Case {
    int fx, fy, code;
  };
  // Both 0 and 6 are refused on an axis of 5, with one code for the width and another for the
  // height. The limits keep their presets of 7 and 8 throughout.
  for (const Case c : {Case{6, 2, 20017}, Case{0, 2, 20017}, Case{2, 6, 20018},
                       Case{2, 0, 20018}}) {
    int s = good_status();
    ma_rebinminmax(5, 5, a.data(), 1, 1, 5, 5, c.fx, c.fy, lo, hi, s);
    EXPECT_EQ(s, c.code) << c.fx << " x " << c.fy;
  }
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(hi, 8);
}

TEST(LinearCorrection, FactorAlongTheAxis) {
  const std::vector<float> axis = {0, 5, 10, 20};
  std::vector<float> data = {1, 1, 1, 1};
  int s = good_status();
  // The factor runs from 1 at position 0 to 2 at position 10, so position 5 gives 1.5, and
  // position 20 is extrapolated to 3.
  ma_1dintercorr(4, 1, 4, 0.0f, 10.0f, 2.0f, axis.data(), data.data(), s);
  EXPECT_EQ(data, (std::vector<float>{1.0f, 1.5f, 2.0f, 3.0f}));
  // Equal positions would divide by zero: refused before any change.
  ma_1dintercorr(4, 1, 4, 3.0f, 3.0f, 2.0f, axis.data(), data.data(), s);
  EXPECT_EQ(s, 20013);
  EXPECT_EQ(data[3], 3.0f);
  s = good_status();
  ma_1dintercorr(4, 0, 4, 0.0f, 10.0f, 2.0f, axis.data(), data.data(), s);
  EXPECT_EQ(s, 20005);
}

TEST(Multiplier, PowersOfTen) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value, power;
  };
  // The expected power is the largest power of ten not above the magnitude, so 9.99 gives 1 and 10
  // gives 10. Zero, infinities and NaN have no such power and give 1.
  const Case cases[] = {{0.5, 0.1},   {-250.0, 100.0}, {9.99, 1.0},  {1.0, 1.0}, {10.0, 10.0},
                        {0.1, 0.1},   {123456.0, 1e5}, {0.0, 1.0},   {inf, 1.0}, {-inf, 1.0},
                        {std::nan(""), 1.0}};
  for (const Case& c : cases) EXPECT_NEAR(ma_dmultiplier(c.value), c.power, 1e-12 * c.power)
                                  << c.value;
}

}  // namespace
