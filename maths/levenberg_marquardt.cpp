#include "maths/levenberg_marquardt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "maths/region_check.h"
#include "services/terminal_output.h"

namespace {

// Constants as this system holds them, all single precision.
constexpr float epsilon = 2.3842e-7f;   // machine precision of the tests
constexpr float dwarf = 1.7e-38f;       // smallest positive magnitude
constexpr float rdwarf = 3.834e-20f;    // enorm: small component limit
constexpr float rgiant = 1.304e19f;     // enorm: large component limit
constexpr int none_yet = -999;          // fit_result before a test sets it
// The dense road's least step changes the model by 100 times its rounding,
// so each Jacobian column holds about two digits beyond it: asking more
// widens the differences of a model on a large offset to a part of the
// parameter, and their truncation moves the minimum.
constexpr float resolved_part = 100.0f * epsilon;
// The dense road's differences reach at most 100 sqrt(difference step)
// units of the scale factor.
constexpr float dense_widest = 100.0f;

float root(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

float norm_of(std::int64_t n, const float* x, int& status) {
  float norm = 0.0f;
  ma_euclideannorm(n, n, x, norm, status);
  return norm;
}

constexpr float normal_start = 100.0f;  // where u starts without own units

// The varied entries of a parameter vector between normalised and caller's
// units: in own units p = u * s and u = p / s (the parameter's own value,
// every digit kept whatever its scale factor, so a step relative to it is
// relative to the parameter); otherwise p = (u - 100) * s + p0 and
// u = (p - p0) / s + 100.
void to_real(const ma_fit_problem& fit, const float* normalised, const float* start_values,
             float* parameters) {
  for (int i = 0; i < fit.npar; ++i) {
    if (!fit.varied(i)) {
      parameters[i] = normalised[i];
    } else if (fit.own_units) {
      parameters[i] = normalised[i] * fit.parameter_scales[i];
    } else {
      parameters[i] =
          (normalised[i] - normal_start) * fit.parameter_scales[i] + start_values[i];
    }
  }
}

void to_real_one(const ma_fit_problem& fit, int i, const float* start_values, float* parameters) {
  parameters[i] = fit.own_units
                      ? parameters[i] * fit.parameter_scales[i]
                      : (parameters[i] - normal_start) * fit.parameter_scales[i] + start_values[i];
}

void to_normalised(const ma_fit_problem& fit, float* parameters, const float* start_values) {
  for (int i = 0; i < fit.npar; ++i) {
    if (!fit.varied(i)) continue;
    parameters[i] = fit.own_units
                        ? parameters[i] / fit.parameter_scales[i]
                        : (parameters[i] - start_values[i]) / fit.parameter_scales[i] + normal_start;
  }
}

bool region_ok(const char* position, const ma_fit_problem& fit, int& status) {
  return ma_region_ok(position, fit.xmaxdat, fit.ymaxdat, fit.xstrelm, fit.ystrelm, fit.xendelm,
                      fit.yendelm, status);
}

// The narrowest forward difference worth taking at parameter value t: 64
// units in its last place (of 1 near zero), leaving the difference quotient
// a few digits beyond the rounding of the model values.
float narrowest_difference(float t) {
  const float a = std::max(std::fabs(t), 1.0f);
  return 64.0f * (std::nextafter(a, 2.0f * a) - a);
}

}  // namespace

std::int64_t ma_count_residuals(const ma_fit_problem& fit) {
  if (!fit.mask_flag && !fit.weight_flag && !fit.data_flag)
    return ma_region_size(fit.xstrelm, fit.ystrelm, fit.xendelm, fit.yendelm);
  std::int64_t n = 0;
  for (int y = fit.ystrelm; y <= fit.yendelm; ++y)
    for (int x = fit.xstrelm; x <= fit.xendelm; ++x) n += fit.counts(ma_index(fit.xmaxdat, x, y));
  return n;
}

std::string ma_format_g14(float value) {
  const double v = value;
  if (std::isnan(v) || std::isinf(v)) {
    std::string text = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    return std::string(14 - text.size(), ' ') + text;
  }
  // Seven significant digits decide between the fixed and exponent forms.
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.6e", v);
  const int exponent = std::atoi(std::strchr(digits, 'e') + 1);
  char out[40];
  if (v == 0.0 || (exponent >= -1 && exponent <= 6)) {
    std::snprintf(out, sizeof out, "%#10.*f    ", v == 0.0 ? 6 : 6 - exponent, v);
    return out;
  }
  // 0.ddddddd with the exponent one higher than in d.dddddd.
  const char* d = digits + (v < 0 ? 1 : 0);
  std::snprintf(out, sizeof out, "%s0.%c%.6sE%c%02d", v < 0 ? "-" : "", d[0], d + 2,
                exponent + 1 < 0 ? '-' : '+', std::abs(exponent + 1));
  std::string text = out;
  return text.size() < 14 ? std::string(14 - text.size(), ' ') + text : text;
}

void ma_euclideannorm(std::int64_t dimension, std::int64_t n, const float* x, float& norm,
                      int& status) {
  static constexpr const char* position = "Subroutine MA_EUCLIDEANNORM V0.1";
  if (st_bad(position, status)) return;
  if (dimension < 1) {
    ma_fail(ma_bad_xdim, position, status);
    return;
  }
  if (n < 1 || n > dimension) {
    ma_fail(ma_bad_xregion, position, status);
    return;
  }
  // Sums of small, intermediate and large components kept apart, each
  // scaled by its largest member where it could under- or overflow.
  float s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
  const float agiant = rgiant / static_cast<float>(n);
  for (std::int64_t i = 0; i < n; ++i) {
    const float xabs = std::fabs(x[i]);
    if (xabs > rdwarf && xabs < agiant) {
      s2 += xabs * xabs;
    } else if (xabs <= rdwarf) {
      if (xabs > x3max) {
        const float r = x3max / xabs;
        s3 = 1.0f + s3 * r * r;
        x3max = xabs;
      } else if (xabs != 0.0f) {
        const float r = xabs / x3max;
        s3 += r * r;
      }
    } else if (xabs > x1max) {
      const float r = x1max / xabs;
      s1 = 1.0f + s1 * r * r;
      x1max = xabs;
    } else {
      const float r = xabs / x1max;
      s1 += r * r;
    }
  }
  if (s1 != 0.0f)
    norm = x1max * root(s1 + (s2 / x1max) / x1max);
  else if (s2 != 0.0f)
    norm = s2 >= x3max ? root(s2 * (1.0f + (x3max / s2) * (x3max * s3)))
                       : root(x3max * ((s2 / x3max) + (x3max * s3)));
  else
    norm = x3max * root(s3);
}

void ma_qr(std::int64_t m, int n, float* a, std::int64_t ld, bool pivot, int* pivots,
           int /*pivots_length*/, float* rdiag, float* acnorm, float* work, int& status) {
  auto column = [a, ld](int j) { return a + ld * j; };
  for (int j = 0; j < n; ++j) {
    acnorm[j] = norm_of(m, column(j), status);
    rdiag[j] = acnorm[j];
    work[j] = rdiag[j];
    if (pivot) pivots[j] = j;
  }
  const int minmn = static_cast<int>(std::min<std::int64_t>(m, n));
  for (int j = 0; j < minmn; ++j) {
    if (pivot) {
      // Bring the column of largest remaining norm into the pivot place.
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[k] > rdiag[kmax]) kmax = k;
      if (kmax != j) {
        std::swap_ranges(column(j), column(j) + m, column(kmax));
        rdiag[kmax] = rdiag[j];
        work[kmax] = work[j];
        std::swap(pivots[j], pivots[kmax]);
      }
    }
    // The Householder transformation that zeroes column j below the diagonal.
    float* cj = column(j);
    float ajnorm = norm_of(m - j, cj + j, status);
    if (ajnorm != 0.0f) {
      if (cj[j] < 0.0f) ajnorm = -ajnorm;
      for (std::int64_t i = j; i < m; ++i) cj[i] /= ajnorm;
      cj[j] += 1.0f;
      // Applied to the remaining columns, whose norms are brought up to date.
      for (int k = j + 1; k < n; ++k) {
        float* ck = column(k);
        double sum = 0.0;
        for (std::int64_t i = j; i < m; ++i) sum += static_cast<double>(cj[i]) * ck[i];
        const float t = static_cast<float>(sum / cj[j]);
        for (std::int64_t i = j; i < m; ++i) ck[i] -= t * cj[i];
        if (pivot && rdiag[k] != 0.0f) {
          const float r = ck[j] / rdiag[k];
          rdiag[k] *= root(std::max(0.0f, 1.0f - r * r));
          const float q = rdiag[k] / work[k];
          if (0.05f * q * q <= epsilon) {
            rdiag[k] = norm_of(m - j - 1, ck + j + 1, status);
            work[k] = rdiag[k];
          }
        }
      }
    }
    rdiag[j] = -ajnorm;
  }
}

