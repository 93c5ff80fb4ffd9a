// The tilted-detector powder scan and the partial powder Lorentz factor,
// checked against hand values, the geometry of a tilted plane and the
// conservation of intensity and of pixel fractions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "diffraction/integration/tilted_radial.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// Turns degrees into radians, since the tests set every angle of the geometry and every angular
// bin step in radians.
constexpr float deg = 3.1415925f / 180.0f;

// Detector image with X varying fastest, so pixel (x, y) sits at (y - 1) * nx + (x - 1). A true
// mask element leaves its pixel out of the scan. The mask is a plain bool array because
// std::vector<bool> can't supply the bool pointer the scan takes.
struct Image {
  int nx, ny;
  std::vector<float> data;
  std::unique_ptr<bool[]> mask;
  Image(int x, int y, float value, bool masked)
      : nx(x), ny(y), data(std::size_t(x) * y, value), mask(new bool[std::size_t(x) * y]) {
    for (int i = 0; i < x * y; ++i) mask[i] = masked;
  }
  // Takes pixel numbers from 1 and also unmasks the pixel, so a test can start from a fully masked
  // image and switch on just the pixels it needs. On a 100 wide image, (52, 51) is element 50 *
  // 100 + 51 = 5051.
  void set(int x, int y, float v) {
    data[std::size_t(y - 1) * nx + (x - 1)] = v;
    mask[std::size_t(y - 1) * nx + (x - 1)] = false;
  }
};

struct Scan {
  int n = 0;
  std::vector<float> x, v, var, w;
  int status = st_good_value;
};

// Lengths are in metres and angles in radians; step is metres for a radial scan and radians for an
// equal-angle one. The beam centre counts pixel edges from 0, so 50.5 is the middle of pixel 51
// and pixel 52 lies exactly one pixel size, 1e-4 m, away.
struct Geometry {
  float xb = 50.5f, yb = 50.5f, rotation = 0.0f, tilt = 0.0f, xs = 1.0e-4f, ys = 1.0e-4f,
        d = 0.1f;
  bool polarisation = false;
  float factor = 0.0f;
  bool equal_angle = false;
  float step = 1.0e-4f;
  int bins = 100;
};

VsoGeometry record_of(const Geometry& g) {
  VsoGeometry r;
  r.x_beam = g.xb;
  r.y_beam = g.yb;
  r.tilt_rotation = g.rotation;
  r.tilt_angle = g.tilt;
  r.x_pixel_size = g.xs;
  r.y_pixel_size = g.ys;
  r.distance = g.d;
  return r;
}

// Yields just scan types 0 and 1; a test that needs another type has to change the request
// afterwards.
VsoScanRequest request_of(const Geometry& g, bool variances) {
  VsoScanRequest r;
  r.scan_type = g.equal_angle ? 1 : 0;
  r.bin_step = g.step;
  r.polarisation = g.polarisation;
  r.polarisation_factor = g.factor;
  r.variances_wanted = variances;
  return r;
}

// Scans the whole image as the region. Each output array gets its own buffer of g.bins elements,
// preset to -1 so that an element left unwritten can be told from a result.
Scan scan(const Image& im, const Geometry& g, bool variances = true) {
  Scan s;
  s.x.assign(std::size_t(g.bins), -1.0f);
  s.v = s.var = s.w = s.x;
  vso_tiltradial(record_of(g), request_of(g, variances), im.nx, im.ny, 1, 1, im.nx, im.ny,
                 im.data.data(), im.mask.get(), g.bins, s.n, s.x.data(), s.v.data(),
                 s.var.data(), s.w.data(), s.status);
  return s;
}

