// The translation of an answer line (comments, continuation, assignment,
// substitution) on arbitrary text. Assignments it carries out are undone so
// that every input meets the same variable table.
#include <cstdint>
#include <string>

#include "services/line_translation.h"
#include "services/status.h"
#include "services/variables.h"

namespace {

void reset_variables() {
  int status = st_good_value;
  for (;;) {
    int count = 0, retstat = 0;
    std::string name;
    IoValue value;
    io_inq_varnum(1, count, retstat, name, value, status);
    if (retstat != 0) break;
    io_unset_variable(name, retstat, status);
    if (retstat != 0) break;
  }
  int retstat = 0;
  io_set_variable("N", 'i', 3, false, 0.0f, 0, "", retstat, status);
  io_set_variable("T", 's', 0, false, 0.0f, 5, "hello", retstat, status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_variables();
  std::string line(reinterpret_cast<const char*>(data), size);
  int length = 0;
  int return_code = 0;
  int status = st_good_value;
  st_def_system(status);
  io_translate(length, line, return_code, 200, status);
  if (length < 0 || length > 200) __builtin_trap();
  return 0;
}
