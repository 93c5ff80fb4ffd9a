// The X11 back end as the graphics kernel calls it: one window on one
// display. Routines report through `result` (0 done, non-zero failed);
// texts from the kernel are NUL-ended. No Xlib type appears here.
#pragma once

#include <string_view>

// --- Display, visual and colours -----------------------------------------

// Opens the display named by DISPLAY and one window of `width` x `height`
// pixels (updated to the size the window gets). format 1 portrait, 2
// landscape. result 1: no display; 2: the visual is neither 8-bit
// PseudoColor nor true colour (24-bit TrueColor or any 32-bit visual);
// 3: the window could not be named.
void dg_x11_open(int format, int shared_cells, int private_size, int& width, int& height,
                 int& result);

// The device's lowest and highest colour index and its image range.
void dg_x11_colourrange(int& min_index, int& max_index, int& min_image, int& max_image);

// Loads colour indices first..last from `table` (red, green, blue from 0 to 1,
// three reals an index counted from 0) and takes the image range. result 1
// when last is above 255 (nothing changes). The first argument is not read.
void dg_x11_colourmap(int unused, int first, int last, const float* table, int min_image,
                      int max_image, int& result);

// Releases the colours, font and contexts and closes the display.
void dg_x11_close();

// Window size in pixels.
void dg_x11_inq_size(int& width, int& height, int& result);

// mapping 1 colour map, 2 true colour; depth of the back end's images.
void dg_x11_inq_colourmapping(int& mapping, int& depth, int& result);

// Sets the window's name. result 1 when the name cannot be made into a text
// property. The first and last arguments are not read.
void dg_x11_title(int unused, const char* title, int length, int& result);

// The logarithmic intensity-scaling flag of images.
void dg_x11_zscaling(int flag);

// --- Drawing, fonts and attributes ----------------------------------------

// Data window and viewport (page coordinates); computes the pixel transform.
void dg_x11_transform(float x1, float y1, float x2, float y2, float vx1, float vy1, float vx2,
                      float vy2, int& result);

// Polyline (result 2 when n < 2), markers (2 when n < 1), fill area (1 when
// n > 200, 2 when n < 2). Points far outside the window are clipped before
// they become 16-bit pixel coordinates.
void dg_x11_pl(int n, const float* x, const float* y, int& result);
void dg_x11_pm(int n, const float* x, const float* y, int& result);
void dg_x11_fa(int n, const float* x, const float* y, int& result);

// Text at (x, y), trailing blanks trimmed; entered with a bad status it only
// records its position.
void dg_x11_text(float x, float y, std::string_view text, int& status);
// Draws a NUL-ended text; result -1 or -2 when rotated text cannot be made.
void dg_x11_textc(float x, float y, int& result, const char* text, int length);
// Width of the first n characters in the current font, in page units; left
// unchanged while no font can be loaded.
void dg_x11_textwidth(int n, float& width, std::string_view text);

void dg_x11_linecolour(int index, int& result);  // index -1: inverse drawing
void dg_x11_fillcolour(int index, int& result);
void dg_x11_markercolour(int index, int& result);
void dg_x11_textcolour(int index, int& result);
void dg_x11_linestyle(int style, int& result);   // 0, 1 solid; 2 dashed; 3 dotted; 4 dash-dot
void dg_x11_linewidth(float width, int& result);
void dg_x11_markerwidth(float width, int& result);
void dg_x11_markertype(int type, int& result);   // 1 dot, 2 plus, 3 star, 4 circle, 5 cross
void dg_x11_markerscale(float scale, int& result);
void dg_x11_textfont(int family, int& result);   // 1 proportional, 2 fixed
void dg_x11_textheight(float height, int& result);  // page units
void dg_x11_textangle(float angle, int& result);    // radians
void dg_x11_textalignment(int horizontal, int vertical, int& result);

// Clipping to the rectangle x1, y1 (lower left) to x2, y2 (data coordinates).
void dg_x11_clip(int on, float x1, float y1, float x2, float y2, int& result);

// Clears the window to its white background.
void dg_x11_clear(int& result);

// Sends all output and waits until the server has processed it.
void dg_x11_update();

// --- Window changes ----------------------------------------------------------

// Adopts a new window size, keeping the page shape of the window's format,
// and rebuilds the transform, pixel widths and font for it.
void Dg_x11_resize(int width, int height);