TEST(TiltedRadial, HandValuesOfSinglePixels) {
  // One pixel at R = 1e-4 m with r_p = 5.64e-5 m spans 0.4358..1.5642 bins:
  // half of it in each of bins 1 and 2.
  Image one(100, 100, 0.0f, true);
  one.set(52, 51, 7.0f);
  const Scan a = scan(one, Geometry{});
  ASSERT_EQ(a.status, st_good_value);
  EXPECT_EQ(a.n, 2);
  EXPECT_NEAR(a.w[0], 0.5f, 1e-5f);
  EXPECT_NEAR(a.w[1], 0.5f, 1e-5f);
  // The mean stays 7 although the bin holds half the pixel, because the intensity share is divided
  // by the same weight: 3.5 / 0.5.
  EXPECT_NEAR(a.v[0], 7.0f, 1e-5f);
  EXPECT_NEAR(a.x[0], 0.05f, 1e-6f);  // millimetres
  EXPECT_NEAR(a.x[1], 0.15f, 1e-6f);

  // Two pixels wholly inside bin 1: mean 2, scatter variance 2; one alone:
  // value and variance its intensity.
  Geometry wide;
  // With 1 mm bins, a pixel 5 pixels from the centre spans about 0.444 to 0.556 mm, so it can't be
  // split between bins.
  wide.step = 1.0e-3f;
  Image two(100, 100, 0.0f, true);
  two.set(56, 51, 1.0f);
  two.set(51, 56, 3.0f);
  const Scan b = scan(two, wide);
  EXPECT_EQ(b.n, 1);
  EXPECT_NEAR(b.v[0], 2.0f, 1e-5f);
  EXPECT_NEAR(b.var[0], 2.0f, 1e-5f);
  Image single(100, 100, 0.0f, true);
  single.set(56, 51, 3.0f);
  const Scan c = scan(single, wide);
  EXPECT_NEAR(c.v[0], 3.0f, 1e-5f);
  EXPECT_NEAR(c.var[0], 3.0f, 1e-5f);

  // Every pixel masked: no bins.
  const Scan none = scan(Image(100, 100, 1.0f, true), Geometry{});
  EXPECT_EQ(none.status, st_good_value);
  EXPECT_EQ(none.n, 0);
}

TEST(TiltedRadial, TiltedPlaneGivesTheScatteringAngleOfItsGeometry) {
  // A detector tilted by tau about the axis normal to the tilt plane: a point
  // at distance r along the plane's direction lies at r cos(tau) across the
  // beam and D + r sin(tau) along it; the opposite point at D - r sin(tau).
  struct Case {
    const char* name;
    float rotation_deg;
    int x, y;
    float side;  // +1 along the tilt plane direction, -1 opposite
  };
  const Case cases[] = {
      {"plane along +Y, pixel above the centre", 90.0f, 51, 91, 1.0f},
      {"plane along +Y, pixel below the centre", 90.0f, 51, 11, -1.0f},
      {"plane along +X, pixel right of the centre", 0.0f, 91, 51, 1.0f},
      {"plane along -X, pixel right of the centre", 180.0f, 91, 51, -1.0f},
  };
  for (const Case& c : cases) {
    // 101 pixels a side puts the default beam centre on the middle pixel, 51, so pixels 91 and 11
    // are both exactly 40 pixels, 4 mm, from it.
    Image im(101, 101, 0.0f, true);
    im.set(c.x, c.y, 1.0f);
    Geometry g;
    g.rotation = c.rotation_deg * deg;
    g.tilt = 10.0f * deg;
    g.equal_angle = true;
    // Bins much finer than the pixel, which covers about 0.065 degrees, let the weighted mean
    // position below locate its centre. The 20000 bins reach 40 degrees, far past the 2.3 degrees
    // needed.
    g.step = 0.002f * deg;
    g.bins = 20000;
    const Scan s = scan(im, g);
    ASSERT_EQ(s.status, st_good_value) << c.name;
    double sw = 0.0, swx = 0.0;
    for (int b = 0; b < s.n; ++b) {
      sw += s.w[b];
      swx += double(s.w[b]) * s.x[b];
    }
    const double r = 40.0e-4, tau = 10.0 * M_PI / 180.0;
    const double expected =
        std::atan2(r * std::cos(tau), 0.1 + c.side * r * std::sin(tau)) * 180.0 / M_PI;
    EXPECT_NEAR(sw, 1.0, 1e-4) << c.name;
    // The two sides of the tilt give about 2.240 and 2.272 degrees, so a wrong sign misses by some
    // 0.03 degrees, well over the tolerance.
    EXPECT_NEAR(swx / sw, expected, 0.002) << c.name;
  }
}

