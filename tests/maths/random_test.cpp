#include "maths/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "services/row_blocks.h"
#include "tests/support/status_helpers.h"
#include "tests/support/capture.h"

namespace {

// The published three-generator scheme with its shuffle table, written
// out plainly, for a seed at or below 54773.
struct Reference {
  int i1, i2, i3;
  std::array<float, 97> r{};
  static float entry(int i1, int i2) {
    return (static_cast<float>(i1) + static_cast<float>(i2) * (1.0f / 134456.0f)) *
           (1.0f / 259200.0f);
  }
  explicit Reference(int seed) {
    i1 = (54773 - seed) % 259200;
    i1 = (7141 * i1 + 54773) % 259200;
    i2 = i1 % 134456;
    i1 = (7141 * i1 + 54773) % 259200;
    i3 = i1 % 243000;
    for (int j = 0; j < 97; ++j) {
      i1 = (7141 * i1 + 54773) % 259200;
      i2 = (8121 * i2 + 28411) % 134456;
      r[j] = entry(i1, i2);
    }
  }
  float next() {
    i1 = (7141 * i1 + 54773) % 259200;
    i2 = (8121 * i2 + 28411) % 134456;
    i3 = (4561 * i3 + 51349) % 243000;
    const int j = (97 * i3) / 243000;
    const float v = r[j];
    r[j] = entry(i1, i2);
    return v;
  }
};

TEST(Uniform, SequenceFromANegativeSeed) {
  int s = good_status();
  int seed = -7;
  Reference ref(-7);
  for (int i = 0; i < 2000; ++i) {
    const float u = ma_rand1(seed, s);
    ASSERT_EQ(u, ref.next()) << i;
    ASSERT_EQ(seed, 1);
  }
  // A new negative seed starts the same sequence again.
  seed = -7;
  Reference again(-7);
  EXPECT_EQ(ma_rand1(seed, s), again.next());
  EXPECT_EQ(s, st_good_value);
}

// The run's first draw initialises the generator from the seed 1: checked
// in a fresh process, since other tests draw before.
TEST(Uniform, FirstDrawOfTheRunStartsFromSeedOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int s = good_status();
        int seed = 1;
        Reference ref(1);
        bool same = true;
        for (int i = 0; i < 200; ++i) same = same && ma_rand1(seed, s) == ref.next();
        std::exit(same && seed == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Uniform, SeedsAboveTheIncrementAreReduced) {
  int s = good_status();
  int seed = -1;
  ma_rand1(seed, s);
  seed = 100000;
  // Not a restart (the seed is positive and the generator initialised).
  const float u = ma_rand1(seed, s);
  EXPECT_GE(u, 0.0f);
  // A seed beyond the range restarts into valid states and a valid table.
  for (int start : {-2000000000, -54773 - 259200}) {
    seed = start;
    for (int i = 0; i < 500; ++i) {
      const float v = ma_rand1(seed, s);
      ASSERT_GE(v, 0.0f) << start;
      ASSERT_LE(v, 1.0f) << start;
    }
  }
}

TEST(Uniform, MeanAndVariance) {
  int s = good_status();
  int seed = -3;
  double sum = 0, sq = 0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    const double u = ma_rand1(seed, s);
    sum += u;
    sq += u * u;
  }
  const double mean = sum / n;
  EXPECT_NEAR(mean, 0.5, 0.005);
  EXPECT_NEAR(sq / n - mean * mean, 1.0 / 12.0, 0.002);
}

TEST(Uniform, BadStatus) {
  int s = 20005, seed = 1;
  EXPECT_EQ(ma_rand1(seed, s), -1.0f);
  EXPECT_EQ(s, 20005);
}

// Mean and variance of deviates in each regime of the method.
TEST(Poisson, MeanAndVarianceInEachRegime) {
  int s = good_status();
  int seed = -11;
  ma_rand1(seed, s);
  for (float lambda : {0.7f, 3.0f, 29.99f, 30.0f, 60.0f, 87.0f, 250.0f, 500.0f, 1000.0f}) {
    const int n = lambda < 30 ? 6000 : 20000;
    double sum = 0, sq = 0;
    for (int i = 0; i < n; ++i) {
      const int k = ma_poisson(lambda, s);
      ASSERT_GE(k, 0);
      sum += k;
      sq += static_cast<double>(k) * k;
    }
    const double mean = sum / n, variance = sq / n - mean * mean;
    EXPECT_NEAR(mean, lambda, 4.0 * std::sqrt(lambda / n) + 0.1) << lambda;
    EXPECT_NEAR(variance / lambda, 1.0, 0.08) << lambda;
  }
  EXPECT_EQ(s, st_good_value);
}

TEST(Poisson, ZeroNegativeAndHugeMeans) {
  int s = good_status();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ma_poisson(0.0f, s), 0);
  EXPECT_EQ(ma_poisson(-1.0f, s), 0);
  EXPECT_EQ(s, 20021);
  s = good_status();
  EXPECT_EQ(ma_poisson(std::nanf(""), s), 0);
  EXPECT_EQ(s, 20021);
  s = good_status();
  EXPECT_EQ(ma_poisson(1e12f, s), 2147483647);
  EXPECT_EQ(s, st_good_value);
  s = 20005;
  EXPECT_EQ(ma_poisson(5.0f, s), -1);
}

