// PENDING: the plotting subsystem is not built yet; nothing is drawn and the
// last world window is the unit square.
#include "plot/graphs.h"

#include "services/status.h"

void gs_plot(int, int, const float*, const float*, const float*, int, int, int, int,
             const std::string&, const std::string&, const std::string&, const std::string&,
             int& status) {
  st_bad("Subroutine GS_PLOT V0.4", status);
}

void gs_2dcontour(int, int, const float*, const float*, const float*, int, int, int, int,
                  const std::string&, const std::string&, const std::string&, const std::string&,
                  int& status) {
  st_bad("Subroutine GS_2DCONTOUR V0.6", status);
}

void gs_xysgraph(int, int, int, const float*, const float*, const std::string&, const std::string&,
                 const std::string&, int& status) {
  st_bad("Subroutine GS_XYSGRAPH V0.3", status);
}

void gs_set_idr(float, float, float, float, int& status) {
  st_bad("Subroutine GS_SET_IDR V0.1", status);
}

void gs_inq_dddr(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_DDDR V0.1", status)) return;
  x1 = 0.0f;
  y1 = 0.0f;
  x2 = 1.0f;
  y2 = 1.0f;
}

void gs_mplot(bool, int, int, const float*, const bool*, const float*, const float*, int, int, int,
              int, const std::string&, const std::string&, const std::string&, const std::string&,
              int& status) {
  st_bad("Subroutine GS_MPLOT V0.3", status);
}
