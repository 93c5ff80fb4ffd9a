// Points given by clicks on the displayed graph or image, with a prompt
// box, rubber band and markers; or typed, while input comes from a macro or
// the command stream. A pointer input is recorded in a macro as the typed
// numbers that answer the same input on replay.
#include <cstdio>
#include <string>
#include <string_view>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/coordinate_values.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

constexpr int x11_id = 1;

// Clicked points go to the macro and the log, typed ones to the log alone; each only while it is
// open.
void echo_points(bool to_macro, int n, const float* x, const float* y, int& status) {
  if (to_macro && io_dbdb.outmacro_open) gs_macro_points(n, x, y, status);
  if (io_dbdb.log_open) gs_log_points(n, x, y, status);
}

// The typed form, with the points typed in full echoed to the log.
void typed_points(int max_points, int& num_points, float* x, float* y, int& status) {
  int typed = 0;
  if (!gs_typed_points(max_points, typed, x, y, "Subroutine GS_INP_COORDINATES V0.6", status))
    return;
  // Set before the status test, so after a failed answer the caller still learns how many points
  // are complete. If the count itself failed or was refused, num_points is left as it was.
  num_points = typed;
  if (status != st_good_value) return;
  // The typed lines are in a macro being recorded already.
  echo_points(false, num_points, x, y, status);
}

}  // namespace

// Writes the count, then x and y of each point on lines of their own. This is the order in which
// gs_typed_points asks, so the two must change together.
void gs_macro_points(int num_points, const float* x, const float* y, int& status) {
  char count[16];
  std::snprintf(count, sizeof count, "%12d", num_points);
  io_write_file(io_unit_outmacro, count, status);
  for (int k = 0; k < num_points; ++k) {
    io_write_file(io_unit_outmacro, exponent_form(x[k]), status);
    io_write_file(io_unit_outmacro, exponent_form(y[k]), status);
  }
}

void gs_log_points(int num_points, const float* x, const float* y, int& status) {
  for (int k = 0; k < num_points; ++k)
    io_write_file(io_unit_log, "GRAPHICAL INPUT:" + exponent_form(x[k]) + exponent_form(y[k]),
                  status);
}

// Returns false if the count could not be read or is too large, leaving typed alone. It returns
// true once the values are being read, even if one of them fails, so the caller must look at
// status as well.
bool gs_typed_points(int max_points, int& typed, float* x, float* y, const char* position,
                     int& status) {
  gs_update(status);
  static const std::string count_help[1] = {"NUMBER COORDINATES (GRAPHICAL INPUT)"};
  static const std::string count_error[1] = {"Enter valid integer value"};
  static const std::string x_help[1] = {"X-coordinate (GRAPHICAL INPUT)"};
  static const std::string y_help[1] = {"Y-coordinate (GRAPHICAL INPUT)"};
  static const std::string real_error[1] = {"Enter valid real value"};
  int wanted = 0;
  io_inpi(false, 0, 0, false, "NUMBER OF COORDINATES (GRAPHICAL INPUT)", count_help, count_error,
          wanted, status);
  if (status != st_good_value) return false;
  // Refused before any value is read, since x and y hold only max_points entries. A count of 0 or
  // less passes, reads nothing and gives typed = 0.
  if (wanted > max_points) {
    io_write("WARNING: More coordinates than can be stored: at most " +
                 std::to_string(max_points),
             status);
    st_set(gs_bad_count, position, status);
    return false;
  }
  typed = 0;
  // The step also runs after a failed answer, hence the correction below: if the third point
  // fails, typed goes from 2 to 3 and back to 2.
  for (; typed < wanted && status == st_good_value; ++typed) {
    io_inpr(false, 0.0f, 0.0f, false, "X-COORDINATE (GRAPHICAL INPUT)", x_help, real_error,
            x[typed], status);
    io_inpr(false, 0.0f, 0.0f, false, "Y-COORDINATE (GRAPHICAL INPUT)", y_help, real_error,
            y[typed], status);
  }
  // The point whose answer failed was not typed in full.
  if (status != st_good_value) --typed;
  return true;
}

