// x/y graphs of several curves with error boxes, their range and key.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "plot/annotations.h"
#include "plot/axes.h"
#include "plot/background.h"
#include "plot/curve_styles.h"
#include "plot/curves.h"
#include "plot/graph_texts.h"
#include "plot/graphs.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Smallest value whose logarithm is taken: zero and negative data come out as -30 instead of an
// infinity or a NaN.
constexpr float log_floor = 1.0e-30f;
// Passed to both smooth-line methods, so the two share one setting.
constexpr int curve_sub_points = 20;

float log_of(float v) { return std::log10(std::max(v, log_floor)); }

// Curve numbers start at 1 and wrap round the styles, so curve gs_max_curves + 1 is drawn in style
// 1 again.
int style_of(int curve) { return (curve - 1) % gs_max_curves + 1; }

// Turns 1-based curve and element numbers into an index, the elements of one curve lying together:
// with maxdat 100, element 3 of curve 2 is at 102. The factors are widened before the product, so
// a large table does not overflow an int.
std::size_t at(int maxdat, int curve, int element) {
  return static_cast<std::size_t>(curve - 1) * static_cast<std::size_t>(maxdat) +
         static_cast<std::size_t>(element - 1);
}

// Every curve's element range inside 1..maxdat, start not after end.
bool curves_ok(int maxdat, int ncurves, const int* str, const int* end) {
  // No curves at all passes, but a curve with an empty range does not, so code after this check
  // can count on at least one point per curve.
  for (int c = 0; c < ncurves; ++c)
    if (str[c] < 1 || end[c] > maxdat || str[c] > end[c]) return false;
  return true;
}

// Widens a side pair of no extent that no automatic side could take: the
// kernel cannot map a window of no width.
void widen(float& low, float& high) {
  if (low < high) return;
  // The step grows with the value, because a fixed 0.01 would be lost in float rounding at large
  // values: 5 to 5 becomes 4.95 to 5.05, and 0 to 0 becomes -0.01 to 0.01.
  const float d = std::max(0.01f, 0.01f * std::fabs(low));
  low -= d;
  high += d;
}

// Smallest and largest of one coordinate over every point, with the error
// boxes when they are on; false when there are no points.
bool extent(int maxdat, int ncurves, const int* str, const int* end, const float* v,
            const float* low, const float* high, bool errors, float& smallest, float& largest) {
  bool any = false;
  // The start values lie far out on the opposite sides, so the first ordinary point replaces both.
  smallest = 1.7e38f;
  largest = -1.7e38f;
  for (int c = 1; c <= ncurves; ++c)
    for (int i = str[c - 1]; i <= end[c - 1]; ++i) {
      const std::size_t k = at(maxdat, c, i);
      // The error arrays hold distances from the value, not end points, and are not read when
      // errors is false.
      const float lo = errors ? v[k] - low[k] : v[k];
      const float hi = errors ? v[k] + high[k] : v[k];
      smallest = std::min(smallest, lo);
      largest = std::max(largest, hi);
      any = true;
    }
  return any;
}

