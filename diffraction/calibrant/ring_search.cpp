// Ring search in azimuthal sections. Only the annulus of each ring is
// visited, row by row: per row the columns that can lie in the band are
// worked out once, and the square inscribed in the inner circle is passed
// over; the exact squared-radius test then decides each pixel. The rings
// of one search are independent and searched side by side.
#include "diffraction/calibrant/ring_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float two_pi = 6.283185f;
constexpr float pixel_radius_factor = 0.5641896f;  // 1 / sqrt(pi)
constexpr float undefined_value = -1.7e38f;
constexpr int least_section_pixels = 10;
constexpr double most_bins = 100000.0;
// A bin is part of a section's profile when it holds at least this share
// of the weight of a bin across the whole section.
constexpr float present_share = 0.5f;
// A ring's peak stands at least this many times the noise of a bin, told
// from at least least_noise_steps steps between bins, and no less than
// the rounding of sums of values (this share of their size).
constexpr float least_peak_sigmas = 4.0f;
constexpr int least_noise_steps = 4;
constexpr double rounding_share = 1.0e-5;
// The background is taken from up to background_bins bins each side,
// beyond least_reach half widths at half height from the peak.
constexpr float least_reach = 2.5f;
constexpr int background_bins = 3;

// Truncation towards zero of a value known to be finite and in int range.
inline int trunc_int(float v) { return static_cast<int>(v); }

// int() of the search box limits, held in range for any finite argument.
int clamp_trunc(double v) {
  if (!(v > -1.0e9)) return -1000000000;
  if (!(v < 1.0e9)) return 1000000000;
  return static_cast<int>(v);
}

// The section of an offset: min(int(phi / width) + 1, S), phi = atan2(dy,
// dx) in 0..2 pi. The angle comes from a polynomial (error below 1e-7 rad,
// after Abramowitz and Stegun 4.4.49) and is taken only where it lies
// clearly inside a section; near a section edge atan2 itself decides, so
// the section is always the one atan2 gives.
inline int section_of(float dx, float dy, float width, int S) {
  constexpr float edge_margin = 1.0e-3f;  // sections; the angle errs by < 1e-5 of one
  const float ax = std::fabs(dx), ay = std::fabs(dy);
  const float most = std::max(ax, ay), least = std::min(ax, ay);
  if (most > 0.0f) {
    const float a = least / most, a2 = a * a;
    float r = 0.0028662257f;
    r = r * a2 - 0.0161657367f;
    r = r * a2 + 0.0429096138f;
    r = r * a2 - 0.0752896400f;
    r = r * a2 + 0.1065626393f;
    r = r * a2 - 0.1420889944f;
    r = r * a2 + 0.1999355085f;
    r = r * a2 - 0.3333314528f;
    r = (r * a2 + 1.0f) * a;
    if (ay > ax) r = 1.5707963f - r;
    if (dx < 0.0f) r = 3.1415927f - r;
    if (dy < 0.0f) r = two_pi - r;
    const float q = r / width;
    const float fraction = q - std::floor(q);
    if (fraction > edge_margin && fraction < 1.0f - edge_margin)
      return std::min(static_cast<int>(q) + 1, S);
  }
  float phi = std::atan2(dy, dx);
  if (phi < 0.0f) phi += two_pi;
  return std::min(trunc_int(phi / width) + 1, S);
}

// The values of bins a..z less the straight line through (x1, v1) and
// (x2, v2), bin k at x = k + 0.5, into net[a..z].
void take_line(const float* values, int a, int z, float x1, float v1, float x2, float v2,
               float* net) {
  const float slope = x2 > x1 ? (v2 - v1) / (x2 - x1) : 0.0f;
  for (int k = a; k <= z; ++k)
    net[k] = values[k] - (v1 + slope * (static_cast<float>(k) + 0.5f - x1));
}

// The mean place and value of the bins of `values` from `from` to `to`.
void bin_mean(const float* values, int from, int to, float& x, float& v) {
  double sx = 0.0, sv = 0.0;
  for (int k = from; k <= to; ++k) {
    sx += k + 0.5;
    sv += values[k];
  }
  const int n = to - from + 1;
  x = static_cast<float>(sx / n);
  v = static_cast<float>(sv / n);
}

// The three-bin mean of net about bin k.
inline float smooth(const float* net, int k) { return (net[k - 1] + net[k] + net[k + 1]) / 3.0f; }

