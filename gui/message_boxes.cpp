// Prompt boxes, the continue prompt and warning boxes, drawn in page
// coordinates.
#include <algorithm>
#include <string>

#include "graphics/attributes.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/gui_kept.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Draws prompts, notes and warnings as boxes in page coordinates, with gs_prompt as the building
// block of the others. A warning takes one of three ways: to the terminal when no window can be
// drawn in, to gs_note while the unattended count is above zero, or into a box that waits for a
// click on O.K. The flag warning_told and the unattended count are shared through vso_gui_kept;
// gs_fwarning_told and GsUnattended change them for a limited time and then undo the change.
constexpr int x11_id = 1;

// Tests x before y and gives the code of the first fault, or 0 for a box with extent. The negated
// comparisons refuse NaN as well.
int rect_fault(float x1, float y1, float x2, float y2) {
  if (!(x1 < x2)) return gs_bad_x_order;
  if (!(y1 < y2)) return gs_bad_y_order;
  return 0;
}

// The lines centred in the face, one under the other.
void draw_lines(io_lines lines, int colour, float x1, float y1, float x2, float y2, int& status) {
  // Must come before the division by the number of lines.
  if (lines.empty()) return;
  const float h = (y2 - y1) / static_cast<float>(lines.size());
  int longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, slen(line));
  // Two characters of margin are added to the longest line, so "O.K." is sized as 6 characters;
  // the minimum of 3 keeps blank or very short lines from setting huge letters.
  const int count = std::max(longest + 2, 3);
  const float t = gs_doc_control.test_width;
  const float f = t <= 0.063f ? 1.7f : t <= 0.083f ? 1.6f : t <= 0.1f ? 1.4f : 1.2f;
  // The row or the width limits the letters, whichever is tighter: 3 lines in a face 0.15 high
  // have rows of 0.05, so at most 0.04.
  const float height = std::min(0.8f * h, f * (x2 - x1) / static_cast<float>(count));
  if (!(height > 0.0f)) return;
  gs_textstyle(1, colour, height, 1.0f, 0.0f, 0, 2, 3, 0.0f, 1.0f, status);
  for (std::size_t i = 0; i < lines.size(); ++i)
    dg_text((x1 + x2) / 2.0f, y2 - h / 2.0f - static_cast<float>(i) * h, used_part(lines[i]),
            status);
}

// The kernel back on the transform of the last graph drawn.
void last_graph_transform(float x1, float y1, float x2, float y2, const float* page,
                          int& status) {
  if (!(x1 < x2) || !(y1 < y2)) return;
  dg_datawindow(x1, y1, x2, y2, status);
  dg_viewport(page[0], page[1], page[2], page[3], status);
}

}  // namespace

void gs_prompt(bool button_look, io_lines lines, float x1, float y1, float x2, float y2,
               int& status) {
  constexpr const char* position = "Subroutine GS_PROMPT V0.5";
  if (st_bad(position, status)) return;
  // No window (graphics off, or it could not open): nothing to draw in.
  if (!dg_window_drawable()) return;
  if (const int fault = rect_fault(x1, y1, x2, y2)) return st_set(fault, position, status);
  dg_unitytransform(true, status);
  // The button look uses the same outline, fill and text colours as the default menu buttons.
  const int outline = button_look ? 1 : 5, fill = button_look ? 6 : 2, text = button_look ? 5 : 1;
  gs_linestyle(1, 1.0f, outline, status);
  gs_fillstyle(1, fill, status);
  // The text is centred on the face alone, so the raised strip at the top and right is taken off
  // for the button look.
  float fx2 = x2, fy2 = y2;
  if (button_look) {
    const float d = std::min((x2 - x1) / 12.0f, (y2 - y1) / 12.0f);
    gs_button(x1, y1, x2, y2, d, status);
    fx2 -= d;
    fy2 -= d;
  } else {
    gs_rectangle(x1, y1, x2, y2, true, true, status);
  }
  draw_lines(lines, text, x1, y1, fx2, fy2, status);
  dg_unitytransform(false, status);
}

void gs_fprompt(io_lines lines, int& status) {
  if (st_bad("Subroutine GS_FPROMPT V0.2", status)) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_prompt(false, lines, x1, y1, x2, y2, status);
  // No wait for input follows, so the update is what brings the prompt to the screen now.
  gs_update(status);
}

