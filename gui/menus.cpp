// Menus of buttons: the grid of fixed-width buttons under centred title
// lines, drawn in page coordinates, and the record of where each button
// went, which the menu choice maps clicks through.
#include <algorithm>
#include <cmath>
#include <array>
#include <string>

#include "graphics/attributes.h"
#include "graphics/devices.h"
#include "graphics/window_control.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/postscript_output.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "plot/gs_codes.h"
#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/status.h"
#include "services/terminal_output.h"

// Draws a menu as a grid of buttons in page coordinates, keeps each button's box in this record,
// and later turns a click into an item number by searching those boxes. A menu therefore has to be
// drawn before a choice is awaited, and the choice must be given the same items in the same order.
// While a macro supplies the input, the choice is read as text through io_menu; otherwise a loop
// takes pointer and window events. A button that was hit is flashed, and its text goes to the
// macro being recorded and to the log.
GsDrawnMenu gs_drawn_menu;

namespace {

// Must not exceed the 100 elements of the box arrays in GsDrawnMenu, which gs_menu fills by item
// index.
constexpr int max_items = 100;
constexpr int max_titles = 10;

// The title lines of the last menu drawn, for drawing it again.
std::array<std::string, max_titles> gs_drawn_mtitle;

// How tall a text of n characters may be across a width: F x width / (n + 1).
float text_factor() {
  // The smaller the test width, the larger the factor: 0.08 fails the first bound, meets 0.083 and
  // gives 1.4.
  const float t = gs_doc_control.test_width;
  return t <= 0.063f ? 1.5f : t <= 0.083f ? 1.4f : t <= 0.1f ? 1.25f : 1.1f;
}

// The kernel back on the transform of the last graph drawn.
void last_graph_transform(int& status) {
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1, px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dddr(x1, y1, x2, y2, status);
  gs_inq_dgpp(px1, py1, px2, py2, status);
  // A range of no extent (accepted by its setter) cannot be a window.
  if (status != st_good_value || !(x1 < x2) || !(y1 < y2)) return;
  dg_datawindow(x1, y1, x2, y2, status);
  dg_viewport(px1, py1, px2, py2, status);
}

// Gives 0 when both lists fit, so a caller can test and report in one step. Empty lists pass.
int count_fault(io_lines title, io_lines items) {
  if (title.size() > max_titles || items.size() > max_items) return gs_bad_count;
  return 0;
}

}  // namespace

void gs_fmenu(io_lines title, io_lines items, int& status) {
  constexpr const char* position = "Subroutine GS_FMENU V0.6";
  if (st_bad(position, status)) return;
  if (const int fault = count_fault(title, items)) return st_set(fault, position, status);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_menuregion(x1, y1, x2, y2, status);
  gs_menu(title, items, x1, y1, x2, y2, status);
}

