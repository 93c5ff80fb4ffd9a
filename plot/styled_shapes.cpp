// Style setters by colour number and the shape primitives. Point lists live
// in fixed buffers; ellipses and arcs step round by turning one increment
// vector, so each figure costs a few sines and cosines, not one per point.
#include "plot/styled_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "graphics/attributes.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "plot/page_control.h"
#include "plot/plot_state.h"
#include "services/pi.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Turns colour numbers into kernel attribute calls, and geometric figures into polylines, filled
// areas, markers and text. The setters make their own checks before the first kernel call, so an
// argument refused here leaves the attributes untouched. Straight-sided figures build their
// vertices in local arrays, while ellipses and arcs generate theirs in one shared pair of buffers;
// closed shapes and arcs then pass through a common helper for fill and outline. Every entry point
// gives the incoming status to st_bad first and draws nothing when that reports a fault.
constexpr int max_points = 200;
constexpr float two_pi = vso_two_pi;

// Shared by the ellipse and arc routines, so the contents hold only until the next such call. A
// figure of n steps stores n + 1 points, which is why n must stay below max_points.
float xs[max_points], ys[max_points];

// Fill of the first n points, then the outline of the first n_outline.
void draw_shape(int n, int n_outline, bool outline, bool fill, const float* x, const float* y,
                int& status) {
  // The two counts differ for closed shapes: a rectangle fills 4 vertices but outlines 5 points,
  // because the polyline needs its first point repeated to close.
  if (fill) dg_fillarea(n, x, y, status);
  if (outline) dg_polyline(n_outline, x, y, status);
}

// Zero passes, since one zero radius is a valid flat figure. The x radius is tested first, so two
// negative radii give gs_bad_real.
int radius_fault(float x_radius, float y_radius) {
  if (x_radius < 0.0f) return gs_bad_real;
  if (y_radius < 0.0f) return gs_bad_real2;
  return 0;
}

// Offsets of n + 1 points round the ellipse from angle pi, clockwise. The
// circle is stepped on the larger radius known to be non-zero and scaled to
// the other, so a zero x radius gives a vertical segment.
void ellipse_offsets(float x_radius, float y_radius, int n) {
  // The x radius is used whenever it is above zero, even if the y radius is greater. The caller
  // must have turned away two zero radii, because r is a divisor below.
  const float r = x_radius > 0.0f ? x_radius : y_radius;
  const float step = two_pi / static_cast<float>(n);
  const float s = std::sin(step / 2.0f), c = std::cos(step / 2.0f);
  const float cos_step = std::cos(step), sin_step = std::sin(step);
  // First chord, from (-r, 0) to the point one step clockwise: r (1 - cos step) and r sin step,
  // written with half angles so that a small step does not lose digits in 1 - cos. With r = 1 and
  // n = 4 it is (1, 1), leading from (-1, 0) to (0, 1).
  float dx = 2.0f * r * s * s, dy = 2.0f * r * s * c;
  float x = -r, y = 0.0f;
  const float x_scale = x_radius / r, y_scale = y_radius / r;
  // Runs to n inclusive: the last point falls back on the first, within rounding, and closes the
  // outline.
  for (int i = 0; i <= n; ++i) {
    xs[i] = x * x_scale;
    ys[i] = y * y_scale;
    x += dx;
    y += dy;
    // Turns the chord clockwise by one step, so (1, 1) becomes (1, -1) for n = 4. The new dx waits
    // in `turned` because the dy line still needs the old one.
    const float turned = dx * cos_step + dy * sin_step;
    dy = dy * cos_step - dx * sin_step;
    dx = turned;
  }
}

int ellipse_fault(float x_radius, float y_radius, int n) {
  if (const int fault = radius_fault(x_radius, y_radius)) return fault;
  // Three vertices are the least that enclose an area; the upper bound leaves room for the closing
  // point, so n = 199 fills all 200 places.
  if (n < 3 || n >= max_points) return gs_bad_points;
  return 0;
}

}  // namespace

void gs_linestyle(int line_type, float width, int colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_LINESTYLE V0.2";
  if (st_bad(position, status)) return;
  // Written as !(width > 0) so that a NaN is refused as well as zero and negative widths. A bad
  // width is reported ahead of a bad colour.
  const int fault = !(width > 0.0f) ? gs_bad_real : !gs_colour_ok(colour) ? gs_bad_integer : 0;
  if (gs_refused(fault, position, status)) return;
  dg_linestyle(line_type, status);
  dg_linewidth(width, status);
  dg_linecolour(gs_device_colour(colour), status);
}

