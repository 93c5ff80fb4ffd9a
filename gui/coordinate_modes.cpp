// Points given on the displayed data with a small menu beside the prompt:
// one-click or two-click input (the second click in a magnified view of the
// pixels round the first), typed points, help, a spy-glass, and points
// joined into a polygon. Typed from a macro or the command stream instead,
// and recorded in a macro as the typed numbers that answer it on replay.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/image_output.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/coordinate_values.h"
#include "gui/graphics_open.h"
#include "gui/gui_kept.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "gui/value_input.h"
#include "maths/plane_geometry.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "plot/gs_codes.h"
#include "services/io_state.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Collects points on displayed data, either by pointer or, when a macro is being read or no window
// can be drawn on, by handing the whole job to the typed reader. gs_inps_coordinates runs the
// loop: it draws the panel, waits for one event, and appends at most one point to the caller's
// arrays at index entered. In two-click mode the first click goes to gs_inp_twoclick, which shows
// the surrounding pixels, stores the second click as the point, and puts the graph's transforms
// back. Macro recording is off throughout, and record_points writes the finished answer once it is
// on again. The gs_inps_fcoordinates forms supply the region and unpack the data set.
constexpr int x11_id = 1;
// Odd, so that the clicked pixel can sit in the middle: 21 / 2 is 10, which leaves ten pixels on
// either side of it.
constexpr int magnified = 21;  // pixels across the magnified view
constexpr char twoclick_position[] = "Subroutine GS_INP_TWOCLICK V0.2";

// What the inputs are given about the displayed data and where they draw.
struct Shown {
  bool mask_display;
  bool spyglass;
  // Element numbers count from 1 and both ends are included, so a region from 1 to 100 holds 100
  // columns.
  int xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm;
  const float* data;
  const bool* mask;
  const float* x_axis;
  const float* y_axis;
  // The titles are references and the arrays plain pointers, so a Shown must not outlive the call
  // whose arguments it was built from.
  const std::string& title;
  const std::string& xlabel;
  const std::string& ylabel;
  const std::string& zlabel;
  float x1, y1, x2, y2;
  io_lines help;
  // A region one element wide or high counts as a line of data, which gets neither the spy-glass
  // nor the two-click entry of the menu.
  bool two_d() const { return xstrelm != xendelm && ystrelm != yendelm; }
  bool glass() const { return spyglass && two_d(); }
  // The square at the left of the region, and the width of the menu.
  float side() const { return std::min(y2 - y1, (x2 - x1) / 4.0f); }
};

// Macro recording is held off while the pointer dialogue runs, so that only
// the typed form of its answer reaches the macro.
class RecordingPause {
 public:
  // The flag is saved before it is cleared. restore() can run twice, once by hand and once in the
  // destructor, and writes the same saved value each time; copying is barred so that no second
  // object puts an old value back.
  RecordingPause() : recording_(io_dbdb.outmacro_open) { io_dbdb.outmacro_open = false; }
  ~RecordingPause() { restore(); }
  RecordingPause(const RecordingPause&) = delete;
  RecordingPause& operator=(const RecordingPause&) = delete;
  void restore() { io_dbdb.outmacro_open = recording_; }

 private:
  bool recording_;
};

// The data as last displayed, with the points entered so far.
void redraw_data(const Shown& d, int n, const float* x, const float* y, bool join, int& status) {
  // The mask is applied only when it was asked for and there is one, so a null mask with
  // mask_display set draws the data unmasked.
  gs_mplot(d.mask_display && d.mask != nullptr, d.xmaxdat, d.ymaxdat, d.data, d.mask, d.x_axis,
           d.y_axis, d.xstrelm, d.ystrelm, d.xendelm, d.yendelm, d.title, d.xlabel, d.ylabel,
           d.zlabel, status);
  if (join && n >= 2) {
    gs_linestyle(1, 0.5f, 3, status);
    dg_polyline(n, x, y, status);
  }
  for (int k = 0; k < n; ++k) gs_mark(x[k], y[k], 1.0f, status);
}

// A menu with its own layout; the caller's layout comes back.
void draw_menu(io_lines items, int item_width, float x1, float y1, float x2, float y2,
               int& status) {
  // The layout is shared by all menus, so it is read first and put back last. The restoring call
  // has a good status of its own, so that a failure while drawing does not keep the caller's
  // layout from coming back.
  int order = 0, columns = 0, title_width = 0, width = 0;
  gs_inq_menulayout(order, columns, title_width, width, status);
  gs_set_menulayout(1, 1, 12, item_width, status);
  gs_menu({}, items, x1, y1, x2, y2, status);
  int restore = st_good_value;
  gs_set_menulayout(order, columns, title_width, width, restore);
}

