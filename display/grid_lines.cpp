// GRID OPTIONS and POSITION of the OPTIONS menu: both change only the
// plotting state, which every later graph and image uses.
#include <algorithm>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/options.h"
#include "graphics/devices.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

struct GridToggle {
  const char* on_item;
  const char* on_help;
  const char* off_item;
  const char* off_help;
};
// Item 5.. 8: the plain word adds the lines, the "NO" word removes them.
const GridToggle grid_toggles[4] = {
    {"HORIZONTAL COARSE", "HORIZONTAL COARSE: Add horizontal coarse grid lines",
     "NO HORIZONTAL COARSE", "NO HORIZONTAL COARSE: Remove horizontal coarse grid lines"},
    {"VERTICAL COARSE", "VERTICAL COARSE: Add vertical coarse grid lines", "NO VERTICAL COARSE",
     "NO VERTICAL COARSE: Remove vertical coarse grid lines"},
    {"HORIZONTAL FINE", "HORIZONTAL FINE: Add horizontal fine grid lines", "NO HORIZONTAL FINE",
     "NO HORIZONTAL FINE: Remove horizontal fine grid lines"},
    {"VERTICAL FINE", "VERTICAL FINE: Add vertical fine grid lines", "NO VERTICAL FINE",
     "NO VERTICAL FINE: Remove vertical fine grid lines"},
};

const std::string grid_help_text[] = {
    "The grid option allows the addition or removal of grid lines",
    "overlaid on the graphics. The \"coarse\" grid lines will appear",
    "where large ticks appear on the axes, and the \"fine\" grid lines",
    "will appear where the small tick marks appear on the axes. The",
    "style (colour, width, line type) of each of the grid line",
    "categories may be changed using the main keyboard menu",
    "\"SET GRID STYLE\" command.",
};

}  // namespace

void vso_draw_region(const VsoDataSet& c, int& status) {
  if (status != st_good_value || dg_find_slot(1) < 0) return;
  gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
          c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  gs_update(status);
}

void vso_gui_grid(VsoDataSet& current, VsoDataSet& memory, int& status) {
  if (st_bad("Subroutine VSO_GUI_GRID V0.1", status)) return;
  int format = 0;
  gs_inq_windowformat(format, status);
  bool flags[4] = {false, false, false, false};
  gs_inq_grid(flags[0], flags[1], flags[2], flags[3], status);
  std::vector<std::string> items = {"EXIT", "?", "HELP", "UPDATE", "", "", "", ""};
  std::vector<std::string> helps = {"EXIT: Exit from this sub-menu",
                                    "?: Display list of commands with short description",
                                    "HELP: Further help information on grid options",
                                    "UPDATE: Re-draw graphics with current grid requirements",
                                    "", "", "", ""};
  auto set_toggle = [&](int k) {
    const GridToggle& t = grid_toggles[k];
    items[std::size_t(4 + k)] = flags[k] ? t.off_item : t.on_item;
    helps[std::size_t(4 + k)] = flags[k] ? t.off_help : t.on_help;
  };
  for (int k = 0; k < 4; ++k) set_toggle(k);
  const std::string title[] = {"GRID OPTIONS"};
  bool draw_data = false, draw_menu = true;
  while (status == st_good_value) {
    if (draw_data) {
      gs_set_grid(flags[0], flags[1], flags[2], flags[3], status);
      vso_draw_region(current, status);
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 15, 22, status);
      else
        gs_set_menulayout(1, 2, 15, 22, status);
      gs_fmenu(title, items, status);
    }
    draw_data = false;
    draw_menu = true;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 0) {
      vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (input_type == 2) {
      draw_data = true;
    } else if (input_type != 1 || choice == "null") {
      draw_menu = false;
    } else if (choice == "EXIT") {
      break;
    } else if (choice == "?") {
      gs_message(helps, status);
      draw_data = true;
    } else if (choice == "HELP") {
      gs_message(grid_help_text, status);
      draw_data = true;
    } else if (choice == "UPDATE") {
      draw_data = true;
    } else {
      for (int k = 0; k < 4; ++k) {
        const GridToggle& t = grid_toggles[k];
        if (choice != t.on_item && choice != t.off_item) continue;
        flags[k] = choice == t.on_item;
        set_toggle(k);
      }
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
  if (status != st_good_value) return;
  gs_set_grid(flags[0], flags[1], flags[2], flags[3], status);
}

void vso_position(int& status) {
  if (st_bad("Subroutine VSO_POSITION V0.1", status)) return;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  const std::string first_help[] = {"CLICK ON A CORNER OF DISPLAY REGION"};
  gs_inp_pc(x1, y1, x2, y2, "CLICK ON A CORNER OF REQUIRED DISPLAY REGION", first_help, ax, ay,
            status);
  const std::string second_help[] = {"CLICK ON OPPOSITE CORNER OF DISPLAY REGION"};
  gs_inp_pc(x1, y1, x2, y2, "CLICK ON OPPOSITE CORNER OF REQUIRED DISPLAY REGION", second_help,
            bx, by, status);
  if (status != st_good_value) return;
  // A region of no width or height is an input mistake, not a failure of
  // the menu: it is refused here and the menu stays.
  if (ax == bx || ay == by) {
    const std::string warning[] = {"THE TWO CORNERS MUST DIFFER IN X AND Y"};
    gs_fwarning(warning, status);
    return;
  }
  gs_set_gpp(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), status);
}
