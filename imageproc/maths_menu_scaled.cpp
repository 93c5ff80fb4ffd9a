// SCALED SUB: the difference data - f * memory is formed in a work array
// the size of the region and shown while f is stepped; only "O.K." writes
// it into the data.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "display/options.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/command_support.h"
#include "imageproc/maths_menu.h"
#include "maths/region_arithmetic.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The factor of the run; the key, when it exists, replaces it on entry.
float scale_factor = 1.0f;

const char* const scaled_items[12][2] = {
    {"O.K.", "O.K.: Apply current scaled subtraction to data"},
    {"CANCEL", "CANCEL: Cncel operation with no subtraction"},
    {"FACTOR", "FACTOR: Enter new scale factor manually"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
    {"?", "?: This help text on the available menu choices"},
    {"INCREASE 1%", "INCREASE 1%: Increase scale factor applied to subtracted image"},
    {"INCREASE 10%", "INCREASE 10%: Increase scale factor applied to subtracted image"},
    {"INCREASE 50%", "INCREASE 50%: Increase scale factor applied to subtracted image"},
    {"HELP", "HELP: Help text on using this graphical menu"},
    {"DECREASE 1%", "DECREASE 1%: Decrease scale factor applied to subtracted image"},
    {"DECREASE 9%", "DECREASE 9%: Decrease scale factor applied to subtracted image"},
    {"DECREASE 33%", "DECREASE 33%: Decrease scale factor applied to subtracted image"},
};

const std::vector<std::string> scaled_help_text = {
    "",
    "------------------------------------------------",
    "        Interactive Scaled Subtraction Menu",
    "------------------------------------------------",
    "The commands here adjust interactively a scale",
    "factor which is applied to the \"memory\" array",
    "before it is subtracted element by element from",
    "the main (displayed) data array.",
    "",
    "COMMANDS",
    "--------",
    "",
    "\"O.K\": Apply the subtraction with the present",
    "scale factor to the data and leave the menu.",
    "",
    "\"CANCEL\": Leave the menu; the data is not",
    "changed.",
    "",
    "\"FACTOR\": Enter a new scale factor by hand.",
    "",
    "\"Z-SCALING\": Automatic or user control of the",
    "intensity range of the displayed result.",
    "",
    "\"?\": List the menu choices with a short",
    "description.",
    "",
    "\"INCREASE 1%\": Multiply the scale factor by",
    "1.01.",
    "",
    "\"INCREASE 10%\": Multiply the scale factor by",
    "1.1.",
    "",
    "\"INCREASE 50%\": Multiply the scale factor by",
    "1.5.",
    "",
    "\"HELP\": This help text.",
    "",
    "\"DECREASE 1%\": Divide the scale factor by",
    "1.01; this is the inverse of \"INCREASE 1%\".",
    "",
    "",
    "\"DECREASE 9%\": Divide the scale factor by 1.1;",
    "this is the inverse of \"INCREASE 10%\".",
    "",
    "",
    "\"DECREASE 33%\": Divide the scale factor by",
    "1.5; this is the inverse of \"INCREASE 50%\".",
    "",
    "",
    "",
    "",
    "",
    "",
    "After each change the difference is formed",
    "again and shown, with the scale factor in the",
    "title of the menu.",
    "",
    "",
    "",
    "",
    "",
    "",
    "------------------------------------------------",
    "                END OF HELP TEXT",
    "------------------------------------------------",
    "",
    "",
    "",
};

void ask_factor(float& f, int& status) {
  const std::string help[] = {"Enter the scale factor to be applied to the data in the",
                              "memory prior to the result being subtracted from the data",
                              "in the current (displayed) image"};
  const std::string errors[] = {"Enter value within given range"};
  float answer = f;
  gs_inpr(true, -1.7e38f, 1.7e38f, true, "SCALE FACTOR APPLIED TO MEMORY PRIOR TO SUBTRACTION",
          help, errors, answer, status);
  if (status == st_good_value) f = answer;
}

}  // namespace

