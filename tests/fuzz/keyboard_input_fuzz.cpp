// The keyboard input command on arbitrary answers and files: the first
// byte picks the format in the menu, the bytes up to the next zero byte are
// typed after the file's name (the reader's questions), the rest is the
// file. A read defines the data set with a size inside its arrays of 6 x 4;
// a failure leaves it undefined; the input stream is closed either way.
#include <array>
#include <cstdint>
#include <string>

#include "formats/codecs/formats_kept.h"
#include "io_menus/image_io.h"
#include "services/io_state.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The menu's items, as typed.
const std::array<const char*, 30> formats{"1-D ASCII FREE FORMAT",
                                          "2-D ASCII FREE FORMAT",
                                          "ADSC DETECTOR FORMAT",
                                          "BINARY (UNFORMATTED)",
                                          "BRUKER FORMAT",
                                          "BSL FORMAT",
                                          "ZELOPIN FORMAT",
                                          "COMPRESSED DIFFRACTION DATA",
                                          "DIP-2000 (MAC SCIENCE)",
                                          "KRIV DATA FORMAT",
                                          "VENSO STANDARD FORMAT",
                                          "FUJI BAS-2000",
                                          "GAS 2-D DETECTOR (KRIV)",
                                          "HAMAMATSU PHOTONICS",
                                          "HELP",
                                          "HUFFMAN",
                                          "IMAGEQUANT",
                                          "TARVO",
                                          "MAR RESEARCH FORMAT",
                                          "MAR-PCK FORMAT",
                                          "NEW MAR CODE",
                                          "PDS FORMAT",
                                          "PHOTOMETRICS CCD FORMAT",
                                          "PMC FORMAT",
                                          "PRINCETON CCD FORMAT",
                                          "RIGAKU R-AXIS",
                                          "TIFF",
                                          "UNKNOWN",
                                          "USER INTENSITIES",
                                          "DOLV FORMAT"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string answers, bytes;
  fuzz_split(data + 1, size - 1, answers, bytes);
  // An answer beginning with "$" is a shell command.
  if (answers.find('$') != std::string::npos) return 0;
  std::string name =
      fuzz_write_file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  fuzz_feed_stdin(std::string(formats[data[0] % formats.size()]) + "\n" + name + "\n" + answers +
                  "\n");
  io_dbdb = IoDbdb{};
  io_dbinteractive.assign(io_line_length, ' ');
  vso_formats_kept_reset();
  ReaderArrays a(6, 4);
  VsoDataSet set = reader_set(a);
  std::string file_name = name;
  int status = fuzz_good_status();
  fio_input(file_name, set, status);
  if (io_file_in.open) __builtin_trap();
  if (set.defined && (status != st_good_value || set.xnumdat < 1 || set.xnumdat > a.xm ||
                      set.ynumdat < 1 || set.ynumdat > a.ym))
    __builtin_trap();
  return 0;
}