void gs_menu(io_lines title, io_lines items, float x1, float y1, float x2, float y2,
             int& status) {
  constexpr const char* position = "Subroutine GS_MENU V0.9";
  if (st_bad(position, status)) return;
  if (const int fault = count_fault(title, items)) return st_set(fault, position, status);
  // No window (graphics off, or it could not open): nothing to draw in.
  if (dg_find_slot(1) < 0) return;
  // Unlike the region setters, this lets equal edges through; the text heights then come out as 0
  // and the tests on them skip the text styles.
  if (x1 > x2) return st_set(gs_bad_x_order, position, status);
  if (y1 > y2) return st_set(gs_bad_y_order, position, status);
  const int n_titles = static_cast<int>(title.size());
  const int n_items = static_cast<int>(items.size());
  dg_unitytransform(true, status);
  int region_outline = 1, region_fill = 5, button_outline = 1, button_fill = 6;
  int title_colour = 2, title_font = 1, text_colour = 5, text_font = 1;
  gs_inq_menustyle(region_outline, region_fill, button_outline, button_fill, title_colour,
                   title_font, text_colour, text_font, status);
  int fill_order = 0, columns = 1, title_width = 40, item_width = 20;
  gs_inq_menulayout(fill_order, columns, title_width, item_width, status);
  if (status != st_good_value) return;

  // The record is overwritten only after all the argument checks, so a refused call leaves the
  // previous menu's buttons in place for clicks.
  GsDrawnMenu& m = gs_drawn_menu;
  m.x1 = x1;
  m.y1 = y1;
  m.x2 = x2;
  m.y2 = y2;
  m.num_items = n_items;
  m.fill_order = fill_order;
  m.num_titles = n_titles;
  // Slots beyond the last title are emptied. print_menu hands this same array back in as the
  // title; substr builds a new string before the assignment, so copying a slot onto itself keeps
  // its text.
  for (int i = 0; i < max_titles; ++i)
    gs_drawn_mtitle[static_cast<std::size_t>(i)] =
        i < n_titles ? title[static_cast<std::size_t>(i)].substr(0, 80) : std::string();

  const float w = (x2 - x1) / static_cast<float>(columns);
  // Rounds up so that a part-filled row counts: 7 items in 3 columns give (7 + 2) / 3 = 3 rows.
  // With 2 title lines the region is then cut into 5 bands of equal height.
  const int rows = (n_items + columns - 1) / columns;
  // Neither titles nor items: one empty row, so the sizes stay defined.
  const float h = (y2 - y1) / static_cast<float>(std::max(1, n_titles + rows));
  const float f = text_factor();

  gs_linestyle(1, 1.0f, region_outline, status);
  gs_fillstyle(1, region_fill, status);
  gs_rectangle(x1, y1, x2, y2, true, true, status);
  // Runs under the last title line; without titles it falls on the region's top edge.
  const float separator = y2 - static_cast<float>(n_titles) * h;
  gs_line(x1, separator, x2, separator, status);

  // The smaller of two limits: 0.8 of a row, and the height at which title_width characters fit
  // across the region. The layout's width counts here, not the length of the actual lines, so a
  // title longer than title_width is not shrunk to fit.
  const float title_height =
      std::min(0.8f * h, (x2 - x1) * f / static_cast<float>(title_width + 1));
  if (n_titles > 0 && title_height > 0.0f) {
    gs_textstyle(title_font, title_colour, title_height, 1.0f, 0.0f, 0, 2, 4, 0.0f, 1.0f, status);
    for (int i = 0; i < n_titles; ++i)
      dg_text((x1 + x2) / 2.0f, y2 - 0.8f * h - static_cast<float>(i) * h,
              title[static_cast<std::size_t>(i)], status);
  }

  // Same rule as for the titles, but across one column. Height and depth are kept in the record
  // because flash draws a single button again with them.
  m.text_height = std::min(0.7f * h, w * f / static_cast<float>(item_width + 1));
  m.depth = std::min(0.1f * w, 0.1f * h);
  if (n_items > 0 && m.text_height > 0.0f)
    gs_textstyle(text_font, text_colour, m.text_height, 1.0f, 0.0f, 0, 2, 3, 0.0f, 1.0f, status);
  gs_linestyle(1, 1.0f, button_outline, status);
  gs_fillstyle(1, button_fill, status);
  for (int i = 0; i < n_items && status == st_good_value; ++i) {
    // Rows and columns count from 1. With 5 items in 2 columns (3 rows), i = 3 lands in row 2,
    // column 2 when filling by rows, and in row 1, column 2 when filling by columns. The loop body
    // runs only with items present, so rows is at least 1 and the remainder is defined.
    const int row = fill_order == 0 ? i / columns + 1 : i % rows + 1;
    const int column = fill_order == 0 ? i % columns + 1 : i / rows + 1;
    const float cx = x1 + static_cast<float>(column - 1) * w;
    // Page y grows upwards, so rows are counted down from the top edge past the titles; cy is the
    // bottom of the cell.
    const float cy = y2 - static_cast<float>(n_titles + row) * h;
    // The margins of 2 and 5 percent leave gaps between buttons. A click in a gap is inside the
    // region but on no item.
    m.bx1[i] = cx + 0.02f * w;
    m.bx2[i] = cx + 0.98f * w;
    m.by1[i] = cy + 0.05f * h;
    m.by2[i] = cy + 0.95f * h;
    gs_stringbutton(m.bx1[i], m.by1[i], m.bx2[i], m.by2[i], m.depth,
                    items[static_cast<std::size_t>(i)], status);
  }
  // The x and y of a click are handed on in data coordinates, so the graph's own transform has to
  // be back before a choice is awaited.
  last_graph_transform(status);
  dg_unitytransform(false, status);
}

void gs_button(float x1, float y1, float x2, float y2, float depth, int& status) {
  constexpr const char* position = "Subroutine GS_BUTTON V0.3";
  if (st_bad(position, status)) return;
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  // The sign of the depth only picks the raised or the pressed look; its size is the width of the
  // slanted edge.
  const float m = std::fabs(depth);
  // A box with its top left and bottom right corners cut off. The seventh point repeats the first:
  // the fill needs only six, the outline needs all seven to close.
  const float fx[7] = {x1, x1, x1 + m, x2, x2, x2 - m, x1};
  const float fy[7] = {y1, y2 - m, y2, y2, y1 + m, y1, y1};
  dg_fillarea(6, fx, fy, status);
  dg_polyline(7, fx, fy, status);
  // Raised: the face sits at the lower left, with the edge strip along the top and right. Pressed
  // is the mirror case, with the face at the upper right and the strip along the left and bottom.
  if (depth > 0.0f) {
    const float ex[3] = {x1, x2 - m, x2 - m}, ey[3] = {y2 - m, y2 - m, y1};
    dg_polyline(3, ex, ey, status);
    gs_line(x2 - m, y2 - m, x2, y2, status);
  } else {
    const float ex[3] = {x1 + m, x1 + m, x2}, ey[3] = {y2, y1 + m, y1 + m};
    dg_polyline(3, ex, ey, status);
    gs_line(x1, y1, x1 + m, y1 + m, status);
  }
}

