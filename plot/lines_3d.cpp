// The 3-D line view with its floating horizon, and the axes drawn along
// lines of the page and along the coordinate directions of a 3-D view.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "maths/region_extremes.h"
#include "maths/statistics.h"
#include "plot/axes.h"
#include "plot/background.h"
#include "plot/colour_bar.h"
#include "plot/graph_texts.h"
#include "plot/gs_codes.h"
#include "plot/image_display.h"
#include "plot/page_control.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "plot/view_3d.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Character heights are a style's height factor times this page height; dividing by the vertical
// page scaling sy turns them into data units.
constexpr float numbers_height = 0.0166667f;
// Least room for a horizon. gs_3dlines takes 16 points per column when that is more, so 500
// columns still get 10000 and 1000 columns get 16000.
constexpr int horizon_points = 10000;

// How the numbers of an axis are written: the numbering style, and a power
// of ten taken out of very large or small values (none when all are 0).
struct NumberFormat {
  bool draw = false;
  int font = 1, colour = 1;
  float height = 1, width = 1, spacing = 0;
  int field = 8, decimals = 2;
  bool keep_point = true, drop_zeros = false;
  double divisor = 1.0;
  bool scaled = false;
};

// Reads the x or y numbering style and settles one format for the whole axis from its outer
// values, so that its numbers share one divisor. A largest size of 25000 or 0.05 is scaled and
// 5000 is not; when both ends are 0 the divisor stays 1, as there is no size to take a power from.
NumberFormat number_format(bool x_style, float first, float last, float step, int& status) {
  NumberFormat f;
  int fraction = 2;
  bool shorten = false, constant = false;
  if (x_style)
    gs_inq_xaxisenum(f.draw, f.font, f.colour, f.height, f.width, f.spacing, f.field, fraction,
                     shorten, constant, status);
  else
    gs_inq_yaxisenum(f.draw, f.font, f.colour, f.height, f.width, f.spacing, f.field, fraction,
                     shorten, constant, status);
  const float largest = std::max(std::fabs(first), std::fabs(last));
  f.scaled = largest > 0.0f && (largest > 9999.9f || largest < 0.1f);
  f.divisor = f.scaled ? ma_dmultiplier(largest) : 1.0;
  f.decimals = fraction;
  // Shortening works in one of two ways: with a constant length the decimals are worked out from
  // the first value and step, both already divided, so every number gets the same count. Otherwise
  // each number drops its own trailing zeros.
  if (shorten) {
    f.keep_point = false;
    if (constant)
      gs_cal_enumfield(static_cast<float>(first / f.divisor), static_cast<float>(step / f.divisor),
                       fraction, f.decimals, status);
    else
      f.drop_zeros = true;
  }
  return f;
}

// A value as its axis shows it; asterisks fill the field when it cannot be
// written.
std::string number_text(const NumberFormat& f, float value, int& status) {
  std::string text;
  bool converted = false;
  io_vtoc(static_cast<float>(value / f.divisor), f.field, f.decimals, f.keep_point, f.drop_zeros,
          true, converted, text, status);
  // The field is taken as at least 1, so a value that cannot be written leaves a visible mark.
  if (!converted) text.assign(static_cast<std::size_t>(std::max(f.field, 1)), '*');
  return text;
}

// Held to the range of the view.
inline float held(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Draws a run of points as one line (a single point draws nothing).
void draw_run(const std::vector<float>& x, const std::vector<float>& y, int& status) {
  if (x.size() >= 2) dg_polyline(static_cast<int>(x.size()), x.data(), y.data(), status);
}

// The upper horizon: points with x not decreasing (a vertical step repeats
// an x). Height at x of the horizon segment about it; below everything
// outside the horizon.
class Horizon {
 public:
  // The arrays stay the caller's and must outlive the object, with room for capacity points each.
  Horizon(float* x, float* y, int capacity) : x_(x), y_(y), capacity_(capacity) {}
  int size() const { return n_; }
  float x(int k) const { return x_[k]; }
  float y(int k) const { return y_[k]; }
  bool push(float x, float y) {
    // A full horizon refuses the point and leaves what it holds as it was; the caller has to look
    // at the result.
    if (n_ >= capacity_) return false;
    x_[n_] = x;
    y_[n_] = y;
    ++n_;
    return true;
  }
  void clear() { n_ = 0; }

 private:
  float* x_;
  float* y_;
  int capacity_;
  int n_ = 0;
};

// Stands for "no horizon here". It is about half the largest float, so subtracting it from an
// ordinary height still gives a finite number, which the visibility test depends on.
constexpr float below = -1.7e38f;

// Height of the horizon at x with the cursor moving forward only.
float horizon_at(const Horizon& h, int& cursor, float x) {
  if (h.size() == 0 || x < h.x(0) || x > h.x(h.size() - 1)) return below;
  while (cursor + 1 < h.size() && h.x(cursor + 1) <= x) ++cursor;
  // Reached when x is the last point's own x, where there is no segment to the right.
  if (cursor + 1 >= h.size()) return h.y(cursor);
  const float xa = h.x(cursor), xb = h.x(cursor + 1);
  if (xb == xa) return std::max(h.y(cursor), h.y(cursor + 1));
  return h.y(cursor) + (h.y(cursor + 1) - h.y(cursor)) * (x - xa) / (xb - xa);
}

}  // namespace

