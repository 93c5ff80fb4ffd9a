// The defaults file loader on arbitrary bytes, then a look-up and a save of
// what it stored.
#include <cstdint>
#include <string>

#include "services/settings_store.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file_name = fuzz_write_file(data, size);
  io_database = IoDatabase{};
  int status = st_good_value;
  st_def_system(status);
  int result = 0;
  io_load_database(file_name, result, status);
  int length = 0;
  std::string value;
  io_inq_keyvalue("KEY", length, value, result, status);
  io_set_keyvalue("#RUN_ONLY", 3, "abc", result, status);
  io_save_database(file_name, result, status);
  io_database = IoDatabase{};
  io_load_database(file_name, result, status);
  return 0;
}
