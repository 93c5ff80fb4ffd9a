#include "maths/image_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "maths/triangle_rebin.h"
#include "services/row_blocks.h"
#include "tests/maths/image_grid.h"
#include "tests/support/capture.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

using Grid = ImageGrid;
constexpr auto numbered = ImageGrid::numbered;


// Moves the whole of `in` into `out` through ma_2dtransform.
void move(const Grid& in, Grid& out, float xc, float yc, float angle, float sx, float sy,
          int& s, float px = 1.0f, float py = 1.0f) {
  ma_2dtransform(in.nx, in.ny, in.a.data(), 1, 1, in.nx, in.ny, xc, yc, angle, sx, sy, px, py,
                 out.nx, out.ny, 1, 1, out.nx, out.ny, out.a.data(), s);
}

TEST(ImageMoves, TransformationFromTwoPairsOfPoints) {
  int s = good();
  float xc, yc, angle, sx, sy, error;
  ma_cal_2dtransformation(0, 0, 10, 0, 5, 5, 5, 15, xc, yc, angle, sx, sy, error, s);
  EXPECT_EQ(xc, 5.0f);
  EXPECT_EQ(yc, 0.0f);
  EXPECT_FLOAT_EQ(angle, 1.5707963f);
  EXPECT_EQ(sx, 0.0f);
  EXPECT_EQ(sy, 10.0f);
  EXPECT_EQ(error, 0.0f);
  ma_cal_2dtransformation(0, 0, 10, 0, 0, 0, 0, 12, xc, yc, angle, sx, sy, error, s);
  EXPECT_FLOAT_EQ(error, 1.0f);
}

TEST(ImageMoves, Translations) {
  const Grid in = numbered(6, 4);
  struct Case {
    const char* name;
    float sx, sy;
  };
  const Case cases[] = {{"three to the left", -3, 0},
                        {"nearly two counts as two", 1.9999999f, 0},
                        {"two and a half", 2.5f, 0},
                        {"one up and right", 1, 1},
                        {"tiny angle translates", 0.0f, 2.0f}};
  for (const Case& c : cases) {
    Grid out(7, 5, -1.0f);
    int s = good();
    const float angle = std::string(c.name) == "tiny angle translates" ? 0.000005f : 0.0f;
    move(in, out, 3, 2, angle, c.sx, c.sy, s);
    ASSERT_EQ(s, st_good_value) << c.name;
    // Each output pixel receives the overlap of its square with the shifted input squares.
    for (int j = 1; j <= out.ny; ++j)
      for (int i = 1; i <= out.nx; ++i) {
        double want = 0;
        for (int y = 1; y <= in.ny; ++y)
          for (int x = 1; x <= in.nx; ++x) {
            const double ox = std::max(0.0, std::min<double>(i, x + std::round(c.sx * 1e6) / 1e6) -
                                                std::max<double>(i - 1, x - 1 + std::round(c.sx * 1e6) / 1e6));
            const double oy = std::max(0.0, std::min<double>(j, y + c.sy) - std::max<double>(j - 1, y - 1 + c.sy));
            want += in.at(x, y) * ox * oy;
          }
        EXPECT_NEAR(out.at(i, j), want, 1e-3) << c.name << " at " << i << "," << j;
      }
  }
}

// The exact quarter turns about the centre of an odd square: pixel (x, y)
// goes to the pixel that holds its rotated centre.
TEST(ImageMoves, QuarterTurnsCopyElementByElement) {
  const int n = 5;
  const Grid in = numbered(n, n);
  struct Case {
    const char* name;
    float angle;
    int turns;
  };
  const Case cases[] = {{"quarter", 1.5707963f, 1}, {"half", 3.1415925f, 2},
                        {"three quarters", 4.712389f, 3}, {"full turn", 6.2831853f, 0},
                        {"just above a quarter", 1.5712f, 1}};
  for (const Case& c : cases) {
    Grid out(n, n, -1.0f);
    int s = good();
    move(in, out, 2.5f, 2.5f, c.angle, 0, 0, s);
    ASSERT_EQ(s, st_good_value) << c.name;
    for (int y = 1; y <= n; ++y)
      for (int x = 1; x <= n; ++x) {
        int i = x, j = y;
        for (int t = 0; t < c.turns; ++t) {
          const int k = i;
          i = n + 1 - j;
          j = k;
        }
        EXPECT_EQ(out.at(i, j), in.at(x, y)) << c.name << " input " << x << "," << y;
      }
  }
}

