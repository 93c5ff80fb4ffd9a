// PENDING: menu matching is not built yet. These stand-ins read no input:
// menus keep their default choice.
#include "services/line_input.h"
#include "services/menu_choice.h"
#include "services/status.h"

void io_menu(bool, std::string_view, io_lines, io_lines, io_lines, int, std::string&,
             int& status) {
  st_bad("Subroutine IO_MENU V0.5", status);
}
void io_command(std::string_view, io_lines, int, int& match_code, std::string&, int& status) {
  if (st_bad("Subroutine IO_COMMAND V0.4", status)) return;
  match_code = 0;
}
