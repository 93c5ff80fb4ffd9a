// PENDING: the file selection tool is not built yet; every selection is
// cancelled (result 1).
#include "gui/file_selection.h"

#include "services/status.h"

void gs_fileselection(io_lines, io_lines, int, int, int& result, std::string&, int& status) {
  if (st_bad("Subroutine GS_FILESELECTION V0.9", status)) return;
  result = 1;
}
