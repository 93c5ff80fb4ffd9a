// PENDING: contour plots are not drawn yet.
#include "plot/graphs.h"

#include "services/status.h"

void gs_2dcontour(int, int, const float*, const float*, const float*, int, int, int, int,
                  const std::string&, const std::string&, const std::string&, const std::string&,
                  int& status) {
  st_bad("Subroutine GS_2DCONTOUR V0.6", status);
}
