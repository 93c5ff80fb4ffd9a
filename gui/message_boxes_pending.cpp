// PENDING: the region input by clicks is not built yet; it writes that it is
// not available.
#include "gui/message_boxes.h"

#include "services/status.h"
#include "services/terminal_output.h"

void gs_inp_2dregion(int, int, const float*, int, int, const float*, int&, int&, int&, int&,
                     int& status) {
  if (st_bad("Subroutine GS_INP_2DREGION V0.3", status)) return;
  io_write("NOTE: This command is not available yet (GS_INP_2DREGION)", status);
}
