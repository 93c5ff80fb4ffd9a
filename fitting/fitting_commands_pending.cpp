// PENDING: the spline surface interpolation is not built yet; it writes that
// it is not available and leaves the status good.
#include <string>
#include <string_view>

#include "fitting/fitting_commands.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_surface(VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_SURFACE V0.0", status)) return;
  io_write("NOTE: This command is not available yet (VSO_SURFACE)", status);
}