// The range of the graph; ncurves may be 0 here, when no data decides an
// automatic side and the wanted value stands.
void graph_range(int maxdat, int ncurves, const int* str, const int* end, const float* x,
                 const float* y, const float* xlow, const float* xhigh, const float* ylow,
                 const float* yhigh, int& status) {
  // Starts from the wanted range, replaces the automatic sides by the data extent, repairs a range
  // that is too narrow or reversed, and gives the result to the kernel. gs_xyegraph passes its
  // work arrays, so for a logarithmic axis the values here are already logarithms.
  bool auto_x1 = true, auto_y1 = true, auto_x2 = true, auto_y2 = true;
  gs_inq_autoddr(auto_x1, auto_y1, auto_x2, auto_y2, status);
  bool x_errors = false, y_errors = false;
  gs_inq_errorbars(x_errors, y_errors, status);
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  gs_inq_ddr(x1, y1, x2, y2, status);
  // A failed inquiry leaves the stored range and the kernel's windows as they were.
  if (status != st_good_value) return;

  // With both sides fixed the data are not scanned. With one automatic side they are, and the
  // fixed side keeps its value.
  const auto automatic = [&](bool low_side, bool high_side, const float* v, const float* lo,
                             const float* hi, bool errors, float& a, float& b) {
    if (!low_side && !high_side) return;
    float smallest = 0, largest = 0;
    if (!extent(maxdat, ncurves, str, end, v, lo, hi, errors, smallest, largest)) return;
    // Five percent of the full data extent: data from 0 to 10 give -0.5 to 10.5 when both sides
    // are automatic.
    const float margin = 0.05f * (largest - smallest);
    if (low_side) a = smallest - margin;
    if (high_side) b = largest + margin;
  };
  automatic(auto_x1, auto_x2, x, xlow, xhigh, x_errors, x1, x2);
  automatic(auto_y1, auto_y2, y, ylow, yhigh, y_errors, y1, y2);
  const auto narrow = [](bool low_side, bool high_side, float& a, float& b) {
    // Equal data have no extent and so no margin: a single value 3 gives 3 to 3, which becomes
    // 2.99 to 3.01 with both sides automatic. A fixed side does not move here.
    if (b - a > 1.0e-5f) return;
    if (low_side) a -= 0.01f;
    if (high_side) b += 0.01f;
  };
  narrow(auto_x1, auto_x2, x1, x2);
  narrow(auto_y1, auto_y2, y1, y2);

  if (auto_x1 || auto_y1 || auto_x2 || auto_y2) {
    const auto correct = [&](bool low_side, float& a, float& b, const char* what) {
      if (a < b) return;
      // The side taken from the data stands and the other gives way: a low side of 50 against a
      // fixed maximum of 10 moves the maximum to 1050.
      if (low_side) {
        io_write("WARNING: The minimum data value is greater than the user input maximum", status);
        b = a + 1000.0f;
      } else {
        io_write("WARNING: The maximum data value is less than the user input minimum", status);
        a = b - 1000.0f;
      }
      io_write(what, status);
    };
    correct(auto_x1, x1, x2, "         X-value");
    correct(auto_y1, y1, y2, "         Y-value");
    // The stored range now holds the computed sides. When an axis is logarithmic, gs_xyegraph puts
    // the caller's range back at its end.
    gs_set_ddr(x1, y1, x2, y2, status);
  } else {
    // A wholly fixed range is widened for the kernel alone; the stored setting stays as the caller
    // gave it.
    widen(x1, x2);
    widen(y1, y2);
  }
  dg_datawindow(x1, y1, x2, y2, status);
  dg_clipwindow(x1, y1, x2, y2, status);
}

}  // namespace

// Copies the used elements from the caller's arrays, spaced maxdat apart per curve, into work
// arrays spaced maxend apart, taking logarithms on the way where an axis needs them. The work
// arrays must hold maxend * ncurves cells and maxend must not be below the largest end. Cells
// before a curve's start are not written, nor are the error arrays of a coordinate whose flag is
// off.
void gs_subxyegraph(int maxdat, int, int ncurves, const int* str, const int* end, const float* x,
                    const float* y, const float* xlow, const float* xhigh, const float* ylow,
                    const float* yhigh, int maxend, float* work_x, float* work_y,
                    float* work_xlow, float* work_xhigh, float* work_ylow, float* work_yhigh,
                    int& status) {
  bool x_linear = true, y_linear = true, x_errors = false, y_errors = false;
  gs_inq_dataloglin(x_linear, y_linear, status);
  gs_inq_errorbars(x_errors, y_errors, status);
  if (status != st_good_value) return;
  // One coordinate of one curve: copied, or its logarithm with the errors
  // as distances in logarithms.
  const auto fill = [&](bool linear, bool errors, const float* v, const float* lo,
                        const float* hi, float* wv, float* wlo, float* whi, int c) {
    for (int i = str[c - 1]; i <= end[c - 1]; ++i) {
      // Source and target have different spacing: with maxdat 100 and maxend 7, the first element
      // of curve 2 goes from index 100 to index 7.
      const std::size_t k = at(maxdat, c, i), w = at(maxend, c, i);
      if (linear) {
        wv[w] = v[k];
        if (errors) {
          wlo[w] = lo[k];
          whi[w] = hi[k];
        }
      } else {
        const float l = log_of(v[k]);
        wv[w] = l;
        if (errors) {
          // The distances become unequal in logarithms and are worked out from the end points:
          // value 100 with errors 90 and 900 gives 2 with distances 1 and 1. An error as large as
          // the value puts the lower end at the floor of -30.
          wlo[w] = l - log_of(v[k] - lo[k]);
          whi[w] = log_of(v[k] + hi[k]) - l;
        }
      }
    }
  };
  for (int c = 1; c <= ncurves; ++c) {
    fill(x_linear, x_errors, x, xlow, xhigh, work_x, work_xlow, work_xhigh, c);
    fill(y_linear, y_errors, y, ylow, yhigh, work_y, work_ylow, work_yhigh, c);
  }
}