// The filled and outlined box of the left square under the unity transform.
void dark_panel(float x1, float y1, float x2, float y2, int& status) {
  // The corners are page coordinates, so the graph's transform is set aside while the box is
  // drawn. It returns under a separate status, even after a drawing error.
  dg_unitytransform(true, status);
  gs_linestyle(1, 2.0f, 5, status);
  gs_fillstyle(1, 1, status);
  gs_rectangle(x1, y1, x2, y2, true, true, status);
  int restore = st_good_value;
  dg_unitytransform(false, restore);
}

// The band starts at the last point entered, so there is none before the first point, when x[n -
// 1] would lie outside the array. Joined points get kind 1; unjoined points get kind 2, and only
// when exactly two are wanted.
void rubber_band(bool join, int wanted, int n, const float* x, const float* y, int& status) {
  if (n < 1) return;
  if (join)
    dg_set_rubberband(x11_id, 1, x[n - 1], y[n - 1], status);
  else if (wanted == 2)
    dg_set_rubberband(x11_id, 2, x[n - 1], y[n - 1], status);
}

// The typed form; the points are the caller's only when all were typed.
void typed_points(int max_points, int& num_points, float* x, float* y, const char* position,
                  int& status) {
  // The count goes into a local first, so that a failed or refused reading leaves num_points as
  // the caller set it. The arrays are handed on directly and have no such protection.
  int typed = 0;
  if (gs_typed_points(max_points, typed, x, y, position, status) && status == st_good_value)
    num_points = typed;
}

// The magnified pixels round (cx, cy): first column and row, and how many
// of each (at most 21, held to the region).
struct Window {
  int column = 1, row = 1, columns = magnified, rows = magnified;
};

Window magnifier_window(const Shown& d, float cx, float cy, int& status) {
  int i = 1, j = 1;
  gs_cal_wctopix(d.xendelm, d.x_axis, cx, i, status);
  gs_cal_wctopix(d.yendelm, d.y_axis, cy, j, status);
  Window w;
  // A region narrower than 21 pixels is shown whole. This also keeps the upper limit in the clamp
  // below from falling under its lower one, which std::clamp requires.
  w.columns = std::min(magnified, d.xendelm - d.xstrelm + 1);
  w.rows = std::min(magnified, d.yendelm - d.ystrelm + 1);
  // The view is centred on the click and then pushed back inside the region. With columns 1 to
  // 100, a click on 50 starts the view at 40, one on 3 gives -7 and is held to 1, and one on 98
  // gives 88 and is held to 80, so that 21 columns always remain.
  w.column = std::clamp(i - magnified / 2, d.xstrelm, d.xendelm - w.columns + 1);
  w.row = std::clamp(j - magnified / 2, d.ystrelm, d.yendelm - w.rows + 1);
  return w;
}

// Replaces the three parts of the region for the second click. It leaves the graph's page position
// and range changed, so gs_inp_twoclick must save them before the first call and set them again
// before the data are redrawn.
void magnifier_panel(const Shown& d, const Window& w, int& status) {
  static const std::string prompt[1] = {"SECOND CLICK WITHIN \"SPY-GLASS\""};
  static const std::string items[2] = {"HELP", "CANCEL"};
  const float s = d.side();
  dark_panel(d.x1, d.y1, d.x1 + s, d.y2, status);
  dg_unitytransform(true, status);
  // The pixel view fills the box in page units.
  gs_set_dgpp(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_idr(d.x1, d.y1, d.x1 + s, d.y2, status);
  float lower = 0, upper = 0;
  // Lowered for this one drawing call and raised again directly after it, whatever status the call
  // returned.
  gs_com_maskpixels.write_values = false;
  // The last column and row are inclusive, hence the - 1: a view from column 40 with 21 columns
  // ends at 60.
  gs_2dcellarray(d.xmaxdat, d.ymaxdat, d.data, w.column, w.row, w.column + w.columns - 1,
                 w.row + w.rows - 1, 0, lower, upper, status);
  gs_com_maskpixels.write_values = true;
  int restore = st_good_value;
  dg_unitytransform(false, restore);
  // The prompt lies between the left square and the menu, each s wide. As side() is at most a
  // quarter of the width, at least half is left: a region 1.0 wide and 0.2 high gives s = 0.2 and
  // a prompt from 0.2 to 0.8.
  gs_prompt(false, prompt, d.x1 + s, d.y1, d.x2 - s, d.y2, status);
  draw_menu(items, 6, d.x2 - s, d.y1, d.x2, d.y2, status);
}

}  // namespace

