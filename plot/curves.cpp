// Markers, spline and monotonic lines, and error boxes of a curve.
#include "plot/curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "maths/curve_helpers.h"
#include "plot/curve_styles.h"
#include "plot/gs_codes.h"
#include "plot/styled_shapes.h"
#include "services/status.h"

namespace {

// Turns the points of one curve into lines and shapes on the device. gs_csline and gs_pmline share
// one path: line_checks tests the range, distinct_points drops repeats, a slope is found for each
// kept point, and gs_spline samples every segment into a polyline; they differ in the rule for the
// slope. gs_markers fetches the style of its curve through the inquiries of curve_styles.cpp and
// builds markers from the small shape helpers. gs_xyerrorbars sets no style, so its caller selects
// the line style first. Status runs through all calls, and the loops over points stop once it is
// no longer good.
constexpr float c45 = 0.7071f;          // corners of the square on the circle
constexpr float marker_half = 0.005f;   // page half-size per unit of size factor
// Also the length of the sample arrays in gs_spline, which refuses a larger count before it fills
// them.
constexpr int max_sub_points = 100;

// A slope of 250 becomes 100 and -250 becomes -100, which keeps a nearly vertical tangent from
// throwing the cubic far off the points.
float clamp_slope(float s) { return std::clamp(s, -100.0f, 100.0f); }

void line(float x1, float y1, float x2, float y2, int& status) {
  const float x[2] = {x1, x2}, y[2] = {y1, y2};
  dg_polyline(2, x, y, status);
}

void diagonal_cross(float x, float y, float hx, float hy, int& status) {
  // The factor c45 puts the four ends on the ellipse with half-axes hx and hy, so the arms reach
  // as far from the centre as those of plus and end on the outline that type 11 draws.
  line(x - c45 * hx, y - c45 * hy, x + c45 * hx, y + c45 * hy, status);
  line(x - c45 * hx, y + c45 * hy, x + c45 * hx, y - c45 * hy, status);
}

void plus(float x, float y, float hx, float hy, int& status) {
  line(x - hx, y, x + hx, y, status);
  line(x, y - hy, x, y + hy, status);
}

void triangle_up(float x, float y, float hx, float hy, bool outline, bool fill, int& status) {
  // The corners lie on the marker's ellipse at 90, 210 and 330 degrees (cosine 0.866, sine 0.5).
  // Their heights hy, -0.5 hy and -0.5 hy add up to 0, so the triangle is centred on the data
  // point.
  gs_triangle(x, y + hy, x + 0.866f * hx, y - 0.5f * hy, x - 0.866f * hx, y - 0.5f * hy, outline,
              fill, status);
}

void triangle_down(float x, float y, float hx, float hy, bool outline, bool fill, int& status) {
  // The same triangle mirrored in y. Marker type 10 lays both over each other as a six-pointed
  // star.
  gs_triangle(x, y - hy, x + 0.866f * hx, y + 0.5f * hy, x - 0.866f * hx, y + 0.5f * hy, outline,
              fill, status);
}

// The points str..end with every point equal to the one before it left
// out (and, closed, a last point equal to the first): a segment of no
// length has no direction to draw a cubic along.
std::vector<int> distinct_points(const float* x, const float* y, int str, int end, bool closed) {
  // Holds 1-based point numbers, not coordinates, hence the - 1 at each array access.
  std::vector<int> kept;
  kept.reserve(static_cast<std::size_t>(end - str + 1));
  for (int i = str; i <= end; ++i) {
    if (!kept.empty()) {
      const int k = kept.back();
      // The comparison is with the last point kept, so a later return to an earlier place stays
      // in. Points A, A, B, A give 1, 3, 4; for a closed curve the final 4 then goes too, because
      // the closing segment returns to A anyway.
      if (x[i - 1] == x[k - 1] && y[i - 1] == y[k - 1]) continue;
    }
    kept.push_back(i);
  }
  // Two kept points already differ from each other, so the test matters from three on. Dropping
  // one point is enough: the one before it differed from it and therefore from the first.
  if (closed && kept.size() > 2) {
    const int f = kept.front(), l = kept.back();
    if (x[f - 1] == x[l - 1] && y[f - 1] == y[l - 1]) kept.pop_back();
  }
  return kept;
}

bool line_checks(int maxdat, int str, int end, const char* position, int& status) {
  if (st_bad(position, status)) return false;
  if (maxdat < 1) return st_set(gs_bad_size, position, status), false;
  // At least two points are needed, so str equal to end is refused. The comma operator sets the
  // status and then returns false.
  if (!(str >= 1 && str < end && end <= maxdat)) return st_set(gs_bad_count, position, status), false;
  return true;
}

// The harmonic-mean slope at a point between secants d1 and d2 over the x
// intervals h1 and h2: 0 at a turning point.
float monotonic_slope(float d1, float d2, float h1, float h2) {
  // Secants of opposite sign, or one that is zero, end here. This also keeps the divisions by d1
  // and d2 below away from zero.
  if (!((d1 > 0.0f && d2 > 0.0f) || (d1 < 0.0f && d2 < 0.0f))) return 0.0f;
  const float sum = h1 + h2;
  // Equal intervals give a = 0.5; h1 = 1 and h2 = 3 give (1 + 0.75) / 3 = 0.583, so the secant
  // over the shorter interval counts more. The intervals are signed and can cancel where a curve
  // turns back in x, and then the even weight 0.5 is used.
  const float a = std::fabs(sum) > 1.0e-30f ? (1.0f + h2 / sum) / 3.0f : 0.5f;
  // With equal weights, secants 1 and 3 give 1 / (0.5 + 0.167) = 1.5, below their plain mean of 2,
  // which holds the curve back near the flatter side.
  return 1.0f / (a / d1 + (1.0f - a) / d2);
}

}  // namespace

