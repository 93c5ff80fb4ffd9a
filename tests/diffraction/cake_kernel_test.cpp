// The re-binning kernel against independent values: a hand-worked pixel,
// uniform images, intensity conservation, synthetic powder rings at known
// angles (flat and tilted detector), the kept geometry and the threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "diffraction/integration/cake_kernel.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Every argument of one kernel call, with plain defaults: a 2-theta scan of
// the whole image, untilted, no corrections.
struct Call {
  int nx = 64, ny = 64;
  int xs = 1, ys = 1, xe = 64, ye = 64;
  const float* data = nullptr;
  const bool* mask = nullptr;
  bool conserve = false;
  int scan = 1;
  float max_d = 20.0f;
  float xsize = 1.0e-4f, ysize = 1.0e-4f, distance = 0.1f, wavelength = 1.0e-10f;
  float xbeam = 32.0f, ybeam = 32.0f;
  float start = 0.0f, end = 360.0f, inner = 0.0f, outer = 0.005f;
  float rotation = 0.0f, tilt = 0.0f;
  int nr = 50, na = 1;
  bool polarisation = false;
  float factor = 0.0f;
  int correction = 0;
  int xout = 0, yout = 0;  // 0: nr by na

  // Output and weight, nr by na; status returned.
  int run(std::vector<float>& out, std::vector<float>& weight, float* widths = nullptr) const {
    const int xo = xout > 0 ? xout : std::max(nr, 1), yo = yout > 0 ? yout : std::max(na, 1);
    out.assign(static_cast<std::size_t>(std::max(xo, 1)) * std::max(yo, 1), -7.0f);
    weight.assign(static_cast<std::size_t>(std::max(nr, 1)) * std::max(na, 1), -7.0f);
    VsoGeometry g;
    g.x_pixel_size = xsize;
    g.y_pixel_size = ysize;
    g.distance = distance;
    g.wavelength = wavelength;
    g.x_beam = xbeam;
    g.y_beam = ybeam;
    g.tilt_rotation = rotation;
    g.tilt_angle = tilt;
    VsoScanRequest r;
    r.scan_type = scan;
    r.maximum_d = max_d;
    r.start_azimuth = start;
    r.end_azimuth = end;
    r.inner_limit = inner;
    r.outer_limit = outer;
    r.num_radial = nr;
    r.num_azimuthal = na;
    r.conserve_intensity = conserve;
    r.polarisation = polarisation;
    r.polarisation_factor = factor;
    r.lorentz_type = correction;
    VsoScanAxes axes;
    int status = st_good_value;
    // The kernel reads the values and the mask only.
    VsoDataSet input;
    input.data = const_cast<float*>(data);
    input.mask = const_cast<bool*>(mask);
    input.xmaxdat = nx;
    input.ymaxdat = ny;
    input.xstrelm = xs;
    input.ystrelm = ys;
    input.xendelm = xe;
    input.yendelm = ye;
    vso_cal2_cake(g, r, input, xo, yo, std::max(nr, 1), std::max(na, 1), axes, weight.data(),
                  out.data(), status);
    if (widths != nullptr) {
      widths[0] = axes.azimuth_bin_width;
      widths[1] = axes.scan_bin_width;
      widths[2] = axes.scan_start;
    }
    return status;
  }
};

std::vector<float> random_image(int nx, int ny, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(0.0f, 1000.0f);
  std::vector<float> v(static_cast<std::size_t>(nx) * ny);
  for (float& e : v) e = d(rng);
  return v;
}

