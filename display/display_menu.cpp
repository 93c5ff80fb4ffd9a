// The DISPLAY menu every interface offers: other views of the current data
// (contours, 3-D surface and lines) and the measuring tools, with its wait
// menu and its help text.
#include <array>
#include <string>

#include "display/display_commands.h"
#include "display/display_tools.h"
#include "display/interface_items.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "plot/view_3d.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

const std::string menu_title[1] = {"DISPLAY MENU"};

// Must stay above help_text: that table's initialiser reads this string while the file's globals
// are being built, and they are built in the order they are written.
const std::string dashes = "-------------------------------------------------------";
// Built once by a lambda that is called on the spot. The 51 lines listed fill the first entries
// and the other nine stay blank; the copy loop has no bounds check, so a list of more than 60
// lines needs a larger array here and in the lambda.
const std::array<std::string, 60> help_text = [] {
  std::array<std::string, 60> t{};
  const char* lines[] = {
      dashes.c_str(),
      "      Welcome to the VENSO DISPLAY",
      "                              Graphical Menu",
      dashes.c_str(),
      "The commands of this menu display the data in",
      "different forms, output pixel values and measure",
      "distances and statistics.",
      "",
      "Available commands:",
      "",
      "EXIT: Exit from the DISPLAY menu.",
      "",
      "ARC SLICE: 1-D slice through a curved arc. Click on the",
      "start, a point on the arc, and the end of the arc.",
      "",
      "CONTOUR PLOT: Data displayed with contour lines. There",
      "is no control of the number of lines or their values.",
      "",
      "DISTANCE: Measure distance between two points.",
      "",
      "?: Display list of commands with short description.",
      "",
      "NUMBERS: Print intensity values around a clicked",
      "coordinate. The values are written to the terminal",
      "window, centred on the clicked pixel.",
      "",
      "PIXEL (X/Y): Details of cursor defined coordinate.",
      "",
      "PROJECTION: Re-binning of a region onto an arbitrary",
      "line.",
      "",
      "HELP: This text explaining the menu choices.",
      "",
      "SATURATED: Number of pixels equal or above a threshold",
      "value.",
      "",
      "SLICE: 1-D slice of line between two cursor input",
      "points.",
      "",
      "PRINT: Output current graphics to PostScript file.",
      "",
      "STATISTICS: Integration statistics, average, sigma",
      "etc. inside a clicked polygon.",
      "",
      "3-D SURFACE: Data displayed as 3-D surface.",
      "",
      "3-D LINES: Simple 3-d line plot of data.",
      "",
      dashes.c_str(),
      "                   END OF HELP TEXT",
      dashes.c_str()};
  std::size_t k = 0;
  for (const char* line : lines) t[k++] = line;
  // Brings every entry to exactly 55 characters, the unused ones included. Shorter lines get
  // blanks, but a longer one would lose its end without notice, so new help lines must fit in 55.
  for (std::string& line : t) line.resize(55, ' ');
  return t;
}();

// The first row of the region as an x/y graph of its Z values; a region of
// one column is drawn as the graph of that column.
void row_graph(const VsoDataSet& c, int& status) {
  // With a single column there is no row to draw along X, so the region itself goes to gs_plot.
  if (c.xstrelm == c.xendelm) {
    gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
            c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    gs_update(status);
    return;
  }
  // Element numbers start at 1 and rows lie xmaxdat values apart, whatever the region's width:
  // with ystrelm 3 and xmaxdat 2048 the row starts 4096 values in. The cast comes before the
  // product so that it is not formed in int. The pointer stands at column 1 of the row, and the
  // graph call picks the columns through xstrelm and xendelm.
  const float* row = c.data + static_cast<std::size_t>(c.ystrelm - 1) * c.xmaxdat;
  gs_xysgraph(c.xmaxdat, c.xstrelm, c.xendelm, c.x_axis, row, c.title, c.xlabel, c.zlabel,
              status);
  gs_update(status);
}

