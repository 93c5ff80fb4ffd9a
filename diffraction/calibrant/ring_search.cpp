// Ring search in azimuthal sections. Only the annulus of each ring is
// visited, row by row: per row the columns that can lie in the band are
// worked out once, and the square inscribed in the inner circle is passed
// over; the exact squared-radius test then decides each pixel. The rings
// of one search are independent and searched side by side.
#include "diffraction/calibrant/ring_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "formats/fixed_fields.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

VsoComRings qolm_vso_comrings;

namespace {

constexpr float two_pi = 6.283185f;
constexpr float pixel_radius_factor = 0.5641896f;  // 1 / sqrt(pi)
constexpr float undefined_value = -1.7e38f;
constexpr int least_section_pixels = 10;
constexpr double most_bins = 100000.0;

// Truncation towards zero of a value known to be finite and in int range.
inline int trunc_int(float v) { return static_cast<int>(v); }

// int() of the search box limits, held in range for any finite argument.
int clamp_trunc(double v) {
  if (!(v > -1.0e9)) return -1000000000;
  if (!(v < 1.0e9)) return 1000000000;
  return static_cast<int>(v);
}

bool check_common(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  int num_sections, int max_points, float x_pixel_size, float y_pixel_size,
                  bool write_line, const char* position, int& status) {
  if (xmaxdat < 1 || max_points < 5) {
    st_set(vso_bad_xdim, position, status);
    return false;
  }
  if (ymaxdat < 1) {
    st_set(vso_bad_ydim, position, status);
    return false;
  }
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat) {
    st_set(vso_bad_xregion, position, status);
    return false;
  }
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat) {
    st_set(vso_bad_yregion, position, status);
    return false;
  }
  if (num_sections < 4 || num_sections > max_points || num_sections > vso_max_ring_points) {
    if (write_line) {
      int said = st_good_value;
      io_put(io_format("ERROR: num_sections, max_coordinates = %8d%8d\n", num_sections, max_points), said);
    }
    st_set(vso_bad_xinteger, position, status);
    return false;
  }
  if (!(x_pixel_size > 0.0f)) {
    st_set(vso_bad_xreal, position, status);
    return false;
  }
  if (!(y_pixel_size > 0.0f)) {
    st_set(vso_bad_yreal, position, status);
    return false;
  }
  return true;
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

  // The least and greatest radius over all directions, sampled finely;
  // false when the curve is not closed.
  bool extent(double& least, double& most) const {
    constexpr int samples = 512;
    least = 1.0e300;
    most = 0.0;
    for (int i = 0; i <= samples; ++i) {
      const double r = along(-1.0 + 2.0 * i / samples);
      if (!(r > 0.0)) return false;
      least = std::min(least, r);
      most = std::max(most, r);
    }
    return true;
  }
};

