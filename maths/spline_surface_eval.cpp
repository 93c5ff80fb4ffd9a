/*
 * Evaluates bicubic spline surfaces on a grid of positions or at a single point, and fits such a
 * surface to scattered points before evaluating it. Both evaluators clamp a position into the knot
 * range, find its knot interval, take four cubic basis values per axis from fpbspl and combine
 * them with a 4 by 4 block of coefficients. The grid evaluator does the axis work once per column
 * and once per row, then shares those read-only tables among the row threads. The fitting routine
 * gets knots and coefficients from surfit and hands them straight to the grid evaluator.
 */
#include "maths/spline_surface_eval.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "maths/bicubic_spline.h"
#include "maths/region_check.h"
#include "maths/spline_surface_fit.h"
#include "services/terminal_output.h"

namespace {

constexpr int ma_warn_order = ma_bad_order;

// The position moved into the knot range [t(4), t(n - 3)].
inline float clamp_to_knots(const float* t, int n, float v) {
  // t is 0-based here, so t[3] is knot t(4) and t[n - 4] is t(n - 3). A position outside the range
  // takes the value at the nearest edge instead of an extrapolation.
  if (v < t[3]) v = t[3];
  if (v > t[n - 4]) v = t[n - 4];
  return v;
}

// Its 1-based knot interval, searched forward from l (4 up to n - 4): only
// forward, so the intervals of a run of positions must not decrease.
inline int advance_interval(const float* t, int n, float v, int l) {
  while (l != n - 4 && v >= t[l]) ++l;
  // With the minimum of 8 knots n - 4 is 4, so the search never moves. The stop at n - 4 also puts
  // a position equal to the last usable knot into the last interval.
  return l;
}

// Basis values and interval numbers (l - 4) of the elements first..last of
// one axis, the interval carried forward from element to element.
void axis_basis(const float* t, int n, const float* positions, int first, int last, float* work,
                int* intervals) {
  int l = 4;
  for (int i = first; i <= last; ++i) {
    const float v = clamp_to_knots(t, n, positions[i - 1]);
    l = advance_interval(t, n, v, l);
    // Entries are placed by absolute element number, not relative to first: element 5 fills
    // work[16] to work[19]. The work array therefore needs 4 * last floats even for a narrow
    // region.
    fpbspl(t, 3, v, l, work + 4 * static_cast<std::ptrdiff_t>(i - 1));
    // l - 4 is the 0-based index of the first of the four coefficients that contribute on this
    // axis.
    intervals[i - 1] = l - 4;
  }
}

// Equal neighbours pass, as does a single element; only a step down fails.
bool non_decreasing(const float* positions, int first, int last) {
  for (int i = first + 1; i <= last; ++i)
    if (positions[i - 1] < positions[i - 2]) return false;
  return true;
}

}  // namespace