// Noise over a region: the mean and variance of a flat region, identical
// noise after the same restart, and nothing outside the region.
TEST(PoissonNoise, FlatRegionWithAFixedSeed) {
  const int n = 160;
  auto noisy = [&] {
    std::vector<float> a(n * n, 10.0f);
    int s = good_status();
    int seed = -5;
    ma_rand1(seed, s);
    ma_2dpoisson(n, n, 1, 2, n, n, -1.0f, a.data(), s);
    EXPECT_EQ(s, st_good_value);
    return a;
  };
  const std::vector<float> a = noisy(), b = noisy();
  EXPECT_EQ(a, b);
  double sum = 0, sq = 0, count = 0;
  for (int y = 2; y <= n; ++y)
    for (int x = 1; x <= n; ++x) {
      const double v = a[ma_index(n, x, y)];
      ASSERT_EQ(v, std::floor(v));
      sum += v, sq += v * v, count += 1;
    }
  const double mean = sum / count;
  EXPECT_NEAR(mean, 10.0, 0.05);
  EXPECT_NEAR(sq / count - mean * mean, 10.0, 0.3);
  for (int x = 1; x <= n; ++x) EXPECT_EQ(a[ma_index(n, x, 1)], 10.0f);
}

// A negative element is no mean: it is left as it is and the rest of the
// region is still done.
TEST(PoissonNoise, NegativeElementsLeftAndTheRestDone) {
  std::vector<float> a = {-3.0f, 0.0f, 50.0f, 50.0f, -0.5f, 50.0f, 50.0f, 50.0f};
  int s = good_status();
  ma_2dpoisson(4, 2, 1, 1, 4, 2, -1.0f, a.data(), s);
  EXPECT_EQ(s, st_good_value);
  EXPECT_EQ(a[0], -3.0f);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(a[4], -0.5f);
  int changed = 0;
  for (int i : {2, 3, 5, 6, 7}) {
    EXPECT_GE(a[i], 0.0f);
    changed += a[i] != 50.0f;
  }
  EXPECT_GT(changed, 0);
}

TEST(PoissonNoise, OtherModesAndRefusals) {
  std::vector<float> a(6, 4.0f);
  for (float mode : {0.0f, 1.0f}) {
    int s = good_status();
    const std::string out = capture_stdout([&] { ma_2dpoisson(3, 2, 1, 1, 3, 2, mode, a.data(), s); });
    EXPECT_EQ(out, "NOT IMPLEMENTED YET\n");
    EXPECT_EQ(s, st_good_value);
  }
  int s = good_status();
  ma_2dpoisson(3, 2, 0, 1, 3, 2, -1.0f, a.data(), s);
  EXPECT_EQ(s, 20005);
  s = good_status();
  ma_2dpoisson(3, 2, 1, 1, 3, 3, -1.0f, a.data(), s);
  EXPECT_EQ(s, 20006);
  for (float v : a) EXPECT_EQ(v, 4.0f);
}

// Exact Poisson noise whatever the mean: a flat region of each mean has
// that mean and that variance, and whole non-negative values.
TEST(PoissonNoise, MeanAndVarianceOfFlatRegions) {
  // Enough deviates that a bias of a few tenths shows at any mean to 1e4.
  const int nx = 1024, ny = 512;
  const double n = double(nx) * ny;
  for (float lambda : {0.5f, 5.0f, 9.99f, 10.0f, 30.0f, 87.0f, 600.0f, 1000.0f, 50000.0f, 1.0e6f,
                       2.0e10f}) {
    SCOPED_TRACE(lambda);
    std::vector<float> a(nx * ny, lambda);
    int s = good_status();
    ma_2dpoisson(nx, ny, 1, 1, nx, ny, -1.0f, a.data(), s);
    ASSERT_EQ(s, st_good_value);
    double sum = 0, sq = 0;
    for (float v : a) {
      ASSERT_GE(v, 0.0f);
      ASSERT_EQ(v, std::floor(v));
      sum += v;
    }
    const double mean = sum / n;
    for (float v : a) sq += (v - mean) * (v - mean);
    const double variance = sq / (n - 1);
    // Four standard errors of each estimate.
    EXPECT_NEAR(mean, lambda, 4.0 * std::sqrt(lambda / n) + (lambda > 1e9f ? lambda * 1e-7 : 0.0));
    if (lambda < 1e9f) {
      EXPECT_NEAR(variance / lambda, 1.0, 4.0 * std::sqrt((2.0 + 1.0 / lambda) / n));
    }
  }
}