TEST(CakeKernel, RefusesBadArguments) {
  const std::vector<float> image(64 * 64, 1.0f);
  struct Case {
    const char* name;
    std::function<void(Call&)> change;
    int expected;
  };
  const Case cases[] = {
      {"start azimuth above pi", [](Call& c) { c.start = 3.2f; }, 110045},
      {"start azimuth below minus pi", [](Call& c) { c.start = -3.2f; }, 110045},
      {"start azimuth not a number", [](Call& c) { c.start = std::nanf(""); }, 110045},
      {"no first dimension", [](Call& c) { c.nx = 0; }, 110001},
      {"no second dimension", [](Call& c) { c.ny = 0; }, 110002},
      {"end azimuth below the start", [](Call& c) { c.start = 1.0f, c.end = 0.5f; }, 110013},
      {"scan type 4", [](Call& c) { c.scan = 4; }, 110017},
      {"more radial bins than xmaxdat", [](Call& c) { c.nr = 65; }, 110005},
      {"no radial bin", [](Call& c) { c.nr = 0; }, 110005},
      {"no azimuthal bin", [](Call& c) { c.na = 0; }, 110006},
      {"output narrower than the bins", [](Call& c) { c.xout = 10; }, 110005},
      {"output lower than the azimuthal bins",
       [](Call& c) {
         c.na = 4;
         c.yout = 2;
       },
       110006},
      {"region beyond the array", [](Call& c) { c.xe = 65; }, 110005},
      {"region upside down", [](Call& c) { c.ys = 10, c.ye = 9; }, 110006},
      {"maximum D-spacing below the outer D-spacing",
       [](Call& c) {
         c.scan = 3;
         c.max_d = 0.5f;
       },
       110014},
      {"outer limit below the inner", [](Call& c) { c.scan = 0, c.inner = 0.004f; c.outer = 0.001f; },
       110014},
      {"empty azimuth range", [](Call& c) { c.end = 0.0f; }, 110014},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call c;
    c.data = image.data();
    k.change(c);
    std::vector<float> out, weight;
    EXPECT_EQ(c.run(out, weight), k.expected);
    // Nothing is written when a check fails.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == -7.0f; }));
  }
}

// Beam centre (50.5, 50.5), 100 micron pixels, D = 0.1 m: pixel (52, 51)
// lies 1e-4 m out along +X and spans bin positions 0.4358 to 1.5642 of a
// radial scan of 1e-4 m bins, half in bin 1 and half in bin 2.
TEST(CakeKernel, OnePixelSharedOverTwoRadialBins) {
  std::vector<float> image(100 * 100, 0.0f);
  std::vector<unsigned char> mask_bytes(100 * 100, 1);
  image[50 * 100 + 51] = 8.0f;
  mask_bytes[50 * 100 + 51] = 0;
  bool mask[100 * 100];
  for (int k = 0; k < 100 * 100; ++k) mask[k] = mask_bytes[k] != 0;
  Call c;
  c.nx = c.ny = c.xe = c.ye = 100;
  c.data = image.data();
  c.mask = mask;
  c.scan = 0;
  c.xbeam = c.ybeam = 50.5f;
  c.outer = 0.01f;
  c.nr = 100;
  c.conserve = true;
  std::vector<float> out, weight;
  float widths[3];
  ASSERT_EQ(c.run(out, weight, widths), st_good_value);
  EXPECT_FLOAT_EQ(widths[1], 1.0e-4f);
  EXPECT_NEAR(out[0], 4.0f, 1e-4f);
  EXPECT_NEAR(out[1], 4.0f, 1e-4f);
  EXPECT_NEAR(weight[0], 0.5f, 1e-5f);
  EXPECT_NEAR(weight[1], 0.5f, 1e-5f);
  for (int i = 2; i < 100; ++i) EXPECT_EQ(out[i], 0.0f) << i;
  // Normalised, both bins hold the pixel's value.
  c.conserve = false;
  ASSERT_EQ(c.run(out, weight), st_good_value);
  EXPECT_FLOAT_EQ(out[0], 8.0f);
  EXPECT_FLOAT_EQ(out[1], 8.0f);
}

