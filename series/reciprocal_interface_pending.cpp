// PENDING: the reciprocal space mapping interface is not built yet; it writes that it is not available and returns.
#include <string>
#include <string_view>

#include "series/series_interfaces.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_gui_reciprocal(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_GUI_RECIPROCAL V0.0", status)) return;
  io_write("NOTE: This interface is not available yet (VSO_GUI_RECIPROCAL)", status);
}
