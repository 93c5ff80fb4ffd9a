/*
 * Turns the fit's flat parameter list into model images. Each parameter has a description code
 * giving its feature, its number within that feature and the feature type; the values are gathered
 * per feature, turned into primitives (peaks or a polynomial surface) and added to an array over a
 * 1-based, inclusive region. Feature order matters, because some types set a symmetry centre that
 * later ones share. vso_feature draws a single feature, while vso_funvenso evaluates them all for
 * the fitting routine, which can also ask which boxes were written or depend on a parameter.
 */
#include "fitting/fit_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/feature_tiles.h"
#include "fitting/fitting_kept.h"
#include "fitting/parameter_codes.h"
#include "maths/peaks_2d.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "services/status.h"

namespace {

// Polynomial orders out of range are reported with the codes for the X and Y limits, so the status
// alone does not tell the two kinds of fault apart.
constexpr int bad_xorder = vso_bad_xlimit;
constexpr int bad_yorder = vso_bad_ylimit;

constexpr float cutoff = 4.0f;
constexpr int mode = 1;
constexpr float least = vso_least_gaussian;
// Serves both as the bound on the orders, which may run from 0 to 39, and as the stride of the
// coefficient table. The two uses must stay equal or coefficients would land in the wrong place.
constexpr int chebyshev_capacity = 40;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Needed because the row-line orders
// are held as floats among the fit parameters.
int nint(float v) { return static_cast<int>(std::lround(v)); }

// The row-line's peak primitives, peaks then mirrors, from its twelve
// settings and the intensities by order.
void rowline_primitives(float x_pixel_size, float y_pixel_size, float distance, int lowest,
                        int highest, float x_centre, float y_centre, float x_rowline,
                        float y_rowline, float rotation, float spacing, float offset, float ratio,
                        float sigma_radial, float sigma_angular, const float* intensities,
                        int max_order, std::vector<VsoPrimitive>& out, int& status) {
  // Each offset is scaled by its own pixel size, so directions are right for non-square pixels and
  // d is in the same unit as distance.
  const float dx = (x_rowline - x_centre) * x_pixel_size;
  const float dy = (y_rowline - y_centre) * y_pixel_size;
  const float d = std::sqrt(dx * dx + dy * dy);
  // A centre on the symmetry centre has no direction: take +X.
  const float ux = d > 0.0f ? dx / d : 1.0f, uy = d > 0.0f ? dy / d : 0.0f;
  // Angle between the beam and the row-line centre: d equal to distance gives about 0.785 radians.
  // A distance of zero avoids the division here and is then refused by vso_cal_projection at the
  // first peak.
  const float beta0 = distance > 0.0f ? std::atan(d / distance) : 0.0f;
  const float c = std::cos(rotation), s_rot = std::sin(rotation);
  // The second pass differs in the sign of a and in the height, which reflects the peaks in the
  // line from the symmetry centre to the row-line centre. If lowest exceeds highest, neither pass
  // adds anything.
  for (int mirror = 0; mirror < 2; ++mirror) {
    for (int n = lowest; n <= highest; ++n) {
      // Angular position along the row: spacing 0.02 and offset 0.001 put order 3 at 0.061 and
      // order -3 at -0.059, so the offset shifts the row instead of stretching it.
      const float s = static_cast<float>(n) * spacing + offset;
      const float a = mirror == 0 ? -s * c : s * c;
      const float b = beta0 - s * s_rot;
      float x = 0.0f, y = 0.0f;
      vso_cal_projection(distance, x_pixel_size, y_pixel_size, x_centre, y_centre, ux, uy, a, b,
                         x, y, status);
      if (status != st_good_value) return;
      // The array is centred on order 0: with max_order 5, order -5 is element 0 and order 5 is
      // element 10.
      float height = intensities[n + max_order];
      if (mirror == 1) height *= ratio;
      out.push_back(vso_polar_primitive(height, x, y, x_centre, y_centre, sigma_radial,
                                        sigma_angular));
    }
  }
}

}  // namespace

