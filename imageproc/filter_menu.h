// The FILTER and GEOMETRIC sub-menus of the image processing interface.
// Results written into the memory are exchanged into view: the result
// becomes the current data and its input waits in the memory.
#pragma once

#include "services/data_set.h"

// MEDIAN and SMOOTH, with zoom, full view and exchange.
void vso_gui_filter(VsoDataSet& current, VsoDataSet& memory, int& status);
