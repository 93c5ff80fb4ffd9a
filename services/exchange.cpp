#include "services/exchange.h"

#include "services/status.h"
#include "services/array_dimensions.h"

void vso_exchange(VsoDataSet& current, VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_EXCHANGE V0.2";
  if (st_bad(position, status)) return;
  vso_check_dimensions(current.xmaxdat, current.ymaxdat, position, status);
  if (status != st_good_value) return;
  vso_swap_sets(current, memory);
}
