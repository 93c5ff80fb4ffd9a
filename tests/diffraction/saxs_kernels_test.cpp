// The spherical modulation and the 1-D intensity and Q transforms against
// values computed here from their formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "diffraction/saxs/intensity_transforms.h"
#include "diffraction/saxs/spherical_modulation.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// Side of the square test image. ones(), at() and modulate() are all tied to it, so a test that
// needs another size calls the kernel directly.
constexpr int N = 16;

std::vector<float> ones() { return std::vector<float>(N * N, 1.0f); }

// Takes 1-based pixel coordinates with X running fastest: at(v, 8, 1) is v[7] and at(v, 1, 2) is
// v[16].
float at(const std::vector<float>& v, int i, int j) { return v[(j - 1) * N + (i - 1)]; }

// Works on v in place. The region is 1-based with both ends included, and the defaults cover the
// whole image. The status starts good, so any other value returned was set by the kernel.
int modulate(std::vector<float>& v, float xb, float yb, float meridian, int xs = 1, int ys = 1,
             int xe = N, int ye = N) {
  int status = st_good_value;
  vso_cal_spherical_mod(N, N, xs, ys, xe, ye, xb, yb, meridian, v.data(), status);
  return status;
}

TEST(SphericalModulation, FollowsTheSineOfTheAngleFromTheMeridian) {
  std::vector<float> v = ones();
  const float xb = 8.0f, yb = 6.5f, am = 0.7f;
  ASSERT_EQ(modulate(v, xb, yb, am), st_good_value);
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      // Pixel i has its centre at i - 0.5. For pixel (8, 7) the offset from the beam is (-0.5, 0),
      // the angle is pi, and the expected factor is |sin(pi - 0.7)| = 0.644.
      const double a = std::atan2(j - 0.5 - yb, i - 0.5 - xb) - am;
      EXPECT_NEAR(at(v, i, j), std::fabs(std::sin(a)), 1e-6) << i << " " << j;
    }
}

TEST(SphericalModulation, MeridianRemovedAndRightAnglesKept) {
  // Beam centre on a pixel centre, meridian along +Y.
  std::vector<float> v = ones();
  ASSERT_EQ(modulate(v, 7.5f, 7.5f, 1.5707963f), st_good_value);
  for (int j = 1; j <= N; ++j) {
    // This pixel has a zero offset from the beam and so no direction; it is checked separately
    // below.
    if (j == 8) continue;
    EXPECT_NEAR(at(v, 8, j), 0.0f, 1e-6) << "on the meridian, row " << j;
  }
  for (int i = 1; i <= N; ++i) {
    if (i == 8) continue;
    EXPECT_NEAR(at(v, i, 8), 1.0f, 1e-6) << "across it, column " << i;
  }
  // The pixel on the beam centre takes |sin(meridian)|.
  EXPECT_NEAR(at(v, 8, 8), 1.0f, 1e-6);
  // A second meridian is needed because with pi/2 the centre pixel's factor is 1, the same as a
  // pixel left untouched. With 0.5 it must become 0.479.
  std::vector<float> w = ones();
  ASSERT_EQ(modulate(w, 7.5f, 7.5f, 0.5f), st_good_value);
  EXPECT_NEAR(at(w, 8, 8), std::sin(0.5), 1e-6);
}

TEST(SphericalModulation, TwiceGivesTheSquareOfTheSine) {
  std::vector<float> once = ones(), twice = ones();
  ASSERT_EQ(modulate(once, 5.2f, 9.9f, -2.0f), st_good_value);
  ASSERT_EQ(modulate(twice, 5.2f, 9.9f, -2.0f), st_good_value);
  ASSERT_EQ(modulate(twice, 5.2f, 9.9f, -2.0f), st_good_value);
  // Starting from ones, a single pass leaves the factor itself in the array. The second pass
  // multiplies what it finds there, so a factor of 0.5 ends as 0.25.
  for (int k = 0; k < N * N; ++k) EXPECT_NEAR(twice[k], once[k] * once[k], 1e-6) << k;
}

