// PENDING: raster mode is not built yet (nothing turns it on); these
// stand-ins only keep the kernel's diversion in place and draw nothing.
#include "graphics/raster.h"

#include "services/status.h"

void dg_ras_pl(int, const float*, const float*, int, int, std::uint8_t*, int& status) {
  st_bad("Function DG_RAS_PL V0.4", status);
}

void dg_ras_fa(int, const float*, const float*, int, int, std::uint8_t*, int& status) {
  st_bad("Subroutine DG_RAS_FA V0.4", status);
}
