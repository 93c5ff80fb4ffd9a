// The Chebyshev surface fit: a 2-D Chebyshev polynomial fitted by least
// squares to the unmasked elements of a region (positions are the axis
// values) and evaluated over the region into the memory.
#pragma once

// "SURFACE POLYNOMIAL": asks the X and Y orders, fits, evaluates the surface
// into `memory` over the region and writes the RMS residual over the
// unmasked elements. `done` tells that the memory was written. Refuses
// xmaxdat < 1 (110001), ymaxdat < 1 (110002), a bad region (110005,
// 110006); a fit the maths library refuses leaves its status.
void vso_chebyshev(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, const float* x_axis, const float* y_axis, const bool* mask,
                   float* memory, bool& done, int& status);

// The fit: coefficients c(j, i) at [j + y_capacity * i] (first index the Y
// degree), and the normalisation ranges of the points used.
void vso_fitchebyshev(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, const float* data, const float* x_axis, const float* y_axis,
                      const bool* mask, int x_capacity, int y_capacity, int x_order, int y_order,
                      int& result, float& xmin, float& ymin, float& xmax, float& ymax,
                      float* coefficients, int& status);

// Gathers the unmasked elements row by row: per row with points its count
// and Y axis value, and each point's X axis value and data value.
void vso_subfitcheby(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* data, const float* x_axis, const float* y_axis,
                     const bool* mask, int point_capacity, int row_capacity, int& rows,
                     int* points_per_row, float* x_positions, float* y_rows, float* values);
