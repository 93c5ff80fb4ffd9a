// The gas 2-D detector: a text header file whose image section (a "-1" line,
// any line, a "3" line) gives the bits per pixel, the frame size and the
// number of frames, and a histogramming-memory file (the header file's name
// followed by "hm") of big-endian 16- or 32-bit frames, perhaps after a
// 512-byte header record.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <sys/types.h>

#include "formats/codecs/band_reads.h"
#include "formats/codecs/detector_headers.h"
#include "formats/codecs/reader_common.h"
#include "services/directories.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr int gas_record = 512;

// The first 20 characters of a line without trailing blanks.
std::string_view head20(const std::string& line) {
  return used_part(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 20)));
}

// How the search for the image header section ended.
enum class Section { found, end_of_file, bad_line };

// Finds the image header section and reads its four values. A line that
// cannot be read, or that passes the longest text line (no header of this
// format holds one: the file is not a header file), is bad input, told
// apart from the end of the file.
Section read_section(int unit, FioGasHeader& h, int& status) {
  long number = 0, minus_one_at = -10;
  std::string line;
  while (true) {
    int line_status = st_good_value;
    io_read_file(unit, line, line_status);
    if (line_status != st_good_value) {
      // The end of the file is an answer here, not an error: its position
      // goes with the status.
      const bool end = line_status == io_eof;
      st_def_system(line_status);
      return end ? Section::end_of_file : Section::bad_line;
    }
    if (io_line_was_cut(unit)) return Section::bad_line;
    ++number;
    const std::string_view text = head20(line);
    if (text == "-1") minus_one_at = number;
    else if (text == "3" && number == minus_one_at + 2) break;
  }
  int* values[] = {&h.bits, &h.xsize, &h.ysize, &h.frames};
  for (int* v : values) {
    io_read_file(unit, line, status);
    if (status != st_good_value) {
      st_def_system(status);
      break;
    }
    bool found = false;
    io_tokti(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 6)), found, *v,
             status);
  }
  return Section::found;
}

std::uint16_t byte_swapped(std::uint16_t w) { return __builtin_bswap16(w); }
std::uint32_t byte_swapped(std::uint32_t w) { return __builtin_bswap32(w); }

// Reads a frame of 2- or 4-byte pixels at `offset` of the file open on
// `unit`: bands of rows by positioned reads on several cores, each converted
// while it is in cache. False, with the error line written, on a failure.
template <class Word>
bool read_frame(int unit, std::int64_t offset, bool swap, bool signed_values, int xmaxdat,
                int xsize, int ysize, float* data, int& status) {
  using Signed = std::make_signed_t<Word>;
  std::FILE* file = io_unit_file(unit);
  const std::int64_t row_bytes = static_cast<std::int64_t>(sizeof(Word)) * xsize;
  errno = 0;
  bool ok = file != nullptr && row_bytes <= fio_band_row_limit;
  if (ok)
    ok = fio_read_row_bands(fileno(file), ysize, row_bytes,
                            [&](int y) { return offset + row_bytes * y; },
                            [&](int y, const unsigned char* bytes) {
                              float* out = data + static_cast<std::int64_t>(y) * xmaxdat;
                              for (int x = 0; x < xsize; ++x) {
                                Word w;
                                std::memcpy(&w, bytes + sizeof(Word) * static_cast<std::size_t>(x),
                                            sizeof w);
                                if (swap) w = byte_swapped(w);
                                out[x] = signed_values ? static_cast<float>(static_cast<Signed>(w))
                                                       : static_cast<float>(w);
                              }
                            });
  if (!ok) {
    char code[16];
    std::snprintf(code, sizeof code, "%8d", errno);
    io_write(std::string("ERROR: Problem reading file. Operating system error code = ") + code,
             status);
  }
  return ok;
}

}  // namespace

