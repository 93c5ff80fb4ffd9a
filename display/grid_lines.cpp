// GRID OPTIONS and POSITION of the OPTIONS menu: both change only the
// plotting state, which every later graph and image uses.
#include <algorithm>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "display/options.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// The two wordings of one grid button. The item texts are also the keys by which `toggle`
// recognises a choice, so a changed wording needs changing only in the table.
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

// The four flags and the menu that shows them: items 5 to 8 name what a
// choice would do.
struct GridKept {
  // The order is horizontal coarse, vertical coarse, horizontal fine, vertical fine. It must agree
  // with grid_toggles and with the argument order of gs_inq_grid and gs_set_grid, as one index
  // serves all of them.
  bool flags[4] = {false, false, false, false};
  // Single entries are overwritten while the menu runs, but the vector is not resized then, so its
  // elements stay where they are in memory.
  std::vector<GsItem> items;
};

void help(GsPass&, int& status) { gs_message(grid_help_text, status); }
// Empty on purpose: choosing "UPDATE" leads to a redraw, and `draw` is what puts the flags into
// force.
void update(GsPass&, int&) {}
// Declared early because set_toggle stores this function in an item while its body calls
// set_toggle.
void toggle(GsPass& p, int&);

// Rewrites the button of flag n (0 to 3) so that it offers the opposite of the present state. With
// n = 2 and the flag on, items[6] becomes "NO HORIZONTAL FINE". The list must already hold eight
// entries, since the index is not checked.
void set_toggle(GridKept& k, int n) {
  const GridToggle& t = grid_toggles[n];
  GsItem& item = k.items[std::size_t(4 + n)];
  item = {k.flags[n] ? t.off_item : t.on_item, k.flags[n] ? t.off_help : t.on_help, toggle,
          false, true};
}

// Finds the flag whose wording was chosen, in either form, and renews its button. The plotting
// state is not touched here; that waits for `draw` or for the end of vso_gui_grid.
void toggle(GsPass& p, int&) {
  GridKept& k = gs_kept<GridKept>(p);
  for (int n = 0; n < 4; ++n) {
    const GridToggle& t = grid_toggles[n];
    if (p.choice != t.on_item && p.choice != t.off_item) continue;
    // The new state is read from the wording instead of being flipped: "NO VERTICAL COARSE"
    // differs from on_item, so flag 1 becomes false and the button reads "VERTICAL COARSE" again.
    k.flags[n] = p.choice == t.on_item;
    set_toggle(k, n);
  }
}

void draw(GsPass& p, int& status) {
  const bool* f = gs_kept<GridKept>(p).flags;
  // Comes before the region is drawn, because the plot takes its grid lines from the plotting
  // state.
  gs_set_grid(f[0], f[1], f[2], f[3], status);
  vso_draw_region(p.current, status);
  p.draw_menu = true;
}

const GsScreen screen{{1, 1, 1, 2, 15, 22}, draw, vso_click_always, false};

}  // namespace

// Draws the region of interest without its mask. With a bad status or no open window it returns
// quietly and leaves the status as it was, so callers need not test for either.
void vso_draw_region(const VsoDataSet& c, int& status) {
  if (status != st_good_value || !dg_window_open()) return;
  gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
          c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  gs_update(status);
}

// Only the menu is drawn again after a toggle: "UPDATE" (and "?", "HELP")
// show the lines.
void vso_gui_grid(VsoDataSet& current, VsoDataSet& memory, int& status) {
  if (st_bad("Subroutine VSO_GUI_GRID V0.1", status)) return;
  GridKept k;
  // Points into the kept record, so after the menu it reads the flags as the toggles left them.
  bool* f = k.flags;
  // Starts from the grid now in force, so the first menu already offers "NO ..." for lines that
  // are on.
  gs_inq_grid(f[0], f[1], f[2], f[3], status);
  // The four empty entries at the end hold the places that set_toggle fills. It counts from index
  // 4, so an item added or removed ahead of them means changing that offset too.
  k.items = {
      {"EXIT", "EXIT: Exit from this sub-menu", gs_item_exit, false, true},
      {"?", "?: Display list of commands with short description", gs_item_list, false, false},
      {"HELP", "HELP: Further help information on grid options", help, false, false},
      {"UPDATE", "UPDATE: Re-draw graphics with current grid requirements", update, false,
       false},
      {}, {}, {}, {},
  };
  for (int n = 0; n < 4; ++n) set_toggle(k, n);
  std::string no_file;
  GsPass pass(no_file, current, memory, k.items, &k);
  pass.titles = {"GRID OPTIONS"};
  gs_interface(screen, pass, status);
  // After a bad status the choices made since the last redraw are dropped, while those already
  // drawn remain in the plotting state.
  if (status != st_good_value) return;
  // Makes toggles count that were not followed by "UPDATE" before "EXIT".
  gs_set_grid(f[0], f[1], f[2], f[3], status);
}

void vso_position(int& status) {
  if (st_bad("Subroutine VSO_POSITION V0.1", status)) return;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  // These limits bound both clicks to the graphics area of the interface.
  gs_inq_guiregion(x1, y1, x2, y2, status);
  float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
  const std::string first_help[] = {"CLICK ON A CORNER OF DISPLAY REGION"};
  gs_inp_pc(x1, y1, x2, y2, "CLICK ON A CORNER OF REQUIRED DISPLAY REGION", first_help, ax, ay,
            status);
  const std::string second_help[] = {"CLICK ON OPPOSITE CORNER OF DISPLAY REGION"};
  gs_inp_pc(x1, y1, x2, y2, "CLICK ON OPPOSITE CORNER OF REQUIRED DISPLAY REGION", second_help,
            bx, by, status);
  // A failure at either click returns before anything is set, so the old display position stays in
  // force.
  if (status != st_good_value) return;
  // A region of no width or height is an input mistake, not a failure of
  // the menu: it is refused here and the menu stays.
  if (ax == bx || ay == by) {
    const std::string warning[] = {"THE TWO CORNERS MUST DIFFER IN X AND Y"};
    gs_fwarning(warning, status);
    return;
  }
  // The corners may be clicked in any order: (0.8, 0.2) and then (0.1, 0.9) give the region 0.1,
  // 0.2 to 0.8, 0.9.
  gs_set_gpp(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), status);
}
