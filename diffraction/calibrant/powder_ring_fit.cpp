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

// Fits beam centre, distance, tilt and one angle per ring to the points of the rings.
// vso_fitpowder drives the work: lsq_powder packs the start cones into a flat parameter array, the
// engine calls vso_funpowder for the residuals, and the results are unpacked into the cones. An
// outlier rejection may follow, with a second fit that starts from the first one's result. The
// packing order, five geometry values and then the angles, is shared by the packing, the model
// function and the unpacking, so the three must change together.
constexpr int geometry_parameters = vso_powder_geometry_parameters;

// One optimiser unit of each parameter: the geometry's, then 0.005 rad per
// ring angle.
void powder_scales(int num_rings, float* scales) {
  // In the order of the parameters: 0.5 mm for each centre coordinate, 1 mm for the distance, 0.35
  // rad (about 20 degrees) for the tilt rotation and 0.01 rad for the tilt angle.
  const float geometry[geometry_parameters] = {0.0005f, 0.0005f, 0.001f, 0.35f, 0.01f};
  std::copy(geometry, geometry + geometry_parameters, scales);
  std::fill(scales + geometry_parameters, scales + geometry_parameters + num_rings, 0.005f);
}

}  // namespace

int vso_powder_parameters(const VsoPowderFitControl& c, const VsoRingCones& cones, int num_rings,
                          float* parameters, int* constraints, float* scales) {
  const float geometry[geometry_parameters] = {cones.x_beam, cones.y_beam, cones.distance,
                                               cones.tilt_rotation, cones.tilt_angle};
  // 1 holds a parameter at its start value. The two centre coordinates share one switch, as do the
  // tilt's rotation and angle, so neither pair can be split.
  const int held[geometry_parameters] = {c.refine_beam ? 0 : 1, c.refine_beam ? 0 : 1,
                                         c.refine_distance ? 0 : 1, c.refine_tilt ? 0 : 1,
                                         c.refine_tilt ? 0 : 1};
  std::copy(geometry, geometry + geometry_parameters, parameters);
  std::copy(held, held + geometry_parameters, constraints);
  // Ring r, counted from 0, sits at index 5 + r; with 3 rings the angles fill 5 to 7 and the count
  // returned is 8. The three arrays need room for that many entries.
  std::copy(cones.two_thetas, cones.two_thetas + num_rings, parameters + geometry_parameters);
  std::fill(constraints + geometry_parameters, constraints + geometry_parameters + num_rings, 0);
  powder_scales(num_rings, scales);
  return geometry_parameters + num_rings;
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
  // The smallest of the three keeps the loop inside both the parameters passed and the fixed
  // arrays.
  const int rings = std::min({data.num_rings, npar - geometry_parameters, vso_max_rings});
  for (int r = 0; r < rings; ++r) {
    const double two_theta = p[geometry_parameters + r];
    // The tangent is of use only strictly between 0 and pi/2: at 1.6 rad it is about -34, which
    // would put the ring at a negative radius. A NaN angle fails the comparisons too and so counts
    // as having no cone.
    cones[r] = two_theta > 0.0 && two_theta < 0.5 * 3.14159265358979;
    if (cones[r]) tans[r] = std::tan(two_theta);
  }
  vso_cone_residuals(data, {p[0], p[1], p[2], p[3], p[4]}, tans, cones, xendelm, model);
}

namespace {

// The two engine runs of one fit; `cones` and the error change only when
// they end well.
void lsq_powder(const VsoPowderFitControl& c, const VsoComRings& points, int num_rings,
                VsoRingCones& cones, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_LSQPOWDER V0.8";
  if (st_bad(position, status)) return;
  const VsoRingFitData data{&points, num_rings, c.weighted, c.detector_gain, nullptr};
  const int n = vso_ring_point_count(points, num_rings);
  if (n < 1) {
    io_write("ERROR: There are no coordinates to fit !", status);
    return st_set(vso_other, position, status);
  }

  float parameters[vso_powder_most_parameters] = {};
  int constraints[vso_powder_most_parameters] = {};
  float scales[vso_powder_most_parameters] = {};
  const int npar = vso_powder_parameters(c, cones, num_rings, parameters, constraints, scales);
  double sum = 0.0;
  std::vector<float> residuals;
  vso_ring_fit_runs(c.full_info ? 2 : 0, vso_funpowder, data, n, npar, constraints, scales,
                    parameters, 8, sum, residuals, status);
  // Leaving here keeps the caller's cones and error as they were before this fit, because the
  // engine worked on the local array.
  if (status != st_good_value) return;
  cones.x_beam = parameters[0];
  cones.y_beam = parameters[1];
  cones.distance = parameters[2];
  cones.tilt_rotation = parameters[3];
  cones.tilt_angle = parameters[4];
  std::copy(parameters + geometry_parameters, parameters + npar, cones.two_thetas);
  position_error = vso_ring_position_error(sum, n, npar, data);
}

}  // namespace

void vso_fitpowder(const VsoPowderFitControl& control, VsoComRings& points, int num_rings,
                   VsoRingCones& cones, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_FITPOWDER V0.4";
  if (st_bad(position, status)) return;
  if (num_rings < 0 || num_rings > vso_max_rings) return st_set(vso_bad_xlimit, position, status);
  const VsoPowderFitControl& c = control;
  lsq_powder(c, points, num_rings, cones, position_error, status);
  if (status != st_good_value || !c.reject_outliers) return;
  // The rejection measures distances against this error, so zero would give it no scale.
  if (position_error > 0.0f) {
    vso_reject_ring_outliers(points, num_rings, cones, position_error, c.reject_limit,
                             c.full_info, status);
    // The first fit's cones are the start values here, and position_error is replaced by that of
    // the reduced set of points.
    lsq_powder(c, points, num_rings, cones, position_error, status);
    if (status != st_good_value) return;
  }
  // Reached with rejection switched on even if the step itself was skipped for lack of a positive
  // error.
  cones.tilt_rotation = vso_wrap_rotation(cones.tilt_rotation);
}
