/*
 * Routes input and window requests from a workstation id to the device behind it. Calls that take
 * an id give up on a bad status, look the device up through the slot table and then test the
 * function pointer for the wanted operation; a null pointer means that the device lacks it, and a
 * warning is written. The window title skips the table and goes straight to the X11 driver.
 */
#include "graphics/window_control.h"

#include <algorithm>
#include <string>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/x11/x11_driver.h"
#include "services/tokens.h"

namespace {

// The device of a recorded id, nullptr after writing `unknown`.
const DgDevice* device_of(int id, const char* unknown) {
  // Null comes back both for an id without a slot and for a recorded class without a device.
  // Passing nullptr as `unknown` keeps the lookup silent.
  const int slot = dg_find_slot(id);
  const DgDevice* device =
      slot >= 0 ? dg_device(dg_db_system.wk_class[static_cast<std::size_t>(slot)]) : nullptr;
  if (device == nullptr && unknown != nullptr) dg_say(unknown);
  return device;
}

// Data coordinate of a page coordinate along one axis of the transform.
float to_data(float page, float d1, float d2, float p1, float p2) {
  // Inverse of the window to viewport mapping. With data limits 0..10 on page limits 0.2..0.7,
  // page 0.45 gives 0 + 0.25 * 10 / 0.5 = 5. p1 and p2 must differ, or the division has no usable
  // result.
  return d1 + (page - p1) * (d2 - d1) / (p2 - p1);
}

constexpr char no_coordinates[] = "WARNING: Coordinate input is not possible from a Postscript device";

}  // namespace

void dg_inp_coordinate(int id, int mode, int& type, float& x, float& y, int& status) {
  if (st_bad("Function DG_INP_COORDINATE V0.3", status)) return;
  const DgDevice* d = device_of(id, "ERROR: Workstation ID is unknown (DG_INP_COORDINATE)");
  if (d == nullptr) return;
  if (d->coordinate == nullptr) {
    dg_say(no_coordinates);
    return;
  }
  if (d->coordinate(mode, type, x, y, status) != 0) {
    dg_say("WARNING: Coordinate not successfully input from X-11 workstation");
    return;
  }
  // Only a click carries a position to convert; it is rewritten in place from page to data
  // coordinates.
  if (type != 0) return;
  const DgDbTransform& t = dg_db_transform;
  x = to_data(x, t.wx1, t.wx2, t.vx1, t.vx2);
  y = to_data(y, t.wy1, t.wy2, t.vy1, t.vy2);
}

void dg_inp_event(int id, int mode, int show_prompt, std::string_view prompt, bool use_initial,
                  float x1, float y1, float x2, float y2, int& type, int& event_wk,
                  std::string& text, float& x, float& y, int& status) {
  if (st_bad("Function DG_INP_EVENT V0.3", status)) return;
  const DgDevice* d = device_of(id, "ERROR: Workstation ID is unknown (DG_INP_EVENT)");
  if (d == nullptr) return;
  if (d->line == nullptr) {
    dg_say("WARNING: String input is not possible from a Postscript device");
    return;
  }
  // The request holds a plain C string pointer, and a string_view need not end in a null
  // character, so the shortened prompt is copied. The copy has to live until the device call
  // returns.
  const std::string shown(prompt.substr(0, static_cast<std::size_t>(std::min(slen(prompt), 132))));
  const DgLineRequest request{mode, show_prompt, shown.c_str(), use_initial, slen(text),
                              x1,   y1,          x2,           y2};
  const int result = d->line(request, type, text, x, y, status);
  // Set even when the input failed, so event_wk alone does not tell the caller that a line or
  // click arrived.
  event_wk = id;
  if (result != 0) dg_say("WARNING: String not successfully input from X-11 workstation");
}

bool dg_inp_resize(int id, int& status) {
  if (st_bad("Function DG_INP_RESIZE V0.2", status)) return false;
  const DgDevice* d = device_of(id, nullptr);
  if (d == nullptr) return false;
  if (d->resized == nullptr) {
    dg_say(no_coordinates);
    return false;
  }
  // The back end writes into a local, so a failed call answers false whatever it left there.
  bool resized = false;
  if (d->resized(resized, status) != 0) {
    dg_say("WARNING: Coordinate not successfully input from X-11 workstation");
    return false;
  }
  return resized;
}

void dg_set_update(int id, int& status) {
  if (st_bad("Subroutine DG_SET_UPDATE V0.1", status)) return;
  const DgDevice* d = device_of(id, "ERROR: Workstation ID is unknown (DG_SET_UPDATE)");
  if (d == nullptr) return;
  if (d->set_update == nullptr) {
    dg_say("WARNING: SET UPDATE is not possible on a Postscript device");
    return;
  }
  if (d->set_update(status) != 0)
    dg_say("WARNING: SET UPDATE wasnot successful for X-11 workstation");
}

void dg_set_rubberband(int id, int type, float x, float y, int& status) {
  if (st_bad("Function DG_SET_RUBBERBAND V0.1", status)) return;
  const DgDevice* d = device_of(id, "ERROR: Workstation ID is unknown (DG_SET_RUBBERBAND)");
  if (d == nullptr) return;
  if (d->rubberband == nullptr) {
    dg_say("WARNING: Rubber-banding is not possible from a Postscript device");
    return;
  }
  d->rubberband(type, x, y, status);
}

void dg_window_title(std::string_view title, int& status) {
  static constexpr char position[] = "Subroutine DG_WINDOW_TITLE V0.1";
  if (st_bad(position, status)) return;
  const int n = std::min(slen(title), 136);
  if (n == 0 || dg_db_openwk.x11 == 0) return;
  const std::string text(title.substr(0, static_cast<std::size_t>(n)));
  int result = 0;
  dg_x11_title(0, text.c_str(), n, result);
  // Unlike the input calls, which only warn, a refused title becomes an error status.
  if (result != 0) st_set(dg_failed, position, status);
}