void gs_stringbutton(float x1, float y1, float x2, float y2, float depth, std::string_view text,
                     int& status) {
  constexpr const char* position = "Subroutine GS_STRINGBUTTON V0.2";
  if (st_bad(position, status)) return;
  gs_button(x1, y1, x2, y2, depth, status);
  // One formula centres the text on the face in both looks, because the depth keeps its sign. For
  // x from 0 to 10, depth 1 gives 4.5, the middle of 0 to 9, and depth -1 gives 5.5, the middle of
  // 1 to 10.
  dg_text((x1 + x2 - depth) / 2.0f, (y1 + y2 - depth) / 2.0f, text, status);
}

void gs_cal_menuchoice(float x, float y, bool& in_region, int& item, int& status) {
  if (st_bad("Subroutine GS_CAL_MENUCHOICE V0.2", status)) return;
  // The boxes were recorded in page coordinates, so the click is converted back to them before it
  // is compared.
  const float px = dg_wc2pc(true, x, status), py = dg_wc2pc(false, y, status);
  const GsDrawnMenu& m = gs_drawn_menu;
  in_region = px >= m.x1 && px <= m.x2 && py >= m.y1 && py <= m.y2;
  // Items count from 1, leaving 0 for a click on no button. Box edges belong to the button.
  item = 0;
  for (int i = 0; i < m.num_items; ++i)
    if (px >= m.bx1[i] && px <= m.bx2[i] && py >= m.by1[i] && py <= m.by2[i]) {
      item = i + 1;
      return;
    }
}

namespace {

// A chosen button drawn pressed, shown, and raised again.
void flash(int item, std::string_view text, int& status) {
  const GsDrawnMenu& m = gs_drawn_menu;
  // The item counts from 1 and must not be 0, since it indexes the boxes directly.
  const int i = item - 1;
  // A unit window on a unit viewport makes drawing coordinates equal page coordinates, which is
  // what the recorded boxes hold.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  // Colours and font are written out here and match the button values in gs_def_menustyle; if
  // those change, these must follow or a flashed button keeps different colours.
  gs_linestyle(1, 1.0f, 1, status);
  gs_fillstyle(1, 6, status);
  if (m.text_height > 0.0f)
    gs_textstyle(1, 5, m.text_height, 1.0f, 0.0f, 0, 2, 3, 0.0f, 1.0f, status);
  gs_stringbutton(m.bx1[i], m.by1[i], m.bx2[i], m.by2[i], -m.depth, text, status);
  // Brings the pressed look to the screen before the raised button is drawn over it.
  gs_update(status);
  gs_stringbutton(m.bx1[i], m.by1[i], m.bx2[i], m.by2[i], m.depth, text, status);
  last_graph_transform(status);
}

// A choice made by the pointer goes to the macro being recorded, so that a
// replay answers the same menu, and to the log file.
void echo_choice(std::string_view text, int& status) {
  // For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so an empty
  // text is written.
  const std::string_view used = text.substr(0, text.find_last_not_of(' ') + 1);
  if (io_dbdb.outmacro_open) io_write_file(io_unit_outmacro, used, status);
  if (io_dbdb.log_open) io_write_file(io_unit_log, "GRAPHICAL MENU: " + std::string(used), status);
}

// The last menu drawn again into a PostScript file, when the user names
// one; true when it was printed.
bool print_menu(io_lines items, int& status) {
  bool open = false;
  gs_on_print(true, open, status);
  // A cancelled file name prints nothing; the menu goes on waiting.
  if (status == st_escape_value) status = st_good_value;
  if (!open || status != st_good_value) return false;
  // A copy, because gs_menu writes into gs_drawn_menu while it draws the same menu again.
  const GsDrawnMenu m = gs_drawn_menu;
  const int n_titles = std::clamp(m.num_titles, 0, max_titles);
  gs_menu(io_lines(gs_drawn_mtitle.data(), static_cast<std::size_t>(n_titles)), items, m.x1, m.y1,
          m.x2, m.y2, status);
  gs_off_print(status);
  gs_close_ps(status);
  return status == st_good_value;
}

}  // namespace

