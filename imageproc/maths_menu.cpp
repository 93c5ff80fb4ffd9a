// The MATHS sub-menu: each operation changes the region of the current data
// in place and the next pass shows the result.
#include "imageproc/maths_menu.h"

#include <cstddef>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/display_tools.h"
#include "display/options.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/image_commands.h"
#include "maths/region_arithmetic.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

const char* const maths_items[16][2] = {
    {"EXIT", "EXIT: Exit VENSO"},
    {"?", "?: This help on the menu choices"},
    {"HELP", "HELP: Help text on this grphical menu"},
    {"SCALAR +", "SCALAR +: Add a constant to all active data region elements"},
    {"SCALAR /", "SCALAR /: Divide all ADR elements by a constant"},
    {"SCALAR *", "SCALAR *: Multiply all ADR elements by a constant"},
    {"ADD", "ADD: Add memory data to current image throughout ADR"},
    {"DIVIDE", "DIVIDE: Divide current image by memory data throughout ADR"},
    {"LOG(10)", "LOG(10): Take logarithm, base 10, of data throughout ADR"},
    {"MULTIPLY", "MULTIPLY: Multiple image by memory data throughout ADR"},
    {"NORMALISE", "NORMALISE: Normalise ADR; divide by maximum value within ADR"},
    {"STATISTICS", "STATISTICS: Integration statistics, average, sigma etc."},
    {"SUBTRACT", "SUBTRACT: Subtract memory data from current image in ADR"},
    {"THRESHOLD", "THRESHOLD: Set minimum and/or maximum values in ADR"},
    {"X^(n)", "X^(n): Raise elements to a required power"},
    {"SCALED SUB", "SCALED SUB: Interactive adjustment of scaled subtraction"},
};

const std::string maths_help_text[] = {
    "     Welcome to the VENSO  Mathematical operations menu.", "",
    "The commands here allow you to perform maths operations."};

// Scalar defaults, kept for the run.
float add_constant = 1.0f;
float divide_constant = 0.5f;
float multiply_constant = 2.0f;

bool ask_constant(const char* prompt, const char* help, float& value, int& status) {
  const std::string helps[] = {help};
  const std::string errors[] = {"Enter real number"};
  float answer = value;
  gs_inpr(false, 0.0f, 0.0f, true, prompt, helps, errors, answer, status);
  if (status != st_good_value) return false;
  value = answer;
  return true;
}

// The warning line when the memory cannot take part over the region, else
// empty.
std::string memory_problem(const VsoDataSet& c, const VsoDataSet& m) {
  if (!m.defined || m.data == nullptr) return "MEMORY NOT DEFINED";
  if (c.xendelm > m.xnumdat || c.yendelm > m.ynumdat)
    return "MEMORY DEFINED, BUT NOT IN WHOLE OF ADR";
  return "";
}

bool with_variances(const VsoDataSet& c) { return c.variances_exist && c.variances != nullptr; }

bool zero_in_region(const VsoDataSet& c, const float* values) {
  for (int j = c.ystrelm; j <= c.yendelm; ++j) {
    const float* row = values + std::ptrdiff_t(j - 1) * c.xmaxdat;
    for (int i = c.xstrelm; i <= c.xendelm; ++i)
      if (row[i - 1] == 0.0f) return true;
  }
  return false;
}

}  // namespace

