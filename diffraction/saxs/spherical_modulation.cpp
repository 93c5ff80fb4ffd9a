// The spherical modulation about a clicked meridian.
#include "diffraction/saxs/spherical_modulation.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "services/geometry_record.h"
#include "graphics/devices.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/messages.h"
#include "maths/region_check.h"
#include "plot/styled_shapes.h"
#include "services/row_blocks.h"
#include "services/status.h"

// Checks the arguments, then scales the region in place, row by row; a failed check leaves the
// data as they were. Elements are numbered from 1, and the beam centre is in the same pixel
// coordinates as the element centres.
void vso_cal_spherical_mod(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                           int yendelm, float x_beam, float y_beam, float meridian_angle,
                           float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_SPHERICAL_MOD V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  // An empty region leaves before the limit tests, so its bounds may lie outside the arrays
  // without raising an error.
  if (xendelm < xstrelm || yendelm < ystrelm) return;
  if (xstrelm < 1 || xendelm > xmaxdat) return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm > ymaxdat) return st_set(vso_bad_yregion, position, status);
  // sin(a - am) = (dy cos am - dx sin am) / |(dx, dy)|: no angle per pixel.
  const double cos_m = std::cos(static_cast<double>(meridian_angle));
  const double sin_m = std::sin(static_cast<double>(meridian_angle));
  const double at_centre = std::fabs(sin_m);
  const int block = row_block_rows(static_cast<std::size_t>(xendelm - xstrelm + 1) * 4);
  // The blocks share only constants, and each writes just its own rows y0 to y1, both included, so
  // no block depends on the result of another.
  for_row_blocks(ystrelm, yendelm, block, [&](int y0, int y1) {
    for (int j = y0; j <= y1; ++j) {
      const double dy = j - 0.5 - static_cast<double>(y_beam);
      float* row = data + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
      for (int i = xstrelm; i <= xendelm; ++i) {
        const double dx = i - 0.5 - static_cast<double>(x_beam);
        // On the beam centre the quotient below would be 0 / 0, so the factor is |sin(meridian)|,
        // as for an azimuth of 0: a meridian at 30 degrees gives 0.5.
        double factor = at_centre;
        // With the meridian at 0, an element at dx = 3, dy = 4 gets |4 x 1 - 3 x 0| / 5 = 0.8. The
        // absolute value treats both halves of the meridian line alike.
        if (std::fabs(dx) >= 1.0e-12 || std::fabs(dy) >= 1.0e-12)
          factor = std::fabs(dy * cos_m - dx * sin_m) / std::sqrt(dx * dx + dy * dy);
        row[i - 1] = static_cast<float>(row[i - 1] * factor);
      }
    }
  });
}

void vso_spherical_mod(int xmaxdat, int ymaxdat, const std::string& title,
                       const std::string& xlabel, const std::string& ylabel,
                       const std::string& zlabel, int, int, const float* x_axis,
                       const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                       float x_beam, float y_beam, float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_SPHERICAL_MOD V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  // Only a range that is not empty is tested. An empty one still goes through the prompt, and
  // vso_cal_spherical_mod then returns without touching the data.
  if (xendelm >= xstrelm && (xstrelm < 1 || xendelm > xmaxdat))
    return st_set(vso_bad_xregion, position, status);
  if (yendelm >= ystrelm && (ystrelm < 1 || yendelm > ymaxdat))
    return st_set(vso_bad_yregion, position, status);
  const bool window = dg_window_open();
  if (window) {
    gs_mark(x_beam, y_beam, 2.0f, status);
    dg_set_rubberband(1, 1, x_beam, y_beam, status);
  }
  static const std::string help[1] = {"Click on meridian"};
  int num = 1;
  float x = 0.0f, y = 0.0f;
  gs_inps_fcoordinates(false, true, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                       nullptr, x_axis, y_axis, title, xlabel, ylabel, zlabel,
                       "CLICK ON MERIDIAN", help, false, 1, num, &x, &y, status);
  if (status == st_escape_value || (status == st_good_value && num < 1)) {
    if (window) {
      // The status may hold the escape value here, so switching the rubber band off uses a status
      // of its own.
      int off = st_good_value;
      dg_set_rubberband(1, 0, 0.0f, 0.0f, off);
    }
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  if (window) {
    dg_set_rubberband(1, 0, 0.0f, 0.0f, status);
    gs_linestyle(1, 1.0f, 3, status);
    gs_line(x_beam, y_beam, x, y, status);
    gs_update(status);
  }
  // A point on the centre has no direction, and atan2(0, 0) would quietly give a meridian of 0.
  // Near 1000 adjacent floats are about 6e-5 apart, so there the test amounts to equality.
  if (std::fabs(x - x_beam) < 1.0e-12f && std::fabs(y - y_beam) < 1.0e-12f) {
    static const std::string warning[1] = {"Meridian point must not be on beam centre"};
    gs_fwarning(warning, status);
    return;
  }
  // Radians from the X direction: a click at the same x and a larger y than the beam centre is
  // printed as 90 degrees.
  const float meridian = std::atan2(y - y_beam, x - x_beam);
  char line[64];
  std::snprintf(line, sizeof line, "Meridian angle (degrees) = %12.5f",
                static_cast<double>(meridian * 180.0f / vso_pi));
  ma_write_stdout(line);
  vso_cal_spherical_mod(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, x_beam, y_beam,
                        meridian, data, status);
}
