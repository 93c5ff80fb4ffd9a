// The multiple 1-D fit model: one 1-D model (a Chebyshev background, Gaussian,
// Lorentzian and Voigtian peaks, exponential decays, sinusoids) described by a
// flat parameter list, evaluated over one row at a time.
//
// Description code (MODEL_PARAMETERS_INFO), by decimal digits from the right:
//   2-1 feature number 1..99, 4-3 feature type, 6-5 parameter number within
//   the feature 1..99, 7 always 0, 8 the output unit of the fitted value:
//   0 unchanged, 1 a width (times the X-axis step), 2 a pixel position (to an
//   X-axis value), 5 an angle (times 180/pi), 6 halved.
// Element i of a row covers the pixel coordinates i - 1 to i; positions and
// widths are pixel coordinates along the row, the polynomial is evaluated at
// the X-axis values of the elements, mapped onto its own X range.
#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr int vso_koft_max_parameters = 200;
inline constexpr int vso_koft_max_features = 100;
inline constexpr int vso_koft_max_results = 100;
// The parameter number has two digits, so a polynomial holds at most 99
// coefficients.
inline constexpr int vso_koft_max_polynomial_order = 98;

inline constexpr int vso_koft_gaussian = 2;
inline constexpr int vso_koft_lorentzian = 3;
inline constexpr int vso_koft_voigtian = 4;
inline constexpr int vso_koft_polynomial = 5;
inline constexpr int vso_koft_exp_decay = 13;
inline constexpr int vso_koft_sinusoid = 14;

// The part of the model the model function reads besides the engine's
// arguments: the number of features and the background polynomial.
struct VsoKoftBlock {
  int num_features = 0;
  int polynomial_order = 0;  // coefficients c0..cn
  float polynomial_xmin = 0.0f;
  float polynomial_xmax = 1.0f;
  float x_pixel_size = 1.0f;  // of the data fitted; not used by the evaluation
};

// The model record of the interface, kept for the run.
struct VsoKoftModel {
  int num_features = 0;
  int num_params = 0;
  std::array<float, vso_koft_max_parameters> initial{};  // start values of the row fits
  std::array<float, vso_koft_max_parameters> fitted{};   // working values
  std::array<int, vso_koft_max_parameters> info{};       // description codes
  std::array<std::string, vso_koft_max_parameters> names{};  // 10 characters
  std::array<bool, vso_koft_max_parameters> constraints{};   // TRUE: held fixed
  std::array<float, vso_koft_max_parameters> scales{};       // one optimiser unit
  int num_results = 0;
  std::array<std::string, vso_koft_max_results> result_names{};
  std::array<float, vso_koft_max_results> result_values{};
  bool defined = false;
  int initialisation_row = 1;
  // The features counted as they are appended, and the polynomial.
  VsoKoftBlock block;
};

// What the model function reads besides the engine's arguments: a copy of
// the data block and the X-axis values of the data. One per fit, so that
// independent rows may be fitted at the same time.
struct VsoKoftContext {
  VsoKoftBlock block;
  const float* x_axis = nullptr;
};

// Adds feature `feature` of the parameter list to elements xstrelm..xendelm
// of model_row (the rest untouched). Heights, amplitudes and widths below
// 1e-37 evaluate as 1e-37. Gaussian: P2 exp(-((x - P1)/P3)^2 / 2) within 5
// standard deviations; Lorentzian: P2 / (1 + ((x - P1)/P3)^2) over the whole
// region; Voigtian: the Voigt profile of sigma P3 and half width P4 of height
// P2 at P1; polynomial: c0/2 + sum ck Tk(t), t the X value mapped from
// xmin..xmax onto -1..1 and held there; exponential decay: P2 exp(-(x - P1)
// ln2 / P3); sinusoid: P2 cos(2 pi (x - P1) / P3). Unknown types add nothing.
void vso_1dfeature(float unused_pixel_size, int feature, int unused, const float* parameters,
                   const int* info, int num_params, int xmaxdat, int xstrelm, int xendelm,
                   int polynomial_order, float polynomial_xmin, float polynomial_xmax,
                   const float* x_axis, float* model_row, int& status);

// The model function for ma_modelfit: zeroes the row over the region and adds
// every feature. argument3 is the code array, argument4 a VsoKoftContext.
void vso_funkoft(bool mask_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                 int xstrelm, int ystrelm, int xendelm, int yendelm, void* argument1,
                 void* argument2, void* argument3, void* argument4, int npar,
                 const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                 int& termination, float* model, int& status);

// A fitted value in its output unit (digit 8 of its code), with x0 the
// X-axis value of the fitted row's first element s and step the first axis
// step: width v * step; position x0 + step * (v - s + 0.5); angle v * 180/pi;
// halved v / 2; otherwise v.
float vso_koft_output_value(float value, int code, int xstrelm, float x0, float step);

// Parameter name: prefix, count right-justified in 2, suffix of 4.
std::string vso_koft_name(const std::string& prefix, int count, const std::string& suffix);

// Appends one peak, decay or sinusoid feature (not the polynomial) with its
// start values and scale factors (3 of them, 4 for a Voigtian), its codes,
// names and derived-result names, and counts it in the model's block.
// Refuses (false, model unchanged) when the features or parameters would
// exceed the model's capacity.
bool vso_koft_append_feature(VsoKoftModel& model, int type, const float* values,
                             const float* scales);

// Appends the background polynomial of `order` (0..98) with its coefficients
// and scale factors (the block's polynomial order and range are the
// caller's to set). Refuses as vso_koft_append_feature, and an order beyond
// 98.
bool vso_koft_append_polynomial(VsoKoftModel& model, int order, const float* coefficients,
                                const float* scales);

// A feature that fitted values leave out of the model: its height
// (amplitude) or width (half-life, period) at or below the 1e-37 floor of
// the evaluation, or not a number; a Voigtian's width only once both its
// widths have dropped out (below 1e-10). `feature` is its name ("LOR 1"),
// `what` the quantity ("height", "width", ...).
struct VsoKoftVanished {
  std::string feature;
  const char* what;
};
std::vector<VsoKoftVanished> vso_koft_vanished(const VsoKoftModel& model,
                                               const float* parameters);

// Type of feature `feature` (from its first parameter's code), 0 if none.
int vso_koft_feature_type(const VsoKoftModel& model, int feature);
