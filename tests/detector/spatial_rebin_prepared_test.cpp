// The re-binning prepared once for a series against the direct spatial
// correction: the same memory bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "detector/spline/spatial_correction.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"

namespace {

// Runs the same image through the direct spatial correction and through a re-binning prepared
// beforehand, and demands identical bits in the data and both axes. A preparation is built from
// the distortion function, axes, region and block size, without the image, and is then applied
// repeatedly with different thread counts and a second image. Other tests check that an unsuitable
// preparation is refused with the output untouched, and that both roads print the same lines apart
// from times. The thread count is shared state that stays set between calls, so the tests
// comparing both roads put it back to 0 at the end.
struct PreparedCase {
  const char* what;
  int nx, ny;
  VsoDistortionFunction function;
  int block;
  int xs, ys, xe, ye;  // region of interest
};

// A repeatable image: the same seed gives the same pixels, and the axes hold pixel centres 0.5,
// 1.5 and so on.
struct PreparedImage {
  std::vector<float> x, y, data;
  PreparedImage(int nx, int ny, unsigned seed) : x(nx), y(ny), data(std::size_t(nx) * ny) {
    for (int i = 0; i < nx; ++i) x[i] = i + 0.5f;
    for (int j = 0; j < ny; ++j) y[j] = j + 0.5f;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(0.0f, 1000.0f);
    for (float& v : data) v = d(rng);
    // Masked pixels (zero), over-loaded ones and the edges set apart.
    for (std::size_t k = 0; k < data.size(); k += 7) data[k] = 0.0f;
    // These values exceed the over-load limit of 1e5 used by the tests, while the random ones stay
    // below 1000. This pass follows the zeros and wins where they meet, as at index 49; the first
    // row is cleared last and overrides both.
    for (std::size_t k = 3; k < data.size(); k += 23) data[k] = 5.0e5f;
    for (int i = 0; i < nx; ++i) data[i] = 0.0f;
  }
};

// Everything starts at -1, so an element that one road writes and the other leaves alone shows up
// as a difference.
struct Corrected {
  std::vector<float> x, y, data;
  Corrected(int nx, int ny) : x(nx, -1.0f), y(ny, -1.0f), data(std::size_t(nx) * ny, -1.0f) {}
  bool operator==(const Corrected& o) const {
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
      // Comparing bytes rather than floats lets a NaN match the same NaN and keeps 0 and -0 apart;
      // the float == would do the opposite in both cases.
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    return same(x, o.x) && same(y, o.y) && same(data, o.data);
  }
};

// Works on its own copy of the function and moves only the lower limits of the valid region.
VsoDistortionFunction valid_part(VsoDistortionFunction f, float x_min, float y_min) {
  f.x_min = x_min;
  f.y_min = y_min;
  return f;
}

TEST(SpatialRebinPrepared, GivesTheDirectCorrectionBitForBit) {
  const PreparedCase cases[] = {
      {"smooth distortion", 61, 47, smooth_function(61, 47, 1.5f, 4), 40, 1, 1, 61, 47},
      {"short blocks", 33, 29, smooth_function(33, 29, 1.2f, 3), 2, 1, 1, 33, 29},
      {"three-row blocks", 33, 29, smooth_function(33, 29, 1.2f, 3), 3, 1, 1, 33, 29},
      {"wild distortion: blocks in order, pixels ignored", 40, 36,
       smooth_function(40, 36, 7.0f, 5), 4, 1, 1, 40, 36},
      {"shift across the edges", 25, 21, constant_function(25, 21, -0.6f, 1.4f), 5, 1, 1, 25, 21},
      {"region of interest", 50, 44, smooth_function(50, 44, 1.0f, 4), 6, 4, 7, 41, 40},
      {"valid region smaller than the array", 50, 44,
       valid_part(smooth_function(50, 44, 1.0f, 4), 5.0f, 3.0f), 8, 1, 1, 50, 44},
  };
  for (const PreparedCase& c : cases) {
    SCOPED_TRACE(c.what);
    PreparedImage im(c.nx, c.ny, 11);
    int status = st_good_value;
    int block = c.block;
    float overload = 1.0e5f;
    Corrected direct(c.nx, c.ny);
    // The reference is made at 3 threads, a count the prepared runs below do not use, so agreement
    // also shows that the thread count does not matter.
    set_row_block_threads(3);
    vso_corr_spatial(true, c.function, c.nx, c.ny, im.x.data(), im.y.data(), im.data.data(), c.xs,
                     c.ys, c.xe, c.ye, block, overload, direct.x.data(), direct.y.data(),
                     direct.data.data(), status);
    ASSERT_EQ(status, st_good_value);

    VsoSpatialRebin rebin;
    // Neither the pixel values nor the over-load limit goes in here, which is what lets one
    // preparation serve a whole series of images.
    vso_prepare_spatial_rebin(c.function, c.nx, c.ny, im.x.data(), im.y.data(), c.xs, c.ys, c.xe,
                              c.ye, c.block, rebin, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_TRUE(rebin.ready);
    for (int threads : {1, 2, 5}) {
      SCOPED_TRACE(threads);
      set_row_block_threads(threads);
      // A fresh output for each thread count, so a result left by the previous run cannot hide a
      // missing write.
      Corrected prepared(c.nx, c.ny);
      float over = 1.0e5f;
      ASSERT_TRUE(vso_corr_spatial_prepared(rebin, c.nx, c.ny, im.x.data(), im.y.data(),
                                            im.data.data(), over, prepared.x.data(),
                                            prepared.y.data(), prepared.data.data(), status));
      ASSERT_EQ(status, st_good_value);
      EXPECT_TRUE(prepared == direct);
    }
    // A second image through the same preparation.
    PreparedImage other(c.nx, c.ny, 12);
    // Applying the preparation must not use it up or tie it to the first image. These runs still
    // have the 5 threads of the last loop pass.
    Corrected direct2(c.nx, c.ny), prepared2(c.nx, c.ny);
    // Both settings are given again, so this run does not depend on what the first direct call
    // left in them.
    block = c.block;
    overload = 1.0e5f;
    vso_corr_spatial(true, c.function, c.nx, c.ny, other.x.data(), other.y.data(),
                     other.data.data(), c.xs, c.ys, c.xe, c.ye, block, overload, direct2.x.data(),
                     direct2.y.data(), direct2.data.data(), status);
    float over = 1.0e5f;
    ASSERT_TRUE(vso_corr_spatial_prepared(rebin, c.nx, c.ny, other.x.data(), other.y.data(),
                                          other.data.data(), over, prepared2.x.data(),
                                          prepared2.y.data(), prepared2.data.data(), status));
    EXPECT_TRUE(prepared2 == direct2);
  }
  set_row_block_threads(0);
}

TEST(SpatialRebinPrepared, RefusesWhatItWasNotMadeFor) {
  const VsoDistortionFunction f = smooth_function(20, 18, 1.0f, 3);
  PreparedImage im(20, 18, 3);
  int status = st_good_value;
  VsoSpatialRebin corners;
  vso_prepare_spatial_rebin(f, 20, 18, im.x.data(), im.y.data(), 1, 1, 20, 18, -40, corners,
                            status);
  // A negative block size selects the corner method, which has no prepared form. The refusal is
  // shown by ready staying false, not by an error status.
  EXPECT_FALSE(corners.ready);

  VsoSpatialRebin rebin;
  vso_prepare_spatial_rebin(f, 20, 18, im.x.data(), im.y.data(), 1, 1, 20, 18, 40, rebin, status);
  ASSERT_TRUE(rebin.ready);
  Corrected out(20, 18);
  const Corrected untouched(20, 18);
  float over = 1.0e5f;
  // Other axes: the geometry is not the one prepared.
  std::vector<float> shifted = im.x;
  // One value moved by a quarter pixel, with the sizes unchanged, is enough: the axis values
  // themselves must match, not just the dimensions.
  shifted[7] += 0.25f;
  EXPECT_FALSE(vso_corr_spatial_prepared(rebin, 20, 18, shifted.data(), im.y.data(),
                                         im.data.data(), over, out.x.data(), out.y.data(),
                                         out.data.data(), status));
  EXPECT_FALSE(vso_corr_spatial_prepared(corners, 20, 18, im.x.data(), im.y.data(),
                                         im.data.data(), over, out.x.data(), out.y.data(),
                                         out.data.data(), status));
  // A refused call writes nothing and raises no error, so the caller can still run the direct
  // correction on the same arrays.
  EXPECT_TRUE(out == untouched);
  EXPECT_EQ(status, st_good_value);
}


// The lines both roads write, without the two times.
std::string prepared_lines_without_times(const std::string& out) {
  std::string kept, line;
  for (std::size_t at = 0; at < out.size();) {
    // Without a closing newline find gives npos, and min turns that into the end of the text. The
    // last line is then kept whole, and end + 1 ends the loop.
    const std::size_t end = std::min(out.find('\n', at), out.size());
    line = out.substr(at, end - at);
    // Each kept line gets a newline even if the last one had none, so "a" and "a\n" compare equal.
    if (line.find("Time for correction") == std::string::npos) kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

TEST(SpatialRebinPrepared, SameImageAndLinesAtTheEdgesAndWithOddValues) {
  // The shift by (1, 2) moves the last column and the last two rows wholly out of the array. With
  // 140 rows, blocks of 40 make three full ones and one of 20. In the last case x_min is 60 but
  // the array has 50 columns, so nothing is left to re-bin, which still counts as a ready
  // preparation and not an error.
  const PreparedCase cases[] = {
      {"no distortion: each pixel onto itself, the last column too", 37, 35,
       constant_function(37, 35, 0.0f, 0.0f), 40, 1, 1, 37, 35},
      {"whole-pixel shift past the right and top edges", 30, 28,
       constant_function(30, 28, 1.0f, 2.0f), 7, 1, 1, 30, 28},
      {"many row groups and blocks side by side", 150, 140, smooth_function(150, 140, 2.5f, 6),
       40, 1, 1, 150, 140},
      {"region outside the valid region", 50, 44,
       valid_part(smooth_function(50, 44, 1.0f, 4), 60.0f, 3.0f), 8, 1, 1, 50, 44},
  };
  for (const PreparedCase& c : cases) {
    SCOPED_TRACE(c.what);
    PreparedImage im(c.nx, c.ny, 21);
    // Values that do not behave: not a number, both infinities, minus zero.
    im.data[std::size_t(c.nx) * 5 + 9] = std::nanf("");
    // Minus infinity lies below the over-load limit and plus infinity above it, so the two
    // exercise different treatment.
    im.data[std::size_t(c.nx) * 9 + 4] = -INFINITY;
    im.data[std::size_t(c.nx) * 11 + 14] = INFINITY;
    im.data[std::size_t(c.nx) * 12 + 3] = -0.0f;
    // The last pixel of row 13, so a negative value also meets the right-hand edge.
    im.data[std::size_t(c.nx) * 13 - 1] = -250.0f;
    int status = st_good_value;
    int block = c.block;
    float overload = 1.0e5f;
    Corrected direct(c.nx, c.ny);
    set_row_block_threads(4);
    testing::internal::CaptureStdout();
    vso_corr_spatial(true, c.function, c.nx, c.ny, im.x.data(), im.y.data(), im.data.data(), c.xs,
                     c.ys, c.xe, c.ye, block, overload, direct.x.data(), direct.y.data(),
                     direct.data.data(), status);
    const std::string direct_out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, st_good_value);

    VsoSpatialRebin rebin;
    testing::internal::CaptureStdout();
    vso_prepare_spatial_rebin(c.function, c.nx, c.ny, im.x.data(), im.y.data(), c.xs, c.ys, c.xe,
                              c.ye, c.block, rebin, status);
    // Preparing is silent. The lines a user expects must come from each prepared correction, or a
    // series would report them only once.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(status, st_good_value);
    ASSERT_TRUE(rebin.ready);
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(threads);
      set_row_block_threads(threads);
      Corrected prepared(c.nx, c.ny);
      float over = 1.0e5f;
      testing::internal::CaptureStdout();
      ASSERT_TRUE(vso_corr_spatial_prepared(rebin, c.nx, c.ny, im.x.data(), im.y.data(),
                                            im.data.data(), over, prepared.x.data(),
                                            prepared.y.data(), prepared.data.data(), status));
      const std::string prepared_out = testing::internal::GetCapturedStdout();
      ASSERT_EQ(status, st_good_value);
      EXPECT_TRUE(prepared == direct);
      // Only the elapsed times may differ between the two roads; the wording, numbers and order of
      // all other lines must agree.
      EXPECT_EQ(prepared_lines_without_times(prepared_out),
                prepared_lines_without_times(direct_out));
    }
  }
  set_row_block_threads(0);
}

}  // namespace