// Works out and sets the range without drawing. The caller's arrays go to graph_range as they are,
// so no logarithms are taken here.
void gs_cal_ddr(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                const float* x, const float* y, const float* xlow, const float* xhigh,
                const float* ylow, const float* yhigh, int& status) {
  constexpr const char* position = "Subroutine GS_CAL_DDR V0.3";
  if (st_bad(position, status)) return;
  if (maxdat < 1 || maxcurves < 1) return st_set(gs_bad_size, position, status);
  if (ncurves < 0 || ncurves > maxcurves) return st_set(gs_bad_y_order, position, status);
  if (!curves_ok(maxdat, ncurves, str, end)) return st_set(gs_bad_count, position, status);
  graph_range(maxdat, ncurves, str, end, x, y, xlow, xhigh, ylow, yhigh, status);
}

// Draws one curve as line, then markers, then error boxes, according to its style. The pointers
// are to the curve's own first element, and str and end count from 1 within it; they are not
// checked here, so the caller must have done so.
void gs_xycurve(int maxdat, int str, int end, const float* x, const float* y, const float* xlow,
                const float* xhigh, const float* ylow, const float* yhigh, int style,
                int& status) {
  constexpr const char* position = "Subroutine GS_XYCURVE V0.2";
  if (st_bad(position, status)) return;
  if (maxdat < 1) return st_set(gs_bad_size, position, status);
  bool line = true, markers = false, errors = false;
  gs_inq_curvestyle(style, line, markers, errors, status);
  if (status != st_good_value) return;
  if (line) {
    int type = 1, colour = 1, interpolation = 0;
    float width = 1;
    bool closed = false;
    gs_inq_curveline(style, type, colour, width, closed, interpolation, status);
    gs_linestyle(type, width, colour, status);
    // One point makes no line, so a marker stands for it, unless the marker step below draws it
    // anyway.
    if (str == end) {
      if (!markers) gs_markers(maxdat, str, end, x, y, style, status);
    } else if (interpolation == 0) {
      // The pointers move to the first used element: str 3 and end 7 draw five points from x[2]
      // on.
      dg_polyline(end - str + 1, x + (str - 1), y + (str - 1), status);
      // Straight lines need the closing stroke drawn separately; the two smooth methods are given
      // the closed flag instead.
      if (closed) gs_line(x[str - 1], y[str - 1], x[end - 1], y[end - 1], status);
    } else if (interpolation == 1) {
      gs_csline(maxdat, x, y, str, end, closed, curve_sub_points, status);
    } else if (interpolation == 2) {
      gs_pmline(maxdat, x, y, str, end, closed, curve_sub_points, status);
    }
  }
  if (markers) gs_markers(maxdat, str, end, x, y, style, status);
  if (errors) {
    bool x_errors = false, y_errors = false;
    // Error boxes need two switches: the flag in the curve's style and the graph-wide flag of the
    // coordinate. gs_xygraph relies on the second to keep the error arrays unused.
    gs_inq_errorbars(x_errors, y_errors, status);
    int box = 0, type = 1, colour = 1;
    float width = 1;
    gs_inq_curveerrors(style, box, type, colour, width, status);
    if (x_errors || y_errors) {
      // Set again because the curve's own line style may still be in force from above.
      gs_linestyle(type, width, colour, status);
      gs_xyerrorbars(maxdat, str, end, x, y, xlow, xhigh, ylow, yhigh, x_errors, y_errors, box,
                     status);
    }
  }
}

