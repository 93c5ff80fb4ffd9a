/*
 * Reads the text header of a Bruker image and puts overflow values into pixels already in memory.
 * The header is taken in 80-character lines, each split into keyword and value, until a line opens
 * with the end mark; the keywords found fill the image size, the pixel start and the version
 * details. The overflow table is read afterwards in 16-character entries, each naming a pixel by
 * its index and giving its true value. Since that index is split by the number of columns, the
 * header must be read first.
 */
#include "formats/codecs/bruker_header.h"

#include <algorithm>
#include <array>

#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"

namespace {

constexpr int line_length = 80;
constexpr char end_mark = 26;  // control-Z

// The first integer of a value text (left as it was when there is none).
void first_integer(std::string_view text, int& value, int& status) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return;
  // Only the first blank-delimited token is parsed, so "  512 0" gives 512; a token that runs to
  // the end of the text is taken whole.
  const auto end = text.find(' ', start);
  bool found = false;
  io_tokti(text.substr(start, end == std::string_view::npos ? end : end - start), found, value,
           status);
}

// Up to `most` integers of a value text, in order; -1 for those missing.
// The number of integers the text gives.
int integers(std::string_view text, int most, int* values, int& status) {
  for (int i = 0; i < most; ++i) values[i] = -1;
  std::size_t at = 0;
  for (int i = 0; i < most; ++i) {
    const auto start = text.find_first_not_of(' ', at);
    if (start == std::string_view::npos) return i;
    const auto end = text.find(' ', start);
    at = end == std::string_view::npos ? text.size() : end;
    bool found = false;
    int value = -1;
    io_tokti(text.substr(start, at - start), found, value, status);
    // The first token that is not an integer ends the list: "12 x 7" returns 1 and leaves 12, -1,
    // -1.
    if (!found) return i;
    values[i] = value;
  }
  return most;
}

}  // namespace

// Splits by fixed columns: 7 characters of keyword, one skipped, 72 of value. The keyword keeps
// its trailing blanks, which is why callers compare with "NROWS  ". For the end mark retstat is -1
// and keyword and value stay unchanged.
void fio_in_keybruker(std::string_view line, int& retstat, std::string& keyword,
                      std::string& value, int& status) {
  if (st_bad("Subroutine FIO_IN_KEYBRUKER V0.1", status)) return;
  if (!line.empty() && line[0] == end_mark) {
    retstat = -1;
    return;
  }
  std::string padded(line.substr(0, line_length));
  // Padding to the full 80 characters keeps the substr at column 8 valid for short lines.
  padded.resize(line_length, ' ');
  keyword = padded.substr(0, 7);
  value = padded.substr(8, 72);
  retstat = 0;
}

void fio_in_headbruker(int stream_id, int& ncols, int& nrows, int& npixelb,
                       std::int64_t& first_pixel_byte, int& noverfl, int& retstat, int& status) {
  BrukerVersion version;
  fio_in_headbruker(stream_id, ncols, nrows, npixelb, first_pixel_byte, noverfl, version, retstat,
                    status);
}

