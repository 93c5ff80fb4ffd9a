#include "fitting/fit_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fitting/feature_tiles.h"
#include "fitting/parameter_codes.h"
#include "formats/codecs/fixed_fields.h"
#include "maths/least_squares.h"
#include "maths/least_squares_tiles.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "services/pi.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

constexpr const char* position = "Subroutine VSO_LSQVENSO V0.9";

constexpr float two_pi = vso_two_pi;

// Stores a result while the capacity lasts.
void add_result(VsoFitModel& model, float value) {
  if (model.number_results >= vso_max_results) return;
  model.result_values[static_cast<std::size_t>(model.number_results)] = value;
  ++model.number_results;
}

std::string rowline_result_name(int ordinal, int order) {
  return "ROW" + fio_field_i(ordinal, 2) + "I" + fio_field_i(order, 3) + " ";
}

constexpr float not_defined = std::numeric_limits<float>::infinity();
// The cosine of the residuals with a parameter's column above which the
// sum of squares still falls along it: the square root of the engine's
// tolerance.
constexpr float stuck_cosine = 3.2e-3f;
constexpr float no_result = std::numeric_limits<float>::quiet_NaN();

// Parameter k of the feature whose parameter 1 is element `index` (1-based)
// of the model; 0 beyond the parameters in use.
float feature_parameter(const VsoFitModel& m, int index, int k) {
  const int i = index + k - 2;
  return i < m.total_params ? m.values[static_cast<std::size_t>(i)] : 0.0f;
}

// What of a feature ended at the floor its evaluation raises it to, so
// that the feature adds nothing to the model: "height" or "width", or
// nullptr when nothing did. Polar heights have no floor.
const char* vanished_part(const VsoFitModel& m, int type, int index) {
  auto p = [&](int k) { return feature_parameter(m, index, k); };
  auto at_floor = [](float v, float floor) { return !(v > floor); };
  switch (type) {
    case vso_type_gaussian:
      if (at_floor(p(3), vso_least_gaussian)) return "height";
      if (at_floor(p(4), vso_least_gaussian) || at_floor(p(5), vso_least_gaussian))
        return "width";
      return nullptr;
    case vso_type_polar:
    case vso_type_twin:
      return at_floor(p(6), 0.0f) || at_floor(p(7), 0.0f) ? "width" : nullptr;
    case vso_type_polar_shared:
    case vso_type_twin_shared:
      return at_floor(p(4), 0.0f) || at_floor(p(5), 0.0f) ? "width" : nullptr;
    case vso_type_rowline:
      return at_floor(p(11), 0.0f) || at_floor(p(12), 0.0f) ? "width" : nullptr;
    default:
      return nullptr;
  }
}

// The name of a feature as the model builder forms it: its kind ("GAU",
// "PGa", "TPG", "ROW") and its ordinal among the features of that kind.
std::string feature_label(const VsoFitModel& m, int feature, int& status) {
  auto kind = [](int type) {
    switch (type) {
      case vso_type_gaussian: return "GAU";
      case vso_type_polar:
      case vso_type_polar_shared: return "PGa";
      case vso_type_twin:
      case vso_type_twin_shared: return "TPG";
      case vso_type_rowline: return "ROW";
      default: return "";
    }
  };
  int type = 0, index = 0, ordinal = 0;
  vso_funtype(vso_max_parameters, m.descriptions.data(), m.total_params, feature, type, index,
              status);
  const std::string own = kind(type);
  if (own.empty()) return "Feature " + std::to_string(feature);
  for (int f = 1; f <= feature; ++f) {
    int t = 0;
    vso_funtype(vso_max_parameters, m.descriptions.data(), m.total_params, f, t, index, status);
    if (kind(t) == own) ++ordinal;
  }
  return own + fio_field_i(ordinal, 2);
}