TEST(CakeKernel, UniformImageGivesOneInEveryReachedBin) {
  const std::vector<float> image(64 * 64, 1.0f);
  for (int scan : {0, 1, 2, 3}) {
    for (int na : {1, 12}) {
      SCOPED_TRACE(std::to_string(scan) + " / " + std::to_string(na));
      Call c;
      c.data = image.data();
      c.scan = scan;
      c.na = na;
      c.xbeam = 20.3f;
      c.ybeam = 40.7f;
      c.outer = 0.0045f;
      c.inner = scan == 3 ? 0.0005f : 0.0f;
      c.max_d = 1000.0f;
      if (na > 1) c.start = -3.1415925f, c.end = 3.1415925f;
      std::vector<float> out, weight;
      ASSERT_EQ(c.run(out, weight), st_good_value);
      int reached = 0;
      for (std::size_t b = 0; b < out.size(); ++b) {
        if (weight[b] > 0.01f) {
          ++reached;
          EXPECT_EQ(out[b], 1.0f) << b;
        } else {
          EXPECT_EQ(out[b], 0.0f) << b;
        }
      }
      EXPECT_GT(reached, static_cast<int>(out.size()) / 2);
    }
  }
}

TEST(CakeKernel, ConservedIntensityEqualsTheUnmaskedSum) {
  const int n = 80;
  const std::vector<float> image = random_image(n, n, 3);
  std::mt19937 rng(5);
  bool mask[n * n];
  for (bool& m : mask) m = (rng() % 7) == 0;
  for (int scan : {0, 1, 2}) {
    SCOPED_TRACE(scan);
    Call c;
    c.nx = c.ny = c.xe = c.ye = n;
    c.xs = 5;
    c.ys = 3;
    c.data = image.data();
    c.mask = mask;
    c.scan = scan;
    c.conserve = true;
    c.xbeam = 41.2f;
    c.ybeam = 37.9f;
    c.outer = 0.008f;  // beyond every pixel of the region and its extent
    c.nr = 77;
    std::vector<float> out, weight;
    ASSERT_EQ(c.run(out, weight), st_good_value);
    double expected = 0.0;
    for (int y = c.ys; y <= c.ye; ++y)
      for (int x = c.xs; x <= c.xe; ++x)
        if (!mask[(y - 1) * n + x - 1]) expected += image[(y - 1) * n + x - 1];
    const double total = std::accumulate(out.begin(), out.end(), 0.0);
    EXPECT_NEAR(total, expected, expected * 2e-6);
  }
}

// A flat image of ones seen from a beam centre left of the image, so that
// no pixel's azimuthal extent reaches the ends of the azimuth range: with
// the intensity conserved the total is the number of pixels whose centres
// lie between the two radial limits, each pixel beyond the outer limit by
// part of its extent (a disc of the pixel's area) counting only the part
// inside. Limits at whole numbers of pixels lie clear of every centre.
TEST(CakeKernel, ConservedTotalBetweenRadialLimits) {
  struct Case {
    const char* name;
    float inner, outer;
    int nr;
  };
  const Case cases[] = {
      {"both limits beyond the region", 0.0f, 0.01f, 8},
      {"inner limit below the nearest pixel", 0.001f, 0.005f, 8},
      {"inner limit cuts the region", 0.004f, 0.01f, 8},
      {"a ring inside the region", 0.004f, 0.006f, 8},
      {"a thin ring in one bin", 0.005f, 0.0052f, 1},
      {"a ring near the far corner", 0.0085f, 0.0095f, 4},
  };
  const int n = 64;
  const std::vector<float> image(static_cast<std::size_t>(n) * n, 1.0f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call c;
    c.data = image.data();
    c.conserve = true;
    c.scan = 0;
    c.xbeam = -20.0f;
    c.ybeam = 32.0f;
    c.start = -3.0f;
    c.end = 3.0f;
    c.inner = k.inner;
    c.outer = k.outer;
    c.nr = k.nr;
    std::vector<float> out, weight;
    ASSERT_EQ(c.run(out, weight), st_good_value);
    const double extent = 1.0e-4 / std::sqrt(pi);
    const double inner = k.inner, outer = k.outer;
    double expected = 0.0;
    for (int y = 1; y <= n; ++y)
      for (int x = 1; x <= n; ++x) {
        const double r = std::hypot(1.0e-4 * (x - 0.5 - c.xbeam), 1.0e-4 * (y - 0.5 - c.ybeam));
        if (r < inner || r > outer) continue;
        expected += std::min(1.0, (outer - (r - extent)) / (2.0 * extent));
      }
    ASSERT_GT(expected, 10.0);
    const double total = std::accumulate(out.begin(), out.end(), 0.0);
    EXPECT_NEAR(total, expected, expected * 1e-4);
  }
}

