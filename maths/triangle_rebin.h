// Area-exact re-binning of one triangle onto an output grid.
//
// Positions are continuous pixel coordinates of the output array: pixel i
// covers X from i - 1 to i, pixel j covers Y from j - 1 to j. A transformed
// input pixel is split into two triangles and each is re-binned here; the
// caller clears the output region and the two counters before a pass.
#pragma once

#include <cstddef>

// Adds value * (area of the part of the triangle over pixel (i, j)) to every
// output pixel of the region that the triangle overlaps. The pieces of one
// triangle always sum to `area` (some are measured, the rest taken as
// differences from it), so an area that is not the geometric one shows in
// those. A border crossed by less than 0.005 is not cut: the sliver goes to
// the pixel below it. A triangle spanning more than three pixels in X (then
// in Y) adds nothing and increases xcount (ycount); one wholly outside the
// region is neither added nor counted; pieces outside the region are dropped.
// Checks the output array and region (20001, 20002, 20005, 20006).
void ma_trirebin(float x1, float y1, float x2, float y2, float x3, float y3, float value,
                 float area, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, int& xcount, int& ycount, float* array, int& status);

// Cuts the triangle by the lines X = xl and Y = yl and returns the areas of
// the four quadrants, which sum to `area`: left-below, right-below,
// left-above, right-above. Each line must cross the triangle (a vertex
// strictly below the line and one not below it); nothing but the status on
// entry is checked.
void ma_cal_trilines(float x1, float y1, float x2, float y2, float x3, float y3, float xl,
                     float yl, float area, float& lower_left, float& lower_right,
                     float& upper_left, float& upper_right, int& status);

// The output of a pass of ma_trirebin_row: the array with its X dimension
// and the region that pieces may enter (checked by the caller).
struct ma_tri_target {
  int xmaxdat, xstrelm, ystrelm, xendelm, yendelm;
  float* array;
};

// Re-bins the input pixels first..last (0-based) of one row of a mesh,
// several triangles at a time, into the pieces ma_trirebin_kernel gives (up
// to rounding; a triangle with a vertex that is not finite lands nowhere),
// added triangle by triangle in the order below: pixel i has the corners (lx, ly)[i], [i + 1] on its lower edge
// and (ux, uy)[i], [i + 1] on its upper edge, and is cut along the diagonal
// from lower i to upper i + 1 into (l[i], l[i + 1], u[i + 1]) and (l[i],
// u[i + 1], u[i]), both with the value values[i] * value_scale, and with
// the areas areas[2 i], areas[2 i + 1], or their geometric areas when
// `areas` is null. The triangles passed over are added to the counters. No
// check.
void ma_trirebin_row(const float* lx, const float* ly, const float* ux, const float* uy,
                     const float* values, float value_scale, const float* areas, int first,
                     int last, const ma_tri_target& out, int& xcount, int& ycount);

// The same for a mesh whose pixels all have one shape, as under an affine
// map, every triangle with `area`: pixel i has the lower corner (lx, ly)[i] and the others at + (xx, xy),
// + (xx + yx, xy + yy) and + (yx, yy) from it. The edges are the shape's
// own, so their reciprocals are worked out once for the row.
void ma_trirebin_row_affine(const float* lx, const float* ly, float xx, float xy, float yx,
                            float yy, const float* values, float value_scale, float area,
                            int first, int last, const ma_tri_target& out, int& xcount,
                            int& ycount);

// Whether ma_trirebin_row_pairs takes the mesh of ma_trirebin_row_affine
// with this shape and area: the pixel's image spans at most 1.99 in X and
// in Y (so it lies within a 3 x 3 block wherever it is, and no triangle is
// passed over), no edge runs along an axis, and the area is above 0.
bool ma_trirebin_pairs_fit(float xx, float xy, float yx, float yy, float area);

// The same as ma_trirebin_row_affine (which it calls for a vector of
// pixels holding a value that is not finite) for a shape that fits, up to
// rounding: each pixel's two triangles are placed as there, with the same
// slack at the borders, and the sums of their pieces are added into the
// pixel's 3 x 3 block, one add per output pixel and input pixel. No
// triangle is passed over, so nothing is counted. No check.
void ma_trirebin_row_pairs(const float* lx, const float* ly, float xx, float xy, float yx,
                           float yy, const float* values, float value_scale, float area,
                           int first, int last, const ma_tri_target& out);

// Quadrilaterals, each in the coordinates of its own 3 x 3 block (block
// pixel (a, b), a, b = 1..3, covers X from a - 1 to a and Y from b - 1 to
// b): corners (blx, bly)[i], (brx, bry)[i], (tlx, tly)[i], (trx, try_)[i],
// cut into the triangles (BL, BR, TL) and (TR, BR, TL) of the areas
// area_a[i] and area_b[i], both with the value values[i].
struct ma_tri_quads {
  const float *blx, *bly, *brx, *bry, *tlx, *tly, *trx, *try_;
  const float *values, *area_a, *area_b;
};

// Adds the pieces of quadrilaterals first..last (0-based) over their
// blocks, several at a time, the first triangle's before the second's, to
// sums[(a - 1 + 3 (b - 1)) plane + i], nine planes of sums: as
// ma_trirebin_kernel with each block as a 3 x 3 array and region, up to
// rounding. A triangle with a corner that is not finite lands nowhere;
// those passed over for their span are added to the counters. No check.
void ma_trirebin_blocks3(const ma_tri_quads& quads, int first, int last, float* sums,
                         std::ptrdiff_t plane, int& xcount, int& ycount);
