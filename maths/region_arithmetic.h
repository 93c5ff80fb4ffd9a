// Element arithmetic on a region of 2-D arrays.
//
// Every routine checks its arguments through maths/region_check.h (20001,
// 20002, 20005, 20006 and the further codes named below), visits the region
// row by row (Y outer, X inner, ascending) and touches no element outside
// it. Routines on two arrays address element (x, y) of each array with its
// own X dimension, so arrays of different declared sizes combine as long as
// the region lies inside both. Nothing is allocated and nothing is kept.
#pragma once

// Sets every element of the region to `value`. A region fault also writes the
// offending limits straight to standard output.
void ma_rvalue(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               float value, float* array, int& status);

// The checks of ma_rvalue alone, with its lines and codes, for a caller that
// sets the region itself as it goes; false when ma_rvalue would have
// written nothing.
bool ma_rvalue_region_ok(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                         int yendelm, int& status);

// Sets every mask byte of the region to `value`.
void ma_l1value(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                bool value, bool* array, int& status);

// element := element * constant.
void ma_rcmult(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               float constant, float* array, int& status);

// element := element + constant.
void ma_rcadd(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              float constant, float* array, int& status);

// element := log10(element); elements at or below 1.0e-37 become -38.0 and
// give the warning 21004 once the whole region is done.
void ma_logarithm(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float* array, int& status);

// element := element ** power. The powers 1, 2, 0.5, 0 and -1 are exact
// special cases; problem is 1 after a negative element under 0.5 (set to
// 0.0), 2 after a zero under -1 (set to 1.7e38), else 0. The status is not
// changed by these cases.
void ma_power(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              float power, float* array, int& problem, int& status);

// Clips elements to [lower, upper], each bound only when its flag is set.
// Both flags with lower > upper: 20013.
void ma_threshold(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  bool lower_flag, bool upper_flag, float lower, float upper, float* array,
                  int& status);

// Reverses each row of the region (left_right true) or the order of its rows
// (false); a middle column or row stays in place.
void ma_rflip(bool left_right, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
              int yendelm, float* array, int& status);

// a2 := a2 + a1.
void ma_radd(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
             const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status);

// a2 := a2 - a1 (array 1 is subtracted from array 2).
void ma_rsubtract(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status);

// a2 := a2 * a1.
void ma_rmultiply(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status);

// a2 := a2 / a1; where a1 is exactly 0.0, a2 := -1.7014117e38 and, once the
// whole region is done, the warning 21003.
void ma_rdivide(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status);

// Variance of the product of data 1 and data 2:
// var2 := d1 * d1 * var2 + d2 * d2 * var1. Data 2 is not changed; the caller
// multiplies the data afterwards.
void ma_rvarmult(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data1, const float* variances1, int xmaxdat2, int ymaxdat2,
                 const float* data2, float* variances2, int& status);

// Inverse-variance weighted mean of two measurements, over data 2:
// var1 + var2 <= 0: d2 := (d2 + d1) / 2, var2 := 0; otherwise
// d2 := (var1 * d2 + var2 * d1) / (var1 + var2), var2 := var1 * var2 / (var1 + var2).
void ma_waverage(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data1, const float* variances1, int xmaxdat2, int ymaxdat2,
                 float* data2, float* variances2, int& status);

// a2 := a1 over the region.
void ma_rcopy(int xmaxdat1, int ymaxdat1, const float* array1, int xstrelm, int ystrelm,
              int xendelm, int yendelm, int xmaxdat2, int ymaxdat2, float* array2, int& status);

// Copies the region of array 1 so that its first element lands on
// (xstart2, ystart2) of array 2. Within one array the copy runs element by
// element in visiting order. A destination past array 2: 20009 (X), 20010 (Y).
void ma_rmove(int xmaxdat1, int ymaxdat1, const float* array1, int xstrelm, int ystrelm,
              int xendelm, int yendelm, int xmaxdat2, int ymaxdat2, int xstart2, int ystart2,
              float* array2, int& status);

// Element (y, x) of array 2 := element (x, y) of array 1 (distinct arrays);
// returns the output region first. A transposed region past array 2: 20038.
void ma_rtranspose(int xmaxdat1, int ymaxdat1, const float* array1, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int xmaxdat2, int ymaxdat2, float* array2,
                   int& xstrelm_out, int& ystrelm_out, int& xendelm_out, int& yendelm_out,
                   int& status);
