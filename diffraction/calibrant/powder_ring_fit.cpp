// The powder-ring fit through the least-squares engine: the twin of the
// calibrant ring fit, the wavelength and d-spacings replaced by one free
// angle per ring.
#include "diffraction/calibrant/powder_ring_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_residuals.h"
#include "diffraction/calibrant/ring_search.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int geometry_parameters = vso_powder_geometry_parameters;
constexpr int max_parameters = geometry_parameters + vso_max_rings;

bool rings_in_range(int max_rings, int num_rings) {
  return num_rings >= 0 && num_rings <= std::min(max_rings, vso_max_rings);
}

}  // namespace

void vso_powder_scales(int num_rings, float* scales) {
  const float geometry[geometry_parameters] = {0.0005f, 0.0005f, 0.001f, 0.35f, 0.01f};
  std::copy(geometry, geometry + geometry_parameters, scales);
  std::fill(scales + geometry_parameters, scales + geometry_parameters + num_rings, 0.005f);
}

void vso_funpowder(bool, int, int, const float*, const bool*, int, int, int xendelm, int,
                   void* argument1, void*, void*, void*, int npar, const float* p, int, int, bool,
                   int& termination, float* model, int& status) {
  termination = 0;
  const VsoRingFitData* fit =
      vso_ring_fit_data(argument1, "Subroutine VSO_FUNPOWDER V0.3", termination, status);
  if (fit == nullptr) return;
  const VsoRingFitData& data = *fit;
  double tans[vso_max_rings] = {};
  bool cones[vso_max_rings] = {};
  const int rings = std::min({data.num_rings, npar - geometry_parameters, vso_max_rings});
  for (int r = 0; r < rings; ++r) {
    const double two_theta = p[geometry_parameters + r];
    cones[r] = two_theta > 0.0 && two_theta < 0.5 * 3.14159265358979;
    if (cones[r]) tans[r] = std::tan(two_theta);
  }
  vso_cone_residuals(data, {p[0], p[1], p[2], p[3], p[4]}, tans, cones, xendelm, model);
}

void vso_lsqpowder(bool full_info, int max_rings, int num_rings, bool weighted,
                   float detector_gain, bool refine_beam, bool refine_distance,
                   bool refine_tilt, float& distance, float& x_beam, float& y_beam,
                   float* two_thetas, float& tilt_rotation, float& tilt_angle,
                   float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_LSQPOWDER V0.8";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, position, status);
  if (!rings_in_range(max_rings, num_rings)) return st_set(vso_bad_xlimit, position, status);
  const VsoRingFitData data{&qolm_vso_comrings, num_rings, weighted, detector_gain, nullptr};
  const int n = vso_ring_point_count(num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    return st_set(vso_other, position, status);
  }

  const int npar = geometry_parameters + num_rings;
  float parameters[max_parameters] = {x_beam, y_beam, distance, tilt_rotation, tilt_angle};
  float scales[max_parameters] = {};
  vso_powder_scales(num_rings, scales);
  int constraints[max_parameters] = {refine_beam ? 0 : 1, refine_beam ? 0 : 1,
                                     refine_distance ? 0 : 1, refine_tilt ? 0 : 1,
                                     refine_tilt ? 0 : 1};
  std::copy(two_thetas, two_thetas + num_rings, parameters + geometry_parameters);
  double sum = 0.0;
  std::vector<float> residuals;
  vso_ring_fit_runs(full_info ? 2 : 0, vso_funpowder, data, n, npar, constraints, scales,
                    parameters, 8, sum, residuals, status);
  if (status != st_good_value) return;
  x_beam = parameters[0];
  y_beam = parameters[1];
  distance = parameters[2];
  tilt_rotation = parameters[3];
  tilt_angle = parameters[4];
  std::copy(parameters + geometry_parameters, parameters + npar, two_thetas);
  position_error = vso_ring_position_error(sum, n, npar, data);
}

void vso_fitpowder(bool full_info, int max_rings, int num_rings, bool weighted,
                   float detector_gain, bool reject_outliers, float reject_limit,
                   bool refine_beam, bool refine_distance, bool refine_tilt, float& distance,
                   float& x_beam, float& y_beam, float* two_thetas, float& tilt_rotation,
                   float& tilt_angle, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_FITPOWDER V0.4";
  if (st_bad(position, status)) return;
  if (max_rings < 1) return st_set(vso_bad_xdim, position, status);
  if (!rings_in_range(max_rings, num_rings)) return st_set(vso_bad_xlimit, position, status);
  const auto fit = [&] {
    vso_lsqpowder(full_info, max_rings, num_rings, weighted, detector_gain, refine_beam,
                  refine_distance, refine_tilt, distance, x_beam, y_beam, two_thetas,
                  tilt_rotation, tilt_angle, position_error, status);
  };
  fit();
  if (status != st_good_value || !reject_outliers) return;
  if (position_error > 0.0f) {
    vso_ringoutliers(full_info, max_rings, num_rings, distance, x_beam, y_beam, two_thetas,
                     tilt_rotation, tilt_angle, position_error, reject_limit, status);
    fit();
    if (status != st_good_value) return;
  }
  tilt_rotation = vso_wrap_rotation(tilt_rotation);
}