// Collects one feature's values into f.p by parameter number, whatever their order in the list; if
// a number occurs twice, the later value wins. The type is read from parameter 1 alone, so a
// feature without one keeps type 0 and draws nothing. Numbers must be valid indexes of f.p.
void vso_feature_values(int feature, const float* values, const int* descriptions,
                        int num_parameters, VsoFeatureValues& f) {
  // Everything is reset because callers reuse one object for several features; numbers the feature
  // lacks then read as 0 and not as the previous feature's values.
  f.type = 0;
  f.has_first = false;
  f.highest = 0;
  std::fill(f.p.begin(), f.p.end(), 0.0f);
  for (int i = 0; i < num_parameters; ++i) {
    if (vso_code_feature(descriptions[i]) != feature) continue;
    const int number = vso_code_parameter(descriptions[i]);
    f.p[static_cast<std::size_t>(number)] = values[i];
    f.highest = std::max(f.highest, number);
    if (number == 1) {
      f.type = vso_code_type(descriptions[i]);
      f.has_first = true;
    }
  }
}

// Appends the primitives of one feature to out without clearing it. x_centre and y_centre go both
// ways: the polar, twin and row-line types replace them with their own centre, while the shared
// types use what the caller passes in.
void vso_feature_primitives(const VsoFeatureValues& f, float x_pixel_size, float y_pixel_size,
                            int x_order, int y_order, float x_min_poly, float y_min_poly,
                            float x_max_poly, float y_max_poly, float distance, float& x_centre,
                            float& y_centre, std::vector<VsoPrimitive>& out, int& status) {
  static constexpr const char* position = "Subroutine VSO_FEATURE V0.6";
  const auto& p = f.p;
  switch (f.type) {
    case vso_type_gaussian:
      // The height and both widths are raised to the least allowed value for drawing only, so a
      // trial step of the fit to zero or below still gives a usable peak while the parameter keeps
      // its value.
      out.push_back(vso_gaussian_primitive(std::max(p[3], least), p[1], p[2],
                                           std::max(p[4], least), std::max(p[5], least), p[6]));
      break;
    case vso_type_polar:
      x_centre = p[1];
      y_centre = p[2];
      out.push_back(vso_polar_primitive(p[5], p[3], p[4], x_centre, y_centre, p[6], p[7]));
      break;
    case vso_type_polar_shared:
      // Without a centre of its own the feature's numbering starts two lower: the peak position is
      // parameters 1 and 2, where the type with a centre has 3 and 4.
      out.push_back(vso_polar_primitive(p[3], p[1], p[2], x_centre, y_centre, p[4], p[5]));
      break;
    case vso_type_twin:
      x_centre = p[1];
      y_centre = p[2];
      out.push_back(vso_polar_primitive(p[5], p[3], p[4], x_centre, y_centre, p[6], p[7]));
      // The twin lies opposite the peak through the centre: centre 1000 and peak 1200 put it at
      // 800. It has its own height and shares both widths.
      out.push_back(vso_polar_primitive(p[8], 2.0f * x_centre - p[3], 2.0f * y_centre - p[4],
                                        x_centre, y_centre, p[6], p[7]));
      break;
    case vso_type_twin_shared:
      out.push_back(vso_polar_primitive(p[3], p[1], p[2], x_centre, y_centre, p[4], p[5]));
      out.push_back(vso_polar_primitive(p[6], 2.0f * x_centre - p[1], 2.0f * y_centre - p[2],
                                        x_centre, y_centre, p[4], p[5]));
      break;
    case vso_type_chebyshev: {
      if (x_order >= chebyshev_capacity || x_order < 0) return st_set(bad_xorder, position, status);
      if (y_order >= chebyshev_capacity || y_order < 0) return st_set(bad_yorder, position, status);
      VsoPrimitive c = vso_chebyshev_primitive(x_order, y_order, x_min_poly, y_min_poly,
                                               x_max_poly, y_max_poly);
      // Parameters run with the X order fastest, the table with the Y order fastest. For x_order 2
      // and y_order 1, parameter 2 (i 1, j 0) goes to element 40 and parameter 4 (i 0, j 1) to
      // element 1. Coefficients beyond the end of p become 0.
      int k = 1;
      for (int j = 0; j <= y_order; ++j)
        for (int i = 0; i <= x_order; ++i, ++k)
          c.coefficients[static_cast<std::size_t>(j + chebyshev_capacity * i)] =
              k < static_cast<int>(p.size()) ? p[static_cast<std::size_t>(k)] : 0.0f;
      out.push_back(std::move(c));
      break;
    }
    case vso_type_rowline: {
      const int lowest = nint(p[1]), highest = nint(p[2]);
      // Checking the two outer ends is enough, since n runs from lowest to highest and so stays
      // inside the intensity array. The centre is taken over after this check, so refused orders
      // leave the shared centre as it was.
      if (lowest < -vso_max_rowline_order || highest > vso_max_rowline_order)
        return st_set(vso_bad_xregion, position, status);
      x_centre = p[3];
      y_centre = p[4];
      std::array<float, 2 * vso_max_rowline_order + 1> intensities{};
      for (int n = lowest; n <= highest; ++n) {
        // Heights start at parameter 13 with the lowest order: for orders -2 to 2, order -2 is
        // parameter 13 and order 0 is 15. Parameter 99 is the last one, so orders past it keep the
        // initial height of 0.
        const int number = 13 + n - lowest;
        if (number <= 99) intensities[static_cast<std::size_t>(n + vso_max_rowline_order)] = p[static_cast<std::size_t>(number)];
      }
      rowline_primitives(x_pixel_size, y_pixel_size, distance, lowest, highest, x_centre,
                         y_centre, p[5], p[6], p[7], p[8], p[9], p[10], std::max(p[11], 0.0f),
                         std::max(p[12], 0.0f), intensities.data(), vso_max_rowline_order, out,
                         status);
      break;
    }
    default:
      break;
  }
}

