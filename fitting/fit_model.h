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

// The parameter arrays, results and fit controls of one front end; the
// number of features, the background orders and domain are held in
// qolm_vso_lsqinc.
struct VsoFitModel {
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

// What the model function needs beyond its fixed arguments: the model's
// feature count, background orders and domain (kept by the front ends), and
// the pixel sizes and axis values of the fitted data (set by the driver).
struct VsoLsqInc {
  int number_features = 0;
  int x_order = 0;
  int y_order = 0;
  float x_min_poly = 0.0f;
  float y_min_poly = 0.0f;
  float x_max_poly = 1.0f;
  float y_max_poly = 1.0f;
  float x_pixel_size = 1.0e-4f;  // metres
  float y_pixel_size = 1.0e-4f;
  const float* x_axis = nullptr;
  const float* y_axis = nullptr;
};
extern VsoLsqInc qolm_vso_lsqinc;

// Copies the model's fields (features, orders, domain) of a block.
void vso_copy_model_shape(const VsoLsqInc& from, VsoLsqInc& to);

// The model_function of the 2-D fit: the model over the region is the sum of
// features 1..number_features of qolm_vso_lsqinc. argument1 and argument4
// point to the parameter capacity, argument2 to total_params, argument3 to
// the description codes. Elements outside the region are not touched.
void vso_funvenso(bool mask_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                  int xstrelm, int ystrelm, int xendelm, int yendelm, void* argument1,
                  void* argument2, void* argument3, void* argument4, int npar,
                  const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                  int& termination, float* model, int& status);

// While a fit runs, vso_funvenso keeps each feature's values from one call
// to the next and re-evaluates only the features whose parameters moved,
// giving the same numbers as a whole evaluation. A fit opens the keeping
// with this guard; without one every call evaluates the whole model.
class VsoFeatureCache {
 public:
  VsoFeatureCache();
  ~VsoFeatureCache();
  VsoFeatureCache(const VsoFeatureCache&) = delete;
  VsoFeatureCache& operator=(const VsoFeatureCache&) = delete;
};

// Adds one feature to the model array over the region. Chebyshev orders of
// 40 or more: 110009 (X), 110010 (Y); a row-line order outside -100..100:
// 110005. Gaussian widths and heights are raised to at least 1.0E-37.
void vso_feature(float x_pixel_size, float y_pixel_size, int feature, int max_parameters,
                 const float* values, const int* descriptions, int num_parameters, int xmaxdat,
                 int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, int x_order,
                 int y_order, float x_min_poly, float y_min_poly, float x_max_poly,
                 float y_max_poly, const float* x_axis, const float* y_axis, float* model,
                 int& status);

// The type and the 1-based index of parameter 1 of a feature, both 0 when it
// has none. Capacity below 1: 110001; num_parameters outside 1..capacity:
// 110005.
void vso_funtype(int max_parameters, const int* descriptions, int num_parameters, int feature,
                 int& type, int& index, int& status);

// Adds the row-line's peaks: for order n the peak at angular offset
// s = n * spacing + offset, a = -s cos(rotation), b = beta0 - s sin(rotation)
// (beta0 = atan(d / D) the elevation of the row-line centre), and its mirror
// at a = +s cos(rotation) with intensity * ratio. intensities is indexed
// -max_order..max_order (intensities[n + max_order]).
void vso_rowline(float x_pixel_size, float y_pixel_size, int xmaxdat, int ymaxdat, int xstrelm,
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

// Decimal digit n (from the right) of a code, as the model reads it.
int vso_code_digits(int code, int low_digit, int count);