void ma_matsolve(int n, float* r, std::int64_t ld, const int* pivots, const float* diag,
                 const float* qtb, float* x, float* sdiag, float* work) {
  auto R = [r, ld](int i, int j) -> float& { return r[i + ld * j]; };
  // R's upper triangle is copied into its strict lower part, its diagonal
  // kept in x, and Q^T b in work.
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) R(i, j) = R(j, i);
    x[j] = R(j, j);
    work[j] = qtb[j];
  }
  // Eliminate the diagonal matrix D by Givens rotations, row by row.
  for (int j = 0; j < n; ++j) {
    const int l = pivots[j];
    if (diag[l] != 0.0f) {
      std::fill(sdiag + j, sdiag + n, 0.0f);
      sdiag[j] = diag[l];
      float qtbpj = 0.0f;
      for (int k = j; k < n; ++k) {
        if (sdiag[k] == 0.0f) continue;
        float sine, cosine;
        if (std::fabs(R(k, k)) < std::fabs(sdiag[k])) {
          const float cotangent = R(k, k) / sdiag[k];
          sine = 0.5f / root(0.25f + 0.25f * cotangent * cotangent);
          cosine = sine * cotangent;
        } else {
          const float tangent = sdiag[k] / R(k, k);
          cosine = 0.5f / root(0.25f + 0.25f * tangent * tangent);
          sine = cosine * tangent;
        }
        R(k, k) = cosine * R(k, k) + sine * sdiag[k];
        const float t = cosine * work[k] + sine * qtbpj;
        qtbpj = -sine * work[k] + cosine * qtbpj;
        work[k] = t;
        for (int i = k + 1; i < n; ++i) {
          const float u = cosine * R(i, k) + sine * sdiag[i];
          sdiag[i] = -sine * R(i, k) + cosine * sdiag[i];
          R(i, k) = u;
        }
      }
    }
    sdiag[j] = R(j, j);
    R(j, j) = x[j];
  }
  // Back substitution over the non-singular leading part.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    if (sdiag[j] == 0.0f && nsing == n) nsing = j;
    if (nsing < n) work[j] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    float sum = 0.0f;
    for (int i = j + 1; i < nsing; ++i) sum += R(i, j) * work[i];
    work[j] = (work[j] - sum) / sdiag[j];
  }
  for (int j = 0; j < n; ++j) x[pivots[j]] = work[j];
}