// How the fit the engine returned from ended: its faults named in
// `faults`; the errors of the varied parameters of a feature that vanished,
// and of what a region of one row or one column (one_row, one_column)
// cannot separate, become undefined.
VsoFitEnd judge(const VsoFitModel& fitted, const VsoFitModel& start, const float* cosines,
                int varied, int fit_result, double short_by, bool one_row, bool one_column,
                VsoFitOutcome& outcome, std::vector<std::string>& faults, int& status) {
  if (!std::isfinite(outcome.sum_squares) || fit_result == ma_fit_terminated)
    return VsoFitEnd::failed;
  const auto n = static_cast<std::size_t>(fitted.total_params);
  std::vector<bool> gone(n, false);
  bool vanished = false;
  for (int f = 1; f <= fitted.shape.number_features && status == st_good_value; ++f) {
    int type = 0, index = 0;
    vso_funtype(vso_max_parameters, fitted.descriptions.data(), fitted.total_params, f, type,
                index, status);
    const char* part = index < 1 ? nullptr : vanished_part(fitted, type, index);
    if (part == nullptr) continue;
    vanished = true;
    faults.push_back(feature_label(fitted, f, status) + " has " + part +
                     " <= 0: it is not in the fitted model");
    for (std::size_t i = 0; i < n; ++i) {
      if (vso_code_feature(fitted.descriptions[i]) != f) continue;
      gone[i] = true;
      if (!fitted.constraints[i]) outcome.errors[i] = not_defined;
    }
  }
  // A region of one row cannot separate how a 2-D Gaussian spreads across
  // the rows, nor one of one column across the columns: those parameters
  // are not determined, whatever the differences say.
  for (std::size_t i = 0; i < n && (one_row || one_column); ++i) {
    int type = 0, index = 0;
    vso_funtype(vso_max_parameters, fitted.descriptions.data(), fitted.total_params,
                vso_code_feature(fitted.descriptions[i]), type, index, status);
    if (type != vso_type_gaussian || fitted.constraints[i]) continue;
    const int number = vso_code_parameter(fitted.descriptions[i]);
    // Y centre, Y width and angle; X centre, X width and angle.
    if ((one_row && (number == 2 || number == 5 || number == 6)) ||
        (one_column && (number == 1 || number == 4 || number == 6)))
      outcome.errors[i] = not_defined;
  }
  bool undetermined = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (fitted.constraints[i] || gone[i] || std::isfinite(outcome.errors[i])) continue;
    undetermined = true;
    const std::string name = used_text(fitted.names[i]);
    faults.push_back("parameter " + std::to_string(i + 1) + (name.empty() ? "" : " (" + name + ")") +
                     " is not determined by the data in the region");
  }
  if (vanished) return VsoFitEnd::vanished;
  if (undetermined) return VsoFitEnd::undetermined;
  if (varied == 0) return VsoFitEnd::evaluated;
  // Which test a fit that stopped short did not meet, and a parameter the
  // fit never moved though the sum of squares still falls along it.
  const char* unmet = nullptr;
  switch (fit_result) {
    case ma_fit_too_many_calls:
      unmet = "the evaluations allowed were spent before the sum of squares or the step met "
              "the tolerance";
      break;
    case ma_fit_tolerance_too_small:
      unmet = "the tolerance is finer than single precision can reach";
      break;
    case ma_fit_no_improvement:
      unmet = "no step within the tolerance lowered the sum of squares";
      break;
    case ma_fit_orthogonal_precision:
      unmet = "the residuals are orthogonal to the Jacobian only to machine precision";
      break;
    default:
      break;
  }
  if (unmet != nullptr) faults.push_back(std::string("the fit stopped before convergence: ") + unmet);
  if (unmet == nullptr && short_by > 0.0) {
    char by[32];
    std::snprintf(by, sizeof by, "%.3g", short_by);
    faults.push_back(std::string("the fit stopped before convergence: the Gauss-Newton step from "
                                 "its end predicts a fall of the sum of squares of ") +
                     by + " variances, more than 0.01, and the sum of squares falls along it");
  }
  bool stuck = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (fitted.constraints[i] || fitted.values[i] != start.values[i]) continue;
    if (!(cosines[i] > stuck_cosine)) continue;
    stuck = true;
    const std::string name = used_text(fitted.names[i]);
    faults.push_back("the fit stopped before convergence: parameter " + std::to_string(i + 1) +
                     (name.empty() ? "" : " (" + name + ")") +
                     " never moved from its start, though the sum of squares falls along it");
  }
  return fit_result > 0 || stuck || short_by > 0.0 ? VsoFitEnd::stopped_short : VsoFitEnd::fitted;
}