void ma_cal_2dncubspline(int mode, int xmax_knots, int xnum_knots, const float* xknots,
                         int ymax_knots, int ynum_knots, const float* yknots,
                         int max_coefficients, const float* coefficients, int xmaxdat,
                         const float* xpositions, int ymaxdat, const float* ypositions,
                         int xstrelm, int ystrelm, int xendelm, int yendelm, int xmax_work,
                         int ymax_work, float* values, float* xwork, float* ywork,
                         int* xintervals, int* yintervals, int& status) {
  static constexpr const char* position = "Subroutine MA_CAL_2DNCUBSPLINE V0.2";
  if (st_bad(position, status)) return;
  auto fail = [&](int value, const char* line) {
    if (line) ma_write_stdout(line);
    ma_fail(value, position, status);
  };
  if (mode != 0 && mode != 1) return fail(ma_bad_xinteger, nullptr);
  if (xmax_knots < 1 || xmaxdat < 1 || max_coefficients < 1) return fail(ma_bad_xdim, nullptr);
  if (ymax_knots < 1 || ymaxdat < 1) return fail(ma_bad_ydim, nullptr);
  if (xnum_knots < 8 || xnum_knots > xmax_knots) return fail(ma_bad_xregion, "xnum_knots wrong");
  // The product is formed in 64 bits so that large knot counts cannot wrap. ynum_knots is not yet
  // checked at this point: a value below 4 gives a product of 0 or less, passes here and is
  // rejected by the next test.
  if (static_cast<std::int64_t>(xnum_knots - 4) * (ynum_knots - 4) > max_coefficients)
    return fail(ma_bad_xregion, "max_coefficients too small");
  if (ynum_knots < 8 || ynum_knots > ymax_knots) return fail(ma_bad_xregion, nullptr);
  if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat)
    return fail(ma_bad_xregion, "xstrelm, xendelm problem");
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat) return fail(ma_bad_yregion, nullptr);
  if (xmax_work < 4 * static_cast<std::int64_t>(xendelm))
    return fail(ma_bad_xregion, "xmax_work too small");
  if (ymax_work < 4 * static_cast<std::int64_t>(yendelm)) return fail(ma_bad_yregion, nullptr);
  // Mode 1 skips this scan and leaves the order to the caller. It matters because axis_basis never
  // steps back to an earlier interval.
  if (mode == 0 && !(non_decreasing(xpositions, xstrelm, xendelm) &&
                     non_decreasing(ypositions, ystrelm, yendelm)))
    return fail(ma_warn_order, nullptr);

  axis_basis(xknots, xnum_knots, xpositions, xstrelm, xendelm, xwork, xintervals);
  axis_basis(yknots, ynum_knots, ypositions, ystrelm, yendelm, ywork, yintervals);

  // Runs of columns that share the four row sums: a new run starts where
  // the interval number grows beyond the one the sums were formed at. The
  // runs are the same for every row.
  std::vector<int> run_start;
  // Interval numbers start at 0, so the first column needs its own test to open a run. Intervals
  // 0, 0, 2, 2, 3 in columns 1 to 5 give run starts 1, 3 and 5.
  for (int i = xstrelm, formed = 0; i <= xendelm; ++i)
    if (i == xstrelm || xintervals[i - 1] > formed) {
      run_start.push_back(i);
      formed = xintervals[i - 1];
    }
  // A closing entry one past the region, so that each run ends where the next entry begins.
  run_start.push_back(xendelm + 1);

  // Coefficients are stored with Y running fastest, nky of them for each X index.
  const int nky = ynum_knots - 4;
  // Rows are independent: blocks of them on the row-block threads.
  for_row_blocks(
      ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, sizeof(float)), [&](int j0, int j1) {
        for (int j = j0; j <= j1; ++j) {
          const float* wy = ywork + 4 * static_cast<std::ptrdiff_t>(j - 1);
          const int ly = yintervals[j - 1];
          float* row = values + ma_index(xmaxdat, 1, j);
          for (std::size_t r = 0; r + 1 < run_start.size(); ++r) {
            const int first = run_start[r], end = run_start[r + 1];
            const int lx = xintervals[first - 1];
            float sum[4];
            // Summing over Y first leaves four sums that hold for the whole run, so each pixel
            // costs four products instead of sixteen.
            for (int a = 0; a < 4; ++a) {
              const float* cr = coefficients + static_cast<std::ptrdiff_t>(lx + a) * nky + ly;
              float s = 0.0f;
              for (int b = 0; b < 4; ++b) s += cr[b] * wy[b];
              sum[a] = s;
            }
            const float s0 = sum[0], s1 = sum[1], s2 = sum[2], s3 = sum[3];
            const float* wx = xwork + 4 * static_cast<std::ptrdiff_t>(first - 1);
            for (int i = first; i < end; ++i, wx += 4)
              row[i - 1] = wx[0] * s0 + wx[1] * s1 + wx[2] * s2 + wx[3] * s3;
          }
        }
      });
}

void ma_cal_nbcubspline(int xmax_knots, int xnum_knots, const float* xknots, int ymax_knots,
                        int ynum_knots, const float* yknots, int max_coefficients,
                        const float* coefficients, float x, float y, float& value,
                        int& status) {
  static constexpr const char* position = "Subroutine MA_CAL_NBCUBSPLINE V0.1";
  if (st_bad(position, status)) return;
  if (xmax_knots < 1 || max_coefficients < 1) return ma_fail(ma_bad_xdim, position, status);
  if (ymax_knots < 1) return ma_fail(ma_bad_ydim, position, status);
  if (xnum_knots < 8 || xnum_knots > xmax_knots ||
      static_cast<std::int64_t>(xnum_knots - 4) * (ynum_knots - 4) > max_coefficients ||
      ynum_knots < 8 || ynum_knots > ymax_knots)
    return ma_fail(ma_bad_xregion, position, status);
  const float xc = clamp_to_knots(xknots, xnum_knots, x);
  const float yc = clamp_to_knots(yknots, ynum_knots, y);
  // Each search starts afresh at 4, so successive calls may come in any order of position.
  const int lx = advance_interval(xknots, xnum_knots, xc, 4);
  const int ly = advance_interval(yknots, ynum_knots, yc, 4);
  float hx[4], hy[4];
  fpbspl(xknots, 3, xc, lx, hx);
  fpbspl(yknots, 3, yc, ly, hy);
  const int nky = ynum_knots - 4;
  // The sixteen terms are added one by one in single precision, so the last bits may differ from
  // the grid evaluator, which sums over Y first.
  float sum = 0.0f;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      sum += hx[a] * hy[b] *
             coefficients[static_cast<std::ptrdiff_t>(lx - 4 + a) * nky + (ly - 4) + b];
  value = sum;
}