void ma_lmpar(int n, float* r, std::int64_t ld, const int* pivots, const float* diag,
              const float* qtb, float delta, float& par, float* x, float* sdiag, float* work1,
              float* work2, int& status) {
  auto R = [r, ld](int i, int j) -> float& { return r[i + ld * j]; };
  // The Gauss-Newton direction, from the non-singular leading part of R.
  int nsing = n;
  for (int j = 0; j < n; ++j) {
    work1[j] = qtb[j];
    if (R(j, j) == 0.0f && nsing == n) nsing = j;
    if (nsing < n) work1[j] = 0.0f;
  }
  for (int j = nsing - 1; j >= 0; --j) {
    work1[j] /= R(j, j);
    const float t = work1[j];
    for (int i = 0; i < j; ++i) work1[i] -= R(i, j) * t;
  }
  for (int j = 0; j < n; ++j) x[pivots[j]] = work1[j];

  int iteration = 0;
  for (int j = 0; j < n; ++j) work2[j] = diag[j] * x[j];
  float dxnorm = norm_of(n, work2, status);
  float fp = dxnorm - delta;
  if (fp > 0.1f * delta) {
    // Lower bound parl of the parameter (0 when R is singular).
    float parl = 0.0f;
    if (nsing >= n) {
      for (int j = 0; j < n; ++j) {
        const int l = pivots[j];
        work1[j] = diag[l] * (work2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < j; ++i) sum += R(i, j) * work1[i];
        work1[j] = (work1[j] - sum) / R(j, j);
      }
      const float t = norm_of(n, work1, status);
      parl = ((fp / delta) / t) / t;
    }
    // Upper bound paru.
    for (int j = 0; j < n; ++j) {
      float sum = 0.0f;
      for (int i = 0; i <= j; ++i) sum += R(i, j) * qtb[i];
      work1[j] = sum / diag[pivots[j]];
    }
    const float gnorm = norm_of(n, work1, status);
    float paru = gnorm / delta;
    if (paru == 0.0f) paru = dwarf / std::min(delta, 0.1f);
    par = std::max(par, parl);
    par = std::min(par, paru);
    if (par == 0.0f) par = gnorm / dxnorm;
    // Newton iteration on |D x| - delta, safeguarded by the bounds.
    while (true) {
      ++iteration;
      if (par == 0.0f) par = std::max(dwarf, 0.001f * paru);
      const float t = root(par);
      for (int j = 0; j < n; ++j) work1[j] = t * diag[j];
      ma_matsolve(n, r, ld, pivots, work1, qtb, x, sdiag, work2);
      for (int j = 0; j < n; ++j) work2[j] = diag[j] * x[j];
      dxnorm = norm_of(n, work2, status);
      const float fp_old = fp;
      fp = dxnorm - delta;
      if (std::fabs(fp) <= 0.1f * delta || (parl == 0.0f && fp <= fp_old && fp_old < 0.0f) ||
          iteration == 10)
        break;
      for (int j = 0; j < n; ++j) {
        const int l = pivots[j];
        work1[j] = diag[l] * (work2[l] / dxnorm);
      }
      for (int j = 0; j < n; ++j) {
        work1[j] /= sdiag[j];
        const float u = work1[j];
        for (int i = j + 1; i < n; ++i) work1[i] -= R(i, j) * u;
      }
      const float norm = norm_of(n, work1, status);
      const float parc = ((fp / delta) / norm) / norm;
      if (fp > 0.0f) parl = std::max(parl, par);
      if (fp < 0.0f) paru = std::min(paru, par);
      par = std::max(parl, par + parc);
    }
  }
  if (iteration == 0) par = 0.0f;
}

