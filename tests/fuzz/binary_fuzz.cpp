// The raw binary codec on arbitrary bytes into program arrays of 6 x 4 (also
// the layout it reads). The first byte chooses the value type (a fifth
// choice is no valid size at all), the second the swap and sign, the third
// the start byte; the rest is the file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/raw_binary.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  constexpr int xmaxdat = 6;
  constexpr int ymaxdat = 4;
  static constexpr std::array<int, 5> sizes{4, 1, 2, 4, 8};
  int status = st_good_value;
  st_def_system(status);
  BinaryDataLayout layout;
  layout.nx = xmaxdat;
  layout.ny = ymaxdat;
  layout.value_size = sizes[data[0] % sizes.size()];
  layout.real_values = data[0] % sizes.size() == 3;
  layout.swap = (data[1] & 1) != 0;
  layout.signed_values = (data[1] & 2) != 0;
  layout.start_byte = 1 + data[2] % 64;

  std::vector<float> values(xmaxdat * ymaxdat);
  const std::string& file_name = fuzz_write_file(data + 3, size - 3);
  int opened = 0, stream = 0;
  fio_fileopen(file_name, "READ", opened, stream, status);
  if (opened != 0 || status != st_good_value) return 0;
  int retstat = -1;
  FioImageView view = array_view(xmaxdat, ymaxdat, nullptr, nullptr, values.data());
  fio_read_binary_data(stream, layout, view, retstat, status);
  const int xnumdat = view.xnumdat, ynumdat = view.ynumdat;
  if (retstat == 0 && (xnumdat < 1 || xnumdat > xmaxdat || ynumdat < 1 || ynumdat > ymaxdat))
    __builtin_trap();
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  if (io_file_in.open) __builtin_trap();
  return 0;
}
