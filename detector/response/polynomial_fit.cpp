// Interactive polynomial fit of a scan.
#include "detector/response/polynomial_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "graphics/kernel_state.h"
#include "graphics/window_control.h"
#include "gui/graphics_open.h"
#include "maths/chebyshev.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Fits a scan with polynomials of every permitted order in one call and lets the user choose among
// them. vso_polynomial checks the scan, fills the coefficient table, lists the residuals and
// proposes an order; vso_polyfit then loops, with vso_polyfit2 extracting that order's
// coefficients and computing its curve and draw_fit showing it. Trying another order only reads a
// different column of the table, so nothing is refitted. The caller's x must already be ascending,
// as its first and last values define the fitted range.
constexpr const char* order_prompt = "ORDER OF POLYNOMIAL";
const std::string order_help[] = {"Enter order of polynomial for fitting scan"};
const std::string order_error[] = {"Value must be within given range"};

std::string residual_line(int order, float residual) {
  char line[64];
  std::snprintf(line, sizeof line, "Order = %3d residual = %12.5E", order,
                static_cast<double>(residual));
  return line;
}

// The order with the smallest residual; the lower of equal ones.
int smallest_residual(int num_orders, const float* residuals) {
  // Needs at least one order. Since a comparison with NaN is false, a NaN residual after the first
  // is never chosen.
  int best = 0;
  for (int k = 1; k < num_orders; ++k)
    if (residuals[k] < residuals[best]) best = k;
  return best;
}

// Draws the two curves with the data range in Y widened by a twentieth,
// X from the curves; the caller's range settings come back afterwards.
// Without graphics (keyboard only) the residuals and prompts stand alone.
void draw_fit(int n, int num_fitted, const float* graph_x, const float* graph_y, float ymin,
              float ymax, int& status) {
  if (dg_db_openwk.x11 == 0) return;
  gs_set_curvestyle(1, false, true, false, status);
  gs_set_curvestyle(2, true, false, false, status);
  dg_inp_resize(1, status);
  bool auto_x1 = true, auto_y1 = true, auto_x2 = true, auto_y2 = true;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  // The caller's settings must be read before they are changed below, or there would be nothing to
  // restore.
  gs_inq_autoddr(auto_x1, auto_y1, auto_x2, auto_y2, status);
  gs_inq_ddr(x1, y1, x2, y2, status);
  // Data all of one value would give an empty range.
  float margin = (ymax - ymin) / 20.0f;
  // Values 0..200 get a margin of 10. If all are 100, the margin of 0 fails the test and becomes
  // 5, giving 95..105; if all are 0, it becomes 0.01.
  if (!(margin > 1.0e-6f * std::max(std::fabs(ymin), std::fabs(ymax))))
    margin = std::max(0.01f, 0.05f * std::max(std::fabs(ymin), std::fabs(ymax)));
  gs_set_autoddr(true, false, true, false, status);
  gs_set_ddr(x1, ymin - margin, x2, ymax + margin, status);
  // Both curves sit in columns of num_fitted values, but the data fill only the first n, so each
  // curve needs its own 1-based end.
  const int str[2] = {1, 1}, end[2] = {n, num_fitted};
  gs_xygraph(num_fitted, 2, 2, str, end, graph_x, graph_y, "Polynomial Fit to Data", "X-axis",
             "Fitted Values", status);
  gs_update(status);
  // A separate status lets the settings be restored even if drawing failed, and keeps that failure
  // in status for the caller.
  int restore = st_good_value;
  gs_set_autoddr(auto_x1, auto_y1, auto_x2, auto_y2, restore);
  gs_set_ddr(x1, y1, x2, y2, restore);
}

}  // namespace

void vso_polynomial(int order_limit, int max_points, int n, const float* x, const float* y,
                    int max_order, float* weights, float* table, float* residuals, float& xmin,
                    float& xmax, int& order, float* coefficients, int& status) {
  static constexpr const char* position = "Subroutine VSO_POLYNOMIAL V0.3";
  if (st_bad(position, status)) return;
  // The plain argument codes, with no module number.
  if (max_points <= 0 || max_order <= 0)
    return st_set(st_argcode(st_kind_dimension, 1), position, status);
  if (n > max_points) return st_set(st_argcode(st_kind_region, 1), position, status);
  if (n < 2) return st_set(st_argcode(st_kind_integer, 1), position, status);
  // The negated test also refuses NaN at either end. An equal first and last value would leave no
  // range to scale x by.
  if (!(x[0] < x[n - 1])) {
    io_write("WARNING: The scan must span more than one X-value to be fitted", status);
    return st_set(st_argcode(st_kind_integer, 1), position, status);
  }
  xmin = x[0];
  xmax = x[n - 1];
  // At most n - 1 orders, so the highest has n - 1 coefficients, one fewer than the points. Ten
  // points with max_order 50 give 9 orders, 0..8; two points allow only order 0.
  int num_orders = std::min(max_order + 1, n - 1);
  // The limit counts orders rather than naming the highest one: a limit of 5 offers 0..4.
  if (order_limit > 0 && order_limit < num_orders) num_orders = order_limit;

  {
    // The enclosing braces release these work arrays before the interactive part begins.
    std::vector<float> xbar, point_residuals, values, current, previous;
    try {
      xbar.resize(static_cast<std::size_t>(n));
      point_residuals.resize(static_cast<std::size_t>(n));
      values.resize(static_cast<std::size_t>(n));
      current.resize(static_cast<std::size_t>(num_orders));
      previous.resize(static_cast<std::size_t>(num_orders));
    } catch (const std::bad_alloc&) {
      return st_set(io_no_memory, position, status);
    }
    // Every point counts equally in the fit; whatever the caller left in weights is overwritten.
    std::fill(weights, weights + n, 1.0f);
    int indicator = 0;
    // The table dimension max_order + 1 must match the column stride used in vso_polyfit2, even
    // when fewer orders are fitted.
    ma_polynomial(true, true, 0, max_points, n, x, y, weights, max_order + 1, max_order + 1,
                  num_orders - 1, n, num_orders, xmin, xmax, indicator, table, residuals,
                  xbar.data(), point_residuals.data(), values.data(), current.data(),
                  previous.data(), status);
    if (status != st_good_value) return;
    // Only the listing stops at order 30; higher orders are still considered for the proposal and
    // accepted at the prompt.
    for (int k = 0; k <= std::min(num_orders - 1, 30); ++k)
      io_write(residual_line(k, residuals[k]), status);
  }

  order = smallest_residual(num_orders, residuals);
  io_inpi(true, 0, num_orders - 1, true, order_prompt, order_help, order_error, order, status);
  if (status != st_good_value) return;
  vso_polyfit(max_points, n, x, y, max_order, num_orders, table, order, coefficients, status);
}

