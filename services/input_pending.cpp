// PENDING: line input, the line editor, prompts, the pager and menu matching
// are not built yet. These stand-ins read no input: prompts keep their
// defaults, menus their default choice, and the pager writes the text whole.
#include "services/line_input.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

void io_read(int, io_lines, int& status) { if (st_bad("Subroutine IO_READ V0.12", status)) return; }
void io_input_token(bool, int, io_lines, int& end_position, std::string& token, int& status) {
  if (st_bad("Subroutine IO_INPUT_TOKEN V0.5", status)) return;
  end_position = 0;
  token.clear();
}
void io_input_line(bool, int, io_lines, int& length, std::string& line, int& status) {
  if (st_bad("Subroutine IO_INPUT_LINE V0.4", status)) return;
  length = 0;
  line.clear();
}
void io_outprompt(bool, bool, bool, std::string_view prompt, std::string_view, std::string_view,
                  int, int& num_lines, std::string lines[3], int& status) {
  if (st_bad("Subroutine IO_OUTPROMPT V0.2", status)) return;
  num_lines = 1;
  lines[0] = std::string(prompt) + ":";
}
std::string io_input_key(int& count, int& status) {
  count = 0;
  st_bad("Function IO_INPUT_KEY V0.2", status);
  return {};
}
int io_start(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t') return static_cast<int>(i) + 1;
  return -1;
}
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