// The peak of the three-bin mean of net over a + 1..z - 1: its bin, its
// height, where it lies within the bin (the apex of the parabola through
// the means about it) and its full width at half height, which must be
// reached on both sides within the run. False when it is not.
bool find_peak(const float* net, int a, int z, int& at, float& top, float& apex,
               float& width) {
  at = a + 1;
  top = -std::numeric_limits<float>::infinity();
  for (int k = a + 1; k <= z - 1; ++k) {
    const float v = smooth(net, k);
    if (v > top) {
      top = v;
      at = k;
    }
  }
  if (!(top > 0.0f)) return false;
  int left = at, right = at;
  while (left > a + 1 && smooth(net, left) > 0.5f * top) --left;
  while (right < z - 1 && smooth(net, right) > 0.5f * top) ++right;
  if (smooth(net, left) > 0.5f * top || smooth(net, right) > 0.5f * top) return false;
  apex = static_cast<float>(at) + 0.5f;
  if (at > a + 1 && at < z - 1) {
    const float before = smooth(net, at - 1), after = smooth(net, at + 1);
    const float curve = before - 2.0f * top + after;
    if (curve < 0.0f) apex += std::clamp(0.5f * (before - after) / curve, -0.5f, 0.5f);
  }
  // Each crossing between its bin and the one inside it; the three-bin
  // mean widens the peak by the variance of a three-bin box (2/3 of a bin
  // squared, as a Gaussian's).
  const auto crossing = [&](int out, int in) {
    const float so = smooth(net, out), si = smooth(net, in);
    const float f = si > so ? (si - 0.5f * top) / (si - so) : 0.5f;
    return static_cast<float>(in) + 0.5f + f * static_cast<float>(out - in);
  };
  const float smoothed = crossing(right, right - 1) - crossing(left, left + 1);
  constexpr float fwhm2_per_variance = 8.0f * 0.6931472f;
  const float variance = smoothed * smoothed / fwhm2_per_variance - 2.0f / 3.0f;
  width = std::sqrt(std::max(variance, 0.25f) * fwhm2_per_variance);
  return true;
}

// One run of present bins [a, z] (0-based) of a profile: its point, or
// false. `peak` is the height of its smoothed net peak.
//
// A first background through the run's ends finds the peak and its width.
// The background is then the line through the bins at most three each
// side that lie beyond least_reach half widths from the peak, as far out
// on one side as on the other: where the image's edge or the mask cuts a
// band close to a broad ring, the bins by the cut lie on the ring's flank,
// and those as close on the other side match them.
bool run_point(const float* values, int a, int z, bool integrated, float* work,
               VsoProfilePoint& point, float& peak) {
  if (z - a + 1 < 5) return false;
  float* net = work;  // net[k] for k in a..z
  {
    const int edge = z - a + 1 < 9 ? 1 : 3;
    float x1, v1, x2, v2;
    bin_mean(values, a, a + edge - 1, x1, v1);
    bin_mean(values, z - edge + 1, z, x2, v2);
    take_line(values, a, z, x1, v1, x2, v2, net);
  }
  int kp = 0;
  float top = 0.0f, apex = 0.0f, width = 0.0f;
  if (!find_peak(net, a, z, kp, top, apex, width)) return false;
  // Up to three bins each side just clear of the peak's flanks, as many on
  // one side as on the other.
  const float clear = 0.5f * least_reach * width;
  const int left_to = static_cast<int>(std::floor(apex - clear)) - 1;
  const int right_from = static_cast<int>(std::ceil(apex + clear));
  const int each = std::min({background_bins, left_to - a + 1, z - right_from + 1});
  if (each < 1) return false;
  const int lo = left_to - each + 1, hi = right_from + each - 1;
  {
    float x1, v1, x2, v2;
    bin_mean(values, lo, left_to, x1, v1);
    bin_mean(values, right_from, hi, x2, v2);
    take_line(values, lo, hi, x1, v1, x2, v2, net);
  }
  a = lo;
  z = hi;
  if (!find_peak(net, a, z, kp, top, apex, width)) return false;
  // The centre of gravity over a window of twice the peak's full width,
  // moved until it is the window's own centre: for a symmetric profile the
  // window then sits symmetrically on it, whatever the background far from
  // the ring or a neighbour in the band.
  const float run_lo = static_cast<float>(a), run_hi = static_cast<float>(z + 1);
  const float half = std::max(1.0f, width);
  const auto window = [&](float c, float& s0, float& s1, float& moment) {
    const float h = std::min({half, c - run_lo, run_hi - c});
    s0 = s1 = moment = 0.0f;
    if (!(h >= 0.5f)) return;
    const float from = c - h, to = c + h;
    for (int k = std::max(a, static_cast<int>(from)); k <= z && static_cast<float>(k) < to; ++k) {
      const float part =
          std::min(to, static_cast<float>(k + 1)) - std::max(from, static_cast<float>(k));
      if (!(part > 0.0f)) continue;
      const float x = static_cast<float>(k) + 0.5f;
      s0 += part * net[k];
      s1 += part * net[k] * x;
      moment += part * part * (x - c) * (x - c);
    }
  };
  float c = apex;
  bool settled = false;
  for (int step = 0; step < 20 && !settled; ++step) {
    float s0, s1, moment;
    window(c, s0, s1, moment);
    if (!(s0 > 0.0f)) return false;
    const float next = s1 / s0;
    if (!std::isfinite(next)) return false;
    settled = std::fabs(next - c) < 1.0e-4f;
    c = next;
  }
  if (!settled) return false;
  const int k0 = static_cast<int>(c);
  if (!(k0 > a && k0 < z) || !(net[k0] > 0.0f)) return false;
  float intensity = 0.0f;
  if (integrated) {
    for (int k = a + 1; k <= z - 1; ++k) intensity += net[k];
  } else {
    intensity = (net[k0 - 1] + net[k0] + net[k0 + 1]) / 3.0f;
  }
  if (!(intensity > 0.0f)) return false;
  float s0, s1, moment;
  window(c, s0, s1, moment);
  point.centre = c;
  point.intensity = intensity;
  point.width = width;
  point.error = s0 > 0.0f ? std::sqrt(moment) / s0 : 0.0f;  // per unit of noise
  peak = top;
  return true;
}

