// The page background, grids, titles, axis labels and annotations.
#include "plot/graph_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "plot/annotations.h"
#include "plot/axes.h"
#include "plot/background.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Decimal logarithms of 2 to 9, the offsets of the fine lines inside one decade. The multiple 1 is
// left out because the coarse line of the decade already stands there.
constexpr std::array<float, 8> log_multiples = {0.30103f,   0.4771213f, 0.60206f,  0.69897f,
                                                0.7781513f, 0.845098f,  0.90309f,  0.9542425f};

// Page units of character height per unit of height factor.
constexpr float title_height = 0.02f;
constexpr float label_height = 0.0166667f;
constexpr float annotation_label_height = 0.01f;

// Alignment codes handed to gs_textstyle, the horizontal one first and the vertical one after it.
constexpr int align_left = 1, align_centre = 2, align_right = 3;
constexpr int align_top = 1, align_half = 3, align_base = 4;

bool blank(std::string_view text) { return slen(text) == 0; }

// One line across the range at `at`: horizontal lines at y = at.
void grid_line(bool horizontal, float at, float from, float to, int& status) {
  if (horizontal)
    gs_line(from, at, to, at, status);
  else
    gs_line(at, from, at, to, status);
}

// The drawn data display range with the page units per data unit in x and y. Dividing a page
// distance by sx or sy turns it into data units: with sy = 0.01, a gap of 0.05 on the page is 5
// units in y.
struct Frame {
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  float sx = 1, sy = 1;
};

// Does not test the status itself; callers must do so before they rely on the values.
Frame frame(int& status) {
  Frame f;
  gs_inq_dddr(f.x1, f.y1, f.x2, f.y2, status);
  dg_inq_scaling(f.sx, f.sy, status);
  return f;
}

// draw starts as false, so a style that was never filled in draws nothing.
struct TextStyle {
  bool draw = false;
  int font = 1, colour = 1;
  float height = 1, width = 1, spacing = 0;
};

// The refusal message of a title or label whose height factor is unusable.
bool height_ok(const char* name, float height, int& status) {
  // Written as "greater than zero" so that zero, negative heights and NaN are all refused.
  if (height > 0.0f) return true;
  char line[80];
  std::snprintf(line, sizeof line, "ERROR: %s: char_height = %10.3f", name,
                static_cast<double>(height));
  // The refusal is a printed line and a false result. No error code is set here, so the caller
  // just leaves out its text and the rest of the graph can go on.
  io_write(line, status);
  return false;
}

}  // namespace

void gs_background(int& status) {
  if (st_bad("Subroutine GS_BACKGROUND: V0.4", status)) return;
  // Nothing to clear or fill with the graphics off (no window).
  if (dg_db_system.open != dg_state_open) return;
  bool fill = false;
  int colour = 2;
  gs_inq_background(fill, colour, status);
  if (!fill || status != st_good_value) return;
  // The clearing comes before the fill, which would otherwise be wiped out again.
  dg_clear(status);
  float xmax = 0.7071f, ymax = 1.0f;
  dg_inq_maxpc(1, xmax, ymax, status);
  // The rectangle is drawn in data coordinates, so the page corners (0, 0) and (xmax, ymax) are
  // converted back through the current transform. This makes the fill cover the page and not just
  // the data window. The flag picks the axis: true for x, false for y.
  const float x1 = dg_pc2wc(true, 0.0f, status), y1 = dg_pc2wc(false, 0.0f, status);
  const float x2 = dg_pc2wc(true, xmax, status), y2 = dg_pc2wc(false, ymax, status);
  gs_fillstyle(1, colour, status);
  gs_rectangle(x1, y1, x2, y2, false, true, status);
}

