// PENDING: the 1-D mask menu is not built yet; the points stay as they are
// given (none masked off by the user) and the region is kept whole.
#include "display/mask_1d.h"

#include "services/status.h"

void vso_1dmask(bool, int, int, int, int, const float*, const float*, const float*,
                const std::string&, const std::string&, const std::string&, const std::string&,
                float, float, int&, int&, int&, int&, bool*, int& status) {
  if (st_bad("Subroutine VSO_1DMASK V0.0", status)) return;
}