// The views of a surface need two columns at least.
bool columns(const VsoDataSet& c) { return c.xendelm > c.xstrelm; }
// The limits are inclusive, so a difference above 1 means three rows: 4 to 6 gives 2 and passes, 4
// to 5 gives 1 and does not.
bool at_least_three_rows(const VsoDataSet& c) { return columns(c) && c.yendelm - c.ystrelm > 1; }

void help(GsPass&, int& status) { vso_displayhelp(true, status); }

// Draws contours when the region is large enough and the graph of its first row when it is not.
// Either way graphics_type is set to what was really drawn, because the wait menu's PRINT uses
// that name to draw the picture again.
void contour_plot(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  if (at_least_three_rows(c)) {
    gs_2dcontour(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
                 c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    gs_update(status);
    p.graphics_type = "contour";
  } else {
    row_graph(c, status);
    p.graphics_type = "x/y graph";
  }
  // Holds the picture until the user leaves the wait menu. It must come after graphics_type is
  // set, since vso_continue takes its own copy of the name.
  vso_continue(p.graphics_type, p.current, p.memory, status);
}

// Leaves graphics_type to vso_3dsurface, which gets it by reference.
void surface(GsPass& p, int& status) {
  if (at_least_three_rows(p.current)) {
    vso_3dsurface(p.graphics_type, p.current, p.memory, status);
  } else {
    // The graph stays under the menu, as after 3-D LINES.
    row_graph(p.current, status);
    p.draw_data = false;
  }
}

void lines(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  // Two rows are enough for the line plot, where the contours and the surface ask for three: rows
  // 4 to 5 are drawn here but fall back to the row graph there.
  if (columns(c) && c.yendelm > c.ystrelm) {
    gs_3dlines(true, c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
               c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    gs_update(status);
    p.graphics_type = "3-d lines";
  } else {
    row_graph(c, status);
  }
}

// This and the adapters below give the measuring tools the signature the item table needs: each
// takes the two data sets out of the pass and hands on the same status. They leave graphics_type
// alone, as the tools do not receive it.
void arc_slice(GsPass& p, int& status) { vso_arcslice(p.current, p.memory, status); }
void slice(GsPass& p, int& status) { vso_slice(p.current, p.memory, status); }
void projection(GsPass& p, int& status) { vso_projection(p.current, p.memory, status); }
void distance(GsPass& p, int& status) { vso_distance(p.current, p.memory, status); }
void statistics(GsPass& p, int& status) { vso_gstatistics(p.current, p.memory, status); }
void numbers(GsPass& p, int& status) { vso_numbers(p.current, p.memory, status); }
void pixel(GsPass& p, int& status) { vso_pixelxy(p.current, p.memory, status); }
void saturated(GsPass& p, int& status) { vso_saturated(p.current, p.memory, status); }

// Puts the plain image back and names it "image" again, replacing for instance the "contour" left
// by contour_plot, so that a later PRINT matches the screen. The name and the menu flag are set
// even when no window is open; only the plotting is skipped then. The mask is not passed to
// gs_plot, so this view shows the data alone.
void draw(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  if (dg_window_open())
    gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
            c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  p.graphics_type = "image";
  p.draw_menu = true;
}

// The "?" list keeps the help line of PRINT before that of STATISTICS: the
// two rows carry each other's line.
const GsItem display_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
    {"ARC SLICE", "ARC SLICE: 1-D slice through a curved arc", arc_slice, false, false},
    {"CONTOUR PLOT", "CONTOUR PLOT: Data displayed with contour lines", contour_plot, false,
     false},
    {"DISTANCE", "DISTANCE: Measure distance between two points", distance, false, false},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"NUMBERS", "NUMBERS: Print intensity values around a clicked coordinate", numbers, false,
     true},
    {"PIXEL (X/Y)", "PIXEL (X/Y): Details of cursor defined coordinate", pixel, false, true},
    {"PROJECTION", "PROJECTION: Re-binning of a region onto an arbitrary line", projection,
     false, false},
    {"HELP", "HELP: Text explaining menu choices", help, false, false},
    {"SATURATED", "SATURATED: Number of pixels equal or above a threshold value", saturated,
     false, true},
    {"SLICE", "SLICE: 1-D slice of line between two cursor input points", slice, false, false},
    {"STATISTICS", "PRINT: Output current graphics to PostScript file", statistics, false,
     false},
    {"PRINT", "STATISTICS: Integration statistics, average, sigma etc.", vso_item_print, false,
     true},
    {"3-D SURFACE", "3-D SURFACE: Data displayed as 3-D surface", surface, false, false},
    {"3-D LINES", "3-D LINES: Simple 3-d line plot of data", lines, false, true},
};

