// The compressed diffraction data input command on arbitrary bytes, its
// file name answered from standard input: a success fills a defined size
// inside the arrays of 7 x 5, a failure leaves them as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = fuzz_write_file(data, size);
  const std::string answers = name + ".answers";
  fuzz_write_named(answers, name + "\n");
  if (std::freopen(answers.c_str(), "r", stdin) == nullptr) return 0;
  ReaderArrays a(7, 5);
  a.xnumdat = a.ynumdat = 0;
  const ReaderArrays before = a;
  int status = fuzz_good_status();
  call_asking<fio_in_cdd>(a, status);
  if (status != st_good_value) return 0;
  if (a.xnumdat < 0 || a.xnumdat > a.xm || a.ynumdat < 0 || a.ynumdat > a.ym) __builtin_trap();
  fuzz_check_read(a.xnumdat > 0 ? 0 : 1, status, a, false, &before);
  return 0;
}
