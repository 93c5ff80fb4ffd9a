// PENDING: the GUI toolkit is not built yet. Boxed texts (page-wide ones too)
// are not drawn, and
// the region input writes that it is not available.
#include "gui/message_boxes.h"

#include "services/status.h"
#include "services/terminal_output.h"

void gs_prompt(bool, io_lines, float, float, float, float, int& status) {
  st_bad("Subroutine GS_PROMPT V0.5", status);
}

void gs_fprompt(io_lines, int& status) { st_bad("Subroutine GS_FPROMPT V0.2", status); }

void gs_inp_2dregion(int, int, const float*, int, int, const float*, int&, int&, int&, int&,
                     int& status) {
  if (st_bad("Subroutine GS_INP_2DREGION V0.3", status)) return;
  io_write("NOTE: This command is not available yet (GS_INP_2DREGION)", status);
}

void gs_pprompt(io_lines, int& status) { st_bad("Subroutine GS_PPROMPT V0.2", status); }
