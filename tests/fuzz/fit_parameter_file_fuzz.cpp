// "INPUT PARAMETERS" FILE on arbitrary bytes: a model it takes must have
// counts the arrays can hold, and fit; a refused file changes nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "fitting/fit_model.h"
#include "fitting/parameter_file.h"
#include "services/status.h"
#include "tests/fuzz/fit_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file_name = fuzz_write_file(data, size);
  fuzz_feed_stdin(file_name + "\n");
  int status = st_good_value;
  st_def_system(status);
  constexpr int n = 24;
  const auto mask = std::make_unique<bool[]>(n * n);
  VsoFitModel model;
  int mask_x = n, mask_y = n;
  bool loaded = false;
  vso_inp_parameters(n, n, mask_x, mask_y, mask.get(), model, loaded, status);
  if (!loaded) {
    if (model.total_params != 0 || model.shape.number_features != 0) __builtin_trap();
    return 0;
  }
  if (model.total_params < 0 || model.total_params > vso_max_parameters) __builtin_trap();
  if (model.number_results < 0 || model.number_results > vso_max_results) __builtin_trap();
  if (mask_x < 0 || mask_x > n || mask_y < 0 || mask_y > n) __builtin_trap();
  fit_fuzz_optimise(model);
  return 0;
}