// The whole distribution, against the Poisson probabilities, by a
// chi-square over bins of at least 20 expected counts (tails pooled).
TEST(PoissonNoise, DistributionMatchesThePoissonProbabilities) {
  const int nx = 400, ny = 250;
  const double n = double(nx) * ny;
  for (double lambda : {3.0, 15.0, 120.0, 1000.0, 30000.0}) {
    SCOPED_TRACE(lambda);
    std::vector<float> a(nx * ny, static_cast<float>(lambda));
    int s = good_status();
    ma_2dpoisson(nx, ny, 1, 1, nx, ny, -1.0f, a.data(), s);
    ASSERT_EQ(s, st_good_value);
    const int top = static_cast<int>(lambda + 12.0 * std::sqrt(lambda) + 20.0);
    std::vector<double> seen(top + 1, 0.0), expected(top + 1, 0.0);
    for (float v : a) seen[std::min(static_cast<int>(v), top)] += 1;
    for (int k = 0; k < top; ++k)
      expected[k] = n * std::exp(k * std::log(lambda) - lambda - std::lgamma(k + 1.0));
    double below = 0;
    for (int k = 0; k < top; ++k) below += expected[k];
    expected[top] = n - below;
    // Pool from the left and from the right into bins of at least 20.
    double chi2 = 0, e = 0, o = 0;
    int bins = 0;
    for (int k = 0; k <= top; ++k) {
      e += expected[k];
      o += seen[k];
      if (e >= 20.0 || k == top) {
        chi2 += (o - e) * (o - e) / std::max(e, 1e-9);
        ++bins;
        e = o = 0;
      }
    }
    const double df = bins - 1;
    EXPECT_LT(chi2, df + 6.0 * std::sqrt(2.0 * df)) << bins << " bins";
  }
}

// Rows draw from generators of their own: the noise does not depend on
// the number of threads, two calls give different noise, and the same
// restart of the run's generator gives the same noise again.
TEST(PoissonNoise, SameAtAnyThreadCountFreshAtEachCall) {
  const int nx = 300, ny = 200;
  std::vector<float> means(nx * ny);
  for (int i = 0; i < nx * ny; ++i)
    means[i] = static_cast<float>((i * 37) % 5000) * 0.01f + (i % 7 == 0 ? 3000.0f : 0.0f);
  auto noisy = [&](int threads, bool restart) {
    set_row_block_threads(threads);
    std::vector<float> a = means;
    int s = good_status();
    if (restart) {
      int seed = -9;
      ma_rand1(seed, s);
    }
    ma_2dpoisson(nx, ny, 2, 3, nx - 1, ny, -1.0f, a.data(), s);
    EXPECT_EQ(s, st_good_value);
    set_row_block_threads(0);
    return a;
  };
  const std::vector<float> one = noisy(1, true), four = noisy(4, true), seven = noisy(7, true);
  EXPECT_EQ(one, four);
  EXPECT_EQ(one, seven);
  const std::vector<float> next = noisy(4, false);
  int same = 0;
  for (int i = 0; i < nx * ny; ++i) same += one[i] == next[i] && means[i] > 100.0f;
  EXPECT_LT(same, nx * ny / 20);
  // Outside the region nothing changes.
  for (int y = 1; y <= ny; ++y)
    for (int x : {1, nx}) ASSERT_EQ(one[ma_index(nx, x, y)], means[ma_index(nx, x, y)]);
  for (int x = 1; x <= nx; ++x) ASSERT_EQ(one[ma_index(nx, x, 2)], means[ma_index(nx, x, 2)]);
}

// Neighbouring rows of a flat region are not copies of one another, nor
// shifted copies.
TEST(PoissonNoise, RowsAreIndependent) {
  const int nx = 2000, ny = 3;
  std::vector<float> a(nx * ny, 1000.0f);
  int s = good_status();
  ma_2dpoisson(nx, ny, 1, 1, nx, ny, -1.0f, a.data(), s);
  for (int shift = 0; shift < 3; ++shift) {
    int equal = 0;
    for (int x = 1; x + shift <= nx; ++x)
      equal += a[ma_index(nx, x, 1)] == a[ma_index(nx, x + shift, 2)];
    // Two independent deviates of 1000 agree about once in 112 draws.
    EXPECT_LT(equal, 60) << shift;
  }
}

TEST(PoissonNoise, InfiniteAndUndefinedElementsLeft) {
  const float inf = std::numeric_limits<float>::infinity();
  const float largest = std::numeric_limits<float>::max();
  std::vector<float> a = {inf, std::nanf(""), 3.0e38f, 20.0f, largest, largest, largest};
  int s = good_status();
  ma_2dpoisson(7, 1, 1, 1, 7, 1, -1.0f, a.data(), s);
  EXPECT_EQ(s, st_good_value);
  EXPECT_EQ(a[0], inf);
  EXPECT_TRUE(std::isnan(a[1]));
  EXPECT_TRUE(std::isfinite(a[2]));
  EXPECT_NEAR(a[2], 3.0e38f, 1.0e33f);
  EXPECT_GE(a[3], 0.0f);
  // The largest means stay finite.
  for (int i = 4; i < 7; ++i) EXPECT_TRUE(std::isfinite(a[i])) << i;
}

}  // namespace
