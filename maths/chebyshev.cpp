/*
 * Fits Chebyshev series by least squares in one and two variables and evaluates them. The fitting
 * is done in ma_polynomial, which builds polynomials orthogonal over the given points degree by
 * degree; the one-variable fit keeps its highest degree, and the two-variable fit runs it along X
 * on each line and then along Y over the resulting coefficients. The evaluators sum the series by
 * Clenshaw's recurrence. Fit and evaluation agree on a halved first term and on abscissae scaled
 * to -1..+1, so a series has to be evaluated with the range it was fitted on.
 */
#include "maths/chebyshev.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "maths/region_check.h"

namespace {

constexpr int too_few_points = ma_bad_algorithm;

// Normalised abscissa; 0 (the middle) for an empty range, which a one-line
// fit has in Y.
float normalised(float x, float xmin, float xmax) {
  const float span = xmax - xmin;
  if (span == 0.0f) return 0.0f;
  // The difference of the two distances gives -1 at xmin and +1 at xmax. For the range 2..6, x = 5
  // gives (3 - 1) / 4 = 0.5.
  return ((x - xmin) - (xmax - x)) / span;
}

// The series c(1..order+1) at xbar by Clenshaw's recurrence.
float series(const float* c, int order, float xbar) {
  if (order == 0) return c[0] / 2.0f;
  // For c = 2, 3, 4 and xbar = 0.5 the loop gives b = 4, then b = 7 with b1 = 4, and the result is
  // 1 + 3.5 - 4 = 0.5, the same as 2/2 + 3 T1 + 4 T2.
  float b = 0.0f, b1 = 0.0f;
  for (int j = order; j >= 1; --j) {
    const float t = 2.0f * xbar * b - b1 + c[j];
    b1 = b;
    b = t;
  }
  return c[0] / 2.0f + xbar * b - b1;
}

// Evaluates a series at n abscissae, xbar held to -1..+1.
void evaluate(bool add, float xmin, float xmax, int order, const float* c, int n,
              const float* x, float* values) {
  for (int m = 0; m < n; ++m) {
    // A position outside the range gets the value at the nearer end; the series could grow quickly
    // beyond it.
    const float xbar = std::clamp(normalised(x[m], xmin, xmax), -1.0f, 1.0f);
    const float v = series(c, order, xbar);
    values[m] = add ? values[m] + v : v;
  }
}

// Code of the argument checks of ma_polynomial before its data, 0 when they
// pass.
int polynomial_code(int option, int point_dimension, int n, int rows, int columns, int k,
                    int point_work_length, int coefficient_work_length) {
  if (point_dimension < 1) return ma_bad_xdim;
  if (columns < 1) return ma_bad_ydim;
  if (k < 0 || k >= rows || k >= columns) return ma_bad_xregion;
  if (n < 2 || n > point_dimension || option != 0) return ma_bad_xinteger;
  if (point_work_length < n || coefficient_work_length < k + 1) return ma_bad_xexternal;
  return 0;
}

// Code of the checks on the points: negative weights, too few distinct
// abscissae for degree k (only points of positive weight carry information),
// a decreasing abscissa.
int points_code(bool weighted, int n, const float* x, const float* w, int k) {
  if (weighted)
    for (int m = 0; m < n; ++m)
      if (w[m] < 0.0f) return ma_bad_xreal;
  // Remembered instead of returned at once, so that too few distinct abscissae is the fault
  // reported when both apply.
  bool decreasing = false;
  int distinct = 0;
  float last = 0.0f;
  for (int m = 0; m < n; ++m) {
    if (m > 0 && x[m] < x[m - 1]) decreasing = true;
    if (weighted && !(w[m] > 0.0f)) continue;
    // Counts an abscissa when it rises above the last one that was not skipped: 1, 1, 2, 3 gives
    // 3, enough for degree 2 but not 3. The first such point counts whatever its value, as last
    // holds nothing yet.
    if (distinct == 0 || x[m] > last) ++distinct;
    last = x[m];
  }
  if (distinct <= k) return too_few_points;
  if (decreasing) return ma_bad_xreal;
  return 0;
}

}  // namespace