void gs_pprompt(io_lines lines, int& status) {
  if (st_bad("Subroutine GS_PPROMPT V0.2", status) || !dg_window_drawable()) return;
  float x_extent = dg_page_short, y_extent = dg_page_long;
  dg_inq_maxpc(x11_id, x_extent, y_extent, status);
  // Fills the page from its origin and, unlike gs_fprompt, leaves the update to the caller.
  gs_prompt(false, lines, 0.0f, 0.0f, x_extent, y_extent, status);
}

void gs_continue(io_lines lines, int& status) {
  if (st_bad("Subroutine GS_CONTINUE V0.2", status)) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_prompt(true, lines, x1, y1, x2, y2, status);
  // gs_prompt returns with a good status when there is no window, so the wait has to be skipped by
  // a test of its own.
  if (status != st_good_value || !dg_window_drawable()) return;
  int type = 0, event_wk = 0;
  std::string text;
  float x = 0, y = 0;
  // The event serves only as a pause; its type, text and position are dropped.
  dg_inp_event(x11_id, 1, 0, " ", false, x1, y1, x2, y2, type, event_wk, text, x, y, status);
}

void gs_fwarning(io_lines lines, int& status) {
  if (st_bad("Subroutine GS_FWARNING V0.3", status)) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_warning(x1, y1, x2, y2, lines, status);
}

void gs_fwarning_told(io_lines lines, int& status) {
  bool& told = vso_gui_kept().warning_told;
  // The earlier value is put back rather than false, so a call made while the flag is already set
  // does not clear it.
  const bool outer = told;
  told = true;
  gs_fwarning(lines, status);
  told = outer;
}

void gs_warning(float x1, float y1, float x2, float y2, io_lines lines, int& status) {
  constexpr const char* position = "Subroutine GS_WARNING V0.4";
  if (st_bad(position, status)) return;
  // With no window to show it in, the warning is told on the terminal.
  if (!dg_window_drawable()) {
    for (const std::string& line : lines) io_write(line, status);
    return;
  }
  if (const int fault = rect_fault(x1, y1, x2, y2)) return st_set(fault, position, status);
  // Comes before the terminal output below because gs_note writes the lines itself; later, they
  // would appear twice.
  if (vso_gui_kept().unattended > 0) return gs_note(lines, status);
  // What the box says is said on the terminal and in the log too, unless
  // the caller has said it there already.
  if (!vso_gui_kept().warning_told) {
    bool first = true;
    for (const std::string& line : lines) {
      const std::string text(used_part(line));
      const bool said = text.rfind("WARNING", 0) == 0;
      // The first line gets the prefix and later ones nine blanks to align with it, while a line
      // that already starts with WARNING gets neither: "Disk full", "Try again" becomes "WARNING:
      // Disk full" with "Try again" indented below.
      io_put((said ? "" : first ? "WARNING: " : "         ") + text + "\n", status);
      first = false;
    }
    if (io_dbdb.log_open) {
      io_write_file(io_unit_log, " ", status);
      io_write_file(io_unit_log, "WARNING: GUI WARNING MESSAGE", status);
      for (const std::string& line : lines) io_write_file(io_unit_log, used_part(line), status);
      io_write_file(io_unit_log, "WARNING: END OF GUI WARNING MESSAGE", status);
      io_write_file(io_unit_log, " ", status);
    }
  }
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1, page[4] = {0, 0, 1, 1};
  // Read before the next calls replace the transform; these values are put back once the box is
  // answered.
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  gs_inq_dgpp(page[0], page[1], page[2], page[3], status);
  // With window and viewport both the unit square, clicks arrive in page coordinates and can be
  // compared with the O.K. box directly.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  float ok_x1 = 0, ok_y1 = 0, ok_x2 = 0, ok_y2 = 0;
  gs_draw_warning(x1, y1, x2, y2, lines, ok_x1, ok_y1, ok_x2, ok_y2, status);
  bool redrawn = false;
  // With input from a macro there is nobody to click, so the box is drawn and the run goes on.
  while (!io_dbdb.inmacro && status == st_good_value) {
    int type = 0;
    float x = 0, y = 0;
    dg_inp_coordinate(x11_id, 1, type, x, y, status);
    // Clicks elsewhere, or exactly on the edge of the O.K. box, are ignored.
    if (type == 0 && x > ok_x1 && x < ok_x2 && y > ok_y1 && y < ok_y2) break;
    if (type == 1) {
      gs_draw_warning(x1, y1, x2, y2, lines, ok_x1, ok_y1, ok_x2, ok_y2, status);
      redrawn = true;
    }
  }
  last_graph_transform(wx1, wy1, wx2, wy2, page, status);
  // The loop used up the window change and redrew only the box, not the picture behind it, so the
  // update is flagged only in that case.
  if (redrawn) dg_set_update(x11_id, status);
}

