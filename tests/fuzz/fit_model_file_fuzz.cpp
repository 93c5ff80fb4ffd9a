// "LOAD MODEL" on arbitrary bytes: a model it takes must have counts the
// arrays can hold, evaluate without going outside them, and fit.
#include <cstdint>
#include <string>
#include <vector>

#include "fitting/fit_model.h"
#include "fitting/model_file.h"
#include "services/status.h"
#include "tests/fuzz/fit_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

// The bytes reach the loader by way of the scratch file, whose name is queued on standard input as
// the answer to its question. A refused file ends the run at once, with nothing checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file_name = fuzz_write_file(data, size);
  fuzz_feed_stdin(file_name + "\n");
  int status = st_good_value;
  st_def_system(status);
  VsoFitModel model;
  bool loaded = false;
  vso_loadmodel(model, loaded, status);
  if (!loaded) return 0;
  const VsoFitShape& shape = model.shape;
  if (model.total_params < 0 || model.total_params > vso_max_parameters) __builtin_trap();
  if (shape.x_order < 0 || shape.x_order >= 40 || shape.y_order < 0 || shape.y_order >= 40)
    __builtin_trap();
  constexpr int n = 16;
  std::vector<float> axis(n), image(n * n);
  for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = i + 0.5f;
  VsoGeometry geometry;
  geometry.x_pixel_size = geometry.y_pixel_size = 1e-4f;
  geometry.distance = 0.315f;
  int s = st_good_value;
  // Evaluates at most the first three features: a model with 2 gets f = 1 and 2, one with none
  // skips the loop.
  for (int f = 1; f <= shape.number_features && f <= 3; ++f)
    vso_feature(geometry, f, model, n, n, 1, 1, n, n, axis.data(), axis.data(), image.data(), s);
  // The model is passed by value, so the lower evaluation budget set there touches only a copy.
  fit_fuzz_optimise(model);
  return 0;
}