void gs_fillstyle(int style, int colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_FILLSTYLE V0.2";
  if (st_bad(position, status)) return;
  // The style number is only range-checked; just the colour goes on to the kernel.
  const int fault = style < 0 || style > 4 || !gs_colour_ok(colour) ? gs_bad_integer : 0;
  if (gs_refused(fault, position, status)) return;
  dg_fillcolour(gs_device_colour(colour), status);
}

void gs_markerstyle(int type, float size, int colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_MARKERSTYLE V0.1";
  if (st_bad(position, status)) return;
  const int fault = !(size > 0.0f) ? gs_bad_real : !gs_colour_ok(colour) ? gs_bad_integer : 0;
  if (gs_refused(fault, position, status)) return;
  dg_markertype(type, status);
  dg_markerscale(size, status);
  dg_markercolour(gs_device_colour(colour), status);
}

void gs_textstyle(int font, int colour, float height, float, float, int, int horizontal,
                  int vertical, float up_x, float up_y, int& status) {
  constexpr std::string_view position = "Subroutine GS_TEXTSTYLE V0.5";
  if (st_bad(position, status)) return;
  if (!(height > 0.0f)) {
    char line[64];
    // An ordinary value makes a line of 45 characters; snprintf cuts a very long one to fit the
    // buffer.
    std::snprintf(line, sizeof line, "ERROR: GS_TEXTSTYLE: char_height = %10.3f",
                  static_cast<double>(height));
    io_write(line, status);
    return st_set(gs_bad_real, position, status);
  }
  if (!gs_colour_ok(colour)) return st_set(gs_bad_integer, position, status);
  float angle = 0.0f;
  // The quarter turn makes an upright up vector mean level text: (0, 1) gives 0 degrees, (-1, 0)
  // gives 90. Without the test, (0, 0) would typically come out as -90.
  if (up_x != 0.0f || up_y != 0.0f)
    angle = (std::atan2(up_y, up_x) - vso_pi / 2.0f) * 180.0f / vso_pi;
  dg_textfont(font, status);
  dg_textcolour(gs_device_colour(colour), status);
  dg_textheight(height, status);
  dg_textalignment(horizontal, vertical, status);
  dg_textangle(angle, status);
}

void gs_line(float x1, float y1, float x2, float y2, int& status) {
  if (st_bad("Subroutine GS_LINE: V0.1", status)) return;
  const float x[2] = {x1, x2}, y[2] = {y1, y2};
  dg_polyline(2, x, y, status);
}

void gs_rectangle(float x1, float y1, float x2, float y2, bool outline, bool fill, int& status) {
  if (st_bad("Subroutine GS_RECTANGLE: V0.1", status)) return;
  // The corners follow the edge round; another pairing of x and y would make the sides cross.
  const float x[5] = {x1, x2, x2, x1, x1}, y[5] = {y1, y1, y2, y2, y1};
  draw_shape(4, 5, outline, fill, x, y, status);
}

void gs_triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline,
                 bool fill, int& status) {
  if (st_bad("Subroutine GS_TRIANGLE: V0.1", status)) return;
  const float x[4] = {x1, x2, x3, x1}, y[4] = {y1, y2, y3, y1};
  draw_shape(3, 4, outline, fill, x, y, status);
}

void gs_kite(float xc, float yc, float xa, float ya, float xb, float yb, bool outline, bool fill,
             int& status) {
  if (st_bad("Subroutine GS_KITE V0.1", status)) return;
  // Reflection through the centre is 2c - a: with xc = 1 and xa = 3 the opposite corner has x =
  // -1.
  const float x[5] = {xa, xb, 2.0f * xc - xa, 2.0f * xc - xb, xa};
  const float y[5] = {ya, yb, 2.0f * yc - ya, 2.0f * yc - yb, ya};
  draw_shape(4, 5, outline, fill, x, y, status);
}

void gs_ellipse(float xc, float yc, float x_radius, float y_radius, bool outline, bool fill,
                int n, int& status) {
  constexpr std::string_view position = "Subroutine GS_ELLIPSE V0.2";
  if (st_bad(position, status)) return;
  if (gs_refused(ellipse_fault(x_radius, y_radius, n), position, status)) return;
  // Must come before ellipse_offsets, which would otherwise divide zero by zero. The status stays
  // as it was.
  if (x_radius == 0.0f && y_radius == 0.0f) return;
  ellipse_offsets(x_radius, y_radius, n);
  for (int i = 0; i <= n; ++i) {
    xs[i] += xc;
    ys[i] += yc;
  }
  draw_shape(n, n + 1, outline, fill, xs, ys, status);
}

