// PENDING: the GUI macro and log helpers are not built yet. Recording,
// replay and the log start at once with the name given (no confirmation box
// or file selection); the help text writes that it is not available.
#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/gui_macro_helpers.h"

void vso_gui_macroshelp(bool, int& status) {
  if (st_bad("Subroutine VSO_GUI_MACROSHELP V0.0", status)) return;
  io_write("NOTE: This command is not available yet (VSO_GUI_MACROSHELP)", status);
}

void vso_open_outmacro(std::string& file_name, int& status) {
  if (st_bad("Subroutine VSO_OPEN_OUTMACRO V0.0", status)) return;
  io_open_outmacro(true, false, file_name, status);
}

void vso_open_log(int& status) {
  if (st_bad("Subroutine VSO_OPEN_LOG V0.0", status)) return;
  std::string file_name = "venso.log";
  io_open_logfile(false, file_name, status);
}

void vso_open_inmacro(std::string& file_name, int& status) {
  if (st_bad("Subroutine VSO_OPEN_INMACRO V0.0", status)) return;
  io_open_inmacro(false, file_name, status);
}