void vso_polyfit(int max_points, int n, const float* x, const float* y, int max_order,
                 int num_orders, const float* table, int& order, float* coefficients,
                 int& status) {
  static constexpr const char* position = "Subroutine VSO_POLYFIT V0.2";
  if (st_bad(position, status)) return;
  // Four steps per data interval plus the end point: 5 points give 17. This is never below n, so
  // the data also fit in a column of this length.
  const int num_fitted = 4 * (n - 1) + 1;
  std::vector<float> graph_x, graph_y;
  try {
    graph_x.resize(2 * static_cast<std::size_t>(num_fitted));
    graph_y.resize(2 * static_cast<std::size_t>(num_fitted));
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, position, status);
  }
  static const std::string accept_help[] = {
      "Enter \"YES\" to accept this fit, \"NO\" to try another order of fit"};
  static const std::string accept_error[] = {"Answer \"YES\", or \"NO\""};
  // Each pass overwrites the coefficients for the current order, so on acceptance they belong to
  // the curve just shown. After an escape at the order prompt they are still those of the last
  // curve shown.
  for (;;) {
    float ymin = 0.0f, ymax = 0.0f;
    vso_polyfit2(max_points, n, x, y, max_order, table, order, num_fitted, coefficients, ymin,
                 ymax, graph_x.data(), graph_y.data(), status);
    if (status != st_good_value) return;
    draw_fit(n, num_fitted, graph_x.data(), graph_y.data(), ymin, ymax, status);
    if (status != st_good_value) return;
    bool accepted = false;
    io_inpl(true, false, true, true, "ACCEPT FIT (\"NO\" TO TRY ANOTHER ORDER)", accept_help,
            accept_error, accepted, status);
    if (status != st_good_value || accepted) return;
    io_inpi(true, 0, num_orders - 1, true, order_prompt, order_help, order_error, order, status);
    if (status != st_good_value) return;
  }
}

void vso_polyfit2(int max_points, int n, const float* x, const float* y, int max_order,
                  const float* table, int order, int num_fitted, float* coefficients,
                  float& ymin, float& ymax, float* graph_x, float* graph_y, int& status) {
  static constexpr const char* position = "Subroutine VSO_POLYFIT2 V0.2";
  if (st_bad(position, status)) return;
  (void)max_points;
  // Starting with the extremes the wrong way round lets the first data point replace both.
  ymin = 1.7e38f;
  ymax = -1.7e38f;
  for (int i = 0; i < n; ++i) {
    graph_x[i] = x[i];
    graph_y[i] = y[i];
    ymin = std::min(ymin, y[i]);
    ymax = std::max(ymax, y[i]);
  }
  // Columns are max_order + 1 long and order k uses the first k + 1 entries. With max_order 50,
  // order 3 starts at offset 153 and copies four values.
  const float* column = table + static_cast<std::size_t>(order) * (max_order + 1);
  std::copy(column, column + order + 1, coefficients);

  // The second column starts at num_fitted, not at n; the gap after the data in the first column
  // is left unset and must not be drawn.
  float* fitted_x = graph_x + num_fitted;
  float* fitted_y = graph_y + num_fitted;
  // j = 6 gives q = 1 and r = 2, the midpoint of x[1] and x[2]. The loop stops one short because
  // the last j would make q + 1 equal n, past the end of x.
  for (int j = 0; j < num_fitted - 1; ++j) {
    const int q = j / 4, r = j % 4;
    fitted_x[j] = (static_cast<float>(4 - r) * x[q] + static_cast<float>(r) * x[q + 1]) / 4.0f;
  }
  // The last point is X(N) itself, never a blend reaching past it.
  fitted_x[num_fitted - 1] = x[n - 1];
  // The range must be the one used in the fit, x[0] to x[n - 1], since the coefficients have
  // meaning only on that scale.
  ma_cal_polynomial(false, x[0], x[n - 1], max_order + 1, order, coefficients, num_fitted,
                    num_fitted, fitted_x, fitted_y, status);
}
