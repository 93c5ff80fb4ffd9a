// "DRAW CAKE": the outline of the cake region, as the settings keys hold it,
// over whatever the graphics show.
#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry_commands.h"
#include "diffraction/integration/cake_region.h"
#include "graphics/kernel_state.h"
#include "gui/graphics_open.h"
#include "services/geometry_record.h"
#include "services/settings_store.h"
#include "services/status.h"

void vso_draw_cake_cmd(VsoDataSet& current, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_DRAW_CAKE_CMD V0.2", status)) return;
  // Kept from one command to the next: a key that is not set leaves the
  // value the previous command drew with.
  VsoDiffractionKept::DrawCake& kept = vso_diffraction_kept().draw_cake;
  float &start_azimuth = kept.start_azimuth, &end_azimuth = kept.end_azimuth;
  float &inner_limit = kept.inner_limit, &outer_limit = kept.outer_limit;
  int result = 0;
  io_inq_rkeyvalue("CAKE_START_AZIMUTH", start_azimuth, result, status);
  io_inq_rkeyvalue("CAKE_END_AZIMUTH", end_azimuth, result, status);
  io_inq_rkeyvalue("CAKE_INNER_LIMIT", inner_limit, result, status);
  io_inq_rkeyvalue("CAKE_OUTER_LIMIT", outer_limit, result, status);
  VsoGeometry& geometry = kept.geometry;
  vso_geometry_load(geometry, status);
  // With the graphics off there is nothing to draw over.
  if (dg_db_system.open != dg_state_open) return;
  vso_draw_cake(false, current.x_pixel_size, current.y_pixel_size, geometry.x_beam,
                geometry.y_beam, start_azimuth, end_azimuth, inner_limit, outer_limit, status);
  gs_update(status);
}
