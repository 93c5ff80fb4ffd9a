// The re-binning kernel against a slow direct version: every pixel's bins
// from library trigonometry on each of its edges (atan2 of the azimuth and
// of both radial edges, cos of twice the azimuth), the sums in pixel order.
// The kernel's cheaper geometry may differ from it by rounding only: every
// bin within 1e-6 relative; and the call after, on the kept geometry, gives
// the first call's bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel.h"
#include "services/status.h"

namespace {

// One set-up for both versions. The scan code is 0 for radius, 1 for 2-theta, 2 for Q and 3 for
// D-spacing; the beam position is in pixels. Azimuths are compared with atan2 results, so they are
// in radians, and a span of 360 with one azimuthal bin takes in the full turn.
struct Arrangement {
  const char* name;
  int n;
  int scan;
  float xsize, ysize, distance, wavelength, xbeam, ybeam;
  float start, end, inner, outer, rotation, tilt;
  int nr, na;
  bool polarisation;
  float factor;
  bool conserve;
  float max_d;
};

float atan2f_d(float y, float x) { return static_cast<float>(std::atan2(double(y), double(x))); }
float sinf_d(float a) { return static_cast<float>(std::sin(double(a))); }
float cosf_d(float a) { return static_cast<float>(std::cos(double(a))); }

int bin_of(float pos, int n) {
  if (pos >= static_cast<float>(n)) return n + 1;
  if (pos <= -1.0f) return 0;
  return static_cast<int>(pos) + 1;
}

// Share of a pixel spanning s to e, of width w = e - s, that falls in bin k. For s = 2.25 and e =
// 4.75, bins 3, 4 and 5 get 0.75/2.5 = 0.3, 1/2.5 = 0.4 and 0.3, which add up to 1. A pixel inside
// a single bin takes the first branch, where the quotient may exceed 1 and the cap makes it 1.
float bin_fraction(int k, int first, int last, float s, float e, float w) {
  if (k == first) return std::min(1.0f, (static_cast<float>(k) - s) / w);
  if (k == last) return std::min(1.0f, (e - static_cast<float>(k - 1)) / w);
  return std::min(1.0f, 1.0f / w);
}

// The direct version: output and weights, nr by na.
void direct(const Arrangement& c, const std::vector<float>& data, std::vector<float>& out,
            std::vector<float>& weight) {
  const int nr = c.nr, na = c.na;
  const float d = c.distance;
  const float tt_in = atan2f_d(c.inner, d), tt_out = atan2f_d(c.outer, d);
  const float qf = 12.56637f / (c.wavelength * 1.0e9f), df = c.wavelength * 1.0e10f;
  float delta = 0.0f, s0 = 0.0f;
  switch (c.scan) {
    case 0:
      delta = (c.outer - c.inner) / static_cast<float>(nr);
      s0 = c.inner;
      break;
    case 1:
      delta = (tt_out - tt_in) / static_cast<float>(nr);
      s0 = tt_in;
      break;
    case 2:
      s0 = qf * sinf_d(tt_in / 2.0f);
      delta = (qf * sinf_d(tt_out / 2.0f) - s0) / static_cast<float>(nr);
      break;
    default: {
      s0 = df / (2.0f * sinf_d(tt_out / 2.0f));
      float top = df / (2.0f * sinf_d(tt_in / 2.0f));
      // An inner limit near zero makes the largest spacing very large or infinite, so it is
      // capped. In the D-spacing set-up, 0.002 at distance 0.1 gives about 50, which becomes 20.
      // The negated test also replaces a NaN.
      if (!(top <= c.max_d)) top = c.max_d;
      delta = (top - s0) / static_cast<float>(nr);
    }
  }
  // Turns a radius into a position in bin units: 0 at the lower end of the scan, nr at the upper.
  // The D-spacing branch falls as r grows, unlike the other three.
  auto position = [&](float r) {
    switch (c.scan) {
      case 0:
        return (r - c.inner) / delta;
      case 1:
        return (atan2f_d(r, d) - s0) / delta;
      case 2:
        return (qf * sinf_d(atan2f_d(r, d) / 2.0f) - s0) / delta;
      default:
        return (df / (2.0f * sinf_d(atan2f_d(r, d) / 2.0f)) - s0) / delta;
    }
  };
  const float dphi = (c.end - c.start) / static_cast<float>(na);
  const float cr = cosf_d(-c.rotation), sr = sinf_d(-c.rotation);
  const float sin_tau = sinf_d(c.tilt), cos_tau = cosf_d(c.tilt);
  const float cos2_tau = cos_tau * cos_tau;
  // Each pixel is treated as a disc of radius rp about its centre; for square pixels the disc has
  // the pixel's area. The same rp gives the radial and the azimuthal extent.
  const float rp = ((c.xsize + c.ysize) * 0.5f) * 0.564189612865448f;
  std::vector<double> total(static_cast<std::size_t>(nr) * na, 0.0), sums(total.size(), 0.0);
  std::vector<float> fr, fa;
  for (int y = 1; y <= c.n; ++y) {
    const float dy = c.ysize * (static_cast<float>(y) - 0.5f - c.ybeam);
    for (int x = 1; x <= c.n; ++x) {
      const float dx = c.xsize * (static_cast<float>(x) - 0.5f - c.xbeam);
      const float xr = cr * dx - sr * dy, yr = sr * dx + cr * dy;
      const float den = d + xr * sin_tau;
      // Without tilt, den equals d and this reduces to the plain distance sqrt(xr * xr + yr * yr).
      const float r = d * std::sqrt((cos2_tau * xr * xr + yr * yr) / (den * den));
      // The pixel's centre alone decides whether it takes part. Its edges may still reach past the
      // limits, and those shares are cut off when the bins are clipped.
      if (!(r >= c.inner && r <= c.outer)) continue;
      float s1, e1;
      if (c.scan == 3) {
        // Spacing falls with radius, so the outer edge gives the lower position and the edges
        // swap. The inner edge must stay above zero, because its angle is the divisor's sine.
        if (!(r - rp > 0.0f)) continue;
        s1 = position(r + rp);
        e1 = position(r - rp);
      } else {
        s1 = position(r - rp);
        e1 = position(r + rp);
      }
      const float phi = atan2f_d(dy, dx);
      float a = 0.0f;
      // The azimuth of a pixel lying on the beam centre has no meaning, so it counts as the start
      // of the range.
      if (!(std::fabs(dx) < 1.0e-8f && std::fabs(dy) < 1.0e-8f)) {
        a = phi - c.start;
        // Brings the angle into one turn from the start. With a range of -1 to 2, phi = -2 gives
        // -1, then 5.28, which exceeds the span of 3 and drops the pixel.
        if (a < 0.0f) a += 6.283185307f;
      }
      if (a > c.end - c.start) continue;
      const float h = rp / r;
      const float s2 = (a - h) / dphi, e2 = (a + h) / dphi;
      float p = 1.0f;
      if (c.polarisation) {
        const float cos2 = d * d / (d * d + r * r);
        // Uses phi itself, not the angle from the start, so the correction does not depend on
        // where the range begins. At the beam centre cos2 is 1 and p is 1.
        p = 0.5f * (1.0f + cos2 - c.factor * cosf_d(2.0f * phi) * (1.0f - cos2));
      }
      const float w = e1 - s1, w2 = e2 - s2;
      // Must come before bin_of, since converting a non-finite float to int is undefined, and the
      // widths are divisors in bin_fraction. A radius of zero makes h infinite and ends here.
      if (!std::isfinite(s1) || !std::isfinite(e1) || !std::isfinite(s2) ||
          !std::isfinite(e2) || !(w > 0.0f) || !(w2 > 0.0f))
        continue;
      const int i1 = bin_of(s1, nr), i2 = bin_of(e1, nr);
      const int j1 = bin_of(s2, na), j2 = bin_of(e2, na);
      // Clips to the real bins, while the fractions still use the unclipped ends. What falls into
      // bin 0 or n + 1 is therefore lost, neither shared among the others nor wrapped round in
      // azimuth.
      const int ilo = std::max(1, i1), ihi = std::min(nr, i2);
      const int jlo = std::max(1, j1), jhi = std::min(na, j2);
      fr.clear();
      fa.clear();
      for (int i = ilo; i <= ihi; ++i) fr.push_back(bin_fraction(i, i1, i2, s1, e1, w));
      for (int j = jlo; j <= jhi; ++j) fa.push_back(bin_fraction(j, j1, j2, s2, e2, w2));
      const float value = data[static_cast<std::size_t>(y - 1) * c.n + (x - 1)] / p;
      for (int j = jlo; j <= jhi; ++j)
        for (int i = ilo; i <= ihi; ++i) {
          const float f = fr[i - ilo] * fa[j - jlo];
          if (!(f > 0.0f)) continue;
          const std::size_t b = static_cast<std::size_t>(j - 1) * nr + (i - 1);
          sums[b] += double(f);
          // The product is rounded to float before it is added in double, so the long sum itself
          // adds little rounding.
          total[b] += double(value * f);
        }
    }
  }
  out.assign(total.size(), 0.0f);
  weight.assign(total.size(), 0.0f);
  for (std::size_t b = 0; b < total.size(); ++b) {
    weight[b] = static_cast<float>(sums[b]);
    // Conserving keeps the plain sum; otherwise the result is the weighted mean, and a bin with
    // weight of 0.01 or less stays 0.
    if (c.conserve)
      out[b] = static_cast<float>(total[b]);
    else if (weight[b] > 0.01f)
      out[b] = static_cast<float>(total[b] / sums[b]);
  }
}

// The kernel's input: the whole n x n image, none masked.
VsoDataSet whole_image(int n, std::vector<float>& image) {
  // The set points into the caller's vector, which has to outlive it and must not be resized
  // meanwhile.
  VsoDataSet set;
  set.data = image.data();
  set.xmaxdat = set.ymaxdat = set.xendelm = set.yendelm = n;
  return set;
}

// Fixed-seed pseudo-random values, the same on every run. Taking the upper 16 bits gives whole
// numbers from 0 to 65535, which float holds exactly.
std::vector<float> image_of(int n) {
  std::vector<float> v(static_cast<std::size_t>(n) * n);
  unsigned s = 1u;
  for (float& e : v) {
    s = s * 1664525u + 1013904223u;
    e = static_cast<float>(s >> 16);
  }
  return v;
}

// Largest relative difference of two results, bins where both are 0 aside.
double largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  double most = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    // Dividing by the larger magnitude means that a bin filled in one result and 0 in the other
    // counts as a difference of 1, far over the limit.
    const double scale = std::max(std::fabs(double(a[k])), std::fabs(double(b[k])));
    if (scale == 0.0) continue;
    most = std::max(most, std::fabs(double(a[k]) - double(b[k])) / scale);
  }
  return most;
}

