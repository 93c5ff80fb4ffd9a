// Evaluation of the multiple 1-D fit model and its construction, feature by
// feature.
#include "fitting/koft_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fitting/parameter_codes.h"
#include "maths/profiles_1d.h"
#include "maths/region_check.h"
#include "services/status.h"

namespace {

// Evaluates a sum of 1-D features over one row and builds the parameter list that describes them.
// The append functions write a feature's codes, names, start values and scales into a
// VsoKoftModel. During a fit vso_funkoft gets those codes and a VsoKoftContext, zeroes the row
// region and lets vso_1dfeature add one feature after the other. The integer code of a parameter
// links the two sides, so a change to its digits affects building, evaluation and output alike.
// Fitted values are judged by vso_koft_vanished and converted by vso_koft_output_value from the
// same codes.
constexpr float koft_tiny = 1.0e-37f;
constexpr float voigt_drop_out = 1.0e-10f;
constexpr float koft_pi = 3.1415925f;

// Chebyshev series c0/2 + sum ck Tk(t) by Clenshaw's recurrence.
double clenshaw_sum(const float* c, int order, double t) {
  // b1 and b2 hold the two previous terms of the downward recurrence, and c[0] enters halved at
  // the end. With order 1, c = {4, 3} and t = 0.5 the loop leaves b1 = 3, b2 = 0, and the sum is
  // 1.5 + 2 = 3.5. Order 0 skips the loop and gives c[0] / 2.
  double b1 = 0.0, b2 = 0.0;
  for (int k = order; k >= 1; --k) {
    const double b0 = 2.0 * t * b1 - b2 + c[k];
    b2 = b1;
    b1 = b0;
  }
  return t * b1 - b2 + 0.5 * c[0];
}

void add_polynomial(const float* c, int order, float xmin, float xmax, const float* x_axis,
                    int xstrelm, int xendelm, float* row) {
  const double range = static_cast<double>(xmax) - xmin;
  for (int i = xstrelm; i <= xendelm; ++i) {
    const double x = x_axis[i - 1];
    // Maps xmin to -1 and xmax to 1: with the range 0 to 10, x = 7.5 gives (7.5 - 2.5) / 10 = 0.5.
    // An empty range would divide by zero, so t is 0 there.
    double t = range != 0.0 ? ((x - xmin) - (xmax - x)) / range : 0.0;
    // Outside its range the background stays at its end value, since Chebyshev terms grow quickly
    // beyond -1..1.
    t = std::clamp(t, -1.0, 1.0);
    row[i - 1] += static_cast<float>(clenshaw_sum(c, order, t));
  }
}

struct TypeText {
  int type;
  const char* prefix;
  int count;                // parameters
  const char* suffixes[4];
  int output_units[4];      // digit 8 of each parameter
  const char* results[2];   // derived-result suffixes
  const char* height;       // parameter 2 in a warning
  const char* width;        // parameter 3 (and 4 of a Voigtian) in a warning
};

// The polynomial has no entry, so text_of returns null for it: vso_koft_append_feature refuses it
// and vso_koft_vanished passes over it. The number of results listed here must match what
// vso_koft_derived computes for the type, in the same order.
constexpr TypeText type_texts[] = {
    {vso_koft_gaussian, "GAU", 3, {" POS", " MAX", "  SD", ""}, {2, 0, 1, 0}, {" INT", nullptr},
     "height", "width"},
    {vso_koft_lorentzian, "LOR", 3, {" POS", " MAX", "HWHM", ""}, {2, 0, 1, 0}, {" INT", nullptr},
     "height", "width"},
    {vso_koft_voigtian, "VOI", 4, {" POS", " MAX", "  SD", "HWHM"}, {2, 0, 1, 1},
     {" INT", "FWHM"}, "height", "width"},
    {vso_koft_exp_decay, "EXP", 3, {" POS", " MAX", " H-L", ""}, {2, 0, 1, 0}, {nullptr, nullptr},
     "height", "half-life"},
    {vso_koft_sinusoid, "TRI", 3, {" POS", " AMP", " PER", ""}, {2, 0, 1, 0}, {nullptr, nullptr},
     "amplitude", "period"},
};

const TypeText* text_of(int type) {
  for (const TypeText& t : type_texts)
    if (t.type == type) return &t;
  return nullptr;
}

int count_of_type(const VsoKoftModel& model, int type) {
  int n = 0;
  for (int f = 1; f <= model.num_features; ++f)
    if (vso_koft_feature_type(model, f) == type) ++n;
  return n;
}

}  // namespace

