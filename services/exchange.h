// Exchange of the current data and the memory as whole data sets.
#pragma once

#include "services/data_set.h"

// Swaps the two records whole, array addresses included (never the mask):
// the defined sizes, the regions of interest, the texts, the pixel sizes and
// the defined flags. No value is copied, so the cost does not depend on the
// array size and a second call undoes the first. The caller makes sure the
// memory arrays exist.
void vso_exchange(VsoDataSet& current, VsoDataSet& memory, int& status);