TEST(ImageMoves, QuarterTurnFromTwoPointsPlacesEveryPixelOnce) {
  // Centre (5, 0), a quarter turn, shift (0, 10): rows above the sixth turn
  // to columns left of the output, each pixel into its own output pixel.
  const Grid in = numbered(10, 10);
  Grid out(20, 20, -1.0f);
  int s = good();
  move(in, out, 5, 0, 1.5707963f, 0, 10, s);
  ASSERT_EQ(s, st_good_value);
  Grid want(20, 20);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 10; ++x) want.at(6 - y, x + 5) = in.at(x, y);
  for (std::size_t k = 0; k < want.a.size(); ++k) EXPECT_EQ(out.a[k], want.a[k]) << k;
}

TEST(ImageMoves, QuarterTurnOffTheGridSharesByFixedWeights) {
  // About (10.3, 20.6) every value is shared over four pixels, the same way.
  Grid in(30, 30);
  in.at(12, 18) = 1.0f;
  in.at(5, 25) = 2.0f;
  Grid out(60, 60);
  int s = good();
  move(in, out, 10.3f, 20.6f, 1.5707963f, 0, 0, s);
  ASSERT_EQ(s, st_good_value);
  for (auto [x, y, v] : {std::tuple{12, 18, 1.0f}, std::tuple{5, 25, 2.0f}}) {
    // Rotated centre, and the unit square about it.
    const double px = 10.3 - (y - 0.5 - 20.6), py = 20.6 + (x - 0.5 - 10.3);
    double found = 0;
    for (int j = 1; j <= 60; ++j)
      for (int i = 1; i <= 60; ++i) {
        const double ox = std::max(0.0, std::min<double>(i, px + 0.5) - std::max<double>(i - 1, px - 0.5));
        const double oy = std::max(0.0, std::min<double>(j, py + 0.5) - std::max<double>(j - 1, py - 0.5));
        if (ox * oy > 0) {
          EXPECT_NEAR(out.at(i, j), v * ox * oy, 1e-5) << i << "," << j;
          found += out.at(i, j);
        }
      }
    EXPECT_NEAR(found, v, 1e-5);
  }
  EXPECT_NEAR(out.sum(), 3.0, 1e-5);
}

