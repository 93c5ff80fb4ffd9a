// The computations behind the mask tools, on the mask array alone: one byte
// per element of the program arrays (xmaxdat by ymaxdat, X fastest), true
// for an element masked off, 1-based element limits. No prompts, no status
// beyond the region checks of the callers.
#pragma once

// Masks the elements (i, j) of columns max(1, xc - R)..min(xnumdat, xc + R)
// and rows likewise (R the radius rounded, halves away from zero) whose
// distance sqrt((i - xc)^2 + (j - yc)^2) is at most `radius`: a disc about
// element (xc, yc), clipped to the defined data. Nothing is un-masked.
void vso_cal_maskdisc(int xmaxdat, int xnumdat, int ynumdat, int xc, int yc, float radius,
                      bool* mask);

// Sets to `value` every element (i, j), 1 <= i <= xendelm, 1 <= j <= yendelm,
// whose centre (x_axis(i), y_axis(j)) lies inside the polygon of the n
// vertices x, y (closed from vertex n back to vertex 1; even-odd rule) or on
// its boundary. Each row takes its crossings with the edges, so the cost is
// rows x edges plus the elements set; the axis values must increase.
void vso_cal_maskpolygon(int xmaxdat, int xendelm, int yendelm, const float* x_axis,
                         const float* y_axis, int n, const float* x, const float* y, bool value,
                         bool* mask);

// Masks the band of width w along the circle about (xc, yc) of radius r
// between the angles a1 <= a3 (radians; with `wraps` a1 is below 0 and the
// angles a1 + 2 pi .. 2 pi count too), over the elements of the box
// columns i1..i2, rows j1..j2: element (i, j), centre (i - 0.5, j - 0.5) in
// pixel coordinates, is masked when (r - w/2)^2 <= d^2 <= (r + w/2)^2 and its
// angle, taken in [0, 2 pi), lies between a1 and a3.
void vso_cal_maskband(int xmaxdat, int i1, int j1, int i2, int j2, float xc, float yc, float r,
                      float w, float a1, float a3, bool wraps, bool* mask);

// Grows the mask of the region by `cycles` four-neighbour steps: after each
// step an element of the region is masked when it or an edge neighbour
// inside the defined data (xnumdat by ynumdat, held to the arrays) was
// masked before the step. Elements outside the region never change; their
// mask still grows into it. Done as one city-block distance transform of the
// region (two passes along X, two along Y) when the region lies within the
// defined data, else step by step. Throws std::bad_alloc when the work
// space cannot be had, the mask then unchanged.
void vso_cal_maskgrow(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, int cycles, bool* mask);
