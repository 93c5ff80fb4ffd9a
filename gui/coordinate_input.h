// Coordinates given on the displayed data, in the GUI region.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// Asks for up to `num_points` points (in: the number wanted, at most
// `max_points`; out: the number given) over the region xstrelm..xendelm by
// ystrelm..yendelm of `data` as last displayed, and returns them in data
// coordinates. `mask` may be null; with `draw` the points are joined as they
// are given. An escape or a cancelled input leaves the user-escape status.
void gs_inps_fcoordinates(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* data,
                          const bool* mask, const float* x_axis, const float* y_axis,
                          const std::string& title, const std::string& xlabel,
                          const std::string& ylabel, const std::string& zlabel,
                          std::string_view prompt, io_lines help, bool draw, int max_points,
                          int& num_points, float* x, float* y, int& status);