void gs_spline(float x1, float y1, float s1, float x2, float y2, float s2, int sub_points,
               int& status) {
  constexpr const char* position = "Subroutine GS_SPLINE V0.1";
  if (st_bad(position, status)) return;
  if (sub_points > max_sub_points) return st_set(gs_bad_points, position, status);
  if (!(std::fabs(x1 - x2) > 1.0e-30f || std::fabs(y1 - y2) > 1.0e-30f))
    return st_set(gs_bad_x_order, position, status);
  // Handled before the step is computed, because a single sample would make the divisor sub_points
  // - 1 zero.
  if (sub_points < 2) return line(x1, y1, x2, y2, status);
  // Picks the free variable of the cubic. Unless the two x values practically coincide, y is a
  // function of x; otherwise the roles are swapped, and the samples are swapped back when they are
  // stored.
  const bool along_x = std::fabs(x2 - x1) > 1.0e-30f;
  // A vertical chord: x as a cubic in y, with the slopes inverted.
  const auto inverse = [&](float s) {
    // A slope dy/dx of 2 becomes dx/dy of 0.5. Slopes too small to invert sensibly are capped at
    // 10000 with their sign kept; a slope of exactly 0 has no sign, so the direction of the chord
    // in y supplies it.
    if (std::fabs(s) > 1.0e-4f) return 1.0f / s;
    if (s > 0.0f) return 10000.0f;
    if (s < 0.0f) return -10000.0f;
    return y1 < y2 ? 10000.0f : -10000.0f;
  };
  const float u1 = along_x ? x1 : y1, v1 = along_x ? y1 : x1;
  const float u2 = along_x ? x2 : y2, v2 = along_x ? y2 : x2;
  const float t1 = along_x ? s1 : inverse(s1), t2 = along_x ? s2 : inverse(s2);
  bool solved = false;
  float a = 0, b = 0, c = 0, d = 0;
  ma_cubspline(u1, v1, t1, u2, v2, t2, solved, a, b, c, d, status);
  if (status != st_good_value) return;
  // If no cubic was found, the straight chord still joins the two points and the line has no gap.
  if (!solved) return line(x1, y1, x2, y2, status);
  std::array<float, max_sub_points> px, py;
  // The step carries the sign of u2 - u1, so segments that run backwards work too. Five samples
  // from 0 to 2 have four intervals of 0.5.
  const float step = (u2 - u1) / static_cast<float>(sub_points - 1);
  for (int k = 0; k < sub_points; ++k) {
    const bool last = k == sub_points - 1;
    // The cubic is evaluated at the distance from u1, not at u itself. The last sample takes u2
    // directly, so rounding in k * step cannot shift it away from the start of the next segment.
    const float t = last ? u2 - u1 : static_cast<float>(k) * step;
    const float u = last ? u2 : u1 + t;
    const float v = ma_cubic(a, b, c, d, t);
    px[static_cast<std::size_t>(k)] = along_x ? u : v;
    py[static_cast<std::size_t>(k)] = along_x ? v : u;
  }
  dg_polyline(sub_points, px.data(), py.data(), status);
}