// Adds one feature to model_array, so the caller has to clear the region before the first one. The
// parameter values come from the model itself, unlike in vso_funvenso, which gets trial values
// from the fit.
void vso_feature(const VsoGeometry& geometry, int feature, const VsoFitModel& model,
                 int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, float* model_array, int& status) {
  static constexpr const char* position = "Subroutine VSO_FEATURE V0.6";
  if (st_bad(position, status)) return;
  const int num_parameters = model.total_params;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (num_parameters < 0 || num_parameters > vso_max_parameters || xstrelm < 1 ||
      xendelm < xstrelm || xendelm > xmaxdat)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);
  // The shared centre this feature comes in with, as the features before
  // it leave it in the fit's own evaluation.
  VsoFeatureValues f;
  float x_centre = vso_first_centre[0], y_centre = vso_first_centre[1];
  // Feature 1 skips this loop and starts from vso_first_centre. For a later one the features
  // before it are read only for their effect on the centre; they are not drawn.
  for (int before = 1; before < feature; ++before) {
    vso_feature_values(before, model.values.data(), model.descriptions.data(), num_parameters, f);
    vso_centre_after(f, x_centre, y_centre);
  }
  vso_feature_values(feature, model.values.data(), model.descriptions.data(), num_parameters, f);
  std::vector<VsoPrimitive> primitives;
  const VsoFitShape& s = model.shape;
  vso_feature_primitives(f, geometry.x_pixel_size, geometry.y_pixel_size, s.x_order, s.y_order,
                         s.x_min_poly, s.y_min_poly, s.x_max_poly, s.y_max_poly,
                         geometry.distance, x_centre, y_centre, primitives, status);
  const VsoTarget target{xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis};
  for (const VsoPrimitive& primitive : primitives)
    vso_add_primitive(primitive, target, model_array, status);
}

// Finds the feature's first parameter and returns its type and position. Both are 0 if the feature
// is not in the list, and keep the caller's values if the arguments are refused.
void vso_funtype(int max_parameters, const int* descriptions, int num_parameters, int feature,
                 int& type, int& index, int& status) {
  static constexpr const char* position = "Subroutine VSO_FUNTYPE V0.2";
  if (st_bad(position, status)) return;
  if (max_parameters < 1) return st_set(vso_bad_xdim, position, status);
  if (num_parameters < 1 || num_parameters > max_parameters)
    return st_set(vso_bad_xregion, position, status);
  type = 0;
  index = 0;
  for (int i = 0; i < num_parameters; ++i) {
    if (vso_code_feature(descriptions[i]) == feature &&
        vso_code_parameter(descriptions[i]) == 1) {
      type = vso_code_type(descriptions[i]);
      // Counted from 1, so that 0 can mean not found: descriptions[4] gives 5.
      index = i + 1;
      return;
    }
  }
}

