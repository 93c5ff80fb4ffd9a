// "SET-UP": the GUI menu for the experimental geometry, the display options
// and the geometry over-ride values, over a view of the current data.
#include <string>

#include "diffraction/geometry_commands.h"
#include "display/display_commands.h"
#include "display/interface_items.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/data_set.h"
#include "services/geometry_record.h"
#include "services/io_state.h"
#include "services/status.h"
#include "shell/gui_submenus.h"
#include "shell/program_arrays.h"

namespace {

const std::string welcome[] = {"", "WELCOME TO THE VENSO", "", "SET-UP GUI", ""};

// The over-ride form is offered the geometry as it was on entry.
struct SetupKept {
  VsoGeometry geometry;
};

void geometry(GsPass& p, int& status) { vso_geometry(true, p.current, p.memory, status); }
void over_ride(GsPass& p, int& status) {
  SetupKept& k = gs_kept<SetupKept>(p);
  vso_def_geometry(k.geometry.distance, k.geometry.wavelength, p.current.x_pixel_size,
                   p.current.y_pixel_size, status);
}

void draw(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  if (c.defined) {
    // Without the window (graphics off) the menu is answered from the
    // command stream and there is nothing to draw the data on.
    if (!dg_window_open()) return;
    gs_mplot(false, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
             c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
    return;
  }
  float mx1 = 0.0f, my1 = 0.0f, mx2 = 0.0f, my2 = 0.0f;
  gs_inq_message(mx1, my1, mx2, my2, status);
  gs_prompt(true, welcome, mx1, my1, mx2, my2, status);
}

const GsItem setup_items[] = {
    {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"GEOMETRY", "GEOMETRY: Alter diffraction geometry parameters", geometry, true, false},
    {"OPTIONS", "OPTIONS: Image display control options menu", vso_item_options, false, true},
    {"OVER-RIDE VALUES", "OVER-RIDE VALUES: Define over-riding experimental values", over_ride,
     false, false},
};

const GsScreen screen{{1, 1, 0, 2, 15, 10}, draw, vso_click_data};

}  // namespace

void vso_gui_setup(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                   int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_SETUP V0.3";
  if (!vso_dimensions_ok(position, current, status)) return;
  SetupKept kept;
  vso_geometry_load(kept.geometry, status);
  GsPass pass(file_name, current, memory, setup_items, &kept);
  pass.titles = {"VENSO SET-UP:"};
  pass.graphics_type.clear();
  gs_interface(screen, pass, status);
}