// Draws curves 1 to ncurves in order and stops at the first failure; with no curves it draws
// nothing.
void gs_xycurves(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                 const float* x, const float* y, const float* xlow, const float* xhigh,
                 const float* ylow, const float* yhigh, int& status) {
  constexpr const char* position = "Subroutine GS_XYCURVES V0.1";
  if (st_bad(position, status)) return;
  if (maxdat < 1) return st_set(gs_bad_size, position, status);
  if (maxcurves < 1) return st_set(gs_bad_size + 1, position, status);
  for (int c = 1; c <= ncurves && status == st_good_value; ++c) {
    // Offset of the curve's first element, so gs_xycurve sees an array that starts with this
    // curve: with maxdat 100, curve 3 starts at 200.
    const std::size_t k = at(maxdat, c, 1);
    gs_xycurve(maxdat, str[c - 1], end[c - 1], x + k, y + k, xlow + k, xhigh + k, ylow + k,
               yhigh + k, style_of(c), status);
  }
}

// Draws a sample of each curve style at the left of the key box and its label at the right,
// working in page coordinates, then returns to the graph's window and viewport.
void gs_key(int ncurves, int& status) {
  if (st_bad("Subroutine GS_KEY: V0.1", status)) return;
  bool output = false, frame = false;
  float kx1 = 0, ky1 = 0, kx2 = 1, ky2 = 1;
  gs_inq_key(output, kx1, ky1, kx2, ky2, frame, status);
  if (!output || status != st_good_value || ncurves < 1) return;
  // A key shows one row per curve style.
  const int n = std::min(ncurves, gs_max_curves);
  // The graph's mapping is kept because the calls that follow the key in gs_xyegraph still need
  // it.
  float window[4], viewport[4];
  dg_inq_datawindow(window[0], window[1], window[2], window[3], status);
  dg_inq_viewport(viewport[0], viewport[1], viewport[2], viewport[3], status);
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);

  // The rows share 80 percent of the height, leaving a tenth free at the top and at the bottom: a
  // height of 0.5 with 4 rows gives rows of 0.1.
  const float w = kx2 - kx1, h = ky2 - ky1, dy = 0.8f * h / static_cast<float>(n);
  const float ex[3] = {0.04f * w, 0.04f * w, 0.04f * w}, ey[3] = {0.04f * h, 0.04f * h, 0.04f * h};
  for (int c = 1; c <= n && status == st_good_value; ++c) {
    const float top = ky2 - 0.1f * h - static_cast<float>(c - 1) * dy;
    const float sx[3] = {kx1 + 0.1f * w, kx1 + 0.2f * w, kx1 + 0.3f * w};
    // The sample falls from left to right through a quarter, half and three quarters of its row: a
    // top of 0.9 and a row of 0.1 give 0.875, 0.85 and 0.825.
    const float sy[3] = {top - dy / 4.0f, top - dy / 2.0f, top - dy + dy / 4.0f};
    // The three sample points form a curve of their own, drawn by the same code as the data. The
    // row number can serve as the style because n does not exceed gs_max_curves.
    gs_xycurve(3, 1, 3, sx, sy, ex, ex, ey, ey, c, status);
  }
  int font = 1, colour = 1, frame_type = 1, frame_colour = 1;
  float height = 1, width = 1, spacing = 0, frame_width = 1;
  gs_inq_keystyle(font, colour, height, width, spacing, frame_type, frame_width, frame_colour,
                  status);
  if (frame) {
    gs_linestyle(frame_type, frame_width, frame_colour, status);
    gs_rectangle(kx1, ky1, kx2, ky2, true, false, status);
  }
  gs_textstyle(font, colour, height / 60.0f, width, spacing, 3, 1, 3, 0.0f, 1.0f, status);
  for (int c = 1; c <= n && status == st_good_value; ++c) {
    std::string label;
    gs_inq_keylabel(c, label, status);
    const float top = ky2 - 0.1f * h - static_cast<float>(c - 1) * dy;
    // The label stands level with the middle sample point and is cut to 132 characters; a shorter
    // or empty label passes unchanged.
    dg_text(kx1 + 0.4f * w, top - dy / 2.0f, std::string_view(label).substr(0, 132), status);
  }
  // A fresh status lets the graph's mapping come back even when the drawing above has failed.
  int restore = st_good_value;
  dg_datawindow(window[0], window[1], window[2], window[3], restore);
  dg_viewport(viewport[0], viewport[1], viewport[2], viewport[3], restore);
}

