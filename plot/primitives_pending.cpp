// PENDING: the plotting primitives are not built yet; the mark is checked and
// not drawn.
#include "plot/primitives.h"

#include "services/status.h"

void gs_mark(float, float, float size, int& status) {
  constexpr const char* position = "Subroutine GS_MARK V0.2";
  if (st_bad(position, status)) return;
  if (size <= 0.0f) st_set(st_mod_gs + 21, position, status);
}
