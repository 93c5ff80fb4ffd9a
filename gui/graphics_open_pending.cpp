// PENDING: the GUI toolkit is not built yet. Opening the graphics always
// fails as if no X11 window could be opened, so the program runs without
// graphics; the other calls do nothing.
#include "gui/graphics_open.h"

#include "services/status.h"

void gs_open_graphics(int& status) {
  if (st_bad("Subroutine GS_OPEN_GRAPHICS V0.3", status)) return;
  st_set(st_mod_dg + st_code_x11, "Subroutine GS_OPEN_GRAPHICS V0.3", status);
}

void gs_close_graphics(int& status) { st_bad("Subroutine GS_CLOSE_GRAPHICS V0.2", status); }

void gs_close_ps(int& status) { st_bad("Subroutine GS_CLOSE_PS V0.1", status); }

void gs_inq_windowformat(int& format, int& status) {
  if (st_bad("Subroutine GS_INQ_WINDOWFORMAT V0.1", status)) return;
  format = 0;
}

void gs_update(int& status) { st_bad("Subroutine GS_UPDATE V0.1", status); }
