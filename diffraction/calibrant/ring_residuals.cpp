// The cone residual, engine runs and error estimate of the ring fits.
#include "diffraction/calibrant/ring_residuals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_search.h"
#include "formats/codecs/fixed_fields.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi_f = vso_pi;
constexpr float two_pi_f = vso_two_pi;

// Intensity weights sqrt(I / g) / sqrt(I1 / g), I1 the first point's; all 1
// when the reference gives no usable scale.
struct Weights {
  bool usable = false;
  double reference = 1.0;  // I1 / g
  double gain = 1.0;
  double of(float intensity) const {
    if (!usable) return 1.0;
    const double q = double(intensity) / gain;
    return q > 0.0 ? std::sqrt(q / reference) : 0.0;
  }
};

Weights ring_weights(const VsoRingFitData& data) {
  Weights w;
  const float gain = data.detector_gain;
  for (int r = 0; r < data.num_rings; ++r) {
    if (data.rings->counts[r] > 0) {
      w.gain = gain;
      w.reference = double(data.rings->intensities[r][0]) / gain;
      w.usable = gain != 0.0f && std::isfinite(w.reference) && w.reference > 0.0;
      break;
    }
  }
  return w;
}

}  // namespace

const VsoRingFitData* vso_ring_fit_data(const void* argument1, const char* position,
                                        int& termination, int& status) {
  const auto* data = static_cast<const VsoRingFitData*>(argument1);
  if (data != nullptr && data->rings != nullptr) return data;
  termination = 1;
  st_set(vso_bad_state, position, status);
  return nullptr;
}

int vso_ring_point_count(const VsoComRings& rings, int num_rings) {
  int n = 0;
  for (int r = 0; r < num_rings; ++r) n += std::max(rings.counts[r], 0);
  return n;
}

bool vso_cone_radius(double dx, double dy, double distance, double t, double cos_rho,
                     double sin_rho, double cos_tau, double sin_tau, double& radius) {
  const double u = dx * cos_rho + dy * sin_rho;
  const double v = -dx * sin_rho + dy * cos_rho;
  const double t2 = t * t;
  const double radicand =
      v * v + u * u * (cos_tau * cos_tau - t2 * sin_tau * sin_tau) - 2.0 * distance * t2 * sin_tau * u;
  if (!(radicand >= 0.0)) return false;
  radius = std::sqrt(radicand);
  return true;
}

void vso_cone_residuals(const VsoRingFitData& control, const VsoConeFrame& f, const double* tans,
                        const bool* cones, int limit, float* model) {
  const VsoComRings& rings = *control.rings;
  const double cos_rho = std::cos(f.tilt_rotation), sin_rho = std::sin(f.tilt_rotation);
  const double cos_tau = std::cos(f.tilt_angle), sin_tau = std::sin(f.tilt_angle);
  const Weights weights = control.weighted ? ring_weights(control) : Weights{};
  int m = 0;
  for (int r = 0; r < control.num_rings && m < limit; ++r) {
    const double t = tans[r];
    for (int i = 0; i < rings.counts[r] && m < limit; ++i, ++m) {
      double radius = 0.0;
      if (!cones[r] || !vso_cone_radius(rings.x[r][i] - f.x_beam, rings.y[r][i] - f.y_beam,
                                        f.distance, t, cos_rho, sin_rho, cos_tau, sin_tau,
                                        radius)) {
        model[m] = vso_ring_penalty;
        continue;
      }
      double residual = radius - f.distance * t;
      if (control.weighted) residual *= weights.of(rings.intensities[r][i]);
      model[m] = static_cast<float>(residual);
    }
  }
}

void vso_ring_engine_run(int info_level, model_function function, const VsoRingFitData& data,
                         int n, int npar, const int* constraints, const float* scales,
                         float* parameters, float* model, int& fit_result, int& calls,
                         int& status) {
  float engine_sum = 0.0f;
  // The engine hands its user arguments on as they are; the model functions
  // only read through this one.
  void* argument = const_cast<VsoRingFitData*>(&data);
  ma_modelfit(info_level, function, false, false, false, n, 1, nullptr, nullptr, nullptr, 1, 1,
              n, 1, 1, 300, 1.0e-5f, 100.0f, 5.0e-7f, argument, nullptr, nullptr, nullptr, npar,
              constraints, scales, n, 1, false, parameters, model, fit_result, calls, engine_sum,
              status);
}

