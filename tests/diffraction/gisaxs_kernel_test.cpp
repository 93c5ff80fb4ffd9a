// The projection re-binning kernel against independent values: closed forms
// on ramps and isotropic patterns, a slow direct re-binning written here
// from the definition, mirror symmetry, masks, regions and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "diffraction/saxs/gisaxs_kernel.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// Every argument of one call: a radial scan along +X through the centre of
// a 64 x 64 image, one bin per pixel, untilted, no correction.
struct Call {
  bool use_mask = true;
  int scan = 0;
  float xbeam = 32.0f, ybeam = 32.0f;
  float distance = 0.1f, wavelength = 1.0e-10f;
  float rotation = 0.0f, tilt = 0.0f;
  bool correction = false;
  int nx = 64, ny = 64;
  int xs = 1, ys = 1, xe = 64, ye = 64;
  const float* data = nullptr;
  const bool* mask = nullptr;
  float xsize = 1.0e-4f, ysize = 1.0e-4f;
  // P0..P4: a band of rows 31..33 (centres 30.5..32.5) from x = 12 to 52.
  std::vector<float> rx = {12.0f, 52.0f, 52.0f, 12.0f, 12.0f};
  std::vector<float> ry = {30.0f, 30.0f, 33.0f, 33.0f, 30.0f};
  bool variances = true;
  float bin = 1.0e-4f;
  int out_dim = 64;
  int n = 42;

  std::vector<float> axis, out, var, work;
  int run() {
    axis.assign(static_cast<std::size_t>(std::max(out_dim, 1)), -7.0f);
    out = var = work = axis;
    int scratch = 0, status = st_good_value;
    vso_cal_gisaxs(use_mask, scan, xbeam, ybeam, distance, wavelength, rotation, tilt, correction,
                   nx, ny, xs, ys, xe, ye, data, mask, xsize, ysize, rx.data(), ry.data(), 0,
                   variances, bin, out_dim, n, scratch, axis.data(), out.data(), var.data(),
                   work.data(), status);
    return status;
  }
};

constexpr double pi = 3.14159265358979323846;

