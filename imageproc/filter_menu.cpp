// The FILTER sub-menu: a median filter or a top-hat smoothing of the region
// into the memory, which is then exchanged into view.
#include "imageproc/filter_menu.h"

#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "display/options.h"
#include "display/zoom.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "imageproc/image_commands.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

const std::string filter_help_text[] = {
    "     Welcome to the VENSO  Filteral operations menu.", "",
    "The commands here allow you to perform filter operations."};

void help(GsPass&, int& status) { gs_message(filter_help_text, status); }

// The filters write nothing without the memory arrays (they warn); a
// result is exchanged into view.
void median(GsPass& p, int& status) {
  const bool arrays = p.memory.data != nullptr;
  vso_medianfilter(true, p.current, p.memory, status);
  if (arrays && status == st_good_value) vso_item_exchange(p, status);
}
void smooth(GsPass& p, int& status) {
  const bool arrays = p.memory.data != nullptr;
  vso_blur(true, p.current, p.memory, status);
  if (arrays && status == st_good_value) vso_item_exchange(p, status);
}

// The data the caller shows: there is always some when the menu is entered.
void draw(GsPass& p, int& status) { vso_draw_plain(p, status); }

const GsItem filter_items[] = {
    {"EXIT", "EXIT: Exit VENSO", gs_item_exit, false, true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"HELP", "HELP: Help text on this graphical menu", help, false, false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"FULL", "FULL: View image of full data", vso_item_full, false, false},
    {"MEDIAN", "MEDIAN: Apply median filter of specified size", median, false, false},
    {"SMOOTH", "SMOOTH: (Blur) using top-hat convolution of specified size", smooth, false,
     false},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", vso_item_zoom_in, false,
     false},
};

const GsScreen screen{{1, 1, 1, 3, 12, 9}, draw, vso_click_data, false};

}  // namespace

void vso_gui_filter(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_FILTER V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  std::string no_file;
  GsPass pass(no_file, current, memory, filter_items);
  gs_interface(screen, pass, status);
}
