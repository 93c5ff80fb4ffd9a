// "SET-UP": the GUI menu for the experimental geometry, the display options
// and the geometry over-ride values, over a view of the current data.
#include <string>

#include "diffraction/geometry_commands.h"
#include "display/display_commands.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/io_state.h"
#include "services/status.h"
#include "shell/array_dimensions.h"
#include "shell/gui_submenus.h"
#include "shell/program_arrays.h"

namespace {

const std::string menu_title[] = {"VENSO SET-UP:"};
const std::string items[] = {"EXIT", "?", "GEOMETRY", "OPTIONS", "OVER-RIDE VALUES"};
const std::string item_helps[] = {
    "EXIT: Exit menu",
    "?: This help on the menu choices",
    "GEOMETRY: Alter diffraction geometry parameters",
    "OPTIONS: Image display control options menu",
    "OVER-RIDE VALUES: Define over-riding experimental values",
};
const std::string welcome[] = {"", "WELCOME TO THE VENSO", "", "SET-UP GUI", ""};
const std::string data_needed[] = {"DATA NEEDED, BUT NONE IS DEFINED"};

}  // namespace

void vso_gui_setup(std::string&, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_SETUP V0.3";
  if (st_bad(position, status)) return;
  vso_check_dimensions(current.xmaxdat, current.ymaxdat, position, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  int format = 0;
  gs_inq_windowformat(format, status);
  float mx1 = 0.0f, my1 = 0.0f, mx2 = 0.0f, my2 = 0.0f;
  gs_inq_message(mx1, my1, mx2, my2, status);
  // The over-ride form is offered the geometry as it was on entry.
  bool geometry_defined = false;
  float x_beam = 0.0f, y_beam = 0.0f, distance = 0.0f, wavelength = 0.0f;
  float tilt_rotation = 0.0f, tilt_angle = 0.0f, detector_rotation = 0.0f;
  vso_inq_geometry(geometry_defined, x_beam, y_beam, distance, wavelength, tilt_rotation,
                   tilt_angle, detector_rotation, status);
  std::string graphics_type;

  bool draw_data = true;
  bool draw_menu = true;
  bool carry_on = true;
  while (carry_on && status == st_good_value) {
    if (draw_data) {
      if (c.defined)
        gs_mplot(false, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
                 c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
      else
        gs_prompt(true, welcome, mx1, my1, mx2, my2, status);
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 15, 10, status);
      else
        gs_set_menulayout(0, 2, 15, 10, status);
      gs_fmenu(menu_title, items, status);
    }
    draw_data = true;
    draw_menu = true;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    gs_inp_menuchoice(items, 2, input_type, choice, x, y, status);
    if (io_dbdb.end_of_input) {
      // Nothing more can be read: the menu gives way, so that the run can end.
      st_def_system(status);
      return;
    }
    // With no window to click in no choice can come: the menu gives way to
    // the one that called it.
    if (input_type == -1 && !io_dbdb.inmacro) return;
    if (input_type == 2) {
      // The window was exposed or resized: everything is drawn again.
    } else if (input_type == 0) {
      if (c.defined) vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (input_type == -2 || choice == "null") {
      draw_data = false;
      draw_menu = false;
    } else if (choice == "EXIT") {
      draw_data = false;
      draw_menu = false;
      carry_on = false;
    } else if (choice == "?") {
      gs_message(item_helps, status);
    } else if (choice == "GEOMETRY") {
      if (c.defined)
        vso_geometry(true, current, memory, status);
      else
        gs_fwarning(data_needed, status);
    } else if (choice == "OPTIONS") {
      vso_options(graphics_type, current, memory, status);
      // Only the menu is drawn again on return.
      draw_data = false;
    } else if (choice == "OVER-RIDE VALUES") {
      vso_def_geometry(distance, wavelength, c.x_pixel_size, c.y_pixel_size, status);
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      return;
    }
    if (status == st_escape_value) st_def_system(status);
  }
}
