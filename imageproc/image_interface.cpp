// IMAGE PROCESSING (GENERAL): input and output of images, the shared
// display menus, the exchange with the memory and the FILTER, GEOMETRIC and
// MATHS sub-menus. Every action works on the records as they are at that
// moment: an exchange swaps them whole, array addresses included.
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "display/intensity_scaling.h"
#include "display/options.h"
#include "display/zoom.h"
#include "io_menus/gui_image_io.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "imageproc/filter_menu.h"
#include "imageproc/geometric_menu.h"
#include "imageproc/image_interfaces.h"
#include "imageproc/maths_menu.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// Shown by draw for as long as no current data is defined.
const std::string welcome[] = {"", "WELCOME TO THE GENERAL", "", "IMAGE PROCESSING GUI", "",
                               "PRESS \"INPUT\" TO",  "",  "SELECT A FILE", "", ""};
const std::string input_prompt[] = {"SELECT FILE TO INPUT IMAGE DATA",
                                    "(click on \"HELP\" for list of formats)"};

// Builds the text afresh on each call and returns it by value; vso_gui_iphelp uses it for both the
// window and the terminal. The wording describes the buttons of ip_items by hand, so a change to a
// button there needs a matching change here.
std::vector<std::string> ip_help_text() {
  std::vector<std::string> t = {
      "-------------------------------------------------",
      "        Welcome to the VENSO Image",
      "        Processing Graphical Menu",
      "-------------------------------------------------",
      "",
      "The commands here allow you to input data from",
      "files (\"INPUT\"), to display them (\"DISPLAY\"),",
      "to apply mathematical (\"MATHS\"), geometrical",
      "(\"GEOMETRIC\") and filtering (\"FILTER\")",
      "operations, and to output analysed data",
      "(\"OUTPUT\"). Many of the buttons start sub-menus",
      "of further commands.",
      "",
      "Analysis starts with \"INPUT\": most options do",
      "nothing until data has been input or created.",
      "",
      "Operations that need two images: input the",
      "first one, move it to the \"memory array\" with",
      "\"EXCHANGE\", input the second one into the",
      "\"program array\", and swap the two with",
      "\"EXCHANGE\" whenever needed.",
      "",
      "All commands except \"EXCHANGE\" work only on the",
      "current \"Region of Interest\" (ROI).",
      "",
      "COMMANDS",
      "--------",
      "",
      "\"EXIT\": Leave this menu and return to the menu",
      "of interfaces.",
      "",
      "\"DISPLAY\": A menu of further ways of showing",
      "the data: contours, 3-D views, slices,",
      "projections, pixel values and more.",
      "",
      "\"EXCHANGE\": Swap the current data with the",
      "\"memory\": labels, region and sizes go with",
      "the data.",
      "",
      "\"FILTER\": A menu of filtering and smoothing",
      "operations; the result is shown and the input",
      "waits in the \"memory\".",
      "",
      "\"?\": A list of the menu choices with a short",
      "description of each.",
      "",
      "\"FULL\": Show the whole of the defined data.",
      "",
      "\"GEOMETRIC\": A menu of geometrical operations:",
      "extend, flip, reflect, transpose, re-bin and",
      "rotate with translation.",
      "",
      "\"INPUT\": Input data from a file on disk; the",
      "file is chosen with the file selection tool.",
      "",
      "\"HELP\": This help text.",
      "",
      "\"OPTIONS\": A menu of display options: colour",
      "tables, grid lines, titles, labels, intensity",
      "scaling, aspect ratio and the colour bar.",
      "",
      "\"OUTPUT\": Save the region of interest of the",
      "data in a file, in a format chosen from a",
      "menu.",
      "",
      "\"MATHS\": A menu of mathematical operations,",
      "with scalars or element by element with the",
      "\"memory\".",
      "",
      "\"PRINT\": Output the current graphics to a",
      "PostScript file. The file can then be sent to",
      "a PostScript printer. Writing the file takes",
      "some time.",
      "",
      "\"MOVEMENT\": A menu for moving easily around an",
      "image larger than the region shown.",
      "",
      "\"UN-ZOOM\": Zoom out to see more of the data.",
      "",
      "\"ZOOM-IN\": Define a smaller region by clicking",
      "two opposite corners. All operations, \"OUTPUT\"",
      "included, work only on the selected region.",
      "",
      "\"Z-SCALING\": Automatic or user control of the",
      "intensity display range.",
      "",
      "-------------------------------------------------",
      "                END OF HELP TEXT",
      "-------------------------------------------------",
  };
  // Fixes the length at 132 lines: the 89 lines above are followed by 43 empty ones. Text that
  // grows beyond 132 lines would lose its end, the closing banner first, unless this number grows
  // too.
  t.resize(132);
  return t;
}