void gs_inp_menuchoice(io_lines items, int mode, int& input_type, std::string& choice, float& x,
                       float& y, int& status) {
  constexpr const char* position = "Subroutine GS_INP_MENUCHOICE V0.5";
  if (st_bad(position, status)) return;
  if (items.size() > static_cast<std::size_t>(max_items))
    return st_set(gs_bad_count, position, status);
  const int n_items = static_cast<int>(items.size());

  if (io_dbdb.inmacro) {
    gs_update(status);
    static const std::string error_line[1] = {"Command not known"};
    // io_menu reports a stop through these counters, so their values before the call are needed
    // for comparison after it.
    const int stops = io_dbdb.input_stops, ran_out = io_dbdb.input_ran_out;
    // A menu that polls (automatic input) goes on by itself once the macro
    // has ended: it does not wait for the pointer.
    const bool outer = io_dbdb.polling_menu;
    io_dbdb.polling_menu = mode == 10;
    io_menu(true, "MENU CHOICE (GRAPHICAL INPUT)", items, error_line, items, n_items, choice,
            status);
    io_dbdb.polling_menu = outer;
    if (io_dbdb.input_stops != stops) {
      // The refused line was most likely written for the keyboard menu.
      int said = st_good_value;
      // The hint is given only when the stop was not caused by input running out. It writes with a
      // status of its own, leaving the caller's as io_menu set it.
      if (io_dbdb.input_ran_out == ran_out) {
        io_write("       A graphical menu takes only its own items; keyboard commands need the",
                 said);
        io_write("       keyboard menu (option -key, or KEYBOARD INTERFACE in the top menu).",
                 said);
      }
      input_type = -1;
      return;
    }
    // No answer is not an error here: the status is made good again and the caller sees input type
    // -1.
    if (status == st_noanswer_value) {
      status = st_good_value;
      io_write("INFO: Control returned to graphics window", status);
      input_type = -1;
      return;
    }
    input_type = 1;
    return;
  }
  // No window to click in: no choice can come.
  if (dg_find_slot(1) < 0) {
    input_type = -1;
    return;
  }

  // The kernel knows no mode 2: modes 1 and 2 both wait as 1, and their difference, whether a
  // click beside the buttons counts, is settled in the loop below.
  const int kernel_mode = mode == 0 ? 0 : mode == 10 ? 10 : 1;
  int item = 0;
  input_type = -1;
  while (status == st_good_value) {
    int type = 0;
    // The event works on copies, so the caller's x and y change only on a real click, not on a
    // window change.
    float px = x, py = y;
    dg_inp_coordinate(1, kernel_mode, type, px, py, status);
    if (status != st_good_value) return;
    if (type == 0) {
      bool in_region = false;
      int on = 0;
      gs_cal_menuchoice(px, py, in_region, on, status);
      x = px;
      y = py;
      // With print_forms set, a click off the buttons returns at once, with input type -1 and the
      // choice as it was on entry.
      if (gs_doc_control.print_forms && on == 0) return;
      // With print_menus set, a click on the menu's background prints the menu. Success returns
      // type 2 so that the caller draws again; otherwise the wait goes on.
      if (gs_doc_control.print_menus && in_region && on == 0) {
        if (print_menu(items, status)) {
          input_type = 2;
          break;
        }
        continue;
      }
      // The drawn menu may hold more buttons than the list passed in; one beyond the list is not
      // taken as an item.
      if (on > 0 && on <= n_items) {
        item = on;
        input_type = 1;
        break;
      }
      // Only mode 2 reports a click beside the buttons; the other modes go on waiting.
      if (mode == 2) {
        input_type = 0;
        break;
      }
    } else if (type == 1 && mode > 0) {
      input_type = 2;
      break;
    } else if ((type == -1 || type == -2) && kernel_mode == 10) {
      input_type = type;
      break;
    }
  }
  // Clears the default that the caller may have left in choice, so it is not mistaken for an
  // answer.
  if (item == 0) {
    choice.clear();
    return;
  }
  choice = items[static_cast<std::size_t>(item - 1)];
  flash(item, choice, status);
  echo_choice(choice, status);
}

bool gs_interface_choice(io_lines items, int& input_type, std::string& choice, float& x,
                         float& y, int& status) {
  gs_inp_menuchoice(items, 2, input_type, choice, x, y, status);
  // Tested first, so the end of input stops the loop even if a choice came with it.
  if (io_dbdb.end_of_input) {
    st_def_system(status);
    return false;
  }
  // Type -1 ends the loop only outside a macro, where no more input can be expected; while a macro
  // is being read it counts as a pass without a choice.
  return !(input_type == -1 && !io_dbdb.inmacro);
}
