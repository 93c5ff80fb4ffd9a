#include "display/mask_1d.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "display/display_commands.h"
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

struct MaskItem {
  const char* item;
  const char* help;
};
const MaskItem mask_1d_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu"},
    {"CLEAR MASK", "CLEAR MASK: Un-mask all elements"},
    {"ZOOM IN", "ZOOM IN: Graphical region definition"},
    {"?", "?: Display list of commands with short description"},
    {"UN-ZOOM", "UN-ZOOM: Make region displayed bigger"},
    {"MASK REGION", "MASK REGION: Define masked off rectangular region"},
    {"HELP", "HELP: Explanation of masking menu"},
    {"UN-MASK REGION", "UN-MASK REGION: Un-mask rectangular region"},
};
constexpr int num_items = sizeof(mask_1d_items) / sizeof(mask_1d_items[0]);

constexpr int x11_id = 1;
constexpr int help_lines = 51;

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
  lines.resize(help_lines);
  gs_help_message(gui, lines, status);
}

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
  if (status != st_good_value || n < 2) return;
  float xlow = std::min(x[0], x[1]), xhigh = std::max(x[0], x[1]);
  float ylow = std::min(y[0], y[1]), yhigh = std::max(y[0], y[1]);
  bool x_linear = true, y_linear = true;
  gs_inq_dataloglin(x_linear, y_linear, status);
  if (!x_linear) {
    xlow = std::pow(10.0f, xlow);
    xhigh = std::pow(10.0f, xhigh);
  }
  if (!y_linear) {
    ylow = std::pow(10.0f, ylow);
    yhigh = std::pow(10.0f, yhigh);
  }
  const bool row_data = xstrelm != xendelm;
  const float* axis = row_data ? x_axis : y_axis;
  const int axis_dimension = row_data ? xmaxdat : ymaxdat;
  const int axis_end = row_data ? xendelm : yendelm;
  const int defined = row_data ? xnumdat : ynumdat;
  float p1 = 0.0f, p2 = 0.0f;
  ma_dc2pixc(axis_dimension, axis_end, axis, xlow, p1, status);
  ma_dc2pixc(axis_dimension, axis_end, axis, xhigh, p2, status);
  if (status != st_good_value) return;
  const int first = std::max(1, static_cast<int>(p1) + 1);
  const int last = std::min(defined, static_cast<int>(p2) + 1);
  for (int k = first; k <= last; ++k) {
    const std::size_t e = row_data ? at(xmaxdat, k, ystrelm) : at(xmaxdat, xstrelm, k);
    if (ylow <= data[e] && data[e] <= yhigh) mask[e] = mask_value;
  }
}

void vso_1dmask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* data,
                const float* x_axis, const float* y_axis, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                float x_pixel_size, float y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm,
                int& yendelm, bool* mask, int& status) {
  static constexpr const char* position = "Subroutine VSO_1DMASK V0.4";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  std::string items[num_items], helps[num_items];
  for (int k = 0; k < num_items; ++k) {
    items[k] = mask_1d_items[k].item;
    helps[k] = mask_1d_items[k].help;
  }
  // The click information and the zoom take a data-set record; they only
  // read the values, and the region they change is handed back.
  VsoDataSet view;
  view.data = const_cast<float*>(data);
  view.x_axis = const_cast<float*>(x_axis);
  view.y_axis = const_cast<float*>(y_axis);
  view.mask = mask;
  view.xmaxdat = xmaxdat;
  view.ymaxdat = ymaxdat;
  view.xnumdat = xnumdat;
  view.ynumdat = ynumdat;
  view.defined = true;
  view.title = title;
  view.xlabel = xlabel;
  view.ylabel = ylabel;
  view.zlabel = zlabel;
  view.x_pixel_size = x_pixel_size;
  view.y_pixel_size = y_pixel_size;
  VsoDataSet no_memory;
  auto region_to_view = [&] {
    view.xstrelm = xstrelm;
    view.ystrelm = ystrelm;
    view.xendelm = xendelm;
    view.yendelm = yendelm;
  };
  auto region_from_view = [&] {
    xstrelm = view.xstrelm;
    ystrelm = view.ystrelm;
    xendelm = view.xendelm;
    yendelm = view.yendelm;
  };

  int format = 0;
  gs_inq_windowformat(format, status);
  bool update_image = !gui, update_menu = true;
  while (status == st_good_value) {
    if (update_image) {
      if (dg_find_slot(x11_id) >= 0)
        gs_mplot(true, xmaxdat, ymaxdat, data, mask, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                 yendelm, title, xlabel, ylabel, zlabel, status);
      update_menu = true;
    }
    if (update_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 14, 17, status);
      else
        gs_set_menulayout(0, 3, 14, 17, status);
      gs_fmenu({}, items, status);
    }
    update_image = update_menu = true;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    const std::string word = choice.substr(0, choice.find_last_not_of(' ') + 1);
    bool leave = false;
    if (input_type == 0) {
      region_to_view();
      vso_click(x, y, update_image, update_menu, view, no_memory, status);
    } else if (input_type == -2) {
      update_image = update_menu = false;
    } else if (input_type != 1) {
      // The window changed: both are drawn again.
    } else if (word == "EXIT") {
      update_image = update_menu = false;
      leave = true;
    } else if (word == "CLEAR MASK") {
      ma_l1value(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, false, mask, status);
    } else if (word == "ZOOM IN") {
      region_to_view();
      vso_zoomin(view, no_memory, status);
      region_from_view();
    } else if (word == "?") {
      gs_message(helps, status);
    } else if (word == "UN-ZOOM") {
      gs_inp_unzoom(xnumdat, ynumdat, xstrelm, ystrelm, xendelm, yendelm, status);
    } else if (word == "MASK REGION" || word == "UN-MASK REGION") {
      vso_1dmaskregion(xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data, xstrelm,
                       ystrelm, xendelm, yendelm, word == "MASK REGION", title, xlabel, ylabel,
                       zlabel, mask, status);
    } else if (word == "HELP") {
      vso_1dmaskhelp(true, status);
    } else {
      update_image = update_menu = false;
    }
    if (status == st_escape_value) st_def_system(status);
    if (leave) break;
  }
  if (!gui) {
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    int shown = st_good_value;
    gs_fprompt(returned, shown);
    gs_update(shown);
  }
}
