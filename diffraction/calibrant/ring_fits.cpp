// Calibrant ring fit, ring outlier rejection and polarisation fit, through
// the least-squares engine; the model functions return the residuals
// themselves, one per ring point, ring by ring in stored order.
#include "diffraction/calibrant/ring_fits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "diffraction/calibrant/ring_search.h"
#include "formats/fixed_fields.h"
#include "maths/least_squares.h"
#include "services/status.h"
#include "services/terminal_output.h"

VsoControlPowder qolm_vso_controlpowder;

namespace {

constexpr float pi_f = 3.1415925f;
constexpr float two_pi_f = 6.283185f;
constexpr float degrees_per_radian = 180.0f / pi_f;

int total_points(int num_rings) {
  int n = 0;
  for (int r = 0; r < num_rings; ++r) n += std::max(qolm_vso_comrings.counts[r], 0);
  return n;
}

// The radial distance of a point from the cone's axis as the tilted
// detector sees it; false when the radicand is negative.
bool cone_radius(double dx, double dy, double distance, double t, double cos_rho,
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

Weights ring_weights(int num_rings, float gain) {
  Weights w;
  for (int r = 0; r < num_rings; ++r) {
    if (qolm_vso_comrings.counts[r] > 0) {
      w.gain = gain;
      w.reference = double(qolm_vso_comrings.intensities[r][0]) / gain;
      w.usable = gain != 0.0f && std::isfinite(w.reference) && w.reference > 0.0;
      break;
    }
  }
  return w;
}

double sum_of_squares(const std::vector<float>& residuals) {
  double s = 0.0;
  for (const float r : residuals) s += double(r) * r;
  return s;
}

// One engine run with the settings every ring fit uses.
void run_engine(int info_level, model_function function, int n, int npar, const int* constraints,
                const float* scales, float* parameters, std::vector<float>& model,
                int& fit_result, int& calls, int& status) {
  float engine_sum = 0.0f;
  ma_modelfit(info_level, function, false, false, false, n, 1, nullptr, nullptr, nullptr, 1, 1,
              n, 1, 1, 300, 1.0e-5f, 100.0f, 5.0e-7f, nullptr, nullptr, nullptr, nullptr, npar,
              constraints, scales, n, 1, false, parameters, model.data(), fit_result, calls,
              engine_sum, status);
}

// The residuals at the returned parameters (the engine's last evaluation
// may be a trial it refused).
void evaluate(model_function function, int n, int npar, const float* parameters,
              std::vector<float>& model, int& status) {
  int termination = 0;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, nullptr, nullptr, nullptr, nullptr, npar,
           parameters, n, 1, false, termination, model.data(), status);
}

float wrap_rotation(float rho) {
  if (!std::isfinite(rho)) return rho;
  if (std::fabs(rho) > 100.0f) rho = std::fmod(rho, two_pi_f);
  while (std::fabs(rho) > pi_f) rho += rho > pi_f ? -two_pi_f : two_pi_f;
  return rho;
}

}  // namespace

bool vso_ring_tan2theta(double wavelength, double d_spacing, double& t) {
  if (!(d_spacing > 0.0) || !(wavelength > 0.0)) return false;
  const double s = wavelength / (2.0 * d_spacing);
  if (!(s < 1.0)) return false;
  const double two_theta = 2.0 * std::asin(s);
  if (!(two_theta < 0.5 * 3.14159265358979)) return false;
  t = std::tan(two_theta);
  return std::isfinite(t);
}

void vso_funcalibrant(bool, int, int, const float*, const bool*, int, int, int xendelm, int,
                      void*, void*, void*, void*, int, const float* p, int, int, bool,
                      int& termination, float* model, int&) {
  termination = 0;
  const VsoControlPowder& control = qolm_vso_controlpowder;
  const VsoComRings& rings = qolm_vso_comrings;
  const double x0 = p[0], y0 = p[1], distance = p[2], wavelength = p[3];
  const double cos_rho = std::cos(double(p[4])), sin_rho = std::sin(double(p[4]));
  const double cos_tau = std::cos(double(p[5])), sin_tau = std::sin(double(p[5]));
  const Weights weights = control.weighted ? ring_weights(control.num_rings, control.detector_gain)
                                           : Weights{};
  int m = 0;
  for (int r = 0; r < control.num_rings && m < xendelm; ++r) {
    double t = 0.0;
    const bool cone = vso_ring_tan2theta(wavelength, rings.d_spacings[r], t);
    for (int i = 0; i < rings.counts[r] && m < xendelm; ++i, ++m) {
      double radius = 0.0;
      if (!cone || !cone_radius(rings.x[r][i] - x0, rings.y[r][i] - y0, distance, t, cos_rho,
                                sin_rho, cos_tau, sin_tau, radius)) {
        model[m] = vso_ring_penalty;
        continue;
      }
      double residual = radius - distance * t;
      if (control.weighted) residual *= weights.of(rings.intensities[r][i]);
      model[m] = static_cast<float>(residual);
    }
  }
}

