// The 2-D least-squares driver: fits the 2-D fit model to the region of
// interest of the current data through the maths library's engine (its
// tiled road), with vso_funvenso as the model function and the model
// handed to it through the engine's caller argument, and forms the
// derived results and the standard errors of the fitted parameters.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "fitting/fit_model.h"
#include "services/data_set.h"

// How a fit ended.
struct VsoFitOutcome {
  // The fit was made and its sum of squares is finite: the values, the
  // results, the errors and the model image are those of the fit.
  bool fitted = false;
  int evaluations = 0;
  float sum_squares = 0.0f;  // of the final values
  // Standard error of each parameter at the final values (0 when fixed).
  std::array<float, vso_max_parameters> errors{};
};

// The geometry of a fit of `data`: the record's distance with the data's
// pixel sizes.
VsoGeometry vso_fit_geometry(const VsoGeometry& geometry, const VsoDataSet& data);

// Fits `model` (its values in, the fitted values out) to the region of
// interest of `current`: max_fun_calls = NINT(total_params *
// iters_per_param); residuals model - data over the elements that are not
// masked and whose values are finite, divided by the standard deviation
// sqrt(variance) when the model's apply_weights is set (elements of zero
// variance take no part; without variances the fit is made unweighted,
// with a warning). The geometry gives the pixel sizes and the distance of
// the row-line. Refused, with a warning, `fitted` false and the status
// good: a model without parameters, a varied parameter whose scale is 0, a
// budget that rounds to no evaluation, fewer data elements than varied
// parameters. A model whose parameters are all fixed is not fitted but
// evaluated. A fit that fails (a bad status, the model function ending
// it, a sum of squares of the final values that is not finite) leaves the
// values, the results and model_array as they were. Writes the
// engine's progress, "INFO: Number of function calls = " and "INFO: Sum of
// squares = " (of the final values), "WARNING: Problem fitting the model to
// the data" after a fit that stopped short of the tolerance or whose sum
// of squares is not finite; then the results: 2 pi h s1 s2 for a 2-D
// Gaussian, the integrals of polar and twin peaks and of every row-line
// order (named "ROW", the ordinal, "I", the order). The model image of the
// final values is left in model_array over the region.
// Refuses: xmaxdat below 1 (110001), ymaxdat below 1 (110002), a bad X
// region or total_params beyond the capacity (110005), a bad Y region
// (110006).
void vso_lsqvenso(const VsoGeometry& geometry, const VsoDataSet& current, VsoFitModel& model,
                  float* model_array, VsoFitOutcome& outcome, int& status);

// The derived results of the model's features (the results step of the
// driver) over the region, into model.result_values; number_results
// counts them.
void vso_fit_results(const VsoGeometry& geometry, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* x_axis, const float* y_axis, VsoFitModel& model,
                     int& status);

// The results text of a fit: "PARAMETERS OF FIT", two blank lines, the
// heading "No Quantity  Value      Error", a blank line, then per parameter
// its name (10), its value (1PE12.5) and its error (1PE9.2), and per
// result its name and value (1PE10.3).
std::vector<std::string> vso_fit_results_text(
    const VsoFitModel& model, const std::array<float, vso_max_parameters>& errors);