// The points of one ring. Without a cone the band is the annulus
// radius +- half_width; with one it lies +- half_width about the cone's
// curve, each pixel binned by its radial offset from that curve, and the
// annulus [r_min, r_max] only bounds the pixels visited.
void ring_points(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, const bool* mask, float x_pixel_size, float y_pixel_size,
                 float x_beam, float y_beam, float radius, float half_width, int num_sections,
                 bool integrated_intensity, int max_points, int max_bins, int nb,
                 float* value_sums, float* weight_sums, int& count, float* x, float* y,
                 float* intensities, float* azimuths, const VsoRingCone* cone, int& status) {
  constexpr const char* position = "Subroutine VSO_RINGCOORDS V0.8";
  if (st_bad(position, status)) return;
  if (!check_common(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, num_sections,
                    max_points, x_pixel_size, y_pixel_size, false, position, status))
    return;
  count = 0;
  // With fewer than 3 bins the centroid can never lie strictly inside the
  // profile; a band that is not a finite positive width has no bins.
  if (nb < 3 || nb > max_bins || !std::isfinite(radius) || !(half_width > 0.0f) ||
      !std::isfinite(half_width))
    return;

  const float px = x_pixel_size, py = y_pixel_size;
  const float xc = x_beam, yc = y_beam;
  const bool follows_cone = cone != nullptr;
  ConeCurve curve;
  if (follows_cone) curve = ConeCurve(*cone, radius);
  float r_min = radius - half_width;
  float r_max = radius + half_width;
  float b = (r_max - r_min) / static_cast<float>(nb);
  if (follows_cone) {
    double least = 0.0, most = 0.0;
    if (!(radius > 0.0f) || !curve.extent(least, most)) return;
    // The region's farthest corner bounds a curve that reaches beyond it.
    double farthest = 0.0;
    for (const int i : {xstrelm - 1, xendelm})
      for (const int j : {ystrelm - 1, yendelm})
        farthest = std::max(farthest, std::hypot(i * double(px) - xc, j * double(py) - yc));
    const double margin = double(px) + double(py);
    r_min = static_cast<float>(std::max(0.0, least - half_width - margin));
    r_max = static_cast<float>(std::min(most + half_width, farthest) + margin);
    b = 2.0f * half_width / static_cast<float>(nb);
  }
  // Where bin positions are counted from: the inner edge of the annulus, or
  // the offset -half_width from the curve.
  const float origin = follows_cone ? -half_width : r_min;
  const float r_p = (px + py) * 0.5f * pixel_radius_factor;
  const float e = 2.0f * r_p / b;
  const float w_whole = std::min(1.0f / e, 1.0f);
  const float section_width = two_pi / static_cast<float>(num_sections);
  const int S = num_sections;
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

  // The pixel box of the outer circle, clipped to the region, and the
  // inner box wholly inside the inner circle.
  // In single precision, as the limits are defined: the inner box's edge
  // pixels may lie in the band, so its limits must not move by rounding.
  const float inner = 0.7071f * r_min;
  const int i_lo = std::max(xstrelm, clamp_trunc((xc - r_max) / px));
  const int i_hi = std::min(xendelm, clamp_trunc((xc + r_max) / px) + 1);
  const int j_lo = std::max(ystrelm, clamp_trunc((yc - r_max) / py));
  const int j_hi = std::min(yendelm, clamp_trunc((yc + r_max) / py) + 1);
  const int ii_lo = std::max(xstrelm, clamp_trunc((xc - inner) / px) + 1);
  const int ii_hi = std::min(xendelm, clamp_trunc((xc + inner) / px) - 1);
  const int ij_lo = std::max(ystrelm, clamp_trunc((yc - inner) / py) + 1);
  const int ij_hi = std::min(yendelm, clamp_trunc((yc + inner) / py) - 1);

  const std::size_t cells = static_cast<std::size_t>(max_bins) * static_cast<std::size_t>(S);
  std::fill(value_sums, value_sums + cells, 0.0f);
  std::fill(weight_sums, weight_sums + cells, 0.0f);
  int pixel_counts[vso_max_ring_points] = {};
  bool valid[vso_max_ring_points];
  std::fill(valid, valid + S, true);

  const double xcd = xc, r_maxd = r_max, r_mind = r_min;
  for (int j = j_lo; j <= j_hi; ++j) {
    const float dy = (static_cast<float>(j) - 0.5f) * py - yc;
    const double dy2 = double(dy) * dy;
    if (dy2 > r_maxd * r_maxd * (1.0 + 1e-6) + 1e-30) continue;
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
    // The columns to visit: lo..hi less the inner box (in its rows) and
    // the columns inside the inner circle, as at most three runs.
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
    const float* row = data + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
    const bool* mrow =
        mask ? mask + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat) : nullptr;
    int from = lo;
    for (int run = 0; run <= cuts; ++run) {
      const int to = run < cuts ? std::min(hi, cut_a[run] - 1) : hi;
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
        if (q < r_min2 || q > r_max2) continue;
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
        if (mrow && mrow[i - 1]) {
          valid[s - 1] = false;
          continue;
        }
        const float v = row[i - 1];
        if (!follows_cone) {
          rho = std::sqrt(q);
          from_edge = rho - r_min;
        }
        const float l = (from_edge - r_p) / b;
        const float u = (from_edge + r_p) / b;
        const int kl = trunc_int(l) + 1;
        const int ku = trunc_int(u) + 1;
        float* vs = value_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(max_bins);
        float* ws = weight_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(max_bins);
        // The first bin, the whole bins between, the last bin.
        const float w_first = std::min((static_cast<float>(kl) - l) / e, 1.0f);
        if (kl >= 1 && kl <= max_bins) {
          vs[kl - 1] += w_first * v;
          ws[kl - 1] += w_first;
        }
        if (ku > kl) {
          for (int k = std::max(kl + 1, 1); k < ku && k <= max_bins; ++k) {
            vs[k - 1] += w_whole * v;
            ws[k - 1] += w_whole;
          }
          const float w_last = std::min((u - static_cast<float>(ku - 1)) / e, 1.0f);
          if (ku >= 1 && ku <= max_bins) {
            vs[ku - 1] += w_last * v;
            ws[ku - 1] += w_last;
          }
        }
        ++pixel_counts[s - 1];
      }
      if (run < cuts) from = std::max(from, cut_z[run] + 1);
    }
  }

  // Profiles: the mean value of each bin; an empty bin spoils its section.
  for (int s = 1; s <= S; ++s) {
    if (!valid[s - 1]) continue;
    float* vs = value_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(max_bins);
    const float* ws =
        weight_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(max_bins);
    for (int k = 1; k <= nb; ++k) {
      if (!(ws[k - 1] > 0.0f)) {
        valid[s - 1] = false;
        vs[k - 1] = undefined_value;
      } else {
        vs[k - 1] = vs[k - 1] / ws[k - 1];
      }
    }
  }

  std::vector<float> net(static_cast<std::size_t>(nb));
  for (int s = 1; s <= S; ++s) {
    if (!valid[s - 1] || pixel_counts[s - 1] < least_section_pixels) continue;
    const float* P = value_sums + static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(max_bins);
    float base, slope, anchor;
    if (nb < 9) {
      base = P[0];
      slope = (P[nb - 1] - P[0]) / static_cast<float>(nb - 1);
      anchor = 0.5f;
    } else {
      base = (P[0] + P[1] + P[2]) / 3.0f;
      slope = ((P[nb - 3] + P[nb - 2] + P[nb - 1]) / 3.0f - base) / static_cast<float>(nb - 3);
      anchor = 1.5f;
    }
    float s0 = 0.0f, s1 = 0.0f;
    for (int k = 1; k <= nb; ++k) {
      const float n = P[k - 1] - (base + slope * ((static_cast<float>(k) - 0.5f) - anchor));
      net[static_cast<std::size_t>(k - 1)] = n;
      s0 += n;
      s1 += (origin + b * (static_cast<float>(k) - 0.5f)) * n;
    }
    if (!(s0 > 0.0f)) continue;
    const float centre = s1 / s0;
    const float bin = (centre - origin) / b;
    if (!std::isfinite(bin) || bin < 0.0f || bin >= static_cast<float>(nb)) continue;
    const int k0 = trunc_int(bin) + 1;
    if (!(k0 > 1 && k0 < nb) || !(net[static_cast<std::size_t>(k0 - 1)] > 0.0f)) continue;
    float intensity = 0.0f;
    if (integrated_intensity) {
      for (int k = 2; k <= nb - 1; ++k) intensity += net[static_cast<std::size_t>(k - 1)];
    } else {
      intensity = (net[static_cast<std::size_t>(k0 - 2)] + net[static_cast<std::size_t>(k0 - 1)] +
                   net[static_cast<std::size_t>(k0)]) /
                  3.0f;
    }
    if (!(intensity > 0.0f) || count >= max_points) continue;
    const float phi_s = section_width * (static_cast<float>(s) - 0.5f);
    float rho_s = centre;
    if (follows_cone) {
      const float on_curve = curve.radius(std::cos(double(phi_s)), std::sin(double(phi_s)));
      if (!(on_curve > 0.0f)) continue;
      rho_s = on_curve + centre;
    }
    x[count] = rho_s * std::cos(phi_s) + xc;
    y[count] = rho_s * std::sin(phi_s) + yc;
    intensities[count] = intensity;
    azimuths[count] = phi_s;
    ++count;
  }
}

}  // namespace

