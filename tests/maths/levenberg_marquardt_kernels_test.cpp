// The linear-algebra kernels of the damped step, checked against the damped
// normal equations solved directly in double precision: with R from A P = Q R
// (here Q = I, so A P = R and Q^T b = b), the step x of damping par solves
// (A^T A + par D^2) x = A^T b.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "maths/levenberg_marquardt.h"
#include "services/status.h"

namespace {

using Matrix = std::vector<std::vector<double>>;

// A small system: R (n x n, upper triangle used, row by row), the pivots,
// D and Q^T b.
struct System {
  const char* name;
  int n;
  std::vector<double> r;  // row by row
  std::vector<int> pivots;
  std::vector<double> d, qtb;
};

// R stored by columns as the kernels take it.
std::vector<float> columns(const System& s) {
  std::vector<float> r(static_cast<std::size_t>(s.n * s.n));
  for (int i = 0; i < s.n; ++i)
    for (int j = 0; j < s.n; ++j)
      r[static_cast<std::size_t>(i + s.n * j)] = static_cast<float>(s.r[std::size_t(i * s.n + j)]);
  return r;
}

// A with A P = R: column pivots[j] of A is column j of R (upper part).
Matrix a_matrix(const System& s) {
  Matrix a(std::size_t(s.n), std::vector<double>(std::size_t(s.n), 0.0));
  for (int j = 0; j < s.n; ++j)
    for (int i = 0; i <= j; ++i)
      a[std::size_t(i)][std::size_t(s.pivots[std::size_t(j)])] = s.r[std::size_t(i * s.n + j)];
  return a;
}

// (A^T A + par D^2) x = A^T b by Gaussian elimination with partial pivoting.
std::vector<double> damped_solution(const System& s, double par) {
  const Matrix a = a_matrix(s);
  const std::size_t n = std::size_t(s.n);
  Matrix m(n, std::vector<double>(n + 1, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < n; ++k) m[i][j] += a[k][i] * a[k][j];
    m[i][i] += par * s.d[i] * s.d[i];
    for (std::size_t k = 0; k < n; ++k) m[i][n] += a[k][i] * s.qtb[k];
  }
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t best = c;
    for (std::size_t i = c + 1; i < n; ++i)
      if (std::fabs(m[i][c]) > std::fabs(m[best][c])) best = i;
    std::swap(m[c], m[best]);
    for (std::size_t i = c + 1; i < n; ++i) {
      const double f = m[i][c] / m[c][c];
      for (std::size_t j = c; j <= n; ++j) m[i][j] -= f * m[c][j];
    }
  }
  std::vector<double> x(n);
  for (std::size_t c = n; c-- > 0;) {
    double v = m[c][n];
    for (std::size_t j = c + 1; j < n; ++j) v -= m[c][j] * x[j];
    x[c] = v / m[c][c];
  }
  return x;
}

double scaled_norm(const System& s, const std::vector<float>& x) {
  double sum = 0;
  for (int j = 0; j < s.n; ++j) {
    const double v = s.d[std::size_t(j)] * x[std::size_t(j)];
    sum += v * v;
  }
  return std::sqrt(sum);
}

// Full-rank systems with and without pivot exchanges and badly scaled D.
const System systems[] = {
    {"diagonal", 2, {3, 0, 0, 0.5}, {0, 1}, {1, 1}, {6, 1}},
    {"coupled", 3, {4, 1, -2, 0, 3, 0.5, 0, 0, 2}, {0, 1, 2}, {1, 2, 0.5}, {1, -2, 3}},
    {"pivoted", 3, {5, 2, 1, 0, -3, 1, 0, 0, 0.25}, {2, 0, 1}, {2, 1, 4}, {2, 1, -1}},
    {"scaled", 4,
     {10, 1, 0, 2, 0, 0.1, 0.3, 0, 0, 0, 2, -1, 0, 0, 0, 1},
     {1, 3, 0, 2},
     {10, 0.1, 1, 3},
     {1, 1, 1, 1}},
};

