// Interactive Chebyshev fit of a 1-D scan: every order up to a limit is
// fitted at once, the residual of each is listed, the smallest is offered,
// and the data with the fitted series are drawn until the user accepts an
// order. The caller evaluates the result with ma_cal_polynomial over
// X(1)..X(N).
//
// The coefficient table is (K + 1) x (K + 1), column-major: the fit of
// order k stands in column k + 1, rows 1..k + 1.
#pragma once

// Fits orders 0..T - 1, T = min(K + 1, N - 1), lowered to order_limit when
// 0 < order_limit < T; lists the residuals (at most orders 0..30), asks the
// order and runs the accept loop. X must not decrease. Returns the order and
// its coefficients, or the escape status (no coefficients). Refuses
// max_points or max_order below 1: 1; N above max_points: 5; N below 2, or
// X(1) = X(N) (nothing to span the range): 17.
void vso_polynomial(int order_limit, int max_points, int n, const float* x, const float* y,
                    int max_order, float* weights, float* table, float* residuals, float& xmin,
                    float& xmax, int& order, float* coefficients, int& status);

// The graph and accept loop over orders 0..num_orders - 1, starting at
// `order`; an escape at a prompt ends it with the order then current (and
// the escape status).
void vso_polyfit(int max_points, int n, const float* x, const float* y, int max_order,
                 int num_orders, const float* table, int& order, float* coefficients,
                 int& status);

// The coefficients of one order, the data extremes, and the two graph
// curves in columns of `num_fitted` reals: curve 1 the N data points,
// curve 2 the series at num_fitted = 4 (N - 1) + 1 points, each data
// interval cut in four and the last at X(N).
void vso_polyfit2(int max_points, int n, const float* x, const float* y, int max_order,
                  const float* table, int order, int num_fitted, float* coefficients,
                  float& ymin, float& ymax, float* graph_x, float* graph_y, int& status);
