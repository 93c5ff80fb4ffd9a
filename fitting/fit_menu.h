// What the keyboard fit sub-menu keeps for the run: its model, results, fit
// controls, the geometry working copy and the settings of the powder tools.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "fitting/fit_model.h"

struct VsoFitMenuState {
  VsoFitModel model;
  std::array<float, vso_max_parameters> parameter_errors{};  // nothing fills them
  bool model_defined = false;
  bool results_defined = false;
  std::vector<std::string> results;
  bool poisson = false;
  bool maximum_likelihood = false;
  bool reverse_order = false;
  int continuation = 1;
  // Beam centre X, Y (pixels), distance, wavelength (metres), tilt-plane
  // rotation, tilt angle, detector rotation (radians).
  std::array<float, 7> geometry = {1000.0f, 1000.0f, 0.315f, 1.488e-10f, 0.0f, 0.0f, 0.0f};
  bool polarisation = true;
  float polarisation_factor = 0.99f;
  int lorentz_type = 1;
  float detector_gain = 1.0f;
  int azimuth_bins = 0;
  int radial_bins = 0;
};
