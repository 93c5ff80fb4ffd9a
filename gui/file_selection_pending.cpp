// PENDING: the file selection tool is not drawn yet; the name is asked as a
// line of text (from a running macro, the command stream or the terminal),
// with the title lines as its prompt and the starting name as its default.
// "<CANCEL>", the form a recorded cancel takes, or an escape cancels.
#include "gui/file_selection.h"

#include "services/prompts.h"
#include "services/status.h"
#include "services/tokens.h"

void gs_fileselection(io_lines title, io_lines help, int, int, int& result,
                      std::string& file_name, int& status) {
  if (st_bad("Subroutine GS_FILESELECTION V0.9", status)) return;
  std::string prompt;
  for (const std::string& line : title) {
    const std::string_view used = used_part(line);
    if (used.empty()) continue;
    if (!prompt.empty()) prompt += ' ';
    prompt += used;
  }
  if (prompt.empty()) prompt = "FILE NAME";
  static const std::string no_help[1] = {" "};
  const std::string error[1] = {"Enter a file name"};
  std::string name = file_name;
  io_inpc(slen(name) > 0, prompt, help.empty() ? io_lines(no_help) : help, error, 1, name,
          status);
  if (status == st_escape_value || name.starts_with("<CANCEL>")) {
    if (status == st_escape_value) st_def_system(status);
    result = 1;
    return;
  }
  if (status != st_good_value) return;
  file_name = name;
  result = 0;
}
