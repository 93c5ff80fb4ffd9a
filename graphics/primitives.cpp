/*
 * Checks output calls and routes them either to the internal raster or to the workstations. A call
 * leaves at once on a bad status, then tests its point count if it has one. While raster_mode is
 * set, polylines and fill areas are drawn into the raster; otherwise they go to dg_dispatch as a
 * lambda that calls the matching DgDevice entry. Markers, text and clearing have no raster branch
 * and are dispatched in either mode. The two inquiries bypass dg_dispatch.
 */
#include "graphics/primitives.h"

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/raster.h"
#include "graphics/x11/x11_driver.h"

namespace {

// Refuses fewer than `least` points with 130017.
bool enough_points(int n, int least, const char* position, int& status) {
  if (n >= least) return true;
  st_set(dg_bad_xinteger, position, status);
  return false;
}

}  // namespace

void dg_clear(int& status) {
  if (st_bad("Function DG_CLEAR V0.1", status)) return;
  // The raster is not touched, so cells drawn in raster mode survive a clear.
  dg_dispatch(dg_state_active, dg_failed_other, "Function DG_X11_CLEAR V0.1", status,
              [](const DgDevice& d, int& s) { return d.clear(s); });
}

void dg_polyline(int n, const float* x, const float* y, int& status) {
  static constexpr char position[] = "Subroutine DG_POLYLINE V0.2";
  // The status test comes first, so that a count error cannot replace an earlier one.
  if (st_bad(position, status) || !enough_points(n, 2, position, status)) return;
  const DgDbRastermode& r = dg_db_rastermode;
  if (r.raster_mode) {
    dg_ras_pl(n, x, y, r.width, r.height, dg_db_prastermode, status);
    return;
  }
  dg_dispatch(dg_state_active, dg_failed, "Function DG_X11_PL V0.2", status,
              [&](const DgDevice& d, int& s) { return d.polyline(n, x, y, s); });
}

void dg_polymarker(int n, const float* x, const float* y, int& status) {
  static constexpr char position[] = "Function DG_POLYMARKER V0.1";
  if (st_bad(position, status) || !enough_points(n, 1, position, status)) return;
  dg_dispatch(dg_state_active, dg_failed, "Function DG_X11_PM V0.1", status,
              [&](const DgDevice& d, int& s) { return d.polymarker(n, x, y, s); });
}

void dg_fillarea(int n, const float* x, const float* y, int& status) {
  static constexpr char position[] = "Function DG_FILLAREA V0.4";
  // Raster mode is narrower than this test: dg_ras_fa takes 3 to 19 points and sets its own error
  // outside that range.
  if (st_bad(position, status) || !enough_points(n, 2, position, status)) return;
  const DgDbRastermode& r = dg_db_rastermode;
  if (r.raster_mode) {
    dg_ras_fa(n, x, y, r.width, r.height, dg_db_prastermode, status);
    return;
  }
  dg_dispatch(dg_state_active, dg_failed, position, status,
              [&](const DgDevice& d, int& s) { return d.fillarea(n, x, y, s); });
}

void dg_text(float x, float y, std::string_view text, int& status) {
  static constexpr char position[] = "Function DG_TEXT V0.1";
  if (st_bad(position, status)) return;
  dg_dispatch(dg_state_active, dg_failed, position, status,
              [&](const DgDevice& d, int& s) { return d.text(x, y, text, s); });
}

void dg_inq_textwidth(int n, std::string_view text, float& width, int& status) {
  if (st_bad("Function DG_INQ_TEXTWIDTH V0.1", status)) return;
  // With the system closed, width keeps the caller's value and no status is set here.
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_INQ_TEXTWIDTH)")) return;
  dg_x11_textwidth(n, width, text);
}

void dg_inq_textfont(int& font, int& status) {
  if (st_bad("Function DG_INQ_TEXTFONT V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_INQ_TEXTFONT)")) return;
  font = dg_db_textatts.font;
}
