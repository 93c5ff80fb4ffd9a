// The output region's pixel limits as the transform forms ask them.
#pragma once

#include <array>

#include "gui/form_rows.h"

// X-START, Y-START, X-END and Y-END OUT, from the whole array by default.
inline std::array<GsFormRow, 4> vso_output_region_rows(int xmaxdat, int ymaxdat) {
  return {
      gs_integer_row("X-START OUT", "STARTING PIXEL OF OUTPUT REGION (X)",
                     "Minimum pixel of output region (horizontally)", true, 1, xmaxdat, 1),
      gs_integer_row("Y-START OUT", "STARTING PIXEL OF OUTPUT REGION (Y)",
                     "Minimum pixel of output region (vertically)", true, 1, ymaxdat, 1),
      gs_integer_row("X-END OUT", "END PIXEL OF OUTPUT REGION (X)",
                     "Maximum pixel of output region (horizontally)", true, 1, xmaxdat, xmaxdat),
      gs_integer_row("Y-END OUT", "END PIXEL OF OUTPUT REGION (Y)",
                     "Maximum pixel of output region (vertically)", true, 1, ymaxdat, ymaxdat),
  };
}