TEST(CakeKernelDirect, EveryBinAsTheDirectVersionWithinRounding) {
  const Arrangement setups[] = {
      // The large scan of the benchmark: 2-theta, tilted, polarised.
      {"2-theta scan 2048", 2048, 1, 1.0e-4f, 1.0e-4f, 0.2f, 1.0e-10f, 1010.3f, 1030.7f, 0.0f,
       360.0f, 0.0f, 0.145f, 0.3f, 0.02f, 2000, 1, true, 0.99f, false, 20.0f},
      {"radial scan", 300, 0, 1.0e-4f, 1.0e-4f, 0.1f, 1.0e-10f, 140.3f, 161.7f, 0.0f, 360.0f,
       0.0f, 0.02f, 0.7f, 0.05f, 200, 1, true, 0.9f, false, 20.0f},
      {"Q scan near the detector", 300, 2, 1.0e-4f, 1.0e-4f, 0.02f, 1.5e-10f, 140.3f, 161.7f,
       0.0f, 360.0f, 0.001f, 0.02f, 0.2f, 0.1f, 150, 1, true, 0.5f, false, 20.0f},
      {"D-spacing scan", 300, 3, 1.0e-4f, 1.0e-4f, 0.1f, 1.0e-10f, 140.3f, 161.7f, 0.0f, 360.0f,
       0.002f, 0.02f, 0.0f, 0.0f, 150, 1, false, 0.0f, false, 20.0f},
      {"conserved 2-theta scan", 300, 1, 1.0e-4f, 1.0e-4f, 0.1f, 1.0e-10f, 150.0f, 150.0f, 0.0f,
       360.0f, 0.0f, 0.02f, 0.0f, 0.0f, 200, 1, true, 0.99f, true, 20.0f},
      {"cake", 400, 1, 1.0e-4f, 1.0e-4f, 0.1f, 1.0e-10f, 190.3f, 201.7f, -3.1415925f,
       3.1415925f, 0.0f, 0.025f, 0.3f, 0.02f, 150, 72, true, 0.99f, false, 20.0f},
      {"part of a turn", 400, 1, 1.0e-4f, 1.0e-4f, 0.1f, 1.0e-10f, 190.3f, 201.7f, -1.0f, 2.0f,
       0.0f, 0.025f, 0.0f, 0.0f, 150, 30, false, 0.0f, false, 20.0f},
      // More bins than the building call shares on the way, and blocks whose
      // sums are large: the fractions summed by the first value pass.
      {"cake of many bins", 400, 1, 1.0e-4f, 1.0e-4f, 0.1f, 1.0e-10f, 190.3f, 201.7f,
       -3.1415925f, 3.1415925f, 0.0f, 0.025f, 0.3f, 0.02f, 400, 360, true, 0.99f, false, 20.0f},
      // Pixels taller than wide: each size in its own role.
      {"cake of oblong pixels", 300, 2, 1.0e-4f, 1.25e-4f, 0.1f, 1.0e-10f, 140.3f, 121.7f,
       -3.1415925f, 3.1415925f, 0.001f, 0.02f, 0.5f, 0.04f, 120, 36, true, 0.9f, false, 20.0f},
  };
  for (const Arrangement& c : setups) {
    SCOPED_TRACE(c.name);
    std::vector<float> image = image_of(c.n);
    std::vector<float> want, want_weight;
    direct(c, image, want, want_weight);
    // The filler shows up bins the kernel leaves unwritten: -7 against an expected 0 is a relative
    // difference of 1.
    std::vector<float> out(want.size(), -7.0f), weight(want.size(), -7.0f);
    VsoGeometry g;
    g.x_pixel_size = c.xsize;
    g.y_pixel_size = c.ysize;
    g.distance = c.distance;
    g.wavelength = c.wavelength;
    g.x_beam = c.xbeam;
    g.y_beam = c.ybeam;
    g.tilt_rotation = c.rotation;
    g.tilt_angle = c.tilt;
    g.detector_rotation = 0.7f;  // not a term of the re-binning
    VsoScanRequest r;
    r.scan_type = c.scan;
    r.maximum_d = c.max_d;
    r.start_azimuth = c.start;
    r.end_azimuth = c.end;
    r.inner_limit = c.inner;
    r.outer_limit = c.outer;
    r.num_radial = c.nr;
    r.num_azimuthal = c.na;
    r.conserve_intensity = c.conserve;
    r.polarisation = c.polarisation;
    r.polarisation_factor = c.factor;
    VsoScanAxes axes;
    int status = st_good_value;
    // Makes the first call build its geometry afresh, so the second call below is the one that can
    // reuse it.
    vso_clear_cake_cache();
    const VsoDataSet input = whole_image(c.n, image);
    vso_cal2_cake(g, r, input, c.nr, c.na, c.nr, c.na, axes, weight.data(), out.data(), status);
    ASSERT_EQ(status, st_good_value);
    const double values = largest_difference(out, want);
    const double weights = largest_difference(weight, want_weight);
    std::printf("%s: largest relative difference %.3g (values), %.3g (weights)\n", c.name,
                values, weights);
    EXPECT_LE(values, 1e-6);
    EXPECT_LE(weights, 1e-6);
    // The next call on the kept geometry: the same bits.
    std::vector<float> again(out.size(), -7.0f), again_weight(out.size(), -7.0f);
    vso_cal2_cake(g, r, input, c.nr, c.na, c.nr, c.na, axes, again_weight.data(), again.data(),
                  status);
    ASSERT_EQ(status, st_good_value);
    // Compares bytes, not values, so even a change in the last bit or in the sign of a zero fails.
    EXPECT_EQ(std::memcmp(again.data(), out.data(), out.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(again_weight.data(), weight.data(), out.size() * sizeof(float)), 0);
  }
}

}  // namespace