// What the sum of squares of a fit is formed from: the data set, the
// standard deviations of a weighted fit (else empty) and the model image
// at the fitted values.
struct SumOfSquares {
  const VsoDataSet& c;
  const std::vector<float>& sigmas;
  const std::vector<float>& image;
};

// The change of the sum of squares when one Gaussian of the model image
// becomes `trial` (both drawn as the model draws them), over the box both
// reach; `scratch` (the data's size, 0) is left 0.
double gaussian_change(const SumOfSquares& s, const VsoPrimitive& before,
                       const VsoPrimitive& trial, std::vector<float>& scratch, int& status) {
  const VsoDataSet& c = s.c;
  auto span = [](const float* axis, int first, int last, float low, float high, int& a, int& b) {
    a = last + 1;
    b = first - 1;
    for (int i = first; i <= last; ++i)
      if (axis[i - 1] >= low && axis[i - 1] <= high) a = std::min(a, i), b = std::max(b, i);
  };
  // The cut-off the model draws with, and an element's margin.
  auto reach = [](const VsoPrimitive& p) { return 4.0f * std::max(p.v[3], p.v[4]) + 1.0f; };
  const float half = std::max(reach(before), reach(trial));
  int x0, x1, y0, y1;
  span(c.x_axis, c.xstrelm, c.xendelm, before.v[1] - half, before.v[1] + half, x0, x1);
  span(c.y_axis, c.ystrelm, c.yendelm, before.v[2] - half, before.v[2] + half, y0, y1);
  if (x1 < x0 || y1 < y0) return 0.0;
  const VsoTarget box{c.xmaxdat, c.ymaxdat, x0, y0, x1, y1, c.x_axis, c.y_axis};
  VsoPrimitive taken = before;
  taken.v[0] = -before.v[0];
  vso_add_primitive(trial, box, scratch.data(), status);
  vso_add_primitive(taken, box, scratch.data(), status);
  double change = 0.0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const std::ptrdiff_t i = ma_index(c.xmaxdat, x, y);
      const auto k = static_cast<std::size_t>(i);
      const float d = scratch[k];
      scratch[k] = 0.0f;
      if ((c.mask != nullptr && c.mask[i]) || !std::isfinite(c.data[i])) continue;
      double r = static_cast<double>(s.image[k]) - c.data[i], q = d;
      if (!s.sigmas.empty()) {
        if (!(s.sigmas[k] > 0.0f)) continue;
        r /= s.sigmas[k];
        q /= s.sigmas[k];
      }
      change += q * (2.0 * r + q);
    }
  return change;
}

// A Gaussian whose widths meet leaves its angle free: there the sum of
// squares is stationary in the widths and the angle whichever way the
// data would draw the peak out, so a fit can come to rest on that saddle
// short of the minimum beside it. Each Gaussian of the fitted values that
// is round within twice the larger error of its widths (widths and angle
// varied) is tried drawn out by that error along four directions: at its
// angle and turned by one, two and three eighths of a turn. The values of
// the try that lowers the sum of squares most into `values`; false when
// none lowers it.
bool beside_round_saddle(const SumOfSquares& s, const VsoFitModel& m, const float* errors,
                         std::vector<float>& values, int& status) {
  constexpr float eighth = vso_pi / 4.0f;
  std::vector<float> scratch;
  double best = 0.0;
  for (int f = 1; f <= m.shape.number_features && status == st_good_value; ++f) {
    int type = 0, index = 0;
    vso_funtype(vso_max_parameters, m.descriptions.data(), m.total_params, f, type, index,
                status);
    if (type != vso_type_gaussian || index < 1 || index + 5 > m.total_params) continue;
    // Parameters 1..6 of the feature: centre, height, widths, angle.
    const auto first = static_cast<std::size_t>(index - 1);
    const std::size_t w1 = first + 3, w2 = first + 4, angle = first + 5;
    if (m.constraints[w1] || m.constraints[w2] || m.constraints[angle]) continue;
    const float spread = std::max(errors[w1], errors[w2]);
    const float mean = 0.5f * (m.values[w1] + m.values[w2]);
    if (!std::isfinite(spread) || !(spread > 0.0f) || !(mean > spread) ||
        !(std::fabs(m.values[w1] - m.values[w2]) <= 2.0f * spread))
      continue;
    if (scratch.empty())
      scratch.assign(static_cast<std::size_t>(s.c.xmaxdat) * s.c.yendelm, 0.0f);
    const VsoPrimitive before = vso_gaussian_primitive(
        m.values[first + 2], m.values[first], m.values[first + 1], m.values[w1], m.values[w2],
        m.values[angle]);
    for (int k = 0; k < 4 && status == st_good_value; ++k) {
      VsoPrimitive trial = before;
      trial.v[3] = mean + spread;
      trial.v[4] = mean - spread;
      trial.v[5] = m.values[angle] + static_cast<float>(k) * eighth;
      const double change = gaussian_change(s, before, trial, scratch, status);
      if (!(change < best)) continue;
      best = change;
      values.assign(m.values.begin(), m.values.end());
      values[w1] = trial.v[3];
      values[w2] = trial.v[4];
      values[angle] = trial.v[5];
    }
  }
  return best < 0.0 && status == st_good_value;
}