void ma_call_model(const ma_fit_problem& fit, float* parameters, const float* start_values,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, float* model, int xmaxmod,
                   int ymaxmod, bool model_in_data_pixels, int& termination, int& status) {
  auto call = [&](const float* real) {
    fit.function(fit.mask_flag, fit.xmaxdat, fit.ymaxdat, fit.data, fit.mask, xstrelm, ystrelm,
                 xendelm, yendelm, fit.arguments[0], fit.arguments[1], fit.arguments[2],
                 fit.arguments[3], fit.npar, real, xmaxmod, ymaxmod, model_in_data_pixels,
                 termination, model, status);
  };
  if (!fit.own_units) {
    to_real(fit, parameters, start_values, parameters);
    call(parameters);
    to_normalised(fit, parameters, start_values);
    return;
  }
  // The caller's values in a copy: a round trip through them would move
  // the normalised values by their rounding.
  thread_local std::vector<float> real;
  real.resize(static_cast<std::size_t>(fit.npar));
  to_real(fit, parameters, start_values, real.data());
  call(real.data());
}

void ma_modelresid(const ma_fit_problem& fit, float* parameters, const float* start_values,
                   int& termination, float* model, float* residuals, float& sum_squares,
                   int& status) {
  if (!region_ok("Subroutine MA_MODELRESID V0.5", fit, status)) return;
  ma_call_model(fit, parameters, start_values, fit.xstrelm, fit.ystrelm, fit.xendelm,
                fit.yendelm, model, fit.xmaxmod, fit.ymaxmod, fit.model_in_data_pixels,
                termination, status);

  // Model element of data element (xstrelm, y): the model array is numbered
  // like the data, or from the region's first element.
  const int xoffset = fit.model_in_data_pixels ? 0 : fit.xstrelm - 1;
  const int yoffset = fit.model_in_data_pixels ? 0 : fit.ystrelm - 1;
  float sum = 0.0f;
  std::int64_t k = 0;
  for (int y = fit.ystrelm; y <= fit.yendelm; ++y) {
    const float* m = model + ma_index(fit.xmaxmod, fit.xstrelm - xoffset, y - yoffset);
    const std::ptrdiff_t row = ma_index(fit.xmaxdat, fit.xstrelm, y);
    for (int x = 0; x <= fit.xendelm - fit.xstrelm; ++x) {
      if (!fit.counts(row + x)) continue;
      float r = fit.data_flag ? m[x] - fit.data[row + x] : m[x];
      if (fit.weight_flag) r /= fit.weights[row + x];
      residuals[k++] = r;
      sum += r * r;
    }
  }
  sum_squares = sum;
  if (fit.info_level >= 2) io_write("INFO: Sum of squares = " + ma_format_g14(sum), status);
}

float ma_difference_step(const ma_fit_problem& fit, float t, const float* limit, float least) {
  const float h0 = root(std::max(fit.difference_step, epsilon));
  float h = h0 * std::fabs(t);
  if (h == 0.0f) h = h0;
  // On the dense road no wider than a part of the scale factor: a position
  // far from the origin (a peak at pixel 1700) would otherwise be moved by
  // more than a pixel.
  if (fit.wide_within_scale)
    h = std::min(h, std::max(dense_widest * h0, narrowest_difference(t)));
  // Never below the step that changes the model by a resolved part of
  // its size where the parameter reaches.
  h = std::max(h, least);
  // A difference far wider than the step bound describes the model on the
  // wrong scale: the trust region would shrink round a direction that does
  // not descend.
  if (limit) h = std::min(h, std::max({*limit, narrowest_difference(t), least}));
  // The step as the parameter holds it, so the quotient divides by the
  // difference really made.
  return (t + h) - t;
}

float ma_least_step(const ma_fit_problem& fit, float step, float column_norm, float model_size) {
  // A column of nothing but zeros: the change was below the rounding of
  // every model value it reached, by a factor up to 1 / eps.
  if (column_norm == 0.0f) return step > 0.0f ? step / epsilon : 0.0f;
  if (!(column_norm > 0.0f) || !(model_size > 0.0f)) return 0.0f;
  // On the dense road rounding asks for a resolved part of the model, not
  // for the caller's (perhaps coarse) difference step.
  const float h0 = fit.wide_within_scale ? std::min(root(std::max(fit.difference_step, epsilon)),
                                                    resolved_part)
                                         : root(std::max(fit.difference_step, epsilon));
  const float least = h0 * (model_size / column_norm);
  return std::isfinite(least) ? least : 0.0f;
}

bool ma_step_unresolved(const ma_fit_problem& fit, float step, float least) {
  // The rounding of the model, eps of its size, is then more than 1/64 of
  // the change the step made.
  const float h0 = root(std::max(fit.difference_step, epsilon));
  return step < least * (64.0f * epsilon / h0);
}