void gs_lingrid(bool horizontal, float start, float end, float first, float interval, int number,
                int fine, float line_from, float line_to, int& status) {
  constexpr const char* position = "Subroutine GS_LINGRID V0.1";
  if (st_bad(position, status)) return;
  // Zero is allowed: no coarse lines are drawn, but the fine lines around `first` still can be.
  if (number < 0) return st_set(gs_bad_integer, position, status);
  int type = 1, colour = 1;
  float width = 1;
  if (horizontal)
    gs_inq_hcoarsegrid(type, width, colour, status);
  else
    gs_inq_vcoarsegrid(type, width, colour, status);
  gs_linestyle(type, width, colour, status);
  // Positions are multiplied out from `first`, not summed, so rounding errors do not build up.
  // These lines are not tested against start and end; the caller must pass ticks that lie inside
  // the range.
  for (int i = 0; i < number && status == st_good_value; ++i)
    grid_line(horizontal, first + static_cast<float>(i) * interval, line_from, line_to, status);
  if (fine <= 0) return;
  if (horizontal)
    gs_inq_hfinegrid(type, width, colour, status);
  else
    gs_inq_vfinegrid(type, width, colour, status);
  gs_linestyle(type, width, colour, status);
  // `fine` lines cut an interval into fine + 1 parts: with interval 10 and fine 4 the step is 2,
  // giving lines at 2, 4, 6 and 8 past the coarse line.
  const float sub = interval / static_cast<float>(fine + 1);
  // Starts one interval early to fill the piece before the first coarse line. With first 10,
  // interval 10, number 3, fine 4 and a range of 5 to 35, j = -1 gives 6 and 8, and j = 2 gives 32
  // and 34; the range test drops the others.
  for (int j = -1; j <= number && status == st_good_value; ++j)
    for (int k = 1; k <= fine && status == st_good_value; ++k) {
      const float at = first + static_cast<float>(j) * interval + static_cast<float>(k) * sub;
      if (at >= start && at <= end) grid_line(horizontal, at, line_from, line_to, status);
    }
}

void gs_aloggrid(bool horizontal, float x1, float y1, float x2, float y2, bool fine, int& status) {
  constexpr const char* position = "Subroutine GS_ALOGGRID V0.1";
  if (st_bad(position, status)) return;
  // The negated comparison refuses equal limits and NaN as well as a reversed range.
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  // The limits are already logarithms, so whole numbers are decades. start and end run along the
  // axis that carries the grid positions, from and to along the lines themselves.
  const float start = horizontal ? y1 : x1, end = horizontal ? y2 : x2;
  const float from = horizontal ? x1 : y1, to = horizontal ? x2 : y2;
  int type = 1, colour = 1;
  float width = 1;
  if (horizontal)
    gs_inq_hcoarsegrid(type, width, colour, status);
  else
    gs_inq_vcoarsegrid(type, width, colour, status);
  gs_linestyle(type, width, colour, status);
  // Rounds up to the first decade in the range: 1.2 gives 2 and -1.5 gives -1. Adding slightly
  // less than 1 keeps an exact 2 at 2.
  const int first =
      static_cast<int>(start >= 0.0f ? std::trunc(start + 0.99999f) : std::trunc(start));
  // Rounds down in the same way, on both sides of zero: 2.7 gives 2 and -0.3 gives -1.
  const int last = static_cast<int>(end >= 0.0f ? std::trunc(end) : std::trunc(end - 0.99999f));
  for (int d = first; d <= last && status == st_good_value; ++d)
    grid_line(horizontal, static_cast<float>(d), from, to, status);
  if (!fine || last - first > 20) return;
  if (horizontal)
    gs_inq_hfinegrid(type, width, colour, status);
  else
    gs_inq_vfinegrid(type, width, colour, status);
  gs_linestyle(type, width, colour, status);
  // One decade more on either side covers the partial decades at the ends. From a start of 1.5 the
  // first whole decade is 2, yet j = 1 still yields lines from 1.602 (4 times 10) upwards, while
  // 1.301 and 1.477 fall outside.
  for (int j = first - 1; j <= last + 1 && status == st_good_value; ++j)
    for (float m : log_multiples) {
      const float at = static_cast<float>(j) + m;
      if (at >= start && at <= end) grid_line(horizontal, at, from, to, status);
    }
}

void gs_grid(int& status) {
  if (st_bad("Subroutine GS_GRID V0.2", status)) return;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  gs_inq_dddr(x1, y1, x2, y2, status);
  bool x_linear = true, y_linear = true;
  gs_inq_axesloglin(x_linear, y_linear, status);
  bool h_coarse = false, v_coarse = false, h_fine = false, v_fine = false;
  gs_inq_grid(h_coarse, v_coarse, h_fine, v_fine, status);
  if (status != st_good_value) return;
  int type = 1, colour = 1, small_ticks = 0;
  float width = 1, large = 0, small = 0;
  bool automatic = true;
  float first = 0, interval = 1;
  int number = 0;
  // Horizontal lines stand at the ticks of the y axis, so they take the vertical axis style and
  // the y ticks. The fine grid is reached only through the coarse one: with h_coarse off, h_fine
  // has no effect.
  if (h_coarse) {
    if (y_linear) {
      // Of this style only small_ticks is used here, as the number of fine lines per interval; the
      // line style comes from the grid settings inside gs_lingrid.
      gs_inq_vaxesstyle(type, width, colour, large, small, small_ticks, status);
      gs_inq_ylticks(automatic, first, interval, number, status);
      if (automatic) {
        gs_cal_ticks(y1, y2, first, interval, number, status);
        // Stored with the automatic flag still true, so a later drawing computes the ticks afresh
        // for its own range.
        gs_set_ylticks(true, first, interval, number, status);
      }
      gs_lingrid(true, y1, y2, first, interval, number, h_fine ? small_ticks : 0, x1, x2, status);
    } else {
      gs_aloggrid(true, x1, y1, x2, y2, h_fine, status);
    }
  }
  // The mirror case: vertical lines at the x ticks, reaching from y1 to y2.
  if (v_coarse) {
    if (x_linear) {
      gs_inq_haxesstyle(type, width, colour, large, small, small_ticks, status);
      gs_inq_xlticks(automatic, first, interval, number, status);
      if (automatic) {
        gs_cal_ticks(x1, x2, first, interval, number, status);
        gs_set_xlticks(true, first, interval, number, status);
      }
      gs_lingrid(false, x1, x2, first, interval, number, v_fine ? small_ticks : 0, y1, y2,
                 status);
    } else {
      gs_aloggrid(false, x1, y1, x2, y2, v_fine, status);
    }
  }
}

