// The ring search against a slow direct version that tests every pixel of
// the ring's bounding box, and against rings of known radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "diffraction/calibrant/ring_search.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

constexpr float px = 1.0e-4f;
constexpr float two_pi = 6.283185f;

struct Image {
  int nx, ny;
  std::vector<float> data;
  std::vector<char> mask_bytes;
  bool* mask() { return reinterpret_cast<bool*>(mask_bytes.data()); }
};

// A sharp ring (Gaussian profile of sigma `width` metres) of radius r on a
// flat background of 10, about (xc, yc).
Image ring_image(int nx, int ny, float xc, float yc, float r, float width, float noise = 0.0f) {
  Image im{nx, ny, std::vector<float>(static_cast<std::size_t>(nx) * ny),
           std::vector<char>(static_cast<std::size_t>(nx) * ny, 0)};
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const float dx = (i - 0.5f) * px - xc, dy = (j - 0.5f) * px - yc;
      const float d = std::sqrt(dx * dx + dy * dy) - r;
      im.data[static_cast<std::size_t>(j - 1) * nx + i - 1] =
          10.0f + 1000.0f * std::exp(-0.5f * d * d / (width * width)) + noise * gauss(random);
    }
  return im;
}

struct Found {
  int count = 0;
  std::vector<float> x, y, intensity, azimuth;
};

// The plain loop, every pixel of the box outside the inner box tested:
// the same points must come out of the annulus-only search. A section's
// profile gives its point as vso_profile_point says (checked on its own
// below).
Found slow_ring(const Image& im, const bool* mask, int xs, int ys, int xe, int ye, float xc,
                float yc, float R, float w, int S, bool integrated) {
  const float a = px;
  const int nb = static_cast<int>(2.0f * w / a) + 1;
  const float r_min = R - w, r_max = R + w, b = (r_max - r_min) / nb;
  const float r_p = px * 0.5641896f, e = 2.0f * r_p / b, dphi = two_pi / S;
  std::vector<float> vs(static_cast<std::size_t>(nb) * S), ws(vs.size());
  std::vector<int> pixels(S);
  const int i1 = std::max(xs, int((xc - r_max) / px)), i2 = std::min(xe, int((xc + r_max) / px) + 1);
  const int j1 = std::max(ys, int((yc - r_max) / px)), j2 = std::min(ye, int((yc + r_max) / px) + 1);
  const int ii1 = std::max(xs, int((xc - 0.7071f * r_min) / px) + 1);
  const int ii2 = std::min(xe, int((xc + 0.7071f * r_min) / px) - 1);
  const int ij1 = std::max(ys, int((yc - 0.7071f * r_min) / px) + 1);
  const int ij2 = std::min(ye, int((yc + 0.7071f * r_min) / px) - 1);
  for (int j = j1; j <= j2; ++j)
    for (int i = i1; i <= i2; ++i) {
      if (i >= ii1 && i <= ii2 && j >= ij1 && j <= ij2) continue;
      const float dx = (i - 0.5f) * px - xc, dy = (j - 0.5f) * px - yc;
      const float q = dx * dx + dy * dy;
      if (q < r_min * r_min || q > r_max * r_max) continue;
      float phi = std::atan2(dy, dx);
      if (phi < 0) phi += two_pi;
      const int s = std::min(int(phi / dphi) + 1, S);
      if (mask && mask[static_cast<std::size_t>(j - 1) * im.nx + i - 1]) continue;
      const float v = im.data[static_cast<std::size_t>(j - 1) * im.nx + i - 1];
      const float rho = std::sqrt(q);
      const float l = ((rho - r_min) - r_p) / b, u = ((rho - r_min) + r_p) / b;
      for (int k = int(l) + 1; k <= int(u) + 1; ++k) {
        float wt = k == int(l) + 1 ? (int(l) + 1 - l) / e : k == int(u) + 1 ? (u - int(u)) / e : 1 / e;
        wt = std::min(wt, 1.0f);
        if (k < 1 || k > nb) continue;
        vs[static_cast<std::size_t>(s - 1) * nb + k - 1] += wt * v;
        ws[static_cast<std::size_t>(s - 1) * nb + k - 1] += wt;
      }
      ++pixels[s - 1];
    }
  Found f;
  if (nb < 3) return f;
  std::vector<float> P(nb), W(nb), full(nb), work(2 * static_cast<std::size_t>(nb));
  for (int k = 0; k < nb; ++k) full[k] = (r_min + b * (k + 0.5f)) * dphi * b / (px * px);
  for (int s = 1; s <= S; ++s) {
    if (pixels[s - 1] < 10) continue;
    for (int k = 0; k < nb; ++k) {
      W[k] = ws[static_cast<std::size_t>(s - 1) * nb + k];
      P[k] = W[k] > 0.0f ? vs[static_cast<std::size_t>(s - 1) * nb + k] / W[k] : 0.0f;
    }
    VsoProfilePoint point;
    if (!vso_profile_point(P.data(), W.data(), full.data(), nb, integrated, work.data(), point))
      continue;
    const float rho = r_min + b * point.centre;
    const float phi = dphi * (s - 0.5f);
    f.x.push_back(rho * std::cos(phi) + xc);
    f.y.push_back(rho * std::sin(phi) + yc);
    f.intensity.push_back(point.intensity);
    f.azimuth.push_back(phi);
    ++f.count;
  }
  return f;
}

