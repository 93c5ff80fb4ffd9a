// PENDING: random noise is not built yet; the region is left as it is and a
// line says so.
#include "maths/random_noise.h"

#include "services/status.h"
#include "services/terminal_output.h"

void ma_2dpoisson(int, int, int, int, int, int, float, float*, int& status) {
  if (st_bad("Subroutine MA_2DPOISSON V0.1", status)) return;
  io_write("NOTE: This command is not available yet (MA_2DPOISSON)", status);
}