// The steps between neighbouring present bins of a profile more than
// `clear` bins from `centre`, into steps (their count returned), and the
// rounding of sums of values of their size.
template <class Present>
int clear_steps(const float* values, int nb, const Present& present, float centre, float clear,
                float* steps, float& rounding) {
  int n = 0, m = 0;
  double level = 0.0;
  for (int k = 0; k + 1 < nb; ++k) {
    if (!present(k) || !present(k + 1)) continue;
    level += std::fabs(values[k]);
    ++m;
    if (std::fabs(static_cast<float>(k + 1) - centre) > clear)
      steps[n++] = std::fabs(values[k + 1] - values[k]);
  }
  rounding = static_cast<float>(rounding_share * level / std::max(m, 1));
  return n;
}

// The noise of one bin from n steps between neighbouring bins: their
// median, as a standard deviation (reordering them).
float step_noise(float* steps, int n) {
  std::nth_element(steps, steps + n / 2, steps + n);
  return steps[n / 2] / (0.6745f * 1.4142136f);
}

// A profile's point before its noise is judged: its error per unit of
// noise, the height of its peak, the rounding of its values and how many
// steps clear of the peak it left in the steps array.
struct Candidate {
  VsoProfilePoint point;
  float peak = 0.0f;
  float rounding = 0.0f;
  int steps = 0;
};

bool profile_candidate(const float* values, const float* weights, const float* full_weights,
                       int nb, bool integrated, float* work, float* steps, Candidate& c) {
  if (nb < 3) return false;
  const auto present = [&](int k) {
    return full_weights[k] > 0.0f && weights[k] >= present_share * full_weights[k];
  };
  bool found = false;
  for (int a = 0; a < nb;) {
    if (!present(a)) {
      ++a;
      continue;
    }
    int z = a;
    while (z + 1 < nb && present(z + 1)) ++z;
    VsoProfilePoint p;
    float peak = 0.0f;
    if (run_point(values, a, z, integrated, work, p, peak) && (!found || peak > c.peak)) {
      found = true;
      c.peak = peak;
      c.point = p;
    }
    a = z + 1;
  }
  if (!found) return false;
  // The noise is that of the bins as far from the peak as its background's.
  c.steps = clear_steps(values, nb, present, c.point.centre, 0.5f * least_reach * c.point.width,
                        steps, c.rounding);
  return true;
}

// Whether the candidate's peak stands clear of the noise (the ring itself
// may be masked or off the image where it does not), its error then in
// units of the profile.
bool judged_candidate(Candidate& c, float noise) {
  noise = std::max(noise, c.rounding);
  if (!(c.peak > least_peak_sigmas * noise)) return false;
  c.point.error *= noise;
  return true;
}

// The ring of a cone on the tilted plane, as the ring fits model it
// (ring_residuals.h): along the unit direction (c, s) from the beam centre
// the cone of tan(2 theta) = t lies at the root r > 0 of
//   (1 - cu^2 sin^2 tau (1 + t^2)) r^2 - 2 L t^2 sin(tau) cu r - L^2 t^2 = 0,
// cu = c cos(rho) + s sin(rho) the part of the direction along the tilt
// (rho the tilt-plane rotation, tau the tilt angle).
struct ConeCurve {
  double cos_rho = 1.0, sin_rho = 0.0;
  double lt = 0.0;     // L t: the radius without tilt
  double t_sin = 0.0;  // t sin(tau)
  double k = 0.0;      // sin^2(tau) (1 + t^2)

  ConeCurve() = default;
  ConeCurve(const VsoRingCone& cone, float radius) {
    const double t = double(radius) / double(cone.distance);
    const double sin_tau = std::sin(double(cone.tilt_angle));
    cos_rho = std::cos(double(cone.tilt_rotation));
    sin_rho = std::sin(double(cone.tilt_rotation));
    lt = radius;
    t_sin = t * sin_tau;
    k = sin_tau * sin_tau * (1.0 + t * t);
  }

  // The radius in a direction of along-tilt part cu; not above 0 where the
  // cone never meets the plane in that direction.
  double along(double cu) const {
    const double a = 1.0 - cu * cu * k;
    if (!(a > 0.0)) return -1.0;
    const double q = t_sin * cu;
    return lt * (q + std::sqrt(q * q + a)) / a;
  }

  // The radius along the unit direction (c, s).
  float radius(double c, double s) const {
    return static_cast<float>(along(c * cos_rho + s * sin_rho));
  }

