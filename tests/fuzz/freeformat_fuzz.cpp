// The 1-D column reader on arbitrary text, answering its layout questions
// from an answer file set as standard input; then the list reader on the
// same file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/text_1d.h"
#include "formats/dialogues/format_readers.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& name = fuzz_write_file(data, size);
  const std::string answers = name + ".answers";
  const int skip = size > 0 ? data[0] % 3 : 0;
  fuzz_write_named(answers, name + "\n\n" + std::to_string(skip) + "\n" +
                                std::to_string(size % 5) + "\n0\n" + std::to_string(size % 3) +
                                "\n2\n");
  if (std::freopen(answers.c_str(), "r", stdin) == nullptr) return 0;
  constexpr int most = 6;
  std::vector<float> x(most), y(most);
  fuzz_fill_sentinel(x.data(), x.size());
  fuzz_fill_sentinel(y.data(), y.size());
  int n = 0;
  std::string opened;
  int status = fuzz_good_status();
  fio_in_freeformat("", most, n, x.data(), y.data(), opened, status);
  if (n < 0 || n > most) __builtin_trap();
  // Every coordinate counted is a value of the file or 0.0.
  if (status == st_good_value) {
    fuzz_check_no_sentinel(x.data(), static_cast<std::size_t>(n), data, size);
    fuzz_check_no_sentinel(y.data(), static_cast<std::size_t>(n), data, size);
  }
  fuzz_fill_sentinel(x.data(), x.size());
  status = fuzz_good_status();
  int retstat = 0, count = 0;
  fio_in_1dascii(name, most, retstat, count, x.data(), status);
  if (count < 0 || count > most || io_file_in.open) __builtin_trap();
  if (retstat == 0 && status == st_good_value)
    fuzz_check_no_sentinel(x.data(), static_cast<std::size_t>(count), data, size);
  return 0;
}
