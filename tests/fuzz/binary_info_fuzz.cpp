// The ".info" header-file reader of raw binary files on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/codecs/raw_binary.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The scratch file stands for the binary file; its ".info" file gets the bytes.
  const std::string binary = fuzz_write_file(data, 0);
  const std::string info = fio_headerfile_name(binary);
  std::FILE* file = std::fopen(info.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  int status = st_good_value;
  st_def_system(status);
  std::string title, xlabel, ylabel, zlabel;
  int xnum = 0, ynum = 0, bytes = 0;
  float lowest = 0, highest = 0, x_pixel = 0, y_pixel = 0;
  bool real_values = false, swap = false, is_signed = false;
  fio_in_headerfile(binary, title, xlabel, ylabel, zlabel, xnum, ynum, lowest, highest, bytes,
                    real_values, swap, is_signed, x_pixel, y_pixel, status);
  std::remove(info.c_str());
  if (status != st_good_value || io_file_in.open) __builtin_trap();
  return 0;
}
