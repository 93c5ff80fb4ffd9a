// Weighted least-squares fits of polynomials held as Chebyshev series, in
// 1-D and on lines of constant Y in 2-D, and their evaluation.
//
// The normalised variable xbar = ((x - xmin) - (xmax - x)) / (xmax - xmin)
// maps xmin..xmax onto -1..+1. A series of degree K is
//   f(x) = c(1)/2 + c(2) T1(xbar) + ... + c(K+1) TK(xbar)
// (the first coefficient counts half). A 2-D series C(Y dimension, X
// dimension), column-major, is f = sum' sum' C(i+1, j+1) Ti(ybar) Tj(xbar),
// the terms of index 0 halved in each sum. With weights the fits minimise
// sum (w (y - f(x)))^2. Arrays are column-major and indexed from 1 in the
// descriptions; every routine ends with the status and changes no output on
// a refused argument.
#pragma once

// Fits of every degree 0..K at once by orthogonal polynomials (Forsythe's
// method in Clenshaw's Chebyshev form). Column d+1 of A (rows by columns)
// receives the coefficients of the fit of degree d in rows 1..d+1 (the rows
// up to K+1 below them 0); S(d+1) the residual spread
// sqrt(sum r^2 / (N - d - 1)), 0 when d + 1 >= N. With range_from_data xmin
// and xmax become x(1) and x(N). The x must not decrease. Three work arrays
// of N reals and two of K+1 reals.
// Refuses: point_dimension < 1: 20001; columns < 1: 20002; K < 0 or K not
// below rows and columns: 20005; N < 2, N > point_dimension or option != 0:
// 20017; work arrays too short: 20037; a negative weight: 20021; K not below
// the number of distinct abscissae of positive weight: 21014; a decreasing
// abscissa: 20021; a given range with xmin >= xmax: 20013.
void ma_polynomial(bool weighted, bool range_from_data, int option, int point_dimension, int n,
                   const float* x, const float* y, const float* w, int rows, int columns, int k,
                   int point_work_length, int coefficient_work_length, float& xmin, float& xmax,
                   int& indicator, float* a, float* s, float* xbar, float* residuals,
                   float* values, float* current, float* previous, int& status);

// The fit of one degree (`order`) with its own scratch space: coefficients
// 1..order+1 and the residual spread. Refuses point_dimension < 1: 20001;
// order outside 0..coefficient_dimension-1: 20005; then as ma_polynomial.
void ma_1dchebyshev(bool weighted, bool range_from_data, int option, int point_dimension, int n,
                    const float* x, const float* y, const float* w, int coefficient_dimension,
                    int order, float& xmin, float& xmax, int& indicator, float* coefficients,
                    float& spread, int& status);

// Evaluates a series at x(1..n) (xbar held to -1..+1: points beyond the range
// take the value at its end), adding to or replacing values. Refuses
// dimensions below 1: 20001; n outside 1..point_dimension: 20037 (with a
// line on standard output); xmin >= xmax: 20021; order outside
// 0..coefficient_dimension-1: 20017.
void ma_cal_polynomial(bool add, float xmin, float xmax, int coefficient_dimension, int order,
                       const float* coefficients, int point_dimension, int n, const float* x,
                       float* values, int& status);

// Fits a surface to points on lines of constant Y: each line's points in X
// (degree kx, the common range of all x), then each X coefficient across the
// lines (degree ky, Y of the first to the last line). One line gives row 1
// alone (doubled, since the Y series halves it) and ymin = ymax; other rows
// are not touched. Points come line after line, each line's x and the lines'
// Y non-decreasing. Refuses line_dimension, point_dimension or
// x_coefficient_dimension below 1: 20001; y_coefficient_dimension below 1:
// 20002; kx outside 0..x_coefficient_dimension-1: 20017; ky outside
// 0..y_coefficient_dimension-1: 20018; a number of lines outside
// 1..line_dimension: 20017; a negative count of points, or a total outside
// 1..point_dimension: 20005; then as the fits it makes. The indicator is 2
// when a fit across the lines failed.
void ma_2dchebyshev(bool weighted, int option, int line_dimension, int number_lines,
                    const int* points_per_line, const float* y_lines, int point_dimension,
                    const float* x, const float* values, const float* weights,
                    int x_coefficient_dimension, int y_coefficient_dimension, int kx, int ky,
                    int& indicator, float& xmin, float& ymin, float& xmax, float& ymax,
                    float* coefficients, int& status);

// The fits of ma_2dchebyshev with its scratch space: the common coefficient
// length L = max(kx, ky) + 1, the line table B (line_rows by L), S (L), A
// (L by L), three point work arrays (point_work_length) and two of L reals.
// No checks of its own; stops at the first refused fit, leaving the
// coefficients unchanged.
void ma_2dsubcheby(bool weighted, int option, int line_dimension, int number_lines,
                   const int* points_per_line, const float* y_lines, int point_dimension,
                   const float* x, const float* values, const float* weights,
                   int x_coefficient_dimension, int y_coefficient_dimension, int kx, int ky,
                   float xmin, float ymin, float xmax, float ymax, int coefficient_length,
                   int line_rows, int point_work_length, int& indicator, float* coefficients,
                   float* s, float* a, float* line_table, float* work1, float* work2,
                   float* work3, float* current, float* previous, int& status);

// Evaluates a 2-D series at the axis values of every element of the region,
// adding to or replacing the elements: the Y series of each X coefficient
// once per row (into column_work, first dimension column_rows), then one X
// series per row (row_work). Refuses xmaxdat, x_coefficient_dimension or
// row_work_length below 1: 20001; ymaxdat or y_coefficient_dimension below
// 1: 20002; kx outside 0..min(x_coefficient_dimension, row_work_length)-1:
// 20005; ky outside 0..y_coefficient_dimension-1, or more rows than
// column_rows: 20006; the region: 20005, 20006; xmin >= xmax: 20013;
// ymin > ymax, or ymin = ymax with ky > 0: 20014 (a one-line fit evaluates).
void ma_cal_2dchebyshev(bool add, float xmin, float ymin, float xmax, float ymax,
                        int x_coefficient_dimension, int y_coefficient_dimension,
                        const float* coefficients, int kx, int ky, int xmaxdat, int ymaxdat,
                        int xstrelm, int ystrelm, int xendelm, int yendelm, int row_work_length,
                        int column_rows, const float* xaxis, const float* yaxis, float* array,
                        float* column_work, float* row_work, int& status);
