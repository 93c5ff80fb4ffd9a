/*
 * Converts between a mask of one bool per element and its packed file form of one bit per element.
 * The reader and the writer share the size check, the header positions and the rule for the row
 * length, so a change of layout has to be made in both. The reader takes header and rows at fixed
 * offsets and changes the mask after the whole file has been accepted; the writer sends the header
 * and then row after row in order. Refused sizes go to the status and leave retstat as it was.
 */
#include "formats/codecs/mask_file.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/codecs/stream_io.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Also the file offset at which the reader expects the first row. The words after the seventh are
// written as zeros.
constexpr int mask_header_bytes = 1024;

// The file is little-endian on every machine: words are built byte by byte.
void put_word(std::uint8_t* at, std::uint32_t value) {
  // Lowest byte first: 300 is stored as 44, 1, 0, 0.
  for (int b = 0; b < 4; ++b) at[b] = static_cast<std::uint8_t>(value >> (8 * b));
}
std::uint32_t get_word(const std::uint8_t* at) {
  // The bytes are widened before the shift: a plain uint8_t would be promoted to a signed int, and
  // a top byte of 128 or more would run into its sign bit.
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Drops the result of the close, for paths whose outcome is already decided. The last close of
// fio_write_mask tests it instead.
void close_stream(int id) {
  int closed = 0;
  fio_fileclosec(id, closed);
}

}  // namespace

bool fio_bad_mask_size(const char* position, int xmaxdat, int ymaxdat, int xnumdat,
                       int ynumdat, int& status) {
  // The array dimensions come first because the defined size is judged against them; only the
  // first fault found is set.
  int fault = 0;
  if (xmaxdat < 1) fault = fio_bad_xdim;
  else if (ymaxdat < 1) fault = fio_bad_ydim;
  else if (xnumdat < 1 || xnumdat > xmaxdat) fault = fio_bad_xrelation;
  else if (ynumdat < 1 || ynumdat > ymaxdat) fault = fio_bad_yrelation;
  if (fault != 0) st_set(fault, position, status);
  return fault != 0;
}

void fio_read_mask(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int& retstat,
                   bool* mask, int& status) {
  static constexpr const char* position = "Subroutine FIO_READ_MASK V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_mask_size(position, xmaxdat, ymaxdat, xnumdat, ynumdat, status)) {
    close_stream(fio_input_stream);
    return;
  }
  std::array<std::uint8_t, mask_header_bytes> header{};
  int result = 0;
  std::int64_t got = 0;
  fio_filepreadc(fio_input_stream, 0, header.size(), header.size(), fio_swap_none, result, got,
                 header.data());
  // Each letter fills a whole word ('M' is 77, 0, 0, 0), so a file that begins with the plain text
  // MASK is refused.
  const bool marked = result == 0 && get_word(&header[0]) == 'M' && get_word(&header[4]) == 'A' &&
                      get_word(&header[8]) == 'S' && get_word(&header[12]) == 'K';
  if (!marked) {
    io_write("ERROR: This is not a correct mask file !", status);
    close_stream(fio_input_stream);
    retstat = -1;
    return;
  }
  if (get_word(&header[16]) != static_cast<std::uint32_t>(xnumdat) ||
      get_word(&header[20]) != static_cast<std::uint32_t>(ynumdat)) {
    close_stream(fio_input_stream);
    retstat = -2;
    return;
  }

  // All rows are read before any element changes: a file cut short leaves
  // the mask as it was.
  const int words = (xnumdat + 31) / 32;
  // Each row starts on a new word: 33 elements need (33 + 31) / 32 = 2 words, 8 bytes, with 31
  // bits left over.
  const std::int64_t row_bytes = 4 * static_cast<std::int64_t>(words);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(row_bytes * ynumdat));
  fio_filepreadc(fio_input_stream, mask_header_bytes, static_cast<std::int64_t>(rows.size()),
                 static_cast<std::int64_t>(rows.size()), fio_swap_none, result, got, rows.data());
  close_stream(fio_input_stream);
  if (result != 0 || got != static_cast<std::int64_t>(rows.size())) {
    io_write("ERROR: Problems inputting line of mask values", status);
    retstat = -3;
    return;
  }
  for (int j = 0; j < ynumdat; ++j) {
    const std::uint8_t* row = rows.data() + j * row_bytes;
    // Rows of the mask lie xmaxdat apart, not xnumdat; elements beyond the defined size keep their
    // values.
    bool* out = mask + static_cast<std::int64_t>(j) * xmaxdat;
    // Element i = 37 is bit 5 of the row's second word (37 / 32 = 1, 37 % 32 = 5).
    for (int i = 0; i < xnumdat; ++i)
      out[i] = (get_word(row + 4 * (i / 32)) >> (i % 32) & 1u) != 0;
  }
  retstat = 0;
}

void fio_write_mask(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                    const std::string& file_name, int& retstat, const bool* mask, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_MASK V0.1";
  if (st_bad(position, status)) return close_stream(fio_output_stream);
  if (fio_bad_mask_size(position, xmaxdat, ymaxdat, xnumdat, ynumdat, status))
    return close_stream(fio_output_stream);
  std::array<std::uint8_t, mask_header_bytes> header{};
  put_word(&header[0], 'M');
  put_word(&header[4], 'A');
  put_word(&header[8], 'S');
  put_word(&header[12], 'K');
  put_word(&header[16], static_cast<std::uint32_t>(xnumdat));
  put_word(&header[20], static_cast<std::uint32_t>(ynumdat));
  put_word(&header[24], 1);
  int result = 0;
  std::int64_t written = 0;
  fio_filewritec(fio_output_stream, header.size(), header.size(), fio_swap_none, header.data(),
                 result, written);
  if (result != 0 || written != mask_header_bytes) {
    io_write("ERROR: Problem writing header to mask output file:", status);
    io_write(file_name, status);
    close_stream(fio_output_stream);
    retstat = -1;
    return;
  }
  const int words = (xnumdat + 31) / 32;
  std::vector<std::uint8_t> row(4 * static_cast<std::size_t>(words));
  bool all_written = true;
  for (int j = 0; j < ynumdat; ++j) {
    // Bits are only ORed in below, so the previous row has to be cleared first.
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    const bool* in = mask + static_cast<std::int64_t>(j) * xmaxdat;
    // Tests the raw byte, so that a value other than 0 or 1 still counts as masked. For i = 45 the
    // byte is 4 + 13 / 8 = 5 and the bit 5, which the reader finds as bit 13 of word 1.
    for (int i = 0; i < xnumdat; ++i)
      if (reinterpret_cast<const std::uint8_t*>(in)[i] != 0)
        row[4 * static_cast<std::size_t>(i / 32) + (i % 32) / 8] |=
            static_cast<std::uint8_t>(1u << (i % 8));
    fio_filewritec(fio_output_stream, static_cast<std::int64_t>(row.size()),
                   static_cast<std::int64_t>(row.size()), fio_swap_none, row.data(), result,
                   written);
    if (result != 0 || written != static_cast<std::int64_t>(row.size())) {
      all_written = false;
    }
  }
  int closed = 0;
  fio_fileclosec(fio_output_stream, closed);
  // A failed close counts too, as buffered rows may be lost only then.
  if (!all_written || closed != 0) {
    io_report_failed_write("", status);
    retstat = -3;
    return;
  }
  io_write("INFO: Mask saved to", status);
  io_write(file_name, status);
  retstat = 0;
}
