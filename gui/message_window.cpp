// The message window: lines in a boxed panel with a scroll bar when they
// do not fit, "O.K." to close it and "SAVE" to write them to a text file;
// and the scroll bar of six arrow buttons that the file lists use too.
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "graphics/attributes.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/line_input.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

// Shows lines of text in a boxed window and runs its dialogue until the user closes it. gs_message
// loops: gs_draw_message paints the visible lines and fills a layout, gs_inp_scrollbar waits for a
// click, and gs_scrolled_top turns an arrow into a new top line, while the other clicks are tested
// against the layout. gs_scrollbar records its boxes in the shared gs_drawn_scrollbar, which
// gs_cal_scrollbar reads, so hits refer to the bar drawn last. Clicks arrive in data coordinates
// and are changed to page coordinates before the boxes are tested. In a macro, typed commands take
// the place of clicks.
GsDrawnScrollbar gs_drawn_scrollbar;

namespace {

constexpr int x11_id = 1;
constexpr int save_unit = 16;

// The file SAVE writes; the name last entered is the next default.
std::string gs_message_file = "help.txt";

// Drops trailing blanks only; a text of blanks alone gives an empty view. The result points into
// the argument, so it must not outlive it.
std::string_view used_part(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool inside(float x, float y, const float box[4]) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// The symbol of a vertical element about (cx, cy), half-size s; `turn`
// draws it turned for a horizontal bar, down becoming left.
void scroll_symbol(int element, float cx, float cy, float s, bool turn, int& status) {
  // Each point is given as an offset across the bar, then along it. Turning swaps the two: the tip
  // (0, -s) of a down arrow becomes (-s, 0) and points left.
  const auto tri = [&](float ax, float ay, float bx, float by, float c2x, float c2y) {
    // Offsets are from the centre along the bar (a) and across it (b).
    if (turn)
      gs_triangle(cx + ay, cy + ax, cx + by, cy + bx, cx + c2y, cy + c2x, false, true, status);
    else
      gs_triangle(cx + ax, cy + ay, cx + bx, cy + by, cx + c2x, cy + c2y, false, true, status);
  };
  const auto bar = [&](float a1, float a2) {
    if (turn)
      gs_rectangle(cx + a1, cy - s, cx + a2, cy + s, false, true, status);
    else
      gs_rectangle(cx - s, cy + a1, cx + s, cy + a2, false, true, status);
  };
  // Elements 4 to 6 mirror 3 to 1 by sign. The double arrows are the longest symbols, from -2s to
  // 2s along the bar, and gs_scrollbar sizes s for them.
  switch (element) {
    case 1:
      tri(0, -s / 2, -s, 1.5f * s, s, 1.5f * s);
      bar(-1.5f * s, -s / 2);
      break;
    case 2:
      tri(0, -2 * s, -s, 0, s, 0);
      tri(0, 0, -s, 2 * s, s, 2 * s);
      break;
    case 3:
      tri(0, -s, -s, s, s, s);
      break;
    case 4:
      tri(0, s, -s, -s, s, -s);
      break;
    case 5:
      tri(0, 2 * s, -s, 0, s, 0);
      tri(0, 0, -s, -2 * s, s, -2 * s);
      break;
    default:
      tri(0, s / 2, -s, -1.5f * s, s, -1.5f * s);
      bar(s / 2, 1.5f * s);
      break;
  }
}

// Writes the lines to a file named by the user; a cancel or an empty name
// saves nothing.
void save_text(io_lines lines, bool typed, int& status) {
  static const std::string help[1] = {"Enter name of file to contain text"};
  static const std::string errors[1] = {"Enter valid file name"};
  std::string name = gs_message_file;
  if (typed)
    io_inpc(true, "TEXT FILE NAME", help, errors, 11, name, status);
  else
    gs_inpc(true, "TEXT FILE NAME", help, errors, 11, name, status);
  // A cancel ends only the saving: the status is made good again so that the loop in gs_message
  // goes on.
  if (status == st_escape_value) {
    status = st_good_value;
    return;
  }
  if (status != st_good_value) return;
  const std::string used(used_part(name));
  if (used.empty()) return;
  // Kept before the file is opened, so a name that fails to open is still offered as the next
  // default.
  gs_message_file = used;
  std::string file_name = used;
  // Starts as a failure, so only an open that sets it to 0 leads to writing.
  int result = 1;
  io_open_asciifile(false, "WRITE", save_unit, file_name, result, status);
  if (status != st_good_value) return;
  if (result != 0) {
    // Said aloud: a save that silently did nothing looks like success.
    io_write("WARNING: The text file could not be opened; the text is not saved:", status);
    io_write(used, status);
    return;
  }
  for (const std::string& line : lines) io_write_file(save_unit, used_part(line), status);
  io_close_unit(save_unit);
}

}  // namespace

void gs_scrollbar(float x1, float y1, float x2, float y2, bool vertical, int& status) {
  constexpr const char* position = "Subroutine GS_SCROLLBAR V0.3";
  if (st_bad(position, status)) return;
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  GsDrawnScrollbar& b = gs_drawn_scrollbar;
  // Clears the record of the previous bar, including array entries beyond the six set here.
  b = {};
  b.x1 = x1;
  b.y1 = y1;
  b.x2 = x2;
  b.y2 = y2;
  b.num_elements = 6;
  const float w = x2 - x1, h = y2 - y1;
  const float g = (vertical ? h : w) / 150.0f;
  // Adding one gap to the length makes six pitches, less the last gap, fill the bar exactly. With
  // a height of 0.9, g is 0.006 and p is 0.151; the last button ends at 6 * 0.151 - 0.006 = 0.9.
  const float p = ((vertical ? h : w) + g) / 6.0f;
  // A symbol needs 2s across the bar and up to 4s along it, so the tighter direction decides. For
  // that bar with a width of 0.05: min(0.019, 0.03175) = 0.019.
  const float s = std::min(((vertical ? w : h) - 2.0f * g) / 2.0f, (p - 4.0f * g) / 4.0f);
  for (int i = 0; i < 6; ++i) {
    const float a1 = static_cast<float>(i) * p, a2 = static_cast<float>(i + 1) * p - g;
    b.ex1[i] = vertical ? x1 : x1 + a1;
    b.ex2[i] = vertical ? x2 : x1 + a2;
    b.ey1[i] = vertical ? y1 + a1 : y1;
    b.ey2[i] = vertical ? y1 + a2 : y2;
  }
  // The boxes are all recorded before drawing starts, so a drawing error leaves the record
  // complete.
  for (int i = 0; i < 6 && status == st_good_value; ++i) {
    gs_fillstyle(1, 6, status);
    gs_button(b.ex1[i], b.ey1[i], b.ex2[i], b.ey2[i], g, status);
    gs_fillstyle(1, 5, status);
    scroll_symbol(i + 1, (b.ex1[i] + b.ex2[i]) / 2.0f, (b.ey1[i] + b.ey2[i]) / 2.0f, s,
                  !vertical, status);
  }
}

void gs_cal_scrollbar(float x, float y, bool& in_bar, int& element, int& status) {
  if (st_bad("Subroutine GS_CAL_SCROLLBAR V0.1", status)) return;
  const GsDrawnScrollbar& b = gs_drawn_scrollbar;
  // Edges count as inside. A point in the gap between two buttons gives in_bar true with element
  // 0.
  in_bar = x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
  element = 0;
  if (!in_bar) return;
  for (int i = 0; i < std::min(b.num_elements, 6); ++i)
    if (x >= b.ex1[i] && x <= b.ex2[i] && y >= b.ey1[i] && y <= b.ey2[i]) {
      element = i + 1;
      return;
    }
}

void gs_inp_scrollbar(int mode, int& input_type, int& element, float& x, float& y, int& status) {
  if (st_bad("Subroutine GS_INP_SCROLLBAR V0.1", status)) return;
  element = 0;
  while (status == st_good_value) {
    int type = 0;
    // Modes 1 and 2 ask with 1 here, mode 0 with 0. An event of type 1 is passed on as input type
    // 2, and in mode 0 it is ignored.
    dg_inp_coordinate(x11_id, mode == 0 ? 0 : 1, type, x, y, status);
    if (status != st_good_value) return;
    if (type == 0) {
      bool in_bar = false;
      // The conversion uses the transform now in force, so that must still be the one the click
      // was made under. x and y themselves stay in data coordinates for the caller.
      gs_cal_scrollbar(dg_wc2pc(true, x, status), dg_wc2pc(false, y, status), in_bar, element,
                       status);
      if (element >= 1) {
        input_type = 3;
        return;
      }
      // In modes 0 and 1 a click beside the arrows is dropped and the wait goes on.
      if (mode == 2) {
        input_type = 0;
        return;
      }
    } else if (type == 1 && mode != 0) {
      input_type = 2;
      return;
    }
  }
}

void gs_draw_message(io_lines lines, int top, float x1, float y1, float x2, float y2,
                     GsMessageLayout& layout, int& status) {
  constexpr const char* position = "Subroutine GS_DRAW_MESSAGE V0.7";
  if (st_bad(position, status)) return;
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  const int n = static_cast<int>(lines.size());
  // Margins and buttons scale with the region, with lower limits on the button and bar sizes. For
  // the region 0, 0 to 0.7071, 1: m = 0.0071, bh = 0.05, bw = 0.088 and sw = 0.035, which leaves a
  // text panel about 0.651 wide and 0.923 high.
  const float w = x2 - x1, h = y2 - y1, m = std::min(w, h) / 100.0f;
  const float bh = std::max(h / 20.0f, 0.025f), bw = std::max(w / 8.0f, 0.07f);
  const float sw = std::max(w / 20.0f, 0.025f);
  GsMessageLayout& l = layout;
  l.panel[0] = x1 + w / 100.0f;
  l.panel[1] = y1 + h / 100.0f + m + bh;
  l.panel[2] = x2 - w / 100.0f - sw - m;
  l.panel[3] = y2 - h / 100.0f;

  int frame = 2, fill = 5, panel_fill = 2, font = 1, text_colour = 1;
  bool automatic = true;
  float height = 0.016667f, width = 1.0f, spacing = 0.0f, line_factor = 1.8f;
  gs_inq_messagestyle(frame, fill, panel_fill, font, text_colour, automatic, height, width,
                      spacing, line_factor, status);
  gs_linestyle(1, 2.0f, frame, status);
  gs_fillstyle(1, fill, status);
  gs_rectangle(x1, y1, x2, y2, true, true, status);
  gs_fillstyle(1, panel_fill, status);
  gs_rectangle(l.panel[0] - w / 200.0f, l.panel[1] - h / 200.0f, l.panel[2] + w / 200.0f,
               l.panel[3] + h / 200.0f, true, true, status);

  const float panel_w = l.panel[2] - l.panel[0], panel_h = l.panel[3] - l.panel[1];
  float line_spacing = height * line_factor;
  if (automatic) {
    int longest = 0;
    for (const std::string& line : lines)
      longest = std::max(longest, static_cast<int>(used_part(line).size()));
    const float t = gs_doc_control.test_width;
    const float factor = font == 2 ? (t <= 0.063f ? 1.5f : 1.4f)
                         : t <= 0.063f ? 2.6f
                         : t <= 0.083f ? 2.4f
                         : t <= 0.1f   ? 1.9f
                                       : 1.85f;
    // Fits the longest line, plus two characters, into the panel width; the floor of 3 keeps very
    // short texts from growing further. The cap of a third of the panel height leaves room for two
    // whole lines, since 1 / (1.2 / 3) = 2.5. Example: 58 characters at factor 1.85 in a panel
    // 0.6505 wide give 0.6505 * 1.85 / 60 = 0.0201, a line spacing of 0.0241 and 38 lines per
    // page.
    height = std::min(panel_w * factor / static_cast<float>(std::max(longest + 2, 3)),
                      panel_h / 3.0f);
    line_spacing = 1.2f * height;
    width = 1.0f;
    spacing = 0.0f;
  }
  if (status != st_good_value) return;
  // A panel too small for any text draws none (a height of 0 is refused).
  l.lines_per_page = height > 0.0f ? static_cast<int>(panel_h / line_spacing) : 0;
  if (height > 0.0f && n > 0) {
    gs_textstyle(font, text_colour, height, width, spacing, 3, 1, 1, 0.0f, 1.0f, status);
    dg_clipwindow(l.panel[0], l.panel[1], l.panel[2], l.panel[3], status);
    dg_clip(true, status);
    const int last = std::min(top + l.lines_per_page, n);
    float y = l.panel[3];
    // The lower bound of 1 keeps the index i - 1 from going negative.
    for (int i = std::max(top, 1); i <= last && status == st_good_value; ++i) {
      dg_text(x1 + w / 100.0f, y, lines[static_cast<std::size_t>(i - 1)], status);
      y -= line_spacing;
    }
    // A status of its own lets clipping be switched off even when drawing a line has failed.
    int put_back = st_good_value;
    dg_clip(false, put_back);
  }

  // "O.K." sits in the lower right corner with "SAVE" one margin to its left. gs_message tests
  // clicks against these same boxes.
  l.ok[0] = x2 - m - bw;
  l.ok[1] = y1 + m;
  l.ok[2] = x2 - m;
  l.ok[3] = y1 + m + bh;
  l.save[0] = l.ok[0] - m - bw;
  l.save[1] = l.ok[1];
  l.save[2] = l.ok[0] - m;
  l.save[3] = l.ok[3];
  static const std::string ok_text[1] = {"O.K."}, save_label[1] = {"SAVE"};
  gs_prompt(true, ok_text, l.ok[0], l.ok[1], l.ok[2], l.ok[3], status);
  gs_prompt(true, save_label, l.save[0], l.save[1], l.save[2], l.save[3], status);
  // Drawn only when lines are left over, in the strip that the panel width kept free on the right.
  if (n > l.lines_per_page) {
    gs_linestyle(1, 1.0f, 1, status);
    gs_scrollbar(l.panel[2] + w / 100.0f, l.panel[1], x2 - m, l.panel[3], true, status);
  }
}

// Paging keeps two lines of the old page in view. With n = 100 and 38 lines per page, last_top is
// 63; page on from 1 gives 37, and page back from 37 gives 1. When the text fits, last_top can
// fall below 1, and the final max lifts it again.
int gs_scrolled_top(int element, int top, int lines_per_page, int n) {
  const int last_top = n - lines_per_page + 1;
  int t = top;
  switch (element) {
    case 1: t = last_top; break;
    case 2: t = std::min(top + lines_per_page - 2, last_top); break;
    case 3: t = std::min(top + 1, last_top); break;
    case 4: t = std::max(top - 1, 1); break;
    case 5: t = std::max(top - lines_per_page + 2, 1); break;
    case 6: t = 1; break;
    default: break;
  }
  return std::max(t, 1);
}

void gs_message(io_lines lines, int& status) {
  constexpr const char* position = "Subroutine GS_MESSAGE V0.7";
  if (st_bad(position, status)) return;
  // With no window to show it in, the text is told on the terminal.
  if (!dg_window_drawable()) {
    for (const std::string& line : lines) io_write(line, status);
    return;
  }
  // The log gets the whole text once, before the loop, whatever part of it the user scrolls to.
  if (io_dbdb.log_open) {
    io_write_file(io_unit_log,
                  "(NOTE: Graphical user interface controlled text output of the following text)",
                  status);
    for (const std::string& line : lines) io_write_file(io_unit_log, used_part(line), status);
    io_write_file(io_unit_log, "(NOTE: End of GUI controlled text output)", status);
  }
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_message(x1, y1, x2, y2, status);
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1, px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  // Remembers the transform to be set on leaving, because each drawing pass replaces it with the
  // unity one.
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  gs_inq_dgpp(px1, py1, px2, py2, status);
  const int n = static_cast<int>(lines.size());
  int top = 1;
  std::string command = "O.K.";
  GsMessageLayout layout;
  bool draw = true;
  while (status == st_good_value) {
    if (draw) {
      dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
      dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
      gs_draw_message(lines, top, x1, y1, x2, y2, layout, status);
      gs_update(status);
      if (status != st_good_value) break;
    }
    // Redraws by default, so a window change (input type 2) falls through below and repaints from
    // the same top line. Only the typed SAVE switches it off for one pass.
    draw = true;
    if (io_dbdb.inmacro) {
      static const std::string help[1] = {"Enter command"};
      io_inpc(true, "ENTER COMMAND:", help, help, 1, command, status);
      if (status != st_good_value) break;
      std::string answer(used_part(command));
      // Makes the typed command independent of case. The cast to unsigned char is needed because
      // toupper is undefined for negative char values.
      for (char& c : answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (answer == "O.K.") break;
      if (answer != "SAVE") {
        // Any other line closes the window and answers what follows it,
        // as it does where the text is shown without the window.
        io_unread_line();
        break;
      }
      save_text(lines, true, status);
      // command is both the default offered and the answer, so it must be reset or SAVE would be
      // the next default.
      command = "O.K.";
      draw = false;
      continue;
    }
    int input_type = 0, element = 0;
    float x = 0, y = 0;
    // Mode 2 is needed here: the window's own buttons are not scroll-bar elements, and their
    // clicks come back as input type 0.
    gs_inp_scrollbar(2, input_type, element, x, y, status);
    if (status != st_good_value) break;
    if (input_type == 3) {
      top = gs_scrolled_top(element, top, layout.lines_per_page, n);
    } else if (input_type == 0) {
      const float px = dg_wc2pc(true, x, status), py = dg_wc2pc(false, y, status);
      if (inside(px, py, layout.ok)) {
        // Records the word that the typed branch above reads, so that a replayed macro takes the
        // same path as this click.
        if (io_dbdb.outmacro_open) io_write_file(io_unit_outmacro, "O.K.", status);
        break;
      }
      if (inside(px, py, layout.save)) {
        if (io_dbdb.outmacro_open) io_write_file(io_unit_outmacro, "SAVE", status);
        save_text(lines, false, status);
      }
    }
  }
  // Skipped when the remembered window is empty or reversed. The separate status lets the
  // transform be put back after an error too.
  if (wx1 < wx2 && wy1 < wy2) {
    int put_back = st_good_value;
    dg_datawindow(wx1, wy1, wx2, wy2, put_back);
    dg_viewport(px1, py1, px2, py2, put_back);
  }
}

// Without gui or a window it returns before the font is touched, so only the path that sets font 2
// has one to restore.
void gs_help_message(bool gui, io_lines lines, int& status) {
  if (status != st_good_value) return;
  if (!gui) return io_text(lines, status);
  if (!dg_window_drawable()) return gs_message(lines, status);
  int font = 1;
  dg_inq_textfont(font, status);
  dg_textfont(2, status);
  gs_message(lines, status);
  // A fresh status, so the caller's font comes back even if showing the message failed.
  int restore = st_good_value;
  dg_textfont(font, restore);
}

