// PENDING: prompts, the pager and menu matching are not built yet. These
// stand-ins read no input: prompts keep their defaults, menus their default
// choice, and the pager writes the text whole.
#include "services/line_input.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

void io_inpi(bool, int, int, bool, std::string_view, io_lines, io_lines, int&, int& status) {
  st_bad("Subroutine IO_INPI V0.6", status);
}
void io_inpr(bool, float, float, bool, std::string_view, io_lines, io_lines, float&, int& status) {
  st_bad("Subroutine IO_INPR V0.6", status);
}
void io_inpd(bool, double, double, bool, std::string_view, io_lines, io_lines, double&,
             int& status) {
  st_bad("Subroutine IO_INPD V0.6", status);
}
void io_inpl(bool, bool, bool, bool, std::string_view, io_lines, io_lines, bool&, int& status) {
  st_bad("Subroutine IO_INPL V0.6", status);
}
void io_inps(bool, std::string_view, io_lines, io_lines, int, int& length, std::string& value,
             int& status) {
  if (st_bad("Subroutine IO_INPS V0.6", status)) return;
  length = static_cast<int>(value.size());
}
void io_inpc(bool, std::string_view, io_lines, io_lines, int, std::string&, int& status) {
  st_bad("Subroutine IO_INPC V0.6", status);
}
void io_inptoken(bool, std::string_view, io_lines, io_lines, int, std::string&, int& status) {
  st_bad("Subroutine IO_INPTOKEN V0.3", status);
}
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
