// The user calibrant file on arbitrary bytes: at most the asked number of
// d-spacings, each a positive finite length.
#include <cmath>
#include <cstdint>
#include <string>

#include "diffraction/calibrant/calibrant_tables.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value;
  st_def_system(status);
  float d[vso_max_dspacings + 1];
  d[vso_max_dspacings] = -7.0f;  // must stay untouched
  int retstat = -1, n = -1;
  vso_read_dspacings(file_name, vso_max_dspacings, retstat, n, d, status);
  if (status != st_good_value) return 0;
  if (retstat == 0 && (n < 0 || n > vso_max_dspacings)) __builtin_trap();
  for (int i = 0; retstat == 0 && i < n; ++i)
    if (!std::isfinite(d[i]) || !(d[i] > 0.0f)) __builtin_trap();
  if (d[vso_max_dspacings] != -7.0f) __builtin_trap();
  return 0;
}