void vso_lsqcalibrant(bool, int max_rings, int num_rings, const float* d_spacings, bool weighted,
                      float detector_gain, bool refine_beam, bool refine_distance,
                      bool refine_wavelength, bool refine_tilt, float& distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_LSQCALIBRANT V0.6";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(st_mod_vso + 1, position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(st_mod_vso + 9, position, status);
  qolm_vso_controlpowder = {num_rings, weighted, detector_gain};
  std::copy(d_spacings, d_spacings + num_rings, qolm_vso_comrings.d_spacings);
  const int n = total_points(num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    return st_set(st_mod_vso + 9999, position, status);
  }

  float parameters[6] = {x_beam, y_beam, distance, wavelength, tilt_rotation, tilt_angle};
  const float scales[6] = {0.0005f, 0.0005f, 0.001f, 5.0e-13f, 0.35f, 0.01f};
  const int constraints[6] = {refine_beam ? 0 : 1,     refine_beam ? 0 : 1,
                              refine_distance ? 0 : 1, refine_wavelength ? 0 : 1,
                              refine_tilt ? 0 : 1,     refine_tilt ? 0 : 1};
  std::vector<float> model(static_cast<std::size_t>(n));
  int fit_result = 0, calls = 0;
  for (int run = 0; run < 2 && status == st_good_value; ++run) {
    run_engine(0, vso_funcalibrant, n, 6, constraints, scales, parameters, model, fit_result,
               calls, status);
    if (status == st_good_value && fit_result > 0)
      io_write("WARNING: Problem fitting the powder pattern", status);
  }
  if (status != st_good_value) return;
  evaluate(vso_funcalibrant, n, 6, parameters, model, status);
  const double sum = sum_of_squares(model);
  x_beam = parameters[0];
  y_beam = parameters[1];
  distance = parameters[2];
  wavelength = parameters[3];
  tilt_rotation = parameters[4];
  tilt_angle = parameters[5];
  io_write("INFO: Number of function calls = " + fio_field_i(calls, 7), status);
  io_write("INFO: Sum of squares = " + fio_field_g(sum, 14, 5, false), status);

  if (!(sum > 0.0)) {
    position_error = 0.0f;
  } else if (n <= 6) {
    position_error = vso_undetermined_error;
  } else {
    double scale = 1.0;
    if (weighted) {
      const Weights w = ring_weights(num_rings, detector_gain);
      double total = 0.0;
      for (int r = 0; r < num_rings; ++r)
        for (int i = 0; i < qolm_vso_comrings.counts[r]; ++i)
          total += w.of(qolm_vso_comrings.intensities[r][i]);
      const double mean = total / n;
      scale = mean > 0.0 ? mean * mean : 1.0;
    }
    position_error = static_cast<float>(std::sqrt(sum / scale / (n - 6)));
  }
}

void vso_fitcalibrant(bool full_info, int max_rings, int num_rings, const float* d_spacings,
                      bool weighted, float detector_gain, bool reject_outliers,
                      float reject_limit, bool refine_beam, bool refine_distance,
                      bool refine_wavelength, bool refine_tilt, float& distance,
                      float& wavelength, float& x_beam, float& y_beam, float& tilt_rotation,
                      float& tilt_angle, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_FITCALIBRANT V0.5";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(st_mod_vso + 1, position, status);
  vso_lsqcalibrant(full_info, max_rings, num_rings, d_spacings, weighted, detector_gain,
                   refine_beam, refine_distance, refine_wavelength, refine_tilt, distance,
                   wavelength, x_beam, y_beam, tilt_rotation, tilt_angle, position_error, status);
  if (status != st_good_value) return;
  // An exact fit (0) or an undetermined one (the negative marker) gives no
  // threshold: rejecting by it would remove every point or none for no reason.
  if (reject_outliers && position_error > 0.0f) {
    float two_thetas[vso_max_rings] = {};
    for (int r = 0; r < num_rings; ++r) {
      const double s = double(wavelength) / (2.0 * double(d_spacings[r]));
      two_thetas[r] = static_cast<float>(2.0 * std::asin(s));
    }
    vso_ringoutliers(full_info, max_rings, num_rings, distance, x_beam, y_beam, two_thetas,
                     tilt_rotation, tilt_angle, position_error, reject_limit, status);
    vso_lsqcalibrant(full_info, max_rings, num_rings, d_spacings, weighted, detector_gain,
                     refine_beam, refine_distance, refine_wavelength, refine_tilt, distance,
                     wavelength, x_beam, y_beam, tilt_rotation, tilt_angle, position_error,
                     status);
    if (status != st_good_value) return;
  }
  tilt_rotation = wrap_rotation(tilt_rotation);
}

