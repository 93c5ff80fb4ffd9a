// Region input: the keyboard dialogue for an image region, the un-zoom
// step, the two-click range of an x/y graph, the clicked-value box, and
// the nearest element of an axis.
#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/number_to_text.h"
#include "services/prompts.h"
#include "services/status.h"

// Turns typed axis values and mouse clicks into the limits of the next display. An image region is
// held as element numbers counted from 1, passed in and out through the callers' arguments and
// left alone when input fails. A graph region is a data range in the plot settings, switched
// between automatic and fixed here. The dialogue maps each entered value to an element with the
// nearest-element search; the caller redraws afterwards.
void gs_cal_wctopix(int n, const float* values, float coordinate, int& element, int& status) {
  if (st_bad("Subroutine GS_CAL_WCTOPIX V0.1", status)) return;
  if (n <= 1 || coordinate <= values[0]) {
    element = 1;
    return;
  }
  // Stops at the first element not below the coordinate, or at n, then steps back if the lower
  // neighbour is nearer. On an axis 10, 20, 30 the coordinate 24 stops at element 3, and 24 < 25
  // steps back to 2; 25 stays at 3.
  int i = 2;
  while (i < n && values[i - 1] < coordinate) ++i;
  if (coordinate < (values[i - 2] + values[i - 1]) * 0.5f) --i;
  element = i;
}

void gs_inp_2dregion(int, int xnumdat, const float* x_axis, int, int ynumdat, const float* y_axis,
                     int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, int& status) {
  if (st_bad("Subroutine GS_INP_2DREGION V0.3", status)) return;
  struct Limits {
    float lower, upper, start, end;
  };
  // Entry is allowed half a step beyond the end elements: an axis 10, 20, 30 takes 5 to 35. The
  // old region is clamped to the axis before it supplies the defaults.
  const auto limits = [](int n, const float* v, int start, int end) {
    if (n <= 1) return Limits{v[0], v[0], v[0], v[0]};
    return Limits{v[0] - 0.5f * (v[1] - v[0]), v[n - 1] + 0.5f * (v[n - 1] - v[n - 2]),
                  v[std::clamp(start, 1, n) - 1], v[std::clamp(end, 1, n) - 1]};
  };
  const Limits lx = limits(xnumdat, x_axis, xstrelm, xendelm);
  const Limits ly = limits(ynumdat, y_axis, ystrelm, yendelm);
  static const std::string error[1] = {"Enter a valid real number"};
  static const std::string x_min_help[1] = {"Enter minimum X-value for displayed region"};
  static const std::string y_min_help[1] = {"Enter minimum Y-value for displayed region"};
  static const std::string x_max_help[1] = {"Enter maximum X-value for displayed region"};
  static const std::string y_max_help[1] = {"Enter maximum Y-value for displayed region"};
  float x_min = lx.start, y_min = ly.start, x_max = lx.end, y_max = ly.end;
  io_inpr(true, lx.lower, lx.upper, true, "X-MINIMUM VALUE", x_min_help, error, x_min, status);
  io_inpr(true, ly.lower, ly.upper, true, "Y-MINIMUM VALUE", y_min_help, error, y_min, status);
  // A default below the new minimum would be refused; the minimum is
  // offered then.
  x_max = std::max(x_max, x_min);
  y_max = std::max(y_max, y_min);
  // The minimum just entered is the lower bound here, so the end element cannot fall before the
  // start element.
  io_inpr(true, x_min, lx.upper, true, "X-MAXIMUM VALUE", x_max_help, error, x_max, status);
  io_inpr(true, y_min, ly.upper, true, "Y-MAXIMUM VALUE", y_max_help, error, y_max, status);
  if (status != st_good_value) return;
  const int nx = std::max(xnumdat, 1), ny = std::max(ynumdat, 1);
  gs_cal_wctopix(nx, x_axis, x_min, xstrelm, status);
  gs_cal_wctopix(nx, x_axis, x_max, xendelm, status);
  gs_cal_wctopix(ny, y_axis, y_min, ystrelm, status);
  gs_cal_wctopix(ny, y_axis, y_max, yendelm, status);
}

