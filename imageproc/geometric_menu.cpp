// The GEOMETRIC sub-menu: EXTEND and FLIP change the current data in
// place; the commands that write the memory are followed by an exchange.
#include "imageproc/geometric_menu.h"

#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/options.h"
#include "display/zoom.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/image_commands.h"
#include "maths/region_arithmetic.h"
#include "services/io_state.h"
#include "services/status.h"
#include "shell/exchange.h"

namespace {

const char* const geometric_items[12][2] = {
    {"EXIT", "EXIT: Exit VENSO"},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\""},
    {"EXTEND", "EXTEND: Make the defined data region larger"},
    {"FLIP", "FLIP: Top to bottom, and/or left to right element exchange"},
    {"?", "?: This help on the menu choices"},
    {"FULL", "FULL: View image of full data"},
    {"REFLECT", "REFLECT: Mirror Reflection about line defined by 2 points"},
    {"TRANSPOSE", "TRANSPOSE: Active data region element tranposition"},
    {"HELP", "HELP: Help text on this graphical menu"},
    {"RE-BIN", "RE-BIN: Re-bin pixels by integer or non-integer factors"},
    {"TRANSFORM", "TRANSFORM: Rotate about a fixed point and translate"},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region"},
};

const std::string geometric_help_text[] = {
    "     Welcome to the VENSO  Geometrical operations menu.", "",
    "The commands here allow you to perform geometric operations."};

const std::string geometric_welcome[] = {"", "WELCOME TO THE GENERAL", "", "IMAGE PROCESSING GUI",
                                         "", "GEOMETRIC SUB-MENU", "", "", "", ""};

// The FLIP answers and the completion code of the memory commands, kept for
// the run.
bool flip_left_right = true;
bool flip_top_bottom = true;
int completion = 0;

void flip(VsoDataSet& c, int& status) {
  const std::string errors[] = {"\"YES\" or \"NO\""};
  bool left_right = flip_left_right, top_bottom = flip_top_bottom;
  const std::string lr_help[] = {"Click \"YES\" to reverse the elements horizontally"};
  gs_inpl(false, false, true, true, "FLIP LEFT / RIGHT", lr_help, errors, left_right, status);
  if (status != st_good_value) return;
  flip_left_right = left_right;
  const std::string tb_help[] = {"Click \"YES\" to reverse the elements vertically"};
  gs_inpl(false, false, true, true, "FLIP TOP / BOTTOM", tb_help, errors, top_bottom, status);
  if (status != st_good_value) return;
  flip_top_bottom = top_bottom;
  const bool variances = c.variances_exist && c.variances != nullptr;
  for (const bool left : {true, false}) {
    if (left ? !left_right : !top_bottom) continue;
    ma_rflip(left, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data,
             status);
    if (variances)
      ma_rflip(left, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
               c.variances, status);
  }
}

}  // namespace

void vso_gui_geometric(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_GEOMETRIC V0.1";
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  std::vector<std::string> items(12), helps(12);
  for (int k = 0; k < 12; ++k) {
    items[std::size_t(k)] = geometric_items[k][0];
    helps[std::size_t(k)] = geometric_items[k][1];
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  bool draw_data = false, draw_menu = true, carry_on = true;
  while (carry_on && status == st_good_value) {
    if (draw_data) {
      if (current.defined)
        vso_draw_region(current, status);
      else
        gs_pprompt(geometric_welcome, status);
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 12, 9, status);
      else
        gs_set_menulayout(0, 4, 12, 9, status);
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
      gs_message(geometric_help_text, status);
    } else if (choice == "EXCHANGE") {
      exchange = true;
    } else if (choice == "FULL") {
      vso_full(current, memory, status);
    } else if (choice == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (choice == "EXTEND") {
      vso_extend(true, current, memory, status);
    } else if (choice == "FLIP") {
      flip(current, status);
    } else if (choice == "RE-BIN" || choice == "REFLECT" || choice == "TRANSFORM" ||
               choice == "TRANSPOSE") {
      // Each command describes the memory itself (sizes, region, texts,
      // pixel sizes) when it wrote a result, and says so by the code.
      completion = -1;
      if (memory.data == nullptr) {
        const std::string none[] = {"MEMORY DOES NOT EXIST"};
        gs_fwarning(none, status);
      } else if (choice == "RE-BIN") {
        vso_rebin(true, completion, current, memory, status);
      } else if (choice == "REFLECT") {
        vso_reflect(true, completion, current, memory, status);
      } else if (choice == "TRANSFORM") {
        vso_transform(true, completion, current, memory, status);
      } else {
        vso_transpose(true, completion, current, memory, status);
      }
      exchange = status == st_good_value && completion == 0;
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
