/*
 * Checks the routines that put a two-dimensional Gaussian peak into an image array, both the
 * rotated one in pixel or data coordinates and the polar one about a centre. Each test fills an
 * array with a constant, lets a routine write its peak and compares elements with closed forms
 * evaluated in double or with a second call that must agree. Elements are addressed from 1 through
 * ma_index, so element k has its centre at k - 0.5. The status is handed from call to call, and a
 * test that has provoked a refusal takes a new good status before going on.
 */
#include "maths/peaks_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/status_helpers.h"

namespace {

// Axis values at the pixel centres 0.5, 1.5, ...
std::vector<float> centres(int n) {
  // On this axis a data coordinate and a pixel coordinate are the same number, so results of the
  // two kinds of routine can be compared directly.
  std::vector<float> a(n);
  for (int i = 0; i < n; ++i) a[i] = static_cast<float>(i) + 0.5f;
  return a;
}

TEST(RotatedGaussian, PeakAndBoxInPixelCoordinates) {
  const int nx = 30, ny = 40;
  std::vector<float> a(nx * ny, 0.0f);
  int s = good_status();
  ma_2gaussian(nx, ny, 1, 1, nx, ny, 7.0f, 10.5f, 20.5f, 1.0f, 1.0f, 0.0f, 3.0f, 9, a.data(), s);
  // Element 11 has its centre at 10.5 and element 21 at 20.5, so the exponent is zero and the
  // intensity comes out exactly.
  EXPECT_EQ(a[ma_index(nx, 11, 21)], 7.0f);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      // Width 1 and cut 3 reach from 7.5 to 13.5 in X and from 17.5 to 23.5 in Y, which are the
      // centres of elements 8 to 14 and 18 to 24.
      const bool in_box = x >= 8 && x <= 14 && y >= 18 && y <= 24;
      if (!in_box) {
        EXPECT_EQ(a[ma_index(nx, x, y)], 0.0f) << x << "," << y;
      }
    }
  // The corner lies at u = v = 3, exactly on the cut, and still belongs to the peak.
  EXPECT_GT(a[ma_index(nx, 8, 18)], 0.0f);
}

// The rotated, elongated Gaussian against exp(-(u^2 + v^2) / 2) at every
// element, with the rectangular cut in the rotated frame.
TEST(RotatedGaussian, ClosedFormAndRectangularCut) {
  const int n = 40;
  const float x0 = 20.2f, y0 = 18.7f, s1 = 3.0f, s2 = 1.5f, angle = 0.4f, cut = 2.5f;
  std::vector<float> a(n * n, 0.0f);
  int s = good_status();
  ma_2gaussian(n, n, 1, 1, n, n, 2.0f, x0, y0, s1, s2, angle, cut, 9, a.data(), s);
  const double c = std::cos(angle), sn = std::sin(angle);
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x) {
      const double dx = x - 0.5 - x0, dy = y - 0.5 - y0;
      const double u = std::fabs(dx * c + dy * sn) / s1, v = std::fabs(dy * c - dx * sn) / s2;
      // The larger of u and v decides, not their root sum of squares. At the far corners the peak
      // is still 2 exp(-6.25) = 0.0039, so an element on the wrong side of the cut exceeds the
      // tolerance.
      const double expected = std::max(u, v) <= cut ? 2.0 * std::exp(-0.5 * (u * u + v * v)) : 0;
      EXPECT_NEAR(a[ma_index(n, x, y)], expected, 1e-6) << x << "," << y;
    }
}

