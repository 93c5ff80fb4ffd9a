// The row-line of the graphical model entry: its start values prompted,
// turned into the model's angular units, each order's intensity measured
// where the model puts the peak, and the row-line taken off the residuals.
#include <algorithm>
#include <cmath>
#include <string>

#include "services/geometry_record.h"
#include "fitting/model_entry.h"
#include "formats/codecs/fixed_fields.h"
#include "maths/plane_geometry.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

constexpr float re_degree = vso_pi / 180.0f;
constexpr float re_huge = 1.7e38f;

void re_real(const char* prompt, float lower, float upper, io_lines help, const char* error,
             float& value, int& status) {
  const std::string errors[] = {error};
  io_inpr(true, lower, upper, true, prompt, help, errors, value, status);
}

void re_real(const char* prompt, float lower, float upper, const char* help, const char* error,
             float& value, int& status) {
  const std::string help_lines[] = {help};
  re_real(prompt, lower, upper, help_lines, error, value, status);
}

// The pixel coordinate of a data coordinate, continued beyond the axis
// with the spacing of its end pairs (so that a position off the data stays
// off it).
float re_pixel(const float* axis, int n, float value, int& status) {
  if (n >= 2 && value < axis[0])
    return 0.5f + (value - axis[0]) / (axis[1] - axis[0]);
  if (n >= 2 && value > axis[n - 1])
    return n - 0.5f + (value - axis[n - 1]) / (axis[n - 1] - axis[n - 2]);
  float pixel = 0.0f;
  ma_dc2pixc(n, n, axis, value, pixel, status);
  return pixel;
}

}  // namespace

