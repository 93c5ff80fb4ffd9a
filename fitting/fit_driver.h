// The 2-D least-squares driver: fits the 2-D fit model to the region of
// interest of the current data through the maths library's engine, with
// vso_funvenso as the model function, and forms the derived results.
#pragma once

#include "fitting/fit_model.h"

// Fits `model` (its values in, the fitted values out) to the region of the
// data: max_fun_calls = NINT(total_params * iters_per_param); residuals
// model - data over the unmasked elements, divided by the standard
// deviation sqrt(variance) when the model's apply_weights is set (elements
// of zero variance take no part; without variances the fit is made
// unweighted, with a warning). A varied parameter whose scale is 0 refuses
// the fit before the engine (a warning, `fitted` false, status good).
// Writes the engine's progress, "INFO: Number of function calls = " and
// "INFO: Sum of squares = ", then the results: 2 pi h s1 s2 for a 2-D
// Gaussian, the integrals of polar and twin peaks and of every row-line
// order (named "ROW", the ordinal, "I", the order). The model image of the
// final evaluation is left in model_array over the region.
// Refuses: xmaxdat below 1 (110001), ymaxdat below 1 (110002), a bad X
// region or total_params beyond the capacity (110005), a bad Y region
// (110006).
void vso_lsqvenso(float x_pixel_size, float y_pixel_size, int xmaxdat, int ymaxdat,
                  const float* x_axis, const float* y_axis, const float* data,
                  const float* variances, const bool* mask, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, VsoFitModel& model, int& num_evaluations,
                  float* model_array, bool& fitted, int& status);

// The derived results of the model's features (the results step of the
// driver), into model.result_values; number_results counts them.
void vso_fit_results(float x_pixel_size, float y_pixel_size, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, const float* x_axis, const float* y_axis,
                     VsoFitModel& model, int& status);