// Draws a row-line from explicit settings in place of a model's parameters. The intensities are
// indexed by order plus max_order, so element 0 belongs to order -max_order even when lowest is
// higher.
void vso_rowline(const VsoGeometry& geometry, int xmaxdat, int ymaxdat, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, int mode_in, int max_order, int lowest,
                 int highest, float x_centre, float y_centre, float x_rowline, float y_rowline,
                 float rotation, float spacing, float offset, float ratio, float sigma_radial,
                 float sigma_angular, const float* intensities, const float* x_axis,
                 const float* y_axis, float* model, int& status) {
  static constexpr const char* position = "Subroutine VSO_ROWLINE V0.3";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || max_order < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat || lowest < -max_order ||
      highest > max_order || lowest > max_order || highest < -max_order)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);
  // Orders that are in range but reversed, such as 3 to 1, get a code of their own.
  if (highest < lowest) return st_set(vso_bad_xrelation, position, status);
  std::vector<VsoPrimitive> primitives;
  rowline_primitives(geometry.x_pixel_size, geometry.y_pixel_size, geometry.distance, lowest,
                     highest, x_centre, y_centre,
                     x_rowline, y_rowline, rotation, spacing, offset, ratio, sigma_radial,
                     sigma_angular, intensities, max_order, primitives, status);
  // All peaks are projected before any is drawn, so a failed projection leaves the model array
  // untouched.
  if (status != st_good_value) return;
  const VsoTarget target{xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis};
  for (VsoPrimitive& primitive : primitives) {
    primitive.mode = mode_in;
    vso_add_primitive(primitive, target, model, status);
  }
}

// Converts two angles into a pixel position: b is measured along the unit direction ux, uy from
// the centre and a across it. With a 0, tan b 0.1, distance 0.3 and pixels of 0.0001, the point
// lies 300 pixels from the centre along that direction.
void vso_cal_projection(float distance, float x_pixel_size, float y_pixel_size, float x_centre,
                        float y_centre, float ux, float uy, float a, float b, float& x,
                        float& y, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAL_PROJECTION V0.1";
  if (st_bad(position, status)) return;
  constexpr float half_pi = 1.5707963f;
  // Written as negated comparisons so that NaN is refused too; a plain test for values of zero or
  // less would let it through.
  if (!(distance > 0.0f) || !(x_pixel_size > 0.0f)) return st_set(vso_bad_xreal, position, status);
  if (!(y_pixel_size > 0.0f) || !(std::fabs(a) <= half_pi) || !(std::fabs(b) <= half_pi))
    return st_set(vso_bad_yreal, position, status);
  const float ta = distance * std::tan(a);
  // The division by cos(a) accounts for the longer path to the detector plane once the ray is
  // turned by a. The two distances are then rotated into X and Y and scaled by each pixel size.
  const float tb = distance * std::tan(b) / std::cos(a);
  x = x_centre + (ux * tb - uy * ta) / x_pixel_size;
  y = y_centre + (uy * tb + ux * ta) / y_pixel_size;
}

// Integrates a polar Gaussian by drawing it into work and summing the region. The result is a
// plain sum of pixel values, not scaled by pixel area, and the earlier contents of work in the
// region are lost.
void vso_pgauint(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* x_axis, const float* y_axis, float height, float x_peak,
                 float y_peak, float x_centre, float y_centre, float sigma_radial,
                 float sigma_angular, float* work, float& integral, int& status) {
  static constexpr const char* position = "Subroutine VSO_PGAUINT V0.2";
  if (st_bad(position, status)) return;
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm)
    return st_set(vso_bad_yregion, position, status);
  ma_rvalue(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, 0.0f, work, status);
  ma_2dpolargau(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis, height,
                x_peak, y_peak, x_centre, y_centre, sigma_radial, sigma_angular, cutoff, mode,
                work, status);
  if (status != st_good_value) return;
  // Summed in double because adding many small values to a large float total would lose their low
  // digits.
  double sum = 0.0;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* row = work + ma_index(xmaxdat, 1, y);
    for (int x = xstrelm; x <= xendelm; ++x) sum += row[x - 1];
  }
  integral = static_cast<float>(sum);
}

