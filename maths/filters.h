// Neighbourhood filters on a region: box (top-hat), median and kernel
// filters, a radially symmetric image from a profile, and mask growth.
//
// A box of n elements centred on element c covers c - L .. c + R with
// L = (n - 1) / 2 and R = n / 2 (an even box reaches one further up). The
// window of element (x, y) is the box in X and in Y cut to the region: only
// elements of the region enter it. The top-hat, median and kernel filters
// read an input array and write a distinct output array over the same region
// indices, each array with its own dimensions; nothing outside the region is
// written. Faults set 20001, 20002, 20005, 20006 or the codes named below and
// change nothing.
#pragma once

// Sum of the input over the window of every element, or with `average` its
// mean. Running sums: a constant cost per element whatever the box size.
// A box below 1: 20017 (X), 20018 (Y).
void ma_tophatcon(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int xbox, int ybox, bool average, int xmaxout,
                  int ymaxout, float* output, int& status);

// ma_tophatcon with the caller's work vector of column sums (at least
// xendelm reals; a shorter one: 20037).
void ma_tophat2con(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int xbox, int ybox, bool average, int work_length,
                   int xmaxout, int ymaxout, float* work, float* output, int& status);

// Median of the input over the window of every element (an even count gives
// the mean of the two middle values). The window is kept sorted in
// window_values with the column of each value in window_columns (both at
// least xbox * ybox long, else 20005); column_buffer holds one column (at
// least ybox long, else 20037). A box below 1: 20017 (X), 20018 (Y).
void ma_medfilter(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int xbox, int ybox, int list_length,
                  int column_length, int xmaxout, int ymaxout, float* column_buffer,
                  float* window_values, int* window_columns, float* output, int& status);

// output(x, y) = sum over i = 1..kx, j = 1..ky of
//   kernel(i, j) * input(x - Lx + i - 1, y - Ly + j - 1),
// input elements outside the region contributing nothing; the kernel is not
// reflected and the sum not renormalised. Kernel sizes below 1 or beyond the
// kernel array: 20017 (X), 20018 (Y).
void ma_sconvolution(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, int xmaxkernel, int ymaxkernel, int kx, int ky,
                     const float* kernel, int xmaxout, int ymaxout, float* output, int& status);

// Adds to every element of the region the profile value at the radius
// f = sqrt(dx^2 + dy^2) / step, dx = (xcentre - (x - 0.5)) * xscale,
// dy = (ycentre - (y - 0.5)) * yscale: mode 0 the nearest profile element
// (element k serves k - 1.5 <= f < k - 0.5), mode 1 linear between elements
// m and m + 1 over m - 0.5 .. m + 0.5; constant beyond both ends. A mode
// other than 0 or 1, or a number of values outside 1..profile_dimension:
// 20017; a step not above 0: 20021.
void ma_symfun(float step, int profile_dimension, int number_values, const float* profile,
               float xcentre, float ycentre, int mode, float xscale, float yscale, int xmaxdat,
               int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, float* output,
               int& status);

// Widens the masked area by `steps` pixels (city-block) within the region:
// each step masks every element that is masked or has a masked edge
// neighbour inside the defined data xnumdat by ynumdat (neighbours outside
// the region count). The work mask has the dimensions of the mask.
void ma_maskgrow(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, int steps, bool* mask, bool* work, int& status);