void gs_spyglass(bool on, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, const float* data, float x1, float y1, float x2, float y2,
                 int& status) {
  if (st_bad("Subroutine GS_SPYGLASS V0.3", status)) return;
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dgpp(px1, py1, px2, py2, status);
  // The box arrives in page coordinates but is drawn under the graph's transform, so its corners
  // are converted with the transform in force now. A caller that has changed the transform must
  // restore it before calling.
  const float bx1 = dg_pc2wc(true, x1, status), by1 = dg_pc2wc(false, y1, status);
  const float bx2 = dg_pc2wc(true, x2, status), by2 = dg_pc2wc(false, y2, status);
  gs_fillstyle(1, 2, status);
  gs_linestyle(1, 1.0f, 5, status);
  // Drawn for switching off as well as on, so the box is painted over in both cases.
  gs_rectangle(bx1, by1, bx2, by2, true, true, status);
  gs_textstyle(1, 1, 0.3f, 1.0f, 0.0f, 0, 1, 4, 0.0f, 1.0f, status);
  dg_spyglass(on ? 1 : 0, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, px1, py1,
              px2, py2, bx1, by1, bx2, by2, magnified, magnified, status);
}

// Adds at most one point to the caller's arrays. A cancel comes back as st_escape_value with
// entered unchanged, and the caller decides what that means.
void gs_inp_twoclick(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                     int ystrelm, int xendelm, int yendelm, const float* data, const bool* mask,
                     const float* x_axis, const float* y_axis, const std::string& title,
                     const std::string& xlabel, const std::string& ylabel,
                     const std::string& zlabel, float x1, float y1, float x2, float y2,
                     std::string_view, io_lines help, float cx, float cy, int max_points,
                     int wanted, int& entered, float* x, float* y, int& status) {
  if (st_bad(twoclick_position, status)) return;
  // Written as a negation so that equal limits and NaN are refused too.
  if (!(x1 < x2)) return st_set(gs_bad_x_order, twoclick_position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, twoclick_position, status);
  if (help.empty()) return st_set(gs_bad_integer, twoclick_position, status);
  // The new point is stored at x[entered], so one free place must exist before anything is drawn.
  if (entered >= max_points) return st_set(gs_bad_count, twoclick_position, status);
  const Shown d{mask_display, spyglass, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                data, mask, x_axis, y_axis, title, xlabel, ylabel, zlabel, x1, y1, x2, y2, help};
  if (d.glass()) gs_spyglass(false, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                             x1, y1, x1 + d.side(), y1 + d.side(), status);
  dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, status);
  float r[4], g[4], dg[4];
  gs_inq_dddr(r[0], r[1], r[2], r[3], status);
  gs_inq_gpp(g[0], g[1], g[2], g[3], status);
  gs_inq_dgpp(dg[0], dg[1], dg[2], dg[3], status);
  // Without all the saved values the transforms could not be put back, so the call ends before
  // magnifier_panel changes them.
  if (status != st_good_value) return;
  // Worked out once, so that a redraw after help shows the same pixels and the second click is
  // read against the view the user saw.
  const Window w = magnifier_window(d, cx, cy, status);
  const float s = d.side();
  static const std::string items[2] = {"HELP", "CANCEL"};
  bool redraw_panel = true, redraw = false;
  while (status == st_good_value) {
    if (redraw) {
      // magnifier_panel has left its own range and page position behind; the graph would be drawn
      // into the panel unless its own values came back first.
      gs_set_dddr(r[0], r[1], r[2], r[3], status);
      gs_set_gpp(g[0], g[1], g[2], g[3], status);
      redraw_data(d, entered, x, y, false, status);
    }
    if (redraw || redraw_panel) magnifier_panel(d, w, status);
    redraw = redraw_panel = false;
    int type = 0;
    std::string choice;
    float px = 0, py = 0;
    // The click must arrive in page coordinates, because it is compared with x1 to y2 and measured
    // as a fraction of the panel.
    dg_unitytransform(true, status);
    gs_inp_menuchoice(items, 2, type, choice, px, py, status);
    int restore = st_good_value;
    dg_unitytransform(false, restore);
    if (status != st_good_value) break;
    if (type == 2) {
      redraw = true;
    } else if (type == 1 && choice == "HELP") {
      gs_message(help, status);
      redraw = true;
    } else if (type == 1 && choice == "CANCEL") {
      // The escape status ends the loop and also tells the caller of the cancel. A click outside
      // both panel and menu changes nothing, and the loop simply waits again.
      status = st_escape_value;
    } else if (type == 0 && px >= x1 && px <= x1 + s && py >= y1 && py <= y2) {
      // Pixel coordinates of the click in the view (pixel i spans i - 1 to
      // i), taken back to data coordinates through the axis values.
      const float pixel_x = static_cast<float>(w.column - 1) +
                            static_cast<float>(w.columns) * (px - x1) / s;
      // With row 40 at the bottom and 21 rows, a click halfway up gives 39 + 21 * 0.5 = 49.5, the
      // middle of pixel 50.
      const float pixel_y = static_cast<float>(w.row - 1) +
                            static_cast<float>(w.rows) * (py - y1) / (y2 - y1);
      ma_pc2dc(xmaxdat, xendelm, x_axis, pixel_x, x[entered], status);
      ma_pc2dc(ymaxdat, yendelm, y_axis, pixel_y, y[entered], status);
      // Both values are already in the arrays, but they count as a point only when both
      // conversions succeeded; otherwise the next point overwrites them.
      if (status == st_good_value) ++entered;
      break;
    }
  }
  // The graph's range and page positions come back, by a point or a cancel.
  int restore = st_good_value;
  // A status of its own is needed here, since after a cancel the caller's status holds the escape.
  gs_set_dddr(r[0], r[1], r[2], r[3], restore);
  gs_set_gpp(g[0], g[1], g[2], g[3], restore);
  gs_set_dgpp(dg[0], dg[1], dg[2], dg[3], restore);
  dg_datawindow(r[0], r[1], r[2], r[3], restore);
  dg_viewport(dg[0], dg[1], dg[2], dg[3], restore);
  // Must follow the restored transforms, because gs_spyglass converts its box through them.
  if (d.glass()) gs_spyglass(true, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                             x1, y1, x1 + s, y1 + s, restore);
  rubber_band(false, wanted, entered, x, y, restore);
}