// The image as the data set a search is given: its region xs..xe, ys..ye.
VsoDataSet image_set(Image& im, bool use_mask, int xs, int ys, int xe, int ye) {
  VsoDataSet set;
  set.data = im.data.data();
  set.mask = use_mask ? im.mask() : nullptr;
  set.xmaxdat = set.xnumdat = im.nx;
  set.ymaxdat = set.ynumdat = im.ny;
  set.xstrelm = xs;
  set.ystrelm = ys;
  set.xendelm = xe;
  set.yendelm = ye;
  return set;
}

// The band of a search about (xc, yc) of num_rings rings.
VsoRingBand ring_band(float xc, float yc, float w, int S, bool integrated, int num_rings) {
  VsoRingBand band;
  band.x_pixel_size = band.y_pixel_size = px;
  band.x_beam = xc;
  band.y_beam = yc;
  band.half_width = w;
  band.num_sections = S;
  band.integrated_intensity = integrated;
  band.num_rings = num_rings;
  return band;
}

Found search(Image& im, bool use_mask, int xs, int ys, int xe, int ye, float xc, float yc,
             float R, float w, int S, bool integrated, int& status) {
  const auto rings = std::make_unique<VsoComRings>();
  rings->search_radii[0] = R;
  vso_search_rings(image_set(im, use_mask, xs, ys, xe, ye),
                   ring_band(xc, yc, w, S, integrated, 1), *rings, status);
  Found f;
  f.count = rings->counts[0];
  f.x.assign(rings->x[0], rings->x[0] + f.count);
  f.y.assign(rings->y[0], rings->y[0] + f.count);
  f.intensity.assign(rings->intensities[0], rings->intensities[0] + f.count);
  f.azimuth.assign(rings->azimuths[0], rings->azimuths[0] + f.count);
  return f;
}

