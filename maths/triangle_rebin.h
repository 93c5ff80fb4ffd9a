// Area-exact re-binning of one triangle onto an output grid.
//
// Positions are continuous pixel coordinates of the output array: pixel i
// covers X from i - 1 to i, pixel j covers Y from j - 1 to j. A transformed
// input pixel is split into two triangles and each is re-binned here; the
// caller clears the output region and the two counters before a pass.
#pragma once

// Adds value * (area of the part of the triangle over pixel (i, j)) to every
// output pixel of the region that the triangle overlaps. The pieces of one
// triangle always sum to `area` (some are measured, the rest taken as
// differences from it), so an area that is not the geometric one shows in
// those. A border crossed by less than 0.005 is not cut: the sliver goes to
// the pixel below it. A triangle spanning more than three pixels in X (then
// in Y) adds nothing and increases xcount (ycount); one wholly outside the
// region is neither added nor counted; pieces outside the region are dropped.
// Checks the output array and region (20001, 20002, 20005, 20006).
void ma_trirebin(float x1, float y1, float x2, float y2, float x3, float y3, float value,
                 float area, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, int& xcount, int& ycount, float* array, int& status);

// Cuts the triangle by the lines X = xl and Y = yl and returns the areas of
// the four quadrants, which sum to `area`: left-below, right-below,
// left-above, right-above. Each line must cross the triangle (a vertex
// strictly below the line and one not below it); nothing but the status on
// entry is checked.
void ma_cal_trilines(float x1, float y1, float x2, float y2, float x3, float y3, float xl,
                     float yl, float area, float& lower_left, float& lower_right,
                     float& upper_left, float& upper_right, int& status);
