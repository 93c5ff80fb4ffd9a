// PENDING: the 3-D views are not built yet; their state is not kept.
#include "plot/view_3d.h"

#include "services/status.h"
#include "services/terminal_output.h"

void gs_def_3dview(int& status) { st_bad("Subroutine GS_DEF_3DVIEW V0.1", status); }

void gs_set_3dstyle(bool, int, float, bool, bool, int, int& status) {
  st_bad("Subroutine GS_SET_3DSTYLE V0.1", status);
}

void gs_set_3dsimage(bool, bool, int& status) { st_bad("Subroutine GS_SET_3DSIMAGE V0.1", status); }

void gs_set_3daxes(bool, bool, bool, int& status) {
  st_bad("Subroutine GS_SET_3DAXES V0.1", status);
}

// Nothing is drawn: a print of a 3-D view gives an empty page.
void gs_3dsurface(int, int, const float*, const float*, const float*, int, int, int, int,
                  const std::string&, const std::string&, const std::string&, const std::string&,
                  int& status) {
  if (st_bad("Subroutine GS_3DSURFACE V0.1", status)) return;
  io_write("NOTE: 3-D surfaces are not drawn yet", status);
}

void gs_3dlines(bool, int, int, const float*, const float*, const float*, int, int, int, int,
                const std::string&, const std::string&, const std::string&, const std::string&,
                int& status) {
  if (st_bad("Subroutine GS_3DLINES V0.1", status)) return;
  io_write("NOTE: 3-D lines are not drawn yet", status);
}
