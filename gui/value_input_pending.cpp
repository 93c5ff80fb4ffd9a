// PENDING: the GUI value boxes are not drawn yet; each question is put as
// its terminal prompt, which reads the answer from a running macro or the
// command stream, else from the terminal.
#include "gui/value_input.h"

#include "services/prompts.h"
#include "services/status.h"

void gs_inpl(bool range_check, bool lower, bool upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, bool& value, int& status) {
  if (st_bad("Subroutine GS_INPL V0.5", status)) return;
  io_inpl(range_check, lower, upper, show_default, prompt, help, errors, value, status);
}

void gs_inpi(bool range_check, int lower, int upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, int& value, int& status) {
  if (st_bad("Subroutine GS_INPI V0.5", status)) return;
  io_inpi(range_check, lower, upper, show_default, prompt, help, errors, value, status);
}

void gs_inpr(bool range_check, float lower, float upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, float& value, int& status) {
  if (st_bad("Subroutine GS_INPR V0.5", status)) return;
  io_inpr(range_check, lower, upper, show_default, prompt, help, errors, value, status);
}

void gs_inps(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             int& length, std::string& value, int& status) {
  if (st_bad("Subroutine GS_INPS V0.5", status)) return;
  io_inps(show_default, prompt, help, errors, mode, length, value, status);
}

void gs_inpc(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             std::string& value, int& status) {
  if (st_bad("Subroutine GS_INPC V0.5", status)) return;
  io_inpc(show_default, prompt, help, errors, mode, value, status);
}
