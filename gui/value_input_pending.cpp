// PENDING: the GUI value boxes are not built yet; while input comes from a
// macro or the command stream the answer is taken from the input line,
// otherwise the question keeps its default answer.
#include "gui/value_input.h"

#include "services/io_state.h"
#include "services/prompts.h"
#include "services/status.h"

void gs_inpl(bool range_check, bool lower, bool upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, bool& value, int& status) {
  if (st_bad("Subroutine GS_INPL V0.5", status)) return;
  if (io_dbdb.inmacro)
    io_inpl(range_check, lower, upper, show_default, prompt, help, errors, value, status);
}

void gs_inpr(bool range_check, float lower, float upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, float& value, int& status) {
  if (st_bad("Subroutine GS_INPR V0.5", status)) return;
  if (io_dbdb.inmacro)
    io_inpr(range_check, lower, upper, show_default, prompt, help, errors, value, status);
}
