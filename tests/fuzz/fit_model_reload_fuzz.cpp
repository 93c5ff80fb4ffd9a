// "LOAD MODEL" of arbitrary bytes over a model already loaded, then
// OPTIMISE: a file refused leaves the earlier model exactly as it was, a
// file taken gives a model that can be fitted, and either way the fit
// ends with the status good.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fitting/fit_model.h"
#include "fitting/model_file.h"
#include "services/status.h"
#include "tests/fuzz/fit_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A Gaussian on a level, written once to a file of its own.
const std::string& sound_model_file() {
  // The initialiser of a static runs once per process, so later inputs get the same name back
  // without writing again. The process id in the name keeps fuzzers running side by side off each
  // other's file.
  static const std::string name = [] {
    const std::string n = "/tmp/venso_fuzz_reload_" + std::to_string(getpid()) + ".mdl";
    std::FILE* f = std::fopen(n.c_str(), "w");
    if (f == nullptr) std::abort();
    // The seven parameters are one PCH row and six GAU rows. The polynomial range 0.5 to 11.5 is
    // that of the 12-element axis in fit_fuzz_optimise.
    std::fputs(
        "! VENSO Fit Model Parameter File\n \nX_ORDER = 0\nY_ORDER = 0\nX_MIN_POLY = 0.5\n"
        "Y_MIN_POLY = 0.5\nX_MAX_POLY = 11.5\nY_MAX_POLY = 11.5\nNUMBER_OF_FUNCTIONS = 2\n"
        "NUMBER_OF_PARAMETERS = 7\n",
        f);
    // Each row holds the name, the info code, the starting value and the scale factor, in the
    // order the loop below prints them.
    const char* rows[7][4] = {{"PCH 0X 0Y", "12001", "7.0", "0.1"},
                              {"GAU 1 XCe", "10602", "5.0", "0.1"},
                              {"GAU 1 YCe", "20602", "6.5", "0.1"},
                              {"GAU 1 MAX", "30602", "7.0", "0.1"},
                              {"GAU 1 1SD", "40602", "1.8", "0.1"},
                              {"GAU 1 2SD", "50602", "1.4", "0.1"},
                              {"GAU 1 ANG", "60602", "0.1", "0.01"}};
    // The file counts parameters from 1 and rows from 0: i = 0 writes MODEL_PARAMETERS(1) = 7.0
    // and SCALE_FACTORS(1) = 0.1. Every parameter gets the constraint False.
    for (int i = 0; i < 7; ++i)
      std::fprintf(f,
                   "PARAMETER_NAMES(%d) = %s\nMODEL_PARAMETERS_INFO(%d) = %s\n"
                   "MODEL_PARAMETERS(%d) = %s\nPARAMETER_CONSTRAINTS(%d) = False\n"
                   "SCALE_FACTORS(%d) = %s\n",
                   i + 1, rows[i][0], i + 1, rows[i][1], i + 1, rows[i][2], i + 1, i + 1,
                   rows[i][3]);
    // Closing flushes the buffered text, so the file is whole before the loader opens it by name.
    std::fclose(f);
    return n;
  }();
  return name;
}

// Compares with plain ==, without a tolerance, because a refused load may not alter a field even
// slightly. A field added to the model has to be added here too, or a change to it goes unnoticed.
bool same_model(const VsoFitModel& a, const VsoFitModel& b) {
  const VsoFitShape &s = a.shape, &t = b.shape;
  return a.total_params == b.total_params && a.number_results == b.number_results &&
         s.number_features == t.number_features && s.x_order == t.x_order &&
         s.y_order == t.y_order && s.x_min_poly == t.x_min_poly && s.y_min_poly == t.y_min_poly &&
         s.x_max_poly == t.x_max_poly && s.y_max_poly == t.y_max_poly && a.values == b.values &&
         a.descriptions == b.descriptions && a.constraints == b.constraints &&
         a.scales == b.scales && a.names == b.names && a.apply_weights == b.apply_weights &&
         a.accuracy == b.accuracy && a.iters_per_param == b.iters_per_param;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& sound = sound_model_file();
  const std::string& file_name = fuzz_write_file(data, size);
  // Both names go into one pipe, the sound one first, since the two loads below read their answers
  // from it in turn.
  fuzz_feed_stdin(sound + "\n" + file_name + "\n");
  int status = st_good_value;
  st_def_system(status);
  VsoFitModel model;
  bool loaded = false;
  vso_loadmodel(model, loaded, status);
  // This load does not depend on the fuzzed bytes. Without a good model here, the comparison after
  // the second load would prove nothing.
  if (!loaded || status != st_good_value) __builtin_trap();
  const VsoFitModel before = model;
  // Still true from the first load, so it is cleared to let only the second load set it.
  loaded = false;
  vso_loadmodel(model, loaded, status);
  if (status != st_good_value) __builtin_trap();
  if (!loaded && !same_model(model, before)) __builtin_trap();
  if (model.total_params < 0 || model.total_params > vso_max_parameters) __builtin_trap();
  fit_fuzz_optimise(model);
  return 0;
}
