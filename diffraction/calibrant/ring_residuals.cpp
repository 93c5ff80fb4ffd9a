// The cone residual, engine runs and error estimate of the ring fits.
#include "diffraction/calibrant/ring_residuals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_search.h"
#include "formats/fixed_fields.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi_f = 3.1415925f;
constexpr float two_pi_f = 6.283185f;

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

int vso_ring_point_count(int num_rings) {
  return vso_ring_point_count(qolm_vso_comrings, num_rings);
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

float vso_wrap_rotation(float rho) {
  if (!std::isfinite(rho)) return rho;
  if (std::fabs(rho) > 100.0f) rho = std::fmod(rho, two_pi_f);
  while (std::fabs(rho) > pi_f) rho += rho > pi_f ? -two_pi_f : two_pi_f;
  return rho;
}
