// The TIFF and ImageQuant input command on arbitrary bytes, on the road
// without the region dialogue (a file-series read), the mirror and square
// law chosen by the first byte: a success fills a defined size inside the
// arrays of 64 x 5 (rows wide enough for the vector roads of the decoders),
// a refusal leaves them as they were.
#include <cstdint>
#include <string>

#include "formats/dialogues/format_readers.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool imagequant = data[0] & 1;
  std::string name = fuzz_write_file(data + 1, size - 1);
  fuzz_no_answers();
  ReaderArrays a(64, 5);
  FioInputRead read;
  read.gui = true;
  read.input_options = false;
  read.file_name = name;
  read.retstat = -99;
  int status = fuzz_good_status();
  const int retstat =
      call_dialogue(read, a, status, [imagequant](FioInputRead& r, VsoDataSet& s, int& st) {
        fio_in_iq(imagequant, imagequant, r, s, st);
      });
  fuzz_check_read(retstat, status, a);
  return 0;
}
