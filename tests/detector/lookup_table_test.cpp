// The look-up table: its building from the distortion splines and the fast
// correction through it, checked against the corner re-binning through the
// same splines, closed forms and conservation of intensity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "detector/lut/lookup_table.h"
#include "detector/spline/spatial_correction.h"
#include "maths/spline_surface_eval.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"
#include "tests/maths/triangle_overlap.h"
#include "tests/support/piped_stdin.h"

namespace {

struct Image {
  int nx, ny;
  std::vector<float> x, y, data;
  Image(int w, int h) : nx(w), ny(h), x(w), y(h), data(static_cast<std::size_t>(w) * h) {
    for (int i = 0; i < w; ++i) x[i] = i + 0.5f;
    for (int j = 0; j < h; ++j) y[j] = j + 0.5f;
  }
  void randomise(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(1.0f, 1000.0f);
    for (float& v : data) v = d(rng);
  }
};

VsoLookupTable build(const VsoDistortionFunction& f, const Image& im, int& status, int nx = 0,
                     int ny = 0) {
  VsoLookupTable t;
  t.allocate(nx > 0 ? nx : im.nx, ny > 0 ? ny : im.ny);
  vso_sdlut(f.x_min, f.y_min, f.x_max, f.y_max, f.x_distortion, f.y_distortion, im.nx, im.ny,
            im.x.data(), im.y.data(), t.xmax_lut, t.ymax_lut, t.xnum_lut, t.ynum_lut,
            t.x_shift.data(), t.y_shift.data(), t.fractions.data(), t.lut_defined, status);
  return t;
}

// The memory after the fast kernel and the scaling by 1/255.
std::vector<float> fast(const VsoLookupTable& t, const Image& im, float overload = 1e30f) {
  std::vector<float> out(im.data.size(), 0.0f);
  vso_corr_fastc(t.xmax_lut, t.x_shift.data(), t.y_shift.data(), t.fractions.data(), overload,
                 im.nx, im.ny, 1, 1, t.xnum_lut, t.ynum_lut, im.data.data(), 1, 1, im.nx, im.ny,
                 out.data());
  for (float& v : out) v *= 0.003921569f;
  return out;
}

// SPATIAL CORRECTION by the corners through the same function.
std::vector<float> spatial(const VsoDistortionFunction& f, const Image& im) {
  std::vector<float> out(im.data.size(), 0.0f), mx(im.nx), my(im.ny);
  int status = st_good_value, block = -40;
  float overload = 1e30f;
  vso_corr_spatial(true, f, im.nx, im.ny, im.x.data(), im.y.data(), im.data.data(), 1, 1, im.nx,
                   im.ny, block, overload, mx.data(), my.data(), out.data(), status);
  EXPECT_EQ(status, st_good_value);
  return out;
}

double total(const std::vector<float>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

TEST(LookUpTable, UniformDisplacementsGiveTheirShiftsAndShares) {
  struct Case {
    const char* name;
    float dx, dy;
    int x_shift, y_shift;
    std::vector<int> fractions;
    std::vector<int> columns = {1, 6, 12};
  };
  const std::vector<Case> cases = {
      {"zero distortion", 0.0f, 0.0f, 0, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
      // The constant spline gives 0.5 within one unit in the last place:
      // the tie is exact only in the columns whose edge points give 0.5
      // (in column 6 the right share is larger by that unit).
      {"half a pixel in X, tie to the lower fraction", 0.5f, 0.0f, 0, 0,
       {127, 128, 0, 0, 0, 0, 0, 0, 0}, {1, 12}},
      {"half a pixel in Y", 0.0f, 0.5f, 0, 0, {127, 0, 0, 128, 0, 0, 0, 0, 0}},
      {"a quarter pixel in X", 0.25f, 0.0f, 0, 0, {191, 64, 0, 0, 0, 0, 0, 0, 0}},
      {"one pixel down in X, moved by the normalisation", -1.0f, 0.0f, -1, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"one pixel up in X", 1.0f, 0.0f, 1, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"two pixels up in Y", 0.0f, 2.0f, 0, 2, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"beyond the storable shift, clamped", -200.0f, 0.0f, -126, 0, {255, 0, 0, 0, 0, 0, 0, 0, 0}},
      // Its first column rounds to empty and is moved, the shift kept at 127.
      {"beyond the storable shift upwards, never past 127", 200.999f, 0.0f, 127, 0,
       {255, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image im(12, 10);
    int status = st_good_value;
    const VsoLookupTable t = build(constant_function(12.0f, 10.0f, c.dx, c.dy), im, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_TRUE(t.lut_defined);
    for (int y : {1, 5, 10})
      for (int x : c.columns) {
        const std::size_t e = static_cast<std::size_t>(y - 1) * t.xmax_lut + (x - 1);
        EXPECT_EQ(t.x_shift[e], c.x_shift) << x << "," << y;
        EXPECT_EQ(t.y_shift[e], c.y_shift) << x << "," << y;
        for (int k = 0; k < 9; ++k)
          EXPECT_EQ(t.fractions[vso_lut_share(t.xmax_lut, x, y, k)], c.fractions[k]) << k;
      }
  }
}

TEST(LookUpTable, ClampedShiftsAreReportedOnce) {
  Image im(6, 6);
  const std::string out = with_piped_stdin("", [&] {
    int status = st_good_value;
    st_def_system(status);
    build(constant_function(6.0f, 6.0f, 0.0f, 300.0f), im, status);
  });
  const std::string first = "WARNING: At one or more positions the Y-distortion was too large to be";
  ASSERT_NE(out.find(first), std::string::npos) << out;
  EXPECT_EQ(out.find(first, out.find(first) + 1), std::string::npos) << out;
  EXPECT_EQ(out.find("X-distortion was too large"), std::string::npos) << out;
}

TEST(LookUpTable, SizeFromTheValidRegionHasNoPrecisionTrap) {
  struct Case {
    float limit;
    int maxdat, expect;
  };
  const Case cases[] = {{512.0f, 1024, 512}, {512.5f, 1024, 513}, {600.0f, 512, 512},
                        {4096.0f, 8192, 4096}, {1.0f, 10, 1}, {0.0f, 10, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(vso_lut_size(c.limit, c.maxdat), c.expect) << c.limit << " " << c.maxdat;
}

TEST(LookUpTable, ZeroFunctionReproducesTheData) {
  Image im(33, 27);
  im.randomise(5);
  int status = st_good_value;
  const VsoLookupTable t = build(constant_function(33.0f, 27.0f, 0.0f, 0.0f), im, status);
  ASSERT_TRUE(t.lut_defined);
  const std::vector<float> out = fast(t, im);
  for (std::size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], im.data[k], 2e-6f * im.data[k]) << k;
}

// Whole-pixel shifts need no rounding of shares: the fast correction then
// equals the corner re-binning through the same splines, to within the
// float rounding of the pixel coordinates there (values up to 1000).
TEST(LookUpTable, FastEqualsSpatialCorrectionForWholePixelShifts) {
  struct Case {
    float dx, dy;
  };
  for (const Case c : {Case{1.0f, 0.0f}, Case{-2.0f, 1.0f}, Case{0.0f, -1.0f}, Case{3.0f, 3.0f}}) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Image im(40, 30);
    im.randomise(9);
    const VsoDistortionFunction f = constant_function(40.0f, 30.0f, c.dx, c.dy);
    int status = st_good_value;
    const VsoLookupTable t = build(f, im, status);
    ASSERT_TRUE(t.lut_defined);
    const std::vector<float> a = fast(t, im), b = spatial(f, im);
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], 5e-3f) << k;
  }
}

// A detector-like distortion: every output pixel agrees with the corner
// re-binning to within the 1/255 rounding of the shares it receives, and
// the intensity that stays on the array is the same.
TEST(LookUpTable, FastAgreesWithSpatialCorrectionOnASmoothDistortion) {
  Image im(64, 48);
  im.randomise(21);
  const VsoDistortionFunction f = smooth_function(64.0f, 48.0f, 2.5f, 4);
  int status = st_good_value;
  const VsoLookupTable t = build(f, im, status);
  ASSERT_TRUE(t.lut_defined);
  const std::vector<float> a = fast(t, im), b = spatial(f, im);
  // Each output pixel takes from at most about 4 input pixels, each share
  // rounded by at most 1.5/255 (rounding plus the sum correction).
  const float bound = 4.0f * 1000.0f * 1.5f / 255.0f;
  double worst = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) worst = std::max(worst, double(std::fabs(a[k] - b[k])));
  EXPECT_LT(worst, bound);
  EXPECT_GT(worst, 0.0);  // the shares are really rounded
  EXPECT_NEAR(total(a), total(b), 1e-3 * total(b));
}

// Every pixel's shift and fractions against the exact overlaps of its
// footprint (in double, from the same spline values), rounded to 1/255 and
// normalised by the rules written out here: half away from zero, a sum off
// by one to three corrected on the largest shares (ties to the lower
// number), an empty first column and then row moved out. Pixels whose
// result hangs on rounding (a share within 1e-3 of a half, shares within
// 1e-4 of each other, a border within the slack) are left out.
TEST(LookUpTable, SharesAreTheRoundedExactOverlaps) {
  const int nx = 61, ny = 47;
  Image im(nx, ny);
  const VsoDistortionFunction f = smooth_function(float(nx), float(ny), 1.7f, 4);
  int status = st_good_value;
  const VsoLookupTable t = build(f, im, status);
  ASSERT_TRUE(t.lut_defined);
  // The displacements at the edge points 0..nx x 0..ny, as the build takes them.
  std::vector<float> ex(nx + 1), ey(ny + 1), dx((nx + 1) * (ny + 1)), dy(dx.size());
  for (int i = 0; i <= nx; ++i) ex[i] = float(i);
  for (int j = 0; j <= ny; ++j) ey[j] = float(j);
  for (auto [s, out] : {std::pair{&f.x_distortion, &dx}, std::pair{&f.y_distortion, &dy}}) {
    std::vector<float> xw(4 * (nx + 1)), yw(4 * (ny + 1));
    std::vector<int> xi(nx + 1), yi(ny + 1);
    ma_cal_2dncubspline(1, int(s->tx.size()), s->nx, s->tx.data(), int(s->ty.size()), s->ny,
                        s->ty.data(), int(s->c.size()), s->c.data(), nx + 1, ex.data(), ny + 1,
                        ey.data(), 1, 1, nx + 1, ny + 1, 4 * (nx + 1), 4 * (ny + 1), out->data(),
                        xw.data(), yw.data(), xi.data(), yi.data(), status);
  }
  ASSERT_EQ(status, st_good_value);
  int checked = 0, corrected = 0, moved = 0;
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      auto at = [&](const std::vector<float>& v, int i, int j) { return v[j * (nx + 1) + i]; };
      // BL, BR, TL, TR, as reals in the pixel's own frame.
      const float cx[4] = {at(dx, x - 1, y - 1), 1.0f + at(dx, x, y - 1), at(dx, x - 1, y),
                           1.0f + at(dx, x, y)};
      const float cy[4] = {at(dy, x - 1, y - 1), at(dy, x, y - 1), 1.0f + at(dy, x - 1, y),
                           1.0f + at(dy, x, y)};
      const float lx = std::min({cx[0], cx[1], cx[2], cx[3]});
      const float ly = std::min({cy[0], cy[1], cy[2], cy[3]});
      // trunc, less one below 0 (so -1 exactly gives -2).
      const int ox = int(std::trunc(lx)) - (lx < 0.0f ? 1 : 0);
      const int oy = int(std::trunc(ly)) - (ly < 0.0f ? 1 : 0);
      bool doubtful = false;
      double share[9] = {};
      const int tri[2][3] = {{0, 1, 2}, {3, 1, 2}};
      double area = 0.0;
      for (const auto& tr : tri) {
        double tx[3], ty[3];
        for (int k = 0; k < 3; ++k) {
          tx[k] = double(cx[tr[k]]) - ox;
          ty[k] = double(cy[tr[k]]) - oy;
        }
        for (double v : {std::max({tx[0], tx[1], tx[2]}), std::max({ty[0], ty[1], ty[2]})})
          if (v - std::floor(v) < 0.006) doubtful = true;
        area += 0.5 * std::fabs((tx[1] - tx[0]) * (ty[2] - ty[0]) -
                                (tx[2] - tx[0]) * (ty[1] - ty[0]));
        for (int b = 0; b < 3; ++b)
          for (int a = 0; a < 3; ++a) share[a + 3 * b] += triangle_square_overlap(tx, ty, a, b);
      }
      int fr[9], sum = 0;
      for (int k = 0; k < 9; ++k) {
        share[k] /= area;
        const double p = 255.0 * share[k];
        if (std::fabs(p - std::floor(p) - 0.5) < 1e-3) doubtful = true;
        fr[k] = int(std::floor(p + 0.5));
        sum += fr[k];
      }
      if (std::abs(sum - 255) > 3) doubtful = true;
      for (int k = 0; k < 9; ++k)
        for (int j = k + 1; j < 9; ++j)
          if (share[k] > 1e-6 && std::fabs(share[k] - share[j]) < 1e-4) doubtful = true;
      if (doubtful) continue;
      corrected += sum != 255;
      // The |S - 255| largest shares, in order, each take one step.
      int order[9];
      std::iota(order, order + 9, 0);
      std::stable_sort(order, order + 9, [&](int a, int b) { return share[a] > share[b]; });
      for (int n = 0; n < std::abs(sum - 255); ++n) fr[order[n]] += sum < 255 ? 1 : -1;
      int xs = ox, ys = oy;
      if (fr[0] == 0 && fr[3] == 0 && fr[6] == 0) {
        ++xs;
        for (int r = 0; r < 9; r += 3) fr[r] = fr[r + 1], fr[r + 1] = fr[r + 2], fr[r + 2] = 0;
      }
      if (fr[0] == 0 && fr[1] == 0 && fr[2] == 0) {
        ++ys;
        for (int k = 0; k < 9; ++k) fr[k] = k < 6 ? fr[k + 3] : 0;
      }
      moved += xs != ox || ys != oy;
      const std::size_t e = static_cast<std::size_t>(y - 1) * t.xmax_lut + (x - 1);
      ASSERT_EQ(t.x_shift[e], xs) << x << "," << y;
      ASSERT_EQ(t.y_shift[e], ys) << x << "," << y;
      for (int k = 0; k < 9; ++k)
        ASSERT_EQ(t.fractions[vso_lut_share(t.xmax_lut, x, y, k)], fr[k])
            << x << "," << y << " " << k;
      ++checked;
    }
  // Most pixels are checked, and the corrections and moves are exercised.
  EXPECT_GT(checked, nx * ny * 3 / 4) << corrected << " " << moved;
  EXPECT_GT(corrected, 100);
  EXPECT_GT(moved, 10);
}

// Every pixel's fractions sum to 255, so the intensity inside the array
// is kept by the fast correction when no block reaches past its edge.
TEST(LookUpTable, FractionsSumTo255AndIntensityIsConserved) {
  Image im(50, 50);
  im.randomise(2);
  VsoDistortionFunction f = smooth_function(50.0f, 50.0f, 0.45f, 3);
  int status = st_good_value;
  const VsoLookupTable t = build(f, im, status);
  ASSERT_TRUE(t.lut_defined);
  for (int y = 1; y <= t.ynum_lut; ++y)
    for (int x = 1; x <= t.xnum_lut; ++x) {
      int sum = 0;
      for (int k = 0; k < 9; ++k) sum += t.fractions[vso_lut_share(t.xmax_lut, x, y, k)];
      ASSERT_EQ(sum, 255) << x << "," << y;
    }
  // Only pixels away from the border: their blocks stay inside.
  Image inner = im;
  for (int j = 0; j < 50; ++j)
    for (int i = 0; i < 50; ++i)
      if (i < 2 || j < 2 || i > 47 || j > 47) inner.data[j * 50 + i] = 0.0f;
  EXPECT_NEAR(total(fast(t, inner)), total(inner.data), 1e-5 * total(inner.data));
}

TEST(LookUpTable, OverLoadedPixelsAddTheirWholeValueToEachShare) {
  Image im(8, 8);
  std::fill(im.data.begin(), im.data.end(), 10.0f);
  im.data[3 * 8 + 3] = 500.0f;  // at the over-load value
  int status = st_good_value;
  const VsoLookupTable t = build(constant_function(8.0f, 8.0f, 0.5f, 0.0f), im, status);
  ASSERT_TRUE(t.lut_defined);
  const std::vector<float> out = fast(t, im, 500.0f);
  // Pixel (4, 4) shares with (5, 4): both get the whole value, plus the
  // normal shares of their other neighbours.
  EXPECT_NEAR(out[3 * 8 + 3], 500.0f + 10.0f * 128.0f / 255.0f, 1e-3f);
  EXPECT_NEAR(out[3 * 8 + 4], 500.0f + 10.0f * 127.0f / 255.0f, 1e-3f);
  EXPECT_NEAR(out[3 * 8 + 5], 10.0f, 1e-3f);
}

// A block reaching past the last column adds only its part inside.
TEST(LookUpTable, BlocksPastTheEdgeAddOnlyTheirInsidePart) {
  Image im(8, 4);
  std::fill(im.data.begin(), im.data.end(), 255.0f);
  int status = st_good_value;
  const VsoLookupTable t = build(constant_function(8.0f, 4.0f, 0.5f, 0.0f), im, status);
  const std::vector<float> out = fast(t, im);
  EXPECT_NEAR(out[7], 255.0f, 1e-3f);         // its own 127 and 128 from the left
  EXPECT_NEAR(out[0], 127.0f, 1e-3f);         // nothing comes from its left
  EXPECT_NEAR(total(out), 4 * (8 * 255.0 - 128.0), 1e-2);  // the last column loses its right share
}

// A table loaded earlier may be wider than the function's valid region:
// the build's work arrays follow the table.
TEST(LookUpTable, WorkArraysFollowTheTableNotTheFunction) {
  Image im(64, 16);
  im.randomise(4);
  int status = st_good_value;
  const VsoDistortionFunction f = constant_function(16.0f, 16.0f, 0.0f, 0.0f);
  const VsoLookupTable t = build(f, im, status, 64, 16);
  ASSERT_EQ(status, st_good_value);
  ASSERT_TRUE(t.lut_defined);
  EXPECT_EQ(t.xnum_lut, 64);
  const std::vector<float> out = fast(t, im);
  EXPECT_NEAR(out[63], im.data[63], 1e-3f);
}

TEST(LookUpTable, ArgumentFaultsLeaveTheTableUndefined) {
  Image im(8, 8);
  const VsoDistortionFunction f = constant_function(8.0f, 8.0f, 0.0f, 0.0f);
  struct Case {
    const char* name;
    int xmax, ymax, xnum, ynum, expect;
  };
  const Case cases[] = {{"no X room", 0, 8, 1, 1, vso_bad_xdim},
                        {"no Y room", 8, 0, 1, 1, vso_bad_ydim},
                        {"X size beyond the arrays", 8, 8, 9, 8, vso_bad_xregion},
                        {"Y size zero", 8, 8, 8, 0, vso_bad_yregion}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::int8_t> xs(81), ys(81);
    std::vector<std::uint8_t> fr(9 * 81);
    bool defined = true;
    int status = st_good_value;
    vso_sdlut(0, 0, 8, 8, f.x_distortion, f.y_distortion, 8, 8, im.x.data(), im.y.data(), c.xmax,
              c.ymax, c.xnum, c.ynum, xs.data(), ys.data(), fr.data(), defined, status);
    EXPECT_EQ(status, c.expect);
  }
}

// The kernel against a direct pixel-by-pixel scatter through the table, on
// a distortion whose shifts change along the rows, with special values and
// output regions that cut blocks off.
TEST(FastCorrection, KernelEqualsADirectScatter) {
  struct Case {
    const char* name;
    float value;  // put at a few pixels
    int oxs, oys, oxe, oye;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      {"plain values, whole output", 500.0f, 1, 1, 300, 40},
      {"plain values, output region cut on every side", 500.0f, 7, 3, 290, 35},
      {"over-loaded pixels", 5000.0f, 1, 1, 300, 40},
      {"not a number", nan, 1, 1, 300, 40},
      {"plus infinity, cut region", inf, 7, 3, 290, 35},
      {"minus infinity", -inf, 1, 1, 300, 40},
  };
  Image im(300, 40);
  im.randomise(5);
  int status = st_good_value;
  const VsoLookupTable t = build(smooth_function(300.0f, 40.0f, 3.0f, 5), im, status);
  ASSERT_TRUE(t.lut_defined);
  const float overload = 2000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image in = im;
    for (int p : {0, 5 * 300 + 17, 20 * 300 + 150, 21 * 300 + 151, 39 * 300 + 299})
      in.data[static_cast<std::size_t>(p)] = c.value;
    std::vector<float> fast_out(in.data.size(), 0.0f), direct(in.data.size(), 0.0f);
    vso_corr_fastc(t.xmax_lut, t.x_shift.data(), t.y_shift.data(), t.fractions.data(), overload,
                   300, 40, 1, 1, 300, 40, in.data.data(), c.oxs, c.oys, c.oxe, c.oye,
                   fast_out.data());
    for (int y = 1; y <= 40; ++y)
      for (int x = 1; x <= 300; ++x) {
        const std::size_t e = static_cast<std::size_t>(y - 1) * 300 + (x - 1);
        const float v = in.data[e];
        for (int k = 0; k < 9; ++k) {
          const int share = t.fractions[vso_lut_share(t.xmax_lut, x, y, k)];
          const int ox = x + t.x_shift[e] + k % 3, oy = y + t.y_shift[e] + k / 3;
          if (share == 0 || ox < c.oxs || ox > c.oxe || oy < c.oys || oy > c.oye) continue;
          float& o = direct[static_cast<std::size_t>(oy - 1) * 300 + (ox - 1)];
          o += v < overload ? static_cast<float>(share) * v : 255.0f * v;
        }
      }
    for (std::size_t k = 0; k < direct.size(); ++k) {
      const float a = fast_out[k], b = direct[k];
      if (std::isnan(b)) {
        ASSERT_TRUE(std::isnan(a)) << k;
      } else if (std::isinf(b)) {
        ASSERT_EQ(a, b) << k;
      } else {
        ASSERT_NEAR(a, b, 1e-5f * std::max(1.0f, std::fabs(b))) << k;
      }
    }
  }
}

// FAST CORRECTION's own road, which zeroes and scales each row where the
// cores pass it, gives bit for bit what zeroing the memory, the kernel and
// the scaling give one after the other, at any number of threads: every row
// of the memory, reached or not, holds the result (it starts as NaN).
TEST(FastCorrection, ZeroingAndScalingOnTheWayChangeNoBit) {
  struct Case {
    const char* name;
    int shift;        // largest |shift| of the random shifts
    int far_row;      // a row given a shift of -100 (0: none): bands not apart
    int xs, ys, xe, ye;  // input region
  };
  const std::vector<Case> cases = {
      {"small shifts, whole image", 2, 0, 1, 1, 150, 200},
      {"no shifts", 0, 0, 1, 1, 150, 200},
      {"shifts of up to 5, cut region", 5, 0, 9, 23, 140, 170},
      {"one row shifted far: bands overlap", 2, 150, 1, 1, 150, 200},
      {"one band of rows", 2, 0, 1, 40, 150, 60},
      {"empty region", 2, 0, 10, 1, 9, 200},
  };
  constexpr int nx = 150, ny = 200;
  const float scale = 0.003921569f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(17);
    VsoLookupTable t;
    ASSERT_TRUE(t.allocate(nx, ny));
    std::uniform_int_distribution<int> shift(-c.shift, c.shift), share(0, 255);
    for (std::size_t e = 0; e < t.x_shift.size(); ++e) {
      t.x_shift[e] = static_cast<std::int8_t>(shift(rng));
      t.y_shift[e] = static_cast<std::int8_t>(shift(rng));
    }
    if (c.far_row > 0)
      for (int x = 0; x < nx; ++x) t.y_shift[static_cast<std::size_t>(c.far_row - 1) * nx + x] = -100;
    for (auto& f : t.fractions) f = static_cast<std::uint8_t>(share(rng));
    Image im(nx, ny);
    im.randomise(3);
    im.data[77] = 5000.0f;  // over-loaded
    const float overload = 2000.0f;
    std::vector<float> expected(im.data.size(), 0.0f);
    vso_corr_fastc(t.xmax_lut, t.x_shift.data(), t.y_shift.data(), t.fractions.data(), overload,
                   nx, ny, c.xs, c.ys, c.xe, c.ye, im.data.data(), 1, 1, nx, ny, expected.data());
    for (float& v : expected) v *= scale;
    for (int threads : {1, 3, 8}) {
      set_row_block_threads(threads);
      std::vector<float> out(im.data.size(), std::numeric_limits<float>::quiet_NaN());
      vso_corr_fast_scaled(t.xmax_lut, t.x_shift.data(), t.y_shift.data(), t.fractions.data(),
                           overload, nx, ny, c.xs, c.ys, c.xe, c.ye, im.data.data(), scale,
                           out.data());
      EXPECT_TRUE(out == expected) << threads << " threads";
    }
    set_row_block_threads(0);
  }
}

