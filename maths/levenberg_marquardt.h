// Levenberg-Marquardt minimisation behind ma_modelfit, in single precision.
//
// The scheme of MINPACK's lmdif: a trust region (step bound) on a scaled
// parameter vector, a forward-difference Jacobian, a pivoted QR factorisation
// and the Levenberg-Marquardt parameter from a safeguarded Newton iteration.
// The optimiser's vector x holds the varied parameters only, in normalised
// units inside the caller's parameter array; fixed entries are carried
// along unchanged. In own units (ma_fit_problem::own_units) u = p / s, the
// caller's scale factor s: with the Jacobian's column norms as the scaling
// D, |D u| and every step in it are the same whatever the scale factors
// and the units of the parameters and the data. Otherwise
// u = 100 + (p - p0) / s, all starting at 100.
//
// Index conventions here: vectors and pivot indices are 0-based; matrices are
// column-major with leading dimension `ld` (the Jacobian's column k, of
// length ndata, belongs to the k-th varied parameter).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "maths/least_squares.h"
#include "maths/region_check.h"

// What stays fixed during one fit: ma_modelfit's arguments and the counts.
struct ma_fit_problem {
  int info_level = 0;
  model_function function = nullptr;
  bool mask_flag = false, weight_flag = false, data_flag = true;
  int xmaxdat = 0, ymaxdat = 0;
  const float* data = nullptr;
  const bool* mask = nullptr;
  const float* weights = nullptr;
  int xstrelm = 1, ystrelm = 1, xendelm = 1, yendelm = 1;
  int scaling_mode = 1;
  int max_fun_calls = 1;
  float tolerance = 1e-5f, step_bound_factor = 100.0f, difference_step = 5e-7f;
  std::array<void*, 4> arguments{};
  int npar = 0;
  const int* constraints = nullptr;
  const float* parameter_scales = nullptr;
  int xmaxmod = 0, ymaxmod = 0;
  bool model_in_data_pixels = false;
  // The normalised value of a parameter is its own value over its scale,
  // u = p / s, and differences too small for the rounding of the model are
  // taken again wider (the tiled road); otherwise u = 100 + (p - p0) / s.
  bool own_units = false;
  // The dense road in own units (ma_modelfit_own_units): every difference,
  // the first, wide ones too, reaches at most 100 sqrt(difference step) of
  // a scale factor, the least step asks for 100 times the rounding of the
  // model whatever the difference step, and the step test measures a
  // parameter as at least 0.01 of its start.
  bool wide_within_scale = false;
  int nvar = 0;            // varied parameters
  std::int64_t ndata = 0;  // residuals

  bool varied(int i) const { return (constraints[i] & 1) == 0; }
  // True when the data element at offset i contributes a residual: not
  // masked, a weight above 0 (a standard deviation of 0 or not a number
  // would give an infinite residual) and, where the data enter the
  // residual, a finite data value.
  bool counts(std::ptrdiff_t i) const {
    if (mask_flag && ma_masked(mask, i)) return false;
    if (weight_flag && !(weights[i] > 0.0f)) return false;
    if (data_flag && !std::isfinite(data[i])) return false;
    return true;
  }
};

// The number of residuals of the region: elements that count.
std::int64_t ma_count_residuals(const ma_fit_problem& fit);

// Work vectors of one fit, owned by ma_modelfit for the length of the call.
struct ma_fit_work {
  float* start_values;      // npar: the caller's start of each parameter
  float* trial_parameters;  // npar
  float* residuals;         // ndata: f at the current point
  float* trial_residuals;   // ndata
  float* jacobian;          // ndata x nvar
  int* pivots;              // nvar
  float* scaling;           // nvar: d
  float* qtf;               // nvar: Q^T f
  float* work1;             // nvar
  float* work2;             // nvar
  float* work3;             // nvar
};

// One evaluation: the varied entries of `parameters` (normalised) go to the
// caller's units, in a copy, for the call of the model function, then the
// residuals and their sum of squares (in single precision) are formed.
void ma_modelresid(const ma_fit_problem& fit, float* parameters, const float* start_values,
                   int& termination, float* model, float* residuals, float& sum_squares,
                   int& status);

// One call of the model function at `parameters` (normalised units, left
// as they are; start_values is not read) over the region xstrelm..xendelm, ystrelm..yendelm
// into a model array of xmaxmod by ymaxmod, numbered like the data or from
// the region's first element.
void ma_call_model(const ma_fit_problem& fit, float* parameters, const float* start_values,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, float* model, int xmaxmod,
                   int ymaxmod, bool model_in_data_pixels, int& termination, int& status);

// The message of a fit_result (results 3 to 7), written with io_write.
void ma_write_fit_message(int fit_result, int& status);

// Forward-difference Jacobian at `parameters` (restored on return), with
// the steps of ma_difference_step; each evaluation adds one to
// num_evaluations, so a stop part way counts true. step_limits and
// least_steps (nvar, normalised units) may be null; steps_used receives the
// differences really made, model_sizes (when given) the norm of the model
// (divided as the residuals are) over the elements each column reaches.
void ma_jacobian(const ma_fit_problem& fit, float* parameters, const float* start_values,
                 const float* residuals, int& termination, float* model, float* work_residuals,
                 float* jacobian, float& sum_squares, int& num_evaluations, int& status,
                 const float* step_limits = nullptr, float* steps_used = nullptr,
                 const float* least_steps = nullptr, float* model_sizes = nullptr);

