// The least-squares engine: one entry, ma_modelfit, that every fit uses.
//
// The caller's model_function fills a model array from parameter values; the
// engine varies the parameters that are not fixed so that the sum of squares
// of the residuals over the unmasked elements of a region is a minimum
// (Levenberg-Marquardt, maths/levenberg_marquardt.h). The engine keeps
// nothing between calls and is not re-entrant: a model_function must not
// start another fit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The callback. Called with the mask flag, the data dimensions, data, mask,
// the region, the four caller arguments, npar and the parameter values in the
// caller's units (fixed ones at their caller values), the model dimensions
// and the model-in-data-pixels flag. On every call it must set `termination`
// (0 to go on, anything else ends the fit with result 3) and fill the model
// array for every unmasked element of the region: model element (x, y) for
// data element (x, y) with the flag true, for data element
// (x + xstrelm - 1, y + ystrelm - 1) with it false. With the engine's data
// flag false it delivers residuals instead of model values.
using model_function = void (*)(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                                const bool* mask, int xstrelm, int ystrelm, int xendelm,
                                int yendelm, void* argument1, void* argument2, void* argument3,
                                void* argument4, int npar, const float* parameters, int xmaxmod,
                                int ymaxmod, bool model_in_data_pixels, int& termination,
                                float* model, int& status);

// fit_result values. Converged: 0, -1, -2, -3 (-1 too when a refused step,
// under any Jacobian, or the resolution of the parameters has cut the step
// bound to the tolerance).
// Stopped without meeting the tolerance, with the best parameters found: 4
// to 7 (6 at once, the start returned, when the residuals of the start are
// not all finite, and otherwise only under a tolerance finer than single
// precision). Nothing evaluated: -10, 1, 2. Ended by the model function: 3.
inline constexpr int ma_fit_nothing_varied = -10;
inline constexpr int ma_fit_sum_converged = 0;    // reduction within tolerance
inline constexpr int ma_fit_step_converged = -1;  // step bound within tolerance
inline constexpr int ma_fit_both_converged = -2;
inline constexpr int ma_fit_orthogonal = -3;   // residuals orthogonal to the Jacobian
inline constexpr int ma_fit_too_few_data = 1;  // more varied parameters than residuals
inline constexpr int ma_fit_no_memory = 2;     // work memory refused
inline constexpr int ma_fit_terminated = 3;    // the model function asked to stop
inline constexpr int ma_fit_too_many_calls = 4;
inline constexpr int ma_fit_tolerance_too_small = 5;
inline constexpr int ma_fit_no_improvement = 6;
inline constexpr int ma_fit_orthogonal_precision = 7;

// Fits the parameters over the region xstrelm..xendelm, ystrelm..yendelm of
// the data. A residual is (model - data) [data flag true] or model [false],
// divided by the weight [weight flag true; weights are standard deviations].
// Elements masked [mask flag true], elements whose weight is not above 0
// [weight flag true] and elements whose data value is not finite [data flag
// true] take no part. constraints(i) with the lowest bit set
// holds parameter i fixed; parameter_scales(i) is one optimiser unit of
// parameter i in the caller's units. Scaling mode 2 keeps the optimiser's
// scaling at 1, so that the caller's scales alone set it; any other mode
// scales by the Jacobian's column norms.
//
// Returns the fitted parameters (the last accepted point), the model array
// and sum of squares of those parameters (when the last evaluation was a
// difference or a refused trial, one more evaluation is made and counted
// for them; not after result 3 or a bad status), the number of evaluations and fit_result, whose message
// (results 3 to 7) is written after the fit.
// Refuses: max_fun_calls below 1 (20017), a model array smaller than the
// region needs (20005, 20006), besides the common region checks. Work memory
// is released on every path, whatever the status.
void ma_modelfit(int info_level, model_function function, bool mask_flag, bool weight_flag,
                 bool data_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                 const float* weights, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 int scaling_mode, int max_fun_calls, float tolerance, float step_bound_factor,
                 float difference_step, void* argument1, void* argument2, void* argument3,
                 void* argument4, int npar, const int* constraints, const float* parameter_scales,
                 int xmaxmod, int ymaxmod, bool model_in_data_pixels, float* parameters,
                 float* model, int& fit_result, int& num_evaluations, float& sum_squares,
                 int& status);

