// The shell's command-line options and the array sizes.
#pragma once

// Reads -dim, -var, -id=, -data, -nogr, -key(board); opens the graphics
// unless turned off; settles the array dimensions (from -dim, the size form
// or the terminal questions, proposing and keeping the last ones in the keys
// "DIM1_DATA" and "DIM2_DATA"). `gui` is the interface choice: TRUE the GUI
// top menu, FALSE the keyboard loop. Input that ends before the questions
// are answered keeps the proposed sizes, with the status good.
void vso_mset_options(int& xmaxdat, int& ymaxdat, bool& data_defined, bool& memory_exists,
                      bool& variances_exist, bool& graphics, bool& gui, bool& shared_memory,
                      int& memory_id, int& status);

// The form "DIMENSIONS OF PROGRAM ARRAYS": array sizes (1 to 100000), memory
// and variance arrays. "CANCEL" gives the user escape, the values unchanged.
void vso_gui_sizes(int& xmaxdat, int& ymaxdat, bool& memory_exists, bool& variances_exist,
                   int& status);