// The point of one section's profile, against profiles made of a Gaussian
// ring of known centre on a straight background (bin k spans k..k + 1).
TEST(RingProfilePoint, FindsTheCentreOfTheRingItHoldsOrNone) {
  struct Case {
    const char* name;
    int nb;
    float centre, sigma;           // bins
    float base, slope;             // background a + slope x
    float other, other_height;     // a second ring in the band (height 0: none)
    int cut_from, cut_to;          // bins [from, to) missing; from == to: none
    float cut_weight;              // their weight, as a share of a full bin's
    float noise;                   // Gaussian noise of each bin
    bool point;
    float tolerance;               // of the centre, bins
  };
  const Case cases[] = {
      {"a sharp ring", 30, 15.3f, 1.2f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0.0f, 0.0f, true, 0.01f},
      {"a broad ring on a sloping background", 60, 31.7f, 5.0f, 50.0f, 2.0f, 0.0f, 0.0f, 0, 0,
       0.0f, 0.0f, true, 0.02f},
      {"a weaker ring further in the band", 40, 15.4f, 1.2f, 10.0f, 0.0f, 30.0f, 0.5f, 0, 0,
       0.0f, 0.0f, true, 0.01f},
      {"the band cut four widths beyond a broad ring", 60, 30.2f, 4.0f, 10.0f, 0.5f, 0.0f, 0.0f,
       46, 60, 0.0f, 0.0f, true, 0.05f},
      {"the band cut at the ring", 60, 30.2f, 4.0f, 10.0f, 0.0f, 0.0f, 0.0f, 31, 60, 0.0f, 0.0f,
       false, 0.0f},
      {"bins of less than half a bin's pixels cut it too", 60, 30.2f, 4.0f, 10.0f, 0.0f, 0.0f,
       0.0f, 31, 60, 0.4f, 0.0f, false, 0.0f},
      {"the ring masked across its peak", 40, 20.0f, 1.2f, 10.0f, 0.0f, 0.0f, 0.0f, 18, 23, 0.0f,
       0.0f, false, 0.0f},
      {"no ring", 40, 20.0f, 1.2f, 10.0f, 0.3f, 0.0f, 0.0f, 0, 0, 0.0f, 0.0f, false, 0.0f},
      {"noise and a bump of twice its size", 40, 20.0f, 1.2f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0.0f,
       1.0f, false, 0.0f},
      {"a ring in noise", 40, 20.3f, 1.2f, 10.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0.0f, 1.0f, true,
       0.15f},
      {"a band too narrow for the ring and its background", 7, 3.5f, 1.2f, 10.0f, 0.0f, 0.0f,
       0.0f, 0, 0, 0.0f, 0.0f, false, 0.0f},
  };
  constexpr float full = 20.0f;
  for (const Case& c : cases) {
    std::mt19937 random(11);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    const bool bump = c.noise > 0.0f && !c.point;
    const float height = bump ? 2.0f * c.noise : 100.0f;
    std::vector<float> values(c.nb), weights(c.nb, full), fulls(c.nb, full),
        work(2 * static_cast<std::size_t>(c.nb));
    for (int k = 0; k < c.nb; ++k) {
      const float x = k + 0.5f;
      const auto ring = [&](float at, float h) {
        const float d = (x - at) / c.sigma;
        return h * std::exp(-0.5f * d * d);
      };
      values[k] = c.base + c.slope * x + ring(c.centre, height) + c.noise * gauss(random);
      if (c.other_height > 0.0f) values[k] += ring(c.other, c.other_height * height);
      if (k >= c.cut_from && k < c.cut_to) weights[k] = c.cut_weight * full;
    }
    const bool no_ring = std::string(c.name) == "no ring";
    if (no_ring)
      for (int k = 0; k < c.nb; ++k) values[k] = c.base + c.slope * (k + 0.5f);
    VsoProfilePoint point;
    const bool found =
        vso_profile_point(values.data(), weights.data(), fulls.data(), c.nb, false, work.data(),
                          point);
    EXPECT_EQ(found, c.point) << c.name << ": centre " << point.centre;
    if (!found || !c.point) continue;
    EXPECT_NEAR(point.centre, c.centre, c.tolerance) << c.name;
    EXPECT_NEAR(point.width, 2.3548f * c.sigma, 0.15f * 2.3548f * c.sigma) << c.name;
    EXPECT_GT(point.error, 0.0f) << c.name;
  }
}