// The lowest sum of squares along `step` from `values`, below `sum`: the
// step whole and halved up to four times, each evaluated (the model array
// is left at the last); the values there into `lower`. 0 when none is
// lower, else how much lower.
double lowest_along(const ma_tiled_fit& fit, const VsoFitModel& m, const ma_point_step& step,
                    float sum, float* image, std::vector<float>& lower, int& status) {
  double best = 0.0;
  float fraction = 1.0f;
  for (int k = 0; k < 5 && status == st_good_value; ++k, fraction *= 0.5f) {
    std::vector<float> trial(m.values.begin(), m.values.end());
    for (int i = 0; i < m.total_params; ++i)
      trial[static_cast<std::size_t>(i)] += fraction * step.change[static_cast<std::size_t>(i)];
    float at = 0.0f;
    std::int64_t ndata = 0;
    ma_fit_point(fit, trial.data(), image, at, ndata, nullptr, status);
    if (!(static_cast<double>(sum) - at > best)) continue;
    best = static_cast<double>(sum) - at;
    lower = std::move(trial);
  }
  return status == st_good_value ? best : 0.0;
}

// An end of the fit: its values, the engine's result, and what the point
// tells of them.
struct FitEnd {
  VsoFitModel fitted;
  int result = ma_fit_nothing_varied;
  float sum_squares = 0.0f;
  std::array<float, vso_max_parameters> errors{}, cosines{};
  ma_point_step step;
};

// What a fit made again needs: the road, the model image it draws in, the
// count of data its point gives and the count of evaluations it adds to.
struct FitAgain {
  const ma_tiled_fit& fit;
  std::vector<float>& image;
  std::int64_t& ndata;
  int& evaluations;
  float& engine_sum;
};

// The fit made again from `values`, with a budget of its own, over the
// model of `from`; the image then holds the new end's model.
FitEnd fit_again(const FitAgain& a, const VsoFitModel& from, const std::vector<float>& values,
                 int& status) {
  FitEnd end;
  end.fitted = from;
  std::copy(values.begin(), values.end(), end.fitted.values.begin());
  int evaluations = 0;
  ma_modelfit_tiles(a.fit, end.fitted.values.data(), a.image.data(), end.result, evaluations,
                    a.engine_sum, status);
  a.evaluations += evaluations;
  if (status != st_good_value) return end;
  ma_fit_point(a.fit, end.fitted.values.data(), a.image.data(), end.sum_squares, a.ndata,
               end.errors.data(), status, end.cosines.data(), &end.step);
  return end;
}

// A converged fit that stands on a round Gaussian's saddle is made again
// from the lower point beside it, up to three times; the lower end is
// kept. `image_moved` is set when the image is left at a model other than
// the kept end's.
void leave_round_saddles(const FitAgain& a, const SumOfSquares& s, FitEnd& end,
                         bool& image_moved, int& status) {
  for (int again = 0; again < 3 && end.result <= 0; ++again) {
    std::vector<float> beside;
    if (!beside_round_saddle(s, end.fitted, end.errors.data(), beside, status)) return;
    FitEnd next = fit_again(a, end.fitted, beside, status);
    if (status != st_good_value) return;
    if (!(next.sum_squares < end.sum_squares)) {
      image_moved = true;
      return;
    }
    image_moved = false;
    end = std::move(next);
  }
}