void fio_in_gas4(int unit, int image, bool swap, bool signed_values, bool header_record,
                 int xmaxdat, int ymaxdat, int xsize, int ysize, float* data, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_GAS4 V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  if (xsize < 1 || xsize > xmaxdat)
    return st_set(fio_bad_xregion, position, status);
  if (ysize < 1 || ysize > ymaxdat)
    return st_set(fio_bad_yregion, position, status);
  if (image < 1) return st_set(fio_bad_xinteger, position, status);
  // The image starts at its own byte, whatever the record boundaries, and
  // at 64-bit offsets.
  const std::int64_t offset = (header_record ? gas_record : 0) +
                              std::int64_t{4} * xsize * ysize * (static_cast<std::int64_t>(image) - 1);
  read_frame<std::uint32_t>(unit, offset, swap, signed_values, xmaxdat, xsize, ysize, data, status);
}

int fio_read_gas_header(int unit, int xmaxdat, int ymaxdat, FioGasHeader& h, int& status) {
  h = FioGasHeader{};
  if (st_bad("Subroutine FIO_READ_GAS_HEADER V0.1", status)) {
    io_close_unit(unit);
    return 2;
  }
  const Section section = read_section(unit, h, status);
  io_close_unit(unit);
  if (section == Section::end_of_file) {
    io_write("WARNING: End of file found, before image header section. No data input", status);
    return 1;
  }
  if (section == Section::bad_line) {
    io_write("WARNING: Bad input, before image header section. No data input", status);
    return 2;
  }
  if (h.frames == 1)
    io_write("INFO: The file contains one image (frame) of " + fio_iw(h.xsize, 6) + " * " +
                 fio_iw(h.ysize, 6) + " pixels.",
             status);
  else
    io_write("INFO: The file contains " + fio_iw(h.frames, 4) + " images (frames) of " +
                 fio_iw(h.xsize, 6) + " * " + fio_iw(h.ysize, 6) + " pixels.",
             status);
  io_write("      Each pixel is stored using " + fio_iw(h.bits, 2) + " bits.", status);
  if (h.xsize > xmaxdat || h.ysize > ymaxdat || h.xsize < 1 || h.ysize < 1) {
    io_write("WARNING: The program arrays are not big enough to input an image.", status);
    return 3;
  }
  if (h.bits != 16 && h.bits != 32) {
    io_write("WARNING: Unknown number of bits per pixel (data length)", status);
    return 4;
  }
  return 0;
}

bool fio_gas_header_record(const std::string& memory_name, const FioGasHeader& h, int& status) {
  std::int64_t size = -1;
  io_filesize(memory_name, size, status);
  const std::int64_t frame_bytes = static_cast<std::int64_t>(h.xsize) * h.ysize * (h.bits / 8);
  return size - std::max(h.frames, 0) * frame_bytes >= gas_record;
}

int fio_read_gas_frame(int unit, const std::string& memory_name, const FioGasHeader& h,
                       bool header_record, int frame, bool swap, bool signed_values,
                       int xmaxdat, float* data, int& status) {
  if (st_bad("Subroutine FIO_READ_GAS_FRAME V0.1", status)) return 2;
  int opened = 1;
  std::string name = memory_name;
  io_open_named_asciifile("READ", unit, name, opened, status);
  if (status != st_good_value) return 2;
  if (opened != 0) {
    io_write("WARNING: Error in opening histogram memory file", status);
    io_write("WARNING: File open status = " + fio_iw(opened, 6), status);
    return 1;
  }
  const std::int64_t frame_bytes = static_cast<std::int64_t>(h.xsize) * h.ysize * (h.bits / 8);
  const std::int64_t start =
      (header_record ? gas_record : 0) + (static_cast<std::int64_t>(frame) - 1) * frame_bytes;
  std::int64_t size = -1;
  io_filesize(memory_name, size, status);
  if (size < start + frame_bytes) {
    io_close_unit(unit);
    io_write("WARNING: The histogram memory file is shorter than the frame: no data input",
             status);
    return 2;
  }
  const bool read = h.bits == 16
                        ? read_frame<std::uint16_t>(unit, start, swap, signed_values, xmaxdat,
                                                    h.xsize, h.ysize, data, status)
                        : read_frame<std::uint32_t>(unit, start, swap, signed_values, xmaxdat,
                                                    h.xsize, h.ysize, data, status);
  io_close_unit(unit);
  return read && status == st_good_value ? 0 : 2;
}
