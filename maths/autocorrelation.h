// Circular autocorrelation of a region through the 2-D FFT.
#pragma once

// Replaces elements (1 .. nx, 1 .. ny) (both powers of two; rows after
// nrows must hold zeros) by R(p, q) = sum over m, n of x(m, n) x((m + p) mod
// nx, (n + q) mod ny), unnormalised, R(p, q) in element (p + 1, q + 1); with
// `centre` the halves are exchanged so that R(0, 0) stands at
// (nx/2 + 1, ny/2 + 1) (for one row, the X halves). The two tables are taken
// for the call and always released. Checks: xmaxdat below 1 (20001),
// ymaxdat below 1 (20002), nx outside 1 .. xmaxdat (20005), ny outside
// 1 .. ymaxdat (20006), ny not a power of two (20026), nx not a power of two
// (20025), a region one element wide but more than one high (20005); a
// refused allocation returns its status; nrows outside 0 .. ny is found by
// the forward transform (20006). On a fault the data are unchanged.
void ma_autocorrelation(bool centre, int xmaxdat, int ymaxdat, int nx, int ny, int nrows,
                        float* data, int& status);
