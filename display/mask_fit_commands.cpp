/*
 * Reports on a mask, changes the colour it is shown in, or turns it into an image in the memory
 * arrays. The three functions do not call each other and share just the status convention: a bad
 * status on entry makes them return at once. The statistics cover the active region, whereas the
 * copy covers the whole defined data, and both check the dimensions before they touch an array.
 */
#include "display/mask_fit_commands.h"

#include <string>

#include "display/mask_tools.h"
#include "plot/colours.h"
#include "plot/image_display.h"
#include "services/number_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_maskstats(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const bool* mask, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKSTATS V0.2";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  // Counted in long long because a region of 50000 by 50000 elements has 2500000000, beyond a
  // 32-bit int. The region check has refused reversed limits, so the total is at least 1 and can
  // serve as divisor below.
  const long long total =
      static_cast<long long>(xendelm - xstrelm + 1) * static_cast<long long>(yendelm - ystrelm + 1);
  long long masked = 0;
  for (int j = ystrelm; j <= yendelm; ++j) {
    const bool* m = mask + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
    // m points at the start of the row, so the 1-based columns xstrelm..xendelm become the offsets
    // xstrelm - 1..xendelm - 1.
    for (int i = xstrelm - 1; i < xendelm; ++i) masked += m[i] ? 1 : 0;
  }
  const float percentage = 100.0f * static_cast<float>(masked) / static_cast<float>(total);
  io_write("INFO: Total number of elements in active data region = " + io_integer_field(total, 8),
           status);
  io_write("      Number of masked elements = " + io_integer_field(masked, 8), status);
  io_write("      Number of unmasked elements = " + io_integer_field(total - masked, 8), status);
  // Eleven characters with eight decimals; a region masked whole takes one
  // more for its 100 %, rather than a field of asterisks.
  io_write("      Percentage of masked elements = " + io_fixed_text(percentage, 11, 8), status);
}

void vso_maskcolour(int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKCOLOUR V0.1";
  if (st_bad(position, status)) return;
  int colour = 0;
  // The colour in use is fetched first so that the prompt can offer it as the default.
  gs_inq_maskcolour(colour, status);
  gs_inp_colour("COLOUR FOR MASKED OFF ELEMENTS", true, colour, status);
  // A failed entry keeps the former mask colour.
  if (status != st_good_value) return;
  gs_set_maskcolour(colour, status);
}

void vso_maskmemory(const std::string&, const std::string& xlabel, const std::string& ylabel,
                    const std::string&, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                    const float* x_axis, const float* y_axis, const bool* mask,
                    std::string& memory_title, std::string& memory_xlabel,
                    std::string& memory_ylabel, std::string& memory_zlabel, int& memory_xstrelm,
                    int& memory_ystrelm, int& memory_xendelm, int& memory_yendelm,
                    int& memory_xnumdat, int& memory_ynumdat, float* memory_x_axis,
                    float* memory_y_axis, float* memory_data, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKMEMORY V0.2";
  if (st_bad(position, status)) return;
  // The first fault found is the one reported, and this happens before anything is written, so the
  // memory stays whole on bad dimensions.
  int fault = 0;
  if (xmaxdat < 1)
    fault = vso_bad_xdim;
  else if (ymaxdat < 1)
    fault = vso_bad_ydim;
  else if (xnumdat > xmaxdat)
    fault = vso_bad_xregion;
  else if (ynumdat > ymaxdat)
    fault = vso_bad_yregion;
  if (fault != 0) return st_set(fault, position, status);
  for (int j = 0; j < ynumdat; ++j) {
    // The same row offset serves mask and memory, so the memory array must share the row length
    // xmaxdat. With 3 defined columns out of 10, row 2 starts at offset 10 and offsets 3 to 9 are
    // left untouched.
    const std::size_t row = static_cast<std::size_t>(j) * static_cast<std::size_t>(xmaxdat);
    for (int i = 0; i < xnumdat; ++i) memory_data[row + i] = mask[row + i] ? 1.0f : 0.0f;
  }
  memory_title = "Data Mask";
  memory_xlabel = xlabel;
  memory_ylabel = ylabel;
  memory_zlabel = "(1.0 equals masked element)";
  memory_xstrelm = 1;
  memory_ystrelm = 1;
  memory_xendelm = xnumdat;
  memory_yendelm = ynumdat;
  memory_xnumdat = xnumdat;
  memory_ynumdat = ynumdat;
  for (int i = 0; i < xnumdat; ++i) memory_x_axis[i] = x_axis[i];
  for (int j = 0; j < ynumdat; ++j) memory_y_axis[j] = y_axis[j];
}