// Packs what vso_funvenso needs behind its untyped argument. It holds pointers, not copies, so the
// model, its descriptions, the axes and the cache must outlive the evaluation, and the
// descriptions must not be resized meanwhile.
VsoFitEvaluation vso_fit_evaluation(const VsoFitModel& model, const VsoGeometry& geometry,
                                    const float* x_axis, const float* y_axis,
                                    VsoFeatureCache* cache) {
  VsoFitEvaluation e;
  e.shape = &model.shape;
  e.descriptions = model.descriptions.data();
  e.x_pixel_size = geometry.x_pixel_size;
  e.y_pixel_size = geometry.y_pixel_size;
  e.distance = geometry.distance;
  e.x_axis = x_axis;
  e.y_axis = y_axis;
  e.cache = cache;
  return e;
}

// Model function in the form the fitting routine calls; the unnamed arguments belong to that form
// and are ignored. argument1 must point to a VsoFitEvaluation, since the cast cannot check it.
void vso_funvenso(bool, int xmaxdat, int ymaxdat, const float*, const bool*, int xstrelm,
                  int ystrelm, int xendelm, int yendelm, void* argument1, void*, void*, void*,
                  int npar, const float* parameters, int xmaxmod, int ymaxmod,
                  bool model_in_data_pixels, int& termination, float* model, int& status) {
  static constexpr const char* position = "Subroutine VSO_FUNVENSO V0.4";
  termination = 0;
  if (st_bad(position, status)) return;
  const auto* e = static_cast<const VsoFitEvaluation*>(argument1);
  if (xmaxdat < 1 || ymaxdat < 1 || e == nullptr || e->shape == nullptr ||
      e->descriptions == nullptr || e->x_axis == nullptr || e->y_axis == nullptr)
    return st_set(vso_bad_xdim, position, status);
  // The model array numbered like the data, or from the region's first
  // element: the evaluation works on the region of the model array.
  const int xoffset = model_in_data_pixels ? 0 : xstrelm - 1;
  const int yoffset = model_in_data_pixels ? 0 : ystrelm - 1;
  // For a region starting at X 101 and ending at 300 with a model array of its own, the offset is
  // 100: the target runs from 1 to 200, and the shifted axis gives its first element the
  // coordinate of data pixel 101.
  const VsoTarget target{xmaxmod,          ymaxmod,          xstrelm - xoffset,
                         ystrelm - yoffset, xendelm - xoffset, yendelm - yoffset,
                         e->x_axis + xoffset, e->y_axis + yoffset};
  const int features = std::max(e->shape->number_features, 0);
  // The values of all features are gathered before anything is drawn, because
  // vso_evaluate_features takes the whole list and starts it from the first centre.
  std::vector<VsoFeatureValues> values(static_cast<std::size_t>(features));
  for (int f = 1; f <= features; ++f)
    vso_feature_values(f, parameters, e->descriptions, npar, values[static_cast<std::size_t>(f - 1)]);
  vso_evaluate_features(values, *e->shape, e->x_pixel_size, e->y_pixel_size, e->distance,
                        vso_first_centre[0], vso_first_centre[1], target, model, e->cache, status);
}

// Tells the caller which boxes of the model array the evaluation wrote, as recorded by the cache.
void vso_funvenso_written(void* argument1, std::vector<ma_model_box>& boxes) {
  const auto* e = static_cast<const VsoFitEvaluation*>(argument1);
  if (e != nullptr && e->cache != nullptr) {
    boxes = e->cache->written();
    return;
  }
  // Without a cache nothing is known, so one box from 1, 1 to 1073741824 stands for the whole
  // array. The bound stays at half the int range, leaving room for small additions.
  constexpr int everywhere = 1 << 30;
  boxes = {ma_model_box{1, 1, everywhere, everywhere}};
}

// Gives the boxes that the parameter's feature can affect; false means that this cannot be told
// and boxes is left alone. The parameter counts from 0 here, unlike the index from vso_funtype,
// and must be below the number of descriptions.
bool vso_funvenso_reach(void* argument1, int parameter, std::vector<ma_model_box>& boxes) {
  const auto* e = static_cast<const VsoFitEvaluation*>(argument1);
  if (e == nullptr || e->cache == nullptr || e->descriptions == nullptr || parameter < 0)
    return false;
  return e->cache->reach(vso_code_feature(e->descriptions[parameter]), boxes);
}