const GsScreen screen{{1, 1, 0, 4, 12, 12}, draw, vso_click_always, false};

// The wait menu: the picture stays under it, only the menu is drawn again.
void keep_picture(GsPass&, int&) {}
// A click on the picture asks for neither the data nor the menu to be drawn again; otherwise the
// view being held could be replaced.
void no_click(GsPass& p, int&) { p.draw_data = p.draw_menu = false; }

// The picture without the mask, whatever the caller showed.
void print_shown(GsPass& p, int& status) {
  // vso_print takes the type by a non-const reference, so it gets a copy and the name held by the
  // pass cannot change.
  std::string type = p.graphics_type;
  // The mask is set to null in a copy of the record; doing it in p.current would take the mask
  // away from the caller's data set.
  VsoDataSet shown = p.current;
  shown.mask = nullptr;
  vso_print(true, type, shown, p.memory, status);
}

const GsItem wait_items[] = {
    {"EXIT", "EXIT: Exit from current display and continue", gs_item_exit, false, true},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"PRINT", "PRINT: Output current graphics to PostScript file", print_shown, false, false},
};

// Only a button answers, and any bad status, a user escape too, leaves the
// menu with that status for the caller.
GsScreen make_wait_screen() {
  GsScreen s{{1, 1, 0, 3, 17, 8}, keep_picture, no_click, false};
  s.escape_ends = true;
  return s;
}
const GsScreen wait_screen = make_wait_screen();

}  // namespace

void vso_displayhelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_DISPLAYHELP V0.3", status)) return;
  gs_help_message(gui, help_text, status);
}

// Runs the wait menu over a picture that is already drawn. The caller's graphics_type is const and
// is only copied into the pass, so nothing done in this menu changes it; a bad status does reach
// the caller.
void vso_continue(const std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                  int& status) {
  if (st_bad("Subroutine VSO_CONTINUE V0.3", status)) return;
  std::string no_file;
  GsPass pass(no_file, current, memory, wait_items);
  pass.titles = {"DISPLAY WAIT MENU"};
  // Names the picture on the screen for print_shown, the one item here that draws it again.
  pass.graphics_type = graphics_type;
  pass.menu_mode = 1;
  gs_interface(wait_screen, pass, status);
}

// Checks the data and the region, then runs the menu on a pass that works with the caller's two
// data sets. The graphics type goes in as "image" and comes back as whatever the last item or
// redraw left.
void vso_display(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                 int& status) {
  constexpr const char* position = "Subroutine VSO_DISPLAY V0.9";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  // Without data there is nothing to show or measure.
  if (!c.defined) {
    // The warning is the whole answer to missing data: the menu is not opened and graphics_type
    // keeps the caller's value.
    static const std::string data_needed[1] = {"DATA NEEDED, BUT NONE IS DEFINED"};
    return gs_fwarning(data_needed, status);
  }
  // Has to come before the menu, because the items use the limits as element numbers without
  // checking them again; row_graph, for one, turns ystrelm straight into an offset.
  if (!vso_region_ok(position, c, status)) return;

  // Set before the pass takes its copy, so the menu starts from "image" whatever view the caller
  // had named.
  graphics_type = "image";
  std::string no_file;
  GsPass pass(no_file, current, memory, display_items);
  pass.titles = {menu_title[0]};
  pass.graphics_type = graphics_type;
  gs_interface(screen, pass, status);
  // Copied back without a look at the status, so the caller learns of the last picture even when
  // the menu ended badly.
  graphics_type = pass.graphics_type;
}
