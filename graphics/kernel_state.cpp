/*
 * Holds the single process-wide instances of the graphics kernel's state blocks, plus a guard that
 * tests the open flag and, when it is not set, prints the caller's message.
 */
#include "graphics/kernel_state.h"

#include "services/status.h"
#include "services/terminal_output.h"

DgDbSystem dg_db_system;
DgDbOpenwk dg_db_openwk;
DgDbTransform dg_db_transform;
DgDbUnity dg_db_unity;
DgDbColours dg_db_colours;
DgDbTextatts dg_db_textatts;
DgDbRastermode dg_db_rastermode;
std::uint8_t dg_db_brastermode = 0;
std::uint8_t* dg_db_prastermode = nullptr;
int dg_db_resolution = 0;

void dg_say(const char* line) {
  int status = st_good_value;
  io_write(line, status);
}

bool dg_system_open(const char* message) {
  if (dg_db_system.open == 1) return true;
  dg_say(message);
  return false;
}
