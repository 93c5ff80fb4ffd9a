// PENDING: the fitting commands are not built yet; each writes that it is not available and leaves
// the status good.
#include "fitting/fitting_commands.h"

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

void vso_fit(bool, int, int, int&, int&, std::string&, std::string&, std::string&, std::string&,
             float&, float&, int&, int&, int&, int&, int&, int&, int&, int&, int&, int&,
             std::string&, std::string&, std::string&, std::string&, bool&, float&, float&,
             int& status) {
  not_available("VSO_FIT", status);
}

void vso_surface(int, int, int, int, int, int, const float*, const float*, const float*,
                 const std::string&, const std::string&, const std::string&, const std::string&,
                 bool&, float*, int& status) {
  not_available("VSO_SURFACE", status);
}
