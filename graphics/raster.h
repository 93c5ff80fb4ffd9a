// The internal 8-bit raster that stands in for the workstations while
// raster mode is on (3-D views): polylines, fill areas, triangles and
// projected images in data coordinates are drawn into it cell by cell, and
// the finished picture goes to every active workstation as one image.
//
// Cell (i, j), 1 <= i <= width, 1 <= j <= height, is byte (i - 1) + (j - 1) *
// width. Raster coordinates are u = x_offset + x_scale * x, v = y_offset +
// y_scale * y (the page coordinates times the larger raster side N); column
// i covers u from i - 1 to i. Rows count up from the bottom; when the raster
// was sized from an X11 window it is stored top-down, and row r is kept in
// stored row height - r + 1. Nothing here writes a cell outside the raster.
#pragma once

#include <cstdint>

// true: sizes the raster from the active workstations (an X11 window gives
// its pixels, a PostScript page 950 cells per page unit; the last active one
// decides), clears it and diverts polylines and fill areas into it. A raster
// that cannot be had (no active workstation gives none) leaves raster mode
// off with a warning and the status good. false: sends the written box of
// the raster to every active workstation, the rest of the page filled in
// the background colour, gives back the kernel's line and fill colours to
// each, and releases the raster.
void dg_set_rastermode(bool on, int& status);

// The polyline through n points (at least 2, 130017) in the raster's line
// colour: one cell wide, solid, Bresenham cells between the end cells.
void dg_ras_pl(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status);

// The polygon of n points (3 to 19; fewer 130017, more 130009) filled with
// the raster fill byte, each row from its leftmost to its rightmost crossing.
void dg_ras_fa(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status);

// The background colour b (the colour of matching corners, -1 when all four
// differ) and the smallest box c1..c2 by r1..r2 (stored rows) outside which
// every cell of the region holds b, with one cell of margin. The box of a
// raster all in b has x1 > x2 or y1 > y2. Region faults: width 20001,
// height 20002, columns 20005, rows 20006.
void dg_bmaxsetregion(int width, int height, int c1, int r1, int c2, int r2,
                      const std::uint8_t* raster, int& background, int& x1, int& y1, int& x2,
                      int& y2, int& status);

// Paints the image region xstrelm..xendelm, ystrelm..yendelm, projected onto
// the quadrilateral of corners 1 to 4 (data coordinates; corner 1 at the
// first column and row, 2 at the last column and first row), into the raster
// of width x height cells: values between the limits onto the image colours,
// masked elements (use_mask) in the mask colour. Linear along each edge and
// across each raster row. Refuses xmaxdat or width below 1 (130001), ymaxdat
// or height below 1 (130002), a bad column range (130005) or row range
// (130006); two coincident adjacent corners paint nothing.
void dg_ras_3dmimage(bool use_mask, float lower, float upper, float x1, float y1, float x2,
                     float y2, float x3, float y3, float x4, float y4, int xmaxdat, int ymaxdat,
                     int xstrelm, int ystrelm, int xendelm, int yendelm, const float* image,
                     const bool* mask, int mask_colour, int width, int height,
                     std::uint8_t* raster, int& status);

// The u at which the edge v = m u + c reaches height y: c for a vertical
// edge (m above 1e5), for a horizontal one (m = 0) 1.7e38 when c equals y
// and -1.7e38 otherwise.
float dg_ras_xinter(float m, float c, float y);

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

// One edge into a row table from row `first_row`: for a steep edge the
// column where the line enters each row, for a flat one the leftmost
// (left) or rightmost cell on each row.
void dg_ras_triline(int x1, int y1, int x2, int y2, bool left, int first_row, int rows,
                    int* table);

// Fills the triangle of three points in data coordinates into the raster
// with the raster fill byte (at most 4096 rows, else 130037 and nothing).
void dg_ras_triangle(float x1, float y1, float x2, float y2, float x3, float y3, int width,
                     int height, std::uint8_t* raster, int& status);
