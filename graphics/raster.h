// The internal 8-bit raster that stands in for the workstations while
// raster mode is on (3-D views): polylines and fill areas in data
// coordinates are drawn into it cell by cell.
#pragma once

#include <cstdint>

// The polyline through n points (at least 2) in the raster's line colour.
void dg_ras_pl(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status);

// The polygon of n points (3 to 19) filled with the raster fill byte.
void dg_ras_fa(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status);

// Paints the image region xstrelm..xendelm, ystrelm..yendelm, projected onto
// the quadrilateral of corners 1 to 4 (data coordinates; corner 1 at the
// first column and row, 2 at the last column and first row), into the raster
// of width x height cells: values between the limits onto the image colours,
// masked elements (use_mask) in the mask colour.
void dg_ras_3dmimage(bool use_mask, float lower, float upper, float x1, float y1, float x2,
                     float y2, float x3, float y3, float x4, float y4, int xmaxdat, int ymaxdat,
                     int xstrelm, int ystrelm, int xendelm, int yendelm, const float* image,
                     const bool* mask, int mask_colour, int width, int height,
                     std::uint8_t* raster, int& status);

// ---- Triangles. Vertices are integer cells (column, row), rows upward.

// Stable sort of three vertices by row, lowest first.
void dg_ras_ordery(int x1, int y1, int x2, int y2, int x3, int y3, int& xl, int& yl, int& xm,
                   int& ym, int& xh, int& yh);

// First (left) and last (right) column of every row from the lowest to the
// highest vertex, entry k for row yl + k - 1; every cell an edge passes
// through is inside. A triangle taller than `rows` gives 130037 and leaves
// the tables alone.
void dg_ras_trixlimits(int xl, int yl, int xm, int ym, int xh, int yh, int rows, int* left,
                       int* right, int& status);
