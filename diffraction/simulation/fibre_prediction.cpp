#include "diffraction/simulation/fibre_prediction.h"

#include <cmath>

#include "diffraction/geometry/geometry_record.h"
#include "plot/plot_settings.h"
#include "services/status.h"

void vso_peakrz(float a_star, float theta_a, float phi_a, float b_star, float theta_b,
                float c_star, float phi_b, float theta_c, float phi_c, int h, int k, int l,
                float& r, float& z, int& status) {
  if (st_bad("Subroutine VSO_PEAKRZ V0.1", status)) return;
  const float fh = static_cast<float>(h), fk = static_cast<float>(k), fl = static_cast<float>(l);
  const float gx = fh * a_star * std::sin(theta_a) * std::cos(phi_a) +
                   fk * b_star * std::sin(theta_b) * std::cos(phi_b) +
                   fl * c_star * std::sin(theta_c) * std::cos(phi_c);
  const float gy = fh * a_star * std::sin(theta_a) * std::sin(phi_a) +
                   fk * b_star * std::sin(theta_b) * std::sin(phi_b) +
                   fl * c_star * std::sin(theta_c) * std::sin(phi_c);
  r = std::sqrt(gx * gx + gy * gy);
  z = fh * a_star * std::cos(theta_a) + fk * b_star * std::cos(theta_b) +
      fl * c_star * std::cos(theta_c);
}

void vso_peakxy(float x_beam, float y_beam, float sample_distance, float x_pixel_size,
                float y_pixel_size, float wavelength, float detector_rotation, float a_star,
                float theta_a, float phi_a, float b_star, float theta_b, float c_star,
                float phi_b, float theta_c, float phi_c, int h, int k, int l, bool opposite_side,
                bool& valid, float& x, float& y, int& status) {
  if (st_bad("Subroutine VSO_PEAKXY V0.4", status)) return;
  valid = false;
  float r = 0.0f, z = 0.0f;
  vso_peakrz(a_star, theta_a, phi_a, b_star, theta_b, c_star, phi_b, theta_c, phi_c, h, k, l, r,
             z, status);
  if (status != st_good_value) return;
  const float zeta = wavelength * z, xi = wavelength * r;
  if (!(zeta >= -1.0f && zeta <= 1.0f)) return;
  const float q = 1.0f - zeta * zeta;
  // The cosine of the scattering angle. A reflection that would scatter
  // backwards cannot reach a detector facing the sample; the opposite side
  // is the point reflected through the beam centre.
  const float c = (q - xi * xi + 1.0f) * 0.5f;
  if (!(c > 0.0f && c <= 1.0f)) return;
  const float t = q - c * c;
  if (!(t >= 0.0f)) return;
  valid = true;
  const float side = opposite_side ? -1.0f : 1.0f;
  const float v = side * sample_distance * zeta / c;
  const float w = side * sample_distance * std::sqrt(t) / c;
  const float rho = -detector_rotation;
  x = x_beam + (w * std::cos(rho) - v * std::sin(rho)) / x_pixel_size;
  y = y_beam + (w * std::sin(rho) + v * std::cos(rho)) / y_pixel_size;
}

void vso_diffraction(float x_pixel_size, float y_pixel_size, float a_star, float theta_a,
                     float phi_a, float b_star, float theta_b, float phi_b, float c_star,
                     float theta_c, float phi_c, int h_min, int h_max, int k_min, int k_max,
                     int l_min, int l_max, long long max_points, long long& num_points,
                     long long& num_equator, float* x, float* y, int& status) {
  if (st_bad("Subroutine VSO_DIFFRACTION V0.8", status)) return;
  bool defined = false;
  float x_beam = 0, y_beam = 0, distance = 0, wavelength = 0, tilt_rotation = 0, tilt = 0,
        rotation = 0;
  vso_inq_geometry(defined, x_beam, y_beam, distance, wavelength, tilt_rotation, tilt, rotation,
                   status);
  wavelength *= 1.0e10f;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dddr(x1, y1, x2, y2, status);
  num_points = 0;
  num_equator = 0;
  if (h_max < h_min) return;
  for (int h = h_min; h <= h_max; ++h)
    for (int k = k_min; k <= k_max; ++k)
      for (int l = l_min; l <= l_max; ++l)
        for (bool opposite : {false, true}) {
          bool valid = false;
          float px = 0.0f, py = 0.0f;
          vso_peakxy(x_beam, y_beam, distance, x_pixel_size, y_pixel_size, wavelength, rotation,
                     a_star, theta_a, phi_a, b_star, theta_b, c_star, phi_b, theta_c, phi_c, h,
                     k, l, opposite, valid, px, py, status);
          if (!valid || px < x1 || px > x2 || py < y1 || py > y2) continue;
          if (num_points < max_points) {
            x[num_points] = px;
            y[num_points] = py;
            ++num_points;
          }
          if (l == 0 && num_equator < max_points) {
            x[max_points + num_equator] = px;
            y[max_points + num_equator] = py;
            ++num_equator;
          }
        }
}
