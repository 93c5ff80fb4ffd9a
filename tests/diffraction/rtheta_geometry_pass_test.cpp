// R/THETA re-binning with its geometry worked out on the cores ahead of the
// sharing: the result and the weights must be bit for bit those of one
// plain pass over the pixels in row order (written out here the direct way,
// two arctangents of the azimuth and all), on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "diffraction/integration/rtheta_rebin.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// Checks vso_rtheta2 against rp_direct, a reference that takes one pixel after another in row
// order. An RpCase gives the image size and settings; the reference runs once on the RpImage, then
// the same settings are copied into VsoGeometry and VsoScanRequest for a run with 1 thread and
// another with 4. Results and weights are compared with exact equality, so the order of the float
// operations in rp_direct matters as much as the formulas. The limit is in radians when angle is
// set and in metres otherwise.
struct RpCase {
  const char* name;
  int size;
  bool conserve, angle, polarisation;
  int lorentz;
  float xb, yb, rotation, tilt, limit;
  int na, nr;
};

struct RpImage {
  int n;
  std::vector<float> data;
  std::unique_ptr<bool[]> mask;
  explicit RpImage(int size)
      : n(size), data(std::size_t(size) * size), mask(new bool[std::size_t(size) * size]) {
    // Both patterns depend on the index alone, so a run repeats exactly. Values step by quarters
    // from 1 to 26, which a float holds without rounding, and every 17th pixel from index 0 is
    // masked, that is, left out.
    for (int i = 0; i < size * size; ++i) {
      data[std::size_t(i)] = float((i * 37) % 101) * 0.25f + 1.0f;
      mask[i] = (i * 13) % 17 == 0;
    }
  }
};

// One pass over the pixels, rows outer, as the re-binning is defined.
void rp_direct(const RpCase& c, const RpImage& im, std::vector<float>& result,
               std::vector<float>& weight, float& minimum) {
  // Sizes, distance and polarisation factor must equal those the test sets on g and r; changing
  // one side alone breaks the exact match.
  const float sx = 1e-4f, sy = 1e-4f, d = 0.1f, factor = 0.95f, two_pi = 6.283185f;
  const int na = c.na, nr = c.nr;
  const float dr = c.limit / float(nr), dphi = two_pi / float(na);
  const float cr = std::cos(-c.rotation), sr = std::sin(-c.rotation);
  const float cos2_tilt = std::cos(c.tilt) * std::cos(c.tilt), sin_tilt = std::sin(c.tilt);
  // Radius of the circle with the area of a square pixel (1 / sqrt(pi) of its side), about 5.64e-5
  // m here. The pixel is shared as if it were this wide in every direction.
  const float rp = ((sx + sy) * 0.5f) * 0.564189612865448f;
  const float wr = 2.0f * rp / dr;
  result.assign(std::size_t(na) * nr, 0.0f);
  weight.assign(result.size(), 0.0f);
  minimum = 1.7e38f;
  // Share of the extent lo..hi that falls in bin b, which covers b - 1 to b. For lo = 1.75 and hi
  // = 3.25, w is 1.5 and bins 2, 3 and 4 get 1/6, 2/3 and 1/6. When one bin holds the whole extent
  // the first branch can exceed 1, as with 2.25 to 2.75, where 0.75 / 0.5 = 1.5, hence the cap.
  auto part = [](int b, int first, int last, float lo, float hi, float w) {
    float f = b == first ? (float(b) - lo) / w : b == last ? (hi - float(b - 1)) / w : 1.0f / w;
    return std::min(1.0f, f);
  };
  for (int y = 1; y <= im.n; ++y) {
    const float dy = sy * (float(y) - 0.5f - c.yb);
    for (int x = 1; x <= im.n; ++x) {
      const std::size_t i = std::size_t(y - 1) * im.n + (x - 1);
      if (im.mask[i]) continue;
      const float dx = sx * (float(x) - 0.5f - c.xb);
      const float xt = cr * dx - sr * dy, yt = sr * dx + cr * dy;
      const float den = d + xt * sin_tilt;
      // Radius the pixel would have on an untilted plane at distance d: xt runs along the tilt
      // direction, so it is foreshortened by cos(tilt) and changes the depth den.
      const float r = d * std::sqrt((cos2_tilt * xt * xt + yt * yt) / (den * den));
      // Drops a pixel exactly on the beam centre, where rp / r below would divide by zero; the
      // negated test drops a NaN radius too.
      if (!(r > 0.0f)) continue;
      float lo, hi, w;
      if (c.angle) {
        lo = std::atan2(r - rp, d) / dr;
        hi = std::atan2(r + rp, d) / dr;
        w = hi - lo;
      } else {
        lo = (r - rp) / dr;
        hi = (r + rp) / dr;
        // The constant width is used instead of hi - lo, whose rounding would vary from pixel to
        // pixel and change the last bits.
        w = wr;
      }
      if (!std::isfinite(lo) || !std::isfinite(hi) || !(w > 0.0f)) continue;
      if (lo >= float(nr)) continue;
      // Clamped before the conversion, since a float outside the range of int has no defined
      // result. The limits lie beyond bins 1 and nr, so the shares of real bins are unaffected.
      const int first = int(std::max(lo, -2.0f)) + 1;
      const int last = int(std::min(hi, float(nr) + 1.0f)) + 1;
      const int b0 = std::max(1, first), b1 = std::min(last, nr);
      if (b0 > b1) continue;
      float value = im.data[i];
      if (c.polarisation && (std::fabs(dx) > 1.0e-6f || std::fabs(dy) > 1.0e-6f)) {
        const float cos2 = d * d / (d * d + r * r);
        const float p =
            0.5f * (1.0f + cos2 - factor * std::cos(2.0f * std::atan2(dy, dx)) * (1.0f - cos2));
        minimum = std::min(minimum, p);
        value /= p;
      }
      float phi = 0.0f;
      if (std::fabs(dx) >= 1.0e-8f || std::fabs(dy) >= 1.0e-8f) phi = std::atan2(dy, dx);
      if (phi < 0.0f) phi += two_pi;
      const float h = rp / r;
      const float lo_a = (phi - h) / dphi, hi_a = (phi + h) / dphi, w_a = hi_a - lo_a;
      // Close to the centre the extent covers a full turn or more; each azimuth bin then gets an
      // equal 1 / na instead of being visited several times.
      const bool whole = !(w_a < float(na));
      const int first_a = whole ? 1 : int(lo_a) + 1, last_a = whole ? na : int(hi_a) + 1;
      for (int b = b0; b <= b1; ++b) {
        const float fr = part(b, first, last, lo, hi, w);
        for (int a = first_a; a <= last_a; ++a) {
          const float fa = whole ? 1.0f / float(na) : part(a, first_a, last_a, lo_a, hi_a, w_a);
          // Wraps the bin number into 1..na: with na = 36, bin 37 becomes 1, 36 gives remainder 0
          // and returns to 36, and -1 becomes 35.
          int k = a % na;
          if (k <= 0) k += na;
          weight[std::size_t(b - 1) * na + (k - 1)] += fr * fa;
          // The product of the shares is formed first, as for the weight; (value * fr) * fa could
          // round differently.
          result[std::size_t(b - 1) * na + (k - 1)] += value * (fr * fa);
        }
      }
    }
  }
  if (c.conserve) return;
  for (int b = 1; b <= nr; ++b) {
    float factor_b = 1.0f;
    if (c.angle && c.lorentz == 1) {
      // The angle is taken at the lower edge of the row, so row 1 has a factor of exactly 1.
      const float cb = std::cos(float(b - 1) * dr);
      factor_b = 1.0f / (cb * cb * cb);
    }
    for (int a = 0; a < na; ++a) {
      float& v = result[std::size_t(b - 1) * na + a];
      const float wv = weight[std::size_t(b - 1) * na + a];
      v = wv > 0.01f ? v / wv * factor_b : 0.0f;
    }
  }
}

