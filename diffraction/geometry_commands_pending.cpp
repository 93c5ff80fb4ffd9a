// PENDING: the diffraction commands are not built yet; each writes that it is not available and
// leaves the status good.
#include <string>
#include <string_view>

#include "diffraction/geometry_commands.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_geometry(bool, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_GEOMETRY", status);
}
