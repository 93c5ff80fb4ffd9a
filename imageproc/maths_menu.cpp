// The MATHS sub-menu: each operation changes the region of the current data
// in place and the next pass shows the result.
#include "imageproc/imageproc_kept.h"
#include "imageproc/maths_menu.h"

#include <cstddef>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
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

const std::string maths_help_text[] = {
    "     Welcome to the VENSO  Mathematical operations menu.", "",
    "The commands here allow you to perform maths operations."};

// Asks on a copy, so that an escaped or failed prompt leaves the kept constant as it was. The
// return value is true only when a new value has been stored; otherwise the status is left for the
// caller's caller to deal with.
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
  // The pointer is tested together with the flag, and first, since the callers go on to read the
  // array as soon as the answer is empty.
  if (!m.defined || m.data == nullptr) return "MEMORY NOT DEFINED";
  // The region is compared with the filled extent of the memory and not with its allocated size. A
  // region ending at x = 512 is refused when the memory holds 500 columns. Only the upper ends are
  // tested, as both arrays count from 1.
  if (c.xendelm > m.xnumdat || c.yendelm > m.ynumdat)
    return "MEMORY DEFINED, BUT NOT IN WHOLE OF ADR";
  return "";
}

bool with_variances(const VsoDataSet& c) { return c.variances_exist && c.variances != nullptr; }

// Looks for an exact zero, of either sign, and stops at the first. The rows of `values` are
// stepped with the row length of the current data, so the array passed in must be laid out the
// same way. An empty region gives false.
bool zero_in_region(const VsoDataSet& c, const float* values) {
  for (int j = c.ystrelm; j <= c.yendelm; ++j) {
    const float* row = values + std::ptrdiff_t(j - 1) * c.xmaxdat;
    for (int i = c.xstrelm; i <= c.xendelm; ++i)
      if (row[i - 1] == 0.0f) return true;
  }
  return false;
}

// The unnamed namespace keeps names such as help, draw and screen private, which is why the scaled
// subtraction can define its own under the same names.
void help(GsPass&, int& status) { gs_message(maths_help_text, status); }

void scalar_add(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  float& add_constant = vso_imageproc_kept().maths_menu.add_constant;
  // A constant of zero is accepted and kept but skips the pass over the data. The variances are
  // left alone because adding the same number everywhere does not change the spread.
  if (ask_constant("ADDITION CONSTANT", "Enter value to add to active data region",
                   add_constant, status) &&
      add_constant != 0.0f)
    ma_rcadd(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, add_constant,
             c.data, status);
}

// Values and variances scaled together (variances by the square).
void scale_region(VsoDataSet& c, float f, int& status) {
  ma_rcmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, f, c.data, status);
  if (with_variances(c))
    ma_rcmult(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, f * f,
              c.variances, status);
}

void scalar_divide(GsPass& p, int& status) {
  float& divide_constant = vso_imageproc_kept().maths_menu.divide_constant;
  if (!ask_constant("DIVISION CONSTANT", "Enter value to divide active data region",
                    divide_constant, status))
    return;
  // The check comes after the answer has been stored and before the reciprocal is formed. The
  // warning does not end the menu.
  if (divide_constant == 0.0f) {
    const std::string zero[] = {"NOT POSSIBLE TO DIVIDE BY ZERO"};
    gs_fwarning(zero, status);
  } else if (divide_constant != 1.0f) {
    // Division goes through the scaling routine with the reciprocal, so the variances follow
    // without code of their own: dividing by 4 scales the values by 0.25 and the variances by
    // 0.0625. A divisor of 1 is skipped as it would change nothing.
    scale_region(p.current, 1.0f / divide_constant, status);
  }
}

void scalar_multiply(GsPass& p, int& status) {
  float& multiply_constant = vso_imageproc_kept().maths_menu.multiply_constant;
  // Zero is let through here, unlike in the division, and scales both the values and the variances
  // by zero.
  if (ask_constant("MULTIPLICATION CONSTANT", "Enter value to multiple active data region",
                   multiply_constant, status))
    scale_region(p.current, multiply_constant, status);
}

// The operations with the memory warn, and do nothing, when it cannot take
// part over the region.
bool memory_refused(GsPass& p, int& status) {
  // Each handler that reads the memory must call this before it touches the memory's arrays, as
  // this is where a null data pointer is caught. True means that the warning has been given and
  // the handler should return.
  const std::string warning = memory_problem(p.current, p.memory);
  if (warning.empty()) return false;
  const std::string lines[] = {warning};
  gs_fwarning(lines, status);
  return true;
}

// Shared body of ADD and SUBTRACT. The memory arrays are passed with the dimensions of the current
// data, so both data sets must have the same row length. Once the values are done, the variances
// are added for either sign, because independent errors accumulate in a difference just as in a
// sum: variances 4 and 9 give 13. Without variances on both sides those of the current data stay
// as they are.
void with_memory(GsPass& p, bool add, int& status) {
  if (memory_refused(p, status)) return;
  VsoDataSet& c = p.current;
  const VsoDataSet& m = p.memory;
  const int xs = c.xstrelm, ys = c.ystrelm, xe = c.xendelm, ye = c.yendelm;
  if (add)
    ma_radd(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, c.xmaxdat, c.ymaxdat, c.data, status);
  else
    ma_rsubtract(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, c.xmaxdat, c.ymaxdat, c.data,
                 status);
  // Variances add in both.
  if (with_variances(c) && m.variances != nullptr)
    ma_radd(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.variances, c.xmaxdat, c.ymaxdat,
            c.variances, status);
}
void add(GsPass& p, int& status) { with_memory(p, true, status); }
void subtract(GsPass& p, int& status) { with_memory(p, false, status); }