// On return column d + 1 of a holds the Chebyshev coefficients of the best fit of degree d, for
// each d up to k, and s[d] its residual spread. The tables residuals, values, current and previous
// are working space. A refused argument leaves the tables untouched; a vanishing norm stops the
// fit with the lower degrees already stored.
void ma_polynomial(bool weighted, bool range_from_data, int option, int point_dimension, int n,
                   const float* x, const float* y, const float* w, int rows, int columns, int k,
                   int point_work_length, int coefficient_work_length, float& xmin, float& xmax,
                   int& indicator, float* a, float* s, float* xbar, float* residuals,
                   float* values, float* current, float* previous, int& status) {
  static constexpr const char* position = "Subroutine MA_POLYNOMIAL V0.3";
  if (st_bad(position, status)) return;
  int code = polynomial_code(option, point_dimension, n, rows, columns, k, point_work_length,
                             coefficient_work_length);
  if (code == 0) code = points_code(weighted, n, x, w, k);
  if (code == 0 && !range_from_data && !(xmin < xmax)) code = ma_bad_xrelation;
  if (code != 0) {
    ma_fail(code, position, status);
    return;
  }

  // 1-based views of the tables.
  auto A = [a, rows](int i, int j) -> float& { return a[ma_index(rows, i, j)]; };
  auto c = [current](int j) -> float& { return current[j - 1]; };
  auto q = [previous](int j) -> float& { return previous[j - 1]; };

  indicator = 0;
  if (range_from_data) {
    // The check in points_code has refused decreasing abscissae, so the first and last points are
    // the extremes.
    xmin = x[0];
    xmax = x[n - 1];
  }
  for (int m = 0; m < n; ++m) {
    xbar[m] = normalised(x[m], xmin, xmax);
    // The weight multiplies the deviation itself, so its square enters the sum minimised; the
    // polynomial values below are multiplied alike.
    residuals[m] = weighted ? w[m] * y[m] : y[m];
  }
  std::fill(current, current + k + 1, 0.0f);
  std::fill(previous, previous + k + 1, 0.0f);

  float previous_norm = 0.0f;
  for (int d = 0; d <= k; ++d) {
    const int i = d + 1;
    if (d < k) {
      // The fit of degree d has no terms above d; zeros fill the rest of its column, so a lower
      // degree can be read at the full length k + 1.
      for (int row = d + 2; row <= k + 1; ++row) A(row, d + 1) = 0.0f;
      c(i + 1) = 0.0f;
      q(i + 1) = 0.0f;
    }
    // The recurrence makes the leading coefficient of these polynomials 1, so it is set, not
    // computed. For d = 0 the halved first term makes the polynomial the constant 0.5.
    c(i) = 1.0f;
    if (d > 0) A(i, d) = 0.0f;
    if (k > 0) q(1) = c(2);

    // Values of the current orthogonal polynomial (weighted) at the points.
    float norm = 0.0f, projection = 0.0f, moment = 0.0f;
    for (int m = 0; m < n; ++m) {
      float p = series(current, d, xbar[m]);
      if (weighted) p *= w[m];
      values[m] = p;
      norm += p * p;
      projection += p * residuals[m];
      moment += xbar[m] * p * p;
    }
    // Zero only when the weights underflow: nothing left to fit.
    if (!(norm > 0.0f)) {
      ma_fail(too_few_points, position, status);
      return;
    }
    // Orthogonality over the points lets this coefficient be found alone, without changing the
    // terms already fitted.
    const float ci = projection / norm;
    const float alpha = moment / norm;
    const float beta = d > 0 ? norm / previous_norm : 0.0f;

    float squares = 0.0f;
    for (int m = 0; m < n; ++m) {
      residuals[m] -= ci * values[m];
      squares += residuals[m] * residuals[m];
    }
    // The divisor is the points less the d + 1 fitted coefficients; with as many coefficients as
    // points the fit is exact and 0 is stored in place of a division by zero.
    s[d] = d + 1 < n ? std::sqrt(squares / static_cast<float>(n - d - 1)) : 0.0f;

    // Adds the new term to the fit one degree lower. For y = 1, 2, 3 at x = 1, 2, 3 degree 0 gives
    // ci = 4 and the column 4, the mean 2 once halved; degree 1 gives ci = 1 and the column 4, 1,
    // which is 2 + xbar.
    for (int j = 1; j <= i; ++j) A(j, d + 1) = (d > 0 ? A(j, d) : 0.0f) + ci * c(j);

    // phi(d+1) = 2 (xbar - alpha) phi(d) - beta phi(d-1) in Chebyshev
    // coefficients; q(j+1) takes the old c(j), so q(j) is the old c(j-1)
    // (for j = 1, c(2), the reflection of the halved first term).
    for (int j = 1; j <= i && j <= k; ++j) {
      // Both old values are taken before they are overwritten: the update runs in place, and going
      // up in j keeps c(j + 1) at its old value when it is read.
      const float old_c = c(j);
      const float old_q = q(j + 1);
      q(j + 1) = old_c;
      c(j) = c(j + 1) + q(j) - 2.0f * alpha * old_c - beta * old_q;
    }
    previous_norm = norm;
  }
}

