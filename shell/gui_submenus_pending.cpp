// PENDING: the macros and set-up menus of the GUI are not built yet; each writes that it is not
// available and leaves the status good.
#include "shell/gui_submenus.h"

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

void vso_gui_macros(int& status) { not_available("VSO_GUI_MACROS", status); }

void vso_gui_setup(std::string&, bool&, bool&, bool&, bool&, bool&, int&, int&, int&, int&,
                   std::string&, std::string&, std::string&, std::string&, float&, float&, int&,
                   int&, int&, int&, int&, int&, int&, int&, int&, int&, std::string&, std::string&,
                   std::string&, std::string&, float&, float&, int& status) {
  not_available("VSO_GUI_SETUP", status);
}
