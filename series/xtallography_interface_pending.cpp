// PENDING: the on-line crystallography interface is not built yet; it writes that it is not available and returns.
#include <string>
#include <string_view>

#include "series/series_interfaces.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_gui_xtallography(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_GUI_XTALLOGRAPHY V0.0", status)) return;
  io_write("NOTE: This interface is not available yet (VSO_GUI_XTALLOGRAPHY)", status);
}