void ma_1dchebyshev(bool weighted, bool range_from_data, int option, int point_dimension, int n,
                    const float* x, const float* y, const float* w, int coefficient_dimension,
                    int order, float& xmin, float& xmax, int& indicator, float* coefficients,
                    float& spread, int& status) {
  static constexpr const char* position = "Subroutine MA_1DCHEBYSHEV V0.2";
  if (st_bad(position, status)) return;
  int code = 0;
  if (point_dimension <= 0)
    code = ma_bad_xdim;
  else if (order < 0 || order >= coefficient_dimension)
    code = ma_bad_xregion;
  else if (n < 2 || n > point_dimension || option != 0)
    code = ma_bad_xinteger;
  if (code != 0) {
    ma_fail(code, position, status);
    return;
  }
  const std::size_t terms = static_cast<std::size_t>(order) + 1;
  const std::size_t points = static_cast<std::size_t>(n);
  std::vector<float> a(terms * terms), s(terms), xbar(points), residuals(points), values(points),
      current(terms), previous(terms);
  ma_polynomial(weighted, range_from_data, option, point_dimension, n, x, y, w, order + 1,
                order + 1, order, n, order + 1, xmin, xmax, indicator, a.data(), s.data(),
                xbar.data(), residuals.data(), values.data(), current.data(), previous.data(),
                status);
  if (status != st_good_value) return;
  // The last column is the fit of the full degree: for order 2 there are 3 terms and the copy
  // starts at offset 6. After a failed fit neither coefficients nor spread is touched.
  std::copy_n(a.data() + order * terms, terms, coefficients);
  spread = s[order];
}

void ma_cal_polynomial(bool add, float xmin, float xmax, int coefficient_dimension, int order,
                       const float* coefficients, int point_dimension, int n, const float* x,
                       float* values, int& status) {
  static constexpr const char* position = "Subroutine MA_CAL_POLYNOMIAL V0.3";
  if (st_bad(position, status)) return;
  int code = 0;
  if (point_dimension < 1 || coefficient_dimension < 1) {
    code = ma_bad_xdim;
  } else if (n < 1 || n > point_dimension) {
    ma_write_stdout("num_coordinates, max_coordinates = " + ma_format_int(n, 6) +
                    ma_format_int(point_dimension, 6));
    code = ma_bad_xexternal;
  } else if (!(xmin < xmax)) {
    code = ma_bad_xreal;
  } else if (order < 0 || order >= coefficient_dimension) {
    code = ma_bad_xinteger;
  }
  if (code != 0) {
    ma_fail(code, position, status);
    return;
  }
  evaluate(add, xmin, xmax, order, coefficients, n, x, values);
}

