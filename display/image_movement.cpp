// "IMAGE" / "MOVEMENT": a menu that moves the region of interest by half
// its size or to the edges of the defined data, with zoom, the display
// options, the display tools and printing beside it.
#include "display/image_movement.h"

#include <algorithm>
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
#include "gui/region_input.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// What a button does along one axis: `low` and `high` go to the edges of the defined data, `back`
// and `forward` go half the shown size, and `none` leaves the axis alone.
enum class Move { low, back, centre, forward, high, none };

// One axis: s..e shown of n defined. The first three moves place the start
// and derive the end from the count, the last two place the end and keep
// e - s.
void move_axis(Move m, int n, int& s, int& e) {
  // Both limits are inclusive, hence the + 1. The half is an integer division: 11 shown elements
  // move by 5.
  const int shown = e - s + 1, half = shown / 2;
  int start = s, end = e;
  switch (m) {
    case Move::low:
      start = 1;
      end = std::min(shown + 1, n);
      break;
    case Move::back:
      // The start is held at 1 and the end is then counted from it: 3 to 12 of 100 would start at
      // -2, so it becomes 1 to 11.
      start = std::max(s - half, 1);
      end = std::min(start + shown, n);
      break;
    case Move::centre:
      start = std::max(n / 2 - half, 1);
      end = std::min(start + shown, n);
      break;
    case Move::forward:
      // The end is limited first and the start is taken from the limited value, so a region that
      // meets the edge keeps its size: 88 to 97 of 100 becomes 91 to 100, not 93 to 100.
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
  // Written back only here, because the cases above still need the old s and e while they work out
  // the new pair.
  s = start;
  e = end;
}

// One button as a move per axis. The name must equal the text in image_items character for
// character, as that is how the choice is looked up.
struct Movement {
  const char* item;
  Move x, y;
};
// In y, `high` is the top and `low` the bottom, so "UP" goes towards higher row numbers.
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

}  // namespace

// Applies the named move to both axes and returns true. An unknown name returns false with the
// limits untouched. nx and ny are the defined sizes, and the region is expected to lie within them
// already.
bool vso_move_region(std::string_view item, int nx, int ny, int& xs, int& ys, int& xe, int& ye) {
  for (const Movement& m : movements) {
    if (item != m.item) continue;
    move_axis(m.x, nx, xs, xe);
    move_axis(m.y, ny, ys, ye);
    return true;
  }
  return false;
}

namespace {

// Changes the region in the current data set itself, so the new limits remain after the menu. It
// uses xnumdat and ynumdat, the defined extent, not xmaxdat, which is the storage width. The
// result can be ignored because every button tied to this function has a row in `movements`.
void move(GsPass& p, int&) {
  VsoDataSet& c = p.current;
  vso_move_region(p.choice, c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm);
}
void unzoom(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
}
void full(GsPass& p, int& status) { vso_full(p.current, p.memory, status); }

const GsItem image_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"FAR-LEFT", "FAR-LEFT: Move to far left of data", move, false, false},
    {"UN-ZOOM", "UN-ZOOM: Make display region bigger", unzoom, false, false},
    {"FULL", "FULL: Make display region cover all defined data", full, false, false},
    {"L-TOP", "L-TOP: Move to far left/top of data", move, false, false},
    {"L-UP", "L-UP: Move left and up", move, false, false},
    {"LEFT", "LEFT: Move to the left", move, false, false},
    {"L-DOWN", "L-DOWN: Move left and down", move, false, false},
    {"L-BOTTOM", "L-BOTTOM: Move to far left/bottom of data", move, false, false},
    {"TOP", "TOP: Move vertically to top of data", move, false, false},
    {"UP", "UP: Move up", move, false, false},
    {"CENTRE", "CENTRE: Move to centre of data", move, false, false},
    {"DOWN", "DOWN: Move down", move, false, false},
    {"BOTTOM", "BOTTOM: Move vertically to bottom of data", move, false, false},
    {"R-TOP", "R-TOP: Move to far right/top of data", move, false, false},
    {"R-UP", "R-UP: Move right and up", move, false, false},
    {"RIGHT", "RIGHT: Move to the right", move, false, false},
    {"R-DOWN", "R-DOWN: Move right and down", move, false, false},
    {"R-BOTTOM", "R-BOTTOM: Move to far right/bottom of data", move, false, false},
    {"OPTIONS", "OPTIONS: Further display control menu", vso_item_options, false, true},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, false, false},
    {"FAR-RIGHT", "FAR-RIGHT: Move horizontally to right edge of data", move, false, false},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, false,
     false},
    {"PRINT", "PRINT: Output current graphics to PostScript file", vso_item_print, false, true},
};

// The region is drawn on entry, before the loop.
const GsScreen screen{{1, 1, 1, 5, 12, 9}, vso_draw_plain, vso_click_always, false, true};

}  // namespace

// Checks and draws the region, runs the menu and hands back the type of the last picture. A bad
// status on entry returns at once with nothing changed.
void vso_image(bool gui, std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
               int& status) {
  static constexpr const char* position = "Subroutine VSO_IMAGE V0.1";
  if (status != st_good_value) return;
  VsoDataSet& c = current;
  // Must pass before the first drawing, since the region's limits go to the plot as element
  // numbers.
  if (!vso_region_ok(position, c, status)) return;
  // Needed here because the screen is set up not to draw on entry; without it the menu would come
  // up with no fresh picture.
  vso_draw_region(c, status);
  std::string no_file;
  GsPass pass(no_file, current, memory, image_items);
  gs_interface(screen, pass, status);
  graphics_type = pass.graphics_type;
  if (!gui) {
    // A separate status lets the message appear even when the menu ended badly, and keeps the
    // menu's own status intact for the caller.
    int prompt_status = st_good_value;
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    gs_fprompt(returned, prompt_status);
    gs_update(prompt_status);
  }
}