void gs_csline(int maxdat, const float* x, const float* y, int str, int end, bool closed,
               int sub_points, int& status) {
  if (!line_checks(maxdat, str, end, "Subroutine GS_CSLINE V0.1", status)) return;
  const std::vector<int> p = distinct_points(x, y, str, end, closed);
  const std::size_t n = p.size();
  // When all points of the range coincide, nothing is drawn and the status stays good.
  if (n < 2) return;
  const auto X = [&](std::size_t i) { return x[p[i] - 1]; };
  const auto Y = [&](std::size_t i) { return y[p[i] - 1]; };
  // On a closed curve the first point has the last one as its predecessor, so its tangent uses
  // both neighbours. An open curve has only the first chord to go by.
  const float first_slope =
      clamp_slope(closed ? ma_differ(X(n - 1), Y(n - 1), X(0), Y(0), X(1), Y(1))
                         : ma_grad(X(0), Y(0), X(1), Y(1)));
  float slope = first_slope;
  for (std::size_t i = 0; i + 1 < n && status == st_good_value; ++i) {
    float next = 0;
    // The tangent at the end of a segment needs the point after it. On the last segment that is
    // the first point again if the curve is closed; an open curve falls back on the slope of its
    // last chord.
    if (i + 2 < n)
      next = ma_differ(X(i), Y(i), X(i + 1), Y(i + 1), X(i + 2), Y(i + 2));
    else if (closed)
      next = ma_differ(X(i), Y(i), X(i + 1), Y(i + 1), X(0), Y(0));
    else
      next = ma_grad(X(i), Y(i), X(i + 1), Y(i + 1));
    next = clamp_slope(next);
    gs_spline(X(i), Y(i), slope, X(i + 1), Y(i + 1), next, sub_points, status);
    // The end slope of one segment is the start slope of the next, so the joint has no kink.
    slope = next;
  }
  // The closing segment ends with the slope the first one started with, which makes the seam as
  // smooth as the inner joints.
  if (closed) gs_spline(X(n - 1), Y(n - 1), slope, X(0), Y(0), first_slope, sub_points, status);
}

