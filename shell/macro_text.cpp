/*
 * Copies a line into the macro being recorded and reads a text line by line until the user escape,
 * recording that escape so a replay ends the text there.
 */
#include "shell/macro_text.h"

#include "graphics/kernel_state.h"
#include "services/io_state.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

void vso_record_macro_line(std::string_view line) {
  if (!io_dbdb.outmacro_open) return;
  int status = st_good_value;
  io_write_file(io_unit_outmacro, line, status);
}

bool vso_read_text_lines(int max_lines, std::string_view help_line,
                         std::vector<std::string>& lines, int& status) {
  lines.clear();
  const std::string help[1] = {std::string(help_line)};
  const std::string error[1] = {"Enter valid character string"};
  // An escape already pending on entry did not end this text: the loop reads nothing, and without
  // this flag a stray escape line would be recorded.
  const bool entered_good = status == st_good_value;
  while (status == st_good_value && static_cast<int>(lines.size()) < max_lines) {
    std::string line;
    io_inpc(false, "TEXT", help, error, 1, line, status);
    if (status == st_good_value) lines.push_back(line);
  }
  const bool escaped = entered_good && status == st_escape_value;
  st_def_system(status);
  if (escaped) vso_record_macro_line("\\\\");
  return escaped;
}

