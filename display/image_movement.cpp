// "IMAGE" / "MOVEMENT": a menu that moves the region of interest by half
// its size or to the edges of the defined data, with zoom, the display
// options, the display tools and printing beside it.
#include "display/image_movement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/options.h"
#include "display/zoom.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

enum class Move { low, back, centre, forward, high, none };

// One axis: s..e shown of n defined. The first three moves place the start
// and derive the end from the count, the last two place the end and keep
// e - s.
void move_axis(Move m, int n, int& s, int& e) {
  const int shown = e - s + 1, half = shown / 2;
  int start = s, end = e;
  switch (m) {
    case Move::low:
      start = 1;
      end = std::min(shown + 1, n);
      break;
    case Move::back:
      start = std::max(s - half, 1);
      end = std::min(start + shown, n);
      break;
    case Move::centre:
      start = std::max(n / 2 - half, 1);
      end = std::min(start + shown, n);
      break;
    case Move::forward:
      end = std::min(e + half, n);
      start = std::max(end - (e - s), 1);
      break;
    case Move::high:
      end = n;
      start = std::max(n - (e - s), 1);
      break;
    case Move::none:
      break;
  }
  s = start;
  e = end;
}

struct Movement {
  const char* item;
  Move x, y;
};
const Movement movements[] = {
    {"FAR-LEFT", Move::low, Move::none},      {"L-TOP", Move::low, Move::high},
    {"L-UP", Move::back, Move::forward},      {"LEFT", Move::back, Move::none},
    {"L-DOWN", Move::back, Move::back},       {"L-BOTTOM", Move::low, Move::low},
    {"TOP", Move::none, Move::high},          {"UP", Move::none, Move::forward},
    {"CENTRE", Move::centre, Move::centre},   {"DOWN", Move::none, Move::back},
    {"BOTTOM", Move::none, Move::low},        {"R-TOP", Move::high, Move::high},
    {"R-UP", Move::forward, Move::forward},   {"RIGHT", Move::forward, Move::none},
    {"R-DOWN", Move::forward, Move::back},    {"R-BOTTOM", Move::high, Move::low},
    {"FAR-RIGHT", Move::high, Move::none},
};

const char* const image_items[25][2] = {
    {"EXIT", "EXIT: Exit from sub-menu"},
    {"?", "?: Display list of commands with short description"},
    {"FAR-LEFT", "FAR-LEFT: Move to far left of data"},
    {"UN-ZOOM", "UN-ZOOM: Make display region bigger"},
    {"FULL", "FULL: Make display region cover all defined data"},
    {"L-TOP", "L-TOP: Move to far left/top of data"},
    {"L-UP", "L-UP: Move left and up"},
    {"LEFT", "LEFT: Move to the left"},
    {"L-DOWN", "L-DOWN: Move left and down"},
    {"L-BOTTOM", "L-BOTTOM: Move to far left/bottom of data"},
    {"TOP", "TOP: Move vertically to top of data"},
    {"UP", "UP: Move up"},
    {"CENTRE", "CENTRE: Move to centre of data"},
    {"DOWN", "DOWN: Move down"},
    {"BOTTOM", "BOTTOM: Move vertically to bottom of data"},
    {"R-TOP", "R-TOP: Move to far right/top of data"},
    {"R-UP", "R-UP: Move right and up"},
    {"RIGHT", "RIGHT: Move to the right"},
    {"R-DOWN", "R-DOWN: Move right and down"},
    {"R-BOTTOM", "R-BOTTOM: Move to far right/bottom of data"},
    {"OPTIONS", "OPTIONS: Further display control menu"},
    {"ZOOM IN", "ZOOM IN: Graphical region definition"},
    {"FAR-RIGHT", "FAR-RIGHT: Move horizontally to right edge of data"},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities"},
    {"PRINT", "PRINT: Output current graphics to PostScript file"},
};

}  // namespace

bool vso_move_region(std::string_view item, int nx, int ny, int& xs, int& ys, int& xe, int& ye) {
  for (const Movement& m : movements) {
    if (item != m.item) continue;
    move_axis(m.x, nx, xs, xe);
    move_axis(m.y, ny, ys, ye);
    return true;
  }
  return false;
}

void vso_image(bool gui, std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
               int& status) {
  static constexpr const char* position = "Subroutine VSO_IMAGE V0.1";
  if (status != st_good_value) return;
  VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (c.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  if (c.xendelm > c.xmaxdat || c.xendelm < c.xstrelm)
    return st_set(st_mod_vso + 5, position, status);
  if (c.yendelm > c.ymaxdat || c.yendelm < c.ystrelm)
    return st_set(st_mod_vso + 6, position, status);
  std::vector<std::string> items(25), helps(25);
  for (int k = 0; k < 25; ++k) {
    items[std::size_t(k)] = image_items[k][0];
    helps[std::size_t(k)] = image_items[k][1];
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  vso_draw_region(c, status);
  graphics_type = "image";
  bool draw_data = false, draw_menu = true;
  while (status == st_good_value) {
    if (draw_data) {
      vso_draw_region(c, status);
      graphics_type = "image";
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 12, 9, status);
      else
        gs_set_menulayout(1, 5, 12, 9, status);
      gs_fmenu({}, items, status);
    }
    draw_data = true;
    draw_menu = true;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == 0) {
      vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (input_type != 1 || choice == "null") {
      draw_data = draw_menu = false;
    } else if (choice == "EXIT") {
      break;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (vso_move_region(choice, c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm,
                               c.yendelm)) {
      // Drawn over the new region at the next pass.
    } else if (choice == "UN-ZOOM") {
      gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
    } else if (choice == "FULL") {
      vso_full(current, memory, status);
    } else if (choice == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (choice == "OPTIONS") {
      vso_options(graphics_type, current, memory, status);
      draw_data = false;
    } else if (choice == "DISPLAY") {
      vso_display(graphics_type, current, memory, status);
    } else if (choice == "PRINT") {
      VsoDataSet shown = current;
      shown.mask = nullptr;
      vso_print(true, graphics_type, shown, memory, status);
      draw_data = false;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status != st_good_value) st_out(status);
  }
  if (!gui) {
    int prompt_status = st_good_value;
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    gs_fprompt(returned, prompt_status);
    gs_update(prompt_status);
  }
}
