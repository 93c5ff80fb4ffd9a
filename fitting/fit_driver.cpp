#include "fitting/fit_driver.h"

#include <cmath>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "formats/fixed_fields.h"
#include "maths/least_squares.h"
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

void vso_fit_results(float x_pixel_size, float y_pixel_size, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, const float* x_axis, const float* y_axis,
                     VsoFitModel& model, int& status) {
  if (st_bad(position, status)) return;
  model.number_results = 0;
  VsoGeometry geometry;
  geometry.distance = 0.315f;
  geometry.wavelength = 1.488e-10f;
  vso_geometry_load(geometry, status);
  const float distance = geometry.distance;
  std::vector<float> work(static_cast<std::size_t>(xendelm) * yendelm);
  const VsoLsqInc& block = qolm_vso_lsqinc;
  float xc = 0.0f, yc = 0.0f;
  int rowlines = 0;
  auto integral = [&](float height, float xp, float yp, float sr, float sa) {
    float value = 0.0f;
    vso_pgauint(xendelm, yendelm, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis, height, xp,
                yp, xc, yc, sr, sa, work.data(), value, status);
    return value;
  };
  for (int f = 1; f <= block.number_features && status == st_good_value; ++f) {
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

void vso_lsqvenso(float x_pixel_size, float y_pixel_size, int xmaxdat, int ymaxdat,
                  const float* x_axis, const float* y_axis, const float* data,
                  const float* variances, const bool* mask, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, VsoFitModel& model, int& num_evaluations,
                  float* model_array, bool& fitted, int& status) {
  fitted = false;
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat ||
      model.total_params > vso_max_parameters || model.total_params < 0)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);

  // The engine needs a non-zero scale for every parameter it varies.
  for (int i = 0; i < model.total_params; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!model.constraints[k] && !(model.scales[k] != 0.0f && std::isfinite(model.scales[k]))) {
      io_write("WARNING: Parameter " + std::to_string(i + 1) +
                   " is varied with a scale factor of 0: the fit is not made",
               status);
      io_write("         (set its scale with CHANGE SCALE, or constrain it)", status);
      return;
    }
  }

  // Weighted residuals are divided by the standard deviations.
  bool weighted = model.apply_weights;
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

  VsoLsqInc& block = qolm_vso_lsqinc;
  block.x_pixel_size = x_pixel_size;
  block.y_pixel_size = y_pixel_size;
  block.x_axis = x_axis;
  block.y_axis = y_axis;

  const int max_fun_calls = static_cast<int>(
      std::lround(static_cast<double>(model.total_params) * model.iters_per_param));
  std::vector<int> constraints(static_cast<std::size_t>(vso_max_parameters), 0);
  for (int i = 0; i < model.total_params; ++i)
    constraints[static_cast<std::size_t>(i)] = model.constraints[static_cast<std::size_t>(i)] ? 1 : 0;
  int max_parameters = vso_max_parameters;
  int total = model.total_params;
  int fit_result = 0;
  float sum_squares = 0.0f;
  {
    const VsoFeatureCache keep;
    ma_modelfit(2, vso_funvenso, true, weighted, true, xmaxdat, ymaxdat, data, mask,
                weighted ? sigmas.data() : nullptr, xstrelm, ystrelm, xendelm, yendelm, 1,
                max_fun_calls, 1.0e-5f, 100.0f, 5.0e-7f, &max_parameters, &total,
                model.descriptions.data(), &max_parameters, model.total_params,
                constraints.data(), model.scales.data(), xmaxdat, ymaxdat, true,
                model.values.data(), model_array, fit_result, num_evaluations, sum_squares,
                status);
  }
  if (status != st_good_value) {
    model.number_results = 0;
    st_save(position);
    return;
  }
  if (fit_result > 0) io_write("WARNING: Problem fitting the model to the data", status);
  io_write("INFO: Number of function calls = " + fio_field_i(num_evaluations, 8), status);
  io_write("INFO: Sum of squares = " + fio_field_g(sum_squares, 14, 5, false), status);
  vso_fit_results(x_pixel_size, y_pixel_size, xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis,
                  model, status);
  // No evaluation (nothing varied, too few data) leaves the model array
  // as it was.
  fitted = num_evaluations > 0;
}
