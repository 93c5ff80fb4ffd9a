// The TIFF size question and image reader on arbitrary bytes, into program
// arrays of 64 x 5 (rows wide enough for the vector roads of the decoders),
// with the re-binning, the mirror and the SSE2 road chosen by the input: a
// success gives a size inside the arrays, a refusal leaves them as they were.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 64;
  constexpr int ymaxdat = 5;
  const std::string& file_name = fuzz_write_file(data, size);
  const int choice = size > 0 ? data[size - 1] : 0;
  int status = st_good_value;
  st_def_system(status);
  int result = 0, id = 0;
  fio_fileopen(file_name, "READ", result, id, status);
  if (result != 0) return 0;
  int width = 0, length = 0;
  fio_tiff_imagesize(id, 1, result, width, length, status);
  st_def_system(status);
  const int x_rebin = 1 + choice % 3, y_rebin = 1 + (choice / 3) % 2;
  std::vector<float> values(xmaxdat * ymaxdat, -7.0f);
  FioImageView view = array_view(xmaxdat, ymaxdat, nullptr, nullptr, values.data());
  view.xnumdat = view.ynumdat = -1;
  FioInputRegion region{1, 1, xmaxdat * x_rebin, ymaxdat * y_rebin, x_rebin, y_rebin};
  fio_tiff_narrow_vectors(choice & 32);
  fio_clear_arrays_overwritten();
  fio_in_iqrimage(id, 1, choice & 64, choice & 128, view, region, result, status);
  const int nx = view.xnumdat, ny = view.ynumdat;
  int closed = 0;
  fio_fileclosec(id, closed);
  if (status == st_good_value && result <= 0 &&
      (nx < 1 || nx > xmaxdat || ny < 1 || ny > ymaxdat))
    __builtin_trap();
  // Only a read that the system fails part-way may leave part of an image.
  if ((status != st_good_value || result > 0) && !fio_arrays_overwritten())
    for (float v : values)
      if (v != -7.0f) __builtin_trap();
  fio_tiff_narrow_vectors(false);
  return 0;
}