TEST(SphericalModulation, RegionsAndRefusals) {
  struct Case {
    const char* name;
    int xs, ys, xe, ye;
    int expected;
    bool changes;
  };
  const Case cases[] = {
      {"empty region (end before start) changes nothing", 5, 5, 4, 9, st_good_value, false},
      {"X region beyond the array", 1, 1, N + 1, N, 110005, false},
      {"X region from 0", 0, 1, N, N, 110005, false},
      {"Y region beyond the array", 1, 1, N, N + 3, 110006, false},
      {"a sub-region changes only itself", 3, 4, 6, 9, st_good_value, true},
  };
  for (const Case& c : cases) {
    std::vector<float> v = ones();
    EXPECT_EQ(modulate(v, 8.0f, 8.0f, 0.3f, c.xs, c.ys, c.xe, c.ye), c.expected) << c.name;
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i) {
        // With changes false every pixel counts as outside, so a refused or empty region must
        // leave the whole image at 1.
        const bool inside = c.changes && i >= c.xs && i <= c.xe && j >= c.ys && j <= c.ye;
        // Pixels inside the region are not compared here; their values are covered by the tests
        // above.
        if (!inside) {
          EXPECT_EQ(at(v, i, j), 1.0f) << c.name << " " << i << " " << j;
        }
      }
  }
  std::vector<float> v = ones();
  int status = st_good_value;
  vso_cal_spherical_mod(0, N, 1, 1, N, N, 8.0f, 8.0f, 0.0f, v.data(), status);
  EXPECT_EQ(status, 110001);
  // The previous call left 110001 here, so the status is set back before the next refusal is
  // tested.
  status = st_good_value;
  vso_cal_spherical_mod(N, 0, 1, 1, N, N, 8.0f, 8.0f, 0.0f, v.data(), status);
  EXPECT_EQ(status, 110002);
}

TEST(SphericalModulation, TheSameAtAnyNumberOfThreads) {
  std::vector<float> serial(400 * 400), parallel;
  for (std::size_t k = 0; k < serial.size(); ++k) serial[k] = static_cast<float>(k % 97);
  parallel = serial;
  int status = st_good_value;
  set_row_block_threads(1);
  vso_cal_spherical_mod(400, 400, 1, 1, 400, 400, 180.3f, 222.7f, 0.4f, serial.data(), status);
  set_row_block_threads(4);
  vso_cal_spherical_mod(400, 400, 1, 1, 400, 400, 180.3f, 222.7f, 0.4f, parallel.data(), status);
  set_row_block_threads(0);
  ASSERT_EQ(status, st_good_value);
  // Exact equality, without a tolerance: the way rows are shared among threads must not alter any
  // value.
  EXPECT_EQ(serial, parallel);
}

// ---- 1-D transforms.

struct Transform {
  // As the expected values below spell out, the intensity becomes I^a q^b and the axis q^c, each
  // replaced by its log10 when its flag is set.
  int a, b;
  bool log_i;
  int c;
  bool log_x;
};

