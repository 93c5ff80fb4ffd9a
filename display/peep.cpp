// "PEEP": pixels of the displayed region clicked one after another, each
// reported with its value, the means of its 3 x 3 and 5 x 5 neighbourhoods
// and the d-spacings of the first three orders at the clicked position.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "display/display_commands.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/kernel_state.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "maths/plane_geometry.h"
#include "plot/graphs.h"
#include "services/geometry_record.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The pixel of a data coordinate through the axis values 1..n. A click on
// the far edge names pixel n rather than one past the region, which may be
// past the array.
int pixel_of(int dimension, int n, const float* axis, float coordinate, int& status) {
  float pixel = 0.0f;
  ma_dc2pixc(dimension, n, axis, coordinate, pixel, status);
  if (!(pixel >= 0.0f)) return 1;
  if (pixel >= static_cast<float>(n)) return n;
  return static_cast<int>(pixel) + 1;
}

// Mean over the window of half-width `half` round (ix, iy), clipped at pixel
// 1 and at the region end; summed in single precision, X fastest.
float window_mean(const VsoDataSet& c, int ix, int iy, int half) {
  const int x1 = std::max(ix - half, 1), x2 = std::min(ix + half, c.xendelm);
  const int y1 = std::max(iy - half, 1), y2 = std::min(iy + half, c.yendelm);
  float sum = 0.0f;
  for (int y = y1; y <= y2; ++y) {
    const float* row = c.data + static_cast<std::size_t>(y - 1) * c.xmaxdat;
    for (int x = x1; x <= x2; ++x) sum += row[x - 1];
  }
  return sum / static_cast<float>((x2 - x1 + 1) * (y2 - y1 + 1));
}

std::string g12(float v) { return fio_field_g(v, 12, 5, false); }

}  // namespace

void vso_peep(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_PEEP V0.5";
  const VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;

  // With the graphics off there is nothing to draw on; the positions are
  // typed.
  if (dg_db_system.open == dg_state_open) {
    gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
            c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    gs_update(status);
  }

  // Without keys the d-spacings take 0.1 m and 1 Angstrom.
  VsoGeometry geometry;
  geometry.distance = 0.1f;
  geometry.wavelength = 1.0e-10f;
  vso_geometry_load(geometry, status);

  static const std::string help[1] = {"Click on pixel of interest"};
  while (status == st_good_value) {
    int given = 0;
    float x = 0.0f, y = 0.0f;
    gs_inp_coordinates(0.0f, 0.0f, 0.7071f, 0.1f, "CLICK ON IMAGE PIXEL", help, false, 1, given,
                       &x, &y, status);
    if (status != st_good_value || given < 1) return;

    io_write("Data coordinate = (" + g12(x) + "," + g12(y) + ")", status);
    const int ix = pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x, status);
    const int iy = pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y, status);
    io_write("Pixel = (" + fio_field_i(ix, 5) + "," + fio_field_i(iy, 5) + ")", status);
    const float value = c.data[static_cast<std::size_t>(iy - 1) * c.xmaxdat + (ix - 1)];
    io_write("Pixel intensity = " + g12(value), status);
    io_write("Average 3*3 intensity = " + g12(window_mean(c, ix, iy, 1)), status);
    io_write("Average 5*5 intensity = " + g12(window_mean(c, ix, iy, 2)), status);

    if (geometry.defined) {
      const float dx = (x - geometry.x_beam) * c.x_pixel_size;
      const float dy = (y - geometry.y_beam) * c.y_pixel_size;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float theta = 0.5f * std::atan(r / geometry.distance);
      const float d = geometry.wavelength / (2.0f * std::sin(theta));
      for (int order = 1; order <= 3; ++order) {
        const std::string label = "d spacing (order = " + std::to_string(order) + ") = ";
        // On the beam centre no order has a finite spacing.
        const float spacing = static_cast<float>(order) * d * 1.0e10f;
        io_write(std::isfinite(spacing)
                     ? label + fio_field_g(spacing, 10, 5, true) + " Angstroms"
                     : label + "(beam centre)",
                 status);
      }
    }
  }
}
