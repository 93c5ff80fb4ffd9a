// The colour bar under an image and its recorded page rectangle.
#include "plot/colour_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/transform.h"
#include "plot/axes.h"
#include "plot/graph_texts.h"
#include "plot/gs_codes.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Draws the image colour indices as a strip below the graph, with a linear or logarithmic axis
// along it, and remembers where the strip lies. gs_lutscale saves the range and page positions,
// widens the limits through gs_cal_usablerange, draws under a transform of its own and then puts
// the saved values back. Its last step passes the rectangle to gs_set_dlutpc, which keeps it in
// gs_dlutpc for gs_inq_dlutpc to read. The starting rectangle runs backwards, which is accepted
// only while drawn is false.
struct GsDlutpc {
  bool drawn = false;
  float x1 = 1.0f, y1 = 1.0f, x2 = -1.0f, y2 = -1.0f;
};
GsDlutpc gs_dlutpc;

// The bar lies 0.1 to 0.125 below the wanted frame, as wide as it.
constexpr float bar_top_gap = 0.1f, bar_bottom_gap = 0.125f;

}  // namespace

void gs_cal_usablerange(bool logarithmic, float& minimum, float& maximum) {
  if (logarithmic) {
    // Written as a negated test so that a NaN maximum takes this branch too.
    if (!(maximum > 0.0f)) {
      minimum = 1.0e-10f;
      maximum = 1.0e-9f;
    } else if (minimum >= 1.0e-5f) {
      if (minimum == maximum) {
        minimum *= 0.5f;
        maximum *= 2.0f;
      }
    } else {
      struct Step {
        float above, lower;
      };
      static constexpr Step steps[] = {{10000.0f, 0.1f}, {1000.0f, 0.01f}, {100.0f, 0.001f},
                                       {10.0f, 1.0e-4f}, {1.0f, 1.0e-5f},   {0.1f, 1.0e-6f},
                                       {0.01f, 1.0e-7f}};
      // The steps run downwards and the first limit strictly exceeded wins: a maximum of 500
      // passes 100 and gives 0.001, exactly 10000 gives 0.01, and 0.005 passes none and keeps
      // 5e-7.
      minimum = maximum / 10000.0f;
      for (const Step& s : steps)
        if (maximum > s.above) {
          minimum = s.lower;
          break;
        }
    }
    return;
  }
  if (minimum != maximum) return;
  // A constant image of either sign keeps a range that rises.
  if (minimum == 0.0f) {
    minimum = -0.1f;
    maximum = 0.1f;
  } else {
    // Limits of -5 and -5 become -5.5 and -4.5; without fabs the spread would be negative and the
    // two would change places.
    const float spread = 0.1f * std::fabs(minimum);
    minimum -= spread;
    maximum += spread;
  }
}

void gs_set_dlutpc(bool drawn, float x1, float y1, float x2, float y2, int& status) {
  constexpr const char* position = "Subroutine GS_SET_DLUTPC V0.1";
  if (st_bad(position, status)) return;
  // Both checks come before the assignment, so a refused rectangle leaves the last one standing.
  if (drawn && x1 > x2) return st_set(gs_bad_x_order, position, status);
  if (drawn && y1 > y2) return st_set(gs_bad_y_order, position, status);
  gs_dlutpc = {drawn, x1, y1, x2, y2};
}

void gs_inq_dlutpc(bool& drawn, float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_DLUTPC V0.1", status)) return;
  drawn = gs_dlutpc.drawn;
  x1 = gs_dlutpc.x1;
  y1 = gs_dlutpc.y1;
  x2 = gs_dlutpc.x2;
  y2 = gs_dlutpc.y2;
}

