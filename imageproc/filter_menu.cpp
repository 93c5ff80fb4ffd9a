// The FILTER sub-menu: a median filter or a top-hat smoothing of the region
// into the memory, which is then exchanged into view.
#include "imageproc/filter_menu.h"

#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/options.h"
#include "display/zoom.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "imageproc/image_commands.h"
#include "services/io_state.h"
#include "services/status.h"
#include "shell/exchange.h"

namespace {

const char* const filter_items[8][2] = {
    {"EXIT", "EXIT: Exit VENSO"},
    {"?", "?: This help on the menu choices"},
    {"HELP", "HELP: Help text on this graphical menu"},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\""},
    {"FULL", "FULL: View image of full data"},
    {"MEDIAN", "MEDIAN: Apply median filter of specified size"},
    {"SMOOTH", "SMOOTH: (Blur) using top-hat convolution of specified size"},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region"},
};

const std::string filter_help_text[] = {
    "     Welcome to the VENSO  Filteral operations menu.", "",
    "The commands here allow you to perform filter operations."};

}  // namespace

void vso_gui_filter(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_FILTER V0.1";
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  std::vector<std::string> items(8), helps(8);
  for (int k = 0; k < 8; ++k) {
    items[std::size_t(k)] = filter_items[k][0];
    helps[std::size_t(k)] = filter_items[k][1];
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  bool draw_data = false, draw_menu = true, carry_on = true;
  while (carry_on && status == st_good_value) {
    if (draw_data) {
      vso_draw_region(current, status);
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 12, 9, status);
      else
        gs_set_menulayout(1, 3, 12, 9, status);
      gs_fmenu({}, items, status);
    }
    draw_data = draw_menu = true;
    bool exchange = false;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || choice == "null") {
      draw_data = draw_menu = false;
    } else if (input_type == 0) {
      if (current.defined) vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (choice == "EXIT") {
      draw_data = draw_menu = false;
      carry_on = false;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "HELP") {
      gs_message(filter_help_text, status);
    } else if (choice == "EXCHANGE") {
      exchange = true;
    } else if (choice == "FULL") {
      vso_full(current, memory, status);
    } else if (choice == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (choice == "MEDIAN" || choice == "SMOOTH") {
      // The filters write nothing without the memory arrays (they warn).
      const bool arrays = memory.data != nullptr;
      if (choice == "MEDIAN")
        vso_medianfilter(true, current, memory, status);
      else
        vso_blur(true, current, memory, status);
      exchange = arrays && status == st_good_value;
    }
    if (exchange && status == st_good_value) {
      if (memory.data == nullptr) {
        const std::string none[] = {"MEMORY DOES NOT EXIST"};
        gs_fwarning(none, status);
      } else {
        vso_exchange(current, memory, status);
      }
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
}
