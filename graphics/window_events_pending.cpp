// PENDING: the kernel's graphical input is not built yet; no window event is
// ever reported.
#include "graphics/window_control.h"

#include "services/status.h"

bool dg_inp_resize(int, int& status) {
  st_bad("Function DG_INP_RESIZE V0.2", status);
  return false;
}
