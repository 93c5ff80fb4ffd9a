/*
 * Bounds each dimension before multiplying, so the 64-bit product cannot overflow.
 */
#include "services/array_dimensions.h"

#include <climits>

bool vso_dimensions_fit(long long xmaxdat, long long ymaxdat) {
  return xmaxdat >= 1 && ymaxdat >= 1 && xmaxdat < INT_MAX && ymaxdat < INT_MAX &&
         xmaxdat * ymaxdat <= INT_MAX;
}
