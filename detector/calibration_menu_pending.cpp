// PENDING: the detector calibration sub-menu is not built yet; it writes that it is not available
// and leaves the status good.
#include <string>
#include <string_view>

#include "detector/calibration_menu.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_calibration(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_CALIBRATION", status);
}