// Draws the rows from front to back, each moved right and up from the one before, and shows only
// the parts that reach the highest outline so far. Element numbers count from 1 and a row of data
// is xmaxdat long. hx and hy must each hold 2 * max_points values. The caller sets the window
// first; rows spreads the lift over the depth of the view.
void gs_3dhidelines(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, float zmin, float zmax, float rows, int max_points,
                    float* hx, float* hy, int& status) {
  static constexpr char position[] = "Subroutine GS_3DHIDELINES V0.3";
  if (st_bad(position, status)) return;
  if (xmaxdat <= 0) return st_set(gs_bad_size, position, status);
  if (ymaxdat <= 0) return st_set(gs_bad_size + 1, position, status);
  if (xstrelm < 1 || xstrelm >= xendelm || xendelm > xmaxdat)
    return st_set(gs_bad_count, position, status);
  if (ystrelm < 1 || ystrelm >= yendelm || yendelm > ymaxdat)
    return st_set(gs_bad_count2, position, status);
  const int nx = xendelm - xstrelm + 1;
  // The first row goes into the horizon whole, so this check is what lets its points be pushed
  // without looking at the result.
  if (nx > max_points) return st_set(gs_bad_points, position, status);
  const float range = zmax - zmin;
  // Lift for one whole unit of s. With a range of 100 and 10 rows it is 10; the last row has s =
  // 4.75 and is lifted by 47.5, inside the half range that gs_3dlines leaves above zmax.
  const float rise = range / rows;

  // Two horizons in the caller's arrays, one column each, taking turns.
  Horizon current(hx, hy, max_points), next(hx + max_points, hy + max_points, max_points);
  // The column checks leave at least two points in a row, a whole element apart, so the slopes
  // below never divide by zero.
  std::vector<float> px(static_cast<std::size_t>(nx)), py(static_cast<std::size_t>(nx));
  std::vector<float> run_x, run_y;
  run_x.reserve(static_cast<std::size_t>(2 * nx));
  run_y.reserve(static_cast<std::size_t>(2 * nx));
  for (int j = ystrelm; j <= yendelm && status == st_good_value; ++j) {
    // Each row moves half an element: s is 0.25 for the first and 0.75 for the second. From column
    // 1 they start at x = 0.75 and 1.25.
    const float s = 0.5f * static_cast<float>(j - ystrelm) + 0.25f;
    const float* row = data + static_cast<std::ptrdiff_t>(j - 1) * xmaxdat;
    for (int i = xstrelm; i <= xendelm; ++i) {
      px[static_cast<std::size_t>(i - xstrelm)] = static_cast<float>(i) - 0.5f + s;
      // The height is held to the range before the lift is added, so an outlying value flattens at
      // the limit of its own row.
      py[static_cast<std::size_t>(i - xstrelm)] = held(row[i - 1], zmin, zmax) + rise * s;
    }
    // Nothing stands in front of the first row, so it is drawn complete and becomes the first
    // horizon.
    if (j == ystrelm) {
      draw_run(px, py, status);
      for (int k = 0; k < nx; ++k) current.push(px[static_cast<std::size_t>(k)], py[static_cast<std::size_t>(k)]);
      continue;
    }
    // Walk the row and the horizon together over every break point of
    // either, keeping the visible runs of the row and the upper envelope.
    next.clear();
    // Once a point finds no room the flag stays false; it ends the walk, and the error is set
    // after the loops.
    bool room = true;
    const auto keep = [&](float x, float y) {
      if (!next.push(x, y)) room = false;
    };
    // Rows only move right: of the horizon left of this row only the point
    // that brackets its start is ever looked at again.
    int k = 0;
    while (k < current.size() && current.x(k) < px[0]) ++k;
    if (k > 0) keep(current.x(k - 1), current.y(k - 1));
    int cursor = 0;
    const float h0 = horizon_at(current, cursor, px[0]);
    // A row starting below the horizon leaves the envelope at the horizon's height there, so the
    // envelope has a point exactly at the row's start.
    if (h0 > py[0]) keep(px[0], h0);
    run_x.clear();
    run_y.clear();
    // A row that just touches the horizon counts as visible. The crossing test uses the same >= 0
    // rule, which keeps this flag and the sign of da in step throughout the walk.
    bool visible = py[0] >= h0;
    if (visible) {
      keep(px[0], py[0]);
      run_x.push_back(px[0]);
      run_y.push_back(py[0]);
    }
    // State at the last break point: its x, the row's height above the horizon, and the horizon's
    // height, by which a missing horizon is recognised.
    float xa = px[0], da = py[0] - h0, ha = h0;
    for (int i = 0; i + 1 < nx && room; ++i) {
      const float x0 = px[static_cast<std::size_t>(i)], x1 = px[static_cast<std::size_t>(i + 1)];
      const float y0 = py[static_cast<std::size_t>(i)], y1 = py[static_cast<std::size_t>(i + 1)];
      const float slope = (y1 - y0) / (x1 - x0);
      // Break points inside this row segment: horizon points, then its end.
      while (room) {
        // Only horizon points strictly left of x1 come up here. One exactly at x1 waits for the
        // next row segment, where it is met at that segment's start.
        const bool at_horizon = k < current.size() && current.x(k) < x1;
        const float xb = at_horizon ? current.x(k) : x1;
        const float pb = at_horizon ? y0 + slope * (xb - x0) : y1;
        const float hb = at_horizon ? current.y(k) : horizon_at(current, cursor, x1);
        const float db = pb - hb;
        // A change of side between the break points is a crossing; where
        // the horizon begins or ends the row meets it at that end.
        if ((da >= 0.0f) != (db >= 0.0f)) {
          // Both differences change linearly between break points, so the crossing divides the gap
          // in their ratio: from da = 2 to db = -1 it lies two thirds of the way. The signs
          // differ, so da - db cannot be 0. Where one side has no horizon there is no such line,
          // and the end that has one is taken.
          const float xc = ha <= below ? xb : hb <= below ? xa : xa + (xb - xa) * (da / (da - db));
          const float yc = y0 + slope * (xc - x0);
          // The crossing lies on both lines, so it belongs to the envelope whichever of them is
          // higher afterwards.
          keep(xc, yc);
          // A visible run ends on the crossing and is drawn at once; a hidden one starts its new
          // run there. Both ends therefore meet the horizon without a gap.
          if (visible) {
            run_x.push_back(xc);
            run_y.push_back(yc);
            draw_run(run_x, run_y, status);
            run_x.clear();
            run_y.clear();
          } else {
            run_x.assign(1, xc);
            run_y.assign(1, yc);
          }
          visible = !visible;
        }
        if (at_horizon) {
          // visible already describes the side at xb here. A horizon point survives only where it
          // hides the row, and a row point only where the row is visible, so the envelope always
          // takes the upper one.
          if (!visible) keep(xb, hb);
          ++k;
        } else {
          if (visible) {
            keep(x1, y1);
            run_x.push_back(x1);
            run_y.push_back(y1);
          }
        }
        xa = xb;
        da = db;
        ha = hb;
        // The end of the row segment has been handled; k keeps its place in the horizon for the
        // next segment.
        if (!at_horizon) break;
      }
    }
    // The last run has no crossing to close it, so a row that ends visible is drawn here.
    if (visible) draw_run(run_x, run_y, status);
    const float last_x = px[static_cast<std::size_t>(nx - 1)];
    // The horizon is searched again from its left end for the height at the end of the row.
    cursor = 0;
    const float h_end = horizon_at(current, cursor, last_x);
    // If the row ends above a horizon that goes on, a second point at the same x steps the
    // envelope down to it. The horizon points right of the row are then kept unchanged, since this
    // row cannot cover them.
    if (visible && h_end > below && h_end < py[static_cast<std::size_t>(nx - 1)]) keep(last_x, h_end);
    while (k < current.size() && current.x(k) <= last_x) ++k;
    while (k < current.size()) keep(current.x(k), current.y(k)), ++k;
    if (!room) return st_set(gs_bad_points, position, status);
    // The new horizon becomes the current one.
    std::copy(hx + max_points, hx + max_points + next.size(), hx);
    std::copy(hy + max_points, hy + max_points + next.size(), hy);
    // The points already lie in the first half of the arrays, so pushing them writes each onto
    // itself and just restores the count. They fit, as both horizons have the same capacity.
    current.clear();
    for (int m = 0; m < next.size(); ++m) current.push(hx[m], hy[m]);
  }
}