TEST(IntensityTransforms, TheUsualPlots) {
  // Only columns 2 to 5 are transformed, so these pairs meet the edge cases there: q of 0 and of
  // 1e-11, below the 1e-10 limit for a logarithm, and intensities of 0 and -1. The outer two
  // columns must stay as they are.
  const std::vector<float> q = {-0.5f, 0.0f, 1.0e-11f, 0.2f, 0.5f, 2.0f};
  const std::vector<float> intensity = {3.0f, 4.0f, 5.0f, 0.0f, -1.0f, 8.0f};
  struct Case {
    const char* name;
    Transform t;
    std::function<double(double, double)> y;  // of (I, q)
    std::function<double(double)> x;          // of q
  };
  const Case cases[] = {
      {"the first values leave the scan alone", {1, 0, false, 1, false},
       [](double i, double) { return i; }, [](double x) { return x; }},
      {"log-log", {1, 0, true, 1, true},
       [](double i, double) { return i > 1e-30 ? std::log10(i) : -30.0; },
       [](double x) { return std::fabs(x) > 1e-10 ? std::log10(std::fabs(x)) : -10.0; }},
      {"Kratky: I q^2 against q", {1, 2, false, 1, false},
       [](double i, double x) { return i * x * x; }, [](double x) { return x; }},
      {"Guinier: log I against q^2", {1, 0, true, 2, false},
       [](double i, double) { return i > 1e-30 ? std::log10(i) : -30.0; },
       [](double x) { return x * x; }},
      {"powers 0: everything becomes 1", {0, 0, false, 0, false},
       [](double, double) { return 1.0; }, [](double) { return 1.0; }},
      {"log of a product not above zero", {2, 1, true, 3, true},
       [](double i, double x) {
         const double v = i * i * x;
         // The intensity is tested as well as the product: I = -1 at q = 0.5 gives a product of
         // +0.5 but still the floor of -30. I = 4 at q = 0 fails on the product instead.
         return i > 1e-30 && v > 0 ? std::log10(v) : -30.0;
       },
       [](double x) {
         // The limit applies to q before the power is taken, so q = 1e-11 gives -10 and not -33.
         return std::fabs(x) > 1e-10 ? std::log10(std::pow(std::fabs(x), 3)) : -10.0;
       }},
  };
  for (const Case& k : cases) {
    const int nx = static_cast<int>(q.size());
    // Two rows: the second is the one transformed, columns 2..5 only.
    std::vector<float> data(2 * nx, 9.0f), axis = q;
    for (int i = 0; i < nx; ++i) data[nx + i] = intensity[i];
    vso_cal_1dtransform(nx, 2, 5, 2, k.t.a, k.t.b, k.t.log_i, k.t.c, k.t.log_x, axis.data(),
                        data.data());
    for (int i = 0; i < nx; ++i) {
      const bool inside = i >= 1 && i <= 4;
      EXPECT_EQ(data[i], 9.0f) << k.name << ": other rows untouched";
      // The expected intensity uses the original q, although the call also overwrites the axis.
      const double y = inside ? k.y(intensity[i], q[i]) : intensity[i];
      const double x = inside ? k.x(q[i]) : q[i];
      // The tolerance grows with the value because the results are floats: at the floor of -30 it
      // is 3.1e-4.
      EXPECT_NEAR(data[nx + i], y, 1e-5 * (1 + std::fabs(y))) << k.name << " " << i;
      EXPECT_NEAR(axis[i], x, 1e-5 * (1 + std::fabs(x))) << k.name << " " << i;
    }
  }
}

TEST(IntensityTransforms, TwiceTransformsTheTransformedValues) {
  std::vector<float> axis = {0.1f, 0.2f, 0.3f}, data = {10.0f, 20.0f, 30.0f};
  vso_cal_1dtransform(3, 1, 3, 1, 1, 1, false, 2, false, axis.data(), data.data());
  vso_cal_1dtransform(3, 1, 3, 1, 1, 1, false, 2, false, axis.data(), data.data());
  // I q, then times the squared axis: I q^3; the axis q^4.
  for (int i = 0; i < 3; ++i) {
    // For the second point the first call gives 20 * 0.2 = 4 and an axis of 0.04; the second gives
    // 4 * 0.04 = 0.16, which is 20 * 0.2^3, and an axis of 0.0016.
    const double q = 0.1 * (i + 1), value = 10.0 * (i + 1);
    EXPECT_NEAR(data[i], value * q * q * q, 1e-5);
    EXPECT_NEAR(axis[i], q * q * q * q, 1e-7);
  }
}

TEST(IntensityTransforms, RefusalsAndTwoDimensionalData) {
  // Shared by all the cases and not refilled between them, so a case that altered the data would
  // make the later ones fail too.
  std::vector<float> axis(4, 1.0f), data(16, 2.0f);
  struct Case {
    const char* name;
    int xmax, ymax, xs, ys, xe, ye;
    int expected;
  };
  const Case cases[] = {
      {"X dimension 0", 0, 4, 1, 1, 4, 1, 110001},
      {"Y dimension 0", 4, 0, 1, 1, 4, 1, 110002},
      {"X region beyond the array", 4, 4, 1, 1, 5, 1, 110005},
      {"Y region beyond the array", 4, 4, 1, 5, 4, 5, 110006},
      {"two rows only warn", 4, 4, 1, 1, 4, 2, st_good_value},
  };
  for (const Case& c : cases) {
    // Starts true so that the check below proves the call cleared it.
    bool transformed = true;
    int status = st_good_value;
    vso_1dtransforms(c.xmax, c.ymax, c.xs, c.ys, c.xe, c.ye, axis.data(), nullptr, data.data(),
                     transformed, status);
    EXPECT_EQ(status, c.expected) << c.name;
    // Two rows return a good status with nothing transformed, so this flag, not the status, tells
    // whether the data changed.
    EXPECT_FALSE(transformed) << c.name;
    for (float v : data) EXPECT_EQ(v, 2.0f) << c.name;
  }
}

}  // namespace
