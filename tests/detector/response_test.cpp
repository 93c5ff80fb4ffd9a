// The detector response kernels against independent values: closed forms,
// a direct integration of the fading model, and a slow per-pixel radius.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "detector/response/decay.h"
#include "detector/response/flat_field.h"
#include "detector/response/linearise.h"
#include "detector/response/polynomial_fit.h"
#include "detector/response/xrii_flat_field.h"
#include "maths/chebyshev.h"
#include "services/status.h"

namespace {

// The mean of F over t1..t2 by Simpson's rule.
double simpson_mean(double p, double tf, double ts, double t1, double t2) {
  // Fraction p fades with constant tf and the rest with ts, so F(0) is 1 for every p.
  const auto f = [&](double t) { return p * std::exp(-t / tf) + (1 - p) * std::exp(-t / ts); };
  const int n = 2000;
  const double h = (t2 - t1) / n;
  double sum = f(t1) + f(t2);
  // Simpson weights: the two ends count once, odd inner points four times, even ones twice. This
  // pattern needs an even n.
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(t1 + i * h);
  // Dividing the integral by t2 - t1 makes it a mean, so this helper needs t2 > t1. Exposures of
  // length 0 are therefore tested against closed forms instead.
  return sum * h / 3 / (t2 - t1);
}

TEST(DecayFraction, MeanOfTheFadingOverTheExposure) {
  struct Case {
    const char* name;
    double p, tf, ts, t1, t2;
  };
  // The 1e-9 tolerance leaves room for the integration error even in the long exposure, where the
  // step is 3000 / 2000 = 1.5 against a fast constant of 100. A much longer range or a much
  // smaller constant would need a larger n in simpson_mean.
  const Case cases[] = {
      {"default plate, first line", 0.134264, 179.411, 6631.4, 96, 106},
      {"default plate, line 999", 0.134264, 179.411, 6631.4, 195.9, 205.9},
      {"fast decay only", 1.0, 50.0, 6631.4, 10, 400},
      {"long exposure", 0.5, 100.0, 1000.0, 0, 3000},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(vso_decay_fraction(c.p, c.tf, c.ts, c.t1, c.t2),
                simpson_mean(c.p, c.tf, c.ts, c.t1, c.t2), 1e-9)
        << c.name;
}

// Degenerate times and constants that the prompts allow give numbers.
TEST(DecayFraction, DegenerateModelsStayFinite) {
  struct Case {
    const char* name;
    double p, tf, ts, t1, t2, expect;
  };
  // F(100) for constants 100 and 1000: 0.3 * 0.3679 + 0.7 * 0.9048 = 0.7438.
  const double f100 = 0.3 * std::exp(-1.0) + 0.7 * std::exp(-0.1);
  // A constant of 0 means that part is gone at any time after 0 but still whole at time 0. Over
  // 0..10 the fast part then adds nothing and the slow part gives 0.7 * 0.9950 = 0.6965. With both
  // constants 0 the result is 1 at time 0 and 0 from 5 to 10.
  const Case cases[] = {
      {"exposure length 0 is F(t1)", 0.3, 100.0, 1000.0, 100, 100, f100},
      {"exposure 0 and time 0", 0.3, 100.0, 1000.0, 0, 0, 1.0},
      {"fast constant 0 at t1 = 0", 0.3, 0.0, 1000.0, 0, 10,
       0.7 * 1000.0 * (1 - std::exp(-0.01)) / 10},
      {"both constants 0, time 0, no exposure", 0.3, 0.0, 0.0, 0, 0, 1.0},
      {"both constants 0 later", 0.3, 0.0, 0.0, 5, 10, 0.0},
  };
  for (const Case& c : cases) {
    const double f = vso_decay_fraction(c.p, c.tf, c.ts, c.t1, c.t2);
    EXPECT_TRUE(std::isfinite(f)) << c.name;
    EXPECT_NEAR(f, c.expect, 1e-12) << c.name;
  }
}

TEST(DecayCorrection, BadStatusOnEntryDoesNothing) {
  std::vector<float> data(4 * 4, 1.0f);
  // An error code from an earlier step must come through unchanged, so that the first failure is
  // the one reported.
  int status = st_mod_vso + 5;
  vso_decay(4, 4, 4, 1, 1, 4, 4, false, data.data(), nullptr, status);
  EXPECT_EQ(status, st_mod_vso + 5);
  for (float v : data) EXPECT_EQ(v, 1.0f);
}

// Constant emission: P = 1/cos^3, times (1 - (1-a)^s)/a with absorption.
TEST(FlatFieldProfile, ClosedFormOfConstantEmission) {
  // Order 0 series of value 5: the first coefficient counts half.
  const float emission[1] = {10.0f};
  // Each pixel adds 0.001 / 0.1 = 0.01 to the tangent of the angle: radius 100 is at 45 degrees
  // and radius 200 at 63.4. Both lie beyond the 0..30 degrees of the series, where the constant
  // emission is still expected to hold.
  const float d = 0.1f, p = 0.001f;
  struct Case {
    const char* name;
    float absorption;
    bool absorbing;
  };
  // An absorption as small as 1e-6 is expected to give the plain 1/cos^3 profile, exactly as 0
  // does.
  for (const Case& c : {Case{"no absorption", 0.0f, false}, Case{"below the limit", 1e-6f, false},
                        Case{"absorption 0.2", 0.2f, true}}) {
    // The profile runs over radii 0 to 200 inclusive, hence 201 entries. The -1 fill shows up any
    // entry left unwritten.
    std::vector<float> profile(201, -1.0f);
    int status = st_good_value;
    ASSERT_TRUE(vso_calprofile(d, p, c.absorption, 0.0f, 30.0f, 0, 0, emission, 200,
                               profile.data(), status))
        << c.name;
    ASSERT_EQ(status, st_good_value);
    for (int i : {0, 1, 50, 100, 200}) {
      // s is 1/cos of the ray angle, the square root of 1 + tan^2. At radius 100 it is 1.4142, so
      // the profile is 2.828 without absorption; with 0.2 absorbed the extra factor is (1 -
      // 0.7294) / 0.2 = 1.353, giving 3.827.
      const double s = std::sqrt(1.0 + std::pow(i * 0.001 / 0.1, 2));
      double expect = s * s * s;
      if (c.absorbing) expect *= (1 - std::pow(0.8, s)) / 0.2;
      EXPECT_NEAR(profile[i], expect, 2e-6 * expect) << c.name << " radius " << i;
    }
    // The profile is relative to the centre: the emission of 5 cancels, and at s = 1 the
    // absorption factor is 0.2 / 0.2 = 1.
    EXPECT_NEAR(profile[0], 1.0f, 1e-6f) << c.name;
  }
}

// An emission fitted as zero or negative somewhere is refused, not turned
// into infinite factors.
TEST(FlatFieldProfile, EmissionNotAboveZeroIsRefused) {
  struct Case {
    const char* name;
    std::vector<float> series;  // order = size - 1, over 0..30 degrees
  };
  const Case cases[] = {
      {"zero everywhere", {0.0f}},
      {"negative everywhere", {-2.0f}},
      // 1 - x/15 in degrees: 1 at 0, 0 at 15 degrees, negative beyond.
      {"falls through zero", {0.0f, -1.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> profile(301, -7.0f);
    int status = st_good_value;
    // 300 pixels of 1 mm at 0.1 m reach 71.6 degrees.
    EXPECT_FALSE(vso_calprofile(0.1f, 0.001f, 0.0f, 0.0f, 30.0f,
                                static_cast<int>(c.series.size()) - 1,
                                static_cast<int>(c.series.size()) - 1, c.series.data(), 300,
                                profile.data(), status))
        << c.name;
    // The refusal is told by the return value alone. The status stays good, so a caller that looks
    // only at the status would miss it.
    EXPECT_EQ(status, st_good_value) << c.name;
  }
}

// The applied radius against a direct computation per pixel, with Y pixels
// twice the X size: the profile reaches every pixel (none clamped to P(n)).
TEST(FlatFieldApplication, RadiusInXPixelsReachesEveryPixel) {
  struct Case {
    const char* name;
    float px, py, xc, yc;
    int x1, y1, x2, y2;
  };
  // With tall pixels, pixel (1,1) is 9.5 columns and 9.5 rows from the centre. The rows count
  // double in X pixels, so the radius is sqrt(9.5^2 + 19^2) = 21.2, where a plain pixel count
  // would give 13.4 and a profile too short.
  const Case cases[] = {
      {"square pixels", 1e-4f, 1e-4f, 10.0f, 10.0f, 1, 1, 20, 20},
      {"tall pixels", 1e-4f, 2e-4f, 10.0f, 10.0f, 1, 1, 20, 20},
      {"wide pixels, centre off the region", 3e-4f, 1e-4f, -4.0f, 30.0f, 3, 2, 17, 25},
  };
  const int nx = 20, ny = 25;
  for (const Case& c : cases) {
    const int n = vso_profile_length(c.x1, c.y1, c.x2, c.y2, c.xc, c.yc, c.px, c.py);
    std::vector<float> profile(static_cast<std::size_t>(n) + 1);
    // Each entry holds its own index plus 1000. Applied to data of 1, the result reveals which
    // entry was used, and the offset keeps index 1 apart from an untouched pixel.
    for (int i = 0; i <= n; ++i) profile[i] = static_cast<float>(i) + 1000.0f;
    std::vector<float> data(nx * ny, 1.0f);
    int status = st_good_value;
    vso_calflatfield(nx, ny, c.x1, c.y1, c.x2, c.y2, c.xc, c.yc, c.px, c.py, n, profile.data(),
                     data.data(), status);
    ASSERT_EQ(status, st_good_value);
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x) {
        const float got = data[(y - 1) * nx + (x - 1)];
        if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) {
          EXPECT_EQ(got, 1.0f) << c.name << " outside " << x << "," << y;
          continue;
        }
        // Pixel x covers x - 1 to x, so its centre is at x - 0.5. Offsets are scaled by each pixel
        // size first, then the distance is divided by the X size to give a radius in X pixels.
        const double dx = (x - c.xc - 0.5) * c.px, dy = (y - c.yc - 0.5) * c.py;
        const double r = std::sqrt(dx * dx + dy * dy) / c.px;
        ASSERT_LT(std::floor(r + 0.5), n + 0.5) << c.name << " clamped at " << x << "," << y;
        // Both sides are whole numbers when the nearest entry is taken, so a tolerance of 0.5
        // still rejects an index that is off by one.
        EXPECT_NEAR(got - 1000.0f, std::floor(r + 0.5), 0.5) << c.name << " " << x << "," << y;
      }
  }
}

// The fitted curve of ten points is 37 points ending on X(10); the arrays
// hold exactly the points, so a read past X(N) is caught.
TEST(PolynomialFit, FittedCurveEndsOnTheLastPoint) {
  const int n = 10, k = 3;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    // The spacing is uneven on purpose of the check below: x runs 2, 3.5, 8 up to 123.5, so a
    // curve spread evenly over the range would not pass.
    x[i] = 1.5f * static_cast<float>(i * i) + 2.0f;
    y[i] = 0.5f * x[i] + 1.0f;
  }
  // Order 1 in the table: the line y = 0.5 x + 1 over x(1)..x(10).
  const float mid = (x[0] + x[n - 1]) / 2, half = (x[n - 1] - x[0]) / 2;
  // The table has one row of k + 1 coefficients for each order from 0 to k, so order 1 starts at
  // index 4.
  std::vector<float> table((k + 1) * (k + 1), 0.0f);
  // The first coefficient counts half, so it is stored doubled. With mid 62.75 and half 60.75 the
  // row is 64.75 and 30.375; at x = 123.5 that gives 32.375 + 30.375 = 62.75, the same as 0.5 x +
  // 1.
  table[(k + 1) * 1 + 0] = 2.0f * (0.5f * mid + 1.0f);
  table[(k + 1) * 1 + 1] = 0.5f * half;
  // Nine intervals of four steps each, plus the closing point.
  const int f = 4 * (n - 1) + 1;
  EXPECT_EQ(f, 37);
  // Both arrays hold two rows of f values: the data points in the first, the fitted curve in the
  // second.
  std::vector<float> gx(2 * f), gy(2 * f), coefficients(k + 1, -1.0f);
  float ymin = 0, ymax = 0;
  int status = st_good_value;
  vso_polyfit2(n, n, x.data(), y.data(), k, table.data(), 1, f, coefficients.data(), ymin, ymax,
               gx.data(), gy.data(), status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(coefficients[0], table[k + 1]);
  EXPECT_EQ(coefficients[1], table[k + 2]);
  EXPECT_EQ(ymin, y[0]);
  EXPECT_EQ(ymax, y[n - 1]);
  for (int i = 0; i < n; ++i) EXPECT_EQ(gx[i], x[i]);
  EXPECT_EQ(gx[f + f - 1], x[n - 1]);
  // The first curve step is a quarter of the way from x(1) to x(2): 0.75 * 2 + 0.25 * 3.5 = 2.375.
  EXPECT_FLOAT_EQ(gx[f + 1], 0.75f * x[0] + 0.25f * x[1]);
  for (int j = 0; j < f; ++j) EXPECT_NEAR(gy[f + j], 0.5f * gx[f + j] + 1.0f, 1e-4f) << j;
}

TEST(PolynomialFit, ArgumentFaults) {
  struct Case {
    const char* name;
    int m, n, k;
    std::vector<float> x;
    int expect;
  };
  const Case cases[] = {
      {"no room for points", 0, 2, 5, {1, 2}, 1},
      {"no order", 5, 2, 0, {1, 2}, 1},
      {"more points than room", 2, 3, 5, {1, 2, 3}, 5},
      {"one point", 5, 1, 5, {1}, 17},
      {"one X value", 5, 3, 5, {2, 2, 2}, 17},
  };
  for (const Case& c : cases) {
    // The sizes suit the largest k used here, 5: 6 x 6 table entries and 6 residuals and
    // coefficients.
    std::vector<float> y(c.x.size(), 1.0f), w(c.x.size()), table(36), residuals(6), coeff(6);
    float xmin = -9, xmax = -9;
    int order = -9, status = st_good_value;
    vso_polynomial(0, c.m, c.n, c.x.data(), y.data(), c.k, w.data(), table.data(),
                   residuals.data(), xmin, xmax, order, coeff.data(), status);
    EXPECT_EQ(status, c.expect) << c.name;
    // A refused call leaves the order as it was.
    EXPECT_EQ(order, -9) << c.name;
  }
}

// A ratio series of constant 2 over log10 raw 1..3 (raw 10..1000).
TEST(Linearisation, InsideAndBeyondTheTable) {
  // The first coefficient counts half, so 4 stands for a ratio of 2.
  const float series[1] = {4.0f};
  struct Case {
    const char* name;
    float v, expect;
  };
  // Outside the table the ratio is no longer applied; the distance to the nearest end is added to
  // that end's corrected value. So 1500 gives 2500, not 3000, and 4 gives 20 - 6 = 14. Zero and
  // negative values, which have no logarithm, follow the same lower line.
  const Case cases[] = {
      {"inside", 100.0f, 200.0f},
      {"top of the table", 1000.0f, 2000.0f},
      {"above: unit slope from the top", 1500.0f, 2000.0f + 500.0f},
      {"bottom of the table", 10.0f, 20.0f},
      {"below: unit slope from the bottom", 4.0f, 20.0f - 6.0f},
      {"zero takes the lower end", 0.0f, 20.0f - 10.0f},
      {"negative takes the lower end", -5.0f, 20.0f - 15.0f},
  };
  std::vector<float> data(3 * 9, 77.0f);
  // The seven values fill columns 2 to 8 of the middle row, indices 10 to 16, which is exactly the
  // region passed below. Everything around them must stay 77.
  for (int i = 0; i < 7; ++i) data[9 + 1 + i] = cases[i].v;
  int status = st_good_value;
  vso_linearise_region(1.0f, 3.0f, 1, 0, series, 9, 3, 2, 2, 8, 2, data.data(), status);
  ASSERT_EQ(status, st_good_value);
  for (int i = 0; i < 7; ++i)
    EXPECT_NEAR(data[9 + 1 + i], cases[i].expect, 2e-4f * std::fabs(cases[i].expect))
        << cases[i].name;
  for (int j = 0; j < 27; ++j)
    if (j < 10 || j > 16) {
      EXPECT_EQ(data[j], 77.0f) << "outside " << j;
    }
}

// Inside the table every pixel is its value times the series as
// ma_cal_polynomial gives it, pixel by pixel, to the last bit.
TEST(Linearisation, SeriesOfOrderFiftyAsTheMathsLibraryEvaluatesIt) {
  std::mt19937 rng(9);
  // The values stay within the table's 10 to 100000, so no pixel takes the straight-line branches
  // at the ends.
  std::uniform_real_distribution<float> coefficient(-0.05f, 0.05f), value(12.0f, 90000.0f);
  std::vector<float> series(51);
  for (float& c : series) c = coefficient(rng);
  series[0] = 2.0f;
  const int nx = 37, ny = 5;
  std::vector<float> data(nx * ny);
  for (float& v : data) v = value(rng);
  const std::vector<float> before = data;
  int status = st_good_value;
  vso_linearise_region(1.0f, 5.0f, 51, 50, series.data(), nx, ny, 1, 1, nx, ny, data.data(),
                       status);
  ASSERT_EQ(status, st_good_value);
  for (std::size_t k = 0; k < data.size(); ++k) {
    const float l = std::log10(before[k]);
    float r = 0.0f;
    ma_cal_polynomial(false, 1.0f, 5.0f, 51, 50, series.data(), 1, 1, &l, &r, status);
    // Exact equality is meant: summing the series in another order or in another precision than
    // ma_cal_polynomial can change the last bit.
    EXPECT_EQ(data[k], before[k] * r) << k;
  }
}

TEST(XriiRays, GeometryChecks) {
  struct Case {
    const char* name;
    float rd, t, rv, d, p;
    int n;
    bool ok;
  };
  // The 71 pixels are the half diagonal of the region, 50 * 1.414 = 70.7, rounded up. In the
  // refused cases 4000 pixels of 0.00015 reach 0.6, beyond the radius 0.4; 0.75 equals 0.45 + 0.3;
  // and t equals rd.
  const Case cases[] = {
      {"initial model, 100 x 100 region", 0.4f, 0.0005f, 0.45f, 0.3f, 0.00015f, 71, true},
      {"up to the tangent", 0.4f, 0.0005f, 0.45f, 0.3f, 0.00015f, 4000, false},
      {"source on the detection sphere", 0.75f, 0.0005f, 0.45f, 0.3f, 0.00015f, 71, false},
      {"layer as thick as its radius", 0.4f, 0.4f, 0.45f, 0.3f, 0.00015f, 71, false},
  };
  for (const Case& c : cases) {
    int status = st_good_value;
    EXPECT_EQ(vso_calabsorption(c.rd, c.t, c.rv, c.d, c.p, c.n, status), c.ok) << c.name;
    EXPECT_EQ(status, st_good_value) << c.name;
  }
  int status = st_good_value;
  EXPECT_FALSE(vso_calabsorption(0.4f, 0.0005f, 0.45f, 0.3f, 0.00015f, 0, status));
  // A pixel count of 0 is an argument fault and sets the status, unlike the impossible geometries
  // above, which only return false.
  EXPECT_EQ(status, 1);
}

}  // namespace
