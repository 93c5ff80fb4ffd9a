// New displayed regions from the user, and clicked graph values shown.
#pragma once

// The element of the increasing axis values v(1..n) nearest to the
// coordinate: 1 at or before v(1), n beyond v(n); a coordinate on a
// midpoint gives the upper element.
void gs_cal_wctopix(int n, const float* values, float coordinate, int& element, int& status);

// Widens the region about its middle by half its size (at least 50
// elements) each way, within 1..x_max, 1..y_max. A one-row or one-column
// region is a graph: its automatic range is switched on first, and only
// once it is on is the region widened. x_max < 1 110001, y_max < 1 110002,
// x limits outside 1..x_max or reversed 110005, y 110006.
void gs_inp_unzoom(int x_max, int y_max, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                   int& status);

// Two clicks on opposite corners set the data range of the next x/y graph
// (automatic ranges off); the caller draws it again. Fewer than two points
// change nothing.
void gs_inp_xyregion(int& status);

// Shows the data coordinates of a click in a small box at the top left of
// the message region, and returns at once.
void gs_xyclick(float x, float y, int& status);
