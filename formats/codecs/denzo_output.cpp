// The "DENZO MAR FORMAT" codec: the header record and the scaled pixels.
#include "formats/codecs/denzo_output.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "services/binary_arrays.h"
#include "services/status.h"
#include "services/text_files.h"

namespace {

// The header record in the chosen byte order, so that one reader of a
// single byte order takes the whole file.
std::vector<std::uint8_t> header_record(int width, int height, int record_length,
                                        bool big_endian) {
  // The zero fill supplies bytes 8 to 99 and everything after the text, which ends at byte 123.
  // Nothing here checks an index, so record_length must be at least 124.
  std::vector<std::uint8_t> record(static_cast<std::size_t>(record_length), 0);
  auto put = [&](int at, std::uint32_t v) {
    // A width of 1200 (0x4B0) becomes 00 00 04 B0 big-endian and B0 04 00 00 little-endian,
    // whatever the host's own order.
    for (int i = 0; i < 4; ++i)
      record[at + i] = static_cast<std::uint8_t>(v >> (big_endian ? 24 - 8 * i : 8 * i));
  };
  put(0, static_cast<std::uint32_t>(width));
  put(4, static_cast<std::uint32_t>(height));
  // Eight integers 0 and fifteen reals 0.0 are all zero bytes.
  std::memcpy(&record[100], "**-***-*** **:**:**.**  ", 24);
  return record;
}

}  // namespace

void fio_write_denzo_header(int unit, int width, int height, int record_length, bool big_endian,
                            int& retstat, int& status) {
  if (st_bad("Subroutine FIO_WRITE_DENZO_HEADER V0.1", status)) return;
  // Set ahead of the checks, so a refused length and a unit without a stream both return 1; a
  // short write gives 2.
  retstat = 1;
  if (record_length < fio_denzo_header_bytes || record_length > fio_denzo_longest_record) return;
  std::FILE* file = io_unit_file(unit);
  if (file == nullptr) return;
  const std::vector<std::uint8_t> header = header_record(width, height, record_length, big_endian);
  retstat = std::fwrite(header.data(), 1, header.size(), file) == header.size() ? 0 : 2;
}

void fio_write_denzo_image(int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                           int xendelm, int yendelm, const float* data, int record_length,
                           bool big_endian, float lower, float upper, int& retstat,
                           int& status) {
  if (st_bad("Subroutine FIO_WRITE_DENZO_IMAGE V0.1", status)) return;
  // Pixels start at record 2 because the header fills record 1, so both calls need the same
  // record_length.
  std::int64_t record = 2;
  int write_failed = 0;
  io_write_rarray(unit, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                  record_length, "I", 2, big_endian, false, false, true, record, lower, upper,
                  write_failed, status);
  retstat = write_failed;
  std::FILE* file = io_unit_file(unit);
  // Buffered bytes, the header's included, may fail only when flushed. An earlier non-zero code is
  // kept; otherwise failure becomes 2.
  if ((file == nullptr || std::fflush(file) != 0) && retstat == 0) retstat = 2;
}