// Settles the height range, draws the front frame and the receding axis, then widens the window to
// take in all the rows and draws them with or without hidden parts. The wanted range and axes
// style are changed on the way and put back before the titles and texts are drawn.
void gs_3dlines(bool hidden, int xmaxdat, int ymaxdat, const float* data, const float*,
                const float*, int xstrelm, int ystrelm, int xendelm, int yendelm,
                std::string_view title, std::string_view xlabel, std::string_view ylabel,
                std::string_view zlabel, int& status) {
  static constexpr char position[] = "Subroutine GS_3DLINES V0.3";
  if (st_bad(position, status)) return;
  if (xmaxdat <= 0) return st_set(gs_bad_size, position, status);
  if (ymaxdat <= 0) return st_set(gs_bad_size + 1, position, status);
  if (xstrelm < 1 || xstrelm >= xendelm || xendelm > xmaxdat)
    return st_set(gs_bad_count, position, status);
  if (ystrelm < 1 || ystrelm >= yendelm || yendelm > ymaxdat)
    return st_set(gs_bad_count2, position, status);
  io_write("WARNING: The hidden line removal algorithm is not perfect, (probably", status);
  io_write("         owing to rounding errors) sometimes it is known to draw lines", status);
  io_write("         where they should not appear.", status);
  io_write(" ", status);

  bool lines = false, fill = true, height_colours = true;
  int line_colour = 5, fill_colour = 1;
  float line_width = 1.0f;
  gs_inq_3dstyle(lines, line_colour, line_width, fill, height_colours, fill_colour, status);
  gs_background(status);
  gs_linestyle(1, 2.0f * line_width, 1, status);
  gs_fillstyle(1, fill_colour, status);

  int mode = 0;
  float zmin = 0, zmax = 1;
  // The mode says which limits come from the data: both in modes 0 and 4, only the upper in 2,
  // only the lower in 3; otherwise the stored ones stand. With 10 to 50 stored and a data maximum
  // of 80, mode 2 gives 10 to 80.
  gs_inq_imagescale(mode, zmin, zmax, status);
  if (mode == 0)
    ma_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, zmin, zmax, status);
  else if (mode == 2)
    ma_rmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, zmax, status);
  else if (mode == 3)
    ma_rmin(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, zmin, status);
  else if (mode == 4)
    ma_difzscale(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, zmin, zmax, status);
  if (status != st_good_value) return;
  // A constant region, or a given range that does not rise, has no height
  // to draw with: it is widened as an image's would be.
  if (zmax < zmin) std::swap(zmin, zmax);
  if (zmax == zmin) gs_cal_usablerange(false, zmin, zmax);
  const float range = zmax - zmin;
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  // Half an element per row, as the rows themselves move: 10 rows need 5 elements of extra width.
  const float shift = 0.5f * static_cast<float>(ny);

  // The wanted range and the axes style are the caller's and come back.
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1;
  gs_inq_ddr(wx1, wy1, wx2, wy2, status);
  int x_style = 0, y_style = 0;
  gs_inq_axesstyle(x_style, y_style, status);
  float gx1 = 0, gy1 = 0, gx2 = 1, gy2 = 1;
  gs_inq_gpp(gx1, gy1, gx2, gy2, status);
  // Leaves before the first setter call, so a failed inquiry cannot lead to defaults being put
  // back as the caller's settings.
  if (status != st_good_value) return;

  // The frame takes the lower left part of the page position, so that it
  // and the receding rows share one mapping.
  const float fx1 = static_cast<float>(xstrelm - 1), fx2 = static_cast<float>(xendelm);
  // Columns 1 to 10 and 10 rows give a frame from 0 to 10 in a view from 0 to 15, so the frame
  // takes 10/15 of the page width. Upwards it takes 1 / 1.5 of the height, also two thirds.
  const float vx2 = fx2 + shift, vy2 = zmax + 0.5f * range;
  const float frame_px2 = gx1 + (gx2 - gx1) * (fx2 - fx1) / (vx2 - fx1);
  const float frame_py2 = gy1 + (gy2 - gy1) * (zmax - zmin) / (vy2 - zmin);
  gs_set_ddr(fx1, zmin, fx2, zmax, status);
  gs_set_dddr(fx1, zmin, fx2, zmax, status);
  gs_set_dgpp(gx1, gy1, frame_px2, frame_py2, status);
  dg_datawindow(fx1, zmin, fx2, zmax, status);
  dg_viewport(gx1, gy1, frame_px2, frame_py2, status);
  // Style 1 leaves out the opposite axes, across which the rows recede.
  gs_set_axesstyle(1, 1, status);
  gs_axisframe(status);
  {
    // A status of its own lets the style go back even when drawing the frame has failed, since a
    // bad status makes these routines return at once.
    int restore = st_good_value;
    gs_set_axesstyle(x_style, y_style, restore);
  }
  gs_xlabel(xlabel, status);
  // The upright axis of the frame shows the data heights, so it carries the z label; the y label
  // goes to the receding axis.
  gs_ylabel(zlabel, status);
  // Runs from the lower right corner of the frame to the point reached after the full shift, and
  // is numbered with the row limits. The frame's window is still set, but it has the same scale as
  // the whole view, so the axis meets the rows.
  gs_3dyaxis(fx2, zmin, fx2 + shift, zmin + 0.5f * range, static_cast<float>(ystrelm - 1),
             static_cast<float>(yendelm), false, true, false, ylabel, status);

  gs_set_dddr(fx1, zmin, vx2, vy2, status);
  gs_set_dgpp(gx1, gy1, gx2, gy2, status);
  dg_datawindow(fx1, zmin, vx2, vy2, status);
  dg_viewport(gx1, gy1, gx2, gy2, status);
  // Without hidden line removal the heights are not held to the range, so the clip is what keeps
  // outlying values inside the view.
  dg_clipwindow(fx1, zmin, vx2, vy2, status);
  dg_clip(true, status);
  if (hidden) {
    // Room for the crossings of busy data as well as the points of a row.
    const int room = std::max(horizon_points, 16 * nx);
    // Twice the room, as the hidden line routine keeps its current and next horizon in the two
    // halves of each array.
    std::vector<float> hx(2 * static_cast<std::size_t>(room)), hy(hx.size());
    gs_3dhidelines(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, zmin, zmax,
                   static_cast<float>(ny), room, hx.data(), hy.data(), status);
  } else {
    std::vector<float> px(static_cast<std::size_t>(nx)), py(static_cast<std::size_t>(nx));
    for (int j = ystrelm; j <= yendelm && status == st_good_value; ++j) {
      // Here the first row has no shift. The last of 10 rows has s = 4.5, which moves it 4.5
      // elements right and 0.45 of the range up.
      const float s = 0.5f * static_cast<float>(j - ystrelm);
      const float rise = range * s / static_cast<float>(ny);
      const float* row = data + static_cast<std::ptrdiff_t>(j - 1) * xmaxdat;
      for (int i = xstrelm; i <= xendelm; ++i) {
        px[static_cast<std::size_t>(i - xstrelm)] = static_cast<float>(i) + s;
        py[static_cast<std::size_t>(i - xstrelm)] = row[i - 1] + rise;
      }
      dg_polyline(nx, px.data(), py.data(), status);
    }
  }
  {
    // As with the axes style, the clip and wanted range go back whatever the rows returned.
    int restore = st_good_value;
    dg_clip(false, restore);
    gs_set_ddr(wx1, wy1, wx2, wy2, restore);
  }
  gs_title(title, status);
  gs_atext(status);
  gs_arrows(status);
  gs_alabels(status);
  gs_update(status);
}