void ma_2dchebyshev(bool weighted, int option, int line_dimension, int number_lines,
                    const int* points_per_line, const float* y_lines, int point_dimension,
                    const float* x, const float* values, const float* weights,
                    int x_coefficient_dimension, int y_coefficient_dimension, int kx, int ky,
                    int& indicator, float& xmin, float& ymin, float& xmax, float& ymax,
                    float* coefficients, int& status) {
  static constexpr const char* position = "Subroutine MA_2DCHEBYSHEV V0.2";
  if (st_bad(position, status)) return;
  int code = 0;
  if (line_dimension < 1 || point_dimension < 1 || x_coefficient_dimension < 1)
    code = ma_bad_xdim;
  else if (y_coefficient_dimension < 1)
    code = ma_bad_ydim;
  else if (kx < 0 || kx >= x_coefficient_dimension)
    code = ma_bad_xinteger;
  else if (ky < 0 || ky >= y_coefficient_dimension)
    code = ma_bad_yinteger;
  else if (number_lines < 1 || number_lines > line_dimension)
    code = ma_bad_xinteger;
  // Wider than int, so that many large counts cannot overflow the sum before it is compared with
  // point_dimension.
  std::int64_t total = 0;
  int longest = 0;
  if (code == 0) {
    for (int l = 0; l < number_lines; ++l) {
      if (points_per_line[l] < 0) code = ma_bad_xregion;
      total += points_per_line[l];
      longest = std::max(longest, points_per_line[l]);
    }
    if (total < 1 || total > point_dimension) code = ma_bad_xregion;
  }
  if (code != 0) {
    ma_fail(code, position, status);
    return;
  }

  // One X range serves all lines; with a range of its own per line the coefficients could not be
  // compared, and fitted, across the lines.
  xmin = ma_big;
  xmax = -ma_big;
  for (std::int64_t m = 0; m < total; ++m) {
    xmin = std::min(xmin, x[m]);
    xmax = std::max(xmax, x[m]);
  }
  ymin = y_lines[0];
  ymax = y_lines[number_lines - 1];

  const int length = std::max(kx, ky) + 1;
  const int work_length = std::max(number_lines, longest);
  const std::size_t l = static_cast<std::size_t>(length);
  const std::size_t m = static_cast<std::size_t>(work_length);
  std::vector<float> a(l * l), line_table(static_cast<std::size_t>(number_lines) * l), s(l),
      work1(m), work2(m), work3(m), current(l), previous(l);
  ma_2dsubcheby(weighted, option, line_dimension, number_lines, points_per_line, y_lines,
                point_dimension, x, values, weights, x_coefficient_dimension,
                y_coefficient_dimension, kx, ky, xmin, ymin, xmax, ymax, length, number_lines,
                work_length, indicator, coefficients, s.data(), a.data(), line_table.data(),
                work1.data(), work2.data(), work3.data(), current.data(), previous.data(),
                status);
}

void ma_2dsubcheby(bool weighted, int option, int line_dimension, int number_lines,
                   const int* points_per_line, const float* y_lines, int /*point_dimension*/,
                   const float* x, const float* values, const float* weights,
                   int /*x_coefficient_dimension*/, int y_coefficient_dimension, int kx, int ky,
                   float xmin, float ymin, float xmax, float ymax, int coefficient_length,
                   int line_rows, int point_work_length, int& indicator, float* coefficients,
                   float* s, float* a, float* line_table, float* work1, float* work2,
                   float* work3, float* current, float* previous, int& status) {
  const int length = coefficient_length;
  auto A = [a, length](int i, int j) { return a[ma_index(length, i, j)]; };
  auto B = [line_table, line_rows](int i, int j) -> float& {
    return line_table[ma_index(line_rows, i, j)];
  };

  // Each line in X, over the common range of all points.
  std::int64_t offset = 0;
  for (int l = 1; l <= number_lines; ++l) {
    const int np = points_per_line[l - 1];
    // The count np stands for the array size too, so a line with no points fails with ma_bad_xdim
    // and a line of one point with ma_bad_xinteger.
    ma_polynomial(weighted, false, option, np, np, x + offset, values + offset,
                  weighted ? weights + offset : weights, length, length, kx, point_work_length,
                  length, xmin, xmax, indicator, a, s, work1, work2, work3, current, previous,
                  status);
    if (status != st_good_value) return;
    for (int j = 1; j <= kx + 1; ++j) B(l, j) = A(j, kx + 1);
    offset += np;
  }

  auto C = [coefficients, y_coefficient_dimension](int i, int j) -> float& {
    return coefficients[ma_index(y_coefficient_dimension, i, j)];
  };
  // The fit in ma_polynomial needs at least two points, so a single line cannot go through the Y
  // stage. A coefficient of 3 is stored as 6, which a Y series of degree 0 turns back into 3.
  if (number_lines == 1) {
    // The Y series halves its first term: make that good.
    for (int j = 1; j <= kx + 1; ++j) C(1, j) = 2.0f * B(1, j);
    return;
  }

  // Each X coefficient across the lines; kept aside until all have passed.
  std::vector<float> staged(static_cast<std::size_t>(ky + 1) * (kx + 1));
  for (int j = 1; j <= kx + 1; ++j) {
    ma_polynomial(false, false, option, line_dimension, number_lines, y_lines, &B(1, j), weights,
                  length, length, ky, number_lines, length, ymin, ymax, indicator, a, s, work1,
                  work2, work3, current, previous, status);
    if (status != st_good_value) {
      // Tells a fault in the Y fits from one in the X fits, as ma_polynomial itself sets the
      // indicator only to 0.
      indicator = 2;
      return;
    }
    for (int i = 1; i <= ky + 1; ++i) staged[ma_index(ky + 1, i, j)] = A(i, ky + 1);
  }
  for (int j = 1; j <= kx + 1; ++j)
    for (int i = 1; i <= ky + 1; ++i) C(i, j) = staged[ma_index(ky + 1, i, j)];
}

