/*
 * Turns the rectangle over which a spline is valid, given in data coordinates, into whole pixel
 * numbers and intersects it with the region of interest. The calculation is kept apart from the
 * message, so a caller can have the clipped region silently and write the warning later or not at
 * all. The joint call runs the first, then writes the warning when the status is still good and
 * the region reached outside.
 */
#include "detector/spline/valid_region.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "maths/plane_geometry.h"
#include "services/number_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

std::string f8_2(float value) { return io_fixed_text(value, 8, 2); }

// The whole pixels below a pixel coordinate of an axis of n values; a
// coordinate that is not a number (axis values out of order) counts as 0.
int whole_pixels(float p, int n) {
  // The negated test sends NaN here along with negative coordinates, before a cast to int that
  // would be undefined for it.
  if (!(p >= 0.0f)) return 0;
  // The cap at n comes before the cast, which a huge coordinate would overflow. With n = 2048,
  // 2.9995 gives 3, 2.9 gives 2 and 5000.0 gives 2048.
  return static_cast<int>(std::min(p + 1.0e-3f, static_cast<float>(n)));
}

}  // namespace

void vso_spline_valid_limits(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                             const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                             int xendelm, int yendelm, int& xs, int& ys, int& xe, int& ye,
                             bool& beyond, int& status) {
  if (status != st_good_value) return;
  float px_min = 0.0f, px_max = 0.0f, py_min = 0.0f, py_max = 0.0f;
  ma_dc2pixc(xmaxdat, xendelm, x_axis, function.x_min, px_min, status);
  ma_dc2pixc(xmaxdat, xendelm, x_axis, function.x_max, px_max, status);
  ma_dc2pixc(ymaxdat, yendelm, y_axis, function.y_min, py_min, status);
  ma_dc2pixc(ymaxdat, yendelm, y_axis, function.y_max, py_max, status);
  if (status != st_good_value) return;
  // A valid region from pixel coordinate 2.0 to 10.0 gives first pixel 3, which covers 2 to 3, and
  // last pixel 10.
  const int first_x = whole_pixels(px_min, xendelm) + 1, last_x = whole_pixels(px_max, xendelm);
  const int first_y = whole_pixels(py_min, yendelm) + 1, last_y = whole_pixels(py_max, yendelm);
  beyond = xstrelm < first_x || ystrelm < first_y || xendelm > last_x || yendelm > last_y;
  xs = std::max(xstrelm, first_x);
  xe = std::min(xendelm, last_x);
  ys = std::max(ystrelm, first_y);
  ye = std::min(yendelm, last_y);
}

void vso_say_outside_valid(float x_min, float y_min, float x_max, float y_max, int& status) {
  io_write("WARNING: Active Data Region (ADR) extends outside valid region of", status);
  io_write("spline. Pixels outside the valid region will be ignored.", status);
  io_write("INFO: The valid region of the spline correction function is:", status);
  io_write("      (" + f8_2(x_min) + ", " + f8_2(y_min) + ") to (" + f8_2(x_max) + ", " +
               f8_2(y_max) + ")",
           status);
}

void vso_spline_valid_region(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                             const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                             int xendelm, int yendelm, int& xs, int& ys, int& xe, int& ye,
                             int& status) {
  bool beyond = false;
  vso_spline_valid_limits(function, xmaxdat, ymaxdat, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                          yendelm, xs, ys, xe, ye, beyond, status);
  if (status == st_good_value && beyond)
    vso_say_outside_valid(function.x_min, function.y_min, function.x_max, function.y_max, status);
}