// The cut of 3.2 falls at 3.2 and 9.6 pixels while the elements sit at whole distances from the
// centre, so rounding in the cosine of pi / 2 can't move one across the edge.
TEST(RotatedGaussian, QuarterTurnExchangesTheWidths) {
  const int n = 21;
  std::vector<float> a(n * n, 0.0f), b(n * n, 0.0f);
  int s = good_status();
  ma_2gaussian(n, n, 1, 1, n, n, 1.0f, 10.5f, 10.5f, 3.0f, 1.0f,
               static_cast<float>(std::numbers::pi / 2), 3.2f, 9, a.data(), s);
  ma_2gaussian(n, n, 1, 1, n, n, 1.0f, 10.5f, 10.5f, 1.0f, 3.0f, 0.0f, 3.2f, 9, b.data(), s);
  for (int i = 0; i < n * n; ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
  // Wide along Y now: two rows up is larger than two columns right.
  EXPECT_GT(a[ma_index(n, 11, 13)], a[ma_index(n, 13, 11)]);
}

TEST(RotatedGaussian, CutIsARectangleInTheRotatedFrame) {
  // Centre (0, 0) in pixel coordinates; the element (x, y) lies at
  // (x - 0.5, y - 0.5), so the element (2, 2) has u = v = 1.5 and (3, 1)
  // has u = 2.5, v = 0.5.
  const int n = 4;
  std::vector<float> a(n * n, 0.0f);
  int s = good_status();
  ma_2gaussian(n, n, 1, 1, n, n, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 2.0f, 9, a.data(), s);
  // This element is 2.12 from the centre, beyond the cut of 2, so a round cut would have dropped
  // it.
  EXPECT_NEAR(a[ma_index(n, 2, 2)], std::exp(-2.25), 1e-7);  // corner of the square
  EXPECT_EQ(a[ma_index(n, 3, 1)], 0.0f);
}

TEST(RotatedGaussian, DataCoordinatesAtPixelCentresMatchPixelCoordinates) {
  const int nx = 25, ny = 22;
  const std::vector<float> xa = centres(nx), ya = centres(ny);
  for (int mode : {0, 1, 9}) {
    // Starting from 1 instead of 0 also compares what each mode does with values already in the
    // array. The comparison below is exact, element by element.
    std::vector<float> a(nx * ny, 1.0f), b(nx * ny, 1.0f);
    int s = good_status();
    ma_2dgaussian(nx, ny, 2, 3, 24, 20, xa.data(), ya.data(), 4.0f, 12.3f, 10.8f, 2.5f, 1.2f,
                  -0.7f, 3.0f, mode, a.data(), s);
    ma_2gaussian(nx, ny, 2, 3, 24, 20, 4.0f, 12.3f, 10.8f, 2.5f, 1.2f, -0.7f, 3.0f, mode,
                 b.data(), s);
    EXPECT_EQ(s, st_good_value);
    EXPECT_EQ(a, b) << mode;
  }
}

TEST(RotatedGaussian, BoxOutsideTheRegionAndRefusals) {
  std::vector<float> a(100, 0.0f);
  int s = good_status();
  // A peak whose box misses the region altogether is no error: the status stays good and nothing
  // is written.
  ma_2gaussian(10, 10, 1, 1, 10, 10, 1.0f, 50.0f, 50.0f, 1.0f, 1.0f, 0.0f, 3.0f, 1, a.data(), s);
  EXPECT_EQ(s, st_good_value);
  // A width of zero is refused here, while the polar routine accepts a radial width of zero.
  ma_2gaussian(10, 10, 1, 1, 10, 10, 1.0f, 5.0f, 5.0f, 0.0f, 1.0f, 0.0f, 3.0f, 1, a.data(), s);
  EXPECT_EQ(s, 20021);
  s = good_status();
  ma_2gaussian(10, 10, 1, 1, 10, 10, 1.0f, 5.0f, 5.0f, 1.0f, 1.0f, 0.0f, 3.0f, 4, a.data(), s);
  EXPECT_EQ(s, 20017);
  s = good_status();
  ma_2gaussian(10, 10, 1, 0, 10, 10, 1.0f, 5.0f, 5.0f, 1.0f, 1.0f, 0.0f, 3.0f, 1, a.data(), s);
  EXPECT_EQ(s, 20006);
  // The array is shared by the calls above, so this shows that none of them wrote to it.
  for (float v : a) EXPECT_EQ(v, 0.0f);
}

// The polar Gaussian evaluated directly at every element of the region.
std::vector<float> polar_direct(int n, const std::vector<float>& axis, float intensity, float xp,
                                float yp, float xc, float yc, float sr, float sp, float cutoff) {
  std::vector<float> a(n * n, 0.0f);
  const double radius = std::hypot(xp - xc, yp - yc);
  // A peak at the centre has no azimuth of its own, so zero is taken, as for an element at the
  // centre below.
  double phi0 = radius > 0 ? std::atan2(yp - yc, xp - xc) : 0.0;
  if (phi0 < 0) phi0 += 2 * std::numbers::pi;
  const double c = std::min(cutoff, 6.0f);
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x) {
      const double dx = axis[x - 1] - xc, dy = axis[y - 1] - yc, d = std::hypot(dx, dy);
      // atan2 gives -pi to pi and phi0 lies in 0 to 2 pi, so one turn is enough to bring the
      // difference back into -pi to pi. For example, an element at -0.1 with phi0 = 6.2 gives
      // -6.3, which becomes about -0.017.
      double dphi = (d > 0 ? std::atan2(dy, dx) : 0.0) - phi0;
      if (dphi > std::numbers::pi) dphi -= 2 * std::numbers::pi;
      if (dphi < -std::numbers::pi) dphi += 2 * std::numbers::pi;
      // Unlike the rotated Gaussian, the cut here acts on the combined radial and azimuthal
      // distance, so it is an ellipse in radius and azimuth.
      const double r2 = std::pow((d - radius) / sr, 2) + std::pow(dphi / sp, 2);
      if (r2 <= c * c) a[ma_index(n, x, y)] = static_cast<float>(intensity * std::exp(-0.5 * r2));
    }
  return a;
}

