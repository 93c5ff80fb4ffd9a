// "LOAD MODEL" on arbitrary bytes: a model it takes must have counts the
// arrays can hold, and it must evaluate without going outside them.
#include <cstdint>
#include <string>
#include <vector>

#include "fitting/fit_model.h"
#include "fitting/model_file.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file_name = fuzz_write_file(data, size);
  fuzz_feed_stdin(file_name + "\n");
  int status = st_good_value;
  st_def_system(status);
  VsoFitModel model;
  VsoLsqInc block;
  bool loaded = false;
  vso_loadmodel(model, block, loaded, status);
  if (!loaded) return 0;
  if (model.total_params < 0 || model.total_params > vso_max_parameters) __builtin_trap();
  if (block.x_order < 0 || block.x_order >= 40 || block.y_order < 0 || block.y_order >= 40)
    __builtin_trap();
  constexpr int n = 16;
  std::vector<float> axis(n), image(n * n);
  for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = i + 0.5f;
  int s = st_good_value;
  for (int f = 1; f <= block.number_features && f <= 3; ++f)
    vso_feature(1e-4f, 1e-4f, f, vso_max_parameters, model.values.data(),
                model.descriptions.data(), model.total_params, n, n, 1, 1, n, n, block.x_order,
                block.y_order, block.x_min_poly, block.y_min_poly, block.x_max_poly,
                block.y_max_poly, axis.data(), axis.data(), image.data(), s);
  return 0;
}