void vso_ringoutliers(bool full_info, int max_rings, int num_rings, float distance,
                      float x_beam, float y_beam, const float* two_thetas, float tilt_rotation,
                      float tilt_angle, float position_error, float reject_limit, int& status) {
  constexpr const char* position = "Subroutine VSO_RINGOUTLIERS V0.2";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(st_mod_vso + 1, position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(st_mod_vso + 9, position, status);
  VsoComRings& rings = qolm_vso_comrings;
  const bool marking = position_error >= 0.0f;
  const double threshold = double(position_error) * reject_limit;
  const double cos_rho = std::cos(double(tilt_rotation)), sin_rho = std::sin(double(tilt_rotation));
  const double cos_tau = std::cos(double(tilt_angle)), sin_tau = std::sin(double(tilt_angle));
  int rejected = 0;
  for (int r = 0; r < num_rings; ++r) {
    const double t = std::tan(double(two_thetas[r]));
    if (marking) {
      for (int i = 0; i < rings.counts[r]; ++i) {
        double radius = 0.0;
        if (cone_radius(rings.x[r][i] - double(x_beam), rings.y[r][i] - double(y_beam), distance,
                        t, cos_rho, sin_rho, cos_tau, sin_tau, radius) &&
            radius - distance * t > threshold)
          rings.intensities[r][i] = -1.0f;
      }
    }
    int removed = 0;
    for (int i = 0; i < rings.counts[r]; ++i) {
      if (rings.intensities[r][i] < -0.1f) {
        ++removed;
        continue;
      }
      rings.x[r][i - removed] = rings.x[r][i];
      rings.y[r][i - removed] = rings.y[r][i];
      rings.intensities[r][i - removed] = rings.intensities[r][i];
    }
    rings.counts[r] -= removed;
    rejected += removed;
  }
  if (full_info) io_write("INFO: Number of rejected coordinates = " + fio_field_i(rejected, 5), status);
}

void vso_funpolarisation(bool, int, int, const float*, const bool*, int, int, int xendelm, int,
                         void*, void*, void*, void*, int, const float* p, int, int, bool,
                         int& termination, float* model, int&) {
  termination = 0;
  const VsoComRings& rings = qolm_vso_comrings;
  const double polarisation = std::clamp(double(p[0]), -1.0, 1.0);
  const double distance = p[1];
  const double l2 = distance * distance;
  int m = 0;
  for (int r = 0; r < qolm_vso_controlpowder.num_rings && m < xendelm; ++r) {
    const int count = std::min(rings.counts[r], xendelm - m);
    if (count <= 0) continue;
    const double radius = rings.search_radii[r];
    const double a = l2 / (l2 + radius * radius);
    double mean = 0.0;
    for (int i = 0; i < count; ++i) {
      const double factor =
          0.5 * ((1.0 + a) - polarisation * (1.0 - a) * std::cos(2.0 * double(rings.azimuths[r][i])));
      const double corrected = rings.intensities[r][i] / factor;
      model[m + i] = static_cast<float>(corrected);
      mean += corrected;
    }
    mean /= count;
    for (int i = 0; i < count; ++i) model[m + i] = static_cast<float>(model[m + i] - mean);
    m += count;
  }
}

void vso_lsqpolarisation(float distance, int max_rings, int num_rings, int, float& polarisation,
                         int& status) {
  constexpr const char* position = "Subroutine VSO_LSQPOLARISATION V0.1";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(st_mod_vso + 1, position, status);
  if (num_rings < 0 || num_rings > std::min(max_rings, vso_max_rings))
    return st_set(st_mod_vso + 9, position, status);
  const int n = total_points(num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    return st_set(st_mod_vso + 9999, position, status);
  }
  const VsoComRings& rings = qolm_vso_comrings;
  std::string line;
  for (int r = 0; r < num_rings; ++r) {
    for (int i = 0; i < rings.counts[r]; ++i) {
      line = "ring, azimuth, intensity = ";
      fio_append_i(line, r + 1, 3);
      fio_append_g(line, double(rings.azimuths[r][i]) * degrees_per_radian, 14, 5, false);
      fio_append_g(line, rings.intensities[r][i], 14, 5, false);
      line += '\n';
      std::fputs(line.c_str(), stdout);
    }
  }
  std::fflush(stdout);

  qolm_vso_controlpowder.num_rings = num_rings;
  float parameters[2] = {std::clamp(polarisation, -1.0f, 1.0f), distance};
  const float scales[2] = {0.05f, 0.001f};
  const int constraints[2] = {0, 1};
  std::vector<float> model(static_cast<std::size_t>(n));
  int fit_result = 0, calls = 0;
  run_engine(2, vso_funpolarisation, n, 2, constraints, scales, parameters, model, fit_result,
             calls, status);
  if (status != st_good_value) return;
  if (fit_result > 0) {
    io_write("WARNING: Problem fitting the polarisation factor", status);
    return;
  }
  polarisation = std::clamp(parameters[0], -1.0f, 1.0f);
}
