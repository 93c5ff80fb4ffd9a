#include "maths/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "maths/region_check.h"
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

}  // namespace
