/*
 * Keeps the linear mapping between a data window and a viewport on the page, in one shared record
 * that the setters write and the conversions and inquiries read. A new window or viewport is
 * checked, stored, turned into matching raster scales and then sent to the open workstations, in
 * that order. The unity transform is built from the same setters and inquiries, and puts the
 * earlier rectangles back on a second call. Clip limits sit in the same record but are handed out
 * by a separate switch to active workstations.
 */
#include "graphics/transform.h"

#include <cstdio>
#include <string_view>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int dg_x_order = dg_bad_xrelation;
constexpr int dg_y_order = dg_bad_yrelation;

// The raster keeps the same mapping times its size S: a point maps to the
// cell S times its page coordinate.
void update_raster_scales() {
  const DgDbTransform& t = dg_db_transform;
  DgDbRastermode& r = dg_db_rastermode;
  // Example along x: size 1000, viewport 0.1 to 0.9 and window 0 to 10 give scale 80 and offset
  // 100, so x = 5 lands at 500, which is 1000 times its page coordinate 0.5.
  const float size = static_cast<float>(r.size);
  r.x_scale = size * (t.vx2 - t.vx1) / (t.wx2 - t.wx1);
  r.y_scale = size * (t.vy2 - t.vy1) / (t.wy2 - t.wy1);
  r.x_offset = size * t.vx1 - t.wx1 * r.x_scale;
  r.y_offset = size * t.vy1 - t.wy1 * r.y_scale;
}

// Stores a window or viewport and passes both to every open workstation.
void set_transform(float& x1, float& y1, float& x2, float& y2, const float (&values)[4],
                   std::string_view position, int& status) {
  // The references are fields of dg_db_transform, so they must be stored before the next two
  // steps, which read the whole record. A workstation that fails does not undo the stored values
  // here.
  x1 = values[0];
  y1 = values[1];
  x2 = values[2];
  y2 = values[3];
  update_raster_scales();
  dg_dispatch(dg_state_open, dg_failed, position, status,
              [](const DgDevice& d, int& s) { return d.transform(dg_db_transform, s); });
}

// A rectangle's limits must increase: 130013 along x, 130014 along y.
bool increasing(float x1, float y1, float x2, float y2, std::string_view position, int& status) {
  // Written as a negated comparison so that a NaN limit is refused along with equal or reversed
  // ones. Equal window limits would make the scales divide by zero. With both axes wrong, only the
  // x fault is reported.
  if (!(x1 < x2)) {
    st_set(dg_x_order, position, status);
    return false;
  }
  if (!(y1 < y2)) {
    st_set(dg_y_order, position, status);
    return false;
  }
  return true;
}

// Page coordinate along one axis, and back.
float to_page(float data, float d1, float d2, float p1, float p2) {
  // Linear and not clamped, so a point outside the window lands outside the viewport. Swapping the
  // two pairs of limits gives the inverse.
  return p1 + (data - d1) * (p2 - p1) / (d2 - d1);
}

}  // namespace