TEST(TiltedRadial, IntensityAndFractionsAreConserved) {
  // The means times their weights give back the summed intensity of every
  // pixel wholly inside the bins, and the weights sum to the pixel count.
  Image im(64, 48, 0.0f, false);
  double total = 0.0;
  for (int y = 1; y <= 48; ++y)
    for (int x = 1; x <= 64; ++x) {
      // Values run from 1 to 17 and are never zero, so losing any pixel changes the sum.
      const float v = float((x * 7 + y * 13) % 17) + 1.0f;
      im.set(x, y, v);
      total += v;
    }
  // This index counts from 0 and is pixel (10, 6). Its value comes off the total, and the expected
  // weight drops to 3071.
  im.mask[5 * 64 + 9] = true;
  total -= im.data[5 * 64 + 9];
  for (bool angle : {false, true}) {
    Geometry g;
    // The beam falls inside pixel (21, 31), whose span therefore reaches past zero radius. The
    // weight check still expects that pixel to count in full.
    g.xb = 20.3f;
    g.yb = 30.7f;
    g.rotation = 30.0f * deg;
    g.tilt = 20.0f * deg;
    g.equal_angle = angle;
    g.step = angle ? 0.05f * deg : 1.3e-4f;
    g.bins = 2000;
    const Scan s = scan(im, g);
    ASSERT_EQ(s.status, st_good_value);
    double sum = 0.0, weights = 0.0;
    for (int b = 0; b < s.n; ++b) {
      sum += double(s.v[b]) * s.w[b];
      weights += s.w[b];
    }
    EXPECT_NEAR(sum, total, total * 1e-5) << (angle ? "equal angle" : "equal radial");
    EXPECT_NEAR(weights, 64.0 * 48.0 - 1.0, 1e-2) << (angle ? "equal angle" : "equal radial");
  }
}

TEST(TiltedRadial, PolarisationFactorOnTheAxes) {
  // P = 1: a pixel on the X axis is divided by cos^2 2theta, one on the Y
  // axis by 1; mirror images are corrected alike.
  Geometry g;
  g.polarisation = true;
  g.factor = 1.0f;
  // Bins of 10 mm hold the whole pixel at 3 mm, so the first mean is the corrected intensity
  // itself.
  g.step = 1.0e-2f;
  const double r = 30.0e-4;
  // Squared distance over squared path to the pixel, with 0.1 m squared as 0.01. The correction is
  // about 1.0009, so the tolerance of 1e-5 can tell it from none.
  const double cos2 = 0.01 / (0.01 + r * r);
  struct Case {
    const char* name;
    int x, y;
    double expected;
  };
  const Case cases[] = {
      {"right of the centre", 81, 51, 1.0 / cos2},
      {"left of the centre", 21, 51, 1.0 / cos2},
      {"above the centre", 51, 81, 1.0},
      {"below the centre", 51, 21, 1.0},
  };
  for (const Case& c : cases) {
    Image im(100, 100, 0.0f, true);
    im.set(c.x, c.y, 1.0f);
    const Scan s = scan(im, g);
    EXPECT_NEAR(s.v[0], c.expected, 1e-5) << c.name;
  }
}

TEST(TiltedRadial, SameResultWhateverTheThreads) {
  Image im(300, 700, 0.0f, false);
  for (int y = 1; y <= 700; ++y)
    for (int x = 1; x <= 300; ++x) im.set(x, y, float((x * 31 + y * 17) % 101));
  Geometry g;
  g.xb = 140.0f;
  g.yb = 360.0f;
  g.tilt = 5.0f * deg;
  g.rotation = 40.0f * deg;
  g.polarisation = true;
  g.factor = 0.9f;
  g.bins = 600;
  set_row_block_threads(1);
  const Scan one = scan(im, g);
  set_row_block_threads(4);
  const Scan four = scan(im, g);
  // Comes before the assertion, which would leave the test on failure and let later tests run with
  // 4 threads.
  set_row_block_threads(0);
  ASSERT_EQ(one.n, four.n);
  // Compares floats exactly, so the order in which contributions are added must not depend on the
  // number of threads.
  EXPECT_EQ(one.v, four.v);
  EXPECT_EQ(one.var, four.var);
}

