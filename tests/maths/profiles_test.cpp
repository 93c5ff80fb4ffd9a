/*
 * Checks straight and arc slices, radial profiles and strip projections of small images against
 * values worked out by hand. The helpers own the output arrays and wrap the long argument lists; a
 * test then compares bins or points, their count, the truncation flag and the status code.
 * Coordinates are continuous while pixels count from 1, so x = 10.5 lies in pixel 11. Output
 * counts start at -1 and slice arrays at -9, which lets the tests see that a refused call wrote
 * nothing.
 */
#include "maths/profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/capture.h"

namespace {

// Gives a fresh status for one sequence of calls. Tests that expect a refusal take a new one, so
// that an error code is not carried into the next case.
int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// An image whose pixel (i, j) holds i + 100 j, with variances 4 everywhere.
struct Image {
  // The value names the pixel it came from: 1105 can only be pixel (5, 11). This holds while nx
  // stays below 100.
  int nx, ny;
  std::vector<float> data, variances;
  std::vector<bool> unused;
  // The variances take their length from data, so data must stay declared before them: members are
  // initialised in order of declaration.
  Image(int x, int y) : nx(x), ny(y), data(static_cast<std::size_t>(x) * y), variances(data.size(), 4.0f) {
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) data[ma_index(nx, i, j)] = static_cast<float>(i + 100 * j);
  }
};

struct Profile {
  std::vector<float> axis, values, errors;
  bool truncated = false;
  int points = -1;
  explicit Profile(int n) : axis(n, -9.0f), values(n, -9.0f), errors(n, -9.0f) {}
};

Profile slice(const Image& im, float xs, float ys, float xe, float ye, int max_points, int& s) {
  // One element is kept even for a limit of 0, so that the fault cases can still read values[0].
  // The routine itself gets the unchanged limit.
  Profile p(max_points > 0 ? max_points : 1);
  ma_slice(im.nx, im.ny, im.data.data(), im.variances.data(), xs, ys, xe, ye, 0, true, max_points,
           p.truncated, p.points, p.axis.data(), p.values.data(), p.errors.data(), s);
  return p;
}

TEST(Profiles, StraightSlices) {
  const Image im(20, 20);
  int s = good();
  Profile p = slice(im, 0, 10.5f, 5, 10.5f, 10, s);
  ASSERT_EQ(s, st_good_value);
  ASSERT_EQ(p.points, 5);
  EXPECT_FALSE(p.truncated);
  // Points lie at the middle of unit steps from the start, 0.5 to 4.5 for a length of 5. The first
  // is in pixel (1, 11) and reads 1101; its error 2 is the square root of the variance 4.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(p.values[k], (k + 1) + 100 * 11);
    EXPECT_EQ(p.axis[k], k + 0.5f);
    EXPECT_EQ(p.errors[k], 2.0f);
  }
  EXPECT_EQ(p.values[5], -9.0f);
  // Only whole steps count: a length of 4.99 gives 4 points, and the length 0.5 below gives none,
  // without an error.
  EXPECT_EQ(slice(im, 0, 10.5f, 4.99f, 10.5f, 10, s).points, 4);
  p = slice(im, 0, 10.5f, 5, 10.5f, 3, s);
  EXPECT_EQ(p.points, 3);
  EXPECT_TRUE(p.truncated);
  p = slice(im, 0, 1, 0.5f, 1, 10, s);
  EXPECT_EQ(p.points, 0);
  EXPECT_EQ(p.values[0], -9.0f);
  // Along the far edge of the image: the last column.
  p = slice(im, 20, 0, 20, 20, 30, s);
  ASSERT_EQ(p.points, 20);
  // By the usual rule x = 20 would fall in column 21, which does not exist, so the end of the
  // range has to read column 20.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(p.values[k], 20 + 100 * (k + 1));
  ASSERT_EQ(s, st_good_value);
}

TEST(Profiles, SliceArgumentFaults) {
  const Image im(20, 20);
  struct Case {
    const char* name;
    float xs, ys, xe, ye;
    int max_points, code;
  };
  // X faults give 20021, Y faults 20022 and an empty output 20001. An end at exactly 20 is still
  // accepted, as the straight slices show.
  const Case cases[] = {{"X end beyond the image", 0, 1, 20.5f, 1, 10, 20021},
                        {"Y start below the image", 1, -0.5f, 1, 5, 10, 20022},
                        {"no room for points", 0, 1, 5, 1, 0, 20001}};
  for (const Case& c : cases) {
    int s = good();
    const Profile p = slice(im, c.xs, c.ys, c.xe, c.ye, c.max_points, s);
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(p.values[0], -9.0f) << c.name;
  }
}