// A pixel on the X axis with P = 0 is divided by p = 0.5 (1 + cos^2 2theta).
TEST(CakeKernel, PolarisationDividesByTheFactor) {
  std::vector<float> image(64 * 64, 0.0f);
  bool mask[64 * 64];
  std::fill(mask, mask + 64 * 64, true);
  image[31 * 64 + 51] = 10.0f;  // pixel (52, 32): centre 19.5 pixels out along X
  mask[31 * 64 + 51] = false;
  for (float factor : {0.0f, 1.0f}) {
    Call c;
    c.data = image.data();
    c.mask = mask;
    c.conserve = true;
    c.polarisation = true;
    c.factor = factor;
    c.xbeam = 32.0f;
    c.ybeam = 31.5f;
    std::vector<float> out, weight;
    ASSERT_EQ(c.run(out, weight), st_good_value);
    const double r = 19.5e-4, d = 0.1;
    const double cos2 = d * d / (d * d + r * r);
    const double p = 0.5 * (1.0 + cos2 - factor * (1.0 - cos2));
    EXPECT_NEAR(std::accumulate(out.begin(), out.end(), 0.0), 10.0 / p, 1e-4) << factor;
  }
}

// The 2-theta of a pixel centre from the 3-D position of the pixel on a
// detector turned by `tilt` about an axis at `rotation` from +X.
double true_two_theta(double dx, double dy, double distance, double rotation, double tilt) {
  // Into the tilt frame: u across the tilt axis, v along it.
  const double u = std::cos(rotation) * dx + std::sin(rotation) * dy;
  const double v = -std::sin(rotation) * dx + std::cos(rotation) * dy;
  // The plate turned about v: u moves towards the beam axis by u sin(tilt).
  const double px = u * std::cos(tilt), py = v, pz = distance + u * std::sin(tilt);
  return std::atan2(std::hypot(px, py), pz);
}

// A synthetic powder image with narrow rings at known angles integrates to
// peaks at those angles, for a flat and for a tilted detector.
TEST(CakeKernel, RingsAtKnownAnglesGivePeaksThere) {
  const int n = 600;
  const double pixel = 5.0e-5, distance = 0.1;
  const double rings[3] = {3.0, 6.0, 8.5};  // degrees
  const double sigma = 0.03;
  struct Tilt {
    const char* name;
    double rotation, tilt;  // degrees
  };
  for (const Tilt& t : {Tilt{"flat", 0.0, 0.0}, Tilt{"tilted", 30.0, 4.0},
                        Tilt{"tilted the other way", -120.0, -2.5}}) {
    SCOPED_TRACE(t.name);
    const double rot = t.rotation * pi / 180.0, tilt = t.tilt * pi / 180.0;
    const float xbeam = 301.3f, ybeam = 298.6f;
    std::vector<float> image(static_cast<std::size_t>(n) * n);
    for (int y = 1; y <= n; ++y)
      for (int x = 1; x <= n; ++x) {
        const double dx = pixel * (x - 0.5 - xbeam), dy = pixel * (y - 0.5 - ybeam);
        const double tth = true_two_theta(dx, dy, distance, rot, tilt) * 180.0 / pi;
        double v = 1.0;
        for (double r : rings) v += 100.0 * std::exp(-0.5 * std::pow((tth - r) / sigma, 2));
        image[static_cast<std::size_t>(y - 1) * n + x - 1] = static_cast<float>(v);
      }
    Call c;
    c.nx = c.ny = c.xe = c.ye = n;
    c.data = image.data();
    c.xsize = c.ysize = static_cast<float>(pixel);
    c.distance = static_cast<float>(distance);
    c.xbeam = xbeam;
    c.ybeam = ybeam;
    c.rotation = static_cast<float>(rot);
    c.tilt = static_cast<float>(tilt);
    c.outer = static_cast<float>(distance * std::tan(10.0 * pi / 180.0));
    c.nr = 500;  // 0.02 degrees a bin
    std::vector<float> out, weight;
    float widths[3];
    ASSERT_EQ(c.run(out, weight, widths), st_good_value);
    const double step = widths[1] * 180.0 / pi, start = widths[2] * 180.0 / pi;
    for (double r : rings) {
      const int guess = static_cast<int>((r - start) / step);
      int best = guess;
      for (int i = guess - 10; i <= guess + 10; ++i)
        if (out[i] > out[best]) best = i;
      double sum = 0.0, moment = 0.0;
      for (int i = best - 6; i <= best + 6; ++i) {
        const double v = out[i] - 1.0;
        sum += v;
        moment += v * (start + (i + 0.5) * step);
      }
      EXPECT_NEAR(moment / sum, r, 0.01) << r;
    }
  }
}

