// The state of the 3-D views (view geometry, surface style, axes) and the
// primitives that draw lines, polygons and text given in 3-D through the
// current view onto the kernel's data coordinates.
//
// Projection of (x, y, z): X = x + xo, Y = y + yo, Z = z + zo; with the
// rotation theta about the vertical and the elevation phi,
//   u = X cos(theta) + Y sin(theta), w = -X sin(theta) + Y cos(theta),
//   v = Z cos(phi) + w sin(phi),     d = w cos(phi) - Z sin(phi),
// and the point is (D u / (D + d), D v / (D + d)), D the viewing distance.
// With theta = phi = 0 the viewer looks along +y, x to the right, z up.
#pragma once

#include <string_view>

// The view: offsets, rotation and elevation (radians), viewing distance, the
// projected window (x min, y min, x max, y max) and the height scale.
void gs_set_3dview(float x_offset, float y_offset, float z_offset, float rotation,
                   float elevation, float distance, float window_x1, float window_y1,
                   float window_x2, float window_y2, float height_scale, int& status);
void gs_inq_3dview(float& x_offset, float& y_offset, float& z_offset, float& rotation,
                   float& elevation, float& distance, float& window_x1, float& window_y1,
                   float& window_x2, float& window_y2, float& height_scale, int& status);
// The default view: no offsets or angles, distance 10000, window -1..1,
// height scale 1.
void gs_def_3dview(int& status);

// Surface style: lines, line colour, line width factor, filled, filled by
// height colours, single fill colour.
void gs_set_3dstyle(bool lines, int line_colour, float line_width, bool fill, bool height_colours,
                    int fill_colour, int& status);
void gs_inq_3dstyle(bool& lines, int& line_colour, float& line_width, bool& fill,
                    bool& height_colours, int& fill_colour, int& status);
// Projected images below and above the surface.
void gs_set_3dsimage(bool low_image, bool top_image, int& status);
void gs_inq_3dsimage(bool& low_image, bool& top_image, int& status);
// Data box edges, back walls with axes, axis numbers.
void gs_set_3daxes(bool box, bool walls, bool numbering, int& status);
void gs_inq_3daxes(bool& box, bool& walls, bool& numbering, int& status);

// The projected point of (x, y, z) in the current view. A point at or
// behind the eye (D + d not above 0) is held just in front of it.
void gs_3dproject(float x, float y, float z, float& px, float& py);

// A polyline of 2..200 points (fewer 140017, more 140009), a polygon of
// 2..20 points filled (the same codes), one line, and a text at a point,
// with the kernel's current attributes.
void gs_3polyline(int n, const float* x, const float* y, const float* z, int& status);
void gs_3fillarea(int n, const float* x, const float* y, const float* z, int& status);
void gs_3line(float x1, float y1, float z1, float x2, float y2, float z2, int& status);
void gs_3text(float x, float y, float z, std::string_view text, int& status);

// ---- 3-D line view and the axes of 3-D views.

// The region as a 3-D line view: every row a profile of its values, row k
// from the front shifted right by s and up by R s / ny (s = 0.5 k, or
// 0.5 k + 0.25 with hidden lines removed, values then held to the range),
// inside a frame whose vertical axis carries the intensity, with the row
// axis along the diagonal. The intensity range follows the image scaling
// mode; a range of no extent is widened. The wanted data display range is
// left as it was. Checks 140001, 140002, 140005, 140006 (at least two
// columns and rows).
void gs_3dlines(bool hidden, int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                std::string_view title, std::string_view xlabel, std::string_view ylabel,
                std::string_view zlabel, int& status);

// The rows with hidden lines removed by a floating upper horizon held in
// hx, hy (max_points each). More columns than max_points, or a horizon that
// would outgrow it, gives 140009 and draws no further.
void gs_3dhidelines(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, float zmin, float zmax, float rows, int max_points,
                    float* hx, float* hy, int& status);

// A ticked axis along the line (x1, y1)-(x2, y2) in data coordinates for the
// values start..end (start below end, 140013), ticks on the clockwise side
// (the other with flip), numbered and labelled on the clockwise side (the
// anticlockwise one with other_side).
void gs_3dyaxis(float x1, float y1, float x2, float y2, float value_start, float value_end,
                bool flip, bool numbers, bool other_side, std::string_view label, int& status);

// A 3-D axis along direction code 1 (x), 2 (y) or 3 (z) from start to end
// (start below end, 140013), its other two coordinates a and b (x, y, z
// order with its own left out), for the values value_start..value_end, ticks
// pointing along (d1, d2, d3), numbered with the given alignments.
void gs_3linaxis(int code, float start, float end, float value_start, float value_end, float a,
                 float b, float d1, float d2, float d3, bool numbers, int horizontal,
                 int vertical, int& status);
// Its line and ticks: n large ticks from `first` every `step`, `small`
// small ticks per interval (0..100) within start..end. Refuses a code
// outside 1..3, n < 0 or small outside 0..100 (140017), a negative length
// (140021), start not below end (140013); a zero direction after the line
// is drawn gives 9999.
void gs_3linticks(int code, float start, float end, float a, float b, float first, float step,
                  int n, int small, float d1, float d2, float d3, float large_length,
                  float small_length, int& status);
// Its numbers, at `distance` along the direction from each tick, with a
// "*10E" power beyond the last when the values were scaled.
void gs_3linaxenum(int code, float a, float b, float first, float step, float first_value,
                   float value_step, int n, float distance, float d1, float d2, float d3,
                   int horizontal, int vertical, int& status);

// ---- 3-D surface.

// The region as a shaded perspective surface in the current view: the data
// window is the view's projected window, the viewport the graph page
// position; the title (when its style is on) goes centred at the top of the
// page under the unity transform, which stays. Checks 140001, 140002,
// 140005, 140006 (at least two columns and rows).
void gs_3dsurface(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                  const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  std::string_view title, std::string_view xlabel, std::string_view ylabel,
                  std::string_view zlabel, int& status);

// Everything but the title: the region reduced by block averages to at most
// the 3-D pixel limit per side (and at least 2 per side), heights h (v - zlo)
// with the intensity range by the image scaling mode (logarithmic when the
// kernel's flag is on: data all below zero give a warning and 141004), each
// cell painted back to front into the raster in bands of the image colours
// by height, with the walls, box, axes and projected images the style asks
// for, and the raster shown as one image. Raster mode is off on every way
// out.
void gs_3surface(float rotation, float elevation, float height_scale, int xmaxdat, int ymaxdat,
                 const float* data, const float* x_axis, const float* y_axis, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, int& status);

// The part of a triangle whose height lies in lower..upper, filled.
void gs_3dsub1(const float* x, const float* y, const float* z, float lower, float upper,
               int& status);

// The image of the region projected onto the parallelogram P1, P2, P3 and
// P4 = P3 - (P2 - P1), painted into the raster between the limits (made
// usable first as an image's are).
void gs_3drmcellarray(bool use_mask, float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3, int xmaxdat, int ymaxdat, const float* data,
                      const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      float minimum, float maximum, int& status);