void gs_rellipse(float xc, float yc, float x_radius, float y_radius, float angle, bool outline,
                 bool fill, int n, int& status) {
  constexpr std::string_view position = "Subroutine GS_RELLIPSE V0.1";
  if (st_bad(position, status)) return;
  if (gs_refused(ellipse_fault(x_radius, y_radius, n), position, status)) return;
  if (x_radius == 0.0f && y_radius == 0.0f) return;
  ellipse_offsets(x_radius, y_radius, n);
  const float c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i <= n; ++i) {
    // Both old offsets are copied first, since each new coordinate needs the two of them. The turn
    // is made about the origin and the centre added afterwards, so the centre itself does not
    // move.
    const float x = xs[i], y = ys[i];
    xs[i] = xc + x * c - y * s;
    ys[i] = yc + x * s + y * c;
  }
  draw_shape(n, n + 1, outline, fill, xs, ys, status);
}

void gs_arcellipse(float xc, float yc, float x_radius, float y_radius, float start_angle,
                   float end_angle, bool outline, bool fill, int n, int& status) {
  constexpr std::string_view position = "Subroutine GS_ARCELLIPSE V0.1";
  if (st_bad(position, status)) return;
  int fault = radius_fault(x_radius, y_radius);
  if (fault == 0 && (n < 2 || n >= max_points)) fault = gs_bad_points;
  if (gs_refused(fault, position, status)) return;
  if (x_radius == 0.0f && y_radius == 0.0f) return;
  // An end not above the start has one full turn taken off the start: 3 to 1 becomes about -3.283
  // to 1, a sweep of 4.283, and equal angles sweep 2 pi. For an anticlockwise arc the end must
  // therefore lie less than a turn below the start, or equal it.
  const float start = end_angle > start_angle ? start_angle : start_angle - two_pi;
  const float step = (end_angle - start) / static_cast<float>(n);
  const float r = x_radius > 0.0f ? x_radius : y_radius;
  const float hs = std::sin(step / 2.0f), hc = std::cos(step / 2.0f);
  const float ss = std::sin(start), cs = std::cos(start);
  const float cos_step = std::cos(step), sin_step = std::sin(step);
  // First chord from the start angle, using the sine and cosine of start + step / 2 expanded by
  // the addition formulas. For start 0, a quarter-turn step and r = 1 it is (-1, 1), from (1, 0)
  // to (0, 1).
  float dx = -2.0f * r * hs * (ss * hc + cs * hs);
  float dy = 2.0f * r * hs * (cs * hc - ss * hs);
  float x = r * cs, y = r * ss;
  const float x_scale = x_radius / r, y_scale = y_radius / r;
  for (int i = 0; i <= n; ++i) {
    xs[i] = xc + x * x_scale;
    ys[i] = yc + y * y_scale;
    x += dx;
    y += dy;
    // The signs are opposite to those in ellipse_offsets, as this chord turns anticlockwise.
    const float turned = dx * cos_step - dy * sin_step;
    dy = dy * cos_step + dx * sin_step;
    dx = turned;
  }
  // An open arc has n + 1 distinct points and no repeated one, so both counts are the same.
  draw_shape(n + 1, n + 1, outline, fill, xs, ys, status);
}