void vso_inputrowline(VsoDataSet& current, float* residual, float& x_symmetry,
                      float& y_symmetry, VsoRowLine& r, int& status) {
  static constexpr const char* position = "Subroutine VSO_INPUTROWLINE V0.4";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  // Absent keys keep these: the centre given and the model's distance.
  VsoGeometry geometry;
  geometry.x_beam = x_symmetry;
  geometry.y_beam = y_symmetry;
  geometry.distance = 0.315f;
  geometry.wavelength = 1.488e-10f;
  vso_geometry_load(geometry, status);
  if (status != st_good_value) return;
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const float distance = geometry.distance;
  x_symmetry = x_beam;
  y_symmetry = y_beam;

  const int max_order = vso_sketch_max_order;
  const std::string order_errors[] = {"Must be within set limit, which are program defined"};
  const std::string low_help[] = {"Lowest order to be simulated"};
  int lowest = -10;
  io_inpi(true, -max_order, max_order, true, "LOWEST ORDER", low_help, order_errors, lowest,
          status);
  // One feature holds at most 99 parameters: 12 and one per order.
  const int top = std::min(max_order, lowest + vso_rowline_max_orders - 1);
  const std::string high_help[] = {"Highest order to be simulated"};
  int highest = std::clamp(10, lowest, top);
  io_inpi(true, lowest, top, true, "HIGHEST ORDER", high_help, order_errors, highest, status);
  float xc = (c.x_axis[c.xstrelm - 1] + c.x_axis[c.xendelm - 1]) / 2.0f;
  float yc = (3.0f * c.y_axis[c.ystrelm - 1] + c.y_axis[c.yendelm - 1]) / 4.0f;
  const std::string real_errors[] = {"Enter valid real value"};
  const std::string xc_help[] = {"X-coordinate of centre of lower (or right) row-line"};
  io_inpr(false, 0.0f, 0.0f, true, "ROW-LINE CENTRE X-COORDINATE", xc_help, real_errors, xc,
          status);
  const std::string yc_help[] = {"Y-coordinate of centre of lower (or right) row-line"};
  io_inpr(false, 0.0f, 0.0f, true, "ROW-LINE CENTRE Y-COORDINATE", yc_help, real_errors, yc,
          status);
  const char* limits = "Must be within set limits";
  float rotation = 3.0f, spacing = 18.0f, zero_distance = 9.0f, ratio = 1.0f,
        sigma_radial = 2.5f, sigma_angular = 0.1f;
  const std::string rotation_help[] = {
      "Rotation angle of the row line from row-line \"equator\" ",
      "        The angle is to be defined in degrees (positive means anticlockwise)"};
  re_real("ROW LINE ROTATION", -90.0f, 90.0f, rotation_help, limits, rotation, status);
  re_real("PEAK TO PEAK DISTANCE", 0.0f, re_huge, "Spacing between Bragg peaks", limits, spacing,
          status);
  re_real("ZERO ORDER PEAK DISTANCE", 0.0f, re_huge,
          "Distance from row line centre to zero order peak centre", limits, zero_distance,
          status);
  const std::string ratio_help[] = {"Ratio of reflected row-line peak intensities to those of the",
                                    "primary row-line peaks"};
  re_real("LEFT RIGHT INTENSITY RATIO", 0.0f, re_huge, ratio_help, limits, ratio, status);
  re_real("RADIAL STANDARD DEVIATION", 0.0f, re_huge,
          "Standard deviation of peaks in the radial direction", limits, sigma_radial, status);
  const std::string angular_help[] = {"Standard deviation of peaks in the angular direction",
                                      "(in degrees)"};
  re_real("ANGULAR STANDARD DEVIATION", 0.0f, re_huge, angular_help, limits, sigma_angular,
          status);
  if (status != st_good_value) return;
  if (!(distance > 0.0f) || !(c.x_pixel_size > 0.0f) || !(c.y_pixel_size > 0.0f))
    return st_set(vso_bad_xreal, position, status);

  rotation *= re_degree;
  sigma_angular *= re_degree;
  const float dx = (xc - x_beam) * c.x_pixel_size, dy = (yc - y_beam) * c.y_pixel_size;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float slant = std::sqrt(distance * distance + d * d);
  spacing = c.x_pixel_size * spacing / slant;
  zero_distance = c.x_pixel_size * zero_distance / slant;

  // The model places order k at s = k * spacing + zero distance, across
  // a = -s cos(rotation) and along b = atan(d / D) - s sin(rotation) from
  // the row-line centre, the row running outward from the symmetry centre
  // (+X for a centre on it); the intensities are measured there.
  const float ux = d > 0.0f ? dx / d : 1.0f, uy = d > 0.0f ? dy / d : 0.0f;
  const float elevation = std::atan(d / distance);
  const float cos_r = std::cos(rotation), sin_r = std::sin(rotation);
  for (int k = lowest; k <= highest; ++k) {
    const float s = static_cast<float>(k) * spacing + zero_distance;
    float x = 0.0f, y = 0.0f;
    vso_cal_projection(distance, c.x_pixel_size, c.y_pixel_size, x_beam, y_beam, ux, uy,
                       -s * cos_r, elevation - s * sin_r, x, y, status);
    if (status != st_good_value) return;
    const int i = static_cast<int>(std::floor(re_pixel(c.x_axis, c.xendelm, x, status)));
    const int j = static_cast<int>(std::floor(re_pixel(c.y_axis, c.yendelm, y, status)));
    const int x1 = std::max(1, i), x2 = std::min(c.xendelm, i + 2);
    const int y1 = std::max(1, j), y2 = std::min(c.yendelm, j + 2);
    float& intensity = r.intensities[k + max_order];
    if (x1 <= x2 && y1 <= y2) {
      // The mean over the peak's element and its neighbours of what is
      // left of the data once the features before were taken off.
      double sum = 0.0;
      for (int yy = y1; yy <= y2; ++yy)
        for (int xx = x1; xx <= x2; ++xx)
          sum += residual[static_cast<std::size_t>(yy - 1) * c.xmaxdat + (xx - 1)];
      intensity = static_cast<float>(sum / ((x2 - x1 + 1) * (y2 - y1 + 1)));
    } else {
      const std::string order = fio_field_i(k, 3);
      const std::string help[] = {"Centre of Peak order " + order + " is outside data region",
                                  " please input intensity"};
      const std::string errors[] = {limits};
      io_inpr(true, 0.0f, re_huge, true, "INTENSITY ORDER " + order, help, errors, intensity,
              status);
      if (status != st_good_value) return;
    }
  }
  r.lowest = lowest;
  r.highest = highest;
  r.x_centre = xc;
  r.y_centre = yc;
  r.rotation = rotation;
  r.spacing = spacing;
  r.zero_distance = zero_distance;
  r.ratio = ratio;
  r.sigma_radial = sigma_radial;
  r.sigma_angular = sigma_angular;
  for (int k = lowest; k <= highest; ++k) r.intensities[k + max_order] *= -1.0f;
  geometry.x_pixel_size = c.x_pixel_size;
  geometry.y_pixel_size = c.y_pixel_size;
  vso_rowline(geometry, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
              c.xendelm, c.yendelm, 1, max_order, lowest, highest, x_beam, y_beam, xc, yc,
              rotation, spacing, zero_distance, ratio, sigma_radial, sigma_angular,
              r.intensities.data(), c.x_axis, c.y_axis, residual, status);
  for (int k = lowest; k <= highest; ++k) r.intensities[k + max_order] *= -1.0f;
}
