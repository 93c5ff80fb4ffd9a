// What the keyboard fit sub-menu keeps for the run: its model, results, fit
// controls, the geometry working copy and the settings of the powder tools.
#pragma once

#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "fitting/fit_driver.h"
#include "fitting/fit_model.h"

// Beam centre 1000, 1000; 0.315 m; 1.488 Angstrom; no tilt or rotation.
inline VsoGeometry vso_fit_geometry_defaults() {
  VsoGeometry g;
  g.x_beam = 1000.0f;
  g.y_beam = 1000.0f;
  g.distance = 0.315f;
  g.wavelength = 1.488e-10f;
  return g;
}

struct VsoFitMenuState {
  VsoFitModel model;
  bool model_defined = false;
  VsoFitResults results;
  bool poisson = false;
  bool maximum_likelihood = false;
  bool reverse_order = false;
  int continuation = 1;
  // The geometry working copy, from the keys where they hold it.
  VsoGeometry geometry = vso_fit_geometry_defaults();
  bool polarisation = true;
  float polarisation_factor = 0.99f;
  int lorentz_type = 1;
  float detector_gain = 1.0f;
  int azimuth_bins = 0;
  int radial_bins = 0;
};