void vso_ringcoords(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, const float* data, const bool* mask, float x_pixel_size,
                    float y_pixel_size, float x_beam, float y_beam, float radius,
                    float half_width, int num_sections, bool integrated_intensity,
                    int max_points, int max_bins, int nb, float* value_sums, float* weight_sums,
                    int& count, float* x, float* y, float* intensities, float* azimuths,
                    int& status) {
  ring_points(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, mask, x_pixel_size,
              y_pixel_size, x_beam, y_beam, radius, half_width, num_sections,
              integrated_intensity, max_points, max_bins, nb, value_sums, weight_sums, count, x,
              y, intensities, azimuths, nullptr, status);
}

namespace {

void find_rings(bool full_info, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                int yendelm, const float* data, const bool* mask, float x_pixel_size,
                float y_pixel_size, float x_beam, float y_beam, int max_rings, int num_rings,
                const float* search_radii, float half_width, int num_sections,
                bool integrated_intensity, int max_points, int* counts, float* x, float* y,
                float* intensities, float* azimuths, const VsoRingCone* cone, int& status) {
  constexpr const char* position = "Subroutine VSO_FINDRINGS V0.5";
  if (st_bad(position, status)) return;
  if (!check_common(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, num_sections,
                    max_points, x_pixel_size, y_pixel_size, true, position, status))
    return;
  if (max_rings < 1 || num_rings < 0 || num_rings > max_rings)
    return st_set(vso_bad_xlimit, position, status);

  const float a = (x_pixel_size + y_pixel_size) * 0.5f;
  const double bins = std::isfinite(half_width) ? 2.0 * double(half_width) / a : -1.0;
  if (bins > most_bins) return st_set(vso_bad_xinteger, position, status);
  const int nb = bins > 0.0 ? static_cast<int>(static_cast<float>(2.0f * half_width / a)) + 1 : 1;
  // One pair of work arrays per ring, so that the rings can be searched at
  // the same time; each ring is searched whole by one thread, so the points
  // are the same whatever the number of threads.
  const std::size_t cells = static_cast<std::size_t>(nb) * static_cast<std::size_t>(num_sections);
  std::vector<float> value_sums, weight_sums;
  try {
    value_sums.resize(cells * static_cast<std::size_t>(std::max(num_rings, 1)));
    weight_sums.resize(value_sums.size());
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, position, status);
  }

