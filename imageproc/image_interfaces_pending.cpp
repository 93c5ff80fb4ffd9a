// PENDING: the image processing interface is not built yet; it writes that it is not available
// and returns.
#include <string>
#include <string_view>

#include "imageproc/image_interfaces.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This interface is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_gui_ip(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_GUI_IP", status);
}