// The table and the fast correction come out the same whatever the number
// of threads.
TEST(LookUpTable, ResultsDoNotDependOnTheThreads) {
  Image im(300, 200);
  im.randomise(8);
  const VsoDistortionFunction f = smooth_function(300.0f, 200.0f, 3.0f, 6);
  std::vector<std::vector<float>> outs;
  std::vector<std::vector<std::uint8_t>> tables;
  for (int threads : {1, 4}) {
    set_row_block_threads(threads);
    int status = st_good_value;
    const VsoLookupTable t = build(f, im, status);
    ASSERT_TRUE(t.lut_defined);
    tables.push_back(t.fractions);
    outs.push_back(fast(t, im));
  }
  set_row_block_threads(0);
  EXPECT_EQ(tables[0], tables[1]);
  EXPECT_EQ(outs[0], outs[1]);
}

// FAST CORRECTION over a region larger than the table corrects the part
// inside it; a region wholly outside is refused and the memory untouched.
TEST(FastCorrection, TheRegionIsTiedToTheTable) {
  Image im(16, 16);
  im.randomise(6);
  const std::string out = with_piped_stdin("\n\n", [&] {
    int status = st_good_value;
    st_def_system(status);
    VsoLookupTable t;
    t.allocate(8, 8);
    vso_sdlut(0, 0, 8, 8, constant_spline(8, 8, 0), constant_spline(8, 8, 0), 16, 16, im.x.data(),
              im.y.data(), t.xmax_lut, t.ymax_lut, t.xnum_lut, t.ynum_lut, t.x_shift.data(),
              t.y_shift.data(), t.fractions.data(), t.lut_defined, status);
    std::vector<float> memory(256, -1.0f), mx(16), my(16);
    float overload = 1e30f;
    vso_corr_fast(1e-4f, 1e-4f, t, 16, 16, im.x.data(), im.y.data(), im.data.data(), 1, 1, 16, 16,
                  overload, mx.data(), my.data(), memory.data(), status);
    int bad = 0;
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        const float expect = (i < 8 && j < 8) ? im.data[j * 16 + i] : 0.0f;
        if (std::fabs(memory[j * 16 + i] - expect) > 1e-3f * (1.0f + expect)) ++bad;
      }
    std::printf("[inside status=%d bad=%d]\n", status == st_good_value, bad);
    std::vector<float> untouched(256, -1.0f);
    vso_corr_fast(1e-4f, 1e-4f, t, 16, 16, im.x.data(), im.y.data(), im.data.data(), 10, 1, 16,
                  16, overload, mx.data(), my.data(), untouched.data(), status);
    std::printf("[outside status=%d kept=%d]\n", status, untouched == std::vector<float>(256, -1.0f));
  });
  EXPECT_NE(out.find("[inside status=1 bad=0]"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: The region of interest extends beyond the look-up table"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[outside status=" + std::to_string(vso_bad_xregion) + " kept=1]"),
            std::string::npos)
      << out;
}

}  // namespace
