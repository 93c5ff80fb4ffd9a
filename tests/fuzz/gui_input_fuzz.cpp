// The GUI input of a named file, as a series reads each member, on
// arbitrary bytes: the first byte picks the series' format (taken where the
// file's bytes do not tell theirs), the rest is the file. A read defines
// the data set with a size inside its arrays of 6 x 4; a refusal leaves its
// size, texts and pixel sizes as they were; the input stream is closed
// either way.
#include <cstdint>
#include <string>

#include "formats/codecs/formats_kept.h"
#include "io_menus/gui_image_io.h"
#include "gui/message_boxes.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool same_description(const VsoDataSet& a, const VsoDataSet& b) {
  return a.xnumdat == b.xnumdat && a.ynumdat == b.ynumdat && a.title == b.title &&
         a.xlabel == b.xlabel && a.ylabel == b.ylabel && a.zlabel == b.zlabel &&
         a.x_pixel_size == b.x_pixel_size && a.y_pixel_size == b.y_pixel_size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::string name = fuzz_write_file(data + 1, size - 1);
  fuzz_no_answers();
  vso_formats_kept_reset();
  ReaderArrays a(6, 4);
  a.xnumdat = a.ynumdat = 2;
  a.title = "earlier";
  VsoDataSet set = reader_set(a);
  const VsoDataSet before = set;
  int status = fuzz_good_status();
  {
    const GsUnattended unattended;
    const FioSeriesFormat series(fuzz_series_formats[data[0] % fuzz_series_formats.size()]);
    fio_gui_input({}, fio_given_file, name, set, status);
  }
  if (io_file_in.open) __builtin_trap();
  if (set.defined && (status != st_good_value || set.xnumdat < 1 || set.xnumdat > a.xm ||
                      set.ynumdat < 1 || set.ynumdat > a.ym))
    __builtin_trap();
  if (!set.defined && !same_description(set, before)) __builtin_trap();
  return 0;
}