  // The curve as the ellipse it is about its own centre, u0 along the tilt
  // from the beam centre: a (u - u0)^2 + v^2 = K, a = 1 - k, u0 = L t^2
  // sin(tau) / a, K = L^2 t^2 + a u0^2, semi-axes sqrt(K / a) along the
  // tilt and sqrt(K) across it. False when it is not an ellipse.
  bool ellipse(double& u0, double& semi_minor, double& semi_major) const {
    const double a = 1.0 - k;
    if (!(a > 0.0)) return false;
    u0 = lt * t_sin / a;
    const double big_k = lt * lt + a * u0 * u0;
    semi_minor = std::sqrt(big_k);
    semi_major = std::sqrt(big_k / a);
    return std::isfinite(semi_major);
  }
};

// The cone a band follows: none where it has none or its tilt is not a
// usable one, for without tilt the cones meet the plane in the circles of
// the radii.
const VsoRingCone* followed_cone(const VsoRingBand& band) {
  const VsoRingCone* cone = band.cone;
  const bool tilted = cone != nullptr && cone->tilt_angle != 0.0f &&
                      std::isfinite(cone->tilt_angle) && std::isfinite(cone->tilt_rotation) &&
                      cone->distance > 0.0f && std::isfinite(cone->distance);
  return tilted ? cone : nullptr;
}

// Where one ring's band lies and how its bins are counted. Without a cone
// the band is the annulus radius +- half_width; with one it lies
// +- half_width about the cone's curve, each pixel binned by its radial
// offset from that curve, and the annulus [r_min, r_max] about (ax, ay)
// only bounds the pixels visited: about the centre of the cone's ellipse,
// from its semi-minor axis less the band to its semi-major axis and the
// band (a point within the band lies within that distance of the curve),
// which holds a tilted ring far more tightly than any annulus about the
// beam centre.
struct RingFrame {
  const VsoRingCone* cone = nullptr;  // the cone followed, or none
  ConeCurve curve;
  int nb = 0;                   // radial bins
  float ax = 0.0f, ay = 0.0f;   // the centre of the annulus visited
  float r_min = 0.0f, r_max = 0.0f;
  float b = 0.0f;               // bin width
  float origin = 0.0f;          // where bin positions are counted from
  float section_width = 0.0f;
};

// The frame of the ring of `radius`; false when the band holds no point
// (fewer than 3 bins, where the centroid can never lie strictly inside the
// profile; a radius or half-width that is not a finite band; a cone that
// does not close round the centre).
bool ring_frame(const VsoDataSet& image, const VsoRingBand& band, float radius, int nb,
                RingFrame& f) {
  const float half_width = band.half_width;
  if (nb < 3 || !std::isfinite(radius) || !(half_width > 0.0f) || !std::isfinite(half_width))
    return false;
  const float px = band.x_pixel_size, py = band.y_pixel_size;
  f.cone = followed_cone(band);
  f.nb = nb;
  if (f.cone != nullptr) f.curve = ConeCurve(*f.cone, radius);
  f.ax = band.x_beam;
  f.ay = band.y_beam;
  f.r_min = radius - half_width;
  f.r_max = radius + half_width;
  f.b = (f.r_max - f.r_min) / static_cast<float>(nb);
  if (f.cone != nullptr) {
    double u0 = 0.0, least = 0.0, most = 0.0;
    if (!(radius > 0.0f) || !f.curve.ellipse(u0, least, most)) return false;
    f.ax = static_cast<float>(band.x_beam + u0 * f.curve.cos_rho);
    f.ay = static_cast<float>(band.y_beam + u0 * f.curve.sin_rho);
    // The region's farthest corner bounds a curve that reaches beyond it.
    double farthest = 0.0;
    for (const int i : {image.xstrelm - 1, image.xendelm})
      for (const int j : {image.ystrelm - 1, image.yendelm})
        farthest = std::max(farthest, std::hypot(i * double(px) - f.ax, j * double(py) - f.ay));
    const double margin = double(px) + double(py);
    f.r_min = static_cast<float>(std::max(0.0, least - half_width - margin));
    f.r_max = static_cast<float>(std::min(most + half_width, farthest) + margin);
    f.b = 2.0f * half_width / static_cast<float>(nb);
  }
  // The inner edge of the annulus, or the offset -half_width from the curve.
  f.origin = f.cone != nullptr ? -half_width : f.r_min;
  f.section_width = two_pi / static_cast<float>(band.num_sections);
  return true;
}

// The sums of one ring's sections: value and weight per bin, nb by
// sections (bin fastest), and the pixels each section holds.
struct SectionSums {
  float* values;
  float* weights;
  int pixels[vso_max_ring_points] = {};
};

// The x range (m, about the centre of the ellipse) of the row at ady
// inside the ellipse of semi-axes su (along the tilt of `curve`) and sv;
// false when the row misses it.
bool ellipse_span(const ConeCurve& curve, double ady, double su, double sv, double& x1,
                  double& x2) {
  if (!(su > 0.0) || !(sv > 0.0)) return false;
  const double c = curve.cos_rho, sn = curve.sin_rho;
  const double iu = 1.0 / (su * su), iv = 1.0 / (sv * sv);
  const double alpha = c * c * iu + sn * sn * iv;
  const double beta = ady * c * sn * (iu - iv);
  const double gamma = ady * ady * (sn * sn * iu + c * c * iv) - 1.0;
  const double disc = beta * beta - alpha * gamma;
  if (!(disc >= 0.0)) return false;
  const double root = std::sqrt(disc);
  x1 = (-beta - root) / alpha;
  x2 = (-beta + root) / alpha;
  return true;
}

