// The evaluation of the 2-D fit model behind vso_funvenso and vso_feature.
//
// A feature is a short list of primitives, each added by one maths routine:
// a rotated Gaussian, a polar Gaussian or a Chebyshev surface. The model
// function evaluates each primitive into a tile of its own (the box of its
// cut-off, the whole region for the surface) and forms every model element
// as the sum, in feature order, of the tiles that cover it. Rows and
// primitives are spread over cores with the row-block helper; no result
// depends on the number of threads.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "fitting/fit_model.h"

// The parameters of one feature by parameter number (p[1..99]).
struct VsoFeatureValues {
  int type = 0;
  bool has_first = false;
  int highest = 0;
  std::array<float, 100> p{};
};

enum class VsoPrimitiveKind { gaussian, polar, chebyshev };

struct VsoPrimitive {
  VsoPrimitiveKind kind = VsoPrimitiveKind::gaussian;
  // gaussian: height, x, y, sigma1, sigma2, angle;
  // polar: height, peak x, peak y, centre x, centre y, sigma r, sigma a.
  std::array<float, 7> v{};
  int mode = 1;
  int kx = 0, ky = 0;
  float xmin = 0.0f, ymin = 0.0f, xmax = 1.0f, ymax = 1.0f;
  std::vector<float> coefficients;  // 40 x 40, first index the Y order
  // The tile: elements x0..x1 by y0..y1 of the target; empty when x1 < x0.
  int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
  std::vector<float> tile;
  // A surface first in the order may be evaluated straight into the model
  // (0 + v is v): it then has its box but no tile.
  bool direct = false;
};

// An array with its dimensions, the region worked on and the axis values.
struct VsoTarget {
  int xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm;
  const float* x_axis;
  const float* y_axis;
};

VsoPrimitive vso_gaussian_primitive(float height, float x, float y, float sigma1, float sigma2,
                                    float angle);
VsoPrimitive vso_polar_primitive(float height, float x_peak, float y_peak, float x_centre,
                                 float y_centre, float sigma_radial, float sigma_angular);
VsoPrimitive vso_chebyshev_primitive(int kx, int ky, float xmin, float ymin, float xmax,
                                     float ymax);

// Gathers the parameters of one feature from the flat list.
void vso_feature_values(int feature, const float* values, const int* descriptions,
                        int num_parameters, VsoFeatureValues& f);

// The shared symmetry centre a model's first feature comes in with.
inline constexpr std::array<float, 2> vso_first_centre = {0.0f, 0.0f};

// The shared symmetry centre after feature f: its own centre for a polar,
// a twin or a row-line feature, else the one it came in with.
void vso_centre_after(const VsoFeatureValues& f, float& x_centre, float& y_centre);

// The primitives of one feature; the shared symmetry centre comes in and
// goes out (a centre-defining feature sets it). Errors as vso_feature.
void vso_feature_primitives(const VsoFeatureValues& f, float x_pixel_size, float y_pixel_size,
                            int x_order, int y_order, float x_min_poly, float y_min_poly,
                            float x_max_poly, float y_max_poly, float distance, float& x_centre,
                            float& y_centre, std::vector<VsoPrimitive>& out, int& status);

// Adds a primitive straight into the region of an array.
void vso_add_primitive(const VsoPrimitive& primitive, const VsoTarget& target, float* array,
                       int& status);

// Keeps, for the length of one fit, the tiles of every feature at the
// values of the last whole evaluation (the base) and those of the few
// features that differed from it in the last call, so that a call in which
// only they moved re-evaluates them and re-sums only the elements their old
// and new tiles cover. Every element is always the same ordered sum of the
// same tile values, so the numbers are those of a whole evaluation. A call
// on another array or region is evaluated whole and leaves what is kept.
class VsoFeatureCache {
 public:
  VsoFeatureCache();
  ~VsoFeatureCache();
  VsoFeatureCache(const VsoFeatureCache&) = delete;
  VsoFeatureCache& operator=(const VsoFeatureCache&) = delete;
  // The boxes of the target the last evaluation wrote.
  const std::vector<ma_model_box>& written() const;
  // The boxes a change of feature `feature` (1-based) reaches at the base
  // values, the features sharing a centre it defines included; false when
  // there is no base to tell.
  bool reach(int feature, std::vector<ma_model_box>& boxes) const;
  // Evaluations since the cache was made: whole ones and those of a few
  // features.
  struct Counts {
    int whole = 0;
    int single = 0;
  };
  Counts counts() const;

  struct Kept;
  Kept& kept() { return *kept_; }

 private:
  std::unique_ptr<Kept> kept_;
};

// The whole model of the features over the target's region (set, not
// added), through the cache when one is given. x_centre, y_centre: the
// shared symmetry centre before the first feature.
void vso_evaluate_features(const std::vector<VsoFeatureValues>& features, const VsoFitShape& shape,
                           float x_pixel_size, float y_pixel_size, float distance,
                           float x_centre, float y_centre, const VsoTarget& target, float* model,
                           VsoFeatureCache* cache, int& status);
