// The graphical entry of a 2-D fit model: the features sketched on the
// displayed data become the parameter list, codes, names, scale factors and
// result names of the model.
#pragma once

#include <array>
#include <vector>

#include "fitting/fit_model.h"
#include "services/data_set.h"

// Capacities of the sketch.
inline constexpr int vso_sketch_coefficients = 40;  // per direction
inline constexpr int vso_sketch_peaks = 20;
// Row-line orders stay where the model evaluates them, and one feature's
// parameters (12 plus one per order) within the two-digit parameter number.
inline constexpr int vso_sketch_max_order = vso_max_rowline_order;
inline constexpr int vso_rowline_max_orders = 99 - 12;

// Peak kinds of the sketch.
inline constexpr int vso_sketch_gaussian = 1;
inline constexpr int vso_sketch_polar = 3;
inline constexpr int vso_sketch_twin = 4;

// A row-line's start values: orders, centre (data coordinates), rotation,
// spacing and zero-order distance (radians), reflected-to-primary ratio,
// radial width (as entered) and angular width (radians); intensities by
// order, intensities[k + vso_sketch_max_order].
struct VsoRowLine {
  int lowest = -10, highest = 10;
  float x_centre = 0.0f, y_centre = 0.0f;
  float rotation = 0.0f, spacing = 0.0f, zero_distance = 0.0f, ratio = 1.0f;
  float sigma_radial = 2.5f, sigma_angular = 0.0f;
  std::array<float, 2 * vso_sketch_max_order + 1> intensities{};
};

// The features as measured by the clicks: widths are half widths at half
// maximum, angles radians from +X towards +Y. Coefficients c(j, i) of Y
// order j and X order i at [j + vso_sketch_coefficients * i].
struct VsoModelSketch {
  bool polynomial = false;
  int x_order = 0, y_order = 0;
  float x_min = 0.0f, y_min = 0.0f, x_max = 1.0f, y_max = 1.0f;
  std::vector<float> coefficients =
      std::vector<float>(vso_sketch_coefficients * vso_sketch_coefficients, 0.0f);
  float x_symmetry = 0.0f, y_symmetry = 0.0f;
  int num_peaks = 0;
  std::array<int, vso_sketch_peaks> kind{};
  std::array<float, vso_sketch_peaks> x_centre{}, y_centre{}, intensity{}, angle{}, width1{},
      width2{}, twin_intensity{};
  bool rowline_defined = false;
  VsoRowLine rowline;
};

// With `gui` false called from the keyboard sub-menu. `entered` tells that
// a model of at least one parameter was entered: the model is replaced
// and the data minus the model is left in
// `work` over the defined data. Otherwise (an escape, no feature) neither
// the model nor `work` is changed. x_beam, y_beam: the default symmetry
// centre. Bad region: 110005 (X), 110006 (Y).
void vso_gui_parameters(bool gui, float x_beam, float y_beam, VsoDataSet& current,
                        VsoFitModel& model, float* work, bool& entered,
                        int& status);

// The help text of the 2-D fitting interface: in a message window from the
// interface, else paged on the terminal.
void vso_gui_2dfithelp(bool gui, int& status);

// The "PEAK TYPE:" menu on the displayed data: features are measured in
// `residual` (xmaxdat by ymaxdat, the data on entry) and subtracted from it
// as they are defined. The sketch is emptied on entry but for the row-line
// intensities and the symmetry centre.
void vso_inputmodel(VsoDataSet& current, float* residual, VsoModelSketch& sketch, int& status);

// Prompts for a row-line's start values, converts them to the model's
// angular units with the experimental geometry, measures each order's
// intensity in `residual` where the model places its peak (or asks for it
// when the peak lies outside the data) and subtracts the row-line from
// `residual`. The symmetry centre becomes the beam centre.
void vso_inputrowline(VsoDataSet& current, float* residual, float& x_symmetry,
                      float& y_symmetry, VsoRowLine& rowline, int& status);

// The feature and parameter lists of the model from a sketch, at most
// max_parameters parameters and max_results results; a feature that does
// not fit is left out with a warning line.
void vso_sketch_to_model(const VsoModelSketch& sketch, int max_parameters, int max_results,
                         VsoFitModel& model, int& status);
