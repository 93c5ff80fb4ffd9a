// The OPTIONS sub-menu: how the current data is shown (colours, curve
// styles, grid, page position, titles, intensity scaling, aspect ratio,
// colour bar), never the data itself.
#include <string>
#include <vector>

#include "display/colour_tables.h"
#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "display/options.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/image_display.h"
#include "plot/style_dialogues.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

const char* const option_items[13][2] = {
    {"EXIT", "EXIT: Exit from sub-menu"},
    {"?", "?: Display list of commands with short description"},
    {"COLOURS", "COLOURS: Choice of false colour intensity tables"},
    {"CURVE STYLES", "CURVE STYLES: Set display style for curves"},
    {"GRID", "GRID: User choice of horizontal and vertical grid lines"},
    {"POSITION", "POSITION: Graphical input of graph/image limits"},
    {"ROTATE LUT", "ROTATE LUT: GUI rotation of false colour look-up table"},
    {"TITLE", "TITLE: Change title of graphics"},
    {"X-AXIS LABEL", "X-AXIS LABEL: Change X-axis label of graphics"},
    {"Y-AXIS LABEL", "Y-AXIS LABEL: Change Y-axis label of graphics"},
    {"Z-AXIS LABEL", "Z-AXIS LABEL: Change Z-axis label (intensity) of graphics"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
    {"ASPECT RATIO", "ASPECT RATIO: Control automatic correct aspect ratio (or not)"},
};

// The colour-bar toggle, item 14, lasts for the run with its help line.
std::string lut_item = "NO LUT";
std::string lut_help = "NO LUT: Don't add the look-up table to the image display";

void ask_text(const char* prompt, const char* help, std::string& text, int& status) {
  const std::string helps[] = {help};
  const std::string errors[] = {"Enter valid characters"};
  std::string value = text;
  gs_inpc(true, prompt, helps, errors, 1, value, status);
  if (status == st_good_value) text = value;
}

}  // namespace

void vso_options(std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                 int& status) {
  static constexpr const char* position = "Subroutine VSO_OPTIONS V0.1";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (c.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  if (c.xendelm > c.xmaxdat || c.xendelm < c.xstrelm)
    return st_set(st_mod_vso + 5, position, status);
  if (c.yendelm > c.ymaxdat || c.yendelm < c.ystrelm)
    return st_set(st_mod_vso + 6, position, status);
  int format = 0;
  gs_inq_windowformat(format, status);
  bool colour_bar = true, second = false;
  gs_inq_lut(colour_bar, second, status);
  if (colour_bar) {
    lut_item = "NO LUT";
    lut_help = "NO LUT: Don't add the look-up table to the image display";
  } else {
    lut_item = "DRAW LUT";
    lut_help = "DRAW LUT: Add a look-up table to the image display";
  }
  std::vector<std::string> items(14), helps(14);
  for (int k = 0; k < 13; ++k) {
    items[std::size_t(k)] = option_items[k][0];
    helps[std::size_t(k)] = option_items[k][1];
  }
  bool draw_data = false, draw_menu = true;
  while (status == st_good_value) {
    items[13] = lut_item;
    helps[13] = lut_help;
    if (draw_data) {
      vso_draw_region(c, status);
      graphics_type = "image";
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 30, 12, status);
      else
        gs_set_menulayout(0, 3, 30, 12, status);
      gs_fmenu({}, items, status);
    }
    draw_data = true;
    draw_menu = true;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 0) {
      vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type != 1 || choice == "null") {
      draw_data = draw_menu = false;
    } else if (choice == "EXIT") {
      break;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "COLOURS") {
      vso_colours(current, status);
      draw_data = false;
    } else if (choice == "CURVE STYLES") {
      gs_inp_curvestyles(true, status);
    } else if (choice == "DRAW LUT") {
      gs_set_lut(true, second, status);
      lut_item = "NO LUT";
      lut_help = "NO LUT: Don't add the look-up table to the image display";
    } else if (choice == "NO LUT") {
      gs_set_lut(false, second, status);
      lut_item = "DRAW LUT";
      lut_help = "DRAW LUT: Add the look-up table to the image display";
    } else if (choice == "GRID") {
      vso_gui_grid(current, memory, status);
    } else if (choice == "POSITION") {
      vso_position(status);
    } else if (choice == "ROTATE LUT") {
      vso_rotatelut(current, memory, status);
      draw_data = false;
    } else if (choice == "TITLE") {
      ask_text("ENTER TITLE FOR IMAGE", "Enter new title", c.title, status);
    } else if (choice == "X-AXIS LABEL") {
      ask_text("ENTER TEXT FOR X-AXIS LABEL", "Enter new X-axis label", c.xlabel, status);
    } else if (choice == "Y-AXIS LABEL") {
      ask_text("ENTER TEXT FOR Y-AXIS LABEL", "Enter new Y-axis label", c.ylabel, status);
    } else if (choice == "Z-AXIS LABEL") {
      ask_text("ENTER TEXT FOR Z-AXIS LABEL", "Enter new Z-axis label", c.zlabel, status);
    } else if (choice == "Z-SCALING") {
      vso_gui_zscale(false, false, x, y, current, memory, status);
      draw_data = false;
    } else if (choice == "ASPECT RATIO") {
      bool square = true;
      gs_inq_iaspect(square, status);
      bool answer = square;
      const std::string help[] = {
          "Enter  \"YES\"  if  you want image display with automatic correct aspect",
          "ratios i.e. the pixels are square. Enter \"NO\" to use all the available",
          "display region.  This  may  result in non-square pixels,  but  may  be",
          "preferable for very non-square images."};
      const std::string errors[] = {"Enter \"YES\" on \"NO\""};
      gs_inpl(false, false, true, true, "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY", help,
              errors, answer, status);
      if (status == st_good_value && answer != square)
        gs_set_iaspect(answer, status);
      else
        draw_data = false;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
}
