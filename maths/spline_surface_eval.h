// Evaluation of bicubic spline surfaces (maths/bicubic_spline.h) on grids
// and at points, and interpolation of scattered values by a fitted surface.
//
// A surface is passed as its parts: the declared length and number of the X
// knots with the knots, the same for Y, the declared length of the
// coefficient array and the coefficients (Y index fastest). Positions
// outside the knot rectangle are moved to its nearest edge along each axis.
#pragma once

// Evaluates the surface at (xpositions[i - 1], ypositions[j - 1]) into
// values(i, j) for every element of the region; the rest of values is not
// touched. The basis values of each column and row are worked out once (in
// the caller's work arrays, 4 reals and one interval number per element,
// indexed by element number) and the four row sums are reused while the
// knot interval stays the same, so the positions of the region must not
// decrease: mode 0 checks that (21012), mode 1 leaves it to the caller.
// Faults: mode not 0 or 1 20017; lengths below 1 20001/20002; knot counts
// (8 up to their lengths), too few coefficients, the X region or X work
// length 20005 (each with a line on standard output), the Y ones 20006.
void ma_cal_2dncubspline(int mode, int xmax_knots, int xnum_knots, const float* xknots,
                         int ymax_knots, int ynum_knots, const float* yknots,
                         int max_coefficients, const float* coefficients, int xmaxdat,
                         const float* xpositions, int ymaxdat, const float* ypositions,
                         int xstrelm, int ystrelm, int xendelm, int yendelm, int xmax_work,
                         int ymax_work, float* values, float* xwork, float* ywork,
                         int* xintervals, int* yintervals, int& status);

// The value of the surface at one point (x, y). Faults: lengths below 1
// 20001/20002, knot counts or too few coefficients 20005.
void ma_cal_nbcubspline(int xmax_knots, int xnum_knots, const float* xknots, int ymax_knots,
                        int ynum_knots, const float* yknots, int max_coefficients,
                        const float* coefficients, float x, float y, float& value,
                        int& status);

// Fits a smoothing bicubic spline through the points (x, y, z) so that the
// RMS distance of the surface from them is about `closeness`
// (s = num_points * closeness^2 on their bounding box), and fills the region
// of values with the surface at the column and row positions. Unweighted,
// every weight is first set to 1.0. A fit that fails is not a status error:
// fit_failed is 1, a warning is written and values is not touched.
// Faults: max_points or xmaxdat below 1 20001, ymaxdat 20002, X region
// 20005, Y region 20006, method other than 0 20017.
void ma_sinterpolate(int method, bool weighted, float closeness, int max_points,
                     int num_points, const float* x, const float* y, const float* z,
                     int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* xpositions, const float* ypositions,
                     float* weights, int& fit_failed, float& sum_squares, float* values,
                     int& status);
