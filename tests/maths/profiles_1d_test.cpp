#include "maths/profiles_1d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/status_helpers.h"

namespace {

double gauss(double d) { return std::exp(-0.5 * d * d); }

// Table entry k of the Gaussian as the model function tabulates it: 50 steps
// per standard deviation.
float table_g(int k) {
  const float q = static_cast<float>(k) / 50.0f;
  return static_cast<float>(std::exp(static_cast<double>(q * q * -0.5f)));
}

TEST(GaussianValue, TableAndExactModes) {
  struct Case {
    const char* name;
    float d;
    int mode;
    float expected;
  };
  const Case cases[] = {
      {"centre, nearest", 0.0f, 0, 1.0f},
      {"centre, linear", 0.0f, 1, 1.0f},
      {"table end, nearest", 5.0f, 0, 0.0f},
      {"table end, linear", 5.0f, 1, 0.0f},
      {"beyond the table", 7.0f, 1, 0.0f},
      {"exact beyond the table", 7.0f, 9, static_cast<float>(std::exp(-24.5))},
      {"nearest entry", 0.125f, 0, table_g(6)},
      {"midway between entries", 0.25f, 1, 0.5f * table_g(12) + 0.5f * table_g(13)},
      {"exact at one sigma", 1.0f, 9, static_cast<float>(gauss(1.0))},
  };
  for (const Case& c : cases) {
    int s = good_status();
    EXPECT_FLOAT_EQ(ma_gaussian(c.d, c.mode, s), c.expected) << c.name;
    EXPECT_EQ(s, st_good_value) << c.name;
  }
  // Linear interpolation in the table stays close to the closed form.
  for (float d = 0.0f; d < 4.99f; d += 0.0137f) {
    int s = good_status();
    EXPECT_NEAR(ma_gaussian(d, 1, s), gauss(d), 6e-5) << d;
  }
}

TEST(GaussianValue, Refusals) {
  int s = good_status();
  EXPECT_EQ(ma_gaussian(-0.1f, 9, s), 0.0f);
  EXPECT_EQ(s, 20021);
  for (int mode : {-1, 2, 3, 8}) {
    s = good_status();
    ma_gaussian(1.0f, mode, s);
    EXPECT_EQ(s, 20017) << mode;
  }
  s = 20005;
  EXPECT_EQ(ma_gaussian(1.0f, 9, s), -1.0f);
  EXPECT_EQ(s, 20005);
}

TEST(Gaussian1D, CutOffRange) {
  std::vector<float> a(100, 0.0f);
  int s = good_status();
  ma_1dgaussian(100, 1, 100, 2.0f, 10.0f, 1.0f, 2.0f, 9, a.data(), s);
  // Elements 8..13: integer parts of 8 and 12, plus one.
  for (int i = 1; i <= 100; ++i) {
    const bool inside = i >= 8 && i <= 13;
    if (inside) {
      EXPECT_FLOAT_EQ(a[i - 1], static_cast<float>(2.0 * gauss(std::fabs(i - 0.5 - 10.0))))
          << i;
    } else {
      EXPECT_EQ(a[i - 1], 0.0f) << i;
    }
  }
  EXPECT_EQ(a[9], a[10]);  // centres 9.5 and 10.5, half a sigma either side
}

// Each profile against its closed form at the centre, the half width and
// the tails, in the exact mode and (within the table's accuracy) mode 1.
TEST(Profiles1D, ClosedForms) {
  const float centre = 20.5f;  // the centre of element 21
  const float sigma = 4.0f, w = 3.0f;
  const double hw = sigma * std::sqrt(2.0 * std::numbers::ln2);  // Gaussian half width
  struct Case {
    const char* name;
    int mode;
    double tolerance;
  };
  for (const Case& c : {Case{"exact", 9, 2e-6}, Case{"interpolated", 1, 1e-4}}) {
    std::vector<float> g(60, 0.0f), l(60, 0.0f);
    int s = good_status();
    ma_1dgaussian(60, 1, 60, 5.0f, centre, sigma, 5.0f, c.mode, g.data(), s);
    ma_1dlorentzian(60, 1, 60, 5.0f, centre, w, c.mode, l.data(), s);
    ASSERT_EQ(s, st_good_value);
    for (int i = 1; i <= 60; ++i) {
      const double x = i - 0.5 - centre;
      // Inside the cut-off the closed form; past the range of elements 0.
      if (std::fabs(x) < 4.5 * sigma || i > 42) {
        EXPECT_NEAR(g[i - 1], i > 42 ? 0.0 : 5.0 * gauss(x / sigma), 5.0 * c.tolerance)
            << c.name << " Gaussian at " << i;
      }
      EXPECT_NEAR(l[i - 1], 5.0 * w * w / (w * w + x * x), 5.0 * c.tolerance)
          << c.name << " Lorentzian at " << i;
    }
    EXPECT_FLOAT_EQ(g[20], 5.0f);
    EXPECT_FLOAT_EQ(l[20], 5.0f);
    // Element 24 lies 3 elements (one half width) from the centre.
    EXPECT_NEAR(l[23], 2.5, 5.0 * c.tolerance) << c.name;
  }
  // Half width of the Gaussian: value 1/2 at sigma sqrt(2 ln 2).
  std::vector<float> one(1, 0.0f);
  int s = good_status();
  ma_1dgaussian(1, 1, 1, 1.0f, 0.5f + static_cast<float>(hw), sigma, 5.0f, 9, one.data(), s);
  EXPECT_NEAR(one[0], 0.5, 1e-6);
}

TEST(Lorentzian1D, TableEndsAtFifteenHalfWidths) {
  std::vector<float> a(40, 0.0f);
  int s = good_status();
  ma_1dlorentzian(40, 1, 40, 1.0f, 0.5f, 1.0f, 0, a.data(), s);
  EXPECT_GT(a[14], 0.0f);   // element 15: 14 half widths
  EXPECT_EQ(a[15], 0.0f);   // element 16: 15 half widths
  std::vector<float> b(40, 0.0f);
  ma_1dlorentzian(40, 1, 40, 1.0f, 0.5f, 1.0f, 9, b.data(), s);
  EXPECT_FLOAT_EQ(b[15], 1.0f / 226.0f);  // the exact mode has no limit
}

// Re w(x + iy) for y > 0 as the Voigt integral y/pi * int exp(-t^2) /
// ((x - t)^2 + y^2) dt, and the imaginary part likewise, by quadrature.
void werf_by_quadrature(double x, double y, double& re, double& im) {
  re = im = 0.0;
  const double h = 2e-4;
  for (double t = -9.0; t <= 9.0; t += h) {
    const double e = std::exp(-t * t), den = (x - t) * (x - t) + y * y;
    re += e / den;
    im += e * (x - t) / den;
  }
  re *= h * y / std::numbers::pi;
  im *= h / std::numbers::pi;
}

TEST(ComplexError, KnownValuesAndSymmetry) {
  int s = good_status();
  double re = 0, im = 0;
  for (double y : {0.1, 1.0, 3.0, 6.0}) {
    ma_werf(0.0, y, re, im, s);
    EXPECT_NEAR(re, std::exp(y * y) * std::erfc(y), 1e-6 * re) << y;
    EXPECT_EQ(im, 0.0) << y;
  }
  for (double x : {0.3, 2.0, 6.0}) {
    ma_werf(x, 0.0, re, im, s);
    EXPECT_EQ(re, std::exp(-x * x)) << x;
  }
  struct Point {
    double x, y;
  };
  // Inside and outside the region of the series (x < 5.33, y < 4.29).
  for (const Point p : {Point{0.5, 0.5}, Point{2.0, 1.0}, Point{4.0, 0.3}, Point{6.0, 1.0},
                        Point{1.0, 5.0}}) {
    double qre, qim, cre, cim;
    werf_by_quadrature(p.x, p.y, qre, qim);
    ma_werf(p.x, p.y, re, im, s);
    EXPECT_NEAR(re, qre, 1e-6) << p.x << "," << p.y;
    EXPECT_NEAR(im, qim, 1e-6) << p.x << "," << p.y;
    ma_werf(-p.x, p.y, cre, cim, s);
    EXPECT_EQ(cre, re);
    EXPECT_EQ(cim, -im);
  }
  EXPECT_EQ(s, st_good_value);
}

TEST(Voigtian, LimitsAreTheLorentzianAndTheGaussian) {
  std::vector<float> v(50, 0.0f), ref(50, 0.0f);
  int s = good_status();
  ma_1dvoigtian(50, 1, 50, 3.0f, 25.0f, 0.0f, 2.0f, 0, v.data(), s);
  ma_1dlorentzian(50, 1, 50, 3.0f, 25.0f, 2.0f, 1, ref.data(), s);
  EXPECT_EQ(v, ref);
  std::fill(v.begin(), v.end(), 0.0f);
  std::fill(ref.begin(), ref.end(), 0.0f);
  ma_1dvoigtian(50, 1, 50, 3.0f, 25.0f, 2.0f, 0.0f, 0, v.data(), s);
  ma_1dgaussian(50, 1, 50, 3.0f, 25.0f, 2.0f, 5.0f, 1, ref.data(), s);
  EXPECT_EQ(v, ref);
  EXPECT_EQ(s, st_good_value);
  ma_1dvoigtian(50, 1, 50, 3.0f, 25.0f, 0.0f, 0.0f, 0, v.data(), s);
  EXPECT_EQ(s, 20021);
  EXPECT_EQ(recorded_position(), "Subroutine MA_1DLORENTZIAN V0.1");
}

// The Voigt profile as the convolution of the Gaussian and the Lorentzian,
// computed by quadrature and scaled to the height at the centre.
TEST(Voigtian, AgainstTheConvolution) {
  const double sigma = 2.0, gamma = 1.5, centre = 30.5;
  auto convolution = [&](double x) {
    double sum = 0;
    const double h = 1e-3;
    for (double t = -12 * sigma; t <= 12 * sigma; t += h)
      sum += gauss(t / sigma) * gamma / ((x - t) * (x - t) + gamma * gamma);
    return sum;
  };
  const double peak = convolution(0.0);
  std::vector<float> v(60, 0.0f);
  int s = good_status();
  ma_1dvoigtian(60, 1, 60, 10.0f, static_cast<float>(centre), static_cast<float>(sigma),
                static_cast<float>(gamma), 0, v.data(), s);
  for (int i : {31, 32, 33, 35, 40, 50, 60}) {
    const double x = i - 0.5 - centre;
    EXPECT_NEAR(v[i - 1], 10.0 * convolution(x) / peak, 2e-5 * 10.0) << i;
  }
  EXPECT_NEAR(v[30], 10.0f, 1e-5f);
}

TEST(DecayAndCosine, HalfLifeAndPeriod) {
  std::vector<float> d(10, 0.0f), c(5, 0.0f);
  int s = good_status();
  ma_1dexpdecay(10, 1, 10, 8.0f, 2.5f, 2.0f, 0, d.data(), s);
  EXPECT_FLOAT_EQ(d[2], 8.0f);  // element 3: the start
  EXPECT_FLOAT_EQ(d[4], 4.0f);  // one half-life later
  EXPECT_FLOAT_EQ(d[8], 1.0f);
  EXPECT_FLOAT_EQ(d[0], 16.0f);  // before the start: above the amplitude
  ma_1dsinusoidal(5, 1, 5, 2.0f, 0.5f, 4.0f, 0, c.data(), s);
  EXPECT_FLOAT_EQ(c[0], 2.0f);
  EXPECT_NEAR(c[1], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c[2], -2.0f);
  EXPECT_NEAR(c[3], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c[4], 2.0f);
}

TEST(Profiles1D, AddToWhatTheArrayHolds) {
  std::vector<float> a(5, 1.0f);
  int s = good_status();
  ma_1dsinusoidal(5, 1, 5, 2.0f, 0.5f, 4.0f, 0, a.data(), s);
  ma_1dexpdecay(5, 1, 5, 1.0f, 0.5f, 1e30f, 0, a.data(), s);
  EXPECT_FLOAT_EQ(a[0], 1.0f + 2.0f + 1.0f);
}

TEST(Gaussian1D, RangeOutsideOrCutByTheRegion) {
  std::vector<float> a(20, 0.0f);
  int s = good_status();
  ma_1dgaussian(20, 5, 15, 1.0f, 40.0f, 1.0f, 3.0f, 1, a.data(), s);
  EXPECT_EQ(s, st_good_value);
  for (float v : a) EXPECT_EQ(v, 0.0f);
  // Centre 0 reaches below the array: the range starts at the region.
  ma_1dgaussian(20, 1, 20, 1.0f, 0.0f, 1.0f, 2.0f, 9, a.data(), s);
  // Elements 1..3: up to the integer part of the cut-off, plus one.
  EXPECT_FLOAT_EQ(a[0], static_cast<float>(gauss(0.5)));
  EXPECT_FLOAT_EQ(a[2], static_cast<float>(gauss(2.5)));
  EXPECT_EQ(a[3], 0.0f);
}

TEST(Profiles1D, Refusals) {
  std::vector<float> a(10, 0.0f);
  struct Case {
    const char* name;
    int code;
    void (*call)(float*, int&);
  };
  const Case cases[] = {
      {"Gaussian sigma 0", 20021,
       [](float* p, int& s) { ma_1dgaussian(10, 1, 10, 1, 5, 0, 3, 1, p, s); }},
      {"Gaussian cut-off 0", 20021,
       [](float* p, int& s) { ma_1dgaussian(10, 1, 10, 1, 5, 1, 0, 1, p, s); }},
      {"Gaussian mode 2", 20017,
       [](float* p, int& s) { ma_1dgaussian(10, 1, 10, 1, 5, 1, 3, 2, p, s); }},
      {"Gaussian start 0", 20005,
       [](float* p, int& s) { ma_1dgaussian(10, 0, 10, 1, 5, 1, 3, 1, p, s); }},
      {"Gaussian end past the array", 20005,
       [](float* p, int& s) { ma_1dgaussian(10, 1, 11, 1, 5, 1, 3, 1, p, s); }},
      {"Lorentzian width 0", 20021,
       [](float* p, int& s) { ma_1dlorentzian(10, 1, 10, 1, 5, 0, 1, p, s); }},
      {"Lorentzian mode 5", 20017,
       [](float* p, int& s) { ma_1dlorentzian(10, 1, 10, 1, 5, 1, 5, p, s); }},
      {"Voigtian negative width", 20021,
       [](float* p, int& s) { ma_1dvoigtian(10, 1, 10, 1, 5, -1, 1, 0, p, s); }},
      {"decay half-life 0", 20021,
       [](float* p, int& s) { ma_1dexpdecay(10, 1, 10, 1, 5, 0, 0, p, s); }},
      {"cosine period 0", 20021,
       [](float* p, int& s) { ma_1dsinusoidal(10, 1, 10, 1, 5, 0, 0, p, s); }},
      {"dimension 0", 20001,
       [](float* p, int& s) { ma_1dsinusoidal(0, 1, 1, 1, 5, 1, 0, p, s); }},
  };
  for (const Case& c : cases) {
    int s = good_status();
    c.call(a.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
  }
  for (float v : a) EXPECT_EQ(v, 0.0f);
}

}  // namespace