std::vector<float> image_of(int nx, int ny, const std::function<double(double, double)>& f) {
  std::vector<float> v(static_cast<std::size_t>(nx) * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      v[static_cast<std::size_t>(j - 1) * nx + (i - 1)] = static_cast<float>(f(i - 0.5, j - 0.5));
  return v;
}

// The scan variable of a signed distance c (metres), in its unit.
double scan_value(int type, double c, double d, double lambda) {
  const double two_theta = std::atan2(c, d);
  switch (type) {
    case 0:
      return c;
    case 1:
      return two_theta * 180.0 / pi;
    case 2:
      return 4.0 * pi / (lambda * 1.0e9) * std::sin(two_theta / 2.0);
    default:
      return lambda * 1.0e10 / (2.0 * std::sin(two_theta / 2.0));
  }
}

// The definition, pixel by pixel over the whole image: a pixel counts when
// its centre lies inside the rectangle (a point-in-convex-polygon test) and
// the region of interest; its extent is shared by overlap length.
struct Reference {
  std::vector<double> data, work, squares;
};
Reference slow_projection(const Call& c) {
  Reference ref{std::vector<double>(c.n), std::vector<double>(c.n), std::vector<double>(c.n)};
  const double phi = std::atan2((c.ry[1] - c.ry[0]) * double(c.ysize),
                                (c.rx[1] - c.rx[0]) * double(c.xsize));
  double folded = phi;
  if (phi > pi / 2) folded -= pi;
  if (phi < -pi / 2) folded += pi;
  const double tau = c.tilt * std::cos(folded - c.rotation);
  const int half = c.n / 2;
  const double w = (c.xsize + double(c.ysize)) / 2;
  for (int j = c.ys; j <= c.ye; ++j)
    for (int i = c.xs; i <= c.xe; ++i) {
      const double px = i - 0.5, py = j - 0.5;
      // Inside: the same side of all four edges.
      int sign = 0;
      bool inside = true;
      for (int e = 0; e < 4 && inside; ++e) {
        const double cross = (c.rx[e + 1] - c.rx[e]) * (py - c.ry[e]) -
                             (c.ry[e + 1] - c.ry[e]) * (px - c.rx[e]);
        const int s = cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
        if (s != 0 && sign != 0 && s != sign) inside = false;
        if (s != 0) sign = s;
      }
      if (!inside) continue;
      const std::size_t at = static_cast<std::size_t>(j - 1) * c.nx + (i - 1);
      if (c.use_mask && c.mask != nullptr && c.mask[at]) continue;
      const double dx = (px - c.xbeam) * c.xsize, dy = (py - c.ybeam) * c.ysize;
      const double s = dx * std::cos(phi) + dy * std::sin(phi);
      const double r = c.distance * s * std::cos(tau) / (c.distance + s * std::sin(tau));
      if (c.scan == 3 && (r - w) * (r + w) <= 0) continue;
      const double u1 = scan_value(c.scan, r - w, c.distance, c.wavelength) / c.bin + half;
      const double u2 = scan_value(c.scan, r + w, c.distance, c.wavelength) / c.bin + half;
      const double lo = std::min(u1, u2), hi = std::max(u1, u2);
      for (int k = 1; k <= c.n; ++k) {
        const double overlap = std::min(hi, double(k)) - std::max(lo, double(k - 1));
        if (overlap <= 0) continue;
        const double share = overlap / (hi - lo), v = c.data[at];
        ref.data[k - 1] += v * share;
        ref.work[k - 1] += share;
        ref.squares[k - 1] += share * v * v;
      }
    }
  for (int k = 0; k < c.n; ++k)
    if (ref.work[k] > 0) ref.data[k] /= ref.work[k];
  return ref;
}

TEST(GisaxsKernel, RefusesBadArguments) {
  const std::vector<float> image(64 * 64, 1.0f);
  struct Case {
    const char* name;
    std::function<void(Call&)> change;
    int expected;
  };
  const Case cases[] = {
      {"X dimension 0", [](Call& c) { c.nx = 0; }, 20001},
      {"output dimension 0", [](Call& c) { c.out_dim = 0; }, 20001},
      {"Y dimension 0", [](Call& c) { c.ny = 0; }, 20002},
      {"region beyond the X dimension", [](Call& c) { c.xe = 65; }, 20005},
      {"region starting at 0", [](Call& c) { c.xs = 0; }, 20005},
      {"region beyond the Y dimension", [](Call& c) { c.ye = 65; }, 20006},
      {"reversed Y region", [](Call& c) { c.ys = 40, c.ye = 39; }, 20006},
      {"more bins than the output holds", [](Call& c) { c.n = 65; }, 20013},
      {"no bins", [](Call& c) { c.n = 0; }, 20013},
      {"scan type 4", [](Call& c) { c.scan = 4; }, 20017},
      {"X pixel size 0", [](Call& c) { c.xsize = 0.0f; }, 20021},
      {"Y pixel size negative", [](Call& c) { c.ysize = -1e-4f; }, 20022},
      {"bin size 0", [](Call& c) { c.bin = 0.0f; }, 20023},
      {"distance 0", [](Call& c) { c.distance = 0.0f; }, 20024},
      {"Q scan without a wavelength", [](Call& c) { c.scan = 2, c.wavelength = 0.0f; }, 20025},
  };
  for (const Case& k : cases) {
    Call c;
    c.data = image.data();
    k.change(c);
    EXPECT_EQ(c.run(), k.expected) << k.name;
    EXPECT_EQ(c.out[0], -7.0f) << k.name << ": nothing written";
  }
  Call c;
  c.data = image.data();
  int status = 1234;
  int scratch = 0;
  vso_cal_gisaxs(true, 0, 32, 32, 0.1f, 1e-10f, 0, 0, false, 64, 64, 1, 1, 64, 64, c.data,
                 nullptr, 1e-4f, 1e-4f, c.rx.data(), c.ry.data(), 0, false, 1e-4f, 64, 42,
                 scratch, c.axis.data(), c.out.data(), c.var.data(), c.work.data(), status);
  EXPECT_EQ(status, 1234) << "a bad status on entry is kept";
}

// On square pixels with bins of one pixel, each pixel's extent is two bins
// wide: the pixel at k pixel sizes from the centre gives half to each of the
// bins centred at (k -/+ 0.5) b. On the ramp I = s (mm), each bin's mean is
// then its own axis value.
TEST(GisaxsKernel, RadialScanSharesEachPixelOverTwoBins) {
  Call c;
  // One row through a beam centre on a pixel centre; pixels at s = -20..20.
  c.xbeam = c.ybeam = 32.5f;
  c.rx = {12.0f, 53.0f, 53.0f, 12.0f, 12.0f};
  c.ry = {32.0f, 32.0f, 33.0f, 33.0f, 32.0f};
  const std::vector<float> ramp =
      image_of(64, 64, [](double x, double) { return (x - 32.5) * 0.1; });
  c.data = ramp.data();
  ASSERT_EQ(c.run(), st_good_value);
  const int half = c.n / 2;
  EXPECT_FLOAT_EQ(c.axis[0], -(half - 0.5f) * 0.1f);
  EXPECT_FLOAT_EQ(c.axis[c.n - 1], (half - 0.5f) * 0.1f);
  for (int k = 1; k <= c.n; ++k) {
    const float centre = (k - 0.5f - half) * 0.1f;
    EXPECT_NEAR(c.axis[k - 1], centre, 1e-6) << k;
  }
  // The outermost pixels give half to the first and last bins.
  EXPECT_FLOAT_EQ(c.work[0], 0.5f);
  EXPECT_FLOAT_EQ(c.work[c.n - 1], 0.5f);
  EXPECT_NEAR(c.out[0], -2.0f, 1e-5);
  for (int k = 2; k <= c.n - 1; ++k) {
    EXPECT_FLOAT_EQ(c.work[k - 1], 1.0f) << k;
    EXPECT_NEAR(c.out[k - 1], c.axis[k - 1], 1e-5) << k;
  }
}

// The slow direct re-binning over a tilted detector, a line at an angle,
// every scan type, a mask and noise.
TEST(GisaxsKernel, MatchesTheDirectRebinning) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(1.0f, 100.0f);
  std::vector<float> image(64 * 64);
  for (float& v : image) v = value(rng);
  bool mask[64 * 64] = {};
  for (int k = 0; k < 64 * 64; k += 7) mask[k] = true;
  struct Case {
    const char* name;
    int scan;
    float bin;
    float tilt;
    int n;
  };
  const Case cases[] = {
      {"radial, untilted", 0, 1.5e-4f, 0.0f, 40},
      {"radial, tilted", 0, 1.0e-4f, 0.1f, 60},
      {"2-theta", 1, 0.05f, 0.05f, 60},
      {"Q", 2, 0.04f, 0.08f, 50},
      {"D-spacing", 3, 20.0f, 0.0f, 60},
  };
  for (const Case& k : cases) {
    Call c;
    c.data = image.data();
    c.mask = mask;
    c.scan = k.scan;
    c.bin = k.bin;
    c.tilt = k.tilt;
    c.rotation = 0.3f;
    c.n = k.n;
    c.xbeam = 30.3f;
    c.ybeam = 33.1f;
    // A rectangle about a line at about 30 degrees through the centre.
    const float ax = 30.3f + 25.0f, ay = 33.1f + 14.0f, bx = 30.3f - 25.0f, by = 33.1f - 14.0f;
    const float ox = -3.0f, oy = 5.4f;  // across the line, both ways
    c.rx = {bx - ox, ax - ox, ax + ox, bx + ox, bx - ox};
    c.ry = {by - oy, ay - oy, ay + oy, by + oy, by - oy};
    ASSERT_EQ(c.run(), st_good_value) << k.name;
    const Reference ref = slow_projection(c);
    double shares = 0;
    for (int b = 0; b < c.n; ++b) {
      shares += ref.work[b];
      EXPECT_NEAR(c.work[b], ref.work[b], 1e-4 * (1 + ref.work[b])) << k.name << " bin " << b;
      EXPECT_NEAR(c.out[b], ref.data[b], 1e-3 * (1 + std::fabs(ref.data[b])))
          << k.name << " bin " << b;
      EXPECT_NEAR(c.var[b], ref.squares[b], 1e-4 * (1 + ref.squares[b]))
          << k.name << " bin " << b;
    }
    EXPECT_GT(shares, 10.0) << k.name << ": the case reaches the bins";
  }
}

