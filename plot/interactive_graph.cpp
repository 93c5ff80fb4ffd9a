// The interactive x/y graph.
#include "plot/interactive_graph.h"

#include "graphics/colour_table.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "gui/region_input.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// Shows an x/y graph with a menu and lets the user zoom, print or ask for help until EXIT is
// chosen, input ends or a fault remains in the status. One loop draws what is flagged, waits for a
// choice, acts on it and sets the flags for the next pass. The y axis follows the logarithmic
// intensity setting meanwhile, and the caller's axes flags are put back at the end.
const std::string menu_title[] = {"X/Y GRAPH MENU"};
// The loop compares the answer with these exact texts, so a renamed item needs its branch changed
// too. The help lines below follow the same order.
const std::string items[] = {"EXIT", "?", "PRINT", "ZOOM IN", "FULL UN-ZOOM"};
const std::string item_helps[] = {
    "EXIT: Exit from current display and continue",
    "?: Display list of commands with short description",
    "PRINT: Output current graphics to PostScript file",
    "ZOOM IN: 2 clicks to define a sub-region of the graph",
    "FULL UN-ZOOM: Automatic full region data display"};

}  // namespace

void gs_int_xyegraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                     const float* x, const float* y, const float* xlow, const float* xhigh,
                     const float* ylow, const float* yhigh, const std::string& title,
                     const std::string& xlabel, const std::string& ylabel, int& status) {
  if (st_bad("Subroutine GS_INT_XYEGRAPH V0.9", status)) return;
  int format = 0;
  gs_inq_windowformat(format, status);
  bool log_intensities = false;
  dg_inq_logzscaling(log_intensities, status);
  bool x_linear = true, y_linear = true;
  gs_inq_axesloglin(x_linear, y_linear, status);
  gs_set_axesloglin(x_linear, !log_intensities, status);

  // Shared by the window and the PRINT branch, so the file gets the same graph as the screen.
  auto draw = [&](int& s) {
    gs_xyegraph(maxdat, maxcurves, ncurves, str, end, x, y, xlow, xhigh, ylow, yhigh, title,
                xlabel, ylabel, s);
  };
  bool draw_graph = true, draw_menu = true;
  while (status == st_good_value) {
    if (draw_graph) {
      draw(status);
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 16, 12, status);
      else
        gs_set_menulayout(0, 3, 16, 12, status);
      gs_fmenu(menu_title, items, status);
    }
    // Redrawing both is the default; a branch that leaves the picture intact switches off what it
    // does not need.
    draw_graph = draw_menu = true;
    // No item has this text, so an unchanged answer is recognised below as no choice.
    std::string choice = "null";
    int input_type = 0;
    float cx = 0.0f, cy = 0.0f;
    // Ended input, or no pointer and no typed answer: the graph gives way.
    if (!gs_interface_choice(items, input_type, choice, cx, cy, status)) break;
    if (input_type == 0) {
      gs_xyclick(cx, cy, status);
      draw_graph = draw_menu = false;
    } else if (input_type == 2) {
      // The window changed: graph and menu are drawn again.
    } else if (input_type < 0 || choice == "null") {
      draw_graph = draw_menu = false;
    } else if (choice == "EXIT") {
      break;
    } else if (choice == "?") {
      gs_message(item_helps, status);
    } else if (choice == "ZOOM IN") {
      gs_inp_xyregion(status);
    } else if (choice == "FULL UN-ZOOM") {
      gs_set_autoddr(true, true, true, true, status);
    } else if (choice == "PRINT") {
      // The window's graph is still valid after printing, so only the menu is drawn again.
      bool open = false;
      gs_on_print(true, open, status);
      if (open && status == st_good_value) {
        draw(status);
        // The file is finished and output goes back to the window even
        // when the drawing into it failed.
        int own = st_good_value;
        // Closing runs on its own status, and a fault from it is passed on only if the drawing had
        // none, so the earlier fault is the one kept.
        gs_off_print(own);
        gs_close_ps(own);
        if (status == st_good_value) status = own;
        static const std::string finished[] = {"FINISHED WRITING FILE"};
        gs_fprompt(finished, status);
        gs_update(status);
      }
      draw_graph = false;
    }
    // An escape would otherwise end the loop at its condition; it is cleared so the display goes
    // on, while other faults still stop it.
    if (status == st_escape_value) st_def_system(status);
  }

  // The caller's axes come back whatever ended the loop.
  int restore = st_good_value;
  gs_set_axesloglin(x_linear, y_linear, restore);
}