// The column of the pixel whose centre lies at x (m), one pixel out.
int column_at_or_below(double x, float px) { return clamp_trunc(std::floor(x / px + 0.5)) - 1; }
int column_at_or_above(double x, float px) { return clamp_trunc(std::ceil(x / px + 0.5)) + 1; }

// The pixels a ring's search visits: the rows of the box of the outer
// circle, clipped to the region, and in each row the columns that may
// reach the band, as at most three runs, passing over the box wholly
// inside the inner circle (or the inner ellipse of a cone's band).
struct BandRows {
  int i_lo, i_hi, j_lo, j_hi;      // the box of the outer circle
  int ii_lo, ii_hi, ij_lo, ij_hi;  // the box inside the inner circle
  // A cone's band lies between two ellipses about its own: of semi-axes
  // widened and narrowed by the band's half-width times A / B (a point at
  // a normal distance w from the curve lies within them).
  double band_out_u = 0.0, band_out_v = 0.0, band_in_u = 0.0, band_in_v = 0.0;

  BandRows(const VsoDataSet& image, const VsoRingBand& band, const RingFrame& f) {
    const int xstrelm = image.xstrelm, ystrelm = image.ystrelm;
    const int xendelm = image.xendelm, yendelm = image.yendelm;
    const float px = band.x_pixel_size, py = band.y_pixel_size;
    const float ax = f.ax, ay = f.ay, r_min = f.r_min, r_max = f.r_max;
    // In single precision, as the limits are defined: the inner box's edge
    // pixels may lie in the band, so its limits must not move by rounding.
    const float inner = 0.7071f * r_min;
    i_lo = std::max(xstrelm, clamp_trunc((ax - r_max) / px));
    i_hi = std::min(xendelm, clamp_trunc((ax + r_max) / px) + 1);
    j_lo = std::max(ystrelm, clamp_trunc((ay - r_max) / py));
    j_hi = std::min(yendelm, clamp_trunc((ay + r_max) / py) + 1);
    ii_lo = std::max(xstrelm, clamp_trunc((ax - inner) / px) + 1);
    ii_hi = std::min(xendelm, clamp_trunc((ax + inner) / px) - 1);
    ij_lo = std::max(ystrelm, clamp_trunc((ay - inner) / py) + 1);
    ij_hi = std::min(yendelm, clamp_trunc((ay + inner) / py) - 1);
    if (f.cone != nullptr) {
      double u0 = 0.0, minor = 0.0, major = 0.0;
      f.curve.ellipse(u0, minor, major);
      const double widen = double(band.half_width) * major / minor + double(px) + double(py);
      band_out_u = major + widen;
      band_out_v = minor + widen;
      band_in_u = major - widen;
      band_in_v = minor - widen;
    }
  }

  // The runs of row j, at ady (m) from the annulus' centre, into
  // run_from..run_to; their number.
  int runs(const RingFrame& f, float px, int j, float ady, int* run_from, int* run_to) const {
    const double xcd = f.ax, r_maxd = f.r_max, r_mind = f.r_min;
    const double dy2 = double(ady) * ady;
    int runs = 0;
    if (f.cone != nullptr) {
      double o1 = 0.0, o2 = 0.0;
      if (!ellipse_span(f.curve, ady, band_out_u, band_out_v, o1, o2)) return 0;
      const int lo = std::max(i_lo, column_at_or_below(xcd + o1, px));
      const int hi = std::min(i_hi, column_at_or_above(xcd + o2, px));
      double n1 = 0.0, n2 = 0.0;
      if (ellipse_span(f.curve, ady, band_in_u, band_in_v, n1, n2)) {
        // The columns wholly inside the inner ellipse are passed over.
        const int a = column_at_or_above(xcd + n1, px), z = column_at_or_below(xcd + n2, px);
        run_from[runs] = lo;
        run_to[runs++] = std::min(hi, a - 1);
        run_from[runs] = std::max(lo, z + 1);
        run_to[runs++] = hi;
      } else {
        run_from[runs] = lo;
        run_to[runs++] = hi;
      }
    } else {
      if (dy2 > r_maxd * r_maxd * (1.0 + 1e-6) + 1e-30) return 0;
      // Columns that may reach the band, one pixel wider on each side than
      // the circle, so that the exact test below alone decides.
      const double s_out = std::sqrt(std::max(0.0, r_maxd * r_maxd - dy2));
      const int lo = std::max(i_lo, clamp_trunc(std::floor((xcd - s_out) / px + 0.5)) - 1);
      const int hi = std::min(i_hi, clamp_trunc(std::ceil((xcd + s_out) / px + 0.5)) + 1);
      // Columns surely inside the inner circle, one pixel narrower.
      int a = 1, z = 0;
      if (r_mind > 0.0 && dy2 < r_mind * r_mind) {
        const double s_in = std::sqrt(r_mind * r_mind - dy2);
        a = clamp_trunc(std::ceil((xcd - s_in) / px + 0.5)) + 1;
        z = clamp_trunc(std::floor((xcd + s_in) / px + 0.5)) - 1;
      }
      // lo..hi less the inner box (in its rows) and the columns inside the
      // inner circle.
      int cut_a[2], cut_z[2], cuts = 0;
      if (j >= ij_lo && j <= ij_hi && ii_lo <= ii_hi) {
        cut_a[cuts] = ii_lo;
        cut_z[cuts++] = ii_hi;
      }
      if (a <= z) {
        cut_a[cuts] = a;
        cut_z[cuts++] = z;
      }
      if (cuts == 2) {
        if (cut_a[1] < cut_a[0]) {
          std::swap(cut_a[0], cut_a[1]);
          std::swap(cut_z[0], cut_z[1]);
        }
        if (cut_a[1] <= cut_z[0] + 1) {
          cut_z[0] = std::max(cut_z[0], cut_z[1]);
          cuts = 1;
        }
      }
      int from = lo;
      for (int run = 0; run <= cuts; ++run) {
        run_from[runs] = from;
        run_to[runs++] = run < cuts ? std::min(hi, cut_a[run] - 1) : hi;
        if (run < cuts) from = std::max(from, cut_z[run] + 1);
      }
    }
    return runs;
  }
};

