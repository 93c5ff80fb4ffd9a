// PENDING: these shell commands are not built yet. Each writes that it is not
// available and leaves the status good.
#include "shell/shell_commands.h"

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

void vso_help(bool, int& status) { not_available("VSO_HELP", status); }

void vso_draw_banner(const std::string&, bool, int& status) {
  not_available("VSO_DRAW_BANNER", status);
}
