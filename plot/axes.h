// The frame of axes round a graph or an image: axis lines along the edges
// of the drawn data display range, large and small ticks, the numbers at
// the large ticks and a power-of-ten multiplier label. Everything is drawn
// in data coordinates through the kernel's current transform; tick sizes,
// gaps and character heights are page units, divided by the kernel's scale
// factors so that they keep their size on the page. On a logarithmic axis
// one data unit is one decade.
//
// Tick flags: low side is below a horizontal axis and left of a vertical
// one, high side above or to the right.
#pragma once

// The whole frame of the current graph (bottom, top, left, right axes by the
// axes styles); automatic linear large ticks are computed and stored back.
void gs_axisframe(int& status);

// Automatic large ticks over minimum..maximum (minimum below maximum, else
// 140013), in double precision:
//   d = (max - min) / 10, p = power of ten not above d, n = d / p,
//   interval = p x (1 if n <= 1.05, 2 if n <= 2.1, 5 if n <= 5.25, else 10),
//   first = nint(min / interval) x interval, moved up one interval when it
//   lies more than (max - min) / 10000 below the minimum,
//   number = trunc((max - first) / interval + 0.00001) + 1.
void gs_cal_ticks(float minimum, float maximum, float& first, float& interval, int& number,
                  int& status);

// One linear axis from start to end (start below end, 140013) at the fixed
// coordinate `position`, with number >= 0 (140017) large ticks from `first`.
void gs_linaxis(bool horizontal, float start, float end, float position, float first,
                float interval, int number, bool low_ticks, bool high_ticks, bool numbers,
                bool numbers_low, int& status);
// One logarithmic axis; start and end are decimal logarithms.
void gs_alogaxis(bool horizontal, int number_style, float start, float end, float position,
                 bool low_ticks, bool high_ticks, bool numbers, bool numbers_low, int& status);

// The line and ticks of a linear axis, lengths in data units. Refuses
// start >= end (140013), number < 0 or small ticks outside 0..100 (140017),
// a negative length (140021). Large ticks are not checked against the ends;
// small ticks stay within start..end.
void gs_linticks(bool horizontal, float start, float end, float position, float first,
                 float interval, int number, int small_ticks, bool low_ticks, bool high_ticks,
                 float large_length, float small_length, int& status);
// The line and ticks of a logarithmic axis: large ticks at the decades,
// small ticks at log10(2..9) in each when the axis spans at most 20 decades.
void gs_alogticks(bool horizontal, float start, float end, float position, bool low_ticks,
                  bool high_ticks, float large_length, float small_length, int& status);

// The numbers of a linear axis at `numbering_position` across it, scaled by
// a power of ten with a "*10E" label when the largest is above 9999.9 or
// below 0.1 (an axis whose largest number is 0 is not scaled).
void gs_linaxenum(bool horizontal, float first, float interval, int number,
                  float numbering_position, bool numbers_low, int& status);
// The numbers of a logarithmic axis: every decade, and some of 2..9 times a
// decade when it spans at most two.
void gs_alogaxenum(bool horizontal, int number_style, float start, float end,
                   float numbering_position, bool numbers_low, int& status);

// The digits after the point that the numbers need: the larger count of the
// two values written with at most `fraction` decimals, trailing zeros gone.
void gs_cal_enumfield(float first, float interval, int fraction, int& decimals, int& status);

// A power of ten at (x, y): style 1 "10E" (or "*10E" in multiplier form)
// and the exponent, style 2 the value itself. Refuses a style other than 1
// or 2 and an exponent outside -99..99 (140017), a height not above 0
// (140021). Font, width and spacing are taken and not used.
void gs_expont(float x, float y, int number_style, int horizontal_alignment,
               int vertical_alignment, bool multiplier, float exponent, int font, float width,
               float spacing, float height, int& status);
