/*
 * Fits Chebyshev series to points and surfaces, evaluates them, and compares the results with
 * values worked out by hand or from the function that made the points. A fit yields a range
 * (xmin..xmax, for surfaces also ymin..ymax) and coefficients; the evaluator needs both, because
 * the series is in xbar, the abscissa mapped from that range to -1..1. The first coefficient of a
 * series counts half, so expected values often look doubled. Outputs are often filled beforehand
 * with a marker such as -9, 7, 42 or 5, which shows what a call left untouched. Refusals are
 * recognised by the status code, starting from a good status.
 */
#include "maths/chebyshev.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/status_helpers.h"
#include "tests/support/capture.h"

namespace {

// The table of fits of ma_polynomial with its work space.
struct Fits {
  // Highest degree fitted. The table has k + 1 rows and columns, one column for each degree from 0
  // to k, and s has one spread per degree. Both start at -9 so that a refused fit can be told from
  // one that wrote results.
  int k;
  std::vector<float> a, s, w1, w2, w3, c1, c2;
  float xmin = 0, xmax = 0;
  int indicator = -1;
  Fits(int degree, int n)
      : k(degree), a((k + 1) * (k + 1), -9.0f), s(k + 1, -9.0f), w1(n), w2(n), w3(n),
        c1(k + 1), c2(k + 1) {}
  // Indices count from 1 and columns are contiguous: A(i, j) is coefficient i of the fit of degree
  // j - 1. With k = 2, A(2, 3) is a[2 * 3 + 1] = a[7], the linear term of the quadratic fit.
  float A(int i, int j) const { return a[(j - 1) * (k + 1) + (i - 1)]; }
  // The vectors must match the n given to the constructor, which sized w1 to w3. An empty w is
  // passed only when weighted is false. With from_data false, the range is taken from xmin and
  // xmax, so set them first; otherwise the fit sets them.
  void fit(bool weighted, bool from_data, const std::vector<float>& x,
           const std::vector<float>& y, const std::vector<float>& w, int& status) {
    const int n = static_cast<int>(x.size());
    ma_polynomial(weighted, from_data, 0, n, n, x.data(), y.data(), w.data(), k + 1, k + 1, k, n,
                  k + 1, xmin, xmax, indicator, a.data(), s.data(), w1.data(), w2.data(),
                  w3.data(), c1.data(), c2.data(), status);
  }
};

// The points lie on y = 1 + 2x. Over 0..2, xbar = x - 1, so y = 3 + 2 xbar and the stored pair is
// (6, 2). The same pair must appear in the column of degree 1 and in that of degree 2.
TEST(ChebyshevFit, StraightLine) {
  Fits f(2, 3);
  int s = good_status();
  f.fit(false, true, {0, 1, 2}, {1, 3, 5}, {}, s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_EQ(f.indicator, 0);
  EXPECT_EQ(f.xmin, 0.0f);
  EXPECT_EQ(f.xmax, 2.0f);
  EXPECT_FLOAT_EQ(f.A(1, 2), 6.0f);
  EXPECT_FLOAT_EQ(f.A(2, 2), 2.0f);
  EXPECT_EQ(f.A(3, 2), 0.0f);  // rows beyond the degree are cleared
  EXPECT_FLOAT_EQ(f.A(1, 3), 6.0f);
  EXPECT_FLOAT_EQ(f.A(2, 3), 2.0f);
  EXPECT_NEAR(f.A(3, 3), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(f.A(1, 1), 6.0f);  // degree 0: the mean counted half
  // Around the mean 3 the residuals are -2, 0 and 2. Their squares sum to 8, divided by 3 points
  // less 1 coefficient is 4, and the root is 2.
  EXPECT_FLOAT_EQ(f.s[0], 2.0f);
  EXPECT_NEAR(f.s[1], 0.0f, 1e-6f);
  EXPECT_EQ(f.s[2], 0.0f);  // as many coefficients as points
}

// A cubic recovered from its values, with and without weights (any
// positive weights fit a polynomial of the degree exactly), evaluated
// between the fitted abscissae.
TEST(ChebyshevFit, CubicRecovered) {
  auto cubic = [](double x) { return 1.0 - 2.0 * x + 0.5 * x * x + 0.25 * x * x * x; };
  std::vector<float> x, y, w;
  for (int i = 0; i < 20; ++i) {
    x.push_back(-3.0f + 0.4f * static_cast<float>(i));
    y.push_back(static_cast<float>(cubic(x.back())));
    // Cycles through 0.5, 1.5 and 2.5, all positive, so that the weighted pass really has unequal
    // weights.
    w.push_back(0.5f + static_cast<float>(i % 3));
  }
  for (bool weighted : {false, true}) {
    std::vector<float> c(4);
    // Starts at -1 so that a spread never written could not pass the test for near 0.
    float xmin = 0, xmax = 0, spread = -1;
    int indicator = -1, s = good_status();
    ma_1dchebyshev(weighted, true, 0, 20, 20, x.data(), y.data(), w.data(), 4, 3, xmin, xmax,
                   indicator, c.data(), spread, s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_NEAR(spread, 0.0f, 1e-4f);
    // The abscissae span -3 to about 4.6. The 100s must vanish: with the first argument of the
    // evaluator false, values are replaced, not added to.
    std::vector<float> at = {-2.9f, -1.0f, 0.05f, 2.33f, 4.6f}, values(5, 100.0f);
    ma_cal_polynomial(false, xmin, xmax, 4, 3, c.data(), 5, 5, at.data(), values.data(), s);
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(values[i], cubic(at[i]), 2e-4 * (1 + std::fabs(cubic(at[i]))))
          << (weighted ? "weighted " : "") << at[i];
  }
}

// The range is already -1..1, so xbar equals x and the coefficients can be read straight from the
// formula. The degree 3 column is checked too: its cubic term must vanish because y has none.
TEST(ChebyshevFit, KnownChebyshevCoefficients) {
  // y = 3 + T1 + 2 T2 on -1..1: coefficients (6, 1, 2), first counting half.
  std::vector<float> x, y;
  for (int i = 0; i <= 10; ++i) {
    const float t = -1.0f + 0.2f * static_cast<float>(i);
    x.push_back(t);
    y.push_back(3.0f + t + 2.0f * (2.0f * t * t - 1.0f));
  }
  Fits f(3, 11);
  int s = good_status();
  f.fit(false, true, x, y, {}, s);
  EXPECT_NEAR(f.A(1, 3), 6.0f, 1e-5f);
  EXPECT_NEAR(f.A(2, 3), 1.0f, 1e-5f);
  EXPECT_NEAR(f.A(3, 3), 2.0f, 1e-5f);
  EXPECT_NEAR(f.A(4, 4), 0.0f, 1e-5f);
}

// The point (2, 100) is far off the line y = x + 1 of the other four, so any influence would show.
// It lies inside the range, so leaving it out keeps 0..4 and the coefficients of both fits stay
// comparable.
TEST(ChebyshevFit, ZeroWeightDropsThePoint) {
  std::vector<float> x = {0, 1, 2, 3, 4}, y = {1, 2, 100, 4, 5}, w = {1, 1, 0, 1, 1};
  Fits with(1, 5), without(1, 4);
  int s = good_status();
  with.fit(true, true, x, y, w, s);
  without.fit(true, true, {0, 1, 3, 4}, {1, 2, 4, 5}, {1, 1, 1, 1}, s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_NEAR(with.A(1, 2), without.A(1, 2), 1e-5f);
  EXPECT_NEAR(with.A(2, 2), without.A(2, 2), 1e-5f);
}

// Too few abscissae for the degree. Only points of positive weight count:
// a fit resting on zero weights would be 0 / 0.
TEST(ChebyshevFit, Refusals) {
  struct Case {
    const char* name;
    bool weighted, from_data;
    std::vector<float> x, w;
    int k, code;
  };
  // Degree k needs k + 1 usable abscissae: {1, 1, 2} has two distinct ones, enough for degree 1
  // but not 2, and weights {1, 0, 0, 1} leave two where three are needed. {0, 2, 1} at degree 2 is
  // also out of order, yet too few abscissae (21014) is what gets reported.
  const Case cases[] = {
      {"duplicates support degree 1", false, true, {1, 1, 2}, {}, 1, st_good_value},
      {"duplicates refuse degree 2", false, true, {1, 1, 2}, {}, 2, 21014},
      {"decreasing abscissa", false, true, {0, 2, 1, 3}, {}, 1, 20021},
      {"decreasing, too few distinct", false, true, {0, 2, 1}, {}, 2, 21014},
      {"negative weight", true, true, {0, 1, 2}, {1, -1, 1}, 1, 20021},
      {"zero weights leave too few abscissae", true, true, {0, 1, 2, 3}, {1, 0, 0, 1}, 2, 21014},
      {"all weights zero", true, true, {0, 1, 2}, {0, 0, 0}, 0, 21014},
      {"empty given range", false, false, {0, 1, 2}, {}, 1, 20013},
  };
  for (const Case& c : cases) {
    Fits f(c.k, static_cast<int>(c.x.size()));
    std::vector<float> y(c.x.size(), 1.0f), w = c.w.empty() ? y : c.w;
    // An empty range, which matters only to the case with from_data false. The others take their
    // range from the data, as the accepted first case shows.
    f.xmin = f.xmax = 5.0f;
    int s = good_status();
    f.fit(c.weighted, c.from_data, c.x, y, w, s);
    EXPECT_EQ(s, c.code) << c.name;
    if (c.code != st_good_value) {
      EXPECT_EQ(f.a[0], -9.0f) << c.name;
    }
    // Runs for the accepted case as well, where a division by an empty sum would surface as NaN.
    for (float v : f.a) EXPECT_FALSE(std::isnan(v)) << c.name;
  }
}

TEST(ChebyshevFit, ArgumentChecks) {
  // One array stands in for the values of every work and output argument. That is acceptable only
  // because each call below must be refused; a fit that ran would overwrite its own intermediate
  // results.
  std::vector<float> x = {0, 1, 2}, y = {0, 1, 2}, work(10);
  float xmin = 0, xmax = 0;
  int ind = 0;
  struct Case {
    const char* name;
    int option, pdim, n, rows, cols, k, plen, clen, code;
  };
  // Each row breaks one requirement, so the code can be tied to it. For instance, degree 2 needs
  // three rows and three entries of coefficient work, and three points need three entries of point
  // work.
  const Case cases[] = {
      {"point dimension 0", 0, 0, 3, 3, 3, 1, 3, 3, 20001},
      {"no columns", 0, 3, 3, 3, 0, 1, 3, 3, 20002},
      {"degree not below the rows", 0, 3, 3, 2, 3, 2, 3, 3, 20005},
      {"one point", 0, 3, 1, 3, 3, 0, 3, 3, 20017},
      {"option 1", 1, 3, 3, 3, 3, 1, 3, 3, 20017},
      {"point work too short", 0, 3, 3, 3, 3, 1, 2, 3, 20037},
      {"coefficient work too short", 0, 3, 3, 3, 3, 2, 3, 2, 20037},
  };
  for (const Case& c : cases) {
    int s = good_status();
    ma_polynomial(false, true, c.option, c.pdim, c.n, x.data(), y.data(), y.data(), c.rows,
                  c.cols, c.k, c.plen, c.clen, xmin, xmax, ind, work.data(), work.data(),
                  work.data(), work.data(), work.data(), work.data(), work.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
  }
}

TEST(ChebyshevFit, OneDegreeMatchesTheTable) {
  std::vector<float> x = {0, 0.5f, 1.5f, 2, 3.5f, 4}, y = {2, 1, 3, 2, 5, 4};
  Fits f(2, 6);
  int s = good_status();
  f.fit(false, true, x, y, {}, s);
  // Longer than the three coefficients of degree 2, so the 7 in c[3] shows that nothing is written
  // past them.
  std::vector<float> c(5, 7.0f);
  float xmin, xmax, spread;
  int ind;
  ma_1dchebyshev(false, true, 0, 6, 6, x.data(), y.data(), y.data(), 5, 2, xmin, xmax, ind,
                 c.data(), spread, s);
  // Exact equality is intended: the single fit must give the same numbers as the last column of
  // the table, not merely close ones.
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(c[j - 1], f.A(j, 3));
  EXPECT_EQ(c[3], 7.0f);
  EXPECT_EQ(spread, f.s[2]);
  // A refused fit leaves the outputs as they were.
  std::vector<float> down = {0, 2, 1, 3, 4, 5};
  ma_1dchebyshev(false, true, 0, 6, 6, down.data(), y.data(), y.data(), 5, 2, xmin, xmax, ind,
                 c.data(), spread, s);
  EXPECT_EQ(s, 20021);
  EXPECT_EQ(c[0], f.A(1, 3));
}

TEST(ChebyshevValue, OrderZeroAddAndClamping) {
  const std::vector<float> c = {4.0f, 2.0f};
  std::vector<float> x = {-5, 0, 1, 2, 9}, v(5, 1.0f);
  int s = good_status();
  // Order 0 uses only half the first coefficient, 4 / 2 = 2, and ignores the second. Adding it to
  // the 1 already there gives 3 at every abscissa.
  ma_cal_polynomial(true, 0.0f, 2.0f, 2, 0, c.data(), 5, 5, x.data(), v.data(), s);
  EXPECT_EQ(v, (std::vector<float>{3, 3, 3, 3, 3}));
  // Here xbar = x - 1, so 0, 1 and 2 give 0, 2 and 4. The abscissae -5 and 9 are held at the ends
  // and repeat 0 and 4.
  ma_cal_polynomial(false, 0.0f, 2.0f, 2, 1, c.data(), 5, 5, x.data(), v.data(), s);
  // 2 + 2 xbar, xbar held to -1..1 outside the range.
  EXPECT_EQ(v, (std::vector<float>{0, 0, 2, 4, 4}));
}

TEST(ChebyshevValue, Refusals) {
  const std::vector<float> c = {1, 1};
  std::vector<float> x = {1}, v = {5};
  int s = good_status();
  // The dimension 10 precedes the count 0 in the call, whereas the message prints the count first.
  const std::string out = capture_stdout(
      [&] { ma_cal_polynomial(false, 0, 1, 2, 1, c.data(), 10, 0, x.data(), v.data(), s); });
  EXPECT_EQ(out, "num_coordinates, max_coordinates =      0    10\n");
  EXPECT_EQ(s, 20037);
  struct Case {
    const char* name;
    float xmin, xmax;
    int order, code;
  };
  // Order 2 needs three coefficients and only two are declared. The marker 5 in v must survive all
  // these calls and the one above.
  for (const Case& k : {Case{"empty range", 1, 1, 1, 20021}, Case{"negative order", 0, 1, -1, 20017},
                        Case{"order past the coefficients", 0, 1, 2, 20017}}) {
    s = good_status();
    ma_cal_polynomial(false, k.xmin, k.xmax, 2, k.order, c.data(), 1, 1, x.data(), v.data(), s);
    EXPECT_EQ(s, k.code) << k.name;
  }
  EXPECT_EQ(v[0], 5.0f);
}

// Points on lines of constant Y, fitted and evaluated over a region.
struct Surface {
  // Number of points on each line. The points of all lines follow one another in x, v and w, so
  // these counts are what separates one line from the next.
  std::vector<int> per_line;
  std::vector<float> ylines, x, v, w;
};

// Each line gets the same ascending abscissae, 1, 2.7, 4.4 and so on, with unit weights. The order
// of ys is kept, which lets a caller build lines out of order. Only a lambda without captures
// converts to the function pointer f.
Surface sample(const std::vector<float>& ys, int per_line, double (*f)(double, double)) {
  Surface s;
  for (float y : ys) {
    s.ylines.push_back(y);
    s.per_line.push_back(per_line);
    for (int i = 0; i < per_line; ++i) {
      const float x = 1.0f + 1.7f * static_cast<float>(i);
      s.x.push_back(x);
      s.v.push_back(static_cast<float>(f(x, y)));
      s.w.push_back(1.0f);
    }
  }
  return s;
}

TEST(Chebyshev2D, SurfaceRecovered) {
  auto f = [](double x, double y) { return 1 + 2 * x + 3 * y + 0.5 * x * y - 0.1 * x * x * y; };
  const Surface p = sample({1.0f, 2.5f, 4.0f, 6.0f, 7.0f}, 8, f);
  // The surface is of degree 2 in x and 1 in y, so these degrees contain it exactly. cdim exceeds
  // the three coefficients needed per direction, which tests that the declared dimension, not the
  // degree, sets the array layout.
  const int kx = 2, ky = 2, cdim = 4;
  std::vector<float> coefficients(cdim * cdim, 0.0f);
  float xmin, ymin, xmax, ymax;
  int ind = -1, s = good_status();
  ma_2dchebyshev(false, 0, 10, 5, p.per_line.data(), p.ylines.data(), 100, p.x.data(),
                 p.v.data(), p.w.data(), cdim, cdim, kx, ky, ind, xmin, ymin, xmax, ymax,
                 coefficients.data(), s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_EQ(ind, 0);
  EXPECT_EQ(ymin, 1.0f);
  EXPECT_EQ(ymax, 7.0f);
  EXPECT_EQ(xmin, 1.0f);
  // Evaluate on a grid of axis values inside the fitted range.
  const int nx = 6, ny = 5;
  std::vector<float> xa = {1.5f, 3, 4.5f, 6, 7.5f, 12.9f}, ya = {1, 2, 3.3f, 5, 7};
  // The sizes agree with the work dimensions kx + 1 and ny passed below; change them together.
  std::vector<float> image(nx * ny, 0.0f), colwork(ny * (kx + 1)), rowwork(kx + 1);
  ma_cal_2dchebyshev(false, xmin, ymin, xmax, ymax, cdim, cdim, coefficients.data(), kx, ky, nx,
                     ny, 1, 1, nx, ny, kx + 1, ny, xa.data(), ya.data(), image.data(),
                     colwork.data(), rowwork.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      const double e = f(xa[x - 1], ya[y - 1]);
      EXPECT_NEAR(image[ma_index(nx, x, y)], e, 1e-4 * (1 + std::fabs(e))) << x << "," << y;
    }
}

// One line: row 1 holds twice the line's coefficients, the rest is left,
// and the result evaluates at Y degree 0 although ymin = ymax.
TEST(Chebyshev2D, OneLineFitEvaluates) {
  auto f = [](double x, double) { return 2.0 - 0.5 * x; };
  const Surface p = sample({3.0f}, 6, f);
  const int cdim = 3;
  // Rows follow the Y degree and columns the X degree, with rows adjacent in memory. Row 1 of
  // column 2 is therefore coefficients[cdim].
  std::vector<float> coefficients(cdim * cdim, 42.0f);
  float xmin, ymin, xmax, ymax;
  int ind = -1, s = good_status();
  ma_2dchebyshev(false, 0, 4, 1, p.per_line.data(), p.ylines.data(), 20, p.x.data(), p.v.data(),
                 p.w.data(), cdim, cdim, 1, 2, ind, xmin, ymin, xmax, ymax, coefficients.data(),
                 s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_EQ(ymin, 3.0f);
  EXPECT_EQ(ymax, 3.0f);
  EXPECT_EQ(coefficients[1], 42.0f);  // row 2 of column 1 untouched
  std::vector<float> c(2);
  // The line is fitted again over the range the surface fit returned, so that both series use the
  // same xbar and can be compared.
  float lxmin = xmin, lxmax = xmax, spread;
  ma_1dchebyshev(false, false, 0, 6, 6, p.x.data(), p.v.data(), p.w.data(), 2, 1, lxmin, lxmax,
                 ind, c.data(), spread, s);
  // The first Y coefficient counts half as well, so doubling preserves the line. Over 1..9.5, f is
  // -0.625 - 2.125 xbar: the line holds (-1.25, -2.125) and the surface row (-2.5, -4.25).
  EXPECT_FLOAT_EQ(coefficients[0], 2.0f * c[0]);
  EXPECT_FLOAT_EQ(coefficients[cdim], 2.0f * c[1]);

  // Y = 8 lies off the only line, but at Y degree 0 the result doesn't depend on Y, so both rows
  // must match f.
  std::vector<float> xa = {1.0f, 4.0f, 9.5f}, ya = {3.0f, 8.0f};
  std::vector<float> image(6, 0.0f), colwork(2 * 2), rowwork(2);
  ma_cal_2dchebyshev(false, xmin, ymin, xmax, ymax, cdim, cdim, coefficients.data(), 1, 0, 3, 2,
                     1, 1, 3, 2, 2, 2, xa.data(), ya.data(), image.data(), colwork.data(),
                     rowwork.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x)
      EXPECT_NEAR(image[ma_index(3, x, y)], f(xa[x - 1], 0), 1e-5) << x << "," << y;
  // A Y degree above 0 cannot be evaluated on an empty Y range.
  ma_cal_2dchebyshev(false, xmin, ymin, xmax, ymax, cdim, cdim, coefficients.data(), 1, 1, 3, 2,
                     1, 1, 3, 2, 2, 2, xa.data(), ya.data(), image.data(), colwork.data(),
                     rowwork.data(), s);
  EXPECT_EQ(s, 20014);
}

TEST(Chebyshev2D, Refusals) {
  auto f = [](double x, double y) { return x + y; };
  const Surface p = sample({1.0f, 4.0f, 2.0f}, 4, f);  // Y decreasing at the end
  std::vector<float> coefficients(9, 5.0f);
  float xmin, ymin, xmax, ymax;
  int ind = -1, s = good_status();
  ma_2dchebyshev(false, 0, 3, 3, p.per_line.data(), p.ylines.data(), 12, p.x.data(), p.v.data(),
                 p.w.data(), 3, 3, 1, 1, ind, xmin, ymin, xmax, ymax, coefficients.data(), s);
  EXPECT_EQ(s, 20021);
  // The indicator is 2 here, against 0 after a good fit.
  EXPECT_EQ(ind, 2);
  for (float v : coefficients) EXPECT_EQ(v, 5.0f);

  struct Case {
    const char* name;
    int lines, points, kx, ky, code;
  };
  // The lines are still out of order, yet 20021 is not expected, so these checks must come before
  // the one on Y order. Three lines of four points need a point dimension of 12, hence the refusal
  // of 11.
  for (const Case& c : {Case{"X degree past the coefficients", 3, 12, 3, 1, 20017},
                        Case{"Y degree past the coefficients", 3, 12, 1, 3, 20018},
                        Case{"more lines than the line dimension", 4, 12, 1, 1, 20017},
                        Case{"more points than the point dimension", 3, 11, 1, 1, 20005}}) {
    s = good_status();
    ma_2dchebyshev(false, 0, 3, c.lines, p.per_line.data(), p.ylines.data(), c.points, p.x.data(),
                   p.v.data(), p.w.data(), 3, 3, c.kx, c.ky, ind, xmin, ymin, xmax, ymax,
                   coefficients.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
  }
  // More rows than the column work array holds.
  std::vector<float> axis(10, 1.0f), image(100), colwork(20), rowwork(3);
  s = good_status();
  // The region covers rows 1 to 10, while the column work is declared for 9.
  ma_cal_2dchebyshev(false, 0, 0, 1, 1, 3, 3, coefficients.data(), 1, 1, 10, 10, 1, 1, 10, 10, 3,
                     9, axis.data(), axis.data(), image.data(), colwork.data(), rowwork.data(), s);
  EXPECT_EQ(s, 20006);
}

}  // namespace
