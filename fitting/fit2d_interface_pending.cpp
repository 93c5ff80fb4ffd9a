// PENDING: the 2-D fitting interface is not built yet; it writes that it is not available and
// returns.
#include <string>

#include "fitting/fitting_interfaces.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_gui_2dfit(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_GUI_2DFIT V0.0", status)) return;
  io_write("NOTE: This interface is not available yet (VSO_GUI_2DFIT)", status);
}
