// What is drawn round and over a graph besides its axes and data: the
// coarse and fine grids, the title, the axis labels, the annotation text
// block, arrows and labels (the page background is in plot/background.h).
// Page positions and sizes of the styles are converted to data coordinates
// through the kernel's current transform.
#pragma once

#include <string_view>

// The grids switched on, over the drawn data display range; automatic
// linear large ticks are computed and stored as the axis frame does.
void gs_grid(int& status);
// Grid lines of a linear axis at first + i x interval (number >= 0, else
// 140017), and `fine` lines per interval within start..end; horizontal
// lines reach from x = line_from to line_to, vertical ones in y.
void gs_lingrid(bool horizontal, float start, float end, float first, float interval, int number,
                int fine, float line_from, float line_to, int& status);
// Grid lines of a logarithmic axis over the rectangle (x1 < x2, 140013;
// y1 < y2, 140014): one per decade, and at log10(2..9) when fine is on and
// the range spans at most 20 decades.
void gs_aloggrid(bool horizontal, float x1, float y1, float x2, float y2, bool fine, int& status);

// The title above the frame, the x label below it and the y label to its
// left; a blank text draws nothing.
void gs_title(std::string_view title, int& status);
void gs_xlabel(std::string_view label, int& status);
void gs_ylabel(std::string_view label, int& status);

// The annotation text block, arrows and labels.
void gs_atext(int& status);
void gs_arrows(int& status);
void gs_alabels(int& status);
