// The x/y graph under its own small menu ("X/Y GRAPH MENU"): zoom by two
// clicks, back to the automatic range, print to PostScript, and clicked
// coordinates shown.
#pragma once

#include <string>

// Draws the curves as gs_xyegraph does (same arguments) and serves the menu
// until "EXIT", the end of the input, or a status other than the user
// escape (an escape only ends the action it came in). The Y axis is drawn
// logarithmic when the image intensities are; the axes flags come back as
// they were.
void gs_int_xyegraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                     const float* x, const float* y, const float* xlow, const float* xhigh,
                     const float* ylow, const float* yhigh, const std::string& title,
                     const std::string& xlabel, const std::string& ylabel, int& status);
