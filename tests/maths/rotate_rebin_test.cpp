/*
 * Checks the routines that move image regions by rotation, shift, reflection, scaling and block
 * summing, mostly by following where the intensity of known pixels goes. Pixel (i, j) covers x
 * from i - 1 to i and y from j - 1 to j, so its centre lies at a half, and the expected values
 * follow from that geometry. Output grids are often filled with a negative number first: a
 * successful call must replace it inside the output region, and a refused call must leave it,
 * which the sum over the grid shows. Codes come in pairs, the X fault one below the Y fault.
 */
#include "maths/rotate_rebin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "maths/region_check.h"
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


TEST(RotateRebin, TransformOfOnePoint) {
  int s = good();
  float x = 0, y = 0;
  // Relative to the centre (1, 1) the point (3, 2) is (2, 1). A quarter turn makes it (-1, 2), and
  // adding the centre back gives (0, 3).
  ma_transform(1, 1, 1.5707963f, 0, 0, 3, 2, x, y, s);
  EXPECT_NEAR(x, 0.0f, 1e-6);
  EXPECT_NEAR(y, 3.0f, 1e-6);
}

TEST(RotateRebin, AreaRotationCopiesAndSplits) {
  const Grid in = numbered(6, 5);
  Grid out(6, 5, -1.0f);
  int s = good();
  // With no turn and no shift each pixel falls exactly on itself, so the output equals the input
  // and the -1 fill is gone.
  ma_rtransform(6, 5, in.a.data(), 1, 1, 6, 5, 3, 2.5f, 0, 0, 0, 0, 0, 6, 5, 1, 1, 6, 5,
                out.a.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (std::size_t i = 0; i < in.a.size(); ++i) EXPECT_FLOAT_EQ(out.a[i], in.a[i]);
  // A shift of half a pixel in X spreads a pixel equally over its own column and the next. The
  // input region stops at column 5, so output column 6 gets only half of column 5. The grid still
  // holds the first result, so the match also shows that old values are replaced, not added to.
  ma_rtransform(6, 5, in.a.data(), 1, 1, 5, 5, 3, 2.5f, 0, 0.5f, 0, 0, 0, 6, 5, 1, 1, 6, 5,
                out.a.data(), s);
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 6; ++i) {
      const float left = i > 1 ? in.at(i - 1, j) : 0.0f, here = i <= 5 ? in.at(i, j) : 0.0f;
      EXPECT_FLOAT_EQ(out.at(i, j), 0.5f * (left + here)) << i << "," << j;
    }
}

TEST(RotateRebin, AreaRotationConservesIntensity) {
  // Regions of one, two and eight columns turned by pi/4 into a large output.
  for (int width : {1, 2, 8}) {
    const Grid in = numbered(width, 8);
    Grid out(40, 40);
    int s = good();
    const auto lines = capture_stdout_lines([&] {
      // The centre of turning (4, 4) lands on (20, 20). Even the 8 by 8 region reaches only about
      // 5.7 from there, half its diagonal, so nothing falls outside the 40 by 40 output and the
      // whole sum must arrive.
      ma_rtransform(width, 8, in.a.data(), 1, 1, width, 8, 4, 4, 0.78539816f, 16, 16, 0, 0, 40,
                    40, 1, 1, 40, 40, out.a.data(), s);
    });
    ASSERT_EQ(s, st_good_value);
    EXPECT_TRUE(lines.empty());
    EXPECT_NEAR(out.sum(), in.sum(), 1e-4 * in.sum()) << width;
    // The small negative bound leaves room for rounding in the computed overlap areas.
    for (float v : out.a) EXPECT_GE(v, -1e-4f);
  }
}

TEST(RotateRebin, SubPixelsTakeTheirShares) {
  Grid in(4, 4);
  in.at(2, 2) = 4.0f;
  Grid out(4, 4);
  int s = good();
  // One sub-pixel: the whole value under the moved centre (1.75, 1.5).
  ma_rrotate(4, 4, in.a.data(), 1, 1, 4, 4, 0, 0, 0, 0.25f, 0, 1, 1, 4, 4, 1, 1, 4, 4,
             out.a.data(), s);
  EXPECT_EQ(out.at(2, 2), 4.0f);
  EXPECT_EQ(out.sum(), 4.0);
  // Two by two: centres at x 1.75 and 2.25 after the shift, a half each side.
  ma_rrotate(4, 4, in.a.data(), 1, 1, 4, 4, 0, 0, 0, 0.5f, 0, 2, 2, 4, 4, 1, 1, 4, 4,
             out.a.data(), s);
  // Each of the four sub-pixels carries 1. Their y centres 1.25 and 1.75 both lie in row 2, so
  // columns 2 and 3 receive two sub-pixels, or 2.0, each.
  EXPECT_EQ(out.at(2, 2), 2.0f);
  EXPECT_EQ(out.at(3, 2), 2.0f);
  EXPECT_EQ(out.sum(), 4.0);
  ASSERT_EQ(s, st_good_value);
}