TEST(ImageMoves, QuarterTurnToleranceShrinksWithTheRegion) {
  // 0.0005 above a quarter turn: a quarter turn for a small region, a
  // general rotation for one whose corners it would move by 0.09 pixel.
  for (int n : {5, 256}) {
    const Grid in = numbered(n, n);
    Grid turned(n, n), exact(n, n);
    int s = good();
    move(in, turned, n / 2.0f, n / 2.0f, 1.5707963f + 0.0005f, 0, 0, s);
    move(in, exact, n / 2.0f, n / 2.0f, 1.5707963f, 0, 0, s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_EQ(turned.a == exact.a, n == 5) << n;
  }
  // Just below a quarter turn is always a general rotation.
  const Grid in = numbered(5, 5);
  Grid below(5, 5), exact(5, 5);
  int s = good();
  move(in, below, 2.5f, 2.5f, 1.5704f, 0, 0, s);
  move(in, exact, 2.5f, 2.5f, 1.5707963f, 0, 0, s);
  EXPECT_NE(below.a, exact.a);
}

TEST(ImageMoves, RectangularPixels) {
  const Grid in = numbered(6, 6);
  // A quarter turn with py = 2 px: each pixel covers two output columns
  // and half an output row; everything lands inside the output.
  Grid out(30, 30);
  int s = good();
  move(in, out, 3, 3, 1.5707963f, 10, 10, s, 1.0f, 2.0f);
  ASSERT_EQ(s, st_good_value);
  EXPECT_NEAR(out.sum(), in.sum(), 1e-3);
  Grid one(6, 6);
  one.at(3, 3) = 1.0f;
  move(one, out, 3, 3, 1.5707963f, 10.25f, 10.25f, s, 1.0f, 2.0f);
  int touched = 0;
  for (float v : out.a) touched += v > 0.0f;
  EXPECT_EQ(touched, 3 * 1);  // three columns (a span of 2 from a quarter off the grid), one row
  EXPECT_NEAR(out.sum(), 1.0, 1e-6);

  // A whole turn of rectangular pixels is the translation alone.
  Grid turned(8, 8, -1.0f), shifted(8, 8, -1.0f);
  move(in, turned, 3, 3, 6.2831853f, 1, 2, s, 1.0f, 2.0f);
  ASSERT_EQ(s, st_good_value);
  move(in, shifted, 3, 3, 0.0f, 1, 2, s, 1.0f, 2.0f);
  EXPECT_EQ(turned.a, shifted.a);

  int q = good();
  Grid spare(8, 8);
  ma_sub2drot90(6, 6, in.a.data(), 1, 1, 6, 6, 3, 3, 0, 0, 0, 1, 2, 8, 8, 1, 1, 8, 8,
                spare.a.data(), q);
  EXPECT_EQ(q, 20017);
}

TEST(ImageMoves, GeneralRotationConservesIntensity) {
  for (int width : {1, 2, 12}) {
    const Grid in = numbered(width, 12);
    Grid out(48, 48);
    int s = good();
    const auto lines = capture_stdout_lines([&] { move(in, out, width / 2.0f, 6, 0.7f, 18, 18, s); });
    ASSERT_EQ(s, st_good_value);
    EXPECT_TRUE(lines.empty());
    EXPECT_NEAR(out.sum(), in.sum(), 2e-5 * in.sum()) << width;
  }
  // Rectangular pixels one and a half times as high: exact shares, none negative.
  const Grid in = numbered(10, 10);
  Grid out(48, 48);
  int s = good();
  move(in, out, 5, 5, 0.4f, 18, 18, s, 1.0f, 1.5f);
  EXPECT_NEAR(out.sum(), in.sum(), 2e-5 * in.sum());
  for (float v : out.a) EXPECT_GE(v, -1e-3f);
}

TEST(ImageMoves, GeneralRotationMatchesOneCallPerTriangle) {
  // Each input pixel's image cut into its two triangles, each re-binned by
  // ma_trirebin with the pixel's value (per unit of area the map keeps),
  // against the rotation on one thread and on several, which give the same
  // bits. Odd sizes, a region of the input into a region of the output.
  const Grid in = numbered(23, 17);
  struct Case {
    const char* name;
    float xc, yc, angle, sx, sy, px, py;
  } const cases[] = {
      {"a third of a turn and a shift", 12.0f, 9.0f, 2.1f, 6.5f, 9.25f, 1.0f, 1.0f},
      {"a small angle", 11.5f, 8.5f, 0.3f, 8.0f, 10.0f, 1.0f, 1.0f},
      {"backwards, pixels taller than wide", 10.0f, 7.0f, -1.2f, 9.0f, 12.0f, 1.0f, 1.3f},
      {"pixels wider than tall", 12.0f, 9.0f, 0.7f, 7.0f, 11.0f, 1.25f, 1.0f},
  };
  for (const Case& c : cases) {
    Grid direct(41, 37, -2.0f);
    for (int j = 3; j <= 34; ++j)
      for (int i = 2; i <= 39; ++i) direct.at(i, j) = 0.0f;
    const double r = static_cast<double>(c.py) / c.px;
    const float cs = std::cos(c.angle), sn = std::sin(c.angle);
    const double ex[2] = {cs, sn}, ey[2] = {-sn * r, cs * r};
    const double det = std::fabs(ex[0] * ey[1] - ex[1] * ey[0]);
    int counts[2] = {0, 0}, s = good();
    for (int y = 2; y <= 16; ++y)
      for (int x = 3; x <= 21; ++x) {
        const double dx = x - 1.0 - c.xc, dy = (y - 1.0 - c.yc) * r;
        const double vx = c.xc + cs * dx - sn * dy + c.sx, vy = c.yc + sn * dx + cs * dy + c.sy;
        const float p[4][2] = {{float(vx), float(vy)},
                               {float(vx + ex[0]), float(vy + ex[1])},
                               {float(vx + ex[0] + ey[0]), float(vy + ex[1] + ey[1])},
                               {float(vx + ey[0]), float(vy + ey[1])}};
        const float value = static_cast<float>(in.at(x, y) / det);
        for (const auto& [a, b] : {std::pair{1, 2}, std::pair{2, 3}})
          ma_trirebin(p[0][0], p[0][1], p[a][0], p[a][1], p[b][0], p[b][1], value,
                      static_cast<float>(0.5 * det), 41, 37, 2, 3, 39, 34, counts[0], counts[1],
                      direct.a.data(), s);
      }
    ASSERT_EQ(s, st_good_value) << c.name;
    std::vector<float> serial;
    for (int threads : {1, 3}) {
      ScopedRowBlockThreads scoped(threads);
      Grid out(41, 37, -2.0f);
      int t = good();
      ma_2dtransform(23, 17, in.a.data(), 3, 2, 21, 16, c.xc, c.yc, c.angle, c.sx, c.sy, c.px,
                     c.py, 41, 37, 2, 3, 39, 34, out.a.data(), t);
      ASSERT_EQ(t, st_good_value) << c.name;
      for (int j = 1; j <= 37; ++j)
        for (int i = 1; i <= 41; ++i)
          // The values reach 1700: the rounding of the pieces and their sums
          // stays below 5e-6 of that, a wrong piece does not.
          ASSERT_NEAR(out.at(i, j), direct.at(i, j), 8.5e-3)
              << c.name << " at " << i << "," << j << ", " << threads << " threads";
      if (serial.empty())
        serial = out.a;
      else
        EXPECT_EQ(0, std::memcmp(serial.data(), out.a.data(), serial.size() * sizeof(float)))
            << c.name;
    }
  }
}

TEST(ImageMoves, GeneralRotationAcrossOutputBands) {
  // Output taller than the bands the rotation fills in turn: the pixels
  // whose blocks straddle a band's edge are added there piece by piece, the
  // others a row at a time, so the bits may differ from one triangle at a
  // time at rounding level, never by a piece; and the same on any number
  // of threads.
  Grid in(40, 700);
  for (int y = 1; y <= in.ny; ++y)
    for (int x = 1; x <= in.nx; ++x) in.at(x, y) = static_cast<float>(1 + (7 * x + 13 * y) % 17);
  const float xc = 20.0f, yc = 350.0f, angle = 0.3f, sx = 9.5f, sy = 10.25f;
  const float cs = std::cos(angle), sn = std::sin(angle);
  Grid direct(70, 720);
  int counts[2] = {0, 0}, s = good();
  for (int y = 1; y <= in.ny; ++y)
    for (int x = 1; x <= in.nx; ++x) {
      const double dx = x - 1.0 - xc, dy = y - 1.0 - yc;
      const double vx = xc + cs * dx - sn * dy + sx, vy = yc + sn * dx + cs * dy + sy;
      const float p[4][2] = {{float(vx), float(vy)},
                             {float(vx + cs), float(vy + sn)},
                             {float(vx + cs - sn), float(vy + sn + cs)},
                             {float(vx - sn), float(vy + cs)}};
      for (const auto& [a, b] : {std::pair{1, 2}, std::pair{2, 3}})
        ma_trirebin(p[0][0], p[0][1], p[a][0], p[a][1], p[b][0], p[b][1], in.at(x, y), 0.5f,
                    direct.nx, direct.ny, 1, 1, direct.nx, direct.ny, counts[0], counts[1],
                    direct.a.data(), s);
    }
  ASSERT_EQ(s, st_good_value);
  std::vector<float> serial;
  for (int threads : {1, 4}) {
    ScopedRowBlockThreads scoped(threads);
    Grid out(70, 720, -2.0f);
    int t = good();
    move(in, out, xc, yc, angle, sx, sy, t);
    ASSERT_EQ(t, st_good_value);
    for (int j = 1; j <= out.ny; ++j)
      for (int i = 1; i <= out.nx; ++i)
        // Values of 1 to 17: the rounding of the pieces and their sums
        // stays far below this, a wrong piece does not.
        ASSERT_NEAR(out.at(i, j), direct.at(i, j), 2e-4 * (1.0 + std::fabs(direct.at(i, j))))
            << i << "," << j << ", " << threads << " threads";
    if (serial.empty())
      serial = out.a;
    else
      EXPECT_EQ(0, std::memcmp(serial.data(), out.a.data(), serial.size() * sizeof(float)));
  }
}

TEST(ImageMoves, TrianglesTooLargeAreReported) {
  // Pixels four times as high as wide: each triangle spans more than three
  // output pixels in Y and is lost, which the warning counts.
  const Grid in = numbered(3, 2);
  Grid out(40, 40);
  int s = good();
  const auto lines = capture_stdout_lines([&] { move(in, out, 1.5f, 1, 0.3f, 15, 15, s, 1.0f, 4.0f); });
  ASSERT_EQ(s, st_good_value);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "WARNING:         12 input pixels have been ignored, because they require");
  EXPECT_EQ(lines[1], "         re-binning into more than three output pixels (Y-direction).");
}

TEST(ImageMoves, ArgumentFaultsWriteNothing) {
  const Grid in = numbered(4, 4);
  struct Case {
    const char* name;
    int xmaxout, ymaxout, xendelm, xendout, code;
  };
  const Case cases[] = {{"output without columns", 0, 4, 4, 4, 20001},
                        {"output without rows", 4, 0, 4, 4, 20002},
                        {"input region too wide", 4, 4, 5, 4, 20005},
                        {"output region too wide", 4, 4, 4, 5, 20005}};
  for (const Case& c : cases)
    for (float angle : {0.0f, 1.5707963f, 0.3f}) {
      Grid out(4, 4, -1.0f);
      int s = good();
      capture_stdout([&] {
        ma_2dtransform(4, 4, in.a.data(), 1, 1, c.xendelm, 4, 2, 2, angle, 1, 0, 1, 1, c.xmaxout,
                       c.ymaxout, 1, 1, c.xendout, 4, out.a.data(), s);
      });
      EXPECT_EQ(s, c.code) << c.name << " " << angle;
      EXPECT_EQ(out.sum(), -16.0) << c.name << " " << angle;
    }
}

}  // namespace
