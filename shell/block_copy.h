// The block copy command.
#pragma once

#include "services/data_set.h"

// Copies a block between the current data and an internal memory. The first
// flag is not used.
void vso_blockcopy(bool flag, VsoDataSet& current, VsoDataSet& memory, int& status);