// Draws an axis along any line given in data coordinates, with value_start at the first point and
// value_end at the second. Directions and lengths are worked out on the page and turned back into
// data units, because the two scalings may differ and a right angle in data units would look
// slanted. flip moves the ticks and other_side the numbers and label, independently of each other.
void gs_3dyaxis(float x1, float y1, float x2, float y2, float value_start, float value_end,
                bool flip, bool numbers, bool other_side, std::string_view label, int& status) {
  static constexpr char position[] = "Subroutine GS_3DYAXIS V0.1";
  if (st_bad(position, status)) return;
  // Written as a negation so that a value that is not a number is refused too.
  if (!(value_start < value_end)) return st_set(gs_bad_x_order, position, status);
  int line_type = 1, colour = 1, small_ticks = 0;
  float width = 1, large = 0.01f, small = 0.005f;
  gs_inq_haxesstyle(line_type, width, colour, large, small, small_ticks, status);
  gs_linestyle(line_type, width, colour, status);
  float sx = 1, sy = 1;
  dg_inq_scaling(sx, sy, status);
  if (status != st_good_value) return;
  // Direction on the page, and the clockwise normal.
  const float pdx = (x2 - x1) * sx, pdy = (y2 - y1) * sy;
  const float length = std::hypot(pdx, pdy);
  // A line without length has no direction for its ticks; nothing is drawn and the status stays
  // good.
  if (!(length > 0.0f)) return;
  const float ux = pdx / length, uy = pdy / length;
  const float side = flip ? -1.0f : 1.0f;
  // For an axis running right, (1, 0), this gives (0, -1): ticks point down, or up with flip.
  const float nx = uy * side, ny = -ux * side;  // clockwise of the direction
  const auto to_data = [&](float page_length, float& dx, float& dy, float px, float py) {
    dx = px * page_length / sx;
    dy = py * page_length / sy;
  };
  gs_line(x1, y1, x2, y2, status);
  float first = 0, step = 1;
  int count = 0;
  gs_cal_ticks(value_start, value_end, first, step, count, status);
  if (status != st_good_value) return;
  const float span = value_end - value_start;
  const auto at = [&](float v, float& x, float& y) {
    const float f = (v - value_start) / span;
    x = x1 + (x2 - x1) * f;
    y = y1 + (y2 - y1) * f;
  };
  float tdx = 0, tdy = 0;
  to_data(large, tdx, tdy, nx, ny);
  for (int k = 0; k < count && status == st_good_value; ++k) {
    float x = 0, y = 0;
    at(first + static_cast<float>(k) * step, x, y);
    gs_line(x, y, x + tdx, y + tdy, status);
  }
  if (small_ticks > 0) {
    float sdx = 0, sdy = 0;
    to_data(small, sdx, sdy, nx, ny);
    const float lo_x = std::min(x1, x2), hi_x = std::max(x1, x2);
    const float lo_y = std::min(y1, y2), hi_y = std::max(y1, y2);
    // Four small ticks in a step of 10 stand 2 apart.
    const float sub = step / static_cast<float>(small_ticks + 1);
    // Starts one step before the first large tick and goes on past the last, to fill the partial
    // steps at both ends. For 3 to 26 with large ticks at 10 and 20, k = -1 gives 2, 4, 6 and 8,
    // of which 2 falls off the line and is skipped.
    for (int k = -1; k <= count && status == st_good_value; ++k) {
      for (int m = 1; m <= small_ticks; ++m) {
        float x = 0, y = 0;
        at(first + static_cast<float>(k) * step + static_cast<float>(m) * sub, x, y);
        if (x < lo_x || x > hi_x || y < lo_y || y > hi_y) continue;
        gs_line(x, y, x + sdx, y + sdy, status);
      }
    }
  }
  float g_y_numbers = 0.01f, g_x_numbers = 0.01f, g_y_label = 0.05f, g_x_label = 0.05f,
        g_title = 0.05f;
  gs_inq_graphlayout(g_y_numbers, g_x_numbers, g_y_label, g_x_label, g_title, status);
  // Numbers and label on the clockwise side, or the other.
  const float number_side = other_side ? -1.0f : 1.0f;
  const float mx = uy * number_side, my = -ux * number_side;
  if (numbers && status == st_good_value) {
    const NumberFormat f =
        number_format(false, first, first + static_cast<float>(count - 1) * step, step, status);
    // Numbers on the side of the ticks must also clear the large ones: with both the tick and the
    // gap at 0.01, the distance is 0.02 / 1.41, about 0.014.
    const bool with_ticks = number_side == side;
    const float distance = (with_ticks ? large + g_y_numbers : g_y_numbers) / 1.41f;
    float ndx = 0, ndy = 0;
    to_data(distance, ndx, ndy, mx, my);
    gs_textstyle(f.font, f.colour, f.height * numbers_height / sy, f.width, f.spacing, 3,
                 other_side ? 3 : 1, 6, 0.0f, 1.0f, status);
    for (int k = 0; k < count && status == st_good_value; ++k) {
      const float v = first + static_cast<float>(k) * step;
      float x = 0, y = 0;
      at(v, x, y);
      dg_text(x + ndx, y + ndy, number_text(f, v, status), status);
    }
  }
  bool draw = false;
  int font = 1, label_colour = 1;
  float height = 1, lwidth = 1, spacing = 0;
  gs_inq_ylabelstyle(draw, font, label_colour, height, lwidth, spacing, status);
  // Trailing blanks would pull the text off the middle of the axis; a label of blanks alone draws
  // nothing.
  const std::size_t end = label.find_last_not_of(' ');
  if (!draw || end == std::string_view::npos || status != st_good_value) return;
  float ldx = 0, ldy = 0;
  to_data(g_y_label, ldx, ldy, mx, my);
  // Up points away from the axis on the anticlockwise side, so the text
  // runs along it.
  gs_textstyle(font, label_colour, height * numbers_height / sy, lwidth, spacing, 3, 2,
               other_side ? 5 : 1, -mx, -my, status);
  dg_text((x1 + x2) / 2.0f + ldx, (y1 + y2) / 2.0f + ldy, label.substr(0, end + 1), status);
}

