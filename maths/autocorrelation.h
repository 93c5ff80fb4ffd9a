// Circular autocorrelation of a region through the 2-D FFT.
#pragma once

// Replaces elements (1 .. nx, 1 .. ny) (both powers of two; rows after
// nrows must hold zeros) by R(p, q) = sum over m, n of x(m, n) x((m + p) mod
// nx, (n + q) mod ny), unnormalised, R(p, q) in element (p + 1, q + 1); with
// `centre` the halves are exchanged so that R(0, 0) stands at
// (nx/2 + 1, ny/2 + 1) (for one row, the X halves). Checks those of
// ma_fft2d_args_ok (without nrows); the two tables are then taken for the
// call and released on every path; a refused allocation returns its status;
// nrows outside 0 .. ny is found by the forward transform (20006). On a
// fault the data are unchanged.
void ma_autocorrelation(bool centre, int xmaxdat, int ymaxdat, int nx, int ny, int nrows,
                        float* data, int& status);
