// The state of the 3-D views.
#pragma once

#include <string>

// The default view.
void gs_def_3dview(int& status);
// Surface style: lines, line colour, line width factor, filled, filled by
// height colours, single fill colour.
void gs_set_3dstyle(bool lines, int line_colour, float line_width, bool fill, bool height_colours,
                    int fill_colour, int& status);
// Projected images below and above the surface.
void gs_set_3dsimage(bool low_image, bool top_image, int& status);
// Data box edges, back walls with axes, axis numbers.
void gs_set_3daxes(bool box, bool walls, bool numbering, int& status);

// The region as a perspective 3-D surface from the view last set, with the
// arguments of gs_2dcontour.
void gs_3dsurface(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                  const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const std::string& title, const std::string& xlabel, const std::string& ylabel,
                  const std::string& zlabel, int& status);
// The region as 3-D lines, hidden parts removed when `hidden`.
void gs_3dlines(bool hidden, int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const std::string& title, const std::string& xlabel, const std::string& ylabel,
                const std::string& zlabel, int& status);