std::vector<float> run_of(const Call& c) {
  std::vector<float> out, weight;
  EXPECT_EQ(c.run(out, weight), st_good_value);
  out.insert(out.end(), weight.begin(), weight.end());
  return out;
}

// The result of a fresh geometry, for comparison with a kept one.
std::vector<float> fresh_run_of(const Call& c) {
  vso_clear_cake_cache();
  return run_of(c);
}

TEST(CakeKernel, KeptGeometryIsReusedAndEveryChangeIsSeen) {
  const int n = 96;
  std::vector<float> image = random_image(n, n, 8);
  bool mask[n * n];
  std::fill(mask, mask + n * n, false);
  mask[40 * n + 40] = true;
  Call base;
  base.nx = base.ny = base.xe = base.ye = n;
  base.data = image.data();
  base.mask = mask;
  base.xbeam = 47.2f;
  base.ybeam = 51.9f;
  base.outer = 0.006f;
  base.nr = 60;
  base.na = 8;
  base.start = -3.0f;
  base.end = 3.1f;
  base.polarisation = true;
  base.factor = 0.9f;

  const std::vector<float> first = fresh_run_of(base);
  const long builds = vso_inq_cake_cache().builds;
  // New pixel values, same geometry: no new build, the fresh result.
  const std::vector<float> next = random_image(n, n, 9);
  std::copy(next.begin(), next.end(), image.begin());
  const std::vector<float> again = run_of(base);
  EXPECT_EQ(vso_inq_cake_cache().builds, builds);
  EXPECT_EQ(again, fresh_run_of(base));
  EXPECT_NE(again, first);

  struct Change {
    const char* name;
    std::function<void(Call&)> change;
  };
  const Change changes[] = {
      {"beam centre", [](Call& c) { c.xbeam += 0.25f; }},
      {"distance", [](Call& c) { c.distance = 0.12f; }},
      {"wavelength (Q scan)", [](Call& c) { c.scan = 2, c.wavelength = 1.5e-10f; }},
      {"tilt angle", [](Call& c) { c.tilt = 0.05f; }},
      {"tilt rotation", [](Call& c) { c.tilt = 0.05f, c.rotation = 0.7f; }},
      {"pixel size", [](Call& c) { c.ysize = 1.2e-4f; }},
      {"region", [](Call& c) { c.xs = 3; }},
      {"mask", [&](Call&) { mask[10 * n + 10] = true; }},
      {"scan type", [](Call& c) { c.scan = 0; }},
      {"radial bins", [](Call& c) { c.nr = 59; }},
      {"azimuthal bins", [](Call& c) { c.na = 9; }},
      {"azimuth range", [](Call& c) { c.end = 2.0f; }},
      {"outer limit", [](Call& c) { c.outer = 0.005f; }},
      {"polarisation factor", [](Call& c) { c.factor = 0.5f; }},
  };
  for (const Change& k : changes) {
    SCOPED_TRACE(k.name);
    std::fill(mask, mask + n * n, false);
    mask[40 * n + 40] = true;
    Call c = base;
    run_of(c);  // the kept geometry is the base one
    const long before = vso_inq_cake_cache().builds;
    k.change(c);
    const std::vector<float> changed = run_of(c);
    EXPECT_EQ(vso_inq_cake_cache().builds, before + 1);
    EXPECT_EQ(changed, fresh_run_of(c));
  }
}

