// PENDING: the scrollable message window is not built yet; its lines are
// written on the terminal instead.
#include "gui/messages.h"

#include "services/status.h"
#include "services/terminal_output.h"

void gs_message(io_lines lines, int& status) {
  if (st_bad("Subroutine GS_MESSAGE V0.4", status)) return;
  for (const std::string& line : lines) io_write(line, status);
}