void gs_title(std::string_view title, int& status) {
  if (st_bad("Subroutine GS_TITLE: V0.2", status) || blank(title)) return;
  const Frame f = frame(status);
  float gaps[5] = {};
  gs_inq_graphlayout(gaps[0], gaps[1], gaps[2], gaps[3], gaps[4], status);
  TextStyle t;
  gs_inq_titlestyle(t.draw, t.font, t.colour, t.height, t.width, t.spacing, status);
  // The height is checked before the draw flag, so an unusable height is reported even when the
  // title is switched off.
  if (status != st_good_value || !height_ok("GS_TITLE", t.height, status) || !t.draw) return;
  gs_textstyle(t.font, t.colour, t.height * title_height / f.sy, t.width, t.spacing, 0,
               align_centre, align_base, 0.0f, 1.0f, status);
  // Centred over the frame, with the base line gaps[4] page units above its top edge.
  dg_text((f.x1 + f.x2) / 2.0f, f.y2 + gaps[4] / f.sy, title, status);
}

void gs_xlabel(std::string_view label, int& status) {
  if (st_bad("Subroutine GS_XLABEL V0.2", status) || blank(label)) return;
  const Frame f = frame(status);
  float gaps[5] = {};
  gs_inq_graphlayout(gaps[0], gaps[1], gaps[2], gaps[3], gaps[4], status);
  TextStyle t;
  gs_inq_xlabelstyle(t.draw, t.font, t.colour, t.height, t.width, t.spacing, status);
  if (status != st_good_value || !height_ok("GS_XLABEL", t.height, status) || !t.draw) return;
  gs_textstyle(t.font, t.colour, t.height * label_height / f.sy, t.width, t.spacing, 3,
               align_centre, align_base, 0.0f, 1.0f, status);
  // gaps[3] is subtracted because the label hangs below the frame; y scaling applies as the offset
  // is vertical.
  dg_text((f.x1 + f.x2) / 2.0f, f.y1 - gaps[3] / f.sy, label, status);
}

void gs_ylabel(std::string_view label, int& status) {
  if (st_bad("Subroutine GS_YLABEL V0.4", status) || blank(label)) return;
  const Frame f = frame(status);
  float gaps[5] = {};
  gs_inq_graphlayout(gaps[0], gaps[1], gaps[2], gaps[3], gaps[4], status);
  TextStyle t;
  gs_inq_ylabelstyle(t.draw, t.font, t.colour, t.height, t.width, t.spacing, status);
  int orientation = 1;
  gs_inq_ylabelorientation(orientation, status);
  if (status != st_good_value || !height_ok("GS_YLABEL", t.height, status) || !t.draw) return;
  const float h = t.height * label_height / f.sy;
  // Rotated, the text reads upwards with its base line at the gap; any
  // other orientation is written horizontally, ending at the gap.
  if (orientation == 1)
    gs_textstyle(t.font, t.colour, h, t.width, t.spacing, 3, align_centre, align_base, -1.0f,
                 0.0f, status);
  else
    gs_textstyle(t.font, t.colour, h, t.width, t.spacing, 3, align_right, align_half, 0.0f, 1.0f,
                 status);
  // The offset to the left is horizontal and so uses sx, while the character height above uses sy.
  dg_text(f.x1 - gaps[2] / f.sx, (f.y1 + f.y2) / 2.0f, label, status);
  // Leaves upright, right-aligned text set whichever way the label was written, so the rotated
  // direction does not carry over to text drawn afterwards.
  gs_textstyle(t.font, t.colour, h, t.width, t.spacing, 3, align_right, align_half, 0.0f, 1.0f,
               status);
}

