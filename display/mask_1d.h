// The mask editor of 1-D data: row ystrelm (or column xstrelm) of the data,
// drawn as an x/y graph.
#pragma once

#include <string>

// Lets the user mask and un-mask points of the 1-D region and narrow it;
// the mask and the region are changed in place.
void vso_1dmask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* data,
                const float* x_axis, const float* y_axis, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                float x_pixel_size, float y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm,
                int& yendelm, bool* mask, int& status);
