// PENDING: the powder-pattern simulation and the fibre-pattern prediction
// are not built yet; the ring and the spot positions stand here for the
// image processing commands that draw and add them.
#include "diffraction/simulation/pattern_simulation.h"

#include <cmath>
#include <cstddef>

#include "diffraction/geometry/geometry_record.h"
#include "maths/region_check.h"
#include "plot/plot_settings.h"
#include "services/status.h"

// Works out for each element how far it lies from the ring, in widths, and adds a Gaussian of that
// distance to what is there. Repeated calls therefore add up.
void vso_addpowderring(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, float x_pixel_size, float y_pixel_size, float x_beam,
                       float y_beam, float distance, float two_theta, float maximum, float sigma,
                       float tilt_rotation, float tilt, float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_ADDPOWDERRING V0.2";
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  // The negated tests also refuse a NaN. The width must not be 0 because the distance is divided
  // by it below.
  if (!(sigma > 0.0f) || !(x_pixel_size > 0.0f) || !(y_pixel_size > 0.0f)) {
    st_set(st_mod_ma + st_argcode(st_kind_real, 1), position, status);
    return;
  }
  // In the frame of the tilt plane the ring is the conic
  // A u^2 + B u - v^2 = -(D t)^2: rho = sqrt(|F|) is D t on it.
  const float t = std::tan(two_theta), c = std::cos(tilt_rotation), s = std::sin(tilt_rotation);
  const float st = std::sin(tilt), ct = std::cos(tilt);
  // Without tilt a = -1 and b = 0, so rho becomes sqrt(u^2 + v^2), the plain distance from the
  // beam centre. At a distance of 0.1 m and an opening angle of 45 degrees the radius is then 0.1
  // m.
  const float a = t * t * st * st - ct * ct, b = 2.0f * distance * t * t * st;
  const float radius = distance * t;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float dy = y_pixel_size * ((static_cast<float>(y) - 0.5f) - y_beam);
    // Rows are xmaxdat elements apart even when the region is narrower; the offset is widened
    // before the product so that a large image does not overflow int.
    float* row = data + std::ptrdiff_t(y - 1) * xmaxdat;
    for (int x = xstrelm; x <= xendelm; ++x) {
      const float dx = x_pixel_size * ((static_cast<float>(x) - 0.5f) - x_beam);
      // Turns the offset into the frame of the tilt: u runs along the tilt direction, v across it.
      const float u = c * dx + s * dy, v = c * dy - s * dx;
      const float rho = std::sqrt(std::fabs(a * u * u + b * u - v * v));
      const float d = std::fabs(rho - radius) / sigma;
      // At one width the ring adds 0.607 of the maximum; at the cut of 5 widths it adds
      // exp(-12.5), about 3.7e-6 of it. A NaN distance fails the test and leaves the element
      // alone.
      if (d <= 5.0f) row[x - 1] += maximum * std::exp(-0.5f * d * d);
    }
  }
}

namespace {

// One reciprocal axis: its length in inverse Angstroms and its angles in radians.
struct Axis {
  float length, theta, phi;
};

// Detector position of reflection h, k, l on one side; false when it
// cannot diffract.
bool spot(const Axis axes[3], const int index[3], bool opposite, float lambda, float distance,
          float rotation, float x_beam, float y_beam, float x_pixel_size, float y_pixel_size,
          float& x, float& y) {
  float gx = 0.0f, gy = 0.0f, z = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float m = static_cast<float>(index[k]) * axes[k].length;
    gx += m * std::sin(axes[k].theta) * std::cos(axes[k].phi);
    gy += m * std::sin(axes[k].theta) * std::sin(axes[k].phi);
    z += m * std::cos(axes[k].theta);
  }
  const float zeta = lambda * z, xi = lambda * std::sqrt(gx * gx + gy * gy);
  if (!(zeta >= -1.0f && zeta <= 1.0f)) return false;
  const float q = 1.0f - zeta * zeta;
  // The other side is reached by negating the cosine: v and w are divided by it, so both change
  // sign, while `rest` uses only its square. This is why the range test below admits negative
  // values.
  const float cosine = (q - xi * xi + 1.0f) * (opposite ? -0.5f : 0.5f);
  if (!(cosine >= -1.0f && cosine <= 1.0f)) return false;
  const float rest = q - cosine * cosine;
  if (!(rest >= 0.0f)) return false;
  const float v = distance * zeta / cosine, w = distance * std::sqrt(rest) / cosine;
  const float rho = -rotation;
  x = x_beam + (w * std::cos(rho) - v * std::sin(rho)) / x_pixel_size;
  y = y_beam + (w * std::sin(rho) + v * std::cos(rho)) / y_pixel_size;
  // A cosine of 0 passes the tests above and makes the divisions overflow or give NaN; such a spot
  // is refused here.
  return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

void vso_diffraction(float x_pixel_size, float y_pixel_size, float a_star, float theta_a,
                     float phi_a, float b_star, float theta_b, float phi_b, float c_star,
                     float theta_c, float phi_c, int h_min, int h_max, int k_min, int k_max,
                     int l_min, int l_max, long long max_points, long long& count_all,
                     long long& count_equator, float* x, float* y, int& status) {
  static constexpr const char* position = "Subroutine VSO_DIFFRACTION V0.8";
  if (st_bad(position, status)) return;
  bool defined = false;
  float x_beam = 0, y_beam = 0, distance = 0, wavelength = 0, tilt_rotation = 0, tilt = 0,
        rotation = 0;
  vso_inq_geometry(defined, x_beam, y_beam, distance, wavelength, tilt_rotation, tilt, rotation,
                   status);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dddr(x1, y1, x2, y2, status);
  // Cleared before the status test, so a failed inquiry leaves the caller with empty lists.
  count_all = 0;
  count_equator = 0;
  if (status != st_good_value) return;
  const float lambda = wavelength * 1.0e10f;
  const Axis axes[3] = {{a_star, theta_a, phi_a}, {b_star, theta_b, phi_b}, {c_star, theta_c, phi_c}};
  for (int h = h_min; h <= h_max; ++h)
    for (int k = k_min; k <= k_max; ++k)
      for (int l = l_min; l <= l_max; ++l)
        for (bool opposite : {false, true}) {
          const int index[3] = {h, k, l};
          float px = 0, py = 0;
          if (!spot(axes, index, opposite, lambda, distance, rotation, x_beam, y_beam,
                    x_pixel_size, y_pixel_size, px, py))
            continue;
          // A full list skips the spot for both lists. Those with l = 0 are thus a subset of the
          // first list, and count_equator cannot pass max_points.
          if (px < x1 || px > x2 || py < y1 || py > y2 || count_all >= max_points) continue;
          x[count_all] = px;
          y[count_all] = py;
          ++count_all;
          if (l == 0) {
            x[max_points + count_equator] = px;
            y[max_points + count_equator] = py;
            ++count_equator;
          }
        }
}