void gs_pmline(int maxdat, const float* x, const float* y, int str, int end, bool closed,
               int sub_points, int& status) {
  if (!line_checks(maxdat, str, end, "Subroutine GS_PMLINE V0.1", status)) return;
  const std::vector<int> p = distinct_points(x, y, str, end, closed);
  const std::size_t n = p.size();
  if (n < 2) return;
  const auto X = [&](std::size_t i) { return x[p[i] - 1]; };
  const auto Y = [&](std::size_t i) { return y[p[i] - 1]; };
  // The slope at point i between the points before and after it.
  const auto inner = [&](std::size_t before, std::size_t i, std::size_t after) {
    // Points (0,0), (1,1), (2,0) have secants 1 and -1, so the middle one gets slope 0 and the
    // curve peaks exactly there instead of rising above the data.
    return monotonic_slope(ma_grad(X(before), Y(before), X(i), Y(i)),
                           ma_grad(X(i), Y(i), X(after), Y(after)), X(i) - X(before),
                           X(after) - X(i));
  };
  const float first_slope =
      clamp_slope(closed ? inner(n - 1, 0, 1) : ma_grad(X(0), Y(0), X(1), Y(1)));
  float slope = first_slope;
  for (std::size_t i = 0; i + 1 < n && status == st_good_value; ++i) {
    float next = 0;
    // The same three cases as in gs_csline, with inner in place of ma_differ.
    if (i + 2 < n)
      next = inner(i, i + 1, i + 2);
    else if (closed)
      next = inner(i, i + 1, 0);
    else
      next = ma_grad(X(i), Y(i), X(i + 1), Y(i + 1));
    gs_spline(X(i), Y(i), slope, X(i + 1), Y(i + 1), next, sub_points, status);
    slope = next;
  }
  if (closed) gs_spline(X(n - 1), Y(n - 1), slope, X(0), Y(0), first_slope, sub_points, status);
}

void gs_markers(int maxdat, int str, int end, const float* x, const float* y, int curve,
                int& status) {
  constexpr const char* position = "Subroutine GS_MARKERS V0.1";
  if (st_bad(position, status)) return;
  if (maxdat < 1) return st_set(gs_bad_size, position, status);
  // Starting values, since a refused inquiry leaves its outputs alone. One status test after both
  // inquiries is therefore enough.
  int type = 1, colour = 1, fill_colour = 2;
  float size = 1, width = 1;
  bool fill = false;
  gs_inq_curvemarkers(curve, type, colour, size, status);
  gs_inq_curvesoftmarkers(curve, width, fill, fill_colour, status);
  // An empty range, or one starting below 1, draws nothing and sets no status.
  if (status != st_good_value || str > end || str < 1) return;
  if (type == 1) {
    gs_markerstyle(1, size, colour, status);
    // The pointers are moved to the first wanted point: str = 3 and end = 7 pass five points
    // starting at x + 2.
    dg_polymarker(end - str + 1, x + (str - 1), y + (str - 1), status);
    return;
  }
  float sx = 1, sy = 1;
  dg_inq_scaling(sx, sy, status);
  // Dividing the page size by the scaling of each axis gives half-sizes in data units. With size 2
  // and sx = 0.1, hx is 0.01 / 0.1 = 0.1. Separate values for x and y keep the marker's shape when
  // the axes are scaled differently.
  const float hx = marker_half * size / sx, hy = marker_half * size / sy;
  gs_linestyle(1, width, colour, status);
  gs_fillstyle(1, fill_colour, status);
  // The size factor is cut to a whole number first: 1.9 gives 9, raised to 12; 2.5 gives 18; 30
  // gives 270, lowered to 199.
  const int circle_points = std::clamp(9 * static_cast<int>(size), 12, 199);
  // A marker within a quarter of its half-size of the last one drawn changes
  // nothing a reader can see, and dense curves would otherwise send thousands
  // of overlapping markers to the device.
  const float near_x = 0.25f * hx, near_y = 0.25f * hy;
  bool drawn = false;
  float last_x = 0, last_y = 0;
  for (int i = str; i <= end && status == st_good_value; ++i) {
    const float px = x[i - 1], py = y[i - 1];
    // The distance is taken from the last marker drawn, not from the previous point, so a slow
    // drift still gets its markers. With hx = 0.1 the limit is 0.025: of points at 0, 0.02 and
    // 0.04 in x and equal y, the second is skipped and the third drawn.
    if (drawn && std::abs(px - last_x) < near_x && std::abs(py - last_y) < near_y) continue;
    drawn = true;
    last_x = px;
    last_y = py;
    switch (type) {
      case 2:
        diagonal_cross(px, py, hx, hy, status);
        break;
      case 3:
        plus(px, py, hx, hy, status);
        diagonal_cross(px, py, hx, hy, status);
        break;
      case 4:
        gs_ellipse(px, py, hx, hy, true, fill, circle_points, status);
        break;
      case 5:
        plus(px, py, hx, hy, status);
        break;
      case 6:
        gs_rectangle(px - c45 * hx, py - c45 * hy, px + c45 * hx, py + c45 * hy, true, fill,
                     status);
        break;
      case 7:
        gs_kite(px, py, px + hx, py, px, py + hy, true, fill, status);
        break;
      case 8:
        triangle_up(px, py, hx, hy, true, fill, status);
        break;
      case 9:
        triangle_down(px, py, hx, hy, true, fill, status);
        break;
      case 10:
        // With filling on, the second triangle paints over part of the first one's edge. The first
        // is therefore filled without an outline, and its outline is drawn last, on top of both.
        triangle_up(px, py, hx, hy, !fill, fill, status);
        triangle_down(px, py, hx, hy, true, fill, status);
        if (fill) triangle_up(px, py, hx, hy, true, false, status);
        break;
      case 11:
        // The circle comes before the cross, since its filling would otherwise cover the lines.
        // Type 12 keeps the same order.
        gs_ellipse(px, py, hx, hy, true, fill, circle_points, status);
        diagonal_cross(px, py, hx, hy, status);
        break;
      case 12:
        gs_ellipse(px, py, hx, hy, true, fill, circle_points, status);
        plus(px, py, hx, hy, status);
        break;
      case 13:
        // The upright cross takes the fill colour; the line style is then set back so that the
        // diagonal cross has the curve's own colour.
        gs_linestyle(1, width, fill_colour, status);
        plus(px, py, hx, hy, status);
        gs_linestyle(1, width, colour, status);
        diagonal_cross(px, py, hx, hy, status);
        break;
      default:
        break;
    }
  }
}