// Section binning: each good pixel of the band spreads its value over the
// bins its disc of the pixel's area covers, in the section of its
// direction from the beam centre. Only the annulus is visited, row by row.
void bin_sections(const VsoDataSet& image, const VsoRingBand& band, const RingFrame& f,
                  SectionSums& sums) {
  const int xmaxdat = image.xmaxdat;
  const float px = band.x_pixel_size, py = band.y_pixel_size;
  const float xc = band.x_beam, yc = band.y_beam;
  const float half_width = band.half_width;
  const bool follows_cone = f.cone != nullptr;
  const ConeCurve& curve = f.curve;
  const float ay = f.ay, r_min = f.r_min, r_max = f.r_max, b = f.b;
  const int nb = f.nb, S = band.num_sections;
  const float section_width = f.section_width;
  const float r_p = (px + py) * 0.5f * pixel_radius_factor;
  const float e = 2.0f * r_p / b;
  const float w_whole = std::min(1.0f / e, 1.0f);
  // Section edges as directions: a pixel clearly inside the wedge of the
  // section of the pixel before it (by more than 1e-5 rad, far beyond the
  // rounding of either road) is in that section; any other goes through
  // section_of.
  float edge_cos[vso_max_ring_points + 1], edge_sin[vso_max_ring_points + 1];
  for (int k = 0; k <= S; ++k) {
    const double angle = double(section_width) * k;
    edge_cos[k] = static_cast<float>(std::cos(angle));
    edge_sin[k] = static_cast<float>(std::sin(angle));
  }
  const float r_min2 = r_min * r_min;
  const float r_max2 = r_max * r_max;

  const std::size_t cells = static_cast<std::size_t>(nb) * static_cast<std::size_t>(S);
  float* const value_sums = sums.values;
  float* const weight_sums = sums.weights;
  std::fill(value_sums, value_sums + cells, 0.0f);
  std::fill(weight_sums, weight_sums + cells, 0.0f);
  int* const pixel_counts = sums.pixels;
  std::fill(pixel_counts, pixel_counts + vso_max_ring_points, 0);

  const BandRows rows(image, band, f);
  const int j_hi = rows.j_hi;
  for (int j = rows.j_lo; j <= j_hi; ++j) {
    const float dy = (static_cast<float>(j) - 0.5f) * py - yc;
    const float ady = follows_cone ? (static_cast<float>(j) - 0.5f) * py - ay : dy;
    int run_from[3], run_to[3];
    const int runs = rows.runs(f, px, j, ady, run_from, run_to);
    if (runs == 0) continue;
    const float* row = image.data + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
    const bool* mrow = image.mask ? image.mask + static_cast<std::size_t>(j - 1) *
                                                     static_cast<std::size_t>(xmaxdat)
                                  : nullptr;
    for (int run = 0; run < runs; ++run) {
      const int from = run_from[run], to = run_to[run];
      // The band of a row lies in short runs a row apart: the same columns
      // two rows on are fetched ahead.
      if (j + 2 <= j_hi && from <= to) {
        const float* ahead = row + 2 * static_cast<std::size_t>(xmaxdat);
        for (int i = from; i <= to && i < from + 128; i += 16) __builtin_prefetch(ahead + i - 1);
        __builtin_prefetch(ahead + to - 1);
      }
      int s = 0;
      for (int i = from; i <= to; ++i) {
        const float dx = (static_cast<float>(i) - 0.5f) * px - xc;
        const float q = dx * dx + dy * dy;
        if (!follows_cone && (q < r_min2 || q > r_max2)) continue;
        float rho = 0.0f, from_edge = 0.0f;
        if (follows_cone) {
          rho = std::sqrt(q);
          if (!(rho > 0.0f)) continue;
          const float offset = rho - curve.radius(dx / rho, dy / rho);
          if (!(offset >= -half_width && offset <= half_width)) continue;
          from_edge = offset + half_width;
        }
        const float margin = 1.0e-5f * (std::fabs(dx) + std::fabs(dy));
        if (s == 0 || !(edge_cos[s - 1] * dy - edge_sin[s - 1] * dx > margin &&
                        edge_cos[s] * dy - edge_sin[s] * dx < -margin))
          s = section_of(dx, dy, section_width, S);
        if (mrow && mrow[i - 1]) continue;
        const float v = row[i - 1];
        if (!follows_cone) {
          rho = std::sqrt(q);
          from_edge = rho - r_min;
        }
        const float l = (from_edge - r_p) / b;
        const float u = (from_edge + r_p) / b;
        const int kl = trunc_int(l) + 1;
        const int ku = trunc_int(u) + 1;
        float* vs = value_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(nb);
        float* ws = weight_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(nb);
        // The first bin, the whole bins between, the last bin.
        const float w_first = std::min((static_cast<float>(kl) - l) / e, 1.0f);
        if (kl >= 1 && kl <= nb) {
          vs[kl - 1] += w_first * v;
          ws[kl - 1] += w_first;
        }
        if (ku > kl) {
          for (int k = std::max(kl + 1, 1); k < ku && k <= nb; ++k) {
            vs[k - 1] += w_whole * v;
            ws[k - 1] += w_whole;
          }
          const float w_last = std::min((u - static_cast<float>(ku - 1)) / e, 1.0f);
          if (ku >= 1 && ku <= nb) {
            vs[ku - 1] += w_last * v;
            ws[ku - 1] += w_last;
          }
        }
        ++pixel_counts[s - 1];
      }
    }
  }
}

