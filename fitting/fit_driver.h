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

// How a fit ended. Every end but `fitted` and `evaluated` has its one
// message (vso_fit_end_message).
enum class VsoFitEnd {
  fitted,         // converged
  stopped_short,  // made, but stopped short of the tolerance
  evaluated,      // nothing varied: the model of the values as they are
  refused,        // not started (no parameter, a zero scale, no budget, too few data)
  vanished,       // not made: a feature's height or width ended at its floor
  undetermined,   // not made: a varied parameter the data in the region do not determine
  failed,         // not made: ended by the model function, or a sum of squares not finite
};

struct VsoFitOutcome {
  VsoFitEnd end = VsoFitEnd::refused;
  // The model holds the fit's values and results, the model array its
  // image; otherwise both are as they were before the fit.
  bool made() const {
    return end == VsoFitEnd::fitted || end == VsoFitEnd::stopped_short ||
           end == VsoFitEnd::evaluated;
  }
  int evaluations = 0;
  float sum_squares = 0.0f;  // of the final values
  // The residuals were divided by the standard deviations of the data.
  bool weighted = false;
  // Standard error of each parameter at the final values: 0 when fixed,
  // +infinity where it is not defined.
  std::array<float, vso_max_parameters> errors{};
  // The results text of the final values: of the fit when it was made, of
  // the values the model did not take after a feature vanished or a
  // parameter was not determined; empty when no fit was made or tried.
  std::vector<std::string> results;
};

// The message of a fit that ended short of a fit (without "WARNING: "), or
// an empty text.
std::string vso_fit_end_message(VsoFitEnd end);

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
// the row-line. Refused, with a warning and the status good: a model
// without parameters, a varied parameter whose scale is 0, a budget that
// rounds to no evaluation, fewer data elements than varied parameters. A
// model whose parameters are all fixed is not fitted but evaluated.
// Writes the engine's progress, "WARNING: Problem fitting the model to the
// data" after a fit that is not a clean one, "INFO: Number of function
// calls = " and "INFO: Sum of squares = " (of the final values), then the
// fit's faults by name: a 2-D Gaussian whose height or a width, or a polar
// or row-line feature whose width, ends at the floor its evaluation raises
// it to ("GAU 1 has height <= 0: it is not in the fitted model"), and
// every other varied parameter without a finite error ("parameter N (NAME)
// is not determined by the data in the region"; on a region whose elements
// lie on one row, a 2-D Gaussian's Y centre, second width and angle, on one
// column its X centre, first width and angle); either is no fit. A fit
// that stopped short, or in which a varied parameter never moved from its
// start while the sum of squares falls along it, says so ("the fit stopped
// before convergence: " and the test it did not meet). A fit
// that is not made (see VsoFitOutcome::made) leaves the values, the results
// and model_array as they were. The results: 2 pi h s1 s2 for a 2-D
// Gaussian, the integrals of polar and twin peaks and of every row-line
// order (named "ROW", the ordinal, "I", the order), none (not a number)
// for a feature that vanished. The model image of the final values is left
// in model_array over the region.
// Refuses: xmaxdat below 1 (110001), ymaxdat below 1 (110002), a bad X
// region or total_params beyond the capacity (110005), a bad Y region
// (110006).
void vso_lsqvenso(const VsoGeometry& geometry, const VsoDataSet& current, VsoFitModel& model,
                  float* model_array, VsoFitOutcome& outcome, int& status);

// What RESULTS lists: the results text of the last fit, or of what the
// last fit that was not made reached.
struct VsoFitResults {
  bool defined = false;
  std::vector<std::string> text;
};

// OPTIMISE, the one road of the keyboard sub-menu and the 2-D fitting
// interface: vso_lsqvenso of `model` to the region of interest of
// `current` with the geometry's distance and the data's pixel sizes, the
// model image into the memory's values. The outcome's results text, when
// there is one, replaces `results`; only a fit that was made describes the
// memory as "FIT MODEL" over the region of interest (its variances there 0:
// none belong to a model). The memory's values must exist.
VsoFitOutcome vso_optimise(const VsoGeometry& geometry, const VsoDataSet& current,
                           VsoDataSet& memory, VsoFitModel& model, VsoFitResults& results,
                           int& status);

// The derived results of the model's features (the results step of the
// driver) over the region, into model.result_values; number_results
// counts them. A feature that vanished (see vso_lsqvenso) gets results
// that are not a number.
void vso_fit_results(const VsoGeometry& geometry, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* x_axis, const float* y_axis, VsoFitModel& model,
                     int& status);

// The results text of the final values of a fit: "PARAMETERS OF FIT" (or,
// for a fit not made, a heading that says so), the line that says where
// the errors come from, a blank line, the heading "No Quantity  Value
// Error", a blank line, then per parameter its name (10), its value
// (1PE12.5) and its error (1PE9.2, "undefined" when not finite), and per
// result its name and value (1PE10.3, "undefined" when not finite).
std::vector<std::string> vso_fit_results_text(const VsoFitModel& model,
                                              const VsoFitOutcome& outcome);
