// The macro replay on arbitrary text: DO loops, their ends and the comment
// lines, read line by line until the end; the file is closed afterwards.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/text_files.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // A pause would only make the run slow.
  if (text.find("SLEEP") != std::string::npos) return 0;
  fuzz_no_answers();
  std::string name = fuzz_write_file(data, size);
  int status = fuzz_good_status();
  io_open_inmacro(false, name, status);
  if (status != st_good_value) return 0;
  // A loop of many steps is bounded by the lines taken, not by the file.
  std::string line;
  for (int i = 0; i < 5000 && status == st_good_value; ++i)
    io_read_macro(io_unit_inmacro, line, status);
  status = fuzz_good_status();
  io_close_inmacro(status);
  if (io_dbdb.inmacro || io_unit_file(io_unit_inmacro) != nullptr) __builtin_trap();
  return 0;
}
