#include "shell/main_program.h"

#include "services/status.h"
#include "services/terminal_output.h"

// PENDING: start-up and shut-down are not built yet; only the status reset
// and the report run.
int venso(int, char**) {
  int status = st_good_value;
  st_def_system(status);
  io_write("INFO: BYE: VENSO V00.001 exited by user command", status);
  st_out(status);
  return 0;
}