// Draws a straight axis parallel to x, y or z (code 1, 2 or 3) with its ticks. a and b are the two
// fixed coordinates in x, y, z order, so for y they are x and z. The tick direction is given in
// the axis' own order, (d1, d2, d3) being along it, then along a and b; only its direction counts,
// as it is brought to length 1.
void gs_3linticks(int code, float start, float end, float a, float b, float first, float step,
                  int n, int small, float d1, float d2, float d3, float large_length,
                  float small_length, int& status) {
  static constexpr char position[] = "Subroutine GS_3LINTICKS V0.1";
  if (st_bad(position, status)) return;
  if (code < 1 || code > 3 || n < 0 || small < 0 || small > 100)
    return st_set(gs_bad_integer, position, status);
  if (large_length < 0.0f || small_length < 0.0f) return st_set(gs_bad_real, position, status);
  if (!(start < end)) return st_set(gs_bad_x_order, position, status);
  // A point of the axis with its own coordinate p, displaced by (e1, e2, e3)
  // in the axis' own, the first fixed and the second fixed coordinate.
  const auto point = [&](float p, float e1, float e2, float e3, float& x, float& y, float& z) {
    if (code == 1) {
      x = p + e1; y = a + e2; z = b + e3;
    } else if (code == 2) {
      y = p + e1; x = a + e2; z = b + e3;
    } else {
      z = p + e1; x = a + e2; y = b + e3;
    }
  };
  float xs = 0, ys = 0, zs = 0, xe = 0, ye = 0, ze = 0;
  point(start, 0, 0, 0, xs, ys, zs);
  point(end, 0, 0, 0, xe, ye, ze);
  gs_3line(xs, ys, zs, xe, ye, ze, status);
  const float norm = std::sqrt(d1 * d1 + d2 * d2 + d3 * d3);
  if (!(norm > 0.0f)) return st_set(st_code_other, position, status);
  const float e1 = d1 / norm, e2 = d2 / norm, e3 = d3 / norm;
  const auto tick = [&](float p, float length) {
    float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    point(p, 0, 0, 0, x0, y0, z0);
    point(p, e1 * length, e2 * length, e3 * length, x1, y1, z1);
    gs_3line(x0, y0, z0, x1, y1, z1, status);
  };
  for (int k = 0; k < n && status == st_good_value; ++k)
    tick(first + static_cast<float>(k) * step, large_length);
  if (small == 0) return;
  const float sub = step / static_cast<float>(small + 1);
  // From one step before the first large tick to one after the last. With an axis from 0 to 10,
  // first 1, step 4 and three small ticks, k = -1 gives -2, -1 and 0, and only 0 is drawn.
  for (int k = -1; k < n && status == st_good_value; ++k)
    for (int m = 1; m <= small; ++m) {
      const float p = first + static_cast<float>(k) * step + static_cast<float>(m) * sub;
      if (p >= start && p <= end) tick(p, small_length);
    }
}