// How an iteration reaches the residuals and their linear model: the dense
// Jacobian with its QR factors (ma_modelfit), or the normal equations of
// the tiled road.
class ma_fit_road {
 public:
  virtual ~ma_fit_road() = default;
  // Entries of a residual vector.
  virtual std::int64_t length() const = 0;
  // One evaluation at `parameters` (normalised units): the model array, the
  // residuals and their sum of squares.
  virtual void evaluate(float* parameters, const float* start_values, int& termination,
                        float* model, float* residuals, float& sum_squares, int& status) = 0;
  // The Jacobian at `parameters`, whose residuals are f, by forward
  // differences as ma_jacobian takes them (step_limits and least_steps may
  // be null; model_sizes as ma_jacobian gives them, when not null): the
  // n x n upper triangle R of its pivoted QR factors in r() (leading
  // dimension ld(), R's diagonal in place), the pivots, the column norms of
  // the Jacobian and Q^T f (n entries). work1 and work3 hold n values,
  // work4 a residual vector. Returns early when the model function stops
  // the fit or sets the status bad.
  virtual void linearise(float* parameters, const float* start_values, const float* f,
                         int& termination, float* model, float& sum_squares, int& num_evaluations,
                         const float* step_limits, float* steps_used,
                         const float* least_steps, float* model_sizes, int* pivots,
                         float* column_norms, float* qtf, float* work1, float* work3,
                         float* work4, int& status) = 0;
  virtual float* r() = 0;
  virtual std::int64_t ld() const = 0;
  // The Euclidean norm of a residual vector of this road.
  virtual float norm(const float* residuals, int& status) = 0;
};

// Runs one whole fit on `parameters` (caller's units in and out) by the
// dense road, with the work of ma_fit_work.
void ma_modelmin(const ma_fit_problem& fit, const ma_fit_work& work, float* parameters,
                 float* model, int& fit_result, int& num_evaluations, float& sum_squares,
                 int& status);

// The same iteration on any road; work.jacobian is not used, and the
// residual vectors have road.length() entries.
void ma_modelmin(const ma_fit_problem& fit, ma_fit_road& road, const ma_fit_work& work,
                 float* parameters, float* model, int& fit_result, int& num_evaluations,
                 float& sum_squares, int& status);

// The forward-difference step of parameter value t (normalised units, so
// relative to the parameter): h = sqrt(max(difference step, eps)) * |t|
// (that root when t is 0), at least `least`, narrowed to at most *limit
// (when given) but not below `least` nor 64 units in the last place of t,
// and made the difference t + h - t really held.
float ma_difference_step(const ma_fit_problem& fit, float t, const float* limit,
                         float least = 0.0f);

// The least step of a parameter whose Jacobian column, taken with `step`,
// has norm column_norm (normalised units) where the model, divided as the
// residuals are, has norm model_size over the elements the column reaches:
// the step that changes the model there by sqrt(max(difference step,
// eps)) of its size, so that its rounding cannot swamp the difference; for
// a column of zeros the step over eps. 0 when nothing tells.
float ma_least_step(const ma_fit_problem& fit, float step, float column_norm, float model_size);

// True when `step` is so far below the least step that the rounding of the
// model swamps the difference: it is then taken again at the least step.
bool ma_step_unresolved(const ma_fit_problem& fit, float step, float least);

// Pivoted Householder QR of the m x n matrix a (MINPACK qrfac): R's strict
// upper triangle and the Householder vectors are left in a, R's diagonal in
// rdiag, the column norms of the original matrix in acnorm.
void ma_qr(std::int64_t m, int n, float* a, std::int64_t ld, bool pivot, int* pivots,
           int pivots_length, float* rdiag, float* acnorm, float* work, int& status);

// The Levenberg-Marquardt parameter (MINPACK lmpar): par such that the
// scaled step x, solving min |A x + b|^2 + par |D x|^2, has |D x| within 0.1
// of delta (or par = 0 when the Gauss-Newton step is inside the bound).
void ma_lmpar(int n, float* r, std::int64_t ld, const int* pivots, const float* diag,
              const float* qtb, float delta, float& par, float* x, float* sdiag, float* work1,
              float* work2, int& status);

// Least-squares solution of A x = b, D x = 0 from the QR factors of A
// (MINPACK qrsolv), by Givens rotations; a singular system gets the solution
// of its non-singular leading part.
void ma_matsolve(int n, float* r, std::int64_t ld, const int* pivots, const float* diag,
                 const float* qtb, float* x, float* sdiag, float* work);

// Euclidean norm of x(0..n-1) without destructive underflow or overflow
// (MINPACK enorm). Dimension below 1: 20001; n outside 1..dimension: 20005.
void ma_euclideannorm(std::int64_t dimension, std::int64_t n, const float* x, float& norm,
                      int& status);

// A real in Fortran's G14.7 form, as the progress lines show it.
std::string ma_format_g14(float value);