void gs_lutscale(float minimum, float maximum, bool, std::string_view zlabel, int& status) {
  constexpr const char* position = "Subroutine GS_LUTSCALE V0.8";
  if (st_bad(position, status)) return;
  if (minimum > maximum) {
    char line[96];
    std::snprintf(line, sizeof line, "ERROR: z_min, z_max = %g %g", static_cast<double>(minimum),
                  static_cast<double>(maximum));
    io_write(line, status);
    return st_set(gs_bad_x_order, position, status);
  }
  bool draw = true, second = false;
  gs_inq_lut(draw, second, status);
  if (!draw || status != st_good_value) return;

  float dx1 = 0, dy1 = 0, dx2 = 1, dy2 = 1;
  gs_inq_dddr(dx1, dy1, dx2, dy2, status);
  float gx1 = 0, gy1 = 0, gx2 = 1, gy2 = 1;
  gs_inq_dgpp(gx1, gy1, gx2, gy2, status);
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_gpp(px1, py1, px2, py2, status);
  // No drawing state has been set yet, so this return needs no restoring; a return further down
  // would skip it.
  if (status != st_good_value) return;
  const float bx1 = px1, bx2 = px2, bottom = py1 - bar_bottom_gap, top = py1 - bar_top_gap;

  bool logarithmic = false;
  dg_inq_logzscaling(logarithmic, status);
  float dmin = minimum, dmax = maximum;
  gs_cal_usablerange(logarithmic, dmin, dmax);

  // In y the bar's data coordinates are page coordinates.
  gs_set_dddr(dmin, 0.0f, dmax, 1.0f, status);
  gs_set_dgpp(bx1, bottom, bx2, top, status);
  dg_datawindow(dmin, 0.0f, dmax, 1.0f, status);
  dg_viewport(bx1, 0.0f, bx2, 1.0f, status);

  int first = 0, last = 0;
  dg_inq_imagerange(first, last, status);
  std::array<int, 256> indices{};
  // Indices 16 to 255 give 240 cells; the limits keep n within the array, and at one cell when the
  // range is empty.
  const int n = std::max(1, std::min(256, last - first + 1));
  for (int i = 0; i < n; ++i) indices[static_cast<std::size_t>(i)] = first + i;
  dg_cellarray(dmin, bottom, dmax, top, 256, 1, 1, 1, n, 1, indices.data(), status);

  int type = 1, colour = 1, small_ticks = 0;
  float width = 1, large = 0, small = 0;
  gs_inq_vaxesstyle(type, width, colour, large, small, small_ticks, status);
  gs_linestyle(type, width, colour, status);
  gs_line(dmin, bottom, dmin, top, status);
  gs_line(dmax, bottom, dmax, top, status);

  if (!logarithmic) {
    float tick_first = 0, interval = 1;
    int number = 0;
    gs_cal_ticks(dmin, dmax, tick_first, interval, number, status);
    gs_linaxis(true, dmin, dmax, bottom, tick_first, interval, number, true, true, true, true,
               status);
    gs_linaxis(true, dmin, dmax, top, tick_first, interval, number, true, false, false, false,
               status);
  } else {
    // gs_cal_usablerange has left both limits positive, so the logarithms exist. The window
    // changes to decades on the same page edges: 0.01 to 100 becomes -2 to 2, which puts 1 at the
    // middle of the bar.
    const float lmin = std::log10(dmin), lmax = std::log10(dmax);
    dg_datawindow(lmin, 0.0f, lmax, 1.0f, status);
    gs_alogaxis(true, 2, lmin, lmax, bottom, true, true, true, true, status);
    gs_alogaxis(true, 2, lmin, lmax, top, true, false, false, false, status);
    dg_datawindow(dmin, 0.0f, dmax, 1.0f, status);
  }
  dg_viewport(bx1, bottom, bx2, top, status);
  gs_xlabel(zlabel, status);

  // The image's range, page position and transform come back on every
  // path, so that a failure here leaves no bar coordinates behind.
  int restore = st_good_value;
  gs_set_dddr(dx1, dy1, dx2, dy2, restore);
  gs_set_dgpp(gx1, gy1, gx2, gy2, restore);
  if (dx1 < dx2 && dy1 < dy2) dg_datawindow(dx1, dy1, dx2, dy2, restore);
  dg_viewport(gx1, gy1, gx2, gy2, restore);
  // This takes status again, not restore, so a bar that failed part-way is not recorded.
  gs_set_dlutpc(true, bx1, bottom, bx2, top, status);
}
