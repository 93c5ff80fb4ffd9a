// The keyboard entry of data values on arbitrary typed lines (the bytes as
// standard input, ended by the user escape and a 0): the values counted lie
// within the first row of the arrays of 6 x 2.
#include <cstdint>
#include <string>

#include "formats/dialogues/format_readers.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = fuzz_write_file(data, size);
  const std::string answers = name + ".answers";
  fuzz_write_named(answers, std::string(reinterpret_cast<const char*>(data), size) + "\n\\\\\n0\n");
  if (std::freopen(answers.c_str(), "r", stdin) == nullptr) return 0;
  ReaderArrays a(6, 2);
  int status = fuzz_good_status();
  call_asking<fio_in_user>(a, status);
  if (io_file_in.open) __builtin_trap();
  if (status == st_good_value && a.xnumdat > 0 && (a.xnumdat > a.xm || a.ynumdat != 1))
    __builtin_trap();
  return 0;
}
