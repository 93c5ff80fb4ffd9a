// PENDING: the pager and menu matching are not built yet. These stand-ins
// read no input: menus keep their default choice, and the pager writes the
// text whole.
#include "services/line_input.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/status.h"
#include "services/terminal_output.h"

void io_menu(bool, std::string_view, io_lines, io_lines, io_lines, int, std::string&,
             int& status) {
  st_bad("Subroutine IO_MENU V0.5", status);
}
void io_command(std::string_view, io_lines, int, int& match_code, std::string&, int& status) {
  if (st_bad("Subroutine IO_COMMAND V0.4", status)) return;
  match_code = 0;
}
void io_text(io_lines lines, int& status) {
  if (st_bad("Subroutine IO_TEXT V0.5", status)) return;
  for (const std::string& line : lines) io_write(line, status);
}