TEST(Matsolve, SolvesTheDampedLeastSquaresSystem) {
  for (const System& s : systems)
    for (double damping : {0.0, 0.01, 1.0, 25.0}) {
      std::vector<float> r = columns(s), diag, qtb, x(std::size_t(s.n)), sdiag(std::size_t(s.n)),
                         work(std::size_t(s.n));
      // ma_matsolve takes the diagonal matrix already multiplied by sqrt(par).
      for (double d : s.d) diag.push_back(static_cast<float>(std::sqrt(damping) * d));
      for (double b : s.qtb) qtb.push_back(static_cast<float>(b));
      ma_matsolve(s.n, r.data(), s.n, s.pivots.data(), diag.data(), qtb.data(), x.data(),
                  sdiag.data(), work.data());
      const std::vector<double> want = damped_solution(s, damping);
      for (int j = 0; j < s.n; ++j)
        EXPECT_NEAR(x[std::size_t(j)], want[std::size_t(j)],
                    2e-5 * (1.0 + std::fabs(want[std::size_t(j)])))
            << s.name << " par " << damping << " x" << j;
      // The upper triangle of R is left as it was.
      const std::vector<float> original = columns(s);
      for (int j = 0; j < s.n; ++j)
        for (int i = 0; i <= j; ++i)
          EXPECT_EQ(r[std::size_t(i + s.n * j)], original[std::size_t(i + s.n * j)]) << s.name;
    }
}

TEST(Matsolve, SingularSystemSolvesItsLeadingPart) {
  // R = [[2, 1], [0, 0]], no damping: x2 is 0 and x1 = 4 / 2.
  std::vector<float> r = {2, 0, 1, 0}, diag = {0, 0}, qtb = {4, 3}, x(2), sdiag(2), work(2);
  const int pivots[2] = {0, 1};
  ma_matsolve(2, r.data(), 2, pivots, diag.data(), qtb.data(), x.data(), sdiag.data(),
              work.data());
  EXPECT_FLOAT_EQ(x[0], 2.0f);
  EXPECT_FLOAT_EQ(x[1], 0.0f);
  // Damping on the second parameter makes the system regular: the same
  // answer, now by the rotations.
  const System s{"singular", 2, {2, 1, 0, 0}, {0, 1}, {0, 1}, {4, 3}};
  std::vector<float> r2 = {2, 0, 1, 0}, diag2 = {0, 1};
  ma_matsolve(2, r2.data(), 2, pivots, diag2.data(), qtb.data(), x.data(), sdiag.data(),
              work.data());
  const std::vector<double> want = damped_solution(s, 1.0);
  EXPECT_NEAR(x[0], want[0], 1e-5);
  EXPECT_NEAR(x[1], want[1], 1e-5);
}

TEST(Lmpar, StepMeetsTheBoundAndSolvesTheDampedSystem) {
  for (const System& s : systems) {
    std::vector<float> diag, qtb;
    for (double d : s.d) diag.push_back(static_cast<float>(d));
    for (double b : s.qtb) qtb.push_back(static_cast<float>(b));
    std::vector<double> gauss_newton = damped_solution(s, 0.0);
    double gn_norm = 0;
    for (int j = 0; j < s.n; ++j) gn_norm += std::pow(s.d[std::size_t(j)] * gauss_newton[std::size_t(j)], 2);
    gn_norm = std::sqrt(gn_norm);
    // Bounds beyond the Gauss-Newton step, then ever tighter ones, each from
    // a damping left over by a wider bound as the iterations hand it on.
    float par = 0.0f;
    for (double fraction : {2.0, 0.9, 0.5, 0.1, 0.01, 1e-4}) {
      const std::string name = std::string(s.name) + " bound " + std::to_string(fraction);
      const float delta = static_cast<float>(fraction * gn_norm);
      std::vector<float> r = columns(s), x(std::size_t(s.n)), sdiag(std::size_t(s.n)),
                         w1(std::size_t(s.n)), w2(std::size_t(s.n));
      int status = st_good_value;
      ma_lmpar(s.n, r.data(), s.n, s.pivots.data(), diag.data(), qtb.data(), delta, par, x.data(),
               sdiag.data(), w1.data(), w2.data(), status);
      ASSERT_EQ(status, st_good_value) << name;
      if (fraction >= 1.0) {
        EXPECT_EQ(par, 0.0f) << name;
      } else {
        EXPECT_GT(par, 0.0f) << name;
        EXPECT_NEAR(scaled_norm(s, x), delta, 0.1 * delta) << name;
      }
      const std::vector<double> want = damped_solution(s, par);
      for (int j = 0; j < s.n; ++j)
        EXPECT_NEAR(x[std::size_t(j)], want[std::size_t(j)],
                    1e-4 * (1.0 + std::fabs(want[std::size_t(j)])))
            << name << " x" << j;
    }
  }
}

}  // namespace