void vso_scaledbis(int xmaxdat, int, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   float factor, const float* data, const float* memory, int nx, int,
                   float* out) {
  for (int j = ystrelm; j <= yendelm; ++j) {
    const std::ptrdiff_t row = std::ptrdiff_t(j - 1) * xmaxdat;
    float* target = out + std::ptrdiff_t(j - ystrelm) * nx;
    for (int i = xstrelm; i <= xendelm; ++i)
      target[i - xstrelm] = std::fma(-factor, memory[row + i - 1], data[row + i - 1]);
  }
}

void vso_gui_scaledsubhelp(bool gui, int& status) {
  if (status != st_good_value) return;
  gs_help_message(gui, scaled_help_text, status);
}

void vso_gui_scaledsub(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_SCALEDSUB V0.1";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (c.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  int format = 0;
  gs_inq_windowformat(format, status);
  int result = 0;
  io_inq_rkeyvalue("MATHS_SUB_SCALE_FACTOR", scale_factor, result, status);
  const int nx = c.xendelm - c.xstrelm + 1, ny = c.yendelm - c.ystrelm + 1;
  if (nx < 1 || ny < 1) {
    const std::string failed[] = {"Failed to allocate temporary memory"};
    gs_fwarning(failed, status);
    return;
  }
  std::vector<float> difference(std::size_t(nx) * std::size_t(ny));
  // The difference as a data set of its own, with the axes of the region.
  VsoDataSet shown = c;
  shown.data = difference.data();
  shown.variances = nullptr;
  shown.mask = nullptr;
  shown.x_axis = c.x_axis + (c.xstrelm - 1);
  shown.y_axis = c.y_axis + (c.ystrelm - 1);
  shown.xmaxdat = shown.xnumdat = shown.xendelm = nx;
  shown.ymaxdat = shown.ynumdat = shown.yendelm = ny;
  shown.xstrelm = shown.ystrelm = 1;
  shown.variances_exist = false;
  shown.defined = true;

  std::vector<std::string> items(12), helps(12);
  for (int k = 0; k < 12; ++k) {
    items[std::size_t(k)] = scaled_items[k][0];
    helps[std::size_t(k)] = scaled_items[k][1];
  }
  float& f = scale_factor;
  ask_factor(f, status);
  if (status == st_escape_value) st_def_system(status);
  bool draw_data = true, draw_menu = true, apply = false;
  while (status == st_good_value) {
    if (draw_data) {
      vso_scaledbis(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, f,
                    c.data, memory.data, nx, ny, difference.data());
      vso_draw_region(shown, status);
      draw_menu = true;
    }
    if (draw_menu) {
      const std::string title[] = {"SCALING = " + vso_field_g(f, 14, 7)};
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 24, 14, status);
      else
        gs_set_menulayout(0, 4, 24, 14, status);
      gs_fmenu(title, items, status);
    }
    draw_data = draw_menu = true;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || choice == "null") {
      draw_data = draw_menu = false;
    } else if (input_type == 0) {
      vso_click(x, y, draw_data, draw_menu, shown, memory, status);
    } else if (choice == "O.K.") {
      apply = true;
      break;
    } else if (choice == "CANCEL") {
      break;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "HELP") {
      vso_gui_scaledsubhelp(true, status);
    } else if (choice == "FACTOR") {
      ask_factor(f, status);
    } else if (choice == "INCREASE 1%") {
      f *= 1.01f;
    } else if (choice == "INCREASE 10%") {
      f *= 1.1f;
    } else if (choice == "INCREASE 50%") {
      f *= 1.5f;
    } else if (choice == "DECREASE 1%") {
      f /= 1.01f;
    } else if (choice == "DECREASE 9%") {
      f /= 1.1f;
    } else if (choice == "DECREASE 33%") {
      f /= 1.5f;
    } else if (choice == "Z-SCALING") {
      vso_gui_zscale(false, false, x, y, shown, memory, status);
      draw_data = false;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
  if (!apply || status != st_good_value) return;
  // The difference of the factor now shown.
  vso_scaledbis(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, f, c.data,
                memory.data, nx, ny, difference.data());
  ma_rmove(nx, ny, difference.data(), 1, 1, nx, ny, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
           c.data, status);
  io_set_rkeyvalue("MATHS_SUB_SCALE_FACTOR", f, result, status);
}
