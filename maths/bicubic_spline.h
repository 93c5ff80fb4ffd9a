// The tensor-product B-spline surface of the spline routines, and the
// B-spline recurrence that the fit and the evaluation share.
#pragma once

#include <vector>

// A bicubic spline surface s(x, y) = sum_i sum_j c[(i - 1)(ny - 4) + j - 1] Ni(x) Mj(y),
// Ni the cubic B-splines on tx, Mj those on ty (i = 1..nx - 4, j = 1..ny - 4:
// the Y index varies fastest). At least 8 knots each way, four equal ones at
// each end of the range, the interior ones strictly increasing. Defined on
// [tx[3], tx[nx - 4]] x [ty[3], ty[ny - 4]]; the evaluation routines move
// positions outside it to the nearest edge.
struct bicubic_spline {
  int nx = 0;
  std::vector<float> tx;
  int ny = 0;
  std::vector<float> ty;
  std::vector<float> c;  // (nx - 4) * (ny - 4) coefficients
};

// The k + 1 B-splines of degree k on the knots t that are not zero at x, in
// h[0..k], by the de Boor-Cox recurrence. l is the 1-based knot interval:
// t[l - 1] <= x < t[l] (x may equal t[l] at the high end of the range).
inline void fpbspl(const float* t, int k, float x, int l, float* h) {
  float hh[6];
  h[0] = 1.0f;
  for (int j = 1; j <= k; ++j) {
    for (int i = 0; i < j; ++i) hh[i] = h[i];
    h[0] = 0.0f;
    for (int i = 1; i <= j; ++i) {
      const float tli = t[l + i - 1];
      const float tlj = t[l + i - j - 1];
      const float f = hh[i - 1] / (tli - tlj);
      h[i - 1] = h[i - 1] + f * (tli - x);
      h[i] = f * (x - tlj);
    }
  }
}
