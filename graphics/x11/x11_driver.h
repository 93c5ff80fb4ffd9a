// The X11 back end as the graphics kernel calls it: one window on one
// display. Routines report through `result` (0 done, non-zero failed);
// texts from the kernel are NUL-ended. No Xlib type appears here.
#pragma once

#include <cstdint>
#include <string>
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

// --- Images and spy-glass ----------------------------------------------------
//
// An image is one X11 image in the display's pixel format, put with one
// XPutImage. The rectangle x1, y1 .. x2, y2 (data coordinates) covers the
// columns X1 = trunc(x1 * x_scale + x_offset) to X2 and the rows between
// P1 and P2 (the same for y, counted up from the bottom): W = X2 - X1 + 1
// pixels across, H = P2 - P1 - 1 up (each at least 1), top left at row
// y_pixels - P2. Pixel column i shows array column xstart + trunc((i + 0.5)
// * nx / W), pixel row j (from the top) array row ystart + ny - 1 -
// trunc((j + 0.5) * ny / H): the nearest element, no averaging. Only the
// part inside the window is built. Arrays have rows of xmaxdat elements,
// 1-based; ymaxdat is not read.

// Cell array of colour indices. result 1 when the image memory cannot be had.
void dg_x11_ca(float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat, int xstart,
               int ystart, int nx, int ny, const int* array, int& result);

// Real image region scaled onto the image colours L..U (n of them) between
// minimum a and maximum b: linearly, index = L + trunc((v - a) * n / (b - a)
// + 0.5), or by the decimal logarithm through n thresholds from a to b
// (dg_x11_zscaling); clamped to L..U, NaN gives L. Masked elements (use_mask
// and mask true) take the mask colour. result 1 no image memory, 2 a
// logarithmic range with a below 1e-11 or b not above a (nothing drawn).
void dg_x11_rmca(int use_mask, float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat,
                 int xstart, int ystart, int nx, int ny, const float* data, const bool* mask,
                 float minimum, float maximum, int mask_colour, int& result);

// Copies nx x ny cells of the kernel's raster of colour-index bytes, from
// the 1-based cell (first_column, first_row), to the window with its top
// left at pixel (column, row). result 1 when the image memory cannot be had.
void dg_x11_bca(int column, int row, int raster_width, int raster_height, int first_column,
                int first_row, int nx, int ny, const std::uint8_t* raster, int& result);

// Keeps the spy-glass settings for the next input calls (mode above 0 shows
// it): the displayed region xstart..xend, ystart..yend of `data`, the
// image's rectangle in page coordinates, the spy-glass box in data
// coordinates and the elements it shows across and up. Draws nothing.
void dg_x11_spyglass(int mode, int xmaxdat, int ymaxdat, int xstart, int ystart, int xend,
                     int yend, const float* data, float image_x1, float image_y1,
                     float image_x2, float image_y2, float glass_x1, float glass_y1,
                     float glass_x2, float glass_y2, int width, int height, int& result);

// Draws the spy-glass for the pointer at a window pixel: the elements round
// the one under the pointer, scaled between their own extremes, framed and
// crossed, with the read-out "X=..., Y=..., I=..." at the top left.
void Dg_x11_draw_spyglass(int column, int row);

// The smallest and largest value of the region x1..x2, y1..y2 (1-based,
// inclusive); they start from 1.7e38 and -1.7e38.
void Dg_x11_maxmin(int xmaxdat, int ymaxdat, int x1, int y1, int x2, int y2, const float* data,
                   float& minimum, float& maximum);

// --- Input, events and line editing -------------------------------------------
//
// Types returned: 0 a click (x, y in page coordinates), 1 the window was
// exposed, mapped or resized, 2 a line ended by Return, KP_Enter or
// Linefeed, 3 a line ended by Tab; polling (mode 10) also gives -1 (nothing
// waiting) and -2 (no click, but the pointer moved). A cross-hair follows
// the pointer during a call, with the rubber band and the spy-glass when set.

// Waits for (mode 10: polls for) a click. With mode above 0 a window change
// ends the call with type 1; otherwise it is only taken in.
void dg_x11_coordinate(int mode, int& type, float& x, float& y, int& result);

// Edits a line typed into the window, with pointer events: a click or a
// window change also ends it. The prompt box x1, y1 .. x2, y2 (data
// coordinates) is drawn when show_prompt is not 0; use_initial starts from
// the first `length` characters of `text`. Keys: Left, Right move the cursor;
// Up, Down walk the history of the last 40 lines; BackSpace, Delete remove
// the character before the cursor; refused keys ring the bell. A line of
// more than 257 characters is refused. The edited line comes back in `text`
// and, when not empty, joins the history. event_wk is not read (the kernel
// fills it). Without a font nothing is read.
void dg_x11_event(int mode, int show_prompt, const char* prompt, int use_initial, int length,
                  float x1, float y1, float x2, float y2, int& type, int& event_wk, int& result,
                  float& x, float& y, std::string& text);

// The same editing without pointer events: the prompt box is always drawn,
// Tab only redraws, Return ends the line leaving `type` as it was; only a
// new window size with mode 1 ends it otherwise (type 1).
void dg_x11_string(int mode, const char* prompt, int use_initial, int length, float x1, float y1,
                   float x2, float y2, int& type, int& result, std::string& text);

// Draws the prompt box: filled in the fill colour, the prompt in its upper
// part and the line below with the cursor (before character `cursor`,
// 1-based) shown white on black.
void Dg_x11_draw_prompt(float x1, float y1, float x2, float y2, int prompt_length,
                        const char* prompt, int cursor, int line_length, const char* line);

// Rubber band for the next input calls: 0 none, 1 a line from the anchor
// (data coordinates) to the pointer, 2 a rectangle with them as corners.
void dg_x11_rubberband(int mode, float x, float y);

// Makes the next input call report a window change at once.
void dg_x11_set_update(int& result);

// Takes the window changes waiting (exposures, mappings, new sizes, which
// are adopted) and leaves clicks, keys and pointer motions queued for the
// input calls; resized 1 when there was one.
void dg_x11_poll_resize(int& resized, int& result);

// Adopts a new window size, keeping the page shape of the window's format,
// and rebuilds the transform, pixel widths and font for it. The wait for
// the window's answer is bounded and leaves other events queued.
void Dg_x11_resize(int width, int height);
