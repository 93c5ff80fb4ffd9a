// Spatial correction through the distortion splines, against closed forms,
// conservation of intensity and the serial road.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "detector/spline/spatial_correction.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"

namespace {

struct Image {
  int nx, ny;
  std::vector<float> x, y, data, memory;
  Image(int w, int h, float step = 1.0f) : nx(w), ny(h), x(w), y(h), data(w * h), memory(w * h) {
    for (int i = 0; i < w; ++i) x[i] = step * (i + 0.5f);
    for (int j = 0; j < h; ++j) y[j] = step * (j + 0.5f);
  }
  float& at(int i, int j) { return data[(j - 1) * nx + i - 1]; }
  float out(int i, int j) const { return memory[(j - 1) * nx + i - 1]; }
  void random(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(1.0f, 100.0f);
    for (float& v : data) v = d(rng);
  }
};

// Runs the driver without prompts over the given region; returns the status.
int correct(Image& im, const VsoDistortionFunction& f, int block, float overload, int xs = 1,
            int ys = 1, int xe = 0, int ye = 0) {
  int status = st_good_value;
  float over = overload;
  std::vector<float> mx(im.nx), my(im.ny);
  vso_corr_spatial(true, f, im.nx, im.ny, im.x.data(), im.y.data(), im.data.data(), xs, ys,
                   xe > 0 ? xe : im.nx, ye > 0 ? ye : im.ny, block, over, mx.data(), my.data(),
                   im.memory.data(), status);
  return status;
}

double total(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

const int blocks[] = {40, 2, 3, -40, -2, -3};

TEST(SpatialCorrection, ZeroFunctionReproducesTheData) {
  for (int block : blocks) {
    SCOPED_TRACE(block);
    Image im(9, 7);
    im.random(1);
    ASSERT_EQ(correct(im, constant_function(9, 7, 0.0f, 0.0f), block, 1.0e30f), st_good_value);
    for (int j = 1; j <= im.ny; ++j)
      for (int i = 1; i <= im.nx; ++i) EXPECT_FLOAT_EQ(im.out(i, j), im.at(i, j)) << i << "," << j;
  }
}

// Axis values in steps of 2 (data units) still describe one pixel each.
TEST(SpatialCorrection, AxesInStepsOtherThanOnePixel) {
  for (int block : {40, -40}) {
    SCOPED_TRACE(block);
    Image im(8, 6, 2.0f);
    im.random(2);
    ASSERT_EQ(correct(im, constant_function(16, 12, 0.25f, 0.0f), block, 1.0e30f),
              st_good_value);
    for (int j = 1; j <= im.ny; ++j)
      for (int i = 1; i <= im.nx; ++i) {
        const float expect = 0.75f * im.at(i, j) + (i > 1 ? 0.25f * im.at(i - 1, j) : 0.0f);
        EXPECT_NEAR(im.out(i, j), expect, 1e-4f * expect) << i << "," << j;
      }
  }
}

// +0.25 pixel in X: three quarters stay, a quarter goes to the next column;
// the last column's quarter leaves the array. Likewise in Y.
TEST(SpatialCorrection, QuarterPixelShiftSplitsEveryPixel) {
  struct Case {
    const char* name;
    float dx, dy;
  };
  const Case cases[] = {{"X", 0.25f, 0.0f}, {"Y", 0.0f, 0.25f}};
  for (const Case& c : cases)
    for (int block : blocks) {
      SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(block));
      Image im(8, 6);
      im.random(3);
      ASSERT_EQ(correct(im, constant_function(8, 6, c.dx, c.dy), block, 1.0e30f), st_good_value);
      for (int j = 1; j <= im.ny; ++j)
        for (int i = 1; i <= im.nx; ++i) {
          float expect = 0.75f * im.at(i, j);
          if (c.dx > 0 && i > 1) expect += 0.25f * im.at(i - 1, j);
          if (c.dy > 0 && j > 1) expect += 0.25f * im.at(i, j - 1);
          EXPECT_NEAR(im.out(i, j), expect, 1e-5f * expect) << i << "," << j;
        }
      EXPECT_NEAR(total(im.memory), 0.75 * total(im.data) + 0.25 * [&] {
        double inner = 0.0;
        for (int j = 1; j <= im.ny; ++j)
          for (int i = 1; i <= im.nx; ++i)
            if ((c.dx > 0 && i < im.nx) || (c.dy > 0 && j < im.ny)) inner += im.at(i, j);
        return inner;
      }(), 1e-4 * total(im.data));
    }
}

// Intensity in equals intensity out when nothing leaves the array.
TEST(SpatialCorrection, SmoothDistortionConservesIntensity) {
  for (int block : {40, 7, -40, -7}) {
    SCOPED_TRACE(block);
    Image im(48, 40);
    im.random(4);
    // Only the inner region is corrected, so nothing is pushed out.
    double inside = 0.0;
    for (int j = 6; j <= 35; ++j)
      for (int i = 6; i <= 43; ++i) inside += im.at(i, j);
    ASSERT_EQ(correct(im, smooth_function(48, 40, 1.7f, 4), block, 1.0e30f, 6, 6, 43, 35),
              st_good_value);
    EXPECT_NEAR(total(im.memory), inside, 2e-5 * inside);
    // The distortion really moved intensity.
    double moved = 0.0;
    for (int j = 6; j <= 35; ++j)
      for (int i = 6; i <= 43; ++i) moved += std::fabs(im.out(i, j) - im.at(i, j));
    EXPECT_GT(moved, 0.05 * inside);
  }
}

// Blocks run on several cores into bands of their own: the same bits at one
// thread and at several.
TEST(SpatialCorrection, SameResultWhateverTheNumberOfThreads) {
  for (int block : {5, 40, -5, -40}) {
    SCOPED_TRACE(block);
    Image one(64, 120), many(64, 120);
    one.random(5);
    many.data = one.data;
    const VsoDistortionFunction f = smooth_function(64, 120, 2.5f, 6);
    set_row_block_threads(1);
    ASSERT_EQ(correct(one, f, block, 90.0f), st_good_value);
    set_row_block_threads(4);
    ASSERT_EQ(correct(many, f, block, 90.0f), st_good_value);
    set_row_block_threads(0);
    EXPECT_TRUE(one.memory == many.memory);
  }
}

// An over-loaded pixel adds its whole value to every output pixel of its
// footprint: one pixel when nothing moves, four across a half-pixel shift.
TEST(SpatialCorrection, OverloadedPixelGoesWholeToItsFootprint) {
  struct Case {
    const char* name;
    float dx, dy;
    int pixels;  // output pixels receiving the whole value
  };
  const Case cases[] = {{"no distortion", 0.0f, 0.0f, 1}, {"half pixel in X and Y", 0.5f, 0.5f, 4}};
  for (const Case& c : cases)
    for (int block : {40, -40}) {
      SCOPED_TRACE(std::string(c.name) + " block " + std::to_string(block));
      Image im(6, 6);
      im.at(3, 3) = 1000.0f;  // the over-load value itself counts as over-loaded
      ASSERT_EQ(correct(im, constant_function(6, 6, c.dx, c.dy), block, 1000.0f), st_good_value);
      int reached = 0;
      for (float v : im.memory)
        if (v != 0.0f) {
          EXPECT_EQ(v, 1000.0f);
          ++reached;
        }
      EXPECT_EQ(reached, c.pixels);
      EXPECT_EQ(im.out(3, 3), 1000.0f);
    }
}

// Only the part of the region of interest inside the valid region is re-binned.
TEST(SpatialCorrection, RegionOutsideTheValidRegionIsClipped) {
  for (int block : {40, -40}) {
    Image im(10, 8);
    im.random(6);
    VsoDistortionFunction f = constant_function(10, 8, 0.0f, 0.0f);
    f.x_min = 2.0f, f.x_max = 7.0f, f.y_min = 1.0f, f.y_max = 6.0f;
    ASSERT_EQ(correct(im, f, block, 1.0e30f), st_good_value);
    for (int j = 1; j <= im.ny; ++j)
      for (int i = 1; i <= im.nx; ++i) {
        const bool valid = i >= 3 && i <= 7 && j >= 2 && j <= 6;
        EXPECT_FLOAT_EQ(im.out(i, j), valid ? im.at(i, j) : 0.0f) << i << "," << j;
      }
  }
}

// Faulty arguments and splines are refused with the subsystem's codes.
TEST(SpatialCorrection, RefusesBadRegionsAndSplines) {
  Image im(6, 5);
  VsoDistortionFunction f = constant_function(6, 5, 0.0f, 0.0f);
  EXPECT_EQ(correct(im, f, 40, 1e30f, 0, 1, 6, 5), 110005);
  EXPECT_EQ(correct(im, f, 40, 1e30f, 1, 3, 6, 2), 110006);
  VsoDistortionFunction few = f;
  few.x_distortion.nx = 7;
  EXPECT_EQ(correct(im, few, 40, 1e30f), 20005);
  // Axis values that do not increase give no pixel grid.
  Image flat(6, 5);
  std::fill(flat.x.begin(), flat.x.end(), 1.0f);
  EXPECT_EQ(correct(flat, f, 40, 1e30f), 110005);
}

// A pixel stretched over more output columns than a share table holds adds
// nothing and is counted; the counts are reported at the end.
TEST(SpatialCorrection, StretchedPixelsAreCountedAndReported) {
  struct Case {
    int block;
    const char* lines[2];
  };
  const Case cases[] = {
      {40,
       {" input pixels have been ignored, because they require",
        "         re-binning into more than four output pixels (X-direction)."}},
      {-40,
       {" triangles have been ignored, because they require",
        "         re-binning into more than three output pixels (X-direction)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    Image im(8, 4);
    im.random(7);
    VsoDistortionFunction f = constant_function(8, 4, 0.0f, 0.0f);
    // X displacement rising linearly by 48 pixels over 8: every pixel 7 wide.
    f.x_distortion = test_spline(8, 4, 0, [](int i, int) { return 16.0f * i; });
    testing::internal::CaptureStdout();
    ASSERT_EQ(correct(im, f, c.block, 1.0e30f), st_good_value);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.lines[0]), std::string::npos) << out;
    EXPECT_NE(out.find(c.lines[1]), std::string::npos) << out;
    EXPECT_EQ(out.find("(Y-direction)"), std::string::npos) << out;
    EXPECT_LT(total(im.memory), 0.5 * total(im.data));
  }
}

// Progress lines come every 500 rows (edge centres) or 200 (corners).
TEST(SpatialCorrection, ProgressLines) {
  struct Case {
    int block, rows;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {40, 1200,
       {"INFO: Number of rows re-binned =    500 ( 41%)",
        "INFO: Number of rows re-binned =   1000 ( 83%)"}},
      {-40, 200, {"INFO: Number of rows re-binned =    200 (100%)"}},
      {-40, 199, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Image im(2, c.rows);
    testing::internal::CaptureStdout();
    ASSERT_EQ(correct(im, constant_function(2, float(c.rows), 0.0f, 0.0f), c.block, 1e30f),
              st_good_value);
    const std::string out = testing::internal::GetCapturedStdout();
    std::size_t count = 0, at = 0;
    while ((at = out.find("rows re-binned", at)) != std::string::npos) ++count, ++at;
    EXPECT_EQ(count, c.lines.size()) << out;
    for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << out;
  }
}

}  // namespace