// Draws the whole graph: checks, copy to work arrays, range, axes, clipped curves, then texts, key
// and arrows. Settings changed for the drawing are put back under a status of their own, so an
// earlier failure does not keep them changed.
void gs_xyegraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                 const float* x, const float* y, const float* xlow, const float* xhigh,
                 const float* ylow, const float* yhigh, const std::string& title,
                 const std::string& xlabel, const std::string& ylabel, int& status) {
  constexpr const char* position = "Subroutine GS_XYEGRAPH V0.7";
  if (st_bad("Subroutine GS_XYEGRAPH: V0.7", status)) return;
  if (maxdat < 1) return st_set(gs_bad_size, position, status);
  if (maxcurves < 1) return st_set(gs_bad_size + 1, position, status);
  // This must come before curves_ok, which reads ncurves entries of str and end.
  if (ncurves < 0 || ncurves > maxcurves) return st_set(gs_bad_count2, position, status);
  if (!curves_ok(maxdat, ncurves, str, end)) return st_set(gs_bad_count, position, status);

  // The work arrays are sized by the highest element used, not by maxdat: ends of 5, 9 and 7 need
  // 9 * 3 = 27 cells.
  int maxend = 0;
  for (int c = 0; c < ncurves; ++c) maxend = std::max(maxend, end[c]);
  const std::size_t cells = static_cast<std::size_t>(maxend) * static_cast<std::size_t>(ncurves);
  std::vector<float> wx(cells), wy(cells), wxl(cells), wxh(cells), wyl(cells), wyh(cells);

  bool x_linear = true, y_linear = true;
  gs_inq_dataloglin(x_linear, y_linear, status);
  float r[4] = {0, 0, 1, 1};
  gs_inq_ddr(r[0], r[1], r[2], r[3], status);
  if (status != st_good_value) return;
  const bool logarithmic = !x_linear || !y_linear;
  if (logarithmic) {
    float x1 = r[0], y1 = r[1], x2 = r[2], y2 = r[3];
    if (!x_linear) {
      // The wanted range is given in data units and must be in logarithms like the work arrays:
      // 1000 becomes 3, and zero or less becomes -3.
      x1 = std::max(std::log10(std::max(x1, 0.001f)), -30.0f);
      x2 = std::max(std::log10(std::max(x2, 0.001f)), -29.0f);
    }
    if (!y_linear) {
      // The lower y side has a smaller floor than the others: 0 becomes -30 here, but -3 for the
      // upper side.
      y1 = std::max(std::log10(std::max(y1, 1.0e-30f)), -30.0f);
      y2 = std::max(std::log10(std::max(y2, 0.001f)), -29.0f);
    }
    gs_set_ddr(x1, y1, x2, y2, status);
  }
  int x_style = 0, y_style = 0;
  // Stays false if the inquiry is not reached or fails, so the zeros above are not written over
  // the caller's axes styles.
  bool styles_saved = false;
  {
    gs_subxyegraph(maxdat, maxcurves, ncurves, str, end, x, y, xlow, xhigh, ylow, yhigh, maxend,
                   wx.data(), wy.data(), wxl.data(), wxh.data(), wyl.data(), wyh.data(), status);
    if (status == st_good_value)
      graph_range(std::max(maxend, 1), ncurves, str, end, wx.data(), wy.data(), wxl.data(),
                  wxh.data(), wyl.data(), wyh.data(), status);
    float d[4] = {0, 0, 1, 1}, p[4] = {0, 0, 1, 1};
    // Read back from the kernel because graph_range may have widened a fixed range without storing
    // it.
    dg_inq_datawindow(d[0], d[1], d[2], d[3], status);
    gs_set_dddr(d[0], d[1], d[2], d[3], status);
    gs_inq_gpp(p[0], p[1], p[2], p[3], status);
    gs_set_dgpp(p[0], p[1], p[2], p[3], status);
    dg_viewport(p[0], p[1], p[2], p[3], status);
    gs_background(status);

    gs_set_framestyle(true, false, true, false, status);
    // The caller's styles must be read before the next call but one replaces them for the frame.
    gs_inq_axesstyle(x_style, y_style, status);
    styles_saved = status == st_good_value;
    gs_set_axesstyle(2, 2, status);
    gs_axisframe(status);
  }
  // Outward ticks and the caller's axes styles on every path.
  {
    int restore = st_good_value;
    gs_set_framestyle(false, true, false, true, restore);
    if (styles_saved) gs_set_axesstyle(x_style, y_style, restore);
  }
  if (status == st_good_value) {
    // Clipping keeps points outside a fixed range from running over the rest of the page. It is
    // switched off again under its own status, before the texts are drawn.
    dg_clip(true, status);
    // gs_xycurves refuses sizes below 1, so a graph without curves passes 1 for both and its loop
    // does not run.
    gs_xycurves(std::max(maxend, 1), std::max(ncurves, 1), ncurves, str, end, wx.data(),
                wy.data(), wxl.data(), wxh.data(), wyl.data(), wyh.data(), status);
    int restore = st_good_value;
    dg_clip(false, restore);
  }
  gs_grid(status);
  gs_title(title, status);
  gs_xlabel(xlabel, status);
  gs_ylabel(ylabel, status);
  gs_atext(status);
  gs_key(ncurves, status);
  gs_arrows(status);
  gs_alabels(status);
  // The stored range holds logarithms by now; left in place, the next logarithmic graph would take
  // logarithms of them again. On linear axes the computed range stays stored.
  if (logarithmic) {
    int restore = st_good_value;
    gs_set_ddr(r[0], r[1], r[2], r[3], restore);
  }
}