// Writes the numbers of such an axis in the x numbering style. Positions and values advance side
// by side, so number k stands at first + k * step and shows first_value + k * value_step.
void gs_3linaxenum(int code, float a, float b, float first, float step, float first_value,
                   float value_step, int n, float distance, float d1, float d2, float d3,
                   int horizontal, int vertical, int& status) {
  static constexpr char position[] = "Subroutine GS_3LINAXENUM V0.2";
  if (st_bad(position, status)) return;
  if (n < 0) return st_set(gs_bad_integer, position, status);
  const NumberFormat f = number_format(
      true, first_value, first_value + static_cast<float>(std::max(n - 1, 0)) * value_step,
      value_step, status);
  if (!f.draw || status != st_good_value) return;
  const float norm = std::sqrt(d1 * d1 + d2 * d2 + d3 * d3);
  if (!(norm > 0.0f)) return st_set(st_code_other, position, status);
  const float ox = d1 / norm * distance, oy = d2 / norm * distance, oz = d3 / norm * distance;
  float sx = 1, sy = 1;
  dg_inq_scaling(sx, sy, status);
  gs_textstyle(f.font, f.colour, f.height * numbers_height / sy, f.width, f.spacing, 3,
               horizontal, vertical, 0.0f, 1.0f, status);
  const auto place = [&](float p, float& x, float& y, float& z) {
    if (code == 1) {
      x = p; y = a; z = b;
    } else if (code == 2) {
      y = p; x = a; z = b;
    } else {
      z = p; x = a; y = b;
    }
  };
  for (int k = 0; k < n && status == st_good_value; ++k) {
    float x = 0, y = 0, z = 0;
    place(first + static_cast<float>(k) * step, x, y, z);
    gs_3text(x + ox, y + oy, z + oz,
             number_text(f, first_value + static_cast<float>(k) * value_step, status), status);
  }
  if (!f.scaled || status != st_good_value) return;
  // Rounded, as a logarithm a hair below 4 would be cut to 3. A divisor of 10000 is written
  // "*10E4".
  const int exponent = static_cast<int>(std::lround(std::log10(f.divisor)));
  float x = 0, y = 0, z = 0;
  // The factor takes the place of the number after the last: with ticks at 0, 2 and 4 it stands at
  // 6.
  place(first + static_cast<float>(n) * step, x, y, z);
  gs_3text(x + ox, y + oy, z + oz, "*10E" + std::to_string(exponent), status);
}

