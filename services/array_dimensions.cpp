#include "services/array_dimensions.h"

#include <climits>

#include "services/status.h"

void vso_check_dimensions(int xmaxdat, int ymaxdat, std::string_view position, int& status) {
  if (status != st_good_value) return;
  if (xmaxdat < 1)
    st_set(vso_bad_xdim, position, status);
  else if (ymaxdat < 1)
    st_set(vso_bad_ydim, position, status);
}

bool vso_dimensions_fit(long long xmaxdat, long long ymaxdat) {
  return xmaxdat >= 1 && ymaxdat >= 1 && xmaxdat < INT_MAX && ymaxdat < INT_MAX &&
         xmaxdat * ymaxdat <= INT_MAX;
}