TEST(TiltedRadial, EntryFaults) {
  struct Case {
    const char* name;
    int xmax, ymax, xs, ys, xe, ye, bins;
    int expected;
  };
  // The rows with a zero dimension also have a region past the array, so their codes require the
  // dimensions to be checked before the region.
  const Case cases[] = {
      {"no bins", 10, 10, 1, 1, 10, 10, 0, 110001},
      {"no X dimension", 0, 10, 1, 1, 10, 10, 5, 110001},
      {"no Y dimension", 10, 0, 1, 1, 10, 10, 5, 110002},
      {"X region reversed", 10, 10, 5, 1, 4, 10, 5, 110005},
      {"X region past the array", 10, 10, 1, 1, 11, 10, 5, 110005},
      {"Y region from 0", 10, 10, 1, 0, 10, 10, 5, 110006},
  };
  std::vector<float> data(100, 1.0f), out(10);
  std::unique_ptr<bool[]> mask(new bool[100]());
  Geometry g;
  g.xb = g.yb = 5.0f;
  for (const Case& c : cases) {
    // The -1 shows that a refused call leaves the bin count alone.
    int n = -1, status = st_good_value;
    vso_tiltradial(record_of(g), request_of(g, false), c.xmax, c.ymax, c.xs, c.ys, c.xe, c.ye,
                   data.data(), mask.get(), c.bins, n, out.data(), out.data(), out.data(),
                   out.data(), status);
    EXPECT_EQ(status, c.expected) << c.name;
    EXPECT_EQ(n, -1) << c.name;
  }
  struct Refusal {
    const char* name;
    // The request is built before the change is applied, so a new step or scan type must be set on
    // the request; setting it on the geometry would have no effect.
    std::function<void(Geometry&, VsoScanRequest&)> change;
    int expected;
  };
  const Refusal refusals[] = {
      {"a zero pixel size", [](Geometry& r, VsoScanRequest&) { r.xs = 0.0f; }, 110014},
      {"a zero distance", [](Geometry& r, VsoScanRequest&) { r.d = 0.0f; }, 110014},
      {"a zero bin step", [](Geometry&, VsoScanRequest& q) { q.bin_step = 0.0f; }, 110014},
      {"a Q scan", [](Geometry&, VsoScanRequest& q) { q.scan_type = 2; }, 110017},
      {"a D-spacing scan", [](Geometry&, VsoScanRequest& q) { q.scan_type = 3; }, 110017},
  };
  for (const Refusal& r : refusals) {
    Geometry changed = g;
    VsoScanRequest request = request_of(g, false);
    r.change(changed, request);
    // Refilled for each case, so a value written by an earlier one can't affect the check. All
    // four outputs share this buffer, which suits calls that are expected to write nothing.
    std::fill(out.begin(), out.end(), -1.0f);
    int n = -1, status = st_good_value;
    vso_tiltradial(record_of(changed), request, 10, 10, 1, 1, 10, 10, data.data(), mask.get(),
                   10, n, out.data(), out.data(), out.data(), out.data(), status);
    EXPECT_EQ(status, r.expected) << r.name;
    EXPECT_EQ(out[0], -1.0f) << r.name << ": nothing written";
  }
}

TEST(Lorentz, PartialPowderFactor) {
  struct Case {
    const char* name;
    int type;
    int points;
    float value, variance;
    int expected_status;
  };
  const Case cases[] = {
      {"type 1 at 60 degrees: value x8, variance x64", 1, 1, 8.0f, 64.0f, st_good_value},
      {"type 0 changes nothing", 0, 1, 1.0f, 1.0f, st_good_value},
      {"no points refused whatever the type", 0, 0, 1.0f, 1.0f, 110005},
      {"more points than the array", 1, 3, 1.0f, 1.0f, 110005},
  };
  for (const Case& c : cases) {
    // Fresh arrays for each case, as the correction works in place. The second point lies outside
    // the count in the accepted cases and must keep its value.
    float x[2] = {60.0f, 0.0f}, v[2] = {1.0f, 1.0f}, var[2] = {1.0f, 1.0f};
    int status = st_good_value;
    vso_lorentz(c.type, true, 2, c.points, x, v, var, status);
    EXPECT_EQ(status, c.expected_status) << c.name;
    EXPECT_NEAR(v[0], c.value, 1e-4f) << c.name;
    // The variance takes the square of the factor applied to the value, 8 * 8 = 64.
    EXPECT_NEAR(var[0], c.variance, 1e-3f) << c.name;
    EXPECT_EQ(v[1], 1.0f) << c.name;
  }
}

}  // namespace
