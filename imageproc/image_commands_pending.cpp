// PENDING: the image processing commands not built yet. Each writes that it
// is not available and leaves the status good; the handlers with a result
// code report that no result was produced.
#include <string>
#include <string_view>

#include "imageproc/image_commands.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_powderring(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_POWDERRING", status);
}

void vso_difpattern(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_DIFPATTERN", status);
}
