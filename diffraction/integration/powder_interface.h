// The help of "POWDER DIFFRACTION (2-D)" (the interface itself is declared
// with the other interfaces in diffraction_interfaces.h).
#pragma once

// The interface's help text, 129 lines: in the message window (in the
// fixed-pitch font) with `gui`, else paged on the terminal. Nothing with a
// bad status.
void vso_gui_pdhelp(bool gui, int& status);