// A converged end from which the Gauss-Newton step of the linearisation
// its errors are formed from predicts a fall of more than 0.01 of a
// variance, about 0.1 of an error, is short of the minimum of its local
// model. The sum of squares is rough where elements cross a feature's
// cut-off, so the prediction counts only where the step, whole or halved,
// does lower it by as much: the fit then goes on from the lowest point
// along the step, with a budget of its own, and keeps the lower end. A
// prediction of more than a variance at an end the engine found converged
// is no measure of the distance: the engine's own linearisation would have
// seen such a fall, and the two differ so only where the residuals are no
// scatter of the data but the model's own precision (a fit of noise-free
// data, whose variance is that precision). The predicted fall of an end
// still short after two such goes, or 0; `image_moved` as for
// leave_round_saddles.
double go_on_to_the_minimum(const FitAgain& a, int varied, FitEnd& end, bool& image_moved,
                            int& status) {
  constexpr double short_of = 0.01, at_most = 1.0;
  for (int again = 0;
       end.result <= 0 && end.step.reduction > short_of && end.step.reduction <= at_most;
       ++again) {
    std::vector<float> lower;
    image_moved = true;
    const double fall =
        lowest_along(a.fit, end.fitted, end.step, end.sum_squares, a.image.data(), lower, status);
    if (status != st_good_value) return 0.0;
    const double variance =
        static_cast<double>(end.sum_squares) / static_cast<double>(a.ndata - varied);
    if (!(fall > short_of * variance)) return 0.0;
    if (again == 2) return end.step.reduction;
    FitEnd next = fit_again(a, end.fitted, lower, status);
    if (status != st_good_value) return 0.0;
    if (!(next.sum_squares < end.sum_squares)) return end.step.reduction;
    image_moved = false;
    end = std::move(next);
  }
  return 0.0;
}

// Whether the elements that take part in a fit of `c` lie on one row or
// one column.
void taking_part(const VsoDataSet& c, bool weighted, const std::vector<float>& sigmas,
                 bool& one_row, bool& one_column) {
  int first_row = 0, last_row = 0, first_column = 0, last_column = 0;
  for (int y = c.ystrelm; y <= c.yendelm; ++y)
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      const std::ptrdiff_t i = ma_index(c.xmaxdat, x, y);
      if ((c.mask != nullptr && c.mask[i]) || !std::isfinite(c.data[i]) ||
          (weighted && !(sigmas[static_cast<std::size_t>(i)] > 0.0f)))
        continue;
      if (first_row == 0) first_row = last_row = y, first_column = last_column = x;
      last_row = y;
      first_column = std::min(first_column, x);
      last_column = std::max(last_column, x);
    }
  one_row = first_row == last_row;
  one_column = first_column == last_column;
}

}  // namespace

VsoGeometry vso_fit_geometry(const VsoGeometry& geometry, const VsoDataSet& data) {
  VsoGeometry g = geometry;
  g.x_pixel_size = data.x_pixel_size;
  g.y_pixel_size = data.y_pixel_size;
  return g;
}

