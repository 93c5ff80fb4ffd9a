// PENDING: the 3-D views are not built yet; their state is not kept.
#include "plot/view_3d.h"

#include "services/status.h"

void gs_def_3dview(int& status) { st_bad("Subroutine GS_DEF_3DVIEW V0.1", status); }

void gs_set_3dstyle(bool, int, float, bool, bool, int, int& status) {
  st_bad("Subroutine GS_SET_3DSTYLE V0.1", status);
}

void gs_set_3dsimage(bool, bool, int& status) { st_bad("Subroutine GS_SET_3DSIMAGE V0.1", status); }

void gs_set_3daxes(bool, bool, bool, int& status) {
  st_bad("Subroutine GS_SET_3DAXES V0.1", status);
}
