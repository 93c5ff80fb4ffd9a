// PENDING: COMPOSITE is not built yet; it writes that it is not
// available and changes nothing.
#include "series/series_commands.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_composite(VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_COMPOSITE V0.0", status)) return;
  io_write("NOTE: This command is not available yet (COMPOSITE)", status);
}
