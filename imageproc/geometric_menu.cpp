// The GEOMETRIC sub-menu: EXTEND and FLIP change the current data in
// place; the commands that write the memory are followed by an exchange.
#include "imageproc/geometric_menu.h"

#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "display/options.h"
#include "display/zoom.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "maths/region_arithmetic.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

const std::string geometric_help_text[] = {
    "     Welcome to the VENSO  Geometrical operations menu.", "",
    "The commands here allow you to perform geometric operations."};

const std::string geometric_welcome[] = {"", "WELCOME TO THE GENERAL", "", "IMAGE PROCESSING GUI",
                                         "", "GEOMETRIC SUB-MENU", "", "", "", ""};

// Asks both questions before touching the data, so a cancel at either leaves every element where
// it was. The flips then work on the region in place, without the memory.
void flip(VsoDataSet& c, int& status) {
  const std::string errors[] = {"\"YES\" or \"NO\""};
  auto& kept = vso_imageproc_kept().geometric_menu;
  // Local copies take the answers. Each is kept after its own status test, so a cancel at the
  // second question still keeps the first answer.
  bool left_right = kept.flip_left_right, top_bottom = kept.flip_top_bottom;
  const std::string lr_help[] = {"Click \"YES\" to reverse the elements horizontally"};
  gs_inpl(false, false, true, true, "FLIP LEFT / RIGHT", lr_help, errors, left_right, status);
  if (status != st_good_value) return;
  kept.flip_left_right = left_right;
  const std::string tb_help[] = {"Click \"YES\" to reverse the elements vertically"};
  gs_inpl(false, false, true, true, "FLIP TOP / BOTTOM", tb_help, errors, top_bottom, status);
  if (status != st_good_value) return;
  kept.flip_top_bottom = top_bottom;
  // The variances are flipped with the data, or they would end up beside the wrong elements.
  const bool variances = c.variances_exist && c.variances != nullptr;
  // The first pass is left to right, the second top to bottom, and a pass whose answer was no is
  // skipped. Two yes answers turn the region by half a turn.
  for (const bool left : {true, false}) {
    if (left ? !left_right : !top_bottom) continue;
    ma_rflip(left, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data,
             status);
    if (variances)
      ma_rflip(left, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
               c.variances, status);
  }
}

void help(GsPass&, int& status) { gs_message(geometric_help_text, status); }
void extend(GsPass& p, int& status) { vso_extend(true, p.current, p.memory, status); }
void flip_item(GsPass& p, int& status) { flip(p.current, status); }

// Each command describes the memory itself (sizes, region, texts, pixel
// sizes) when it wrote a result, and says so by the code; the result is
// then exchanged into view.
void into_memory(void (*command)(bool, int&, VsoDataSet&, VsoDataSet&, int&), GsPass& p,
                 int& status) {
  int& completion = vso_imageproc_kept().geometric_menu.completion;
  // Starting at -1 matters because a command can return without a result and without an error:
  // vso_transform leaves its result argument untouched after warning of a reversed output region.
  // Only a 0 set by the command allows the exchange, which would otherwise bring old memory
  // contents into view.
  completion = -1;
  // Tested first, so the command does not put its questions when there is no data array to write
  // into.
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  command(true, completion, p.current, p.memory, status);
  if (status == st_good_value && completion == 0) vso_item_exchange(p, status);
}
// These wrappers give the commands the two-argument form that the item table holds.
void rebin(GsPass& p, int& status) { into_memory(vso_rebin, p, status); }
void reflect(GsPass& p, int& status) { into_memory(vso_reflect, p, status); }
void transform(GsPass& p, int& status) { into_memory(vso_transform, p, status); }
void transpose(GsPass& p, int& status) { into_memory(vso_transpose, p, status); }

// The menu can be shown without defined data; the welcome text then takes the place of the image.
void draw(GsPass& p, int& status) {
  if (p.current.defined)
    vso_draw_plain(p, status);
  else
    gs_pprompt(geometric_welcome, status);
  p.draw_menu = true;
}

// A new command that writes the memory needs a wrapper around into_memory, as the four here have,
// or its result stays out of view until EXCHANGE is chosen.
const GsItem geometric_items[] = {
    {"EXIT", "EXIT: Exit VENSO", gs_item_exit, false, true},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"EXTEND", "EXTEND: Make the defined data region larger", extend, false, false},
    {"FLIP", "FLIP: Top to bottom, and/or left to right element exchange", flip_item, false,
     false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"FULL", "FULL: View image of full data", vso_item_full, false, false},
    {"REFLECT", "REFLECT: Mirror Reflection about line defined by 2 points", reflect, false,
     false},
    {"TRANSPOSE", "TRANSPOSE: Active data region element tranposition", transpose, false, false},
    {"HELP", "HELP: Help text on this graphical menu", help, false, false},
    {"RE-BIN", "RE-BIN: Re-bin pixels by integer or non-integer factors", rebin, false, false},
    {"TRANSFORM", "TRANSFORM: Rotate about a fixed point and translate", transform, false,
     false},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", vso_item_zoom_in, false,
     false},
};

const GsScreen screen{{1, 1, 0, 4, 12, 9}, draw, vso_click_data, false};

}  // namespace

void vso_gui_geometric(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_GEOMETRIC V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  std::string no_file;
  // The handlers reach both data sets through this pass, as p.current and p.memory, while the
  // drawing and click functions come from screen.
  GsPass pass(no_file, current, memory, geometric_items);
  gs_interface(screen, pass, status);
}