void gs_inp_coordinates(float x1, float y1, float x2, float y2, std::string_view prompt,
                        io_lines help, bool join, int max_points, int& num_points, float* x,
                        float* y, int& status) {
  constexpr const char* position = "Subroutine GS_INP_COORDINATES V0.6";
  if (st_bad(position, status)) return;
  // The negated comparison refuses a NaN limit as well as a wrong order.
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  if (help.empty()) return st_set(gs_bad_integer, position, status);
  // Together with the choice of wanted below, this keeps the click loop from writing past the end
  // of x and y.
  if (num_points > max_points) return st_set(gs_bad_count, position, status);
  // In the typed form the number of points is asked for anew, so the incoming num_points plays no
  // part beyond the check above.
  if (io_dbdb.inmacro || !dg_window_drawable())
    return typed_points(max_points, num_points, x, y, status);

  const bool open_ended = num_points <= 0;
  std::string lines[2] = {used_text(prompt).substr(0, 80), "(Click here to finish)"};
  if (!open_ended) {
    char line[40];
    std::snprintf(line, sizeof line, "(Enter%4d coordinates)", num_points);
    lines[1] = line;
  }
  gs_prompt(open_ended, lines, x1, y1, x2, y2, status);
  gs_update(status);
  float rx1 = 0, ry1 = 0, rx2 = 1, ry2 = 1;
  gs_inq_dddr(rx1, ry1, rx2, ry2, status);
  // An open-ended input also stops by itself when max_points points are in, without a click on the
  // prompt box.
  const int wanted = open_ended ? max_points : num_points;
  int entered = 0;
  while (entered < wanted && status == st_good_value) {
    int type = 0;
    float cx = 0, cy = 0;
    dg_inp_coordinate(x11_id, 1, type, cx, cy, status);
    if (status != st_good_value) break;
    // Type 1 only has the prompt box drawn again. After the first point, lines[0] holds that
    // point's coordinates, so the box then shows the latest point instead of the prompt.
    if (type == 1) {
      gs_prompt(open_ended, lines, x1, y1, x2, y2, status);
      continue;
    }
    if (type != 0) continue;
    // Snapping comes before the range test, so that a click just off the edge can still count as a
    // point on it.
    cx = snapped(cx, rx1, rx2);
    cy = snapped(cy, ry1, ry2);
    if (cx >= rx1 && cx <= rx2 && cy >= ry1 && cy <= ry2) {
      x[entered] = cx;
      y[entered] = cy;
      ++entered;
      const std::string info = "INFO: Graphical coordinate = " + fourteen(cx) + fourteen(cy);
      io_write(info, status);
      lines[0] = info.substr(0, 80);
      // The band is anchored afresh at each accepted point. Without join it is set only when
      // exactly two points are wanted.
      if (join)
        dg_set_rubberband(x11_id, 1, cx, cy, status);
      else if (wanted == 2)
        dg_set_rubberband(x11_id, 2, cx, cy, status);
      // The whole line is drawn again from the first point each time, which takes at least two
      // points.
      if (join && entered >= 2) {
        gs_linestyle(1, 0.5f, 3, status);
        dg_polyline(entered, x, y, status);
      }
      gs_mark(cx, cy, 1.0f, status);
      gs_update(status);
    } else if (open_ended) {
      // The prompt box is given in page coordinates and the click in data coordinates, hence the
      // conversion. The data range was tested first, so where the box overlaps it a click gives a
      // point and does not finish the input. Clicks outside both are ignored.
      const float px = dg_wc2pc(true, cx, status), py = dg_wc2pc(false, cy, status);
      if (px >= x1 && px <= x2 && py >= y1 && py <= y2) break;
    }
  }
  // Set before the status test, so the caller knows how many entries of x and y were filled even
  // when the input failed.
  num_points = entered;
  if (status != st_good_value) return;
  // Mode 0 ends the band that the loop may have set, so that it does not carry over into the next
  // input.
  dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, status);
  // Recorded only now because the macro needs the count ahead of the points, and an open-ended
  // input knows it only at the end.
  echo_points(true, num_points, x, y, status);
}

// Repeats the checks on help and count so that an error carries this routine's name, then passes
// everything on with the GUI region as the prompt box.
void gs_inp_fcoordinates(std::string_view prompt, io_lines help, bool join, int max_points,
                         int& num_points, float* x, float* y, int& status) {
  constexpr const char* position = "Subroutine GS_INP_FCOORDINATES V0.2";
  if (st_bad(position, status)) return;
  if (help.empty()) return st_set(gs_bad_integer, position, status);
  if (num_points > max_points) return st_set(gs_bad_count, position, status);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_inp_coordinates(x1, y1, x2, y2, prompt, help, join, max_points, num_points, x, y, status);
}

// Unlike gs_inp_coordinates it takes the first click wherever it falls, with no snapping or range
// test. The typed and the clicked form meet again at the status test before the recording.
void gs_inp_pc(float x1, float y1, float x2, float y2, std::string_view prompt, io_lines help,
               float& x, float& y, int& status) {
  constexpr const char* position = "Subroutine GS_INP_PC V0.2";
  if (st_bad(position, status)) return;
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  if (help.empty()) return st_set(gs_bad_integer, position, status);
  // Tells the two forms apart for the macro: only a clicked point is written there, while the log
  // gets both.
  bool pointer = false;
  if (io_dbdb.inmacro || !dg_window_drawable()) {
    static const std::string x_help[1] = {"X-page coordinate (GRAPHICAL INPUT)"};
    static const std::string y_help[1] = {"Y-page coordinate (GRAPHICAL INPUT)"};
    static const std::string real_error[1] = {"Enter valid real value"};
    io_inpr(false, 0.0f, 0.0f, false, "X-PAGE COORDINATE (GRAPHICAL INPUT)", x_help, real_error,
            x, status);
    io_inpr(false, 0.0f, 0.0f, false, "Y-PAGE COORDINATE (GRAPHICAL INPUT)", y_help, real_error,
            y, status);
  } else {
    pointer = true;
    const std::string lines[1] = {used_text(prompt)};
    gs_prompt(false, lines, x1, y1, x2, y2, status);
    gs_update(status);
    // Runs until a click of type 0. Type 1 draws the prompt again, other types are passed over,
    // and a failing status leaves x and y as they were.
    while (status == st_good_value) {
      int type = 0;
      float cx = 0, cy = 0;
      dg_inp_coordinate(x11_id, 1, type, cx, cy, status);
      if (status != st_good_value) return;
      if (type == 1) {
        gs_prompt(false, lines, x1, y1, x2, y2, status);
      } else if (type == 0) {
        // The mark is placed with the data coordinates of the click; only the returned values are
        // converted to page coordinates.
        gs_mark(cx, cy, 1.0f, status);
        gs_update(status);
        x = dg_wc2pc(true, cx, status);
        y = dg_wc2pc(false, cy, status);
        break;
      }
    }
  }
  if (status != st_good_value) return;
  // x comes before y and no count is written, matching the two questions of the typed form above.
  if (pointer && io_dbdb.outmacro_open) {
    io_write_file(io_unit_outmacro, exponent_form(x), status);
    io_write_file(io_unit_outmacro, exponent_form(y), status);
  }
  if (io_dbdb.log_open)
    io_write_file(io_unit_log, "GRAPHICAL INPUT:" + exponent_form(x) + exponent_form(y), status);
}
