// Large slanted filled letters for the banner page: not a font, but one or
// two filled polygons per letter in a unit cell, scaled independently in x
// and y. Only some lower-case letters exist, with the digit 2 and chi
// (the text "zel").
#pragma once

#include <string_view>

// The cell size in data units (both 0 until first set; not checked).
void gs_set_char_scaling(float x_scale, float y_scale, int& status);
void gs_inq_char_scaling(float& x_scale, float& y_scale, int& status);

// Draws `letter` with its base line starting at (x, y) in the current fill
// colour and moves x on by the letter's advance. A lower-case letter that
// has no shape gives "WARNING: Letter not available"; any other text draws
// nothing. x is unchanged in both cases.
void gs_draw_character(std::string_view letter, float& x, float y, int& status);
