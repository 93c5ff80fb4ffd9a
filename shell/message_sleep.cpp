// "MESSAGE" shows a text of up to 100 lines (in the graphics window when it
// is open, else on the terminal); "SLEEP" pauses a macro.
#include <string>
#include <vector>

#include "gui/graphics_open.h"
#include "graphics/workstations.h"
#include "gui/message_boxes.h"
#include "services/memory.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/macro_text.h"
#include "shell/shell_commands.h"
#include "shell/shell_kept.h"

namespace {
constexpr int max_message_lines = 100;
}

void vso_message(VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_MESSAGE V0.3", status)) return;
  io_write("INFO: Enter message text or user escape (\\\\) to exit", status);
  // These lines go into the macro around the text, so the recorded text stands between a heading
  // and an end line.
  vso_record_macro_line("%!*\\");
  vso_record_macro_line("%!*\\ Message text (up to 100 lines)");
  std::vector<std::string> lines;
  vso_read_text_lines(max_message_lines, "Enter user help text", lines, status);
  vso_record_macro_line("%!*\\");
  vso_record_macro_line("%!*\\ End of message text");
  vso_record_macro_line("%!*\\");
  // The window takes the whole list in one call and is then updated, while the terminal gets one
  // write per line; an empty list writes nothing there.
  if (dg_x11_open()) {
    gs_fprompt(lines, status);
    gs_update(status);
  } else {
    for (const std::string& line : lines) io_write(line, status);
  }
}

void vso_sleep(int& status) {
  if (st_bad("Subroutine VSO_SLEEP V0.2", status)) return;
  // A reference into the kept state, so the value entered now is the default offered by the next
  // "SLEEP".
  float& seconds = vso_shell_kept().sleep_seconds;
  const std::string help[1] = {"Enter number of seconds to pause"};
  const std::string error[1] = {"Enter a value within the given range"};
  io_inpr(true, 0.0f, 1000.0f, true, "LENGTH OF PAUSE (seconds)", help, error, seconds, status);
  // Without this return an escaped prompt would go on to pause for the kept value.
  if (status != st_good_value) return;
  // Zero lies within the accepted range and means no pause.
  if (seconds > 0.0f) io_sleep(seconds, status);
}
