// The DIP-2000 reader, which always asks for the file name and the byte
// order: both answers come from standard input, set to an answer file.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = fuzz_write_file(data, size);
  const std::string answers = name + ".answers";
  fuzz_write_named(answers, name + "\n" + (size % 2 == 0 ? "NO" : "YES") + "\n");
  if (std::freopen(answers.c_str(), "r", stdin) == nullptr) return 0;
  ReaderArrays a(6, 4);
  int status = fuzz_good_status();
  call_asking<fio_in_dip2000>(a, status);
  if (status == st_good_value && (a.xnumdat > a.xm || a.ynumdat > a.ym)) __builtin_trap();
  return 0;
}
