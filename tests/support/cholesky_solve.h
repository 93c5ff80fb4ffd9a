#pragma once
// The tests' own dense solve, for reference minima worked out in double
// precision beside the engine.
#include <cmath>
#include <vector>

// Solves a x = b by Cholesky, a symmetric positive definite, n x n with n
// the length of b.
inline std::vector<double> cholesky_solve(std::vector<double> a, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  for (int k = 0; k < n; ++k) {
    a[k * n + k] = std::sqrt(a[k * n + k]);
    for (int i = k + 1; i < n; ++i) a[i * n + k] /= a[k * n + k];
    for (int j = k + 1; j < n; ++j)
      for (int i = j; i < n; ++i) a[i * n + j] -= a[i * n + k] * a[j * n + k];
  }
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < i; ++k) b[i] -= a[i * n + k] * b[k];
    b[i] /= a[i * n + i];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int k = i + 1; k < n; ++k) b[i] -= a[k * n + i] * b[k];
    b[i] /= a[i * n + i];
  }
  return b;
}
