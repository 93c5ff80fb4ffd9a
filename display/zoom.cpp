// ZOOM IN and FULL: the region of interest from clicked corners, and back.
#include "display/zoom.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "gui/coordinate_input.h"
#include "gui/region_input.h"
#include "maths/plane_geometry.h"
#include "plot/plot_settings.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Pixel number of a data coordinate over axis values 1..n: pixel i spans
// pixel coordinates i - 1 to i, a boundary belongs to the pixel above it.
int pixel_of(int dimension, int n, const float* axis, float coordinate, int& status) {
  float pixel = 0.0f;
  ma_dc2pixc(dimension, n, axis, coordinate, pixel, status);
  return static_cast<int>(pixel) + 1;
}

// Limits clipped to 1..size; limits both beyond one end give the two
// pixels at that end (a click just outside counts as one on the edge).
void clip(int size, int& start, int& end) {
  start = std::max(start, 1);
  end = std::min(end, size);
  if (start <= end) return;
  if (start > size) {
    start = std::max(size - 1, 1);
    end = size;
  } else {
    start = 1;
    end = std::min(2, size);
  }
}

}  // namespace

void vso_zoomin(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_ZOOMIN V0.7";
  VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  char line[96];

  if (c.xendelm != c.xstrelm && c.yendelm != c.ystrelm) {
    static const std::string help[4] = {"Click on two coordinates to define required",
                                        "zoom in region. Clicking just outside the",
                                        "image region is equivalent to clicking on",
                                        "the very edge."};
    int num = 2;
    float x[2] = {0, 0}, y[2] = {0, 0};
    gs_inps_fcoordinates(
        c, {.prompt = "CLICK ON OPPOSITE CORNERS OF NEW REGION", .help = help, .max_points = 2},
        num, x, y, status);
    if (status == st_escape_value) return st_def_system(status);
    if (status != st_good_value || num < 2) return;
    const int ix1 = pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x[0], status);
    const int ix2 = pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x[1], status);
    const int iy1 = pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y[0], status);
    const int iy2 = pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y[1], status);
    if (status != st_good_value) return;
    int xs = std::min(ix1, ix2), xe = std::max(ix1, ix2);
    int ys = std::min(iy1, iy2), ye = std::max(iy1, iy2);
    clip(c.xnumdat, xs, xe);
    clip(c.ynumdat, ys, ye);
    c.xstrelm = xs;
    c.xendelm = xe;
    c.ystrelm = ys;
    c.yendelm = ye;
    std::snprintf(line, sizeof line, "INFO: Zoom pixel region = (%6d, %6d) to (%6d, %6d)",
                  c.xstrelm, c.ystrelm, c.xendelm, c.yendelm);
    io_write(line, status);
    return;
  }

  gs_inp_xyregion(status);
  if (status == st_escape_value) return st_def_system(status);
  if (status != st_good_value) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_ddr(x1, y1, x2, y2, status);
  const bool along_x = c.xendelm != c.xstrelm;
  // Along the graph's x axis: X for a row, Y for a column.
  const int dimension = along_x ? c.xmaxdat : c.ymaxdat;
  const int end = along_x ? c.xendelm : c.yendelm;
  const int size = along_x ? c.xnumdat : c.ynumdat;
  const float* axis = along_x ? c.x_axis : c.y_axis;
  int first = pixel_of(dimension, end, axis, x1, status);
  int last = pixel_of(dimension, end, axis, x2, status);
  if (status != st_good_value) return;
  // Axis values that fall along the array give the limits reversed.
  if (first > last) std::swap(first, last);
  clip(size, first, last);
  (along_x ? c.xstrelm : c.ystrelm) = first;
  (along_x ? c.xendelm : c.yendelm) = last;
  std::snprintf(line, sizeof line, "INFO: Zoom pixel region = %6d: %6d", first, last);
  io_write(line, status);
}

void vso_full(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_FULL V0.3";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (c.xendelm < c.xstrelm) return st_set(vso_bad_xregion, position, status);
  if (c.yendelm < c.ystrelm) return st_set(vso_bad_yregion, position, status);
  const auto whole = [&c] {
    c.xstrelm = 1;
    c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
  };
  if (c.xendelm != c.xstrelm && c.yendelm != c.ystrelm) return whole();
  bool x_min = true, y_min = true, x_max = true, y_max = true;
  gs_inq_autoddr(x_min, y_min, x_max, y_max, status);
  if (status != st_good_value) return;
  if (x_min && y_min && y_max) return whole();
  gs_set_autoddr(true, true, true, true, status);
  if (c.xendelm == c.xstrelm && c.yendelm != c.ystrelm) {
    c.ystrelm = 1;
    c.yendelm = c.ynumdat;
  } else {
    c.xstrelm = 1;
    c.xendelm = c.xnumdat;
  }
}