// A pattern that depends only on the distance from the beam centre, along
// one row through it: symmetric about Q = 0 and equal to the radial profile
// at the bin centres (up to the curvature across one bin).
TEST(GisaxsKernel, IsotropicPatternGivesASymmetricRadialProfile) {
  Call c;
  c.nx = c.ny = 128;
  c.xe = c.ye = 128;
  c.out_dim = 128;
  c.xbeam = 64.0f;
  c.ybeam = 64.5f;
  c.scan = 2;
  c.distance = 0.5f;
  c.wavelength = 1.0e-10f;
  const double p = 1.0e-4;
  const auto q_of = [&](double r) {
    return 4 * pi / (1.0e-10 * 1e9) * std::sin(std::atan2(r, 0.5) / 2);
  };
  const auto profile = [](double q) { return 1000.0 * std::exp(-q * q / 0.2); };
  const std::vector<float> image = image_of(128, 128, [&](double x, double y) {
    return profile(q_of(std::hypot(x - 64.0, y - 64.5) * p));
  });
  c.data = image.data();
  c.rx = {14.0f, 114.0f, 114.0f, 14.0f, 14.0f};
  c.ry = {64.0f, 64.0f, 65.0f, 65.0f, 64.0f};
  c.n = 100;
  c.bin = static_cast<float>(q_of(p));
  ASSERT_EQ(c.run(), st_good_value);
  for (int k = 1; k <= c.n; ++k) {
    EXPECT_NEAR(c.axis[k - 1], -c.axis[c.n - k], 1e-6) << k;
    EXPECT_NEAR(c.out[k - 1], c.out[c.n - k], 1e-3) << k;
  }
  for (int k = 2; k <= c.n - 1; ++k) {
    const double expected = profile(std::fabs(c.axis[k - 1]));
    EXPECT_NEAR(c.out[k - 1], expected, 0.01 * expected + 0.05) << k;
  }
}

