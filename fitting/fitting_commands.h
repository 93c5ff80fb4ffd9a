// The model-fitting commands of the keyboard interface.
#pragma once

#include <string>

#include "services/data_set.h"

// The keyboard fit sub-menu. The arrays, the mask included, are those of the
// program arrays; the caller allocates the mask first.
void vso_fit(VsoDataSet& current, VsoDataSet& memory, int& status);

// A spline surface through clicked points evaluated into the region of the
// memory data; marks the memory defined when done.
void vso_surface(VsoDataSet& current, VsoDataSet& memory, int& status);
