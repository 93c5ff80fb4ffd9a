// The multiple 1-D least-squares driver: the model of fitting/koft_model.h
// fitted to each row of the region of interest in turn through the maths
// library's engine, the fitted values stored as vectors, the fitted model rows
// left in the memory.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "fitting/koft_model.h"
#include "services/data_set.h"
#include "services/terminal_output.h"

inline constexpr int vso_koft_max_result_lines = 250;

// The fit control settings of the interface.
struct VsoKoftSettings {
  int info_level = 0;           // 0..2, the engine's progress output
  bool weighted = false;        // residuals divided by sqrt(variance)
  float iters_per_param = 11.5f;
  int display_frequency = 5;    // every how many rows the row display is drawn
  bool evolution = true;        // each row starts from its neighbour's fit
};

// The vectors store of the shell: max_vectors vectors of max_values
// samples, sample s of vector k at values[(k - 1) * max_values + s - 1].
struct VsoKoftVectors {
  int max_values = 0;
  int max_vectors = 0;
  int* num_vectors = nullptr;
  std::span<int> first, last;
  float* values = nullptr;
  std::span<std::string> names;
};

// The result lines of the last fitted row and what the interface keeps of
// the last run.
struct VsoKoftResults {
  std::vector<std::string> lines;
  int row_lines = 0;     // of them, those of the row; the rest name the rows not fitted
  bool defined = false;  // a row fit has succeeded in this run of the program
  int num_calls = 0;
  int rows_failed = 0;   // of the last run
};

// The vector after the parameters and results: 1 on a row whose fit
// failed, 0 on a row fitted.
inline constexpr const char* vso_koft_flag_name = "ROW FAILED";

// How the engine ended one row fit.
struct VsoKoftFitOutcome {
  int fit_result = 0;
  int num_calls = 0;
  float sum_squares = 0.0f;
  // The standard error of each parameter at the fitted values (0 fixed,
  // +infinity undefined); empty when the engine did not converge.
  std::vector<float> errors;
  // Fitted on a worker thread: what the engine wrote, put out with the
  // row's report.
  io_kept_output output;
};

// Fits one row (the engine's kernel, no output of its own beyond the
// engine's): parameters in (start) and out (fitted), model_row over
// xstrelm..xendelm the last evaluation. The evaluation limit is
// NINT(npar * iters_per_param), at least 1. Weighted, each residual is
// divided by sqrt(variance) (sigma_row receives them; a zero variance takes
// no part); without variance_row the fit is unweighted. constraints holds
// 1 for a fixed parameter. A fit that converged gets the standard errors of
// its values, and model_row their model; a row of fewer data elements than
// varied parameters is said so ("WARNING: Fewer data elements than varied
// parameters"). Safe to run for different rows at the same time.
void vso_koft_fit_row(const VsoKoftModel& model, const VsoKoftBlock& block,
                      const int* constraints, int info_level, bool weighted,
                      float iters_per_param, int xmaxdat, const float* x_axis,
                      const float* data_row, const float* variance_row, const bool* mask_row,
                      int xstrelm, int xendelm, float* parameters, float* model_row,
                      float* sigma_row, VsoKoftFitOutcome& outcome, int& status);

// Fits the rows ystrelm..yendelm of the data independently, each from the
// model's initial parameter set (no evolution): row r's fitted values into
// parameters[(r - ystrelm) * npar ...], its model into the memory's row r,
// its outcome into outcomes[r - ystrelm], with what the engine wrote for
// it kept there, not written. Rows are spread over the cores; the results
// are the same whatever the number of threads. A row that sets the status
// bad sets it (the first such row's) with its position.
void vso_koft_fit_rows(const VsoKoftModel& model, const VsoKoftBlock& block, int info_level,
                       bool weighted, float iters_per_param, const VsoDataSet& current,
                       float* memory_data, int xstrelm, int xendelm, int ystrelm, int yendelm,
                       std::vector<float>& parameters, std::vector<VsoKoftFitOutcome>& outcomes,
                       int& status);

// OPTIMISE: every row of the region, up from the initialisation row then
// down, started from the initial parameter set or, with evolution, from the
// fit of the nearest row before it that did not fail (the initialisation
// row's fit, when it did not fail, becomes the initial set). Pixels that
// are not finite take no part, as masked ones. A row fails when the engine
// stops short of the tolerance, when its fitted values leave a feature
// out of the model (vso_koft_vanished, each named in a warning) or when a
// peak's fitted height is below 3 times its standard error (no peak there,
// named too); it gets
// "WARNING: Problem fitting the model to the data of row " and its number,
// and its samples keep their values. A row that did not fail gives, with
// Voigtian widths clipped at 0, its values in output units and its derived
// results as sample r of the vectors (parameters first, then derived
// results), and the result lines. The vector after them, ROW FAILED, is 1
// on a failed row and 0 on a fitted one; after the run the log and the
// result lines name the rows not fitted. Writes the function calls, sum of
// squares, RMS mis-fit and R_p of each row; with `gui` and the graphics
// window draws the row display every display_frequency rows and shows a
// failed row's warning in a box. Afterwards the vectors are named and
// widened over the rows, and the memory holds the model rows with the
// data's axes and the region. Refuses, before any fit, with a warning:
// rows beyond the vectors' samples, more parameters, results and the row
// flag than vectors, a free parameter of scale 0. Status: 110001 for
// xmaxdat below 1, 110002 ymaxdat, 110005 / 110006 a bad region or too
// many parameters.
void vso_koftoptimise(bool gui, VsoKoftModel& model, const VsoKoftSettings& settings,
                      const VsoDataSet& current, VsoDataSet& memory, VsoKoftVectors& vectors,
                      VsoKoftResults& results, std::string& graphics_type, int& status);

// The derived results of fitted values already in output units: Gaussian
// h s sqrt(2 pi), Lorentzian h w pi, Voigtian its integral and FWHM
// (Thompson-Cox-Hastings). Returns their number.
int vso_koft_derived(const VsoKoftModel& model, const float* output_values, float* results);

// The plot title of row r: the data title without trailing blanks, ": Row "
// and r left-justified in 12 characters and 2 blanks, cut at 132.
std::string vso_koft_row_title(const std::string& title, int row);