TEST(Profiles, ArcSlices) {
  const Image im(40, 40);
  auto arc = [&](float xm, float ym, int& s) {
    Profile p(100);
    // The arguments after the variances are the start (30, 20), a point choosing the way round,
    // the end (20, 30) and the centre (20, 20).
    ma_arcslice(im.nx, im.ny, im.data.data(), im.variances.data(), 30, 20, xm, ym, 20, 30, 20, 20,
                0, false, 100, p.truncated, p.points, p.axis.data(), p.values.data(),
                p.errors.data(), s);
    return p;
  };
  int s = good();
  // A quarter of a circle of radius 10 anticlockwise from (30, 20) to (20, 30).
  Profile p = arc(27.07f, 27.07f, s);
  ASSERT_EQ(s, st_good_value);
  // The quarter is 15.7 pixels long, and 17 is that rounded to 16, plus one. The other way round
  // is 47.1 long, which gives 48 by the same sum.
  EXPECT_EQ(p.points, 17);
  EXPECT_EQ(p.values[0], 31 + 100 * 21);
  EXPECT_EQ(p.axis[16], 16.5f);
  // Each point lies one pixel from the last, close to the circle.
  // The middle point on the far side runs the other way round: 48 points.
  p = arc(10, 20, s);
  EXPECT_EQ(p.points, 48);
  EXPECT_FALSE(p.truncated);
  // Leaving the image below its first pixel reads the edge pixels, nothing outside.
  Profile low(200);
  ma_arcslice(im.nx, im.ny, im.data.data(), im.variances.data(), 5, 1, 5, -5, 1, 5, 5, 5, 0,
              false, 200, low.truncated, low.points, low.axis.data(), low.values.data(),
              low.errors.data(), s);
  ASSERT_EQ(s, st_good_value);
  // The smallest pixel value is 101, at (1, 1), so a counted point still holding -9 would fail
  // here.
  for (int k = 0; k < low.points; ++k) EXPECT_GE(low.values[k], 101.0f);
  Profile none(4);
  int t = good();
  // Start and centre are both (5, 5), so the radius is 0 and no arc exists.
  ma_arcslice(im.nx, im.ny, im.data.data(), im.variances.data(), 5, 5, 6, 6, 7, 7, 5, 5, 0, false,
              4, none.truncated, none.points, none.axis.data(), none.values.data(),
              none.errors.data(), t);
  EXPECT_EQ(t, 29999);
}

struct Radial {
  std::vector<float> axis, profile, variances, weights;
  explicit Radial(int n) : axis(n), profile(n), variances(n), weights(n) {}
};

// One pixel at distance r (in bins of width 2) from the centre.
Radial one_pixel(float r, int method) {
  // The pixel sits at the origin and the profile centre is moved to 2r instead, which puts the
  // pixel r bins of width 2 away.
  const std::vector<float> xa = {0.0f}, ya = {0.0f}, data = {3.0f};
  const std::vector<char> mask(1, 0);
  Radial out(4);
  int s = good();
  ma_radial(1, 1, 1, 1, 1, 1, xa.data(), ya.data(), data.data(),
            reinterpret_cast<const bool*>(mask.data()), true, 2.0f * r, 0.0f, 2.0f, method, 4,
            out.axis.data(), out.profile.data(), out.variances.data(), out.weights.data(), s);
  EXPECT_EQ(s, st_good_value);
  return out;
}

