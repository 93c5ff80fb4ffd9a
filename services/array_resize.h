// Re-creating the program arrays at another size from a command below the
// shell, which owns them. The shell installs the one way to do it at
// start-up; without it (a library used alone) nothing can enlarge them.
#pragma once

#include "services/data_set.h"

// Releases the program arrays and allocates them again at xmaxdat x ymaxdat
// (the same arrays that existed, the mask cleared), updating both records:
// addresses, declared dimensions, data and memory not defined. The old
// contents are lost. False, with the old arrays kept, when refused.
using VsoArrayResize = bool (*)(int xmaxdat, int ymaxdat, int& status);

void vso_set_array_resize(VsoArrayResize resize);

// The installed way, or nullptr.
VsoArrayResize vso_array_resize();