// A mask with no pixel set is not kept; the kept geometry is still rebuilt
// when one pixel becomes set, wherever it lies along the region's rows
// (the rows looked at eight bytes at a time, then byte by byte).
TEST(CakeKernel, ClearMaskGainingOnePixelIsSeen) {
  const int n = 96;
  const std::vector<float> image = random_image(n, n, 11);
  bool mask[n * n];
  Call base;
  base.nx = base.ny = base.ye = n;
  base.xs = 2;
  base.xe = n;  // 95 columns: eleven words and seven bytes a row
  base.data = image.data();
  base.mask = mask;
  base.xbeam = 47.2f;
  base.ybeam = 51.9f;
  base.outer = 0.006f;
  base.nr = 60;
  struct Place {
    const char* name;
    int x, y;
  } const places[] = {
      {"first column of the region", 2, 30}, {"within a word", 37, 50},
      {"last byte of a word", 89, 12},       {"in the bytes after the words", 93, 70},
      {"last column of the last row", 96, 96},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.name);
    std::fill(mask, mask + n * n, false);
    run_of(base);
    const long before = vso_inq_cake_cache().builds;
    mask[(p.y - 1) * n + (p.x - 1)] = true;
    const std::vector<float> changed = run_of(base);
    EXPECT_EQ(vso_inq_cake_cache().builds, before + 1);
    EXPECT_EQ(changed, fresh_run_of(base));
  }
}

// The call that builds the geometry shares the values on the way; a later
// call on the kept geometry shares them again from what was kept. Both give
// the same bits, output and weights, on every road a pixel can take.
TEST(CakeKernel, BuildingCallAndKeptGeometryGiveTheSameBits) {
  const int n = 120;
  const std::vector<float> image = random_image(n, n, 21);
  bool mask[n * n];
  for (int k = 0; k < n * n; ++k) mask[k] = k % 29 == 0 || (k / n > 40 && k / n < 44);
  struct Arrangement {
    const char* name;
    std::function<void(Call&)> set;
  };
  const Arrangement arrangements[] = {
      {"integrate, polarised, tilted",
       [](Call& c) { c.polarisation = true, c.factor = 0.9f, c.tilt = 0.1f, c.rotation = 0.4f; }},
      {"radial scan, masked", [&](Call& c) { c.scan = 0, c.mask = mask; }},
      {"Q scan", [](Call& c) { c.scan = 2, c.wavelength = 1.5e-10f; }},
      {"D-spacing scan, beam on a pixel centre",
       [](Call& c) { c.scan = 3, c.max_d = 30.0f, c.xbeam = 60.5f, c.ybeam = 60.5f; }},
      {"pixels wide beside the distance (edges taken directly)",
       [](Call& c) { c.distance = 0.02f, c.outer = 0.012f, c.nr = 110; }},
      {"cake over a part of the turn, masked",
       [&](Call& c) { c.na = 24, c.start = -1.0f, c.end = 2.5f, c.mask = mask; }},
      {"cake, narrow bins over whole turn, polarised",
       [](Call& c) {
         c.na = 120, c.start = -3.1415925f, c.end = 3.1415925f, c.polarisation = true,
         c.factor = 0.5f;
       }},
      {"conserved, region off the corner",
       [](Call& c) { c.conserve = true, c.xs = 7, c.ys = 11, c.xe = 101, c.ye = 90; }},
      {"bins narrower than a pixel", [](Call& c) { c.nr = 110, c.outer = 0.0006f; }},
      // No pixel reaches a third radial bin: whole and split pixels add
      // two radial parts each.
      {"cake, bins wider than the pixels",
       [](Call& c) { c.nr = 20, c.na = 90, c.start = -3.1415925f, c.end = 3.1415925f; }},
  };
  for (const Arrangement& a : arrangements) {
    SCOPED_TRACE(a.name);
    Call c;
    c.nx = c.ny = c.xe = c.ye = n;
    c.data = image.data();
    c.xbeam = 58.3f;
    c.ybeam = 63.9f;
    c.outer = 0.008f;
    c.nr = 90;
    a.set(c);
    const std::vector<float> built = fresh_run_of(c);
    const long builds = vso_inq_cake_cache().builds;
    const std::vector<float> kept = run_of(c);
    // Again: the sums each call leaves for the next start from zero.
    const std::vector<float> again = run_of(c);
    EXPECT_EQ(vso_inq_cake_cache().builds, builds);
    ASSERT_EQ(built.size(), kept.size());
    EXPECT_EQ(std::memcmp(built.data(), kept.data(), built.size() * sizeof(float)), 0);
    ASSERT_EQ(built.size(), again.size());
    EXPECT_EQ(std::memcmp(built.data(), again.data(), built.size() * sizeof(float)), 0);
    EXPECT_GT(std::count_if(built.begin(), built.end(), [](float v) { return v > 0.0f; }), 0);
  }
}