// Here retstat -1 is success; 2 means a failed read or no end mark, 3 no usable column count.
// Sizes not given in the header stay -1, and the overflow count stays 0.
void fio_in_headbruker(int stream_id, int& ncols, int& nrows, int& npixelb,
                       std::int64_t& first_pixel_byte, int& noverfl, BrukerVersion& version,
                       int& retstat, int& status) {
  if (st_bad("Subroutine FIO_IN_HEADBRUKER V0.2", status)) return;
  version = BrukerVersion{};
  ncols = -1;
  nrows = -1;
  npixelb = -1;
  first_pixel_byte = -1;
  noverfl = 0;
  std::array<char, line_length> line{};
  std::int64_t bytes = 0;
  std::string keyword, value;
  while (true) {
    // A header that has run through all its blocks without the end mark
    // would otherwise be read on into the pixels.
    if (first_pixel_byte > 0 && bytes + line_length > first_pixel_byte - 1) {
      io_write("WARNING: No end of header mark found in the Bruker header", status);
      retstat = 2;
      return;
    }
    int result = 0;
    std::int64_t got = 0;
    fio_filereadc(stream_id, line_length, line_length, fio_swap_none, result, got, line.data());
    if (result != 0) {
      io_write("WARNING: Error in inputting header line", status);
      retstat = 2;
      return;
    }
    bytes += line_length;
    int code = 0;
    fio_in_keybruker(std::string_view(line.data(), line.size()), code, keyword, value, status);
    if (code == -1) break;
    int blocks = 0;
    if (keyword == "HDRBLKS") {
      first_integer(value, blocks, status);
      // The position counts from 1. If HDRBLKS has an empty value, blocks stays 0, the position
      // becomes 1 and the check at the loop's top ends the read with retstat 2.
      first_pixel_byte = static_cast<std::int64_t>(blocks) * 512 + 1;
    } else if (keyword == "NOVERFL") {
      first_integer(value, noverfl, status);
      // The same text is read twice: its first integer is the overflow count, and up to three go
      // to version.counts, with -1 for those missing.
      integers(value, 3, version.counts, status);
    } else if (keyword == "FORMAT ") {
      first_integer(value, version.format, status);
    } else if (keyword == "NPIXELB") {
      first_integer(value, npixelb, status);
      int widths[2];
      version.npixelb_values = integers(value, 2, widths, status);
      // Stays -1 when the line gives only one width.
      version.underflow_bytes = widths[1];
    } else if (keyword == "NEXP   ") {
      int exposure[3];
      integers(value, 3, exposure, status);
      // The baseline is the third integer; a missing one arrives as -1 and becomes 0.
      version.baseline = std::max(exposure[2], 0);
    } else if (keyword == "NROWS  ") {
      first_integer(value, nrows, status);
    } else if (keyword == "NCOLS  ") {
      first_integer(value, ncols, status);
    }
  }
  if (ncols <= 0) {
    io_write("WARNING: The Bruker header gives no valid number of columns (NCOLS)", status);
    retstat = 3;
    return;
  }
  retstat = -1;
}

// Each entry holds the value in 9 characters and the pixel index in 7. A tail shorter than 16
// characters is ignored, as are entries whose numbers cannot be read.
void fio_apply_overbruker(std::string_view entries, int ncols, int nrows, int xmaxdat,
                          int ymaxdat, int xnumdat, int ynumdat, float* data, int& status) {
  if (st_bad("Subroutine FIO_APPLY_OVERBRUKER V0.1", status) || ncols <= 0) return;
  const int last_x = std::min(xnumdat, xmaxdat), last_y = std::min(ynumdat, ymaxdat);
  for (std::size_t at = 0; at + 16 <= entries.size(); at += 16) {
    const std::string_view entry = entries.substr(at, 16);
    int value = 0, index = -1;
    bool found_value = false, found_index = false;
    io_tokti(entry.substr(0, 9), found_value, value, status);
    io_tokti(entry.substr(9, 7), found_index, index, status);
    if (!found_value || !found_index || index < 0) continue;
    // The index counts from 0 along the rows, with the first stored row going to the highest row
    // number. For 512 x 512, index 0 is column 1 of row 512 and index 513 is column 2 of row 511.
    const int column = index % ncols + 1;
    const int row = nrows - index / ncols;
    // Drops pixels outside the part held in memory, and indexes past the image: 262144 in a 512 x
    // 512 image gives row 0.
    if (column >= 1 && column <= last_x && row >= 1 && row <= last_y)
      data[static_cast<std::int64_t>(row - 1) * xmaxdat + (column - 1)] = static_cast<float>(value);
  }
}

void fio_in_overbruker(int stream_id, std::int64_t table_start_byte, int noverfl, int ncols,
                       int nrows, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                       float* data, int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_OVERBRUKER V0.2";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  retstat = 0;
  if (noverfl <= 0) return;
  // The column count divides each index, so no table can be applied without it.
  if (ncols <= 0) {
    io_write("WARNING: Bruker overflow table ignored: no valid number of columns", status);
    retstat = 3;
    return;
  }
  std::array<char, 16> entry{};
  int result = 0;
  std::int64_t got = 0;
  // The start byte counts from 1 and the offset from 0. Both lengths are zero because this call
  // only positions the stream for the sequential reads below; if it fails, the loop is not
  // entered.
  fio_filepreadc(stream_id, table_start_byte - 1, 0, 0, fio_swap_none, result, got, entry.data());
  for (int k = 0; k < noverfl && result == 0; ++k) {
    fio_filereadc(stream_id, 16, 16, fio_swap_none, result, got, entry.data());
    if (result != 0) break;
    fio_apply_overbruker(std::string_view(entry.data(), entry.size()), ncols, nrows, xmaxdat,
                         ymaxdat, xnumdat, ynumdat, data, status);
  }
  // Entries applied before a failed read stay in the image.
  if (result != 0) {
    io_write("ERROR: Error in inputting overflow pixel value", status);
    retstat = 2;
  }
}
