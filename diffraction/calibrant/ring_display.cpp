/*
 * Converts ring shapes and found points from metres to pixel coordinates and passes them to the
 * drawing calls. Neither function keeps state, and both return at once on a bad status. Clipping
 * is switched on for one ellipse and off again after it.
 */
#include "diffraction/calibrant/ring_display.h"

#include <cmath>
#include <cstddef>

#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"

void vso_ellipse(float x_pixel_size, float y_pixel_size, float x_centre, float y_centre,
                 float radius_1, float radius_2, float angle, int colour, int& status) {
  if (st_bad("Subroutine VSO_ELLIPSE V0.4", status)) return;
  const float xc = x_centre / x_pixel_size;
  const float yc = y_centre / y_pixel_size;
  // Each semi-axis is scaled as a vector, because unequal pixel sizes turn it as well as stretch
  // it. A 0.01 m axis at 45 degrees with pixels of 0.0001 by 0.0002 m becomes (70.7, 35.4), drawn
  // 79.1 pixels long at 26.6 degrees.
  const float ax = radius_1 * std::cos(angle) / x_pixel_size;
  const float ay = radius_1 * std::sin(angle) / y_pixel_size;
  const float rotation = std::atan2(ay, ax);
  const float length_1 = std::hypot(ax, ay);
  const float bx = radius_2 * std::cos(angle + 1.5707963f) / x_pixel_size;
  const float by = radius_2 * std::sin(angle + 1.5707963f) / y_pixel_size;
  const float length_2 = std::hypot(bx, by);
  gs_linestyle(1, 1.0f, colour, status);
  // Rings reach beyond the image: they are cut at the displayed data range.
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  gs_inq_dddr(x1, y1, x2, y2, status);
  // An empty or reversed range leaves the ellipse unclipped.
  const bool clip = x1 < x2 && y1 < y2;
  if (clip) {
    dg_clipwindow(x1, y1, x2, y2, status);
    dg_clip(true, status);
  }
  gs_rellipse(xc, yc, length_1, length_2, rotation, true, false, 199, status);
  if (clip) dg_clip(false, status);
}

void vso_tiltdisplay(float x_pixel_size, float y_pixel_size, int max_points, int max_rings,
                     int num_rings, const int* counts, const float* x, const float* y,
                     int& status) {
  constexpr const char* position = "Subroutine VSO_TILTDISPLAY V0.3";
  if (st_bad(position, status)) return;
  if (max_points < 1) return st_set(vso_bad_xdim, position, status);
  if (max_rings < 1) return st_set(vso_bad_ydim, position, status);
  if (num_rings < 1 || num_rings > max_rings) return st_set(vso_bad_yregion, position, status);
  for (int r = 0; r < num_rings; ++r) {
    const std::size_t column = static_cast<std::size_t>(r) * static_cast<std::size_t>(max_points);
    // Each ring has a column of max_points entries; a larger count is cut so that it does not run
    // into the next ring.
    for (int p = 0; p < counts[r] && p < max_points; ++p)
      gs_mark(x[column + p] / x_pixel_size, y[column + p] / y_pixel_size, 1.0f, status);
  }
  gs_update(status);
}