void vso_ring_fit_runs(int info_level, model_function function, const VsoRingFitData& data,
                       int n, int npar, const int* constraints, const float* scales,
                       float* parameters, int calls_width, double& sum,
                       std::vector<float>& model, int& status) {
  model.assign(static_cast<std::size_t>(n), 0.0f);
  int fit_result = 0, calls = 0;
  for (int run = 0; run < 2 && status == st_good_value; ++run) {
    vso_ring_engine_run(info_level, function, data, n, npar, constraints, scales, parameters,
                        model.data(), fit_result, calls, status);
    if (status == st_good_value && fit_result > 0)
      io_write("WARNING: Problem fitting the powder pattern", status);
  }
  if (status != st_good_value) return;
  int termination = 0;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, const_cast<VsoRingFitData*>(&data),
           nullptr, nullptr, nullptr, npar,
           parameters, n, 1, false, termination, model.data(), status);
  sum = 0.0;
  for (const float r : model) sum += double(r) * r;
  io_write("INFO: Number of function calls = " + fio_field_i(calls, calls_width), status);
  io_write("INFO: Sum of squares = " + fio_field_g(sum, 14, 5, false), status);
}

float vso_ring_position_error(double sum, int n, int p, const VsoRingFitData& data) {
  if (!(sum > 0.0)) return 0.0f;
  if (n <= p) return vso_undetermined_error;
  double scale = 1.0;
  if (data.weighted) {
    const Weights w = ring_weights(data);
    double total = 0.0;
    for (int r = 0; r < data.num_rings; ++r)
      for (int i = 0; i < data.rings->counts[r]; ++i)
        total += w.of(data.rings->intensities[r][i]);
    const double mean = total / n;
    scale = mean > 0.0 ? mean * mean : 1.0;
  }
  return static_cast<float>(std::sqrt(sum / scale / (n - p)));
}

void vso_ring_fit_errors(model_function function, const VsoRingFitData& data, int n, int npar,
                         const int* constraints, const float* scales, const float* parameters,
                         double sigma, double* errors, int& status) {
  std::fill(errors, errors + npar, 0.0);
  std::vector<int> varied;
  for (int j = 0; j < npar; ++j)
    if ((constraints[j] & 1) == 0) varied.push_back(j);
  int m = static_cast<int>(varied.size());
  if (m == 0 || n < 1) return;
  const auto undetermined = [&] {
    for (const int j : varied) errors[j] = std::numeric_limits<double>::infinity();
  };
  std::vector<double> jacobian(static_cast<std::size_t>(n) * m);
  std::vector<float> p(parameters, parameters + npar), up(static_cast<std::size_t>(n)),
      down(static_cast<std::size_t>(n));
  void* argument = const_cast<VsoRingFitData*>(&data);
  for (int c = 0; c < m; ++c) {
    const int j = varied[static_cast<std::size_t>(c)];
    const float h = 1.0e-3f * scales[j];
    int termination = 0;
    p[j] = parameters[j] + h;
    function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, argument, nullptr, nullptr, nullptr, npar,
             p.data(), n, 1, false, termination, up.data(), status);
    p[j] = parameters[j] - h;
    function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, argument, nullptr, nullptr, nullptr, npar,
             p.data(), n, 1, false, termination, down.data(), status);
    p[j] = parameters[j];
    if (status != st_good_value) return;
    if (termination != 0) return undetermined();
    const double step = (double(parameters[j]) + h) - (double(parameters[j]) - h);
    for (int i = 0; i < n; ++i)
      jacobian[static_cast<std::size_t>(c) * n + i] = (double(up[i]) - down[i]) / step;
  }
  // A parameter no residual depends on (the angle of a ring with no points)
  // is undetermined on its own; the others are judged without it.
  int kept = 0;
  for (int c = 0; c < m; ++c) {
    const double* column = jacobian.data() + static_cast<std::size_t>(c) * n;
    if (std::none_of(column, column + n, [](double v) { return v != 0.0; })) {
      errors[varied[static_cast<std::size_t>(c)]] = std::numeric_limits<double>::infinity();
      continue;
    }
    if (kept != c)
      std::copy(column, column + n, jacobian.data() + static_cast<std::size_t>(kept) * n);
    varied[static_cast<std::size_t>(kept++)] = varied[static_cast<std::size_t>(c)];
  }
  m = kept;
  varied.resize(static_cast<std::size_t>(m));
  if (m == 0) return;
  // The normal matrix scaled to a unit diagonal and taken apart into its
  // eigenvectors (Jacobi's rotations; it is symmetric): a parameter's
  // variance is the sum over them of its part squared over the eigenvalue.
  // An eigenvalue lost to rounding is a combination of parameters that no
  // residual depends on; a parameter with a part in it is not determined
  // (a centre that a tilt can stand for, on a short arc), while one
  // without keeps its error (a distance that trades against a ring's angle
  // leaves the centre alone).
  std::vector<double> a(static_cast<std::size_t>(m) * m), unit(static_cast<std::size_t>(m));
  for (int r = 0; r < m; ++r)
    for (int c = 0; c <= r; ++c) {
      double sum = 0.0;
      for (int i = 0; i < n; ++i)
        sum += jacobian[static_cast<std::size_t>(r) * n + i] *
               jacobian[static_cast<std::size_t>(c) * n + i];
      a[static_cast<std::size_t>(r) * m + c] = a[static_cast<std::size_t>(c) * m + r] = sum;
    }
  for (int r = 0; r < m; ++r) {
    const double d = a[static_cast<std::size_t>(r) * m + r];
    if (!std::isfinite(d)) return undetermined();
    unit[static_cast<std::size_t>(r)] = 1.0 / std::sqrt(d);
  }
  const auto at = [m](std::vector<double>& v, int r, int c) -> double& {
    return v[static_cast<std::size_t>(r) * m + c];
  };
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) at(a, r, c) *= unit[r] * unit[c];
  std::vector<double> vectors(static_cast<std::size_t>(m) * m, 0.0);
  for (int r = 0; r < m; ++r) at(vectors, r, r) = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0;
    for (int r = 0; r < m; ++r)
      for (int c = r + 1; c < m; ++c) off += at(a, r, c) * at(a, r, c);
    if (!(off > 1.0e-30 * m)) break;
    for (int p = 0; p < m; ++p)
      for (int q = p + 1; q < m; ++q) {
        const double apq = at(a, p, q);
        if (apq == 0.0) continue;
        const double theta = 0.5 * (at(a, q, q) - at(a, p, p)) / apq;
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
        for (int k = 0; k < m; ++k) {
          const double akp = at(a, k, p), akq = at(a, k, q);
          at(a, k, p) = cs * akp - sn * akq;
          at(a, k, q) = sn * akp + cs * akq;
        }
        for (int k = 0; k < m; ++k) {
          const double apk = at(a, p, k), aqk = at(a, q, k);
          at(a, p, k) = cs * apk - sn * aqk;
          at(a, q, k) = sn * apk + cs * aqk;
        }
        for (int k = 0; k < m; ++k) {
          const double vkp = at(vectors, k, p), vkq = at(vectors, k, q);
          at(vectors, k, p) = cs * vkp - sn * vkq;
          at(vectors, k, q) = sn * vkp + cs * vkq;
        }
      }
  }
  constexpr double lost = 1.0e-10;  // of the unit diagonal's scale
  for (int r = 0; r < m; ++r) {
    double variance = 0.0;
    bool determined = true;
    for (int k = 0; k < m; ++k) {
      const double part = at(vectors, r, k), value = at(a, k, k);
      if (value > lost) {
        variance += part * part / value;
      } else if (std::fabs(part) > 1.0e-6) {
        determined = false;
      }
    }
    errors[varied[static_cast<std::size_t>(r)]] =
        determined ? sigma * std::sqrt(variance) * unit[static_cast<std::size_t>(r)]
                   : std::numeric_limits<double>::infinity();
  }
}

