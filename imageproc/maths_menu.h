// The "MATHS" sub-menu of the interfaces: arithmetic with scalars and with
// the memory element by element, logarithm, normalisation, statistics,
// threshold, power and scaled subtraction.
#pragma once

#include "services/data_set.h"

// Its results go to the memory or the current data as the chosen
// operation decides.
void vso_gui_maths(VsoDataSet& current, VsoDataSet& memory, int& status);