void vso_gui_maths(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_MATHS V0.1";
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  std::vector<std::string> items(16), helps(16);
  for (int k = 0; k < 16; ++k) {
    items[std::size_t(k)] = maths_items[k][0];
    helps[std::size_t(k)] = maths_items[k][1];
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  bool draw_data = false, draw_menu = true;
  bool carry_on = true;
  while (carry_on && status == st_good_value) {
    VsoDataSet& c = current;
    const VsoDataSet& m = memory;
    if (draw_data) {
      vso_draw_region(c, status);
      draw_menu = true;
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 12, 9, status);
      else
        gs_set_menulayout(1, 4, 12, 9, status);
      gs_fmenu({}, items, status);
    }
    draw_data = true;
    draw_menu = true;
    std::string warning;
    int input_type = 0;
    std::string choice = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    const int xs = c.xstrelm, ys = c.ystrelm, xe = c.xendelm, ye = c.yendelm;
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || choice == "null") {
      draw_data = draw_menu = false;
    } else if (input_type == 0) {
      if (c.defined) vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (choice == "EXIT") {
      draw_data = draw_menu = false;
      carry_on = false;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "HELP") {
      gs_message(maths_help_text, status);
    } else if (choice == "SCALAR +") {
      if (ask_constant("ADDITION CONSTANT", "Enter value to add to active data region",
                       add_constant, status) &&
          add_constant != 0.0f)
        ma_rcadd(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, add_constant, c.data, status);
    } else if (choice == "SCALAR /") {
      if (ask_constant("DIVISION CONSTANT", "Enter value to divide active data region",
                       divide_constant, status)) {
        if (divide_constant == 0.0f) {
          const std::string zero[] = {"NOT POSSIBLE TO DIVIDE BY ZERO"};
          gs_fwarning(zero, status);
        } else if (divide_constant != 1.0f) {
          const float r = 1.0f / divide_constant;
          ma_rcmult(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, r, c.data, status);
          if (with_variances(c))
            ma_rcmult(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, r * r, c.variances, status);
        }
      }
    } else if (choice == "SCALAR *") {
      if (ask_constant("MULTIPLICATION CONSTANT", "Enter value to multiple active data region",
                       multiply_constant, status)) {
        const float f = multiply_constant;
        ma_rcmult(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, f, c.data, status);
        if (with_variances(c))
          ma_rcmult(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, f * f, c.variances, status);
      }
    } else if (choice == "ADD" || choice == "SUBTRACT" || choice == "MULTIPLY" ||
               choice == "DIVIDE" || choice == "SCALED SUB") {
      warning = memory_problem(c, m);
      const bool memory_variances = with_variances(c) && m.variances != nullptr;
      if (!warning.empty()) {
        // Nothing is done.
      } else if (choice == "ADD") {
        ma_radd(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, c.xmaxdat, c.ymaxdat, c.data,
                status);
        if (memory_variances)
          ma_radd(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.variances, c.xmaxdat, c.ymaxdat,
                  c.variances, status);
      } else if (choice == "SUBTRACT") {
        ma_rsubtract(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, c.xmaxdat, c.ymaxdat, c.data,
                     status);
        if (memory_variances)
          ma_radd(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.variances, c.xmaxdat, c.ymaxdat,
                  c.variances, status);
      } else if (choice == "MULTIPLY") {
        if (memory_variances)
          ma_rvarmult(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, m.variances, c.xmaxdat,
                      c.ymaxdat, c.data, c.variances, status);
        ma_rmultiply(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, c.xmaxdat, c.ymaxdat,
                     c.data, status);
      } else if (choice == "DIVIDE") {
        // A zero divisor is an input mistake: refused before any value
        // changes, and the menu stays.
        if (zero_in_region(c, m.data))
          warning = "MEMORY HOLDS ZERO IN THE ADR: NO DIVISION";
        else
          vso_divide(current, memory, status);
      } else {
        vso_gui_scaledsub(current, memory, status);
      }
    } else if (choice == "LOG(10)") {
      vso_logarithm(true, current, memory, status);
    } else if (choice == "NORMALISE") {
      vso_normalise(current, memory, status);
    } else if (choice == "STATISTICS") {
      vso_gstatistics(current, memory, status);
    } else if (choice == "THRESHOLD") {
      vso_threshold(true, current, memory, status);
    } else if (choice == "X^(n)") {
      vso_power(true, current, memory, status);
    }
    if (!warning.empty()) {
      const std::string lines[] = {warning};
      gs_fwarning(lines, status);
      draw_menu = true;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
}