void gs_draw_warning(float x1, float y1, float x2, float y2, io_lines lines, float& ok_x1,
                     float& ok_y1, float& ok_x2, float& ok_y2, int& status) {
  if (st_bad("Subroutine GS_DRAW_WARNING V0.2", status)) return;
  const float w = x2 - x1, hr = y2 - y1, mx = w / 50.0f, my = hr / 30.0f;
  // One row more than the lines, for the heading. With 2 lines in a region 0.15 high, my is 0.005
  // and the wide layout gives rows of 0.145 / 3, about 0.048.
  const float n1 = static_cast<float>(lines.size() + 1);
  float h = 0, px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  // In a wide region O.K. stands to the right of the text, otherwise below it. The default band,
  // 0.7071 by 0.15, has a ratio of about 4.7 and takes the first layout.
  if (w / hr > 3.0f) {
    h = (hr - my) / n1;
    px1 = x1 + mx;
    py1 = y1 + my;
    px2 = x2 - mx - w / 8.0f;
    py2 = y2 - my - h;
    ok_x1 = x2 - w / 8.0f;
    ok_x2 = x2 - mx;
    ok_y1 = y1 + my;
    // Capped by the text panel's height, so the button never rises above the panel.
    ok_y2 = ok_y1 + std::min(w / 12.0f, py2 - py1);
  } else {
    // The factor 0.9 keeps the lowest tenth of the height for the button row.
    h = 0.9f * (hr - my) / n1;
    px1 = x1 + mx;
    py1 = y1 + my + hr / 10.0f;
    px2 = x2 - mx;
    py2 = y2 - my - h;
    ok_x1 = x2 - mx - w / 6.0f;
    ok_y1 = y1 + my;
    ok_x2 = x2 - mx;
    ok_y2 = y1 + hr / 10.0f;
  }
  gs_linestyle(1, 4.0f, 6, status);
  gs_fillstyle(1, 3, status);
  gs_rectangle(x1, y1, x2, y2, true, true, status);
  gs_linestyle(1, 1.0f, 6, status);
  if (h > 0.0f) {
    gs_textstyle(1, 2, 0.8f * h, 1.0f, 0.0f, 0, 2, 6, 0.0f, 1.0f, status);
    dg_text((x1 + x2) / 2.0f, y2 - h / 2.0f, "!!! WARNING !!!", status);
  }
  gs_prompt(false, lines, px1, py1, px2, py2, status);
  static const std::string ok[1] = {"O.K."};
  // The corners used here go back to the caller, so the box drawn and the box tested for clicks
  // are the same.
  gs_prompt(true, ok, ok_x1, ok_y1, ok_x2, ok_y2, status);
}

void gs_note(io_lines lines, int& status) {
  if (st_bad("Subroutine GS_NOTE V0.1", status)) return;
  for (const std::string& line : lines) io_write(line, status);
  // Kept lines are put out later, or not at all: the panel would show now
  // what may never be said.
  if (!dg_window_drawable() || lines.empty() || io_keeping() != nullptr) return;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_message(x1, y1, x2, y2, status);
  if (!(x1 < x2) || !(y1 < y2)) return;
  // A strip as high as the lines need, so the picture under it stays seen.
  const float height = std::min(y2 - y1, 0.035f * static_cast<float>(lines.size() + 1));
  gs_prompt(false, lines, x1, y2 - height, x2, y2, status);
  gs_update(status);
}

// A count rather than a flag, so guards may nest: warnings stay notes until the last one is gone.
GsUnattended::GsUnattended() { ++vso_gui_kept().unattended; }
GsUnattended::~GsUnattended() { --vso_gui_kept().unattended; }
