// The model-fitting commands of the keyboard interface.
#pragma once

#include <string>

#include "services/data_set.h"

// The keyboard fit sub-menu on the two data sets; the caller allocates the
// mask first.
void vso_fit(VsoDataSet& current, VsoDataSet& memory, int& status);

// A spline surface through clicked points evaluated into the region of the
// memory data; when done, the frame by vso_result_in_memory and the title
// "INTERPOLATED SURFACE".
void vso_surface(VsoDataSet& current, VsoDataSet& memory, int& status);
