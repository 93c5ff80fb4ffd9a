// PENDING: painting 3-D image regions into the raster is not built yet (and
// raster mode, which it needs, is never on); this stand-in paints nothing.
#include "graphics/raster.h"

#include "services/status.h"

void dg_ras_3dmimage(bool, float, float, float, float, float, float, float, float, float, float,
                     int, int, int, int, int, int, const float*, const bool*, int, int, int,
                     std::uint8_t*, int& status) {
  st_bad("Subroutine DG_RAS_3DMIMAGE V0.4", status);
}