bool VsoFitScatter::fits() const { return residual <= vso_fit_scatter_ratio * allowed; }

bool VsoFitScatter::fixes_centre(double pixel) const {
  return centre_error <= vso_most_centre_error * pixel;
}

VsoFitScatter vso_judge_ring_fit(model_function function, const VsoRingFitData& data, int npar,
                                 const int* constraints, const float* scales,
                                 const float* parameters, double pixel, int& status) {
  VsoFitScatter f;
  const int n = vso_ring_point_count(*data.rings, data.num_rings);
  if (n < 1 || status != st_good_value) return f;
  std::vector<float> residuals(static_cast<std::size_t>(n));
  int termination = 0;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, const_cast<VsoRingFitData*>(&data), nullptr,
           nullptr, nullptr, npar, parameters, n, 1, false, termination, residuals.data(),
           status);
  if (status != st_good_value) return f;
  double sum = 0.0, errors = 0.0;
  std::size_t at = 0;
  for (int r = 0; r < data.num_rings; ++r)
    for (int i = 0; i < data.rings->counts[r]; ++i, ++at) {
      sum += double(residuals[at]) * residuals[at];
      errors += double(data.rings->errors[r][i]) * data.rings->errors[r][i];
    }
  f.residual = std::sqrt(sum / n);
  f.allowed = std::max(std::sqrt(errors / n), vso_least_scatter * pixel);
  std::vector<double> e(static_cast<std::size_t>(npar));
  vso_ring_fit_errors(function, data, n, npar, constraints, scales, parameters,
                      std::max(f.residual, f.allowed), e.data(), status);
  f.centre_error = std::max(e[0], e[1]);
  return f;
}

float vso_wrap_rotation(float rho) {
  if (!std::isfinite(rho)) return rho;
  if (std::fabs(rho) > 100.0f) rho = std::fmod(rho, two_pi_f);
  while (std::fabs(rho) > pi_f) rho += rho > pi_f ? -two_pi_f : two_pi_f;
  return rho;
}
