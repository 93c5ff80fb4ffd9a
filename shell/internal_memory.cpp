/*
 * Holds the program-wide record of stored regions, and resets it by zeroing the count.
 */
#include "shell/internal_memory.h"

#include "services/status.h"

VsoInternalDb vso_internaldb;
std::array<std::string, vso_max_internal> vso_internalcdb;

void vso_def_internalmemory(int& status) {
  if (st_bad("Subroutine VSO_DEF_INTERNALMEMORY V0.1", status)) return;
  vso_internaldb.count = 0;
}