// Long edges within 1e-4 of the rows: the crossings of the short edges
// still bound each row, as the direct re-binning finds.
TEST(GisaxsKernel, NearlyHorizontalEdges) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  std::vector<float> image(64 * 64);
  for (float& v : image) v = value(rng);
  for (float slope : {0.0f, 3.0e-5f, -3.0e-5f, 2.0e-4f}) {
    Call c;
    c.data = image.data();
    c.xbeam = 32.2f;
    c.ybeam = 31.7f;
    const float dy = 20.0f * slope;
    c.rx = {12.2f, 52.2f, 52.2f, 12.2f, 12.2f};
    c.ry = {29.6f - dy, 29.6f + dy, 34.1f + dy, 34.1f - dy, 29.6f - dy};
    ASSERT_EQ(c.run(), st_good_value) << slope;
    const Reference ref = slow_projection(c);
    for (int b = 0; b < c.n; ++b) {
      EXPECT_NEAR(c.work[b], ref.work[b], 1e-4 * (1 + ref.work[b])) << slope << " bin " << b;
      EXPECT_NEAR(c.out[b], ref.data[b], 1e-3 * (1 + ref.data[b])) << slope << " bin " << b;
    }
  }
}

TEST(GisaxsKernel, TheLineDrawnTheOtherWayGivesTheMirroredScan) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  std::vector<float> image(64 * 64);
  for (float& v : image) v = value(rng);
  for (int scan = 0; scan <= 2; ++scan) {
    Call forward;
    forward.data = image.data();
    forward.scan = scan;
    forward.bin = scan == 0 ? 1.0e-4f : scan == 1 ? 0.06f : 0.07f;
    ASSERT_EQ(forward.run(), st_good_value);
    Call back = forward;
    back.rx = {52.0f, 12.0f, 12.0f, 52.0f, 52.0f};
    back.ry = {33.0f, 33.0f, 30.0f, 30.0f, 33.0f};
    ASSERT_EQ(back.run(), st_good_value);
    for (int k = 1; k <= forward.n; ++k)
      EXPECT_NEAR(forward.out[k - 1], back.out[forward.n - k], 1e-4) << scan << " " << k;
  }
}

TEST(GisaxsKernel, MaskRegionAndSides) {
  std::vector<float> image(64 * 64, 1.0f);
  // The right half holds 3.0 and is masked.
  bool mask[64 * 64] = {};
  for (int j = 0; j < 64; ++j)
    for (int i = 32; i < 64; ++i) {
      image[j * 64 + i] = 3.0f;
      mask[j * 64 + i] = true;
    }
  Call c;
  c.data = image.data();
  c.mask = mask;
  ASSERT_EQ(c.run(), st_good_value);
  const int n = c.n;
  EXPECT_EQ(c.work[n - 3], 0.0f) << "masked pixels skipped";
  EXPECT_FLOAT_EQ(c.out[2], 1.0f);
  c.use_mask = false;
  ASSERT_EQ(c.run(), st_good_value);
  EXPECT_FLOAT_EQ(c.out[n - 3], 3.0f) << "use_mask false takes them";
  // The region of interest stops at column 40: only its pixels count.
  c.xe = 40;
  ASSERT_EQ(c.run(), st_good_value);
  // Pixel 40 (centre 39.5, s = 7.5 px) reaches up to s = 8.5 px, bin 30.
  EXPECT_GT(c.work[29], 0.0f);
  for (int k = 31; k <= n; ++k) EXPECT_EQ(c.work[k - 1], 0.0f) << k;
}

