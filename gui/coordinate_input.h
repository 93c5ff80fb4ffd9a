// Coordinates given on the displayed data, in the GUI region.
#pragma once

#include <string>
#include <string_view>

#include "services/line_input.h"

// Points clicked on the displayed graph or image (its drawn data display
// range, with a 2 % band snapped onto its edges), with the prompt in a box
// in the page rectangle x1..x2 by y1..y2. num_points in: the number wanted,
// or 0 or less for up to max_points, finished by a click on the prompt box;
// out: the number given. With `join` the points are joined as they come.
// While input comes from a macro or the command stream the count and the
// values are typed; a count beyond max_points is refused (140005).
// Checks: x1 >= x2 140013, y1 >= y2 140014, no help line 140017,
// num_points > max_points 140005.
void gs_inp_coordinates(float x1, float y1, float x2, float y2, std::string_view prompt,
                        io_lines help, bool join, int max_points, int& num_points, float* x,
                        float* y, int& status);

// The same with the prompt box in the GUI region.
void gs_inp_fcoordinates(std::string_view prompt, io_lines help, bool join, int max_points,
                         int& num_points, float* x, float* y, int& status);

// One click anywhere, returned in page coordinates (typed as page
// coordinates from a macro or the command stream).
void gs_inp_pc(float x1, float y1, float x2, float y2, std::string_view prompt, io_lines help,
               float& x, float& y, int& status);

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
