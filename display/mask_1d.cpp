/*
 * Edits the mask of a single row or column of data over its x/y graph. vso_1dmask puts its
 * arguments into a local data-set record whose pointers still refer to the caller's arrays, then
 * hands that record, the item table and draw to gs_interface. The item handlers find everything
 * they need in p.current: mask changes land straight in the caller's array, while zooming alters
 * the record's region, which is copied back once the loop ends. Masking and un-masking share one
 * path, from two clicked corners through data units to a range of elements and a test on their
 * values.
 */
#include "display/mask_1d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "display/mask_tools.h"
#include "display/zoom.h"
#include "graphics/devices.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "maths/plane_geometry.h"
#include "maths/region_arithmetic.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int x11_id = 1;
// vso_1dmaskhelp forces its text to this length, so lines added there beyond it call for a larger
// value here.
constexpr int help_lines = 51;

// Offset of the 1-based element (i, j) with X running fastest: with xmaxdat 100, element (3, 2) is
// at 102. The factors are widened before multiplying, so a large array does not overflow int.
std::size_t at(int xmaxdat, int i, int j) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat) +
         static_cast<std::size_t>(i - 1);
}

}  // namespace

void vso_1dmaskhelp(bool gui, int& status) {
  static constexpr const char* position = "Subroutine VSO_1DMASKHELP V0.2";
  if (st_bad(position, status)) return;
  std::vector<std::string> lines = {
      "",
      "--------------------------------------------------",
      "           1-D DATA MASKING",
      "           Graphical Menu",
      "--------------------------------------------------",
      "",
      "This menu masks off points of the data, so that",
      "model fitting and similar operations leave them",
      "out. \"MASK REGION\" masks every point inside a",
      "rectangle: click on two opposite corners of it,",
      "in any order. A point is inside when its position",
      "lies between the two corners and its value lies",
      "between their two heights. Masked points are",
      "drawn in the mask colour, which is red unless it",
      "has been changed. \"UN-MASK REGION\" un-masks the",
      "points inside a rectangle defined in the same",
      "way. Points outside the displayed region but",
      "within the rectangle's extent are changed too,",
      "up to the ends of the data.",
      "",
      "   Command Summary",
      "   ---------------",
      "",
      "EXIT: Leave the menu, keeping the mask",
      "",
      "CLEAR MASK: Un-mask every point of the displayed",
      "   region",
      "",
      "ZOOM IN: Click on two corners to show a smaller",
      "   part of the graph",
      "",
      "?: List the menu choices with short descriptions",
      "",
      "UN-ZOOM: Show a larger part of the graph",
      "",
      "MASK REGION: Mask the points inside a clicked",
      "   rectangle",
      "",
      "HELP: This text",
      "",
      "UN-MASK RECTANGLE: Un-mask the points inside a",
      "   clicked rectangle",
      "",
      "--------------------------------------------------",
      "   END OF HELP TEXT",
      "--------------------------------------------------",
  };
  // The 46 lines written above are followed by 5 empty ones; a text longer than help_lines would
  // lose its end here.
  lines.resize(help_lines);
  gs_help_message(gui, lines, status);
}

// The region tells which line of the array is edited: row ystrelm if it spans several columns,
// otherwise column xstrelm. The four unnamed strings take no part in the work.
void vso_1dmaskregion(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* x_axis,
                      const float* y_axis, const float* data, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, bool mask_value, const std::string&,
                      const std::string&, const std::string&, const std::string&, bool* mask,
                      int& status) {
  static constexpr const char* position = "Subroutine VSO_1DMASKREGION V0.3";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  const std::string help[] = {"Click on 2 X/Y coordinates, to define rectangle"};
  int n = 2;
  float x[2] = {0.0f, 0.0f}, y[2] = {0.0f, 0.0f};
  gs_inp_fcoordinates("CLICK ON OPPOSITE CORNERS OF THE RECTANGLE", help, false, 2, n, x, y,
                      status);
  // A failed or incomplete entry leaves the mask as it was.
  if (status != st_good_value || n < 2) return;
  // The corners may be clicked in any order, so they are sorted into low and high limits first.
  float xlow = std::min(x[0], x[1]), xhigh = std::max(x[0], x[1]);
  float ylow = std::min(y[0], y[1]), yhigh = std::max(y[0], y[1]);
  bool x_linear = true, y_linear = true;
  // On a logarithmic axis the clicked coordinate is an exponent, so 2.0 stands for the data value
  // 100. Raising ten to a power keeps the order, so the limits need no second sorting.
  gs_inq_dataloglin(x_linear, y_linear, status);
  if (!x_linear) {
    xlow = std::pow(10.0f, xlow);
    xhigh = std::pow(10.0f, xhigh);
  }
  if (!y_linear) {
    ylow = std::pow(10.0f, ylow);
    yhigh = std::pow(10.0f, yhigh);
  }
  // A region of one single element has equal X limits and is therefore treated as a column.
  const bool row_data = xstrelm != xendelm;
  const float* axis = row_data ? x_axis : y_axis;
  const int axis_dimension = row_data ? xmaxdat : ymaxdat;
  const int axis_end = row_data ? xendelm : yendelm;
  const int defined = row_data ? xnumdat : ynumdat;
  float p1 = 0.0f, p2 = 0.0f;
  ma_dc2pixc(axis_dimension, axis_end, axis, xlow, p1, status);
  ma_dc2pixc(axis_dimension, axis_end, axis, xhigh, p2, status);
  if (status != st_good_value) return;
  // Truncation plus one turns a pixel coordinate into a 1-based element: 2.3 lies in element 3.
  // The limits are held to 1..defined, which keeps the loop inside the axis and the data; when
  // last falls below first nothing is changed.
  const int first = std::max(1, static_cast<int>(p1) + 1);
  const int last = std::min(defined, static_cast<int>(p2) + 1);
  for (int k = first; k <= last; ++k) {
    const std::size_t e = row_data ? at(xmaxdat, k, ystrelm) : at(xmaxdat, xstrelm, k);
    // Points outside the height limits keep their present mask instead of getting the opposite
    // value, so successive rectangles add up. A NaN value fails the comparison and is left alone
    // too.
    if (ylow <= data[e] && data[e] <= yhigh) mask[e] = mask_value;
  }
}