void ma_cal_2dchebyshev(bool add, float xmin, float ymin, float xmax, float ymax,
                        int x_coefficient_dimension, int y_coefficient_dimension,
                        const float* coefficients, int kx, int ky, int xmaxdat, int ymaxdat,
                        int xstrelm, int ystrelm, int xendelm, int yendelm, int row_work_length,
                        int column_rows, const float* xaxis, const float* yaxis, float* array,
                        float* column_work, float* row_work, int& status) {
  static constexpr const char* position = "Subroutine MA_CAL_2DCHEBYSHEV V0.4";
  if (st_bad(position, status)) return;
  const int rows = yendelm - ystrelm + 1;
  // Among the checks below, equal Y limits pass only with ky = 0, the case of a one-line fit,
  // whose series does not depend on Y.
  int code = 0;
  if (xmaxdat < 1 || x_coefficient_dimension < 1 || row_work_length < 1)
    code = ma_bad_xdim;
  else if (ymaxdat < 1 || y_coefficient_dimension < 1)
    code = ma_bad_ydim;
  else if (kx < 0 || kx >= x_coefficient_dimension || kx >= row_work_length)
    code = ma_bad_xregion;
  else if (ky < 0 || ky >= y_coefficient_dimension || rows > column_rows)
    code = ma_bad_yregion;
  else if (int c = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm))
    code = st_mod_ma + c;
  else if (!(xmin < xmax))
    code = ma_bad_xrelation;
  else if (!(ymin < ymax) && !(ymin == ymax && ky == 0))
    code = ma_bad_yrelation;
  if (code != 0) {
    ma_fail(code, position, status);
    return;
  }
  const int columns = xendelm - xstrelm + 1;
  // The Y series of every X coefficient, once per row.
  for (int j = 1; j <= kx + 1; ++j)
    evaluate(false, ymin, ymax, ky, coefficients + ma_index(y_coefficient_dimension, 1, j), rows,
             yaxis + (ystrelm - 1), column_work + ma_index(column_rows, 1, j));
  for (int k = 1; k <= rows; ++k) {
    // The coefficients of one row lie column_rows apart in column_work, while the series reads
    // them side by side.
    for (int j = 1; j <= kx + 1; ++j) row_work[j - 1] = column_work[ma_index(column_rows, k, j)];
    // The add choice is honoured here alone; the Y pass overwrites, as adding there would mix old
    // contents of column_work into the coefficients.
    evaluate(add, xmin, xmax, kx, row_work, columns, xaxis + (xstrelm - 1),
             array + ma_index(xmaxdat, xstrelm, ystrelm + k - 1));
  }
}
