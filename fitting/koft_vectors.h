// The vectors menu: one vector of the shell's store at a time shown as a
// graph of value against sample number, read from a 1-D file, written,
// printed.
#pragma once

#include "fitting/koft_row_fit.h"

// Asks which vector to show (offering the one after the last shown) and runs
// the "VECTORS MENU". Without vectors, the warning "No vectors have been
// defined". Refuses max_values below 1 (110001), max_vectors below 1
// (110002).
void vso_gui_vectors(VsoKoftVectors& vectors, int& status);

// The help of the menu, in a message box (`gui`) or on the terminal.
void vso_gui_vechelp(bool gui, int& status);
