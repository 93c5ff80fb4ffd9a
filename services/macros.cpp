#include "services/macros.h"

#include "services/io_state.h"
#include "services/status.h"
#include "services/text_files.h"

// PENDING: macro recording and replay (DO loops, %SLEEP, opening a macro)
// are not built yet; no macro is ever opened, so these only read plain lines
// from the unit and close it.
void io_read_macro(int unit, std::string& line, int& status) {
  if (st_bad("Subroutine IO_READ_MACRO V0.6", status)) return;
  ++io_dbdb.macro_line;
  io_read_file(unit, line, status);
}

void io_close_inmacro(int& status) {
  if (st_bad("Subroutine IO_CLOSE_INMACRO V0.3", status)) return;
  if (!io_dbdb.inmacro) return;
  io_close_unit(io_unit_inmacro);
  io_dbdb.inmacro = false;
}

void io_inq_inmacro(bool& inmacro, int& status) {
  if (st_bad("Subroutine IO_INQ_INMACRO V0.1", status)) return;
  inmacro = io_dbdb.inmacro;
}
