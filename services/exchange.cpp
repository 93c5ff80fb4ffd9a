/*
 * Swaps the current data set with the memory whole, once the current set's dimensions pass the
 * check.
 */
#include "services/exchange.h"

#include "services/data_set.h"
#include "services/status.h"

void vso_exchange(VsoDataSet& current, VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_EXCHANGE V0.2";
  if (!vso_dimensions_ok(position, current, status)) return;
  vso_swap_sets(current, memory);
}
