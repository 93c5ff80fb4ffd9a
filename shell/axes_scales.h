// The axes scales command.
#pragma once

#include "services/data_set.h"

// Asks for the start and increment of the X and Y axes and writes elements
// 1..xnumdat and 1..ynumdat of the current data's axis arrays. `gui` chooses the graphical
// prompts.
void vso_axesscales(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
