// Images through the graphics kernel: regions of real images with their
// masks and intensity limits, arrays of colour indices, the spy-glass
// settings and 3-D image regions.
//
// Images are 4-byte reals dimensioned xmaxdat x ymaxdat, X varying fastest,
// addressed with 1-based element indices; masks are one bool per element
// (true = masked). A region is drawn onto the rectangle x1, y1 .. x2, y2 of
// data coordinates on every active workstation, whether raster mode is on or
// not. Values between the lower and upper limit map onto the image colours
// of the colour table, linearly or by the decimal logarithm
// (dg_set_logzscaling); values outside take the first or last image colour,
// NaN the first.
#pragma once

// The region of nx x ny elements from (xstrelm, ystrelm) scaled between the
// limits, masked elements in the mask colour when use_mask. The limits are
// first made usable: linear, equal limits L = U become 0.9 L and 1.1 U (both
// zero: -0.1 and 0.1); logarithmic, U not above 0 gives 1e-10 and 1e-9, a
// lower limit below 1e-5 one chosen from U (0.1 for U above 10000 down to
// U / 1000), equal limits 0.5 L and 2 U. Refuses xmaxdat below 1 (130001),
// nx (130017) or ny (130018) below 1, and a region outside the array
// (130005, 130006). A window that cannot take the image gives 139999.
void dg_rmaskcellarray(bool use_mask, float x1, float y1, float x2, float y2, int xmaxdat,
                       int ymaxdat, int xstrelm, int ystrelm, int nx, int ny, const float* image,
                       const bool* mask, float lower, float upper, int mask_colour, int& status);

// The same without a mask.
void dg_realcellarray(float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat,
                      int xstrelm, int ystrelm, int nx, int ny, const float* image, float lower,
                      float upper, int& status);

// A region of colour indices (colour bars). Refuses a first dimension below
// 1 (130001), nx (130017) or ny (130018) below 1 and a region outside the
// array (130005, 130006); a window that cannot take it gives 139999.
void dg_cellarray(float x1, float y1, float x2, float y2, int xdim, int ydim, int xstart,
                  int ystart, int nx, int ny, const int* array, int& status);

// Spy-glass for the next graphical inputs on the X11 window (mode above 0
// shows it, 0 turns it off): the displayed region xstrelm..xendelm,
// ystrelm..yendelm of `image`, drawn in the page rectangle image_x1,
// image_y1 .. image_x2, image_y2; the spy-glass box glass_x1 .. glass_y2 in
// data coordinates shows width x height elements round the one under the
// pointer. The image must stay in place while the spy-glass is on. Refuses
// xmaxdat below 1 (130001) and, while it is shown, a region outside the
// array (130002, 130005, 130006).
void dg_spyglass(int mode, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, const float* image, float image_x1, float image_y1, float image_x2,
                 float image_y2, float glass_x1, float glass_y1, float glass_x2, float glass_y2,
                 int width, int height, int& status);

// Paints the region, projected onto the quadrilateral of corners 1 (first
// column, first row), 2 (last column, first row), 3 and 4 (data
// coordinates), into the internal raster; only in raster mode, else a
// warning. Refuses xmaxdat (130001) or ymaxdat (130002) below 1 and columns
// not 1 <= xstrelm <= xendelm <= xmaxdat (130005).
void dg_3dmimage(bool use_mask, float lower, float upper, float x1, float y1, float x2, float y2,
                 float x3, float y3, float x4, float y4, int xmaxdat, int ymaxdat, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, const float* image, const bool* mask,
                 int mask_colour, int& status);
