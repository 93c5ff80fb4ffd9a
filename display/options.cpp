// The OPTIONS sub-menu: how the current data is shown (colours, curve
// styles, grid, page position, titles, intensity scaling, aspect ratio,
// colour bar), never the data itself.
#include <array>
#include <string>
#include <vector>

#include "display/colour_tables.h"
#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "display/interface_items.h"
#include "display/options.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/image_display.h"
#include "plot_dialogues/style_dialogues.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// Shared by the title and the axis labels. The prompt edits a copy, and the caller's text is
// replaced only on a good status, so an escape keeps the old wording.
void ask_text(const char* prompt, const char* help, std::string& text, int& status) {
  const std::string helps[] = {help};
  const std::string errors[] = {"Enter valid characters"};
  std::string value = text;
  gs_inpc(true, prompt, helps, errors, 1, value, status);
  if (status == st_good_value) text = value;
}

// The second colour-bar flag, left as it was found.
struct OptionsKept {
  // Read once by gs_inq_lut in vso_options and handed back by both toggles, because gs_set_lut
  // takes the two flags together.
  bool second = false;
};

// The handlers share one signature so that the menu table can hold them. Parameters a dialogue
// does not need are left unnamed.
void colours(GsPass& p, int& status) { vso_colours(p.current, status); }
void curve_styles(GsPass&, int& status) { gs_inp_curvestyles(true, status); }
void grid(GsPass& p, int& status) { vso_gui_grid(p.current, p.memory, status); }
void position(GsPass&, int& status) { vso_position(status); }
void rotate_lut(GsPass& p, int& status) { vso_rotatelut(p.current, p.memory, status); }
void title(GsPass& p, int& status) {
  ask_text("ENTER TITLE FOR IMAGE", "Enter new title", p.current.title, status);
}
void x_label(GsPass& p, int& status) {
  ask_text("ENTER TEXT FOR X-AXIS LABEL", "Enter new X-axis label", p.current.xlabel, status);
}
void y_label(GsPass& p, int& status) {
  ask_text("ENTER TEXT FOR Y-AXIS LABEL", "Enter new Y-axis label", p.current.ylabel, status);
}
void z_label(GsPass& p, int& status) {
  ask_text("ENTER TEXT FOR Z-AXIS LABEL", "Enter new Z-axis label", p.current.zlabel, status);
}
void z_scaling(GsPass& p, int& status) {
  vso_gui_zscale(false, false, p.x, p.y, p.current, p.memory, status);
}

// The image is drawn again only when the answer changes the setting.
void aspect_ratio(GsPass& p, int& status) {
  bool square = true;
  gs_inq_iaspect(square, status);
  // The answer starts from the current setting, so the two can be compared after the prompt.
  bool answer = square;
  gs_inpl(false, false, true, true, "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY",
          vso_aspect_help, vso_aspect_error, answer, status);
  // An escape or a fault also takes the else branch, so the setting is kept and draw_data is
  // cleared just as for an unchanged answer.
  if (status == st_good_value && answer != square)
    gs_set_iaspect(answer, status);
  else
    p.draw_data = false;
}

// Declared ahead because of a cycle: the menus below name these handlers, and the handlers assign
// those menus.
void draw_lut(GsPass& p, int& status);
void no_lut(GsPass& p, int& status);

// Must equal the number of rows in options_menu, the toggle included. A row too many does not
// compile, but a row too few would leave an empty item at the end.
constexpr int num_items = 14;
using OptionsMenu = std::array<GsItem, num_items>;

// The menu, its last item the colour-bar toggle's.
constexpr OptionsMenu options_menu(const GsItem& toggle) {
  // Only the last row varies, so the three menus built from this have the same length and order,
  // and one can replace another while the menu is running.
  return {{
      {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
      {"?", "?: Display list of commands with short description", gs_item_list, false, false},
      {"COLOURS", "COLOURS: Choice of false colour intensity tables", colours, false, true},
      {"CURVE STYLES", "CURVE STYLES: Set display style for curves", curve_styles, false,
       false},
      {"GRID", "GRID: User choice of horizontal and vertical grid lines", grid, false, false},
      {"POSITION", "POSITION: Graphical input of graph/image limits", position, false, false},
      {"ROTATE LUT", "ROTATE LUT: GUI rotation of false colour look-up table", rotate_lut, false,
       true},
      {"TITLE", "TITLE: Change title of graphics", title, false, false},
      {"X-AXIS LABEL", "X-AXIS LABEL: Change X-axis label of graphics", x_label, false, false},
      {"Y-AXIS LABEL", "Y-AXIS LABEL: Change Y-axis label of graphics", y_label, false, false},
      {"Z-AXIS LABEL", "Z-AXIS LABEL: Change Z-axis label (intensity) of graphics", z_label,
       false, false},
      {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range",
       z_scaling, false, true},
      {"ASPECT RATIO", "ASPECT RATIO: Control automatic correct aspect ratio (or not)",
       aspect_ratio, false, false},
      toggle,
  }};
}
// The menus are constants at namespace scope, so they outlive any pass that is given them.
constexpr OptionsMenu with_no_lut = options_menu(
    {"NO LUT", "NO LUT: Don't add the look-up table to the image display", no_lut, false, false});
// Two help lines for the same toggle: as found on entry, and as left by "NO LUT".
constexpr OptionsMenu with_draw_lut_on_entry = options_menu(
    {"DRAW LUT", "DRAW LUT: Add a look-up table to the image display", draw_lut, false, false});
constexpr OptionsMenu with_draw_lut = options_menu(
    {"DRAW LUT", "DRAW LUT: Add the look-up table to the image display", draw_lut, false,
     false});

// Changes the setting and the item list together, so the menu then offers the opposite command.
// Starting without a bar, DRAW LUT leads to the NO LUT menu, and choosing that leads to
// with_draw_lut.
void draw_lut(GsPass& p, int& status) {
  gs_set_lut(true, gs_kept<OptionsKept>(p).second, status);
  p.items = with_no_lut;
}
void no_lut(GsPass& p, int& status) {
  gs_set_lut(false, gs_kept<OptionsKept>(p).second, status);
  p.items = with_draw_lut;
}

// Holds nothing that changes while the menu runs; that state belongs to the GsPass built for each
// call.
const GsScreen screen{{1, 1, 0, 3, 30, 12}, vso_draw_plain, vso_click_always, false};

}  // namespace

// Checks the region, reads the colour-bar state, and lets gs_interface run the handlers until the
// menu ends. A bad region returns before any menu is shown.
void vso_options(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                 int& status) {
  static constexpr const char* position = "Subroutine VSO_OPTIONS V0.1";
  VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  // The pass holds the address of this local, so it must stay alive until gs_interface returns.
  // The toggles fetch it back with gs_kept, which must name this same type.
  OptionsKept kept;
  bool colour_bar = true;
  gs_inq_lut(colour_bar, kept.second, status);
  std::string no_file;
  // The opening menu has to match the state just read: with the bar shown the toggle is NO LUT,
  // otherwise DRAW LUT.
  GsPass pass(no_file, current, memory, colour_bar ? with_no_lut : with_draw_lut_on_entry,
              &kept);
  pass.graphics_type = graphics_type;
  gs_interface(screen, pass, status);
  // The pass works on its own graphics_type, so it is copied back for the caller to see a change.
  // This happens whatever the status.
  graphics_type = pass.graphics_type;
}
