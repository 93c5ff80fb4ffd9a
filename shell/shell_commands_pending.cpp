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

void vso_i2c(int& status) { not_available("VSO_I2C", status); }

void vso_information(int, int, bool, bool, int, int, int, int, int, int, bool, int, int, int, int,
                     int, int, int& status) {
  not_available("VSO_INFORMATION", status);
}

void vso_internalmemory(int, int, bool, std::string&, bool&, int&, int&, int&, int&, int&, int&,
                        float*, float*, float*, float*, int& status) {
  not_available("VSO_INTERNALMEMORY", status);
}

void vso_listvariables(int& status) { not_available("VSO_LISTVARIABLES", status); }

void vso_message(int, int, int, int, int, int, const float*, const float*, const float*,
                 const std::string&, const std::string&, const std::string&, const std::string&,
                 int& status) {
  not_available("VSO_MESSAGE", status);
}

void vso_pixelregion(int, int, int, int, int&, int&, int&, int&, int& status) {
  not_available("VSO_PIXELREGION", status);
}

void vso_question(int, int, int, int, int, int, const float*, const float*, const float*,
                  const std::string&, const std::string&, const std::string&, const std::string&,
                  int& status) {
  not_available("VSO_QUESTION", status);
}

void vso_sequence(std::string&, int& status) { not_available("VSO_SEQUENCE", status); }

void vso_sleep(int& status) { not_available("VSO_SLEEP", status); }

void vso_undefine(int& status) { not_available("VSO_UNDEFINE", status); }

void vso_draw_banner(const std::string&, bool, int& status) {
  not_available("VSO_DRAW_BANNER", status);
}