void gs_arrow(float x1, float y1, float x2, float y2, int head_style, float length_factor,
              float width_factor, int& status) {
  if (st_bad("Subroutine GS_ARROW: V0.1", status)) return;
  if (head_style != 0 && head_style != 1)
    return st_set(gs_bad_integer, "Subroutine GS_ARROW V0.1", status);
  // The head is worked out in page units, so its shape does not depend on the differing x and y
  // data scales. The flag selects the x axis when true.
  const float tip_x = dg_wc2pc(true, x1, status), tip_y = dg_wc2pc(false, y1, status);
  const float tail_x = dg_wc2pc(true, x2, status), tail_y = dg_wc2pc(false, y2, status);
  gs_line(x1, y1, x2, y2, status);
  const float length = std::hypot(tip_x - tail_x, tip_y - tail_y);
  // The shaft is already drawn here. Without this test a zero length would be divided by, or a
  // failed conversion used.
  if (status != st_good_value || !(length > 0.0f)) return;
  const float ux = (tip_x - tail_x) / length, uy = (tip_y - tail_y) / length;
  const float l = 0.01f * length_factor, w = 0.005f * width_factor;
  // The head's base lies l behind the tip, and (-uy, ux) is the direction across the shaft. For an
  // arrow pointing right, u = (1, 0), the corners are w above and w below the base point.
  const float back_x = tip_x - l * ux, back_y = tip_y - l * uy;
  // Back corners A and B of the head either side of the shaft.
  const float ax = dg_pc2wc(true, back_x - w * uy, status);
  const float ay = dg_pc2wc(false, back_y + w * ux, status);
  const float bx = dg_pc2wc(true, back_x + w * uy, status);
  const float by = dg_pc2wc(false, back_y - w * ux, status);
  const float xa[4] = {ax, x1, bx, ax}, ya[4] = {ay, y1, by, ay};
  if (head_style == 0) {
    // Three points, A to tip to B, leave the back of the head open; the filled head outlines all
    // four to close it.
    dg_polyline(3, xa, ya, status);
    return;
  }
  dg_fillarea(3, xa, ya, status);
  dg_polyline(4, xa, ya, status);
}

void gs_mark(float x, float y, float size, int& status) {
  constexpr std::string_view position = "Subroutine GS_MARK V0.2";
  if (st_bad(position, status)) return;
  // Tested here, not left to gs_markerstyle, so that a refused size does not change the marker
  // width and is reported under this routine's name.
  if (!(size > 0.0f)) return st_set(gs_bad_real, position, status);
  dg_markerwidth(1.0f, status);
  gs_markerstyle(2, size, 1, status);
  dg_polymarker(1, &x, &y, status);
  gs_markerstyle(5, size, 2, status);
  dg_polymarker(1, &x, &y, status);
}

void gs_text(int max_lines, int n, std::span<const std::string> lines, float x1, float y1,
             float x2, float y2, int& status) {
  constexpr std::string_view position = "Subroutine GS_TEXT V0.4";
  if (st_bad(position, status)) return;
  if (max_lines <= 0) return st_set(gs_bad_size, position, status);
  if (n < 0 || n > max_lines || n > static_cast<int>(lines.size()))
    return st_set(gs_bad_count, position, status);
  if (x1 > x2) return st_set(gs_bad_x_order, position, status);
  if (y1 > y2) return st_set(gs_bad_y_order, position, status);
  // Dividing by n + 1 leaves spare height for the margins and keeps n = 0 from dividing by zero.
  const float spacing = (y2 - y1) / static_cast<float>(n + 1);
  int longest = 0;
  for (int i = 0; i < n; ++i) longest = std::max(longest, slen(lines[static_cast<std::size_t>(i)]));
  // Two characters are added for the side margins; the floor of 3 takes effect when there are no
  // lines or only empty ones.
  const int count = std::max(longest + 2, 3);
  int font = 1;
  dg_inq_textfont(font, status);
  const float w = gs_doc_control.test_width;
  float f = 1.0f;
  if (font == 1) f = w <= 0.063f ? 1.7f : w <= 0.083f ? 1.6f : w <= 0.1f ? 1.4f : 1.2f;
  else f = w <= 0.063f ? 1.5f : w <= 0.083f ? 1.4f : 1.0f;
  // The tighter of line spacing and width wins. With f = 1.2, width 1 and a longest line of 10,
  // count is 12 and the width allows 0.1; a spacing of 0.2 would allow 0.16, so the height is 0.1.
  const float height = std::min(0.8f * spacing, f * (x2 - x1) / static_cast<float>(count));
  // Set before the test for room, so a flat rectangle still leaves these two styles behind.
  gs_linestyle(1, 1.0f, 5, status);
  gs_fillstyle(1, 2, status);
  // A rectangle without height or width has no room for any text.
  if (!(height > 0.0f)) return;
  dg_textheight(height, status);
  dg_textalignment(1, 1, status);
  // For y from 0 to 1 and n = 4 the spacing is 0.2 and the lines are placed at 0.9, 0.7, 0.5 and
  // 0.3, each starting one character height in from the left edge.
  for (int i = 0; i < n; ++i)
    dg_text(x1 + height, y2 - 0.5f * spacing - static_cast<float>(i) * spacing,
            lines[static_cast<std::size_t>(i)], status);
}