namespace {

// Clears the displayed region alone; masked points outside the current zoom stay masked, unlike in
// the two-dimensional MASK menu.
void clear_mask(GsPass& p, int& status) {
  VsoDataSet& v = p.current;
  ma_l1value(v.xmaxdat, v.ymaxdat, v.xstrelm, v.ystrelm, v.xendelm, v.yendelm, false, v.mask,
             status);
}
void unzoom(GsPass& p, int& status) {
  VsoDataSet& v = p.current;
  gs_inp_unzoom(v.xnumdat, v.ynumdat, v.xstrelm, v.ystrelm, v.xendelm, v.yendelm, status);
}
// Despite its name, mask_off is the value written to the points: true masks them and false
// un-masks them.
void region(GsPass& p, bool mask_off, int& status) {
  VsoDataSet& v = p.current;
  vso_1dmaskregion(v.xmaxdat, v.ymaxdat, v.xnumdat, v.ynumdat, v.x_axis, v.y_axis, v.data,
                   v.xstrelm, v.ystrelm, v.xendelm, v.yendelm, mask_off, v.title, v.xlabel,
                   v.ylabel, v.zlabel, v.mask, status);
}
void mask_region(GsPass& p, int& status) { region(p, true, status); }
void unmask_region(GsPass& p, int& status) { region(p, false, status); }
void help(GsPass&, int& status) { vso_1dmaskhelp(true, status); }

// Without the graphics device nothing is plotted, but the menu is still asked for.
void draw(GsPass& p, int& status) {
  const VsoDataSet& v = p.current;
  if (dg_find_slot(x11_id) >= 0)
    gs_mplot(true, v.xmaxdat, v.ymaxdat, v.data, v.mask, v.x_axis, v.y_axis, v.xstrelm,
             v.ystrelm, v.xendelm, v.yendelm, v.title, v.xlabel, v.ylabel, v.zlabel, status);
  p.draw_menu = true;
}

// Ties a menu label and its one-line description to a handler. Handlers share one signature, so a
// fixed choice such as the mask value has to be bound by a small wrapper like mask_region.
const GsItem mask_1d_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
    {"CLEAR MASK", "CLEAR MASK: Un-mask all elements", clear_mask, false, false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, false, false},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"UN-ZOOM", "UN-ZOOM: Make region displayed bigger", unzoom, false, false},
    {"MASK REGION", "MASK REGION: Define masked off rectangular region", mask_region, false,
     false},
    {"HELP", "HELP: Explanation of masking menu", help, false, false},
    {"UN-MASK REGION", "UN-MASK REGION: Un-mask rectangular region", unmask_region, false,
     false},
};

}  // namespace

void vso_1dmask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* data,
                const float* x_axis, const float* y_axis, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                float x_pixel_size, float y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm,
                int& yendelm, bool* mask, int& status) {
  static constexpr const char* position = "Subroutine VSO_1DMASK V0.4";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  // The menu works on the values as a data-set record: only the region and
  // the mask change, and the region is handed back.
  VsoDataSet view;
  // The record holds non-const pointers, so const is cast away here. An item added to this menu
  // must not write to the data or the axes, which the caller passed as read-only.
  view.data = const_cast<float*>(data);
  view.x_axis = const_cast<float*>(x_axis);
  view.y_axis = const_cast<float*>(y_axis);
  // This is the caller's own array, so edits take effect at once and EXIT has nothing to store or
  // undo.
  view.mask = mask;
  view.xmaxdat = xmaxdat;
  view.ymaxdat = ymaxdat;
  view.xnumdat = xnumdat;
  view.ynumdat = ynumdat;
  view.xstrelm = xstrelm;
  view.ystrelm = ystrelm;
  view.xendelm = xendelm;
  view.yendelm = yendelm;
  view.defined = true;
  view.title = title;
  view.xlabel = xlabel;
  view.ylabel = ylabel;
  view.zlabel = zlabel;
  view.x_pixel_size = x_pixel_size;
  view.y_pixel_size = y_pixel_size;
  // GsPass needs a second data set, but this menu has none to offer; items that work on the memory
  // do not belong in its table.
  VsoDataSet no_memory;
  // From the keyboard there is no graph under the menu yet.
  const GsScreen screen{{1, 1, 0, 3, 14, 17}, draw, vso_click_always, !gui};
  std::string no_file;
  GsPass pass(no_file, view, no_memory, mask_1d_items);
  gs_interface(screen, pass, status);
  // Copied back whatever the status, so a zoom made before a failure still reaches the caller.
  xstrelm = view.xstrelm;
  ystrelm = view.ystrelm;
  xendelm = view.xendelm;
  yendelm = view.yendelm;
  if (!gui) {
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    // The closing message gets a status of its own: it is tried even after a failure in the menu,
    // and its own failure does not reach the caller.
    int shown = st_good_value;
    gs_fprompt(returned, shown);
    gs_update(shown);
  }
}