TEST(CakeKernel, SameResultOnAnyNumberOfThreads) {
  const int n = 256;
  const std::vector<float> image = random_image(n, n, 12);
  for (int na : {1, 36}) {
    SCOPED_TRACE(na);
    Call c;
    c.nx = c.ny = c.xe = c.ye = n;
    c.data = image.data();
    c.xbeam = 100.5f;
    c.ybeam = 140.25f;
    c.outer = 0.02f;
    c.nr = 200;
    c.na = na;
    c.polarisation = true;
    c.factor = 0.95f;
    if (na > 1) c.start = -3.1415925f, c.end = 3.1415925f;
    set_row_block_threads(1);
    const std::vector<float> one = fresh_run_of(c);
    for (int threads : {2, 3, 8}) {
      set_row_block_threads(threads);
      EXPECT_EQ(fresh_run_of(c), one) << threads;
    }
    set_row_block_threads(0);
  }
}

// A call on the kept geometry shares the values again from what was kept,
// block by block, two blocks at a time while their sums are small (16384
// bins) and one at a time above: the same bits on any number of threads,
// whether the geometry was built on as many threads or on one.
TEST(CakeKernel, KeptGeometrySameOnAnyNumberOfThreads) {
  const int n = 256;
  const std::vector<float> image = random_image(n, n, 31);
  struct Case {
    const char* name;
    int nr, na;
    bool large_blocks;  // some block's sums hold more than 16384 bins
  };
  const Case cases[] = {
      {"scan", 200, 1, false},
      {"cake over the whole turn", 200, 36, false},
      {"cake of 250 by 200 bins", 250, 200, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Call c;
    c.nx = c.ny = c.xe = c.ye = n;
    c.data = image.data();
    c.xbeam = 120.5f;
    c.ybeam = 130.25f;
    c.outer = 0.02f;
    c.nr = k.nr;
    c.na = k.na;
    c.polarisation = true;
    c.factor = 0.95f;
    if (k.na > 1) c.start = -3.1415925f, c.end = 3.1415925f;
    set_row_block_threads(1);
    const std::vector<float> built = fresh_run_of(c);
    const std::vector<float> one = run_of(c);
    ASSERT_EQ(one, built);
    std::size_t largest = 0;
    for (const auto& b : vso_cake_detail::cake_cache().blocks)
      largest = std::max(largest, b.sums.size());
    EXPECT_EQ(largest > 16384, k.large_blocks) << largest;
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE(threads);
      // Built on one thread, re-binned on these.
      set_row_block_threads(threads);
      const long builds = vso_inq_cake_cache().builds;
      EXPECT_EQ(run_of(c), one);
      EXPECT_EQ(vso_inq_cake_cache().builds, builds);
      // Built and re-binned on these.
      fresh_run_of(c);
      EXPECT_EQ(run_of(c), one);
    }
    set_row_block_threads(0);
  }
}

