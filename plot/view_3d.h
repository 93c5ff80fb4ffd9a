// The state of the 3-D views.
#pragma once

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