  if (full_info) {
    io_write("", status);
    const char* what = integrated_intensity ? "integrated intensities"
                                            : "centre of gravity coordinates";
    io_write(std::string("INFO: Calculating ") + what +
                 (num_rings == 1 ? " on 1 powder ring" : " on powder rings"),
             status);
  }
  std::vector<int> ring_status(static_cast<std::size_t>(std::max(num_rings, 1)), st_good_value);
  for_row_blocks(1, num_rings, 1, [&](int first, int last) {
    for (int r = first; r <= last; ++r) {
      const std::size_t k = static_cast<std::size_t>(r - 1);
      const std::size_t column = k * static_cast<std::size_t>(max_points);
      ring_points(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, mask,
                  x_pixel_size, y_pixel_size, x_beam, y_beam, search_radii[r - 1], half_width,
                  num_sections, integrated_intensity, max_points, nb, nb,
                  value_sums.data() + k * cells, weight_sums.data() + k * cells, counts[r - 1],
                  x + column, y + column, intensities + column, azimuths + column, cone,
                  ring_status[k]);
    }
  });
  for (int r = 1; r <= num_rings; ++r) {
    if (ring_status[static_cast<std::size_t>(r - 1)] != st_good_value) {
      status = ring_status[static_cast<std::size_t>(r - 1)];
      return;
    }
    if (full_info)
      io_write("INFO: Ring " + fio_field_i(r, 2) + ", Number of coordinates = " +
                   fio_field_i(counts[r - 1], 3),
               status);
  }
}

}  // namespace

void vso_findrings(bool full_info, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, const float* data, const bool* mask,
                   float x_pixel_size, float y_pixel_size, float x_beam, float y_beam,
                   int max_rings, int num_rings, const float* search_radii, float half_width,
                   int num_sections, bool integrated_intensity, int max_points, int* counts,
                   float* x, float* y, float* intensities, float* azimuths, int& status) {
  find_rings(full_info, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, mask,
             x_pixel_size, y_pixel_size, x_beam, y_beam, max_rings, num_rings, search_radii,
             half_width, num_sections, integrated_intensity, max_points, counts, x, y,
             intensities, azimuths, nullptr, status);
}

void vso_findcones(bool full_info, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, const float* data, const bool* mask,
                   float x_pixel_size, float y_pixel_size, float x_beam, float y_beam,
                   int max_rings, int num_rings, const float* search_radii, float half_width,
                   int num_sections, bool integrated_intensity, int max_points, int* counts,
                   float* x, float* y, float* intensities, float* azimuths,
                   const VsoRingCone& cone, int& status) {
  // Without tilt the cones meet the plane in the circles of the radii.
  const bool tilted = cone.tilt_angle != 0.0f && std::isfinite(cone.tilt_angle) &&
                      std::isfinite(cone.tilt_rotation) && cone.distance > 0.0f &&
                      std::isfinite(cone.distance);
  find_rings(full_info, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, mask,
             x_pixel_size, y_pixel_size, x_beam, y_beam, max_rings, num_rings, search_radii,
             half_width, num_sections, integrated_intensity, max_points, counts, x, y,
             intensities, azimuths, tilted ? &cone : nullptr, status);
}