void vso_fit_results(const VsoGeometry& geometry, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* x_axis, const float* y_axis, VsoFitModel& model,
                     int& status) {
  if (st_bad(position, status)) return;
  model.number_results = 0;
  const float distance = geometry.distance;
  const float x_pixel_size = geometry.x_pixel_size, y_pixel_size = geometry.y_pixel_size;
  std::vector<float> work(static_cast<std::size_t>(xendelm) * yendelm);
  float xc = 0.0f, yc = 0.0f;
  int rowlines = 0;
  bool gone = false;
  auto integral = [&](float height, float xp, float yp, float sr, float sa) {
    if (gone) return no_result;
    float value = 0.0f;
    vso_pgauint(xendelm, yendelm, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis, height, xp,
                yp, xc, yc, sr, sa, work.data(), value, status);
    return value;
  };
  for (int f = 1; f <= model.shape.number_features && status == st_good_value; ++f) {
    int type = 0, index = 0;
    vso_funtype(vso_max_parameters, model.descriptions.data(), model.total_params, f, type, index,
                status);
    if (index < 1) continue;
    auto p = [&](int k) { return feature_parameter(model, index, k); };
    gone = vanished_part(model, type, index) != nullptr;
    switch (type) {
      case vso_type_gaussian:
        add_result(model, gone ? no_result : two_pi * p(3) * p(4) * p(5));
        break;
      case vso_type_polar:
        xc = p(1);
        yc = p(2);
        add_result(model, integral(p(5), p(3), p(4), p(6), p(7)));
        break;
      case vso_type_polar_shared:
        add_result(model, integral(p(3), p(1), p(2), p(4), p(5)));
        break;
      case vso_type_twin:
        xc = p(1);
        yc = p(2);
        add_result(model, integral(p(5), p(3), p(4), p(6), p(7)));
        add_result(model, integral(p(8), p(3), p(4), p(6), p(7)));
        break;
      case vso_type_twin_shared:
        add_result(model, integral(p(3), p(1), p(2), p(4), p(5)));
        add_result(model, integral(p(6), p(1), p(2), p(4), p(5)));
        break;
      case vso_type_rowline: {
        ++rowlines;
        const int lowest = static_cast<int>(std::lround(p(1)));
        const int highest = static_cast<int>(std::lround(p(2)));
        xc = p(3);
        yc = p(4);
        const float dx = (p(5) - xc) * x_pixel_size, dy = (p(6) - yc) * y_pixel_size;
        const float dist = std::sqrt(dx * dx + dy * dy);
        const float ux = dist > 0.0f ? dx / dist : 1.0f, uy = dist > 0.0f ? dy / dist : 0.0f;
        const float beta0 = distance > 0.0f ? std::atan(dist / distance) : 0.0f;
        // A width fitted below 0 is evaluated as 0; the integral likewise.
        const float sr = std::max(p(11), 0.0f), sa = std::max(p(12), 0.0f);
        for (int n = lowest; n <= highest && status == st_good_value; ++n) {
          const float s = static_cast<float>(n) * p(8) + p(9);
          float x = 0.0f, y = 0.0f;
          vso_cal_projection(distance, x_pixel_size, y_pixel_size, xc, yc, ux, uy,
                             -s * std::cos(p(7)), beta0 - s * std::sin(p(7)), x, y, status);
          const int stored = model.number_results;
          add_result(model, integral(p(13 + n - lowest), x, y, sr, sa));
          if (model.number_results > stored) {
            const auto k = static_cast<std::size_t>(stored);
            model.result_errors[k] = 0.0f;
            model.result_names[k] = rowline_result_name(rowlines, n);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  if (status != st_good_value) model.number_results = 0;
}

void vso_lsqvenso(const VsoGeometry& geometry, const VsoDataSet& current, VsoFitModel& model,
                  float* model_array, VsoFitOutcome& outcome, int& status) {
  outcome = VsoFitOutcome{};
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  const int xmaxdat = c.xmaxdat, ymaxdat = c.ymaxdat;
  const int xstrelm = c.xstrelm, ystrelm = c.ystrelm, xendelm = c.xendelm, yendelm = c.yendelm;
  if (!vso_dimensions_ok(position, c, status)) return;
  // A model of no usable size, or an X start below 1, is an X fault even
  // when the Y region is faulty too.
  if (xstrelm < 1 || model.total_params > vso_max_parameters || model.total_params < 0)
    return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  if (model.total_params == 0 || model.shape.number_features < 1)
    return io_write("WARNING: The model has no parameter to fit", status);

  // The engine needs a non-zero scale for every parameter it varies.
  int varied = 0;
  for (int i = 0; i < model.total_params; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (model.constraints[k]) continue;
    ++varied;
    if (!(model.scales[k] != 0.0f && std::isfinite(model.scales[k]))) {
      io_write("WARNING: Parameter " + std::to_string(i + 1) +
                   " is varied with a scale factor of 0: the fit is not made",
               status);
      io_write("         (set its scale with CHANGE SCALE, or constrain it)", status);
      return;
    }
  }
  const int max_fun_calls = static_cast<int>(
      std::lround(static_cast<double>(model.total_params) * model.iters_per_param));
  if (varied > 0 && max_fun_calls < 1) {
    io_write("WARNING: The iterations per parameter allow no evaluation: the fit is not made",
             status);
    return;
  }

  // Weighted residuals are divided by the standard deviations.
  bool weighted = model.apply_weights;
  const float* variances = c.variances_exist ? c.variances : nullptr;
  std::vector<float> sigmas;
  if (weighted && variances == nullptr) {
    io_write("WARNING: No variance arrays exist: the fit is made without weights", status);
    weighted = false;
  }
  if (weighted) {
    sigmas.assign(static_cast<std::size_t>(xmaxdat) * yendelm, 0.0f);
    for (int y = ystrelm; y <= yendelm; ++y)
      for (int x = xstrelm; x <= xendelm; ++x) {
        const std::ptrdiff_t i = ma_index(xmaxdat, x, y);
        const float v = variances[i];
        sigmas[static_cast<std::size_t>(i)] = v > 0.0f ? std::sqrt(v) : 0.0f;
      }
  }

  std::vector<int> constraints(static_cast<std::size_t>(vso_max_parameters), 0);
  for (int i = 0; i < model.total_params; ++i)
    constraints[static_cast<std::size_t>(i)] = model.constraints[static_cast<std::size_t>(i)] ? 1 : 0;
  VsoFeatureCache cache;
  VsoFitEvaluation evaluation = vso_fit_evaluation(model, geometry, c.x_axis, c.y_axis, &cache);
  ma_tiled_fit fit;
  fit.info_level = 2;
  fit.function = vso_funvenso;
  fit.changes = vso_funvenso_written;
  fit.reach = vso_funvenso_reach;
  fit.mask_flag = c.mask != nullptr;
  fit.weight_flag = weighted;
  fit.xmaxdat = xmaxdat;
  fit.ymaxdat = ymaxdat;
  fit.data = c.data;
  fit.mask = c.mask;
  fit.weights = weighted ? sigmas.data() : nullptr;
  fit.xstrelm = xstrelm;
  fit.ystrelm = ystrelm;
  fit.xendelm = xendelm;
  fit.yendelm = yendelm;
  fit.max_fun_calls = std::max(max_fun_calls, 1);
  fit.arguments = {&evaluation, nullptr, nullptr, nullptr};
  fit.npar = model.total_params;
  fit.constraints = constraints.data();
  fit.parameter_scales = model.scales.data();

  // The fit is made on copies of the values, the results and the model
  // image: they replace the caller's only when it succeeded.
  std::vector<float> image(static_cast<std::size_t>(xmaxdat) * yendelm, 0.0f);
  FitEnd end;
  end.fitted = model;
  float engine_sum = 0.0f;
  outcome.weighted = weighted;
  if (varied > 0)
    ma_modelfit_tiles(fit, end.fitted.values.data(), image.data(), end.result,
                      outcome.evaluations, engine_sum, status);
  if (status != st_good_value) return st_save(position);
  if (end.result == ma_fit_too_few_data || end.result == ma_fit_no_memory)
    return io_write("WARNING: Fewer data elements than varied parameters: the fit is not made",
                    status);
  // The memory, the sum of squares and the errors of the values the fit
  // returns, not of the engine's last trial.
  std::int64_t ndata = 0;
  ma_fit_point(fit, end.fitted.values.data(), image.data(), end.sum_squares, ndata,
               end.errors.data(), status, end.cosines.data(), &end.step);
  if (status != st_good_value) return st_save(position);
  double short_by = 0.0;
  if (varied > 0) {
    const FitAgain again{fit, image, ndata, outcome.evaluations, engine_sum};
    bool image_moved = false;
    leave_round_saddles(again, {c, sigmas, image}, end, image_moved, status);
    if (status == st_good_value)
      short_by = go_on_to_the_minimum(again, varied, end, image_moved, status);
    if (status != st_good_value) return st_save(position);
    // The model array back at the end that is kept.
    if (image_moved) {
      float sum = 0.0f;
      ma_fit_point(fit, end.fitted.values.data(), image.data(), sum, ndata, nullptr, status);
      if (status != st_good_value) return st_save(position);
    }
  }
  outcome.sum_squares = end.sum_squares;
  outcome.errors = end.errors;
  VsoFitModel& fitted = end.fitted;
  std::vector<std::string> faults;
  bool one_row = false, one_column = false;
  taking_part(c, weighted, sigmas, one_row, one_column);
  outcome.end = judge(fitted, model, end.cosines.data(), varied, end.result, short_by, one_row,
                      one_column, outcome, faults, status);
  if (status != st_good_value) return st_save(position);
  if (outcome.end != VsoFitEnd::fitted && outcome.end != VsoFitEnd::evaluated)
    io_write("WARNING: Problem fitting the model to the data", status);
  io_write("INFO: Number of function calls = " + fio_field_i(outcome.evaluations, 8), status);
  io_write("INFO: Sum of squares = " + fio_field_g(outcome.sum_squares, 14, 5, false), status);
  for (const std::string& fault : faults) io_write("WARNING: " + fault, status);
  if (outcome.end == VsoFitEnd::vanished || outcome.end == VsoFitEnd::undetermined)
    io_write("WARNING: " + vso_fit_end_message(outcome.end), status);
  // Ended by the model function, or a sum of squares that is not finite:
  // nothing of the fit is kept.
  if (outcome.end == VsoFitEnd::failed) return;
  vso_fit_results(geometry, xstrelm, ystrelm, xendelm, yendelm, c.x_axis, c.y_axis, fitted,
                  status);
  if (status != st_good_value) return;
  outcome.results = vso_fit_results_text(fitted, outcome);
  if (!outcome.made()) return;
  model = std::move(fitted);
  ma_rcopy(xmaxdat, yendelm, image.data(), xstrelm, ystrelm, xendelm, yendelm, xmaxdat, ymaxdat,
           model_array, status);
}

VsoFitOutcome vso_optimise(const VsoGeometry& geometry, const VsoDataSet& current,
                           VsoDataSet& memory, VsoFitModel& model, VsoFitResults& results,
                           int& status) {
  VsoFitOutcome outcome;
  const VsoDataSet& c = current;
  vso_lsqvenso(vso_fit_geometry(geometry, c), c, model, memory.data, outcome, status);
  if (status != st_good_value) return outcome;
  if (!outcome.results.empty()) {
    results.text = outcome.results;
    results.defined = true;
  }
  if (!outcome.made()) return outcome;
  if (memory.variances != nullptr)
    ma_rvalue(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, 0.0f,
              memory.variances, status);
  vso_result_in_memory(c, memory);
  memory.title = "FIT MODEL";
  return outcome;
}

std::string vso_fit_end_message(VsoFitEnd end) {
  switch (end) {
    case VsoFitEnd::stopped_short:
    case VsoFitEnd::failed: return "Problem fitting the model to the data";
    case VsoFitEnd::refused: return "The fit is not made";
    case VsoFitEnd::vanished: return "A feature of the model vanished: the fit is not made";
    case VsoFitEnd::undetermined:
      return "The data do not determine the model: the fit is not made";
    default: return "";
  }
}

std::vector<std::string> vso_fit_results_text(const VsoFitModel& m, const VsoFitOutcome& outcome) {
  std::vector<std::string> t = {
      outcome.made() ? "PARAMETERS OF FIT" : "VALUES REACHED BY A FIT THAT FAILED: NOT IN THE MODEL",
      outcome.weighted ? "Errors from the variances of the data values (weighted fit)"
                       : "Errors assume equal variances of all data values (unweighted fit)",
      "", "No Quantity  Value      Error", ""};
  auto name = [](std::string n) {
    n.resize(10, ' ');
    return n;
  };
  auto shown = [](float v, int width, int decimals) {
    if (std::isfinite(v)) return fio_field_e(v, width, decimals);
    std::string text(static_cast<std::size_t>(width) - 9, ' ');
    return text + "undefined";
  };
  for (int i = 0; i < m.total_params; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.push_back(name(m.names[k]) + " " + fio_field_e(m.values[k], 12, 5) + " " +
                shown(outcome.errors[k], 9, 2));
  }
  for (int i = 0; i < m.number_results; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.push_back(name(m.result_names[k]) + " " + shown(m.result_values[k], 10, 3));
  }
  return t;
}
