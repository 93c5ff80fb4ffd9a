// The interactive x/y graph.
#include "plot_dialogues/interactive_graph.h"

#include "graphics/colour_table.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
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

// The curves as handed in, drawn again at every redraw and for PRINT.
struct Graph {
  int maxdat, maxcurves, ncurves;
  const int *str, *end;
  const float *x, *y, *xlow, *xhigh, *ylow, *yhigh;
  const std::string &title, &xlabel, &ylabel;
};

void draw_graph(const Graph& g, int& status) {
  gs_xyegraph(g.maxdat, g.maxcurves, g.ncurves, g.str, g.end, g.x, g.y, g.xlow, g.xhigh, g.ylow,
              g.yhigh, g.title, g.xlabel, g.ylabel, status);
}

void draw(GsPass& p, int& status) {
  draw_graph(gs_kept<const Graph>(p), status);
  p.draw_menu = true;
}

// A click beside the menu tells about the point; nothing is drawn again.
void click(GsPass& p, int& status) {
  gs_xyclick(p.x, p.y, status);
  p.draw_data = p.draw_menu = false;
}

void zoom_in(GsPass&, int& status) { gs_inp_xyregion(status); }
void full_unzoom(GsPass&, int& status) { gs_set_autoddr(true, true, true, true, status); }

void print(GsPass& p, int& status) {
  bool open = false;
  gs_on_print(true, open, status);
  if (!open || status != st_good_value) return;
  draw_graph(gs_kept<const Graph>(p), status);
  // The file is finished and output goes back to the window even when the
  // drawing into it failed.
  int own = st_good_value;
  gs_off_print(own);
  gs_close_ps(own);
  if (status == st_good_value) status = own;
  static const std::string finished[] = {"FINISHED WRITING FILE"};
  gs_fprompt(finished, status);
  gs_update(status);
}

const GsItem graph_items[] = {
    {"EXIT", "EXIT: Exit from current display and continue", gs_item_exit, false, true},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"PRINT", "PRINT: Output current graphics to PostScript file", print, false, true},
    {"ZOOM IN", "ZOOM IN: 2 clicks to define a sub-region of the graph", zoom_in, false, false},
    {"FULL UN-ZOOM", "FULL UN-ZOOM: Automatic full region data display", full_unzoom, false,
     false},
};

const GsScreen screen{{1, 1, 0, 3, 16, 12}, draw, click};

}  // namespace

void gs_int_xyegraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                     const float* x, const float* y, const float* xlow, const float* xhigh,
                     const float* ylow, const float* yhigh, const std::string& title,
                     const std::string& xlabel, const std::string& ylabel, int& status) {
  if (st_bad("Subroutine GS_INT_XYEGRAPH V0.9", status)) return;
  bool log_intensities = false;
  dg_inq_logzscaling(log_intensities, status);
  bool x_linear = true, y_linear = true;
  gs_inq_axesloglin(x_linear, y_linear, status);
  gs_set_axesloglin(x_linear, !log_intensities, status);

  const Graph graph{maxdat, maxcurves, ncurves, str,   end,  x,     y,     xlow,
                    xhigh,  ylow,      yhigh,   title, xlabel, ylabel};
  // The loop's data sets are not used: the graph is its own.
  std::string no_file;
  VsoDataSet none_current, none_memory;
  GsPass pass(no_file, none_current, none_memory, graph_items, &graph);
  pass.titles = {"X/Y GRAPH MENU"};
  gs_interface(screen, pass, status);

  // The caller's axes come back whatever ended the loop.
  int restore = st_good_value;
  gs_set_axesloglin(x_linear, y_linear, restore);
}