TEST(RotateRebin, ReflectionInAVerticalLine) {
  // X = 5 maps column 3 (x 2 .. 3) onto column 8 (x 7 .. 8), by either method.
  const Grid in = numbered(10, 4);
  for (int sub : {0, 2}) {
    Grid out(10, 4, -1.0f);
    int s = good();
    ma_rreflect(10, 4, in.a.data(), 3, 1, 3, 4, 5, 0, 5, 10, sub, sub, 10, 4, 1, 1, 10, 4,
                out.a.data(), s);
    ASSERT_EQ(s, st_good_value);
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(out.at(i, j), i == 8 ? in.at(3, j) : 0.0f, 1e-5) << sub << " " << i << "," << j;
  }
  Grid out(10, 4, -1.0f);
  int s = good();
  // The two points that should define the line coincide at (5, 5), so there is no line to reflect
  // in. The 40 elements keep their -1.
  ma_rreflect(10, 4, in.a.data(), 1, 1, 10, 4, 5, 5, 5, 5, 0, 0, 10, 4, 1, 1, 10, 4,
              out.a.data(), s);
  EXPECT_EQ(s, 20021);
  EXPECT_EQ(out.sum(), -40.0);
}

TEST(RotateRebin, ScalingByRealFactors) {
  Grid in(4, 4);
  in.at(1, 1) = 8.0f;
  Grid out(8, 8);
  int s = good();
  // Factor 2 about the origin stretches pixel (1, 1) from 0 .. 1 to 0 .. 2 both ways. Its 8 is
  // shared by four output pixels, 2 each, so the total stays the same.
  ma_rscale(4, 4, in.a.data(), 1, 1, 4, 4, 2, 2, 0, 0, 1, 1, 8, 8, 8, 8, out.a.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (int j = 1; j <= 2; ++j)
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(out.at(i, j), 2.0f, 1e-5);
  EXPECT_NEAR(out.sum(), 8.0, 1e-5);
  const Grid ones = numbered(4, 4);
  // Halving maps the 2 by 2 input region onto output pixel (1, 1) alone, which takes the sum of
  // the four. The equal total below also shows that the shares of the first call were cleared.
  ma_rscale(4, 4, ones.a.data(), 1, 1, 2, 2, 0.5f, 0.5f, 0, 0, 1, 1, 8, 8, 8, 8, out.a.data(), s);
  EXPECT_NEAR(out.at(1, 1), ones.at(1, 1) + ones.at(2, 1) + ones.at(1, 2) + ones.at(2, 2), 1e-4);
  EXPECT_NEAR(out.sum(), out.at(1, 1), 1e-6);
}

TEST(RotateRebin, SmallFactorsKeepTheIntensity) {
  // At the smallest factor every input pixel still hands on all its value,
  // also about a fixed point far from the origin.
  const Grid in = numbered(3, 3);
  for (float fixed : {0.0f, 50.0f}) {
    Grid out(64, 64);
    int s = good();
    // About the fixed point 50 the image lies just below 50, where floats are about 3.8e-6 apart,
    // while a scaled pixel is only 1e-5 wide. Edges rounded to float there would badly distort the
    // widths from which the shares are taken.
    ma_rscale(3, 3, in.a.data(), 1, 1, 3, 3, 0.00001f, 0.00001f, fixed, fixed, 1, 1, 64, 64, 64,
              64, out.a.data(), s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_NEAR(out.sum(), in.sum(), 1e-5 * in.sum()) << fixed;
  }
}

TEST(RotateRebin, BlockRebinning) {
  Grid in = numbered(5, 5);
  for (int k = 1; k <= 5; ++k) in.at(5, k) = in.at(k, 5) = 1e30f;  // never read
  for (bool average : {false, true}) {
    Grid out(4, 4, -1.0f);
    int xend = 0, yend = 0, s = good();
    // Five columns hold only two whole blocks of two, so row and column 5 are left out and the
    // last column and row written are 2. Output (3, 1) lies beyond them and keeps its fill.
    ma_rrebin(5, 5, in.a.data(), 1, 1, 5, 5, 2, 2, average, 1, 1, 4, 4, out.a.data(), xend, yend,
              s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_EQ(xend, 2);
    EXPECT_EQ(yend, 2);
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i) {
        const float sum = in.at(2 * i - 1, 2 * j - 1) + in.at(2 * i, 2 * j - 1) +
                          in.at(2 * i - 1, 2 * j) + in.at(2 * i, 2 * j);
        EXPECT_FLOAT_EQ(out.at(i, j), average ? sum / 4 : sum);
      }
    EXPECT_EQ(out.at(3, 1), -1.0f);
  }
  Grid out(4, 4, -1.0f);
  int xend = 0, yend = 0, s = good();
  capture_stdout([&] {
    // A region one column wide holds no whole block of two. The output would start at column 3, so
    // an end of 2, one before the start, stands for nothing written.
    ma_rrebin(5, 5, in.a.data(), 2, 1, 2, 4, 2, 1, false, 3, 1, 4, 4, out.a.data(), xend, yend, s);
  });
  EXPECT_EQ(xend, 2);
  EXPECT_EQ(s, 20005);
  EXPECT_EQ(out.sum(), -16.0);
}

TEST(RotateRebin, ArgumentFaultsWriteNothing) {
  struct Case {
    const char* name;
    int code;
    void (*call)(const float*, float*, int&);
  };
  // Each entry has one bad argument. An output without columns or rows must be reported by its
  // size code, although the region 1 .. 4 does not fit it either, so the sizes are checked ahead
  // of the region. The rebin case starts at row 2 and needs four rows, which would end at row 5 of
  // 4.
  const Case cases[] = {
      {"output without columns", 20001,
       [](const float* in, float* out, int& s) {
         ma_rtransform(4, 4, in, 1, 1, 4, 4, 0, 0, 0.3f, 0, 0, 0, 0, 0, 4, 1, 1, 4, 4, out, s);
       }},
      {"output without rows", 20002,
       [](const float* in, float* out, int& s) {
         ma_rrotate(4, 4, in, 1, 1, 4, 4, 0, 0, 0.3f, 0, 0, 1, 1, 4, 0, 1, 1, 4, 4, out, s);
       }},
      {"input region past the array", 20005,
       [](const float* in, float* out, int& s) {
         ma_rrotate(4, 4, in, 1, 1, 5, 4, 0, 0, 0.3f, 0, 0, 1, 1, 4, 4, 1, 1, 4, 4, out, s);
       }},
      {"no sub-pixels in Y", 20018,
       [](const float* in, float* out, int& s) {
         ma_rrotate(4, 4, in, 1, 1, 4, 4, 0, 0, 0.3f, 0, 0, 1, 0, 4, 4, 1, 1, 4, 4, out, s);
       }},
      {"negative sub-pixels", 20017,
       [](const float* in, float* out, int& s) {
         ma_rreflect(4, 4, in, 1, 1, 4, 4, 0, 0, 1, 1, -1, 0, 4, 4, 1, 1, 4, 4, out, s);
       }},
      {"scale factor too large", 20021,
       [](const float* in, float* out, int& s) {
         ma_rscale(4, 4, in, 1, 1, 4, 4, 10.5f, 1, 0, 0, 1, 1, 4, 4, 4, 4, out, s);
       }},
      {"Y scale factor too small", 20022,
       [](const float* in, float* out, int& s) {
         ma_rscale(4, 4, in, 1, 1, 4, 4, 1, 0.000005f, 0, 0, 1, 1, 4, 4, 4, 4, out, s);
       }},
      {"scale output region past its array", 20006,
       [](const float* in, float* out, int& s) {
         ma_rscale(4, 4, in, 1, 1, 4, 4, 1, 1, 0, 0, 1, 1, 4, 5, 4, 4, out, s);
       }},
      {"rebin output past its array", 20010,
       [](const float* in, float* out, int& s) {
         int xe = 0, ye = 0;
         ma_rrebin(4, 4, in, 1, 1, 4, 4, 1, 1, false, 1, 2, 4, 4, out, xe, ye, s);
       }},
  };
  const Grid in = numbered(4, 4);
  for (const Case& c : cases) {
    Grid out(4, 4, -2.0f);
    int s = good();
    capture_stdout([&] { c.call(in.a.data(), out.a.data(), s); });
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(out.sum(), -32.0) << c.name;
  }
}

}  // namespace