// Adapts the public help routine to the signature the item table needs; true selects the message
// window.
void help(GsPass&, int& status) { vso_gui_iphelp(true, status); }


// Hands over the defined size and the four region ends from the current record itself, not from
// local copies, so that a wider region set by the call is the one later actions work on.
void unzoom(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
}

// The region becomes the whole defined data, whatever the outcome.
void input(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  // Only the current record is passed for loading, not the memory. This is what lets a user load
  // one image, move it to the memory with EXCHANGE and then load a second beside it.
  fio_gui_input(input_prompt, 0, p.file_name, c, status);
  vso_item_whole_region(p, status);
}

// The sub-menus and the movement check for data themselves: refused, only
// the menu is drawn again.
void movement(GsPass& p, int& status) {
  // A true result means the action was refused, so the movement starts only on false. The three
  // sub-menu actions below follow the same pattern.
  if (!gs_refuse_without_data(p, status)) vso_item_movement(p, status);
}
void filter(GsPass& p, int& status) {
  // Both records go in, current first, because a filter leaves its input waiting in the memory.
  // Swapping the arguments would make the sub-menu treat the memory as the image to work on.
  if (!gs_refuse_without_data(p, status)) vso_gui_filter(p.current, p.memory, status);
}
void geometric(GsPass& p, int& status) {
  if (!gs_refuse_without_data(p, status)) vso_gui_geometric(p.current, p.memory, status);
}
void maths(GsPass& p, int& status) {
  // The memory is passed as the second operand for the element by element operations; operations
  // with scalars need only the current data.
  if (!gs_refuse_without_data(p, status)) vso_gui_maths(p.current, p.memory, status);
}

// Drawing callback of the screen, which has to cope with having no data, as on a first entry
// before any INPUT. It then puts up the welcome text instead of a plot.
void draw(GsPass& p, int& status) {
  if (p.current.defined)
    vso_draw_plain(p, status);
  else
    gs_pprompt(welcome, status);
  // Set on both paths, so the menu is asked for again after the welcome text as well as after a
  // plot.
  p.draw_menu = true;
}

// Each row ties a button label and its line of description to an action and two flags. FILTER,
// GEOMETRIC, MATHS and MOVEMENT have false as their first flag and check for data inside their own
// actions, so a new row modelled on them needs the same check in its action. An action must take
// the pass and the status, which is why local wrappers such as unzoom and input exist.
const GsItem ip_items[] = {
    {"EXIT", "EXIT: Exit VENSO", gs_item_exit, false, true},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, true,
     false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"FILTER", "FILTER: Filtering and smoothing operations", filter, false, true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"FULL", "FULL: View image of full data", vso_item_whole_region, false, false},
    {"GEOMETRIC", "GEOMETRIC: Geometrical operations on data", geometric, false, true},
    {"INPUT", "INPUT: Input data from a file on disk", input, false, false},
    {"HELP", "HELP: Help text on this grphical menu", help, false, false},
    {"OPTIONS", "OPTIONS: Further display control menu", vso_item_options, false, true},
    {"OUTPUT", "OUTPUT: Save data in an output file", vso_item_output, true, false},
    {"MATHS", "MATHS: Maths operations, with scalars or element by element", maths, false, true},
    {"PRINT", "PRINT: Output current graphics to PostScript file", vso_item_print, true, true},
    {"MOVEMENT", "MOVEMENT: Easily controlled movement around an image", movement, false, true},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data", unzoom, false, false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, true, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range",
     vso_item_z_scaling, true, true},
};

// Joins the layout numbers to the drawing callback and the handler for clicks on the data. It is
// constant and holds nothing about a session; the records and the items travel in the GsPass
// instead.
const GsScreen screen{{1, 1, 0, 4, 12, 9}, draw, vso_click_data};

}  // namespace

// A bad status on entry returns before the text is built, so help does not appear on top of an
// earlier error.
void vso_gui_iphelp(bool gui, int& status) {
  if (status != st_good_value) return;
  gs_help_message(gui, ip_help_text(), status);
}

// Checks the dimensions of the current data first, so a failure returns before any menu appears.
// The pass then bundles the file name, both records and the item table, and gs_interface runs the
// menu on them until the user leaves. Changes are made in the caller's records, so nothing is
// copied back at the end.
void vso_gui_ip(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_IP V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  GsPass pass(file_name, current, memory, ip_items);
  gs_interface(screen, pass, status);
}
