// Levenberg-Marquardt minimisation behind ma_modelfit, in single precision.
//
// The scheme of MINPACK's lmdif: a trust region (step bound) on a scaled
// parameter vector, a forward-difference Jacobian, a pivoted QR factorisation
// and the Levenberg-Marquardt parameter from a safeguarded Newton iteration.
// The optimiser's vector x holds the varied parameters only, in normalised
// units u = 100 + (p - p0) / s (all start at 100), inside the caller's
// parameter array; fixed entries are carried along unchanged.
//
// Index conventions here: vectors and pivot indices are 0-based; matrices are
// column-major with leading dimension `ld` (the Jacobian's column k, of
// length ndata, belongs to the k-th varied parameter).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "maths/least_squares.h"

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
  int nvar = 0;            // varied parameters
  std::int64_t ndata = 0;  // residuals

  bool varied(int i) const { return (constraints[i] & 1) == 0; }
  // True when data element (x, y), at offset i, contributes a residual.
  bool counts(std::ptrdiff_t i) const;
};

// The number of residuals of the region: unmasked elements (mask flag) whose
// weight is above 0 (weight flag).
std::int64_t ma_count_residuals(const ma_fit_problem& fit);

// Work vectors of one fit, owned by ma_modelfit for the length of the call.
struct ma_fit_work {
  float* start_values;      // npar: p0 of each parameter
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
// caller's units for the call of the model function and back, then the
// residuals and their sum of squares (in single precision) are formed.
void ma_modelresid(const ma_fit_problem& fit, float* parameters, const float* start_values,
                   int& termination, float* model, float* residuals, float& sum_squares,
                   int& status);

// Forward-difference Jacobian at `parameters` (restored on return), with
// h = sqrt(max(difference step, eps)) * |u| (that root when u is 0); each
// evaluation adds one to num_evaluations, so a stop part way counts true.
// step_limits (nvar, normalised units), when given, narrows each h to at
// most its limit, but not below 64 units in the last place of the value;
// steps_used receives the differences really made.
void ma_jacobian(const ma_fit_problem& fit, float* parameters, const float* start_values,
                 const float* residuals, int& termination, float* model, float* work_residuals,
                 float* jacobian, float& sum_squares, int& num_evaluations, int& status,
                 const float* step_limits = nullptr, float* steps_used = nullptr);

// Runs one whole fit on `parameters` (caller's units in and out).
void ma_modelmin(const ma_fit_problem& fit, const ma_fit_work& work, float* parameters,
                 float* model, int& fit_result, int& num_evaluations, float& sum_squares,
                 int& status);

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
