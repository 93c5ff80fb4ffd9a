// IMAGE PROCESSING (GENERAL): input and output of images, the shared
// display menus, the exchange with the memory and the FILTER, GEOMETRIC and
// MATHS sub-menus. Every action works on the records as they are at that
// moment: an exchange swaps them whole, array addresses included.
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "display/options.h"
#include "display/zoom.h"
#include "formats/gui_image_io.h"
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
#include "shell/exchange.h"

namespace {

const char* const ip_items[17][2] = {
    {"EXIT", "EXIT: Exit VENSO"},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities"},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\""},
    {"FILTER", "FILTER: Filtering and smoothing operations"},
    {"?", "?: This help on the menu choices"},
    {"FULL", "FULL: View image of full data"},
    {"GEOMETRIC", "GEOMETRIC: Geometrical operations on data"},
    {"INPUT", "INPUT: Input data from a file on disk"},
    {"HELP", "HELP: Help text on this grphical menu"},
    {"OPTIONS", "OPTIONS: Further display control menu"},
    {"OUTPUT", "OUTPUT: Save data in an output file"},
    {"MATHS", "MATHS: Maths operations, with scalars or element by element"},
    {"PRINT", "PRINT: Output current graphics to PostScript file"},
    {"MOVEMENT", "MOVEMENT: Easily controlled movement around an image"},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data"},
    {"ZOOM IN", "ZOOM IN: Graphical region definition"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
};

const std::string welcome[] = {"", "WELCOME TO THE GENERAL", "", "IMAGE PROCESSING GUI", "",
                               "PRESS \"INPUT\" TO",  "",  "SELECT A FILE", "", ""};
const std::string data_needed[] = {"DATA NEEDED, BUT NONE IS DEFINED"};
const std::string input_prompt[] = {"SELECT FILE TO INPUT IMAGE DATA",
                                    "(click on \"HELP\" for list of formats)"};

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
  t.resize(132);
  return t;
}

bool needs_data_item(const std::string& choice) {
  for (const char* item : {"OUTPUT", "DISPLAY", "ZOOM IN", "Z-SCALING", "PRINT", "MOVEMENT",
                           "FILTER", "GEOMETRIC", "MATHS"})
    if (choice == item) return true;
  return false;
}

bool menu_only_when_refused(const std::string& choice) {
  return choice == "FILTER" || choice == "GEOMETRIC" || choice == "MATHS" ||
         choice == "MOVEMENT";
}

}  // namespace

void vso_gui_iphelp(bool gui, int& status) {
  if (status != st_good_value) return;
  gs_help_message(gui, ip_help_text(), status);
}

void vso_gui_ip(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_IP V0.1";
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  std::vector<std::string> items(17), helps(17);
  for (int k = 0; k < 17; ++k) {
    items[std::size_t(k)] = ip_items[k][0];
    helps[std::size_t(k)] = ip_items[k][1];
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  std::string graphics_type = "image";
  bool draw_data = true, draw_menu = true, carry_on = true;
  while (carry_on && status == st_good_value) {
    VsoDataSet& c = current;
    if (draw_data) {
      if (c.defined) {
        vso_draw_region(c, status);
        graphics_type = "image";
      } else {
        gs_pprompt(welcome, status);
      }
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
    bool needs_data = false;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || choice == "null") {
      draw_data = draw_menu = false;
    } else if (input_type == 0) {
      if (c.defined) vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (!c.defined && needs_data_item(choice)) {
      needs_data = true;
      if (menu_only_when_refused(choice)) draw_data = false;
    } else if (choice == "EXIT") {
      draw_data = draw_menu = false;
      carry_on = false;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "HELP") {
      vso_gui_iphelp(true, status);
    } else if (choice == "EXCHANGE") {
      if (memory.data == nullptr) {
        const std::string none[] = {"MEMORY DOES NOT EXIST"};
        gs_fwarning(none, status);
      } else {
        vso_exchange(current, memory, status);
      }
    } else if (choice == "FULL") {
      c.xstrelm = 1;
      c.ystrelm = 1;
      c.xendelm = c.xnumdat;
      c.yendelm = c.ynumdat;
    } else if (choice == "UN-ZOOM") {
      gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
    } else if (choice == "INPUT") {
      fio_gui_input(input_prompt, 0, c.xmaxdat, c.ymaxdat, c.variances_exist, c.defined,
                    file_name, c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data, c.variances,
                    c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size,
                    status);
      c.xstrelm = 1;
      c.ystrelm = 1;
      c.xendelm = c.xnumdat;
      c.yendelm = c.ynumdat;
    } else if (choice == "OUTPUT") {
      fio_gui_output(file_name, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                     c.yendelm, c.x_axis, c.y_axis, c.data, c.variances, c.title, c.xlabel,
                     c.ylabel, c.zlabel, c.variances_exist, c.x_pixel_size, c.y_pixel_size,
                     status);
    } else if (choice == "OPTIONS") {
      vso_options(graphics_type, current, memory, status);
      draw_data = false;
    } else if (choice == "DISPLAY") {
      vso_display(graphics_type, current, memory, status);
    } else if (choice == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (choice == "Z-SCALING") {
      vso_gui_zscale(false, false, x, y, current, memory, status);
      draw_data = false;
    } else if (choice == "PRINT") {
      VsoDataSet shown = current;
      shown.mask = nullptr;
      vso_print(true, graphics_type, shown, memory, status);
      draw_data = false;
    } else if (choice == "MOVEMENT") {
      vso_image(true, graphics_type, current, memory, status);
      draw_data = false;
    } else if (choice == "FILTER") {
      vso_gui_filter(current, memory, status);
      draw_data = false;
    } else if (choice == "GEOMETRIC") {
      vso_gui_geometric(current, memory, status);
      draw_data = false;
    } else if (choice == "MATHS") {
      vso_gui_maths(current, memory, status);
      draw_data = false;
    }
    if (needs_data) {
      gs_fwarning(data_needed, status);
      draw_menu = true;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
}