void ma_jacobian(const ma_fit_problem& fit, float* parameters, const float* start_values,
                 const float* residuals, int& termination, float* model, float* work_residuals,
                 float* jacobian, float& sum_squares, int& num_evaluations, int& status,
                 const float* step_limits, float* steps_used, const float* least_steps,
                 float* model_sizes) {
  if (!region_ok("Subroutine MA_JACOBIAN V0.4", fit, status)) return;
  // The data as the residuals see them, for the size of the model.
  std::vector<float> scaled_data;
  if (model_sizes != nullptr && fit.data_flag) {
    scaled_data.reserve(static_cast<std::size_t>(fit.ndata));
    for (int y = fit.ystrelm; y <= fit.yendelm; ++y)
      for (int x = fit.xstrelm; x <= fit.xendelm; ++x) {
        const std::ptrdiff_t i = ma_index(fit.xmaxdat, x, y);
        if (!fit.counts(i)) continue;
        scaled_data.push_back(fit.weight_flag ? fit.data[i] / fit.weights[i] : fit.data[i]);
      }
  }
  float* column = jacobian;
  int k = 0;
  for (int j = 0; j < fit.npar; ++j) {
    if (!fit.varied(j)) continue;
    const float t = parameters[j];
    const float h = ma_difference_step(fit, t, step_limits ? step_limits + k : nullptr,
                                       least_steps ? least_steps[k] : 0.0f);
    const float moved = t + h;
    if (steps_used) steps_used[k] = h;
    parameters[j] = moved;
    ma_modelresid(fit, parameters, start_values, termination, model, work_residuals, sum_squares,
                  status);
    ++num_evaluations;
    parameters[j] = t;
    if (termination != 0 || status != st_good_value) return;
    double size = 0.0;
    for (std::int64_t i = 0; i < fit.ndata; ++i) {
      column[i] = (work_residuals[i] - residuals[i]) / h;
      if (model_sizes == nullptr || column[i] == 0.0f) continue;
      const double m = static_cast<double>(residuals[i]) + (fit.data_flag ? scaled_data[i] : 0.0f);
      size += m * m;
    }
    if (model_sizes) model_sizes[k] = static_cast<float>(std::sqrt(size));
    ++k;
    column += fit.ndata;
  }
}

namespace {

// The dense road: every residual of every Jacobian column held, and the
// pivoted Householder QR of the whole Jacobian.
class DenseRoad final : public ma_fit_road {
 public:
  DenseRoad(const ma_fit_problem& fit, const ma_fit_work& work) : fit_(fit), work_(work) {}
  std::int64_t length() const override { return fit_.ndata; }
  void evaluate(float* parameters, const float* start_values, int& termination, float* model,
                float* residuals, float& sum_squares, int& status) override {
    ma_modelresid(fit_, parameters, start_values, termination, model, residuals, sum_squares,
                  status);
  }
  void linearise(float* parameters, const float* start_values, const float* f, int& termination,
                 float* model, float& sum_squares, int& num_evaluations, const float* step_limits,
                 float* steps_used, const float* least_steps, float* model_sizes, int* pivots,
                 float* column_norms, float* qtf, float* work1, float* work3, float* work4,
                 int& status) override {
    const int n = fit_.nvar;
    const std::int64_t m = fit_.ndata;
    float* const fjac = work_.jacobian;
    ma_jacobian(fit_, parameters, start_values, f, termination, model, work4, fjac, sum_squares,
                num_evaluations, status, step_limits, steps_used, least_steps,
                fit_.own_units ? model_sizes : nullptr);
    if (termination != 0 || status != st_good_value) return;
    ma_qr(m, n, fjac, m, true, pivots, n, work1, column_norms, work3, status);
    // Q^T f into qtf, R's diagonal back onto the diagonal of fjac. The
    // products run over every residual: summed in double.
    std::copy(f, f + m, work4);
    for (int j = 0; j < n; ++j) {
      float* cj = fjac + m * j;
      if (cj[j] != 0.0f) {
        double sum = 0.0;
        for (std::int64_t i = j; i < m; ++i) sum += static_cast<double>(cj[i]) * work4[i];
        const float t = static_cast<float>(-sum / cj[j]);
        for (std::int64_t i = j; i < m; ++i) work4[i] += cj[i] * t;
      }
      cj[j] = work1[j];
      qtf[j] = work4[j];
    }
  }
  float* r() override { return work_.jacobian; }
  std::int64_t ld() const override { return fit_.ndata; }
  float norm(const float* residuals, int& status) override {
    return norm_of(fit_.ndata, residuals, status);
  }

 private:
  const ma_fit_problem& fit_;
  const ma_fit_work& work_;
};

}  // namespace

void ma_modelmin(const ma_fit_problem& fit, const ma_fit_work& work, float* parameters,
                 float* model, int& fit_result, int& num_evaluations, float& sum_squares,
                 int& status) {
  DenseRoad road(fit, work);
  ma_modelmin(fit, road, work, parameters, model, fit_result, num_evaluations, sum_squares,
              status);
}