// The integrated intensity is the net profile summed over the run; the
// error of the centre grows with the noise of the bins.
TEST(RingProfilePoint, IntegratedIntensityAndErrorFollowTheProfile) {
  const int nb = 40;
  std::vector<float> weights(nb, 20.0f), work(2 * nb);
  const float* full = weights.data();
  const auto profile = [&](float noise, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<float> v(nb);
    for (int k = 0; k < nb; ++k) {
      const float d = (k + 0.5f - 20.2f) / 1.5f;
      v[k] = 10.0f + 100.0f * std::exp(-0.5f * d * d) + noise * gauss(random);
    }
    return v;
  };
  VsoProfilePoint sum, quiet, noisy;
  const std::vector<float> exact = profile(0.0f, 1), rough = profile(2.0f, 1), rougher = profile(8.0f, 1);
  ASSERT_TRUE(vso_profile_point(exact.data(), weights.data(), full, nb, true, work.data(), sum));
  EXPECT_NEAR(sum.intensity, 100.0f * 1.5f * std::sqrt(2.0f * 3.1415926f), 1.0f);
  ASSERT_TRUE(vso_profile_point(rough.data(), weights.data(), full, nb, false, work.data(), quiet));
  ASSERT_TRUE(vso_profile_point(rougher.data(), weights.data(), full, nb, false, work.data(), noisy));
  EXPECT_GT(noisy.error, 2.0f * quiet.error);
  EXPECT_LT(quiet.error, 0.1f);
}

