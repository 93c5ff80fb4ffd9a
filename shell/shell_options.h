// The shell's command-line options and the array sizes.
#pragma once

// Reads -dim, -var, -id=, -data, -nogr, -key(board); opens the graphics
// unless turned off; settles the array dimensions. `gui` is the interface
// choice: TRUE the GUI top menu, FALSE the keyboard loop.
void vso_mset_options(int& xmaxdat, int& ymaxdat, bool& data_defined, bool& memory_exists,
                      bool& variances_exist, bool& graphics, bool& gui, bool& shared_memory,
                      int& memory_id, int& status);