TEST(GisaxsKernel, FarSideValuesAreNegative) {
  const std::vector<float> image(64 * 64, 1.0f);
  for (int scan = 0; scan <= 3; ++scan) {
    Call c;
    c.data = image.data();
    c.scan = scan;
    c.bin = scan == 0 ? 1e-4f : scan == 1 ? 0.05f : scan == 2 ? 0.06f : 50.0f;
    ASSERT_EQ(c.run(), st_good_value) << scan;
    const float first = scan == 0 ? c.axis[0] / 1000.0f : c.axis[0];
    EXPECT_LT(first, 0.0f) << scan;
    EXPECT_GT(c.axis[c.n - 1], 0.0f) << scan;
    // The far side of the beam centre lands in the first half of the scan.
    double low = 0, high = 0;
    for (int k = 0; k < c.n / 2; ++k) low += c.work[k];
    for (int k = c.n / 2; k < c.n; ++k) high += c.work[k];
    EXPECT_GT(low, 0.0) << scan;
    EXPECT_GT(high, 0.0) << scan;
  }
}

TEST(GisaxsKernel, GeometricalCorrection) {
  const std::vector<float> image(64 * 64, 2.0f);
  for (int scan = 0; scan <= 3; ++scan) {
    Call plain;
    plain.data = image.data();
    plain.scan = scan;
    plain.distance = 0.01f;  // large angles, so the factor shows
    plain.bin = scan == 0 ? 1e-4f : scan == 1 ? 0.5f : scan == 2 ? 0.5f : 1.0f;
    ASSERT_EQ(plain.run(), st_good_value);
    Call corrected = plain;
    corrected.correction = true;
    ASSERT_EQ(corrected.run(), st_good_value);
    for (int k = 1; k <= plain.n; ++k) {
      double factor = 1.0;
      const double a = plain.axis[k - 1];
      if (scan == 0) factor = 1 / std::pow(std::cos(std::atan2(a / 1000.0, 0.01)), 3);
      if (scan == 1) factor = 1 / std::pow(std::cos(a * pi / 180), 3);
      if (scan == 2) factor = 1 / std::pow(std::cos(2 * std::asin(1e-10 * a * 1e9 / (4 * pi))), 3);
      EXPECT_NEAR(corrected.out[k - 1], plain.out[k - 1] * factor,
                  1e-4 * (1 + corrected.out[k - 1]))
          << scan << " " << k;
      if (plain.work[k - 1] > 0) {
        EXPECT_NEAR(corrected.var[k - 1], plain.var[k - 1] * factor * factor,
                    1e-4 * (1 + corrected.var[k - 1]))
            << scan << " " << k;
      }
    }
  }
}

// Pixels whose extent spans the beam centre have no finite D-spacing range
// and are left out; the others land on their side.
TEST(GisaxsKernel, DSpacingLeavesOutThePixelsAcrossTheCentre) {
  std::vector<float> image(64 * 64, 1.0f);
  // Pixels next to the centre (columns 32, 33) are bright: they must not
  // reach any bin.
  for (int j = 0; j < 64; ++j) image[j * 64 + 31] = image[j * 64 + 32] = 1000.0f;
  Call c;
  c.data = image.data();
  c.scan = 3;
  c.bin = 2.0f;
  c.n = 60;
  ASSERT_EQ(c.run(), st_good_value);
  for (int k = 0; k < c.n; ++k) {
    if (c.work[k] > 0) {
      EXPECT_FLOAT_EQ(c.out[k], 1.0f) << k;
    }
  }
}

TEST(GisaxsKernel, TheSameAtAnyNumberOfThreads) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(0.0f, 1000.0f);
  std::vector<float> image(512 * 512);
  for (float& v : image) v = value(rng);
  Call c;
  c.nx = c.ny = c.xe = c.ye = 512;
  c.out_dim = 512;
  c.data = image.data();
  c.xbeam = c.ybeam = 256.3f;
  c.scan = 2;
  c.bin = 0.003f;
  c.n = 500;
  c.rx = {10.0f, 500.0f, 500.0f, 10.0f, 10.0f};
  c.ry = {20.0f, 20.0f, 490.0f, 490.0f, 20.0f};
  set_row_block_threads(1);
  ASSERT_EQ(c.run(), st_good_value);
  const std::vector<float> serial = c.out, serial_var = c.var;
  set_row_block_threads(4);
  ASSERT_EQ(c.run(), st_good_value);
  set_row_block_threads(0);
  for (int k = 0; k < c.n; ++k) {
    ASSERT_EQ(c.out[k], serial[k]) << k;
    ASSERT_EQ(c.var[k], serial_var[k]) << k;
  }
}

}  // namespace