TEST(RingSearch, SharpRingGivesOnePointPerSectionOnTheRing) {
  const float xc = 100.3f * px, yc = 99.6f * px, R = 60.0f * px;
  Image im = ring_image(200, 200, xc, yc, R, 1.0f * px);
  int status = st_good_value;
  const Found f = search(im, false, 1, 1, 200, 200, xc, yc, R, R / 8, 90, false, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(f.count, 90);
  for (int s = 0; s < 90; ++s) {
    const float expected_azimuth = (2.0f + 4.0f * s) * 3.1415925f / 180.0f;
    EXPECT_NEAR(f.azimuth[s], expected_azimuth, 1e-5f) << s;
    const float r = std::hypot(f.x[s] - xc, f.y[s] - yc);
    EXPECT_NEAR(r, R, 0.1f * px) << s;
    // The point lies in the direction of its section.
    EXPECT_NEAR(std::atan2(f.y[s] - yc, f.x[s] - xc) + (s >= 45 ? two_pi : 0.0f),
                expected_azimuth, 1e-4f);
  }
}

// The annulus-only search gives exactly what testing every pixel of the
// box gives: noisy rings, off-centre, clipped by the region, masked.
TEST(RingSearch, SameResultAsTestingEveryPixelOfTheBox) {
  struct Case {
    const char* name;
    float xc, yc, R, w;  // pixels
    int xs, ys, xe, ye, S;
    bool integrated, masked;
    bool points = true;  // the band holds the ring and its background
  };
  const Case cases[] = {
      {"centred ring", 80.5f, 80.5f, 50.0f, 9.0f, 1, 1, 160, 160, 90, false, false},
      {"off-centre, wide band", 70.2f, 90.7f, 40.0f, 12.3f, 1, 1, 160, 160, 72, false, false},
      {"integrated intensities", 80.0f, 80.0f, 30.0f, 8.7f, 1, 1, 160, 160, 36, true, false},
      {"clipped by the region", 80.0f, 80.0f, 60.0f, 8.0f, 20, 30, 140, 120, 90, false, false},
      {"centre outside the image", -20.0f, 80.0f, 70.0f, 9.0f, 1, 1, 160, 160, 180, false, false},
      {"small ring, inner box empty", 80.0f, 80.0f, 11.0f, 8.5f, 1, 1, 160, 160, 8, false, false},
      {"masked block", 80.0f, 80.0f, 50.0f, 9.0f, 1, 1, 160, 160, 90, false, true},
      {"band through the centre", 80.0f, 80.0f, 5.0f, 8.0f, 1, 1, 160, 160, 12, false, false,
       false},
      {"360 sections", 80.0f, 80.5f, 70.0f, 9.0f, 1, 1, 160, 160, 360, false, false},
      {"4 sections, edges on pixel rows", 80.0f, 80.0f, 40.0f, 9.0f, 1, 1, 160, 160, 4, false,
       false},
  };
  for (const Case& c : cases) {
    Image im = ring_image(160, 160, c.xc * px, c.yc * px, c.R * px, 1.5f * px, 5.0f);
    if (c.masked)
      for (int j = 100; j < 120; ++j)
        for (int i = 30; i < 45; ++i) im.mask_bytes[static_cast<std::size_t>(j) * 160 + i] = 1;
    int status = st_good_value;
    const Found fast = search(im, c.masked, c.xs, c.ys, c.xe, c.ye, c.xc * px, c.yc * px,
                              c.R * px, c.w * px, c.S, c.integrated, status);
    ASSERT_EQ(status, st_good_value) << c.name;
    const Found slow = slow_ring(im, c.masked ? im.mask() : nullptr, c.xs, c.ys, c.xe, c.ye,
                                 c.xc * px, c.yc * px, c.R * px, c.w * px, c.S, c.integrated);
    ASSERT_EQ(fast.count, slow.count) << c.name;
    EXPECT_EQ(fast.count > 0, c.points) << c.name;
    for (int k = 0; k < fast.count; ++k) {
      EXPECT_EQ(fast.x[k], slow.x[k]) << c.name << " " << k;
      EXPECT_EQ(fast.y[k], slow.y[k]) << c.name << " " << k;
      EXPECT_EQ(fast.intensity[k], slow.intensity[k]) << c.name << " " << k;
      EXPECT_EQ(fast.azimuth[k], slow.azimuth[k]) << c.name << " " << k;
    }
  }
}

// Masked pixels and the image's edge take away only what they cover: a
// section keeps the good part of its band while that part holds the ring's
// peak with background on either side, and gives no point where it does
// not. Every point found lies on the ring.
TEST(RingSearch, AMaskedOrCutBandKeepsItsGoodPart) {
  const float xc = 100.0f * px, yc = 100.0f * px, R = 60.0f * px;
  struct Case {
    const char* name;
    int column;      // masked column (1-based), or 0
    int xe;          // last column of the region
    int count;       // points expected; -1: fewer than 90, none within 6 degrees of +X
  };
  const Case cases[] = {
      // Column 166 has its centre 65.5 px out, across the outer band of
      // the sections within 24 degrees of +X; column 161 lies on the ring
      // there.
      {"a masked column across the outer band at +X", 166, 200, 90},
      {"a masked column along the ring at +X", 161, 200, -1},
      {"the region ending 5 px beyond the ring at +X", 0, 165, 90},
      {"the region ending at the ring at +X", 0, 160, -1},
  };
  for (const Case& c : cases) {
    Image im = ring_image(200, 200, xc, yc, R, 1.0f * px);
    if (c.column > 0)
      for (int j = 0; j < 200; ++j) im.mask_bytes[static_cast<std::size_t>(j) * 200 + c.column - 1] = 1;
    int status = st_good_value;
    const Found f = search(im, c.column > 0, 1, 1, c.xe, 200, xc, yc, R, R / 8, 90, false, status);
    ASSERT_EQ(status, st_good_value) << c.name;
    if (c.count >= 0) {
      EXPECT_EQ(f.count, c.count) << c.name;
    } else {
      EXPECT_LT(f.count, 90) << c.name;
      EXPECT_GE(f.count, 80) << c.name;
    }
    for (int k = 0; k < f.count; ++k) {
      EXPECT_NEAR(std::hypot(f.x[k] - xc, f.y[k] - yc), R, 0.05f * px) << c.name << " " << k;
      if (c.count < 0) {
        const float degrees = f.azimuth[k] * 180.0f / 3.1415925f;
        EXPECT_TRUE(degrees > 6.0f && degrees < 354.0f) << c.name << " " << degrees;
      }
    }
  }
}

TEST(RingSearch, ArgumentsRefused) {
  Image im = ring_image(40, 40, 20 * px, 20 * px, 10 * px, px);
  struct Case {
    const char* name;
    int S, num_rings, nx, ny;
    float pxx, w;
    int code;
  };
  const Case cases[] = {
      {"3 sections", 3, 1, 40, 40, px, px, st_mod_vso + 17},
      {"361 sections", 361, 1, 40, 40, px, px, st_mod_vso + 17},
      {"16 rings", 90, 16, 40, 40, px, px, st_mod_vso + 9},
      {"-1 rings", 90, -1, 40, 40, px, px, st_mod_vso + 9},
      {"an image of no columns", 90, 1, 0, 40, px, px, st_mod_vso + 1},
      {"an image of no rows", 90, 1, 40, 0, px, px, st_mod_vso + 2},
      {"pixel size 0", 90, 1, 40, 40, 0.0f, px, st_mod_vso + 21},
      {"a band of a million bins", 90, 1, 40, 40, px, 1.0e3f, st_mod_vso + 17},
  };
  for (const Case& c : cases) {
    const auto rings = std::make_unique<VsoComRings>();
    rings->counts[0] = -5;
    rings->search_radii[0] = 10 * px;
    VsoDataSet set = image_set(im, false, 1, 1, 40, 40);
    set.xmaxdat = c.nx;
    set.ymaxdat = c.ny;
    VsoRingBand band = ring_band(20 * px, 20 * px, c.w, c.S, false, c.num_rings);
    band.x_pixel_size = c.pxx;
    int status = st_good_value;
    testing::internal::CaptureStdout();
    vso_search_rings(set, band, *rings, status);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, c.code) << c.name;
    EXPECT_EQ(rings->counts[0], -5) << c.name;
    if (c.code == st_mod_vso + 17 && c.w == px) {
      EXPECT_NE(out.find("ERROR: num_sections, max_coordinates = "), std::string::npos) << c.name;
    }
  }
  // Sound arguments at the limits pass.
  for (const int S : {4, 360}) {
    const auto rings = std::make_unique<VsoComRings>();
    int status = st_good_value;
    vso_search_rings(image_set(im, false, 1, 1, 40, 40), ring_band(20 * px, 20 * px, px, S, false, 15),
                     *rings, status);
    EXPECT_EQ(status, st_good_value) << S;
  }
}