void gs_xyerrorbars(int maxdat, int str, int end, const float* x, const float* y,
                    const float* xlow, const float* xhigh, const float* ylow, const float* yhigh,
                    bool x_errors, bool y_errors, int box_type, int& status) {
  constexpr const char* position = "Subroutine GS_XYERRORBARS V0.1";
  if (st_bad(position, status)) return;
  if (maxdat < 1) return st_set(gs_bad_size, position, status);
  // A start below 1 draws nothing and sets no status, and end below str simply leaves the loops
  // empty. The caller must supply arrays that reach element end.
  if (str < 1) return;
  const bool both = x_errors && y_errors;
  // A kite or rectangle needs extents in both directions. With one direction off, box types 1 and
  // 2 fall through to the plain bars below.
  if (both && (box_type == 1 || box_type == 2)) {
    for (int i = str; i <= end && status == st_good_value; ++i) {
      const float px = x[i - 1], py = y[i - 1];
      // The error values are distances from the point, not positions: x = 5 with xlow 1 and xhigh
      // 2 spans 4 to 7.
      const float l = px - xlow[i - 1], r = px + xhigh[i - 1];
      const float b = py - ylow[i - 1], t = py + yhigh[i - 1];
      if (box_type == 1) {
        // Both box shapes repeat their first corner as the fifth point, because a polyline does
        // not close itself.
        const float bx[5] = {l, px, r, px, l}, by[5] = {py, t, py, b, py};
        dg_polyline(5, bx, by, status);
      } else {
        const float bx[5] = {l, r, r, l, l}, by[5] = {t, t, b, b, t};
        dg_polyline(5, bx, by, status);
      }
    }
    return;
  }
  // The bars of the two directions are drawn independently, so both flags together give the cross
  // hair and one flag gives a single bar.
  if (x_errors)
    for (int i = str; i <= end && status == st_good_value; ++i)
      line(x[i - 1] - xlow[i - 1], y[i - 1], x[i - 1] + xhigh[i - 1], y[i - 1], status);
  if (y_errors)
    for (int i = str; i <= end && status == st_good_value; ++i)
      line(x[i - 1], y[i - 1] - ylow[i - 1], x[i - 1], y[i - 1] + yhigh[i - 1], status);
}