void multiply(GsPass& p, int& status) {
  if (memory_refused(p, status)) return;
  VsoDataSet& c = p.current;
  const VsoDataSet& m = p.memory;
  const int xs = c.xstrelm, ys = c.ystrelm, xe = c.xendelm, ye = c.yendelm;
  // The variances have to come before the product. The variance of a product depends on both
  // factors, and the multiplication below replaces one of them in c.data with the result.
  if (with_variances(c) && m.variances != nullptr)
    ma_rvarmult(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, m.variances, c.xmaxdat,
                c.ymaxdat, c.data, c.variances, status);
  ma_rmultiply(c.xmaxdat, c.ymaxdat, xs, ys, xe, ye, m.data, c.xmaxdat, c.ymaxdat, c.data,
               status);
}

// A zero divisor is an input mistake: refused before any value changes,
// and the menu stays.
void divide(GsPass& p, int& status) {
  if (memory_refused(p, status)) return;
  // Must follow the memory check, which guarantees a non-null array that covers the region. The
  // whole region is scanned first, so a zero in its last pixel still leaves all values unchanged.
  if (zero_in_region(p.current, p.memory.data)) {
    const std::string lines[] = {"MEMORY HOLDS ZERO IN THE ADR: NO DIVISION"};
    return gs_fwarning(lines, status);
  }
  vso_divide(p.current, p.memory, status);
}

void scaled_sub(GsPass& p, int& status) {
  // The scaled subtraction relies on its caller to make sure that the memory covers the region,
  // and this test is where that is done.
  if (!memory_refused(p, status)) vso_gui_scaledsub(p.current, p.memory, status);
}
// This and the next four handlers only adapt the commands, which take both data sets and a status,
// to the handler form of the menu table. Any checks on the input are left to the commands.
void logarithm(GsPass& p, int& status) { vso_logarithm(true, p.current, p.memory, status); }
void normalise(GsPass& p, int& status) { vso_normalise(p.current, p.memory, status); }
void statistics(GsPass& p, int& status) { vso_gstatistics(p.current, p.memory, status); }
void threshold(GsPass& p, int& status) { vso_threshold(true, p.current, p.memory, status); }
void power(GsPass& p, int& status) { vso_power(true, p.current, p.memory, status); }

// The data the caller shows: there is always some when the menu is entered.
void draw(GsPass& p, int& status) { vso_draw_plain(p, status); }

// Ties each button to its handler. An operation is added by writing a function that takes a GsPass
// and a status and giving it a row here; the function finds the data in the pass and the constants
// of earlier runs in the kept state.
const GsItem maths_items[] = {
    {"EXIT", "EXIT: Exit VENSO", gs_item_exit, false, true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"HELP", "HELP: Help text on this grphical menu", help, false, false},
    {"SCALAR +", "SCALAR +: Add a constant to all active data region elements", scalar_add,
     false, false},
    {"SCALAR /", "SCALAR /: Divide all ADR elements by a constant", scalar_divide, false, false},
    {"SCALAR *", "SCALAR *: Multiply all ADR elements by a constant", scalar_multiply, false,
     false},
    {"ADD", "ADD: Add memory data to current image throughout ADR", add, false, false},
    {"DIVIDE", "DIVIDE: Divide current image by memory data throughout ADR", divide, false,
     false},
    {"LOG(10)", "LOG(10): Take logarithm, base 10, of data throughout ADR", logarithm, false,
     false},
    {"MULTIPLY", "MULTIPLY: Multiple image by memory data throughout ADR", multiply, false,
     false},
    {"NORMALISE", "NORMALISE: Normalise ADR; divide by maximum value within ADR", normalise,
     false, false},
    {"STATISTICS", "STATISTICS: Integration statistics, average, sigma etc.", statistics, false,
     false},
    {"SUBTRACT", "SUBTRACT: Subtract memory data from current image in ADR", subtract, false,
     false},
    {"THRESHOLD", "THRESHOLD: Set minimum and/or maximum values in ADR", threshold, false,
     false},
    {"X^(n)", "X^(n): Raise elements to a required power", power, false, false},
    {"SCALED SUB", "SCALED SUB: Interactive adjustment of scaled subtraction", scaled_sub, false,
     false},
};

const GsScreen screen{{1, 1, 1, 4, 12, 9}, draw, vso_click_data, false};

}  // namespace

// Entry to the menu. The pass refers to the caller's data sets and the item table, and
// gs_interface runs the handlers on it. They write straight into the current data, so each
// operation builds on the result of the one before, and leaving the menu does not undo anything.
void vso_gui_maths(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_MATHS V0.1";
  if (!vso_dimensions_ok(position, current, status)) return;
  std::string no_file;
  GsPass pass(no_file, current, memory, maths_items);
  gs_interface(screen, pass, status);
}