// A band must hold the ring's flanks and background beyond them on both
// sides: bands of 1 or 2 bins, or narrower than the ring's own width and
// its background, give no point; one of a few widths gives them all.
TEST(RingSearch, BandsTooNarrowForTheRingGiveNoPoints) {
  const float xc = 100.0f * px, yc = 100.0f * px, R = 60.0f * px;
  Image im = ring_image(200, 200, xc, yc, R, 1.0f * px);
  struct Case {
    float w;
    int count;
  };
  for (const Case c : {Case{0.4f * px, 0}, Case{0.9f * px, 0}, Case{-1.0f * px, 0},
                       Case{1.2f * px, 0}, Case{3.0f * px, 0}, Case{6.0f * px, 90},
                       Case{8.0f * px, 90}}) {
    int status = st_good_value;
    const Found f = search(im, false, 1, 1, 200, 200, xc, yc, R, c.w, 90, false, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(f.count, c.count) << c.w / px;
  }
}

// Integrated: the sum of the net profile over the inner bins; else the
// mean of the three bins round the centroid, well below it for a sharp ring.
TEST(RingSearch, IntegratedIntensityIsTheSumOfTheNetProfile) {
  const float xc = 100.0f * px, yc = 100.0f * px, R = 60.0f * px;
  Image im = ring_image(200, 200, xc, yc, R, 1.0f * px);
  int status = st_good_value;
  const Found peak = search(im, false, 1, 1, 200, 200, xc, yc, R, 8 * px, 90, false, status);
  const Found sum = search(im, false, 1, 1, 200, 200, xc, yc, R, 8 * px, 90, true, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(peak.count, 90);
  ASSERT_EQ(sum.count, 90);
  // A Gaussian of sigma 1 px and height 1000 sampled in 17 bins of 16/17 px
  // sums to its area over the bin width (the pixel disc smooths the peak
  // but keeps the area).
  const float expected = 1000.0f * std::sqrt(2.0f * 3.1415925f) / (16.0f / 17.0f);
  for (int k = 0; k < 90; ++k) {
    EXPECT_NEAR(sum.intensity[k], expected, 0.05f * expected) << k;
    EXPECT_LT(peak.intensity[k], 1000.0f) << k;
    EXPECT_GT(peak.intensity[k], 500.0f) << k;
  }
}

// Rings searched side by side give the points of rings searched one by one.
TEST(RingSearch, SameRingsWhateverTheNumberOfThreads) {
  Image im = ring_image(200, 200, 100.0f * px, 97.0f * px, 40.0f * px, 1.5f * px, 5.0f);
  const float radii[4] = {20.0f * px, 40.0f * px, 60.0f * px, 80.0f * px};
  auto run = [&](int threads, VsoComRings& out) {
    set_row_block_threads(threads);
    int status = st_good_value;
    std::copy(radii, radii + 4, out.search_radii);
    vso_search_rings(image_set(im, false, 1, 1, 200, 200),
                     ring_band(100.0f * px, 97.0f * px, 9.0f * px, 90, false, 4), out, status);
    set_row_block_threads(0);
    EXPECT_EQ(status, st_good_value);
  };
  static VsoComRings serial, parallel;
  run(1, serial);
  run(4, parallel);
  for (int r = 0; r < 4; ++r) {
    ASSERT_EQ(serial.counts[r], parallel.counts[r]) << r;
    for (int p = 0; p < serial.counts[r]; ++p) {
      EXPECT_EQ(serial.x[r][p], parallel.x[r][p]);
      EXPECT_EQ(serial.y[r][p], parallel.y[r][p]);
      EXPECT_EQ(serial.intensities[r][p], parallel.intensities[r][p]);
      EXPECT_EQ(serial.errors[r][p], parallel.errors[r][p]);
      EXPECT_EQ(serial.widths[r][p], parallel.widths[r][p]);
    }
  }
  EXPECT_GT(serial.counts[1], 80);
}

// A broad ring on a tilted detector lies off every circle about the beam
// centre. The cone search keeps its band about the cone itself, so the
// points found are unbiased: each lies on the ring's 2-theta, as the tilted
// plane (u cos tau, v, L + u sin tau) in the frame of the beam gives it.
TEST(ConeSearch, PointsOfABroadTiltedRingLieOnItsCone) {
  const int n = 340;
  const double xb = 170.3 * px, yb = 165.6 * px, distance = 0.05;
  const double rotation = 0.5236, tilt = 0.0698, ring = 0.2793;  // 30, 4, 16 degrees
  const double sigma = 5.0 * px / distance;
  auto two_theta = [&](double x, double y) {
    const double dx = x - xb, dy = y - yb;
    const double u = dx * std::cos(rotation) + dy * std::sin(rotation);
    const double v = -dx * std::sin(rotation) + dy * std::cos(rotation);
    return std::atan2(std::hypot(u * std::cos(tilt), v), distance + u * std::sin(tilt));
  };
  Image im{n, n, std::vector<float>(static_cast<std::size_t>(n) * n), {}};
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const double d = (two_theta((i - 0.5) * px, (j - 0.5) * px) - ring) / sigma;
      im.data[static_cast<std::size_t>(j - 1) * n + i - 1] =
          static_cast<float>(20.0 + 1000.0 * std::exp(-0.5 * d * d));
    }
  const auto rings = std::make_unique<VsoComRings>();
  rings->search_radii[0] = static_cast<float>(distance * std::tan(ring));
  const VsoRingCone cone{float(distance), float(rotation), float(tilt)};
  VsoRingBand band = ring_band(float(xb), float(yb), 24.0f * px, 72, false, 1);
  band.cone = &cone;
  int status = st_good_value;
  vso_search_rings(image_set(im, false, 1, 1, n, n), band, *rings, status);
  ASSERT_EQ(status, st_good_value);
  const int count = rings->counts[0];
  const float* x = rings->x[0];
  const float* y = rings->y[0];
  EXPECT_EQ(count, 72);
  double worst = 0.0;
  for (int k = 0; k < count; ++k)
    worst = std::max(worst, std::fabs(two_theta(x[k], y[k]) - ring) * distance / px);
  EXPECT_LT(worst, 0.1) << "pixels off the cone";
}

}  // namespace
