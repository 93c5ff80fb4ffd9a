#include "plot/page_control.h"

#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "services/status.h"

GsDocControl gs_doc_control;

void gs_update(int& status) {
  if (st_bad("Subroutine GS_UPDATE V0.1", status)) return;
  // Without a window (graphics off or not opened) there is nothing to wait for.
  constexpr int x11_id = 1;
  if (dg_find_slot(x11_id) < 0) return;
  dg_update(x11_id, 0, status);
}
