// The format recognition behind every GUI input on arbitrary bytes, under a
// name whose extension the first byte chooses (and, for the gas detector,
// a companion "hm" file): it names a format of the GUI input or leaves the
// caller's, and leaves no input stream open. Extensions that bring up the
// format menu are left out, the menu being a question.
#include <cstdint>
#include <string>

#include "formats/codecs/file_type.h"
#include "formats/codecs/stream_io.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const extensions[] = {".001", ".kdf", ".img", ".info", ".tif", ".vso",
                                           ".gel", ".pck", ".spe", ".mar3450", "", "hm"};
  if (size < 1) return 0;
  const std::string& scratch = fuzz_write_file(data + 1, size - 1);
  const std::string extension = extensions[data[0] % std::size(extensions)];
  std::string name = scratch + extension;
  fuzz_write_named(name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  if (extension.empty()) fuzz_write_named(name + "hm", "");
  if (extension == ".info") fuzz_write_named(scratch, "");
  fuzz_no_answers();
  std::string format = "kept", file = name;
  int retstat = -9, status = fuzz_good_status();
  fio_file_type(file, retstat, format, status);
  if (io_file_in.open || format.empty()) __builtin_trap();
  return 0;
}
