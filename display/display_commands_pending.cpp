// PENDING: the display interaction subsystem is not built yet. Each command
// writes that it is not available and leaves the status good.
#include <string>
#include <string_view>

#include "display/display_commands.h"
#include "gui/graphics_open.h"
#include "plot/graphs.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_3dsurface(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_3DSURFACE", status);
}

void vso_display(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_DISPLAY", status);
}

void vso_gstatistics(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_GSTATISTICS", status);
}
