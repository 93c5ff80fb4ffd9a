// Smoothing spline surface fit to scattered weighted points.
//
// The surface is a tensor-product B-spline of degrees kx, ky (1 to 5); with
// both 3 it is a bicubic_spline (maths/bicubic_spline.h). Its knots are
// placed automatically: starting from the least-squares polynomial, a knot
// is added in the interval of largest residual until the weighted sum of
// squared residuals fp falls below the smoothing factor s; the spline is
// then smoothed (its kx-th and ky-th derivative jumps weighted by 1/p) with p
// found by rational interpolation so that fp = s within 0.001 s. Single
// precision throughout. No status: the result code tells the outcome.
#pragma once

// Work-array lengths a caller of surfit must provide, from the degrees, the
// knot bounds and the number of points.
int surfit_lwrk1(int m, int kx, int ky, int nxest, int nyest);
int surfit_lwrk2(int kx, int ky, int nxest, int nyest);
int surfit_kwrk(int m, int kx, int ky, int nxest, int nyest);

// Fits s(x, y) to the m points (x, y, z) with weights w on the rectangle
// [xb, xe] x [yb, ye].
//   iopt -1: weighted least squares with the interior knots given in
//            tx[kx + 1 .. nx - kx - 2] and ty likewise (0-based);
//         0: smoothing spline afresh; 1: continuing the previous call with
//            its knots and wrk1[0] (fp0, the polynomial's sum of squares).
//   nxest, nyest bound the knot counts, nmax is the length of tx and ty,
//   eps (0 < eps < 1) the relative threshold of the rank test; c holds
//   (nxest - kx - 1)(nyest - ky - 1) reals, Y index fastest.
// Result code ier: 0 fp within 0.001 s of s; -1 interpolating (fp = 0); -2
// the least-squares polynomial; -rank a rank-deficient minimum-norm
// solution; 1 more knots than nxest, nyest needed; 2 the smoothing iteration
// left its course; 3 20 iterations without convergence; 4 more coefficients
// than points needed; 5 no interval can take a knot; 10 bad input (a line
// "SURFIT ERROR: ..." on standard output, nothing else changed); above 10
// wrk2 too short: the length needed. x and y are never changed.
void surfit(int iopt, int m, const float* x, const float* y, const float* z, const float* w,
            float xb, float xe, float yb, float ye, int kx, int ky, float s, int nxest,
            int nyest, int nmax, float eps, int& nx, float* tx, int& ny, float* ty, float* c,
            float& fp, float* wrk1, int lwrk1, float* wrk2, int lwrk2, int* iwrk, int kwrk,
            int& ier);