// The box of the annular sector and the skipped inner square against a
// direct evaluation of the whole region: sectors crossing the +X axis from
// below (negative angles, the sector reaching the -Y direction), a narrow
// ring peak, a peak at the centre, a cut-off above the table's 6.
TEST(PolarGaussian, SameAsEvaluatingTheWholeRegion) {
  // The peak position is given in X and Y; sr is a width along the radius in axis units and sp a
  // width in azimuth in radians.
  struct Case {
    const char* name;
    float xp, yp, sr, sp, cutoff;
  };
  const int n = 64;
  const float xc = 32.5f, yc = 32.5f;
  // In the first case the cut reaches 0.3 - 3 * 1.0 = -2.7 radians, past -pi / 2. In the whole
  // ring it reaches 6 radians either way, more than pi, so no azimuth is left out.
  const Case cases[] = {
      {"sector through -pi/2 from a small azimuth", xc + 20 * std::cos(0.3f),
       yc + 20 * std::sin(0.3f), 1.5f, 1.0f, 3.0f},
      {"sector just below the +X axis", xc + 22.0f, yc - 1.0f, 1.0f, 0.08f, 3.0f},
      {"narrow ring peak above", xc + 1.0f, yc + 24.0f, 1.2f, 0.1f, 4.0f},
      {"whole ring", xc - 15.0f, yc, 1.1f, 2.0f, 3.0f},
      {"peak at the centre", xc, yc, 3.0f, 0.5f, 3.0f},
      {"cut-off above 6", xc + 10.0f, yc + 10.0f, 1.0f, 0.2f, 10.0f},
  };
  const std::vector<float> axis = centres(n);
  for (const Case& c : cases) {
    for (int mode : {9, 1}) {
      std::vector<float> a(n * n, 0.0f);
      int s = good_status();
      ma_2dpolargau(n, n, 1, 1, n, n, axis.data(), axis.data(), 3.0f, c.xp, c.yp, xc, yc, c.sr,
                    c.sp, c.cutoff, mode, a.data(), s);
      ASSERT_EQ(s, st_good_value) << c.name;
      const std::vector<float> e =
          polar_direct(n, axis, 3.0f, c.xp, c.yp, xc, yc, c.sr, c.sp, c.cutoff);
      // Counting gives one message for a case instead of up to 4096. Mode 1 is allowed a hundred
      // times the deviation of mode 9. With a cut of 3 the peak is still 3 exp(-4.5) = 0.033 at
      // its edge, so a wrongly cut element there is counted in both modes.
      int differing = 0;
      for (int i = 0; i < n * n; ++i)
        if (std::fabs(a[i] - e[i]) > (mode == 9 ? 2e-5f : 2e-3f)) ++differing;
      EXPECT_EQ(differing, 0) << c.name << ", mode " << mode;
    }
  }
}

TEST(PolarGaussian, ElementsEitherSideOfTheXAxis) {
  const int n = 40;
  const std::vector<float> axis = centres(n);
  std::vector<float> a(n * n, 0.0f);
  int s = good_status();
  // Peak to the right of the centre (azimuth 0) on the row boundary y = 20.
  ma_2dpolargau(n, n, 1, 1, n, n, axis.data(), axis.data(), 1.0f, 35.0f, 20.0f, 10.0f, 20.0f,
                1.0f, 0.05f, 3.0f, 9, a.data(), s);
  EXPECT_GT(a[ma_index(n, 35, 20)], 0.5f);
  // Rows 20 and 21 have their centres at 19.5 and 20.5, half a pixel below and above azimuth 0.
  // The lower one has a negative angle and must come out the same as its mirror image.
  EXPECT_EQ(a[ma_index(n, 35, 20)], a[ma_index(n, 35, 21)]);
}

TEST(PolarGaussian, ZeroAndNegativeWidths) {
  const int n = 10;
  const std::vector<float> axis = centres(n);
  std::vector<float> a(n * n, 0.0f);
  int s = good_status();
  ma_2dpolargau(n, n, 1, 1, n, n, axis.data(), axis.data(), 1.0f, 8, 5, 5, 5, 0.0f, 0.1f, 3.0f, 9,
                a.data(), s);
  // A radial width of zero leaves both the status and the array as they were, so the same status
  // serves the next call.
  EXPECT_EQ(s, st_good_value);
  ma_2dpolargau(n, n, 1, 1, n, n, axis.data(), axis.data(), 1.0f, 8, 5, 5, 5, -1.0f, 0.1f, 3.0f,
                9, a.data(), s);
  EXPECT_EQ(s, 20021);
  s = good_status();
  ma_2dpolargau(n, n, 1, 1, n, n, axis.data(), axis.data(), 1.0f, 8, 5, 5, 5, 1.0f, 0.1f, 3.0f,
                7, a.data(), s);
  EXPECT_EQ(s, 20017);
  for (float v : a) EXPECT_EQ(v, 0.0f);
}

}  // namespace