void ma_modelmin(const ma_fit_problem& fit, ma_fit_road& road, const ma_fit_work& work,
                 float* parameters, float* model, int& fit_result, int& num_evaluations,
                 float& sum_squares, int& status) {
  if (!region_ok("Subroutine MA_MODELMIN V0.9", fit, status)) return;
  const int n = fit.nvar;
  const std::int64_t m = road.length();
  float* const fjac = road.r();
  const std::int64_t ld = road.ld();
  float* const diag = work.scaling;
  float* const qtf = work.qtf;
  float* const wa1 = work.work1;
  float* const wa2 = work.work2;
  float* const wa3 = work.work3;
  float* f = work.residuals;
  float* wa4 = work.trial_residuals;  // trial residuals; an n-vector inside lmpar
  auto R = [fjac, ld](int i, int j) -> float& { return fjac[i + ld * j]; };

  // x is the varied entries of `parameters`; varied(k) is the index of the
  // k-th of them.
  std::vector<int> varied;
  varied.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < fit.npar; ++i)
    if (fit.varied(i)) varied.push_back(i);
  auto x = [parameters, &varied](int k) -> float& { return parameters[varied[k]]; };

  fit_result = none_yet;
  std::copy(parameters, parameters + fit.npar, work.start_values);
  to_normalised(fit, parameters, work.start_values);
  // Back in the caller's units; a parameter that never moved keeps its
  // start exactly.
  std::vector<float> started(parameters, parameters + fit.npar);
  auto finish = [&] {
    for (int i = 0; i < fit.npar; ++i)
      if (fit.varied(i) && parameters[i] == started[static_cast<std::size_t>(i)])
        parameters[i] = work.start_values[i];
      else if (fit.varied(i))
        to_real_one(fit, i, work.start_values, parameters);
  };
  // The fit ends at once when the model function asks for it, or when it has
  // set the status bad (every later evaluation would do nothing).
  int termination = 0;
  auto stopped = [&] {
    if (termination != 0) {
      fit_result = ma_fit_terminated;
      return true;
    }
    if (status != st_good_value) {
      fit_result = ma_fit_too_many_calls;
      return true;
    }
    return false;
  };

  num_evaluations = 1;
  road.evaluate(parameters, work.start_values, termination, model, f, sum_squares, status);
  if (stopped()) return finish();
  // Whether the last evaluation was at the point the fit returns: a
  // difference or a refused trial leaves the model array and the sum of
  // squares of another point, and the fit then ends with one more
  // evaluation at its own.
  bool evaluated_here = true;
  float fnorm = road.norm(f, status);
  // Residuals that are not all finite give no direction to improve in (and
  // every cosine with them would read as 0, a false convergence).
  if (!std::isfinite(fnorm)) {
    fit_result = ma_fit_no_improvement;
    return finish();
  }
  int iteration = 1;
  float par = 0.0f, delta = 0.0f, xnorm = 0.0f;
  if (fit.info_level >= 1) io_write("INFO: Iteration =      1", status);

  // Differences of the last Jacobian and the step bound on each parameter.
  std::vector<float> steps(static_cast<std::size_t>(n)), limits(static_cast<std::size_t>(n));
  // The least difference of each parameter that changes the model by a
  // resolved part of its size where the parameter reaches (0 until a
  // Jacobian has told), and those sizes.
  std::vector<float> least(static_cast<std::size_t>(n), 0.0f), sizes(static_cast<std::size_t>(n));
  // The parameters' own size, |D p / s|: without own units the normalised
  // values carry 100 units that are no part of it. The step test measures
  // the bound by it.
  std::vector<float> own(static_cast<std::size_t>(n));
  float own_norm = 0.0f;
  auto own_size = [&] {
    for (int j = 0; j < n; ++j) {
      const int i = varied[j];
      // A parameter that passes near 0 keeps a size of its start's order,
      // so that the step test does not ask it for the impossible.
      const float start_size = 0.01f * std::fabs(work.start_values[i] / fit.parameter_scales[i]);
      own[j] = fit.own_units ? diag[j] * (fit.wide_within_scale
                                              ? std::max(std::fabs(x(j)), start_size)
                                              : x(j))
                             : diag[j] * ((x(j) - normal_start) +
                                          work.start_values[i] / fit.parameter_scales[i]);
    }
    own_norm = norm_of(n, own.data(), status);
  };
  std::vector<double> newton(static_cast<std::size_t>(n));
  // The first Jacobian looks wide, a part of each parameter's own size,
  // so that a start far from the minimum sees the model's shape rather than
  // its slope at one point; the differences then narrow with the bound.
  if (fit.own_units) {
    // Never more than a small part of the parameter, whatever difference
    // step the caller asks for: a difference of the parameter's own size
    // or more sees another model, not this one's shape. On the dense road
    // no more than a part of the scale factor either: its callers' models
    // (a profile mirrored at whole pixels) may jump within a few units.
    constexpr float wide = 100.0f, widest = 0.1f;
    const float h0 = root(std::max(fit.difference_step, epsilon));
    const float part = fit.wide_within_scale ? std::min(wide * h0, widest) : wide * h0;
    const float cap =
        fit.wide_within_scale ? dense_widest * h0 : std::numeric_limits<float>::max();
    for (int j = 0; j < n; ++j) least[j] = std::min(part * std::fabs(x(j)), cap);
  }
  bool first_pass = true;
  while (fit_result == none_yet) {
    // After the first pass the differences follow the step bound, so that
    // the Jacobian describes the model on the scale of the steps it gives.
    if (!first_pass)
      for (int j = 0; j < n; ++j) limits[j] = delta / diag[j];
    road.linearise(parameters, work.start_values, f, termination, model, sum_squares,
                   num_evaluations, first_pass ? nullptr : limits.data(), steps.data(),
                   least.data(), sizes.data(), work.pivots, wa2, qtf, wa1, wa3, wa4, status);
    evaluated_here = false;
    if (stopped()) return finish();
    // A difference that the rounding of the model values swamps (a
    // parameter at 0, or of a scale far below its effect) is taken again,
    // once, wide enough to be resolved.
    auto unresolved = [&] {
      bool any = false;
      for (int j = 0; j < n; ++j) {
        least[j] = ma_least_step(fit, steps[j], wa2[j], sizes[j]);
        any = any || ma_step_unresolved(fit, steps[j], least[j]);
      }
      return any;
    };
    for (int round = 0; fit.own_units && unresolved() && first_pass && round < 3; ++round) {
      road.linearise(parameters, work.start_values, f, termination, model, sum_squares,
                     num_evaluations, nullptr, steps.data(), least.data(), sizes.data(),
                     work.pivots, wa2, qtf, wa1, wa3, wa4, status);
      if (stopped()) return finish();
    }

    // A Jacobian that is not finite (the model not a number, or overflowing,
    // at a difference) gives no direction: the fit ends where it is, not
    // converged (every cosine with it would read as 0).
    bool finite_jacobian = true;
    for (int j = 0; j < n; ++j) finite_jacobian = finite_jacobian && std::isfinite(wa2[j]);
    if (!finite_jacobian) {
      fit_result = ma_fit_no_improvement;
      break;
    }

    if (first_pass) {
      for (int j = 0; j < n; ++j)
        diag[j] = fit.scaling_mode == 2 ? 1.0f : (wa2[j] == 0.0f ? 1.0f : wa2[j]);
      for (int j = 0; j < n; ++j) wa3[j] = diag[j] * x(j);
      xnorm = norm_of(n, wa3, status);
      delta = fit.step_bound_factor * xnorm;
      if (delta == 0.0f) delta = fit.step_bound_factor;
      own_size();
      first_pass = false;
    }

    // The full Gauss-Newton step from here: the relative reduction it
    // promises, and its length scaled as the step bound is. Where R has no
    // zero pivot and either is within the tolerance, this point meets the
    // reduction or the step test: when rounding of the single-precision
    // residuals then leaves no step that still lowers the sum, the fit has
    // converged.
    double promised = 0.0;
    bool singular = false;
    for (int j = 0; j < n; ++j) {
      promised += static_cast<double>(qtf[j]) * qtf[j];
      singular = singular || R(j, j) == 0.0f;
    }
    promised = fnorm > 0.0f ? promised / (static_cast<double>(fnorm) * fnorm) : 0.0;
    double gauss_newton_length = 0.0;
    if (!singular) {
      for (int j = n - 1; j >= 0; --j) {
        double sum = qtf[j];
        for (int i = j + 1; i < n; ++i) sum -= static_cast<double>(R(j, i)) * newton[i];
        newton[j] = sum / R(j, j);
        const double scaled = diag[work.pivots[j]] * newton[j];
        gauss_newton_length += scaled * scaled;
      }
      gauss_newton_length = std::sqrt(gauss_newton_length);
    }
    const bool at_minimum =
        !singular && (promised <= fit.tolerance ||
                      gauss_newton_length <= static_cast<double>(fit.tolerance) * own_norm);

    // Largest cosine between f and a column of the Jacobian.
    float gnorm = 0.0f;
    if (fnorm != 0.0f) {
      for (int j = 0; j < n; ++j) {
        const int l = work.pivots[j];
        if (wa2[l] == 0.0f) continue;
        double sum = 0.0;
        for (int i = 0; i <= j; ++i) sum += static_cast<double>(R(i, j)) * (qtf[i] / fnorm);
        gnorm = std::max(gnorm, static_cast<float>(std::fabs(sum / wa2[l])));
      }
    }
    if (gnorm <= fit.tolerance) {
      fit_result = ma_fit_orthogonal;
      break;
    }
    if (fit.scaling_mode != 2)
      for (int j = 0; j < n; ++j) diag[j] = std::max(diag[j], wa2[j]);

    float ratio = 0.0f;
    do {
      ma_lmpar(n, fjac, ld, work.pivots, diag, qtf, delta, par, wa1, wa2, wa3, wa4, status);
      // A step of the undamped system, inside the bound.
      const bool gauss_newton = par == 0.0f;
      for (int j = 0; j < n; ++j) {
        wa1[j] = -wa1[j];
        wa2[j] = x(j) + wa1[j];
        wa3[j] = diag[j] * wa1[j];
      }
      const float pnorm = norm_of(n, wa3, status);
      if (iteration == 1) delta = std::min(delta, pnorm);

      std::copy(parameters, parameters + fit.npar, work.trial_parameters);
      for (int k = 0; k < n; ++k) work.trial_parameters[varied[k]] = wa2[k];
      road.evaluate(work.trial_parameters, work.start_values, termination, model, wa4,
                    sum_squares, status);
      ++num_evaluations;
      evaluated_here = false;
      if (stopped()) return finish();
      const float fnorm1 = road.norm(wa4, status);

      // Actual relative reduction of the sum of squares. Near a minimum the
      // two sums agree in most of their digits: their difference is formed
      // residual by residual, in double. A trial norm that is not a number
      // (the model overflowed) counts as a growth without bound.
      const bool grown = !(0.1f * fnorm1 < fnorm);
      float actred = -1.0f;
      if (!grown) {
        double change = 0.0, sum = 0.0;
        for (std::int64_t i = 0; i < m; ++i) {
          const double a = f[i], b = wa4[i];
          change += (a - b) * (a + b);
          sum += a * a;
        }
        actred = sum > 0.0 ? static_cast<float>(change / sum) : 0.0f;
      }
      // Predicted reduction and directional derivative of the linear model.
      for (int j = 0; j < n; ++j) {
        wa3[j] = 0.0f;
        const float t = wa1[work.pivots[j]];
        for (int i = 0; i <= j; ++i) wa3[i] += R(i, j) * t;
      }
      const double temp1 = norm_of(n, wa3, status) / static_cast<double>(fnorm);
      const double temp2 = (root(par) * static_cast<double>(pnorm)) / fnorm;
      const float prered = static_cast<float>(temp1 * temp1 + temp2 * temp2 / 0.5);
      const float dirder = static_cast<float>(-(temp1 * temp1 + temp2 * temp2));
      ratio = prered != 0.0f ? actred / prered : 0.0f;

      // Step bound and Levenberg-Marquardt parameter.
      if (ratio <= 0.25f) {
        float t = actred >= 0.0f ? 0.5f : 0.5f * dirder / (dirder + 0.5f * actred);
        if (grown || t < 0.1f) t = 0.1f;
        delta = t * std::min(delta, pnorm / 0.1f);
        par = par / t;
      } else if (par == 0.0f || ratio >= 0.75f) {
        delta = pnorm / 0.5f;
        par = 0.5f * par;
      }

      const bool refused = ratio < 1e-4f;
      if (!refused) {
        for (int j = 0; j < n; ++j) {
          x(j) = wa2[j];
          wa2[j] = diag[j] * x(j);
        }
        std::swap(f, wa4);
        evaluated_here = true;
        xnorm = norm_of(n, wa2, status);
        own_size();
        fnorm = fnorm1;
        ++iteration;
        if (fit.info_level == 1)
          io_write("INFO: Iteration = " + ma_format_int(iteration, 6) +
                       " Sum of squares = " + ma_format_g14(sum_squares),
                   status);
        else if (fit.info_level >= 2)
          io_write("INFO: Iteration = " + ma_format_int(iteration, 6), status);
      }

      // A refusal under a Jacobian whose differences are much wider than the
      // step bound says nothing about the minimum: the Jacobian is formed
      // again, narrower, at the same point.
      bool coarse = false;
      if (refused)
        for (int j = 0; j < n; ++j)
          if (steps[j] > 2.0f * (delta / diag[j]) &&
              steps[j] > 2.0f * std::max(narrowest_difference(x(j)), least[j]))
            coarse = true;

      // Convergence within the tolerance. The predicted reduction counts only
      // for the full Gauss-Newton step: under a bound it is merely what the
      // bound lets through. The step bound counts only once a refusal has
      // cut it, or when the Gauss-Newton step was inside it: a bound cut by
      // steps that still reduced the sum says nothing about the minimum. A
      // refusal that cuts the bound to the tolerance ends the fit even under
      // a coarse Jacobian: a narrower one could only offer steps within the
      // tolerance, and on a model that rounds or jumps (a profile cut off at
      // a whole pixel) forming it again only circles the minimum.
      const float tol = fit.tolerance;
      const bool reduction = !coarse && gauss_newton && std::fabs(actred) <= tol &&
                             prered <= tol && 0.5f * ratio <= 1.0f;
      const float bound = std::max(tol * own_norm, std::min(tol, 4.0f * epsilon) * xnorm);
      const bool step = delta <= bound && (refused || (!coarse && gauss_newton));
      if (reduction && step)
        fit_result = ma_fit_both_converged;
      else if (step)
        fit_result = ma_fit_step_converged;
      else if (reduction)
        fit_result = ma_fit_sum_converged;
      if (fit_result != none_yet) break;

      // Stops short of the tolerance; a later test overrides an earlier one.
      if (num_evaluations >= fit.max_fun_calls) fit_result = ma_fit_too_many_calls;
      if (!coarse) {
        if (std::fabs(actred) <= epsilon && prered <= epsilon && 0.5f * ratio <= 1.0f)
          fit_result = ma_fit_tolerance_too_small;
        // A bound too small to move the parameters is, within the tolerance,
        // a step converged.
        if (delta <= epsilon * xnorm)
          fit_result = delta <= bound ? ma_fit_step_converged : ma_fit_no_improvement;
        if (gnorm <= epsilon) fit_result = ma_fit_orthogonal_precision;
        if (fit_result >= ma_fit_tolerance_too_small && at_minimum)
          fit_result = ma_fit_sum_converged;
      }
      if (fit_result != none_yet || coarse) break;
    } while (ratio < 1e-4f);
  }

  if (!evaluated_here) {
    road.evaluate(parameters, work.start_values, termination, model, f, sum_squares, status);
    ++num_evaluations;
    if (stopped()) return finish();
  }
  if (fit.info_level >= 1)
    io_write("INFO: Average mis-fit per element = " +
                 ma_format_g14(root(sum_squares / static_cast<float>(fit.ndata))),
             status);
  finish();
}