void ma_sinterpolate(int method, bool weighted, float closeness, int max_points,
                     int num_points, const float* x, const float* y, const float* z,
                     int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* xpositions, const float* ypositions,
                     float* weights, int& fit_failed, float& sum_squares, float* values,
                     int& status) {
  static constexpr const char* position = "Subroutine MA_SINTERPOLATE V0.4";
  if (st_bad(position, status)) return;
  if (max_points < 1) return ma_fail(ma_bad_xdim, position, status);
  if (const int code = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm))
    return ma_fail(st_mod_ma + code, position, status);
  if (method != 0) return ma_fail(ma_bad_xinteger, position, status);

  const int m = num_points;
  // Without weighting the caller's weights array is overwritten with 1.0; the max keeps the range
  // empty for a negative count.
  if (!weighted) std::fill(weights, weights + std::max(m, 0), 1.0f);
  // The bounding box of the data points becomes the domain of the fit.
  float xb = ma_big, xe = -ma_big, yb = ma_big, ye = -ma_big;
  for (int i = 0; i < m; ++i) {
    xb = std::min(xb, x[i]);
    xe = std::max(xe, x[i]);
    yb = std::min(yb, y[i]);
    ye = std::max(ye, y[i]);
  }
  // Room for knots grows with the square root of the point count: 100 points give 10 + 8 = 18,
  // hence 14 by 14 coefficients. The floor of 10 takes effect for 2 points or fewer.
  const int nest = std::max(static_cast<int>(std::lround(std::sqrt(std::max(m, 0)))) + 8, 10);
  // surfit's bound on the weighted sum of squared residuals. With unit weights closeness is thus a
  // root mean square residual: 100 points at 0.5 give 25.
  const float s = static_cast<float>(m) * closeness * closeness;
  const int sized_m = std::max(m, 0);

  // Scratch for the fit and the evaluation lives only for this call.
  std::vector<float> tx, ty, c, wrk1, wrk2, xwork, ywork;
  std::vector<int> iwrk, xintervals, yintervals;
  const int lwrk1 = surfit_lwrk1(sized_m, 3, 3, nest, nest);
  const int lwrk2 = surfit_lwrk2(3, 3, nest, nest);
  const int kwrk = surfit_kwrk(sized_m, 3, 3, nest, nest);
  try {
    tx.resize(nest);
    ty.resize(nest);
    c.resize(static_cast<std::size_t>(nest - 4) * (nest - 4));
    iwrk.resize(kwrk);
    wrk1.resize(lwrk1);
    wrk2.resize(lwrk2);
  } catch (const std::bad_alloc&) {
    return ma_fail(io_no_memory, position, status);
  }
  int nx = 0, ny = 0, ier = 0;
  surfit(0, m, x, y, z, weights, xb, xe, yb, ye, 3, 3, s, nest, nest, nest, 1.0e-6f, nx,
         tx.data(), ny, ty.data(), c.data(), sum_squares, wrk1.data(), lwrk1, wrk2.data(),
         lwrk2, iwrk.data(), kwrk, ier);
  // Zero and negative codes go on to the evaluation. A positive one leaves values unwritten and is
  // reported through fit_failed without a call to ma_fail, so callers must test that flag as well
  // as status. Returns before the fit leave fit_failed as it was.
  if (ier >= 1) {
    fit_failed = 1;
    if (ier == 1) {
      io_write("WARNING: The required closeness of fit could not be attained. Surface", status);
      io_write("         not calculated", status);
    } else {
      io_write("WARNING: Problem fitting coordinates: SURFIT Error status = " +
                   ma_format_int(ier, 6),
               status);
    }
    return;
  }
  fit_failed = 0;
  try {
    xwork.resize(4 * static_cast<std::size_t>(xendelm));
    xintervals.resize(4 * static_cast<std::size_t>(xendelm));
    ywork.resize(4 * static_cast<std::size_t>(yendelm));
    yintervals.resize(4 * static_cast<std::size_t>(yendelm));
  } catch (const std::bad_alloc&) {
    return ma_fail(io_no_memory, position, status);
  }
  // The knot counts serve as their own dimensions because surfit packs the coefficients with ny -
  // 4 per X index, the stride the evaluator uses. Mode 1 means xpositions and ypositions must
  // already be non-decreasing over the region.
  ma_cal_2dncubspline(1, nx, nx, tx.data(), ny, ny, ty.data(), (nx - 4) * (ny - 4), c.data(),
                      xmaxdat, xpositions, ymaxdat, ypositions, xstrelm, ystrelm, xendelm,
                      yendelm, 4 * xendelm, 4 * yendelm, values, xwork.data(), ywork.data(),
                      xintervals.data(), yintervals.data(), status);
}
