// Output primitives of the graphics kernel, in data coordinates, drawn on
// every active workstation with the current attributes (graphics/attributes.h).
// While raster mode is on, polylines and fill areas go to the internal
// raster instead.
#pragma once

#include <string_view>

// Clears every active workstation (139999 when the X11 window cannot be cleared).
void dg_clear(int& status);

// The polyline through n points (at least 2, else 130017).
void dg_polyline(int n, const float* x, const float* y, int& status);

// n markers (at least 1) of the current type.
void dg_polymarker(int n, const float* x, const float* y, int& status);

// The polygon of n points (at least 2) filled in the fill colour.
void dg_fillarea(int n, const float* x, const float* y, int& status);

// The text (trailing blanks ignored) with its reference point at (x, y).
void dg_text(float x, float y, std::string_view text, int& status);

// Width in page units of the first n characters in the X11 window's
// current font; unchanged while no font is available.
void dg_inq_textwidth(int n, std::string_view text, float& width, int& status);

// The current font: 1 proportional, 2 fixed pitch.
void dg_inq_textfont(int& font, int& status);