void dg_datawindow(float x1, float y1, float x2, float y2, int& status) {
  static constexpr char position[] = "Function DG_DATAWINDOW V0.4";
  if (st_bad(position, status)) return;
  // Prints the offending limits before increasing() sets the fault. The local status keeps the
  // outcome of the printing out of the caller's status.
  if (!(x1 < x2)) {
    int said = st_good_value;
    io_put(io_format("ERROR: DG_DATAWINDOW:\n       x_min_wc, x_max_wc = %g %g\n", x1, x2),
           said);
  }
  if (!increasing(x1, y1, x2, y2, position, status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_OPEN_WK)")) return;
  DgDbTransform& t = dg_db_transform;
  set_transform(t.wx1, t.wy1, t.wx2, t.wy2, {x1, y1, x2, y2}, position, status);
}

void dg_viewport(float x1, float y1, float x2, float y2, int& status) {
  static constexpr char position[] = "Function DG_VIEWPORT V0.2";
  if (st_bad(position, status)) return;
  if (!increasing(x1, y1, x2, y2, position, status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_OPEN_WK)")) return;
  DgDbTransform& t = dg_db_transform;
  set_transform(t.vx1, t.vy1, t.vx2, t.vy2, {x1, y1, x2, y2}, position, status);
}

void dg_unitytransform(bool save, int& status) {
  static constexpr char position[] = "Subroutine DG_UNITYTRANSFORM V0.1";
  if (st_bad(position, status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_OPEN_WK)")) return;
  DgDbUnity& u = dg_db_unity;
  // Both rectangles must be read before the setters overwrite them. Afterwards data coordinates
  // equal page coordinates. There is one saved set, not a stack, so each save needs its restore
  // before the next.
  if (save) {
    dg_inq_datawindow(u.wx1, u.wy1, u.wx2, u.wy2, status);
    dg_inq_viewport(u.vx1, u.vy1, u.vx2, u.vy2, status);
    u.saved = true;
    dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
    dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
    return;
  }
  // Restoring needs an earlier save; the flag is cleared below, so a second restore in a row is
  // refused too.
  if (!u.saved) {
    st_set(dg_bad_state, position, status);
    return;
  }
  dg_datawindow(u.wx1, u.wy1, u.wx2, u.wy2, status);
  dg_viewport(u.vx1, u.vy1, u.vx2, u.vy2, status);
  u.saved = false;
}

float dg_wc2pc(bool x_axis, float data, int& status) {
  if (st_bad("Function DG_WC2PC V0.1", status)) return 0.0f;
  // The 0 returned here is also a valid coordinate, and this branch does not set the status
  // itself.
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_WC2PC)")) return 0.0f;
  const DgDbTransform& t = dg_db_transform;
  return x_axis ? to_page(data, t.wx1, t.wx2, t.vx1, t.vx2)
                : to_page(data, t.wy1, t.wy2, t.vy1, t.vy2);
}

float dg_pc2wc(bool x_axis, float page, int& status) {
  if (st_bad("Function DG_PC2WC V0.1", status)) return 0.0f;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_PC2WC)")) return 0.0f;
  const DgDbTransform& t = dg_db_transform;
  // Same formula as dg_wc2pc with viewport and window exchanged.
  return x_axis ? to_page(page, t.vx1, t.vx2, t.wx1, t.wx2)
                : to_page(page, t.vy1, t.vy2, t.wy1, t.wy2);
}

void dg_inq_scaling(float& x_scale, float& y_scale, int& status) {
  if (st_bad("Function DG_INQ_SCALING V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_INQ_SCALING)")) return;
  const DgDbTransform& t = dg_db_transform;
  // An unusable window is only printed: the status is not set and both outputs keep the caller's
  // values. If just the y limits fail further down, x_scale has already been written.
  if (!(t.wx2 > t.wx1)) {
    int said = st_good_value;
    io_put(io_format("DG_INQ_SCALING: ERROR\ndg_wc_xmax = %g\ndg_wc_xmin = %g\n", t.wx2, t.wx1),
           said);
    return;
  }
  x_scale = (t.vx2 - t.vx1) / (t.wx2 - t.wx1);
  if (!(t.wy2 > t.wy1)) {
    int said = st_good_value;
    io_put(io_format("DG_INQ_SCALING: ERROR\ndg_wc_ymax = %g\ndg_wc_ymin = %g\n", t.wy2, t.wy1),
           said);
    return;
  }
  y_scale = (t.vy2 - t.vy1) / (t.wy2 - t.wy1);
}

void dg_inq_datawindow(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Function DG_INQ_DATAWINDOW V0.1", status)) return;
  // On either early return the four outputs are left as the caller had them.
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_OPEN_WK)")) return;
  const DgDbTransform& t = dg_db_transform;
  x1 = t.wx1;
  y1 = t.wy1;
  x2 = t.wx2;
  y2 = t.wy2;
}

void dg_inq_viewport(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Function DG_INQ_VIEWPORT V0.1", status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_OPEN_WK)")) return;
  const DgDbTransform& t = dg_db_transform;
  x1 = t.vx1;
  y1 = t.vy1;
  x2 = t.vx2;
  y2 = t.vy2;
}

void dg_clipwindow(float x1, float y1, float x2, float y2, int& status) {
  static constexpr char position[] = "Function DG_CLIPWINDOW V0.1";
  if (st_bad(position, status)) return;
  if (!increasing(x1, y1, x2, y2, position, status)) return;
  if (!dg_system_open("ERROR: Daro Graphics system is not open (DG_CLIPWINDOW)")) return;
  DgDbTransform& t = dg_db_transform;
  // The limits are only stored; dg_clip passes the record on, so call it after this to send new
  // limits.
  t.cx1 = x1;
  t.cy1 = y1;
  t.cx2 = x2;
  t.cy2 = y2;
}

void dg_clip(bool on, int& status) {
  static constexpr char position[] = "Function DG_CLIP V0.1";
  if (st_bad(position, status)) return;
  // Goes to active workstations, whereas window and viewport changes go to the open ones.
  dg_dispatch(dg_state_active, dg_failed, position, status,
              [on](const DgDevice& d, int& s) { return d.clip(on, dg_db_transform, s); });
}