namespace {

// The points a pointer gave, recorded as typed values in a macro being
// written and as graphical input in the log (a cancel as its own line).
void record_points(std::string_view prompt, bool cancelled, int num_points, const float* x,
                   const float* y, int& status) {
  if (status == st_good_value && io_dbdb.outmacro_open) {
    if (cancelled) {
      // The literal is two backslashes, the line that stands for a cancel in a macro.
      io_write_file(io_unit_outmacro, "\\\\", status);
    } else {
      gs_macro_points(num_points, x, y, status);
    }
  }
  if (status == st_good_value && io_dbdb.log_open) {
    io_write_file(io_unit_log, " ", status);
    io_write_file(io_unit_log, used_text(prompt), status);
    if (cancelled)
      io_write_file(io_unit_log, "<CANCEL>", status);
    else
      gs_log_points(num_points, x, y, status);
  }
}

}  // namespace

// On entry a positive num_points asks for exactly that many points, while zero or less takes
// points until the user finishes or max_points is reached. On return it holds the number entered,
// also after an error; a cancel leaves it as it was and returns st_escape_value, though the arrays
// may already have been written.
void gs_inps_coordinates(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, const float* data,
                         const bool* mask, const float* x_axis, const float* y_axis,
                         const std::string& title, const std::string& xlabel,
                         const std::string& ylabel, const std::string& zlabel, float x1,
                         float y1, float x2, float y2, std::string_view prompt, io_lines help,
                         bool join, int max_points, int& num_points, float* x, float* y,
                         int& status) {
  static constexpr char position[] = "Subroutine GS_INPS_COORDINATES V0.12";
  if (st_bad(position, status)) return;
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  if (help.empty()) return st_set(gs_bad_integer, position, status);
  if (num_points > max_points) return st_set(gs_bad_count, position, status);
  // Decided before the recording pause and before any drawing, so the typed reader runs with the
  // recording flag as the caller left it.
  if (io_dbdb.inmacro || !dg_window_drawable())
    return typed_points(max_points, num_points, x, y, position, status);

  const Shown d{mask_display, spyglass, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                data, mask, x_axis, y_axis, title, xlabel, ylabel, zlabel, x1, y1, x2, y2, help};
  RecordingPause pause;
  const float s = d.side();
  const bool open_ended = num_points <= 0;
  // With num_points 0 and max_points 50 the loop can take 50 points; with num_points 3 it ends by
  // itself after the third, without a finishing click.
  const int wanted = open_ended ? max_points : num_points;
  std::string lines[2] = {used_text(prompt).substr(0, 80), "(Click here to finish)"};
  if (!open_ended) {
    char line[40];
    std::snprintf(line, sizeof line, "(Enter%4d coordinates)", num_points);
    lines[1] = line;
  }
  // Does nothing for data without a spy-glass, so the calls below need no test of their own.
  const auto glass = [&](bool on, int& st) {
    if (d.glass())
      gs_spyglass(on, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, x1, y1,
                  x1 + s, y1 + s, st);
  };
  float rx1 = 0, ry1 = 0, rx2 = 1, ry2 = 1;
  gs_inq_dddr(rx1, ry1, rx2, ry2, status);
  int entered = 0;
  // The data are already on display, so only the panel is drawn in the first turn.
  bool cancelled = false, finished = false, redraw = false, redraw_panel = true;
  while (entered < wanted && !cancelled && !finished && status == st_good_value) {
    if (redraw) redraw_data(d, entered, x, y, join, status);
    if (redraw || redraw_panel) {
      const std::string items[4] = {"CANCEL", "HELP", "KEYBOARD",
                                    vso_gui_kept().two_click_mode ? "ONE CLICK" : "TWO CLICK"};
      if (d.glass()) dark_panel(x1, y1, x1 + s, y2, status);
      gs_prompt(open_ended, lines, d.glass() ? x1 + s : x1, y1, x2 - s, y2, status);
      draw_menu(io_lines(items, d.two_d() ? 4 : 3), 9, x2 - s, y1, x2, y2, status);
      glass(true, status);
    }
    redraw = redraw_panel = false;
    gs_fillstyle(1, 2, status);
    gs_linestyle(1, 1.0f, 5, status);
    // The list must match the one drawn above. The mode, which decides the last label, changes
    // only in the branch that also asks for a new panel. The label names the mode a click would
    // switch to, not the present one.
    const std::string items[4] = {"CANCEL", "HELP", "KEYBOARD",
                                  vso_gui_kept().two_click_mode ? "ONE CLICK" : "TWO CLICK"};
    int type = 0;
    std::string choice;
    float cx = 0, cy = 0;
    gs_inp_menuchoice(io_lines(items, d.two_d() ? 4 : 3), 2, type, choice, cx, cy, status);
    if (status != st_good_value) break;
    // Points arrive by click, keyboard or magnified view; comparing with this count lets one block
    // below draw whichever was added.
    const int before = entered;
    if (type == 2) {
      redraw = true;
    } else if (type == 1) {
      if (choice == "HELP") {
        // Band and spy-glass go off before the message is shown; the full redraw afterwards
        // switches the glass on again.
        dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, status);
        glass(false, status);
        gs_message(help, status);
        rubber_band(join, wanted, entered, x, y, status);
        redraw = true;
      } else if (choice == "CANCEL") {
        dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, status);
        glass(false, status);
        cancelled = true;
      } else if (choice == "KEYBOARD") {
        static const std::string errors[1] = {"Enter valid floating point number"};
        float kx = 0, ky = 0;
        gs_inpr(false, 0.0f, 0.0f, false, "X-COMPONENT OF COORDINATE TO DEFINE", help, errors,
                kx, status);
        gs_inpr(false, 0.0f, 0.0f, false, "Y-COMPONENT OF COORDINATE TO DEFINE", help, errors,
                ky, status);
        // A point is stored only when both components were read, so a half-typed one never enters
        // the arrays.
        if (status == st_good_value) {
          x[entered] = kx;
          y[entered] = ky;
          ++entered;
        }
        redraw_panel = true;
      } else if (choice == "TWO CLICK" || choice == "ONE CLICK") {
        // Held in the kept GUI state, so the chosen mode also applies to the next call.
        vso_gui_kept().two_click_mode = choice == "TWO CLICK";
        redraw_panel = true;
      }
    } else if (type == 0) {
      // With a data range of 0 to 100 the band is 2: a click at 101.5 becomes 100, while one at
      // 103 stays outside and can only count as the finishing click.
      cx = snapped(cx, rx1, rx2);
      cy = snapped(cy, ry1, ry2);
      if (cx >= rx1 && cx <= rx2 && cy >= ry1 && cy <= ry2) {
        // The kept mode may have been set on an image, so line data must be tested for here and
        // take the click itself.
        if (vso_gui_kept().two_click_mode && d.two_d()) {
          gs_inp_twoclick(mask_display, spyglass, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                          yendelm, data, mask, x_axis, y_axis, title, xlabel, ylabel, zlabel, x1,
                          y1, x2, y2, prompt, help, cx, cy, max_points, wanted, entered, x, y,
                          status);
          // Cancelling the magnified view gives up this one point only; the status is made good
          // again and the input goes on.
          if (status == st_escape_value) st_def_system(status);
          redraw_panel = true;
        } else {
          x[entered] = cx;
          y[entered] = cy;
          ++entered;
        }
        const std::string info = "INFO: Graphical coordinate = " + fourteen(cx) + fourteen(cy);
        io_write(info, status);
        lines[0] = info.substr(0, 80);
      } else if (open_ended) {
        // The region is given in page coordinates, so a click off the graph is converted before it
        // is compared. With a fixed number of points such clicks are ignored.
        const float px = dg_wc2pc(true, cx, status), py = dg_wc2pc(false, cy, status);
        finished = px >= x1 + s && px <= x2 && py >= y1 && py <= y2;
      }
    }
    if (entered > before && status == st_good_value) {
      rubber_band(join, wanted, entered, x, y, status);
      if (join && entered >= 2) {
        gs_linestyle(1, 0.5f, 3, status);
        // Only the newest segment is added; redraw_data draws the whole line when everything is
        // shown again.
        gs_line(x[entered - 2], y[entered - 2], x[entered - 1], y[entered - 1], status);
      }
      gs_mark(x[entered - 1], y[entered - 1], 1.0f, status);
      gs_update(status);
    }
  }
  if (status != st_good_value) {
    num_points = entered;
    return;
  }
  if (!cancelled) {
    // Closing the polygon needs three points; with two, the closing line would only retrace the
    // one already there.
    if (join && entered >= 3) {
      gs_linestyle(1, 0.5f, 3, status);
      gs_line(x[entered - 1], y[entered - 1], x[0], y[0], status);
      gs_update(status);
    }
    num_points = entered;
  }
  dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, status);
  // Recording has to be on again before record_points, which looks at that flag; otherwise the
  // answer would never reach the macro.
  pause.restore();
  record_points(prompt, cancelled, num_points, x, y, status);
  glass(false, status);
  // Set last, because record_points writes nothing unless the status is good.
  if (cancelled) status = st_escape_value;
}

