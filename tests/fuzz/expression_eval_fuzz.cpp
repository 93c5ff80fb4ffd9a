// The expression evaluator on arbitrary text, with a few variables of every
// type defined.
#include <cstdint>
#include <string>

#include "services/expression_eval.h"
#include "services/status.h"
#include "services/variables.h"

namespace {

void define_variables() {
  int status = st_good_value;
  int retstat = 0;
  io_set_variable("I", 'i', 7, false, 0.0f, 0, "", retstat, status);
  io_set_variable("R", 'r', 0, false, -2.5f, 0, "", retstat, status);
  io_set_variable("L", 'l', 0, true, 0.0f, 0, "", retstat, status);
  // The 9 is the length of "some text"; the two must change together.
  io_set_variable("S", 's', 0, false, 0.0f, 9, "some text", retstat, status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The comma expression runs the definitions once per process, on the first input; later inputs
  // do not set them again.
  static const bool defined = (define_variables(), true);
  (void)defined;
  std::string text(reinterpret_cast<const char*>(data), size);
  int length = static_cast<int>(size);
  int retstat = 0;
  IoValue value;
  int status = st_good_value;
  st_def_system(status);
  // No result is checked here: an input fails only by crashing, hanging or tripping a sanitizer
  // inside the evaluator.
  io_evaluate(length, text, retstat, value, status);
  return 0;
}
