// PENDING: the colour bar is not drawn yet; the drawn rectangle is checked
// and not kept.
#include "plot/colour_bar.h"

#include "plot/status_codes.h"
#include "services/status.h"

void gs_set_dlutpc(bool drawn, float x1, float y1, float x2, float y2, int& status) {
  constexpr const char* position = "Subroutine GS_SET_DLUTPC V0.1";
  if (st_bad(position, status) || !drawn) return;
  if (x1 > x2) st_set(gs_bad_x_order, position, status);
  else if (y1 > y2) st_set(gs_bad_y_order, position, status);
}
