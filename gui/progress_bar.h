// The progress bar panel.
#pragma once

#include <string_view>

// Draws the panel once: the title, the bar filled by `fraction` (0 none, 1
// all, used as given) and the percentage done, at most 99.
void gs_progress(std::string_view title, float fraction, int& status);

// The page rectangle of the panel and its style (only 0 exists): style
// not 0 gives 140017, x1 >= x2 140013, y1 >= y2 140014, and nothing stored.
void gs_inq_progress(float& x1, float& y1, float& x2, float& y2, int& style, int& status);
void gs_set_progress(float x1, float y1, float x2, float y2, int style, int& status);