// The same fit with each varied parameter held as its own value over its
// scale factor, u = p / s (ma_modelfit holds its move from the start,
// 100 + (p - p0) / s): the differences are taken relative to each
// parameter and widened where the rounding of the model swamps them, so
// that the steps, the convergence test and the answer do not depend on the
// units of the data or of the parameters, nor on the scale factors. No
// difference reaches more than 0.07 of a scale factor, so a caller's scale
// still bounds the reach of a difference on a model that jumps or on a
// position far from the origin. KOFT's row fits and the beam-centre
// Gaussian and symmetry fits take it.
void ma_modelfit_own_units(int info_level, model_function function, bool mask_flag,
                           bool weight_flag, bool data_flag, int xmaxdat, int ymaxdat,
                           const float* data, const bool* mask, const float* weights,
                           int xstrelm, int ystrelm, int xendelm, int yendelm, int scaling_mode,
                           int max_fun_calls, float tolerance, float step_bound_factor,
                           float difference_step, void* argument1, void* argument2,
                           void* argument3, void* argument4, int npar, const int* constraints,
                           const float* parameter_scales, int xmaxmod, int ymaxmod,
                           bool model_in_data_pixels, float* parameters, float* model,
                           int& fit_result, int& num_evaluations, float& sum_squares,
                           int& status);

// ---- The tiled road: a model made of parts of limited reach.
//
// The same minimisation, result codes and messages as ma_modelfit for a
// model whose parameters each change only part of the model array (a peak
// its box, a background the whole region): after every call of the model
// function the engine asks which boxes it changed, forms each Jacobian
// column only where it is not 0, and builds the normal equations J^T J and
// J^T f (in double) instead of holding the Jacobian. Columns of wide reach
// are formed band of rows by band of rows, the model function called on a
// band with the model numbered from the band's first element. Memory grows
// with the varied parameters squared plus the region, not their product.

// A box of model elements x0..x1 by y0..y1 (1-based, inclusive).
struct ma_model_box {
  int x0, y0, x1, y1;
};

// Asked after each call of the model function, with its first caller
// argument: boxes that cover every element of the model array whose value
// the call changed (one box of the whole region when it cannot tell). A
// fit without one takes every element of the region as changed.
using model_changes_function = void (*)(void* argument1, std::vector<ma_model_box>& boxes);

// Asked, when given, before a column is formed: boxes that a change of
// parameter `parameter` (0-based) reaches as far as the model can tell, or
// false when it cannot. Only the choice between holding the column and
// forming it band by band rests on it.
using model_reach_function = bool (*)(void* argument1, int parameter,
                                      std::vector<ma_model_box>& boxes);

// What a fit on the tiled road is. The residual is (model - data), divided
// by the weight when weight_flag is set; elements masked, of a weight not
// above 0 or of data that is not finite take no part. The model array is
// dimensioned like the data and numbered like it. The model function must
// give every element the same value whatever region it is called on.
struct ma_tiled_fit {
  int info_level = 0;
  model_function function = nullptr;
  model_changes_function changes = nullptr;
  model_reach_function reach = nullptr;
  bool mask_flag = false;
  bool weight_flag = false;
  int xmaxdat = 0, ymaxdat = 0;
  const float* data = nullptr;
  const bool* mask = nullptr;
  const float* weights = nullptr;
  int xstrelm = 1, ystrelm = 1, xendelm = 1, yendelm = 1;
  int max_fun_calls = 1;
  float tolerance = 1e-5f;
  float step_bound_factor = 100.0f;
  float difference_step = 5e-7f;
  std::array<void*, 4> arguments{};
  int npar = 0;
  const int* constraints = nullptr;        // lowest bit set: held fixed
  const float* parameter_scales = nullptr;  // one optimiser unit in the caller's units
  // Values the columns of limited reach may hold together (0: half the
  // region, at least 2^20); a column beyond them is formed band by band.
  std::int64_t column_values = 0;
};

// Fits as ma_modelfit does (scaling mode 1, the model in data pixels),
// with the same fit_result values, messages and progress lines; a column
// formed band by band counts as one evaluation.
void ma_modelfit_tiles(const ma_tiled_fit& fit, float* parameters, float* model, int& fit_result,
                       int& num_evaluations, float& sum_squares, int& status);

// The model at `parameters` (the caller's units) left in the model array,
// its sum of squares and the number of residuals n; with `errors` (npar
// entries) the standard error of each parameter: for a varied one
// sqrt((J^T J)^-1 (j, j) * SS / (n - p)), J the Jacobian of the residuals
// in the caller's units by differences both ways, p the varied parameters;
// 0 for a fixed one and, when n > p, for every one of an exact fit (SS =
// 0). +infinity, undefined: for every varied one when n <= p, when SS is
// not finite or when the model function asks to stop; for one the data do
// not determine, its column a combination of the others to the accuracy of
// a difference quotient (a part independent of them below sqrt(2^-22) of
// the column, once J^T J is scaled to a unit diagonal; the others are then
// taken with it held).
// With `cosines` (npar entries, when errors are formed) the cosine of the
// residuals with each varied parameter's column, 0 for a fixed one.
void ma_fit_point(const ma_tiled_fit& fit, const float* parameters, float* model,
                  float& sum_squares, std::int64_t& ndata, float* errors, int& status,
                  float* cosines = nullptr);
