#include "fitting/fit_driver.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fitting/feature_tiles.h"
#include "formats/fixed_fields.h"
#include "maths/least_squares.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr const char* position = "Subroutine VSO_LSQVENSO V0.9";

constexpr float two_pi = 6.2831850f;

// Stores a result while the capacity lasts.
void add_result(VsoFitModel& model, float value) {
  if (model.number_results >= vso_max_results) return;
  model.result_values[static_cast<std::size_t>(model.number_results)] = value;
  ++model.number_results;
}

std::string rowline_result_name(int ordinal, int order) {
  return "ROW" + fio_field_i(ordinal, 2) + "I" + fio_field_i(order, 3) + " ";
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
  auto integral = [&](float height, float xp, float yp, float sr, float sa) {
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
    auto p = [&](int k) {
      const int i = index + k - 2;
      return i < model.total_params ? model.values[static_cast<std::size_t>(i)] : 0.0f;
    };
    switch (type) {
      case vso_type_gaussian:
        add_result(model, two_pi * p(3) * p(4) * p(5));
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
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat ||
      model.total_params > vso_max_parameters || model.total_params < 0)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);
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
  VsoFitModel fitted = model;
  int fit_result = ma_fit_nothing_varied;
  float engine_sum = 0.0f;
  if (varied > 0)
    ma_modelfit_tiles(fit, fitted.values.data(), image.data(), fit_result, outcome.evaluations,
                      engine_sum, status);
  if (status != st_good_value) return st_save(position);
  if (fit_result == ma_fit_too_few_data || fit_result == ma_fit_no_memory)
    return io_write("WARNING: Fewer data elements than varied parameters: the fit is not made",
                    status);
  // The memory, the sum of squares and the errors of the values the fit
  // returns, not of the engine's last trial.
  std::int64_t ndata = 0;
  ma_fit_point(fit, fitted.values.data(), image.data(), outcome.sum_squares, ndata,
               outcome.errors.data(), status);
  if (status != st_good_value) return st_save(position);
  const bool finite = std::isfinite(outcome.sum_squares);
  if (fit_result > 0 || !finite)
    io_write("WARNING: Problem fitting the model to the data", status);
  io_write("INFO: Number of function calls = " + fio_field_i(outcome.evaluations, 8), status);
  io_write("INFO: Sum of squares = " + fio_field_g(outcome.sum_squares, 14, 5, false), status);
  // Ended by the model function, or a sum of squares that is not finite:
  // nothing of the fit is kept.
  if (!finite || fit_result == ma_fit_terminated) return;
  vso_fit_results(geometry, xstrelm, ystrelm, xendelm, yendelm, c.x_axis, c.y_axis, fitted,
                  status);
  if (status != st_good_value) return;
  model = std::move(fitted);
  outcome.fitted = true;
  ma_rcopy(xmaxdat, yendelm, image.data(), xstrelm, ystrelm, xendelm, yendelm, xmaxdat, ymaxdat,
           model_array, status);
}

std::vector<std::string> vso_fit_results_text(
    const VsoFitModel& m, const std::array<float, vso_max_parameters>& errors) {
  std::vector<std::string> t = {"PARAMETERS OF FIT", "", "", "No Quantity  Value      Error", ""};
  auto name = [](std::string n) {
    n.resize(10, ' ');
    return n;
  };
  for (int i = 0; i < m.total_params; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.push_back(name(m.names[k]) + " " + fio_field_e(m.values[k], 12, 5) + " " +
                fio_field_e(errors[k], 9, 2));
  }
  for (int i = 0; i < m.number_results; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.push_back(name(m.result_names[k]) + " " + fio_field_e(m.result_values[k], 10, 3));
  }
  return t;
}