void gs_atext(int& status) {
  if (st_bad("Subroutine GS_ATEXT V0.1", status)) return;
  // Sized to the full limit beforehand, since the inquiry is told it may return that many lines.
  std::vector<std::string> lines(gs_max_atext_lines);
  int count = 0;
  gs_inq_atext(gs_max_atext_lines, count, lines, status);
  bool draw = false;
  float x = 0, y = 0, height = 1, width = 1, spacing = 0, line_spacing = 1;
  int font = 1, colour = 1;
  gs_inq_atextstyle(draw, x, y, font, colour, height, width, spacing, line_spacing, status);
  if (status != st_good_value || count <= 0 || !draw) return;
  const Frame f = frame(status);
  // The stored position is on the page; with top alignment the first line hangs down from it.
  const float x0 = dg_pc2wc(true, x, status), y0 = dg_pc2wc(false, y, status);
  const float h = height * label_height / f.sy;
  gs_textstyle(font, colour, h, width, spacing, 3, align_left, align_top, 0.0f, 1.0f, status);
  const float step = h * line_spacing;
  const int n = std::min(count, gs_max_atext_lines);
  // The offset comes from the line index, so a blank line draws nothing but keeps its space. With
  // h = 2 and line_spacing 1.5 the third line sits 6 units below the first.
  for (int i = 0; i < n && status == st_good_value; ++i)
    if (!blank(lines[static_cast<std::size_t>(i)]))
      dg_text(x0, y0 - static_cast<float>(i) * step, lines[static_cast<std::size_t>(i)], status);
}

void gs_arrows(int& status) {
  if (st_bad("Subroutine GS_ARROWS: V0.1", status)) return;
  bool data = false;
  float hx = 0, hy = 0, tx = 0, ty = 0;
  int count = 0;
  // This first inquiry serves to get the count; the positions are read again in the loop.
  gs_inq_arrow(1, data, hx, hy, tx, ty, count, status);
  for (int n = 1; n <= count && status == st_good_value; ++n) {
    gs_inq_arrow(n, data, hx, hy, tx, ty, count, status);
    if (status != st_good_value) return;
    // An arrow whose head and tail coincide has no direction and is skipped.
    if (hx == tx && hy == ty) continue;
    int type = 1, colour = 1, head_style = 0, fill_colour = 1;
    float width = 1, head_length = 1, head_width = 1;
    gs_inq_arrowstyle(n, type, width, colour, head_style, head_length, head_width, fill_colour,
                      status);
    gs_linestyle(type, width, colour, status);
    gs_fillstyle(1, fill_colour, status);
    // Positions not flagged as data are page positions and need converting before gs_arrow, which
    // gets data coordinates either way.
    if (!data) {
      hx = dg_pc2wc(true, hx, status);
      hy = dg_pc2wc(false, hy, status);
      tx = dg_pc2wc(true, tx, status);
      ty = dg_pc2wc(false, ty, status);
    }
    gs_arrow(hx, hy, tx, ty, head_style, head_length, head_width, status);
  }
}

void gs_alabels(int& status) {
  if (st_bad("Subroutine GS_ALABELS: V0.2", status)) return;
  bool data = false;
  float x = 0, y = 0;
  std::string text;
  int count = 0;
  gs_inq_alabel(1, data, x, y, text, count, status);
  if (status != st_good_value || count <= 0) return;
  const Frame f = frame(status);
  for (int n = 1; n <= count && status == st_good_value; ++n) {
    gs_inq_alabel(n, data, x, y, text, count, status);
    int font = 1, colour = 1;
    float height = 1, width = 1, spacing = 0, angle = 0;
    gs_inq_alabelstyle(n, font, colour, height, width, spacing, angle, status);
    if (status != st_good_value) return;
    // The last two values are the upward direction of the characters, from an angle in radians: 0
    // gives (0, 1), upright, and a quarter turn gives (-1, 0), reading upwards like a rotated y
    // label.
    gs_textstyle(font, colour, height * annotation_label_height / f.sy, width, spacing, 3,
                 align_left, align_base, -std::sin(angle), std::cos(angle), status);
    if (!data) {
      x = dg_pc2wc(true, x, status);
      y = dg_pc2wc(false, y, status);
    }
    // At most 132 characters are drawn; a shorter text passes through whole.
    dg_text(x, y, std::string_view(text).substr(0, 132), status);
  }
}
