// Graphical input of a projection region: a line and the extent of the
// region on either side of it, outlined and confirmed.
#pragma once

#include <string>

// Returns the corners C1..C5 (C5 = C1, pixel coordinates) of the region
// about the line L1 -> L2: C1 = L1 + d1, C2 = L2 + d1, C3 = L2 + d2,
// C4 = L1 + d2, d1 and d2 the perpendicular offsets of the two limit
// points. With `centre_given` one end is clicked and the line runs through
// the centre (data coordinates) from the end's mirror image to the end.
// A cancel gives the escape status.
void vso_inp_projection(bool mask_shown, bool centre_given, float x_centre, float y_centre,
                        int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, const float* x_axis, const float* y_axis, const float* data,
                        const bool* mask, const std::string& title, const std::string& xlabel,
                        const std::string& ylabel, const std::string& zlabel, float unused_x,
                        float unused_y, float* corner_x, float* corner_y, int& status);