void vso_1dfeature(float, int feature, int, const float* parameters, const int* info,
                   int num_params, int xmaxdat, int xstrelm, int xendelm, int polynomial_order,
                   float polynomial_xmin, float polynomial_xmax, const float* x_axis,
                   float* model_row, int& status) {
  static constexpr const char* position = "Subroutine VSO_1DFEATURE V0.2";
  if (st_bad(position, status)) return;
  if (!ma_region_ok(position, xmaxdat, 1, xstrelm, 1, xendelm, 1, status)) return;
  // Indexed by parameter number, so element 0 stays unused and the two-digit numbers 1 to 99 fit.
  // Numbers absent from the list remain 0.
  std::array<float, 100> p{};
  int type = 0;
  for (int j = 0; j < num_params; ++j) {
    if (!vso_code_sound(info[j]) || vso_code_feature(info[j]) != feature) continue;
    const int number = vso_code_parameter(info[j]);
    if (number < 1) continue;
    p[number] = parameters[j];
    // The type is taken from parameter 1 alone; a feature without that parameter keeps type 0 and
    // adds nothing.
    if (number == 1) type = vso_code_type(info[j]);
  }
  const float p1 = p[1];
  // The floors keep zero or negative heights and widths from reaching the profile functions while
  // the optimiser tries values. The position p1 has no floor because it may be negative.
  const float p2 = std::max(p[2], koft_tiny);
  const float p3 = std::max(p[3], koft_tiny);
  const float p4 = std::max(p[4], koft_tiny);
  switch (type) {
    case vso_koft_gaussian:
      ma_1dgaussian(xmaxdat, xstrelm, xendelm, p2, p1, p3, 5.0f, 1, model_row, status);
      break;
    case vso_koft_lorentzian:
      // Directly over the whole region: the tabulated profile stops at 15
      // half widths, where it would still be 0.44% of its height, and a
      // model that jumps there as the peak moves keeps the row fits from
      // converging.
      ma_1dlorentzian(xmaxdat, xstrelm, xendelm, p2, p1, p3, 9, model_row, status);
      break;
    case vso_koft_voigtian:
      ma_1dvoigtian(xmaxdat, xstrelm, xendelm, p2, p1, p3, p4, 1, model_row, status);
      break;
    case vso_koft_polynomial: {
      // The largest order, 98, reads p[1] to p[99], the last element of the array. The
      // coefficients are passed as they are, without the floors above, since they may be negative.
      const int order = std::clamp(polynomial_order, 0, vso_koft_max_polynomial_order);
      add_polynomial(&p[1], order, polynomial_xmin, polynomial_xmax, x_axis, xstrelm, xendelm,
                     model_row);
      break;
    }
    case vso_koft_exp_decay:
      ma_1dexpdecay(xmaxdat, xstrelm, xendelm, p2, p1, p3, 1, model_row, status);
      break;
    case vso_koft_sinusoid:
      ma_1dsinusoidal(xmaxdat, xstrelm, xendelm, p2, p1, p3, 1, model_row, status);
      break;
    default:
      break;
  }
}

void vso_funkoft(bool, int, int, const float*, const bool*, int xstrelm, int, int xendelm, int,
                 void*, void*, void* argument3, void* argument4, int npar,
                 const float* parameters, int xmaxmod, int, bool, int& termination, float* model,
                 int& status) {
  if (st_bad("Subroutine VSO_FUNKOFT V0.2", status)) return;
  // The casts rely on vso_koft_fit_row passing the code array third and the context fourth. The
  // first two arguments are ignored.
  const int* info = static_cast<const int*>(argument3);
  const auto* context = static_cast<const VsoKoftContext*>(argument4);
  const VsoKoftBlock& b = context->block;
  // The features only add to the row, so without this the values of the previous evaluation would
  // pile up.
  std::fill(model + (xstrelm - 1), model + xendelm, 0.0f);
  for (int k = 1; k <= b.num_features; ++k)
    vso_1dfeature(b.x_pixel_size, k, 0, parameters, info, npar, xmaxmod, xstrelm, xendelm,
                  b.polynomial_order, b.polynomial_xmin, b.polynomial_xmax, context->x_axis,
                  model, status);
  termination = 0;
}

float vso_koft_output_value(float value, int code, int xstrelm, float x0, float step) {
  switch (vso_code_unit(code)) {
    case 1:
      return value * step;
    case 2:
      // Element s covers s - 1 to s, so its centre s - 0.5 has the axis value x0. With s = 1, x0 =
      // 10 and step = 2, a position of 3 becomes 10 + 2 * 2.5 = 15.
      return x0 + step * (value - static_cast<float>(xstrelm) + 0.5f);
    case 5:
      return value * 180.0f / koft_pi;
    case 6:
      return value * 0.5f;
    default:
      return value;
  }
}

std::string vso_koft_name(const std::string& prefix, int count, const std::string& suffix) {
  char digits[8];
  // Two digits keep the names in step: "GAU", 1 and " POS" give "GAU 1 POS", whose first five
  // characters name the feature. A count of 100 wraps to " 0".
  std::snprintf(digits, sizeof digits, "%2d", count % 100);
  return prefix + digits + suffix;
}

