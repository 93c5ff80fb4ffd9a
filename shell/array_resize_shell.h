// The shell's way of re-creating the program arrays at another size, which
// it installs for the commands below it (services/array_resize.h).
#pragma once

#include "shell/shell_state.h"

// The arrays that exist made again at xmaxdat x ymaxdat, the vectors store
// kept; the new arrays are taken before the old ones go, so a refused
// allocation leaves the old arrays and their data as they were.
bool vso_resize_program_arrays(VsoShellState& s, int xmaxdat, int ymaxdat, int& status);
