// Region statistics, the automatic display range, extremes of block
// averages, a linear 1-D correction and the power of ten of a number.
//
// The region routines check their arguments through maths/region_check.h
// (20001, 20002, 20005, 20006 and the further codes named below) and write no
// output argument on a fault.
#pragma once

// Extremes, mean, total, root mean square, standard deviation and skewness
// of every element of the region, summed in double precision:
//   mean = S1 / n, rms = sqrt(S2 / n),
//   sigma = sqrt(max(0, S2 - n * mean^2) / (n - 1)),
//   skewness = (S3 - 3 mean S2 + 3 mean^2 S1 - n mean^3) / (n sigma^3)
// (0 when sigma < 1e-30). A region of one element has sigma 0. The four
// integers are always set to 0.
void ma_statistics(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, float& maximum, float& minimum, float& mean,
                   float& total, float& rms, float& sigma, float& skewness, int& integer1,
                   int& integer2, int& integer3, int& integer4, int& status);

// Display range that ignores a few very bright pixels: from the central
// sub-region and, for larger regions, a ring of patches and the corners,
// each giving max(min, mean - 3 sigma / s) .. min(max, mean + 5 sigma / s)
// with s = max(|skewness|, 1); the limits cover every candidate range.
void ma_difzscale(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, float& lower, float& upper, int& status);

// Smallest and largest average of the blocks of xblock by yblock elements
// tiling the region from its first element (left-over columns and rows at
// the high ends are ignored). A block size below 1 or beyond the region:
// 20017 (X), 20018 (Y).
void ma_rebinminmax(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int xblock, int yblock, float& minimum,
                    float& maximum, int& status);

// Largest block average, as ma_rebinminmax.
void ma_rebinmax(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, int xblock, int yblock, float& maximum, int& status);

// Smallest block average, as ma_rebinminmax.
void ma_rebinmin(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, int xblock, int yblock, float& minimum, int& status);

// data(x) *= 1 + (factor - 1) * (axis(x) - position1) / (position2 - position1)
// for x = xstrelm..xendelm: 1 at the first position, `factor` at the second,
// linear beyond. Equal positions: 20013.
void ma_1dintercorr(int xmaxdat, int xstrelm, int xendelm, float position1, float position2,
                    float factor, const float* axis, float* data, int& status);

// The power of ten m with 1 <= |value| / m < 10 (0.1 for 0.5, 100 for -250);
// 1 for 0, an infinite value or not a number.
double ma_dmultiplier(double value);
