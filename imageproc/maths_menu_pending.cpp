// PENDING: the MATHS sub-menu is not built yet; it writes that it is not
// available and changes nothing.
#include "imageproc/maths_menu.h"

#include "services/status.h"
#include "services/terminal_output.h"

void vso_gui_maths(VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_GUI_MATHS V0.0", status)) return;
  io_write("NOTE: This menu is not available yet (VSO_GUI_MATHS)", status);
}
