// PENDING: images, contours and graphs are not drawn yet.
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

void gs_mplot(bool, int, int, const float*, const bool*, const float*, const float*, int, int, int,
              int, const std::string&, const std::string&, const std::string&, const std::string&,
              int& status) {
  st_bad("Subroutine GS_MPLOT V0.3", status);
}