// Draws the graph without error boxes by switching both error flags off around gs_xyegraph.
void gs_xygraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                const float* x, const float* y, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, int& status) {
  constexpr const char* position = "Subroutine GS_XYGRAPH V0.1";
  if (st_bad(position, status)) return;
  if (maxdat < 1 || maxcurves < 1) return st_set(gs_bad_size, position, status);
  if (ncurves < 0 || ncurves > maxcurves) return st_set(gs_bad_y_order, position, status);
  if (!curves_ok(maxdat, ncurves, str, end)) return st_set(gs_bad_count, position, status);
  bool x_errors = false, y_errors = false;
  gs_inq_errorbars(x_errors, y_errors, status);
  gs_set_errorbars(false, false, status);
  // The error arrays are not read with both flags off.
  gs_xyegraph(maxdat, maxcurves, ncurves, str, end, x, y, x, x, x, x, title, xlabel, ylabel,
              status);
  // The caller's flags come back even when the graph failed.
  int restore = st_good_value;
  gs_set_errorbars(x_errors, y_errors, restore);
}

void gs_xysgraph(int maxdat, int str, int end, const float* x, const float* y,
                 const std::string& title, const std::string& xlabel, const std::string& ylabel,
                 int& status) {
  constexpr const char* position = "Subroutine GS_XYSGRAPH V0.1";
  if (st_bad(position, status)) return;
  if (maxdat < 1) return st_set(gs_bad_size, position, status);
  if (!(str >= 0 && str <= end && end <= maxdat)) return st_set(gs_bad_count, position, status);
  // Arrays of one entry present the single curve as a table with one column.
  const int s[1] = {str}, e[1] = {end};
  gs_xygraph(maxdat, 1, 1, s, e, x, y, title, xlabel, ylabel, status);
}
