// Drawing primitives of the plotting layer, in data coordinates.
#pragma once

// A two-coloured cross at (x, y) of the given size; a size not above 0 is
// refused with 140021.
void gs_mark(float x, float y, float size, int& status);
