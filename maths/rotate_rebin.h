// Rotation, reflection, scaling and block re-binning of a region into a
// separate output array.
//
// Positions are pixel coordinates: input pixel (x, y) is the square from
// (x - 1, y - 1) to (x, y); output positions use the same convention in the
// output array. Angles are radians, anticlockwise positive. Each routine
// clears its output region to 0.0 first (through ma_rvalue, which also
// tests that region: 20005, 20006) and then adds intensity into it, so the
// total is conserved except for what falls outside the output region. Input
// pixels outside the input region are never read, output pixels outside the
// output region never written. No routine works in place.
//
// The re-binning routines check, in this order: an X dimension of the input
// or the output below 1 (20001), a Y dimension of either below 1 (20002),
// the input region (20005, 20006), then their own arguments as stated. On
// any fault nothing is written into the output array.
#pragma once

#include <string_view>

// Image of (x, y) under rotation by `angle` about (xc, yc) followed by the
// shift: X = xc + c (x - xc) - s (y - yc) + xshift, Y = yc + s (x - xc) +
// c (y - yc) + yshift, with c, s the single-precision cosine and sine.
void ma_transform(float xc, float yc, float angle, float xshift, float yshift, float x, float y,
                  float& x_out, float& y_out, int& status);

// Rotation and shift re-binned area-exactly: each input pixel's image is cut
// into two triangles re-binned by ma_trirebin. Triangles that span more than
// three output pixels are lost and counted in a warning on the terminal.
// The two reals after the shift are not read.
void ma_rtransform(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                   float yshift, float unused1, float unused2, int xmaxout, int ymaxout,
                   int xstrout, int ystrout, int xendout, int yendout, float* out, int& status);

// The same transformation re-binned by sub-pixels: each input pixel is cut
// into x_sub by y_sub sub-pixels whose shares go whole into the output pixel
// under their transformed centres. x_sub below 1: 20017; y_sub: 20018.
void ma_rrotate(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                int xendelm, int yendelm, float xc, float yc, float angle, float xshift,
                float yshift, int x_sub, int y_sub, int xmaxout, int ymaxout, int xstrout,
                int ystrout, int xendout, int yendout, float* out, int& status);

// Reflection in the line through (x1, y1) and (x2, y2): by x_sub by y_sub
// sub-pixels, or area-exactly when either count is 0 (triangles passed over
// by ma_trirebin are not reported). Counts below 0: 20017, 20018; the two
// line points equal: 20021.
void ma_rreflect(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, float x1, float y1, float x2, float y2, int x_sub,
                 int y_sub, int xmaxout, int ymaxout, int xstrout, int ystrout, int xendout,
                 int yendout, float* out, int& status);

// Magnification by x_factor, y_factor (output pixels per input pixel) about
// the fixed point (x_fixed, y_fixed), each input pixel shared over the
// output pixels it overlaps by exact overlap weights. Checks the output
// region (20005, 20006), then each factor against 0.00001 .. 10.0 (20021
// for X, 20022 for Y). Note the output region comes before its dimensions.
void ma_rscale(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
               int xendelm, int yendelm, float x_factor, float y_factor, float x_fixed,
               float y_fixed, int xstrout, int ystrout, int xendout, int yendout, int xmaxout,
               int ymaxout, float* out, int& status);

// Reduction by whole factors: output pixel (X, Y) is the sum (or with
// `average` the mean) of the block of x_factor by y_factor input pixels
// from (xstrelm + (X - xstrout) x_factor, ystrelm + (Y - ystrout) y_factor).
// The output region ends at xendout = xstrout + (region width) / x_factor - 1
// and likewise in Y; both ends are returned before they are tested against
// the output dimensions (20009, 20010). Input pixels past the last whole
// block are not used. Factors below 1: 20017, 20018.
void ma_rrebin(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
               int xendelm, int yendelm, int x_factor, int y_factor, bool average, int xstrout,
               int ystrout, int xmaxout, int ymaxout, float* out, int& xendout, int& yendout,
               int& status);

// Shared by the image transforms.

// The common checks above: dimensions of input and output, then the input
// region. False when the routine must return.
bool ma_transform_args_ok(std::string_view position, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, int xmaxout, int ymaxout,
                          int& status);

// An affine map of input pixel coordinates: the corner (xstrelm - 1 + u,
// ystrelm - 1 + v) goes to (ox + u xx + v yx, oy + u xy + v yy).
struct ma_affine {
  double ox, oy;  // image of the lower-left corner of the first input pixel
  double xx, xy;  // image of one step along X
  double yx, yy;  // image of one step along Y
};

// Sets the output region to 0.0 and adds the image of every input pixel of
// the region under `map`, cut along its diagonal into two triangles, into
// it through ma_trirebin; the triangles it passes over are added to the
// counters. The corners are formed from the map for each corner, so
// neighbouring pixels share them exactly. The results are the same bits
// whatever the number of threads. No check: the caller has made them (the
// output region's with ma_rvalue_region_ok).
void ma_affine_rebin(int xmaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const ma_affine& map, int xmaxout, int ymaxout, int xstrout,
                     int ystrout, int xendout, int yendout, float* out, int& xcount, int& ycount,
                     int& status);

// The two-line warnings for triangles that the area re-binning passed over,
// X direction first; nothing for a count of 0. The status is not changed.
void ma_warn_skipped(int xcount, int ycount);
