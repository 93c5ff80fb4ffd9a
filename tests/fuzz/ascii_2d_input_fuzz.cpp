// The 2-D text input command on arbitrary bytes (the GUI road, its size
// questions answered from the first three bytes): a success fills a
// defined size inside the arrays of 6 x 4, a refusal leaves them as they
// were.
#include <cstdint>
#include <string>

#include "formats/dialogues/format_readers.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::string& name = fuzz_write_file(data + 3, size - 3);
  const std::string answers = name + ".answers";
  fuzz_write_named(answers, std::to_string(1 + data[0] % 8) + "\n" + std::to_string(1 + data[1] % 6) +
                                "\n" + std::to_string(data[2] % 3) + "\n");
  if (std::freopen(answers.c_str(), "r", stdin) == nullptr) return 0;
  ReaderArrays a(6, 4);
  int status = fuzz_good_status();
  fuzz_check_read(call_reader<fio_in_2dascii>(name, a, status), status, a);
  return 0;
}