int vso_koft_feature_type(const VsoKoftModel& model, int feature) {
  for (int j = 0; j < model.num_params; ++j) {
    const int code = model.info[j];
    if (vso_code_sound(code) && vso_code_feature(code) == feature && vso_code_parameter(code) == 1)
      return vso_code_type(code);
  }
  return 0;
}

std::vector<VsoKoftVanished> vso_koft_vanished(const VsoKoftModel& model,
                                               const float* parameters) {
  std::vector<VsoKoftVanished> gone;
  for (int f = 1; f <= model.num_features; ++f) {
    std::array<float, 5> p{};
    std::string name;
    int type = 0;
    for (int j = 0; j < model.num_params; ++j) {
      const int code = model.info[j];
      if (!vso_code_sound(code) || vso_code_feature(code) != f) continue;
      const int number = vso_code_parameter(code);
      if (number >= 1 && number <= 4) p[number] = parameters[j];
      if (number == 1) {
        type = vso_code_type(code);
        name = model.names[j].substr(0, 5);
      }
    }
    const TypeText* t = text_of(type);
    if (t == nullptr) continue;
    // A Voigtian keeps a shape while either width is left: each drops out
    // of the evaluation below 1e-10 on its own.
    const bool no_width = type == vso_koft_voigtian
                              ? !(p[3] >= voigt_drop_out) && !(p[4] >= voigt_drop_out)
                              : !(p[3] > koft_tiny);
    name.erase(name.find_last_not_of(' ') + 1);
    // The negated comparisons are also true for a value that is not a number. Height is tested
    // first, so a feature is listed once even if its width is gone too.
    if (!(p[2] > koft_tiny)) gone.push_back({name, t->height});
    else if (no_width) gone.push_back({name, t->width});
  }
  return gone;
}

bool vso_koft_append_feature(VsoKoftModel& model, int type, const float* values,
                             const float* scales) {
  const TypeText* t = text_of(type);
  if (t == nullptr) return false;
  const int results = (t->results[0] != nullptr) + (t->results[1] != nullptr);
  // All limits are tested before the first write, which is what leaves a refused model unchanged.
  // At most 99 features fit, as the feature number has two digits in the code.
  if (model.num_features + 1 > vso_koft_max_features - 1 ||
      model.num_params + t->count > vso_koft_max_parameters ||
      model.num_results + results > vso_koft_max_results)
    return false;
  const int f = model.num_features + 1;
  // Counted before the new parameters are added, so the second Gaussian becomes "GAU 2" whatever
  // other types lie between.
  const int c = count_of_type(model, type) + 1;
  for (int k = 1; k <= t->count; ++k) {
    const int j = model.num_params++;
    // The position of a Gaussian that is feature 1 gets 20000000 + 10000 + 200 + 1 = 20010201:
    // unit 2, parameter 1, type 2, feature 1.
    model.info[j] = t->output_units[k - 1] * 10000000 + k * 10000 + type * 100 + f;
    model.names[j] = vso_koft_name(t->prefix, c, t->suffixes[k - 1]);
    model.initial[j] = values[k - 1];
    model.fitted[j] = values[k - 1];
    model.scales[j] = scales[k - 1];
    model.constraints[j] = false;
  }
  for (int r = 0; r < results; ++r)
    model.result_names[model.num_results++] = vso_koft_name(t->prefix, c, t->results[r]);
  model.num_features = f;
  // The evaluation loops over the block's count, so it must follow the model's count or the new
  // feature would not be drawn into the fit.
  model.block.num_features = f;
  return true;
}

bool vso_koft_append_polynomial(VsoKoftModel& model, int order, const float* coefficients,
                                const float* scales) {
  if (order < 0 || order > vso_koft_max_polynomial_order ||
      model.num_features + 1 > vso_koft_max_features - 1 ||
      model.num_params + order + 1 > vso_koft_max_parameters)
    return false;
  const int f = model.num_features + 1;
  for (int k = 1; k <= order + 1; ++k) {
    const int j = model.num_params++;
    // Coefficient c0 is parameter 1 and gets unit 6, because the series uses c0 / 2 and the halved
    // value is the true constant term. For feature 1 its code is 60010501.
    model.info[j] = (k == 1 ? 60000000 : 0) + k * 10000 + vso_koft_polynomial * 100 + f;
    // Names count from 0 while parameter numbers count from 1, so parameter 1 is called "POL
    // 0".
    model.names[j] = vso_koft_name("POL   ", k - 1, "");
    model.initial[j] = coefficients[k - 1];
    model.fitted[j] = coefficients[k - 1];
    model.scales[j] = scales[k - 1];
    model.constraints[j] = false;
  }
  model.num_features = f;
  model.block.num_features = f;
  return true;
}