// Each section's candidate point, and the noise it is judged by.
struct SectionPoints {
  Candidate candidates[vso_max_ring_points];
  float own_noise[vso_max_ring_points];
  bool found[vso_max_ring_points] = {};
  float ring_noise = 0.0f;  // for a profile too short to tell its own
};

// Profile: the mean value of each bin, from the good pixels it holds (the
// sums become the means); each section's candidate point first, and the
// steps of its profile clear of its peak into a pool for the ring.
void section_profiles(const VsoRingBand& band, const RingFrame& f, SectionSums& sums,
                      SectionPoints& points) {
  const int nb = f.nb, S = band.num_sections;
  const float b = f.b, px = band.x_pixel_size, py = band.y_pixel_size;
  std::vector<float> net(static_cast<std::size_t>(nb)), full(static_cast<std::size_t>(nb));
  std::vector<float> pool(static_cast<std::size_t>(nb) * static_cast<std::size_t>(S));
  int pooled = 0;
  for (int s = 1; s <= S; ++s) {
    if (sums.pixels[s - 1] < least_section_pixels) continue;
    float* vs = sums.values + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(nb);
    const float* ws = sums.weights + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(nb);
    for (int k = 1; k <= nb; ++k)
      vs[k - 1] = ws[k - 1] > 0.0f ? vs[k - 1] / ws[k - 1] : undefined_value;
    // Each pixel spreads a weight of about 1 over the bins: a bin that
    // holds the whole section holds the pixels of its area.
    const float phi_s = f.section_width * (static_cast<float>(s) - 0.5f);
    const float inner =
        f.cone != nullptr
            ? f.curve.radius(std::cos(double(phi_s)), std::sin(double(phi_s))) + f.origin
            : f.r_min;
    for (int k = 0; k < nb; ++k)
      full[k] = (inner + b * (static_cast<float>(k) + 0.5f)) * f.section_width * b / (px * py);
    Candidate& c = points.candidates[s - 1];
    float* steps = pool.data() + pooled;
    points.found[s - 1] = profile_candidate(vs, ws, full.data(), nb, band.integrated_intensity,
                                            net.data(), steps, c);
    if (!points.found[s - 1]) continue;
    points.own_noise[s - 1] = c.steps >= least_noise_steps ? step_noise(steps, c.steps) : -1.0f;
    pooled += c.steps;
  }
  points.ring_noise = pooled >= least_noise_steps ? step_noise(pool.data(), pooled) : 0.0f;
}

// Point judgement: the candidates that stand clear of their noise become
// the points of ring r (0-based), placed in their sections' mid
// directions, in order of increasing azimuth.
void judge_points(const VsoRingBand& band, const RingFrame& f, SectionPoints& points, int r,
                  VsoComRings& rings) {
  int& count = rings.counts[r];
  count = 0;
  for (int s = 1; s <= band.num_sections; ++s) {
    if (!points.found[s - 1]) continue;
    Candidate& c = points.candidates[s - 1];
    const float own = points.own_noise[s - 1];
    if (!judged_candidate(c, own >= 0.0f ? own : points.ring_noise)) continue;
    const VsoProfilePoint& point = c.point;
    if (count >= vso_max_ring_points) continue;
    const float centre = f.origin + f.b * point.centre;
    const float phi_s = f.section_width * (static_cast<float>(s) - 0.5f);
    float rho_s = centre;
    if (f.cone != nullptr) {
      const float on_curve = f.curve.radius(std::cos(double(phi_s)), std::sin(double(phi_s)));
      if (!(on_curve > 0.0f)) continue;
      rho_s = on_curve + centre;
    }
    rings.x[r][count] = rho_s * std::cos(phi_s) + band.x_beam;
    rings.y[r][count] = rho_s * std::sin(phi_s) + band.y_beam;
    rings.intensities[r][count] = point.intensity;
    rings.azimuths[r][count] = phi_s;
    rings.errors[r][count] = f.b * point.error;
    rings.widths[r][count] = f.b * point.width;
    ++count;
  }
}