void gs_inps_fcoordinates(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* data,
                          const bool* mask, const float* x_axis, const float* y_axis,
                          const std::string& title, const std::string& xlabel,
                          const std::string& ylabel, const std::string& zlabel,
                          std::string_view prompt, io_lines help, bool draw, int max_points,
                          int& num_points, float* x, float* y, int& status) {
  static constexpr char position[] = "Subroutine GS_INPS_FCOORDINATES V0.3";
  if (st_bad(position, status)) return;
  if (help.empty()) return st_set(gs_bad_integer, position, status);
  // Tested here, ahead of the same test in gs_inps_coordinates, so that the two numbers can be
  // printed with the error.
  if (num_points > max_points) {
    char line[40];
    std::snprintf(line, sizeof line, "num_coordinates = %6d", num_points);
    io_write(line, status);
    std::snprintf(line, sizeof line, "max_coordinates = %6d", max_points);
    io_write(line, status);
    return st_set(gs_bad_count, position, status);
  }
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_inps_coordinates(mask_display, spyglass, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                      yendelm, data, mask, x_axis, y_axis, title, xlabel, ylabel, zlabel, x1, y1,
                      x2, y2, prompt, help, draw, max_points, num_points, x, y, status);
}

// The six dimensions go on as neighbouring integers, where the compiler cannot notice a swap, so
// their order must follow the longer form exactly.
void gs_inps_fcoordinates(const VsoDataSet& shown, const GsPointsInput& input, int& num_points,
                          float* x, float* y, int& status) {
  const VsoDataSet& c = shown;
  gs_inps_fcoordinates(input.mask_display, input.spyglass, c.xmaxdat, c.ymaxdat, c.xstrelm,
                       c.ystrelm, c.xendelm, c.yendelm, c.data, c.mask, c.x_axis, c.y_axis,
                       c.title, c.xlabel, c.ylabel, c.zlabel, input.prompt, input.help,
                       input.draw, input.max_points, num_points, x, y, status);
}
