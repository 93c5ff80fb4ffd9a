// The BSL/OTOKO codec on arbitrary bytes, with no questions: the bytes read
// as a header file, then every data-set it lists (at most four) read as
// image 1 and its last image from the same bytes taken as the data file,
// into arrays of 6 x 5.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/bsl_format.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr int xmaxdat = 6;
  constexpr int ymaxdat = 5;
  const std::string& file_name = fuzz_write_file(data, size);
  int status = st_good_value, opened = 1, stream = 0, closed = 0;
  st_def_system(status);
  fio_fileopen(file_name, "READ_ASCII", opened, stream, status);
  if (opened != 0) return 0;
  std::vector<FioBslDataSet> sets;
  std::string fault;
  fio_in_bslheader(stream, sets, fault, status);
  fio_fileclosec(fio_input_stream, closed);
  if (status != st_good_value) __builtin_trap();
  for (std::size_t k = 0; k < sets.size() && k < 4; ++k) {
    for (const int image : {1, sets[k].images}) {
      fio_fileopen(file_name, "READ", opened, stream, status);
      if (opened != 0) return 0;
      std::vector<float> values(xmaxdat * ymaxdat, fuzz_sentinel());
      int retstat = -7;
      FioImageView view = array_view(xmaxdat, ymaxdat, nullptr, nullptr, values.data());
      view.xnumdat = view.ynumdat = -1;
      fio_read_bsl_image(stream, sets[k], image, view, retstat, status);
      const int xnumdat = view.xnumdat, ynumdat = view.ynumdat;
      fio_fileclosec(fio_input_stream, closed);
      if (status != st_good_value) __builtin_trap();
      if (retstat == 0 && (xnumdat < 1 || xnumdat > xmaxdat || ynumdat < 1 || ynumdat > ymaxdat))
        __builtin_trap();
      if (retstat != 0 && (xnumdat != -1 || ynumdat != -1)) __builtin_trap();
    }
  }
  return 0;
}
