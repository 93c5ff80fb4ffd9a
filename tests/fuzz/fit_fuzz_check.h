// The promise of the fit model readers on any bytes: a model they take can
// be fitted. OPTIMISE runs on it over a small image of a peak on a level,
// with a budget of at most two evaluations a parameter: it must end with
// the status good (no question to reset it), and a fit reported as made
// must have a finite sum of squares.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "fitting/fit_driver.h"
#include "services/status.h"

inline void fit_fuzz_optimise(VsoFitModel model) {
  constexpr int n = 12;
  std::vector<float> axis(n), data(n * n), memory(n * n, 0.0f);
  for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = i + 0.5f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float dx = i - 5.5f, dy = j - 6.0f;
      data[static_cast<std::size_t>(j * n + i)] = 2.0f + 8.0f * std::exp(-0.2f * (dx * dx + dy * dy));
    }
  const auto mask = std::make_unique<bool[]>(n * n);
  VsoDataSet current;
  current.xmaxdat = current.xnumdat = current.xendelm = n;
  current.ymaxdat = current.ynumdat = current.yendelm = n;
  current.data = data.data();
  current.mask = mask.get();
  current.x_axis = current.y_axis = axis.data();
  current.x_pixel_size = current.y_pixel_size = 1e-4f;
  current.defined = true;
  VsoGeometry geometry;
  geometry.x_pixel_size = geometry.y_pixel_size = 1e-4f;
  geometry.distance = 0.315f;
  geometry.wavelength = 1.0e-10f;
  model.iters_per_param = std::min(model.iters_per_param, 2.0f);
  VsoFitOutcome outcome;
  int status = st_good_value;
  st_def_system(status);
  vso_lsqvenso(geometry, current, model, memory.data(), outcome, status);
  if (status != st_good_value) __builtin_trap();
  if (outcome.made() && !std::isfinite(outcome.sum_squares)) __builtin_trap();
}
