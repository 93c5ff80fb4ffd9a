// "SEQUENCE" over arbitrary bytes as its macro file: a loop of two steps
// with no variables, each step's replay read to its end. The file is taken
// only with a macro header; whatever it holds, the sequence ends with no
// file left open.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/text_files.h"
#include "shell/shell_commands.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (text.find("SLEEP") != std::string::npos) return 0;
  const std::string name = fuzz_write_file(data, size);
  // A file refused as a macro is answered with the user escape.
  fuzz_feed_stdin("1\n2\n1\n" + name + "\n0\n\\\\\n");
  io_dbdb.end_of_input = false;
  io_dbdb.sequence_run = false;
  std::string macro = name;
  for (int step = 0; step < 3; ++step) {
    int status = fuzz_good_status();
    vso_sequence(macro, status);
    if (!io_dbdb.inmacro) break;
    std::string line;
    for (int i = 0; i < 5000 && status == st_good_value; ++i)
      io_read_macro(io_unit_inmacro, line, status);
    status = fuzz_good_status();
    io_close_inmacro(status);
  }
  if (io_dbdb.inmacro || io_unit_file(io_unit_inmacro) != nullptr) __builtin_trap();
  io_dbdb.sequence_run = false;
  return 0;
}