void gs_inp_unzoom(int x_max, int y_max, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                   int& status) {
  constexpr const char* position = "Subroutine GS_INP_UNZOOM V0.3";
  if (st_bad(position, status)) return;
  if (x_max < 1) return st_set(vso_bad_xdim, position, status);
  if (y_max < 1) return st_set(vso_bad_ydim, position, status);
  if (xendelm > x_max || xendelm < xstrelm)
    return st_set(vso_bad_xregion, position, status);
  if (yendelm > y_max || yendelm < ystrelm)
    return st_set(vso_bad_yregion, position, status);
  if (xstrelm == xendelm || ystrelm == yendelm) {
    bool x_min_auto = true, y_min_auto = true, x_max_auto = true, y_max_auto = true;
    gs_inq_autoddr(x_min_auto, y_min_auto, x_max_auto, y_max_auto, status);
    if (!(x_min_auto && y_min_auto && y_max_auto)) {
      // For a graph this is the whole step: the element limits stay as they are until a later call
      // widens them.
      gs_set_autoddr(true, true, true, true, status);
      return;
    }
  }
  // Elements 201 to 400 give dx = 100 and become 101 to 500; 10 to 20 would give 5, so 50 is used
  // and they become 1 to 70. Each side is cut at its own limit, and what is cut off is not added
  // to the other side.
  const int dx = std::max((xendelm - xstrelm + 1) / 2, 50);
  const int dy = std::max((yendelm - ystrelm + 1) / 2, 50);
  xstrelm = std::max(xstrelm - dx, 1);
  xendelm = std::min(xendelm + dx, x_max);
  ystrelm = std::max(ystrelm - dy, 1);
  yendelm = std::min(yendelm + dy, y_max);
}

namespace {

// Equal limits opened a little, so that the range has an extent.
void opened(float& low, float& high) {
  if (low != high) return;
  // The factors swap for negative values, where multiplying by 1.01 moves down: 2 opens to 1.98
  // and 2.02, -5 to -5.05 and -4.95. Zero is unchanged by either factor and is left to the fixed
  // 0.01 below.
  if (low > 0.0f) {
    low *= 0.99f;
    high *= 1.01f;
  } else {
    low *= 1.01f;
    high *= 0.99f;
  }
  if (low == high) {
    low -= 0.01f;
    high += 0.01f;
  }
}

}  // namespace

void gs_inp_xyregion(int& status) {
  if (st_bad("Subroutine GS_INP_XYREGION V0.2", status)) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  static const std::string help[1] = {"Click on 2 X/Y coordinates, to define new region"};
  int num_points = 2;
  float x[2] = {0, 0}, y[2] = {0, 0};
  gs_inp_coordinates(x1, y1, x2, y2, "CLICK ON OPPOSITE CORNERS OF NEW REGION", help, false, 2,
                     num_points, x, y, status);
  if (status != st_good_value || num_points < 2) return;
  float rx1 = std::min(x[0], x[1]), rx2 = std::max(x[0], x[1]);
  float ry1 = std::min(y[0], y[1]), ry2 = std::max(y[0], y[1]);
  opened(rx1, rx2);
  opened(ry1, ry2);
  bool x_linear = true, y_linear = true;
  gs_inq_dataloglin(x_linear, y_linear, status);
  // On a logarithmic axis the clicks are exponents, so equal clicks had to be opened before this
  // conversion to data values.
  if (!x_linear) {
    rx1 = std::pow(10.0f, rx1);
    rx2 = std::pow(10.0f, rx2);
  }
  if (!y_linear) {
    // The two floors differ so that a range lying wholly below them still has an extent: exponents
    // -35 and -33 become -31 and -29. The results also stay above zero in single precision.
    ry1 = std::pow(10.0f, std::max(ry1, -31.0f));
    ry2 = std::pow(10.0f, std::max(ry2, -29.0f));
  }
  gs_set_autoddr(false, false, false, false, status);
  gs_set_ddr(rx1, ry1, rx2, ry2, status);
}

void gs_xyclick(float x, float y, int& status) {
  if (st_bad("Subroutine GS_XYCLICK V0.2", status)) return;
  float mx1 = 0, my1 = 0, mx2 = 0, top = 1;
  gs_inq_message(mx1, my1, mx2, top, status);
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1, px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  gs_inq_dgpp(px1, py1, px2, py2, status);
  // With window and viewport both 0 to 1, the box and its text are placed in page fractions,
  // hanging from the top of the message region.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_fillstyle(1, 2, status);
  gs_rectangle(0.0f, top - 0.05f, 0.12f, top, false, true, status);
  gs_textstyle(1, 5, 0.018f, 1.0f, 0.0f, 0, 0, 0, 0.0f, 1.0f, status);
  dg_text(0.0f, top - 0.02f, " X = " + io_rtoc(x), status);
  dg_text(0.0f, top - 0.04f, " Y = " + io_rtoc(y), status);
  gs_update(status);
  if (wx1 < wx2 && wy1 < wy2) {
    // A separate status is used, so that an error while drawing does not keep the graph's own
    // window and viewport from coming back.
    int put_back = st_good_value;
    dg_datawindow(wx1, wy1, wx2, wy2, put_back);
    dg_viewport(px1, py1, px2, py2, put_back);
  }
}
