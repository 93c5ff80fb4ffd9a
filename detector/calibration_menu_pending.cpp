// PENDING: the detector calibration sub-menu is not built yet; it writes that it is not available
// and leaves the status good.
#include "detector/calibration_menu.h"

#include <string>
#include <string_view>

#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_calibration(bool, bool, std::string&, int, int, int&, int&, float*, float*, float*, float*,
                     int&, int&, int&, int&, std::string&, std::string&, std::string&, std::string&,
                     float&, float&, int&, int&, float*, float*, float*, float*, int&, int&, int&,
                     int&, std::string&, std::string&, std::string&, std::string&, bool&, float&,
                     float&, int& status) {
  not_available("VSO_CALIBRATION", status);
}