// Fits a range of values onto the stretch from start to end, then passes the same ticks to
// gs_3linticks as positions and to gs_3linaxenum as positions and values. The values may fall
// along the axis, but start must be below end.
void gs_3linaxis(int code, float start, float end, float value_start, float value_end, float a,
                 float b, float d1, float d2, float d3, bool numbers, int horizontal,
                 int vertical, int& status) {
  static constexpr char position[] = "Subroutine GS_3LINAXIS V0.3";
  if (st_bad(position, status)) return;
  if (!(start < end)) return st_set(gs_bad_x_order, position, status);
  int line_type = 1, colour = 1, small_ticks = 0;
  float width = 1, large = 0.01f, small = 0.005f;
  gs_inq_haxesstyle(line_type, width, colour, large, small, small_ticks, status);
  gs_linestyle(line_type, width, colour, status);
  float g_y_numbers = 0.01f, g_x_numbers = 0.01f, g_y_label = 0.05f, g_x_label = 0.05f,
        g_title = 0.05f;
  gs_inq_graphlayout(g_y_numbers, g_x_numbers, g_y_label, g_x_label, g_title, status);
  float sx = 1, sy = 1;
  dg_inq_scaling(sx, sy, status);
  if (status != st_good_value) return;
  // Page lengths become data units through the vertical scaling; the numbers stand one gap beyond
  // the large ticks.
  const float L = large / sy, S = small / sy, g = g_y_numbers / sy;
  float first = 0, step = 1;
  int count = 0;
  const float lo = std::min(value_start, value_end), hi = std::max(value_start, value_end);
  // Equal values leave the count at 0, so the axis line is drawn without ticks.
  if (lo < hi) gs_cal_ticks(lo, hi, first, step, count, status);
  const float span = value_end - value_start;
  const float scale = span != 0.0f ? (end - start) / span : 0.0f;
  // For values 100 to 0 on an axis from 0 to 1, scale is -0.01: a first tick of value 0 lands at
  // position 1, and a step of 20 moves it by -0.2.
  const float first_position = start + (first - value_start) * scale;
  const float position_step = step * scale;
  gs_3linticks(code, start, end, a, b, first_position, position_step, count, small_ticks, d1, d2,
               d3, L, S, status);
  if (numbers)
    gs_3linaxenum(code, a, b, first_position, position_step, first, step, count, L + g, d1, d2,
                  d3, horizontal, vertical, status);
}