TEST(Profiles, RadialBinsOfOnePixel) {
  struct Case {
    const char* name;
    float r;
    int method;
    std::vector<float> weights;
  };
  // Method 0 rounds r and adds one: 0.6 goes to bin 2, and 3.6 to bin 5, which is past the end.
  // Method 1 shares linearly between bin centres at b - 0.5: 0.75 lies a quarter of the way from
  // 0.5 to 1.5, so bin 1 gets 0.75 and bin 2 gets 0.25. At 0.25 the other quarter belongs below
  // bin 1 and is dropped.
  const Case cases[] = {{"nearest, 0.4", 0.4f, 0, {1, 0, 0, 0}},
                        {"nearest, 0.6", 0.6f, 0, {0, 1, 0, 0}},
                        {"shared, 0.75", 0.75f, 1, {0.75f, 0.25f, 0, 0}},
                        {"shared, 0.25", 0.25f, 1, {0.75f, 0, 0, 0}},
                        {"beyond the last bin", 3.6f, 0, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    const Radial out = one_pixel(c.r, c.method);
    for (int b = 0; b < 4; ++b) {
      EXPECT_NEAR(out.weights[b], c.weights[b], 1e-6) << c.name << " bin " << b + 1;
      // The profile is a weighted mean, so a bin with weight 0.25 still shows the full 3. Weights
      // of 0.01 or less leave the profile at 0.
      EXPECT_NEAR(out.profile[b], c.weights[b] > 0.01f ? 3.0f : 0.0f, 1e-5) << c.name;
    }
    EXPECT_EQ(out.axis[2], 5.0f);  // (3 - 0.5) x 2
  }
  // A share of 0.005 is too small to show.
  const Radial small = one_pixel(1.505f, 1);
  EXPECT_NEAR(small.weights[2], 0.005f, 1e-5);
  EXPECT_EQ(small.profile[2], 0.0f);
  EXPECT_EQ(small.variances[2], 0.0f);
}

TEST(Profiles, RadialProfileOfAConstantImage) {
  const int n = 21;
  std::vector<float> axis(n), data(n * n, 5.0f);
  for (int i = 0; i < n; ++i) axis[i] = i + 0.5f;
  std::vector<char> mask(n * n, 0);
  mask[ma_index(n, 11, 11)] = 1;
  // Pixel (11, 11) is the centre itself, so if the mask were ignored this value would swamp the
  // first bin.
  data[ma_index(n, 11, 11)] = 1e6f;  // masked off
  Radial out(8);
  int s = good();
  ma_radial(n, n, 1, 1, n, n, axis.data(), axis.data(), data.data(),
            reinterpret_cast<const bool*>(mask.data()), true, 10.5f, 10.5f, 1.0f, 1, 8,
            out.axis.data(), out.profile.data(), out.variances.data(), out.weights.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (int b = 0; b < 8; ++b) {
    if (out.weights[b] > 0.01f) {
      EXPECT_NEAR(out.profile[b], 5.0f, 1e-5) << b;
    }
    // A constant image has no scatter, so the variance must vanish; bins with a weight of 1 or
    // less are left out of this check.
    if (out.weights[b] > 1.0f) {
      EXPECT_NEAR(out.variances[b], 0.0f, 1e-3) << b;
    }
  }
  int t = good();
  ma_radial(n, n, 1, 1, n, n, axis.data(), axis.data(), data.data(),
            reinterpret_cast<const bool*>(mask.data()), true, 10.5f, 10.5f, 1.0f, 2, 8,
            out.axis.data(), out.profile.data(), out.variances.data(), out.weights.data(), t);
  EXPECT_EQ(t, 20017);
}

struct Projection {
  std::vector<float> axis, profile, variances, weights;
  bool truncated = false;
  int bins = -1;
  explicit Projection(int n) : axis(n), profile(n), variances(n, 0.0f), weights(n) {}
};

// The five corners repeat the first at the end. The side from corner 1 to corner 2 sets the
// direction and length of the projection.
Projection project(const Image& im, std::vector<float> xc, std::vector<float> yc, int max_bins,
                   int& s) {
  Projection p(max_bins);
  ma_projection(im.nx, im.ny, 1, 1, im.nx, im.ny, im.data.data(), nullptr, 1.0f, 1.0f, xc.data(),
                yc.data(), 0, true, 1.0f, max_bins, p.truncated, p.bins, p.axis.data(),
                p.profile.data(), p.variances.data(), p.weights.data(), s);
  return p;
}

TEST(Profiles, ProjectionOfOneRowByHand) {
  // The strip over row 1 from X = 0 to 10. Each pixel is a disc of radius
  // 0.5641896 whose centre projects at d = x - 0.5: it gives 0.0567 to each
  // neighbouring bin and 0.8865 to its own (the first pixel 0.9433 to bin 1).
  Image im(12, 3);
  im.data[ma_index(12, 11, 1)] = 1e6f;  // beyond the strip's end: never used
  int s = good();
  const Projection p = project(im, {0, 10, 10, 0, 0}, {0, 0, 1, 1, 0}, 20, s);
  ASSERT_EQ(s, st_good_value);
  ASSERT_EQ(p.bins, 11);
  // A disc of unit area is spread evenly over its diameter of 1.128. It overhangs its own bin by
  // 0.0642 on either side, and 0.0642 / 1.128 = 0.0567. Twice side plus middle is exactly 1, so
  // bins 2 to 9 have weight 1.
  const double side = (0.5 - (1.0 - 0.5641896)) / (2 * 0.5641896);  // 0.0567
  const double middle = 1.0 / (2 * 0.5641896);                       // 0.8862
  for (int b = 1; b <= 11; ++b) {
    double weight = 1.0;
    if (b == 1) weight = 1.0 - side + side;  // the first pixel's folded share and pixel 2's
    if (b == 10) weight = side + middle;
    // Only the overhang of pixel 10 reaches bin 11, which is why a strip 10 long fills 11 bins.
    // Its mean is still that pixel's own value, 110.
    if (b == 11) weight = side;
    EXPECT_NEAR(p.weights[b - 1], weight, 1e-5) << b;
    EXPECT_EQ(p.axis[b - 1], b - 0.5f);
  }
  EXPECT_NEAR(p.profile[4], 5 + 100, 1e-3);  // symmetric shares of 4, 5, 6 (+100)
  EXPECT_NEAR(p.profile[10], 10 + 100, 1e-3);
  EXPECT_NEAR(p.profile[9], ((9 + 100) * side + (10 + 100) * middle) / (side + middle), 1e-3);
}

TEST(Profiles, ProjectionOfAConstantStrip) {
  Image im(16, 16);
  for (float& v : im.data) v = 2.0f;
  int s = good();
  // A tilted strip and one whose lower side lies on the centre line of row 1.
  for (const auto& corners : {std::vector<std::vector<float>>{{2, 12, 10, 0, 2}, {2, 8, 14, 8, 2}},
                              std::vector<std::vector<float>>{{0, 6, 6, 0, 0}, {0.5f, 0.5f, 2.5f, 2.5f, 0.5f}}}) {
    const Projection p = project(im, corners[0], corners[1], 40, s);
    ASSERT_EQ(s, st_good_value);
    // Any weighted mean of a constant is that constant, so the profile must be 2 whatever the tilt
    // does to the weights; empty bins have no mean to check.
    for (int b = 0; b < p.bins; ++b)
      if (p.weights[b] > 0) {
        EXPECT_NEAR(p.profile[b], 2.0f, 1e-5) << b;
      }
  }
  const Projection on_line = project(im, {0, 6, 6, 0, 0}, {0.5f, 0.5f, 2.5f, 2.5f, 0.5f}, 40, s);
  double total = 0;
  for (int b = 0; b < on_line.bins; ++b) total += on_line.weights[b];
  EXPECT_NEAR(total, 18.0, 1e-4);  // rows 1 to 3 (both sides on centre lines), six pixels each
  // The image's variances are also 4, but project does not pass them on, so this factor cannot
  // come from them.
  EXPECT_NEAR(on_line.variances[1], 4.0f * on_line.weights[1], 1e-4);
}

TEST(Profiles, ProjectionTruncationAndFaults) {
  const Image im(16, 16);
  int s = good();
  Projection p(512);
  // The strip is 599.5 long and only 512 bins are offered. Truncation is a warning, not an error:
  // the status stays good and the 512 bins are delivered.
  const auto lines = capture_stdout_lines([&] { p = project(im, {0, 599.5f, 599.5f, 0, 0}, {0, 0, 1, 1, 0}, 512, s); });
  ASSERT_EQ(s, st_good_value);
  EXPECT_EQ(p.bins, 512);
  EXPECT_TRUE(p.truncated);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "WARNING: There is not enough room for the whole of the required");
  EXPECT_EQ(lines[1], "         projection. The end of the projection will be truncated.");

  struct Case {
    const char* name;
    std::vector<float> xc, yc;
    int max_bins, code;
  };
  // Equal corners 1 and 2 leave the projection without a direction. With no bins the arrays are
  // empty, so only the untouched count of -1 is checked.
  const Case cases[] = {{"corners 1 and 2 equal", {3, 3, 8, 8, 3}, {2, 2, 6, 6, 2}, 20, 20021},
                        {"no bins", {0, 5, 5, 0, 0}, {0, 0, 1, 1, 0}, 0, 20001}};
  for (const Case& c : cases) {
    int t = good();
    const Projection q = project(im, c.xc, c.yc, c.max_bins, t);
    EXPECT_EQ(t, c.code) << c.name;
    EXPECT_EQ(q.bins, -1) << c.name;
  }
}

}  // namespace
