// The 2-D fit model: a flat list of parameters, each with a value, a packed
// description code, a name, a constraint flag and a scale factor, that
// describes an image as a sum of features (a Chebyshev background, 2-D
// Gaussians, polar and twin polar Gaussians about a symmetry centre and a
// row-line of polar peaks), and the routines that turn it into a model image.
//
// Description code (MODEL_PARAMETERS_INFO), by decimal digits from the right:
//   digits 2-1 feature number 1..99, 4-3 feature type, 6-5 parameter number
//   within the feature 1..99, 7 the constraint digit (ignored here), 8 an
//   output-unit digit (ignored here):
//   code = parameter * 10000 + type * 100 + feature (+ 1000000 constrained).
// Types: 20 Chebyshev background, 6 2-D Gaussian, 7 polar Gaussian with its
// own symmetry centre, 8 polar Gaussian on the shared centre, 10 and 11 the
// twin forms of 7 and 8, 50 row-line. A type 8 or 11 feature uses the
// symmetry centre of the last type 7, 10 or 50 feature before it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "maths/least_squares.h"

inline constexpr int vso_max_parameters = 200;
inline constexpr int vso_max_results = 100;

inline constexpr int vso_type_gaussian = 6;
inline constexpr int vso_type_polar = 7;
inline constexpr int vso_type_polar_shared = 8;
inline constexpr int vso_type_twin = 10;
inline constexpr int vso_type_twin_shared = 11;
inline constexpr int vso_type_chebyshev = 20;
inline constexpr int vso_type_rowline = 50;

// Highest row-line order either side of zero.
inline constexpr int vso_max_rowline_order = 100;

// The least height and widths a 2-D Gaussian is evaluated with: a value
// at or below it leaves the peak out of the model.
inline constexpr float vso_least_gaussian = 1.0e-37f;

// The model's shape: the number of features, the Chebyshev background's
// orders and the rectangle (data coordinates) it maps onto -1..1.
struct VsoFitShape {
  int number_features = 0;
  int x_order = 0;
  int y_order = 0;
  float x_min_poly = 0.0f;
  float y_min_poly = 0.0f;
  float x_max_poly = 1.0f;
  float y_max_poly = 1.0f;
};

// One front end's model: its shape, the parameter arrays, results and fit
// controls.
struct VsoFitModel {
  VsoFitShape shape;
  int total_params = 0;
  int number_results = 0;
  std::array<float, vso_max_parameters> values{};
  std::array<int, vso_max_parameters> descriptions{};
  std::array<bool, vso_max_parameters> constraints{};  // TRUE: held fixed
  std::array<float, vso_max_parameters> scales{};      // one optimiser unit
  std::array<std::string, vso_max_parameters> names{};  // 10 characters
  std::array<float, vso_max_results> result_values{};
  std::array<float, vso_max_results> result_errors{};
  std::array<std::string, vso_max_results> result_names{};
  // Fit controls kept with the model.
  bool apply_weights = false;
  float accuracy = 1.1f;
  float iters_per_param = 11.5f;
  bool model_evolve = true;
  int display_frequency = 10;
  bool fast_display = false;
  int halt_criterion = 0;
  float halt_value = 0.0f;
};

class VsoFeatureCache;

// What the model function reads through the engine's first caller
// argument: the model's shape and codes, the geometry the row-line needs
// (pixel sizes and distance, metres), the axis values of the fitted data
// and, while a fit runs, the cache of its features.
struct VsoFitEvaluation {
  const VsoFitShape* shape = nullptr;
  const int* descriptions = nullptr;
  float x_pixel_size = 1.0e-4f;
  float y_pixel_size = 1.0e-4f;
  float distance = 0.315f;
  const float* x_axis = nullptr;
  const float* y_axis = nullptr;
  VsoFeatureCache* cache = nullptr;
};

// The evaluation of `model` on the data's axes with the geometry.
VsoFitEvaluation vso_fit_evaluation(const VsoFitModel& model, const VsoGeometry& geometry,
                                    const float* x_axis, const float* y_axis,
                                    VsoFeatureCache* cache = nullptr);

// The model_function of the 2-D fit: the model over the region is the sum of
// the features of the VsoFitEvaluation that argument1 points to, at the
// parameter values the engine passes; argument2..4 are not used. Elements
// outside the region are not touched.
void vso_funvenso(bool mask_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                  int xstrelm, int ystrelm, int xendelm, int yendelm, void* argument1,
                  void* argument2, void* argument3, void* argument4, int npar,
                  const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                  int& termination, float* model, int& status);

// The boxes of the model array the last call of vso_funvenso wrote (the
// whole region when it kept no features), for the engine's tiled road.
void vso_funvenso_written(void* argument1, std::vector<ma_model_box>& boxes);

// The boxes a change of parameter `parameter` reaches, from the kept tiles
// of its feature; false without kept features.
bool vso_funvenso_reach(void* argument1, int parameter, std::vector<ma_model_box>& boxes);

// Adds one feature of the model at its values to the model array over the
// region; the row-line takes the pixel sizes and the distance of the
// geometry. A shared-centre feature takes the centre the features before it
// leave, as in the fit's own evaluation. Chebyshev orders of 40 or more: 110009 (X), 110010 (Y); a
// row-line order outside -100..100: 110005. Gaussian widths and heights are
// raised to at least vso_least_gaussian.
void vso_feature(const VsoGeometry& geometry, int feature, const VsoFitModel& model,
                 int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, float* model_array, int& status);

// The type and the 1-based index of parameter 1 of a feature, both 0 when it
// has none. Capacity below 1: 110001; num_parameters outside 1..capacity:
// 110005.
void vso_funtype(int max_parameters, const int* descriptions, int num_parameters, int feature,
                 int& type, int& index, int& status);

// Adds the row-line's peaks: for order n the peak at angular offset
// s = n * spacing + offset, a = -s cos(rotation), b = beta0 - s sin(rotation)
// (beta0 = atan(d / D) the elevation of the row-line centre), and its mirror
// at a = +s cos(rotation) with intensity * ratio. intensities is indexed
// -max_order..max_order (intensities[n + max_order]). The pixel sizes and
// the distance D are the geometry's.
void vso_rowline(const VsoGeometry& geometry, int xmaxdat, int ymaxdat, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, int mode, int max_order, int lowest,
                 int highest, float x_centre, float y_centre, float x_rowline, float y_rowline,
                 float rotation, float spacing, float offset, float ratio, float sigma_radial,
                 float sigma_angular, const float* intensities, const float* x_axis,
                 const float* y_axis, float* model, int& status);

// Detector position of a direction: Ta = D tan a, Tb = D tan b / cos a,
// X = cx + (ux Tb - uy Ta) / px, Y = cy + (uy Tb + ux Ta) / py. Distance or
// X pixel size not above 0: 110021; Y pixel size, or |a|, |b| above pi/2:
// 110022.
void vso_cal_projection(float distance, float x_pixel_size, float y_pixel_size, float x_centre,
                        float y_centre, float ux, float uy, float a, float b, float& x,
                        float& y, int& status);

// The part inside the region of the integral of one polar Gaussian, summed
// from a work array (xmaxdat by ymaxdat) set to 0 over the region.
void vso_pgauint(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, float height, float x_peak,
                 float y_peak, float x_centre, float y_centre, float sigma_radial,
                 float sigma_angular, float* work, float& integral, int& status);
