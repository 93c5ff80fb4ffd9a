// The binary input command's keyboard questions on arbitrary answers: the
// bytes up to the first zero byte are typed after the file name (the image
// size, the data type, the byte order and sign, and whatever follows), the
// rest is the file. A success fills a defined size inside the arrays of
// 6 x 4, a refusal or an escape leaves them as they were.
#include <cstdint>
#include <string>

#include "formats/codecs/formats_kept.h"
#include "formats/dialogues/format_readers.h"
#include "services/io_state.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string answers, bytes;
  fuzz_split(data, size, answers, bytes);
  // A menu answer beginning with "$" is a shell command.
  if (answers.find('$') != std::string::npos) return 0;
  std::string name = fuzz_write_file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
  fuzz_feed_stdin(name + "\n" + answers + "\n");
  // Every run starts as the program does: no line half read, the input not
  // ended, the remembered answers at their defaults.
  io_dbdb = IoDbdb{};
  io_dbinteractive.assign(io_line_length, ' ');
  vso_formats_kept_reset();
  ReaderArrays a(6, 4);
  FioInputRead read;
  read.file_name = name;
  read.retstat = -99;
  int status = fuzz_good_status();
  const int retstat = call_dialogue(read, a, status, fio_in_binary);
  fuzz_check_read(retstat, status, a);
  return 0;
}