TEST(RthetaGeometryPass, SameBitsAsOnePlainPassOnAnyThreadCount) {
  // The second case puts the centre on pixel (46, 46), which reaches the zero radius skip; the
  // third asks for Lorentz in an equal radial scan, where the factor must stay 1.
  const RpCase cases[] = {
      {"equal angle, polarised, normalised with Lorentz", 150, false, true, true, 1, 70.3f, 80.6f,
       0.4f, 0.05f, 0.15f, 90, 120},
      {"equal angle, conserved, centre on a pixel", 90, true, true, true, 0, 45.5f, 45.5f, 0.0f,
       0.0f, 0.1f, 36, 60},
      {"equal radial, beam centre off the image", 100, false, false, false, 1, -20.0f, 130.0f,
       1.2f, 0.2f, 0.02f, 72, 150},
      {"more rows than a wave, one azimuth bin", 140, false, true, true, 0, 10.0f, 10.0f, 0.0f,
       0.0f, 0.2f, 1, 200},
  };
  for (const RpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RpImage im(c.size);
    std::vector<float> want, want_weight;
    float minimum = 0.0f;
    rp_direct(c, im, want, want_weight, minimum);
    for (int threads : {1, 4}) {
      set_row_block_threads(threads);
      // Filled with -1, which neither a sum of positive values nor a weight can give, so a bin
      // left unwritten fails the comparison.
      std::vector<float> got(want.size(), -1.0f), got_weight(want.size(), -1.0f);
      int status = st_good_value;
      VsoGeometry g;
      g.x_beam = c.xb;
      g.y_beam = c.yb;
      g.tilt_rotation = c.rotation;
      g.tilt_angle = c.tilt;
      g.x_pixel_size = g.y_pixel_size = 1e-4f;
      g.distance = 0.1f;
      VsoScanRequest r;
      r.scan_type = c.angle ? 1 : 0;
      r.maximum_two_theta = r.outer_limit = c.limit;
      r.num_azimuthal = c.na;
      r.num_radial = c.nr;
      r.conserve_intensity = c.conserve;
      r.polarisation = c.polarisation;
      r.polarisation_factor = 0.95f;
      r.lorentz_type = c.lorentz;
      vso_rtheta2(g, r, c.size, c.size, 1, 1, c.size, c.size, im.data.data(), im.mask.get(), c.na,
                  c.nr, c.na, c.nr, got_weight.data(), got.data(), status);
      ASSERT_EQ(status, st_good_value);
      for (std::size_t k = 0; k < want.size(); ++k) {
        ASSERT_EQ(got[k], want[k]) << "threads " << threads << " bin " << k;
        ASSERT_EQ(got_weight[k], want_weight[k]) << "threads " << threads << " bin " << k;
      }
    }
    set_row_block_threads(0);
  }
}

}  // namespace