// The arguments of a search, checked once for all its rings.
bool search_refused(const VsoDataSet& image, const VsoRingBand& band, const char* position,
                    int& status) {
  const VsoDataSet& c = image;
  if (c.xmaxdat < 1) {
    st_set(vso_bad_xdim, position, status);
    return true;
  }
  if (c.ymaxdat < 1) {
    st_set(vso_bad_ydim, position, status);
    return true;
  }
  if (c.xstrelm < 1 || c.xstrelm > c.xendelm || c.xendelm > c.xmaxdat) {
    st_set(vso_bad_xregion, position, status);
    return true;
  }
  if (c.ystrelm < 1 || c.ystrelm > c.yendelm || c.yendelm > c.ymaxdat) {
    st_set(vso_bad_yregion, position, status);
    return true;
  }
  if (band.num_sections < 4 || band.num_sections > vso_max_ring_points) {
    int said = st_good_value;
    io_put(io_format("ERROR: num_sections, max_coordinates = %8d%8d\n", band.num_sections,
                     vso_max_ring_points),
           said);
    st_set(vso_bad_xinteger, position, status);
    return true;
  }
  if (!(band.x_pixel_size > 0.0f)) {
    st_set(vso_bad_xreal, position, status);
    return true;
  }
  if (!(band.y_pixel_size > 0.0f)) {
    st_set(vso_bad_yreal, position, status);
    return true;
  }
  if (band.num_rings < 0 || band.num_rings > vso_max_rings) {
    st_set(vso_bad_xlimit, position, status);
    return true;
  }
  return false;
}

}  // namespace

bool vso_profile_point(const float* values, const float* weights, const float* full_weights,
                       int nb, bool integrated, float* work, VsoProfilePoint& point) {
  Candidate c;
  // Too few steps clear of the peak cannot tell its noise.
  if (!profile_candidate(values, weights, full_weights, nb, integrated, work, work + nb, c) ||
      c.steps < least_noise_steps || !judged_candidate(c, step_noise(work + nb, c.steps)))
    return false;
  point = c.point;
  return true;
}

void vso_search_rings(const VsoDataSet& image, const VsoRingBand& band, VsoComRings& rings,
                      int& status) {
  constexpr const char* position = "Subroutine VSO_FINDRINGS V0.5";
  if (st_bad(position, status)) return;
  if (search_refused(image, band, position, status)) return;
  const int num_rings = band.num_rings;

  const float a = (band.x_pixel_size + band.y_pixel_size) * 0.5f;
  const float half_width = band.half_width;
  const double bins = std::isfinite(half_width) ? 2.0 * double(half_width) / a : -1.0;
  if (bins > most_bins) return st_set(vso_bad_xinteger, position, status);
  const int nb = bins > 0.0 ? static_cast<int>(static_cast<float>(2.0f * half_width / a)) + 1 : 1;
  // One pair of work arrays per ring, so that the rings can be searched at
  // the same time; each ring is searched whole by one thread, so the points
  // are the same whatever the number of threads.
  const std::size_t cells =
      static_cast<std::size_t>(nb) * static_cast<std::size_t>(band.num_sections);
  std::vector<float> value_sums, weight_sums;
  try {
    value_sums.resize(cells * static_cast<std::size_t>(std::max(num_rings, 1)));
    weight_sums.resize(value_sums.size());
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, position, status);
  }

  if (band.full_info) {
    io_write("", status);
    const char* what = band.integrated_intensity ? "integrated intensities"
                                                 : "centre of gravity coordinates";
    io_write(std::string("INFO: Calculating ") + what +
                 (num_rings == 1 ? " on 1 powder ring" : " on powder rings"),
             status);
  }
  for_row_blocks(1, num_rings, 1, [&](int first, int last) {
    for (int r = first; r <= last; ++r) {
      const std::size_t k = static_cast<std::size_t>(r - 1);
      rings.counts[k] = 0;
      RingFrame frame;
      if (!ring_frame(image, band, rings.search_radii[k], nb, frame)) continue;
      SectionSums sums{value_sums.data() + k * cells, weight_sums.data() + k * cells};
      bin_sections(image, band, frame, sums);
      const auto points = std::make_unique<SectionPoints>();
      section_profiles(band, frame, sums, *points);
      judge_points(band, frame, *points, r - 1, rings);
    }
  });
  if (!band.full_info) return;
  for (int r = 1; r <= num_rings; ++r)
    io_write("INFO: Ring " + fio_field_i(r, 2) + ", Number of coordinates = " +
                 fio_field_i(rings.counts[r - 1], 3),
             status);
}
