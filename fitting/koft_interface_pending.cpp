// PENDING: the multiple 1-D fitting interface is not built yet; it writes that it is not
// available and returns.
#include <span>
#include <string>

#include "fitting/fitting_interfaces.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_gui_koft(std::string&, VsoDataSet&, VsoDataSet&, int&, int&, int&, std::span<int>,
                  std::span<int>, std::span<std::string>, int& status) {
  if (st_bad("Subroutine VSO_GUI_KOFT V0.0", status)) return;
  io_write("NOTE: This interface is not available yet (VSO_GUI_KOFT)", status);
}