// The geometry pass's AVX2 loops give the bits of its baseline loops, on
// every scan and with the tilt and polarisation terms.
TEST(CakeKernel, GeometryPassSameOnTheAvx2AndBaselineRoads) {
  if (!vso_cake_detail::set_geometry_road(vso_cake_detail::GeometryRoad::avx2))
    GTEST_SKIP() << "no AVX2 road here";
  vso_cake_detail::set_geometry_road(vso_cake_detail::GeometryRoad::chosen);
  const int n = 150;
  const std::vector<float> image = random_image(n, n, 41);
  struct Arrangement {
    const char* name;
    std::function<void(Call&)> set;
  };
  const Arrangement arrangements[] = {
      {"radial scan", [](Call& c) { c.scan = 0; }},
      {"2-theta cake, tilted and polarised",
       [](Call& c) {
         c.na = 30, c.start = -3.1415925f, c.end = 3.1415925f, c.tilt = 0.2f, c.rotation = 0.6f;
         c.polarisation = true, c.factor = 0.9f;
       }},
      {"Q scan over part of the turn", [](Call& c) { c.scan = 2, c.na = 7, c.end = 1.5f; }},
      {"D-spacing scan", [](Call& c) { c.scan = 3, c.max_d = 30.0f; }},
      {"pixels wide beside the distance",
       [](Call& c) { c.distance = 0.02f, c.outer = 0.012f, c.nr = 120; }},
  };
  for (const Arrangement& a : arrangements) {
    SCOPED_TRACE(a.name);
    Call c;
    c.nx = c.ny = c.xe = c.ye = n;
    c.data = image.data();
    c.xbeam = 71.3f;
    c.ybeam = 80.9f;
    c.outer = 0.009f;
    c.nr = 100;
    a.set(c);
    vso_cake_detail::set_geometry_road(vso_cake_detail::GeometryRoad::baseline);
    const std::vector<float> baseline = fresh_run_of(c);
    vso_cake_detail::set_geometry_road(vso_cake_detail::GeometryRoad::avx2);
    const std::vector<float> avx2 = fresh_run_of(c);
    vso_cake_detail::set_geometry_road(vso_cake_detail::GeometryRoad::chosen);
    ASSERT_EQ(baseline.size(), avx2.size());
    EXPECT_EQ(std::memcmp(baseline.data(), avx2.data(), baseline.size() * sizeof(float)), 0);
    EXPECT_GT(std::count_if(baseline.begin(), baseline.end(), [](float v) { return v > 0.0f; }),
              0);
  }
  vso_clear_cake_cache();
}

// A pixel centred on the beam (R = 0) and the D-spacing of pixels at the
// centre have no finite bin position: they give nothing, and nothing else
// is disturbed.
TEST(CakeKernel, PixelsWithoutAFiniteBinPositionGiveNothing) {
  const std::vector<float> image(64 * 64, 2.0f);
  for (int scan : {0, 1, 2, 3}) {
    SCOPED_TRACE(scan);
    Call c;
    c.data = image.data();
    c.scan = scan;
    c.max_d = 1000.0f;
    c.xbeam = 31.5f;  // the centre of pixel (32, 32)
    c.ybeam = 31.5f;
    c.na = 4;
    c.start = -3.1415925f;
    c.end = 3.1415925f;
    std::vector<float> out, weight;
    ASSERT_EQ(c.run(out, weight), st_good_value);
    for (std::size_t b = 0; b < out.size(); ++b) {
      EXPECT_TRUE(std::isfinite(out[b])) << b;
      EXPECT_TRUE(out[b] == 0.0f || out[b] == 2.0f) << b << " " << out[b];
    }
  }
}

// The flat-detector correction multiplies bin i by 1 / cos^3 of the 2-theta
// at its low edge.
TEST(CakeKernel, GeometricalCorrectionOfAUniformImage) {
  const std::vector<float> image(64 * 64, 1.0f);
  Call c;
  c.data = image.data();
  c.correction = 1;
  std::vector<float> out, weight;
  float widths[3];
  ASSERT_EQ(c.run(out, weight, widths), st_good_value);
  for (int i = 0; i < c.nr; ++i) {
    if (weight[i] <= 0.01f) continue;
    const double angle = widths[2] + i * widths[1];
    EXPECT_NEAR(out[i], 1.0 / std::pow(std::cos(angle), 3), 2e-6) << i;
  }
}

}  // namespace
