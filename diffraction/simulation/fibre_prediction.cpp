/*
 * Predicts where the reflections of a fibre specimen fall on a flat detector. vso_diffraction
 * walks the index ranges and asks vso_peakxy for both sides of each triple; vso_peakxy gets the
 * cylindrical coordinates from vso_peakrz, tests them against the Ewald sphere and converts the
 * scattered direction to pixels. The drawn data range acts as a filter on the results, so it has
 * to be set before vso_diffraction is called.
 */
#include "diffraction/simulation/fibre_prediction.h"

#include <cmath>

#include "services/geometry_record.h"
#include "plot/plot_settings.h"
#include "services/status.h"

void vso_peakrz(const VsoFibreAxes& axes, int h, int k, int l, float& r, float& z, int& status) {
  if (st_bad("Subroutine VSO_PEAKRZ V0.1", status)) return;
  const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
  const float* len = axes.length;
  const float* t = axes.theta;
  const float* p = axes.phi;
  const float gx = fh * len[0] * std::sin(t[0]) * std::cos(p[0]) +
                   fk * len[1] * std::sin(t[1]) * std::cos(p[1]) +
                   fl * len[2] * std::sin(t[2]) * std::cos(p[2]);
  const float gy = fh * len[0] * std::sin(t[0]) * std::sin(p[0]) +
                   fk * len[1] * std::sin(t[1]) * std::sin(p[1]) +
                   fl * len[2] * std::sin(t[2]) * std::sin(p[2]);
  r = std::sqrt(gx * gx + gy * gy);
  z = fh * len[0] * std::cos(t[0]) + fk * len[1] * std::cos(t[1]) + fl * len[2] * std::cos(t[2]);
}

void vso_peakxy(const VsoGeometry& geometry, const VsoFibreAxes& axes, int h, int k, int l,
                bool opposite_side, bool& valid, float& x, float& y, int& status) {
  if (st_bad("Subroutine VSO_PEAKXY V0.4", status)) return;
  valid = false;
  float r = 0.0f, z = 0.0f;
  vso_peakrz(axes, h, k, l, r, z, status);
  if (status != st_good_value) return;
  const float wavelength = geometry.wavelength * 1.0e10f;  // Angstroms
  const float zeta = wavelength * z, xi = wavelength * r;
  // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
  if (!(zeta >= -1.0f && zeta <= 1.0f)) return;
  const float q = 1.0f - zeta * zeta;
  // The cosine of the scattering angle. A reflection that would scatter
  // backwards cannot reach a detector facing the sample; the opposite side
  // is the point reflected through the beam centre.
  const float c = (q - xi * xi + 1.0f) * 0.5f;
  if (!(c > 0.0f && c <= 1.0f)) return;
  // The scattered unit vector is (c, sqrt(t), zeta), so t is what c and zeta leave of its squared
  // length. With zeta = 0 and xi = 0.6, q = 1, c = 0.82 and t = 0.3276; a negative t means the
  // sphere is not met.
  const float t = q - c * c;
  if (!(t >= 0.0f)) return;
  valid = true;
  const float side = opposite_side ? -1.0f : 1.0f;
  const float v = side * geometry.distance * zeta / c;
  const float w = side * geometry.distance * std::sqrt(t) / c;
  const float rho = -geometry.detector_rotation;
  x = geometry.x_beam + (w * std::cos(rho) - v * std::sin(rho)) / geometry.x_pixel_size;
  y = geometry.y_beam + (w * std::sin(rho) + v * std::cos(rho)) / geometry.y_pixel_size;
}

void vso_diffraction(const VsoGeometry& geometry, const VsoFibreAxes& axes, int h_min,
                     int h_max, int k_min, int k_max, int l_min, int l_max, long long max_points,
                     long long& num_points, long long& num_equator, float* x, float* y,
                     int& status) {
  if (st_bad("Subroutine VSO_DIFFRACTION V0.8", status)) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dddr(x1, y1, x2, y2, status);
  num_points = 0;
  num_equator = 0;
  if (h_max < h_min) return;
  for (int h = h_min; h <= h_max; ++h)
    for (int k = k_min; k <= k_max; ++k)
      for (int l = l_min; l <= l_max; ++l)
        for (bool opposite : {false, true}) {
          // Must start false: vso_peakxy returns before setting it when status is already bad, and
          // the point is then skipped.
          bool valid = false;
          float px = 0.0f, py = 0.0f;
          vso_peakxy(geometry, axes, h, k, l, opposite, valid, px, py, status);
          if (!valid || px < x1 || px > x2 || py < y1 || py > y2) continue;
          if (num_points < max_points) {
            x[num_points] = px;
            y[num_points] = py;
            ++num_points;
          }
          // Points with l = 0 are stored again from max_points on, so x and y each need room for 2
          // x max_points values. The triple 0, 0, 0 falls on the beam centre for both sides, so it
          // is listed twice when the centre is in range.
          if (l == 0 && num_equator < max_points) {
            x[max_points + num_equator] = px;
            y[max_points + num_equator] = py;
            ++num_equator;
          }
        }
}
