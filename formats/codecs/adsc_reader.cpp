// ADSC detector images: a "{ key = value; ... }" text header at the start of
// the file, then unsigned 16-bit pixels from byte HEADER_BYTES on, first row
// of the file in data row 1.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr std::int64_t scan_block = 4096;

// Bytes of the input stream in blocks of scan_block; the last block of the
// file may be short.
class HeaderScanner {
 public:
  // The next byte; false at the end of the file.
  bool next(char& c) {
    if (at_ == filled_) {
      if (ended_) return false;
      int result = 0;
      std::int64_t got = 0;
      fio_filepreadc(fio_input_stream, offset_, scan_block, scan_block, fio_swap_none, result, got,
                     block_.data());
      if ((result != 0 && result != 5) || got <= 0) {
        ended_ = true;
        return false;
      }
      ended_ = got < scan_block;
      offset_ += got;
      filled_ = got;
      at_ = 0;
    }
    c = block_[static_cast<std::size_t>(at_++)];
    return true;
  }

 private:
  std::vector<char> block_ = std::vector<char>(scan_block);
  std::int64_t offset_ = 0, filled_ = 0, at_ = 0;
  bool ended_ = false;
};

// Blanks, line ends, control characters and bytes of 0x80 and above stand
// between the items.
bool filler(char c) { return static_cast<signed char>(c) <= 0x21; }

enum class Scan { item, end_of_header, end_of_file };

// Gathers one item up to one of `stops` (consumed) after the filler bytes;
// at most `room` characters are kept.
Scan gather(HeaderScanner& in, std::string_view stops, std::size_t room, std::string& text,
            char& stop) {
  text.clear();
  char c = 0;
  do {
    if (!in.next(c)) return Scan::end_of_file;
    if (c == '}') return Scan::end_of_header;
  } while (filler(c));
  while (stops.find(c) == std::string_view::npos) {
    if (text.size() < room) text.push_back(c);
    if (!in.next(c)) return Scan::end_of_file;
    if (c == '}') return Scan::end_of_header;
  }
  stop = c;
  return Scan::item;
}

struct AdscHeader {
  int size1 = -1, size2 = -1, header_bytes = -1, dim = 2;
  bool big_endian = false;
  bool type_given = false;
  bool unsupported_type = false;
};

void convert_warning(const std::string& key, const std::string& value, int& status) {
  io_write("WARNING: Problem of converting key value", status);
  io_write("         Keyword = " + key.substr(0, 50), status);
  io_write("         Value   = " + value.substr(0, 50), status);
}

// Acts on one pair; false when the input must end (the pair's message
// written).
bool take_pair(const std::string& raw_key, const std::string& raw_value, AdscHeader& h,
               int& status) {
  const std::string key = io_upper(used_part(raw_key));
  const std::string value(used_part(raw_value));
  auto integer = [&](int& target) {
    bool found = false;
    int v = 0;
    io_tokti(value, found, v, status);
    if (found) target = v;
    else convert_warning(key, value, status);
    return found;
  };
  if (key == "BYTE_ORDER") {
    const std::string order = io_lower(value.substr(0, 64));
    if (order == "big_endian") h.big_endian = true;
    else if (order == "little_endian") h.big_endian = false;
    else convert_warning(key, value, status);
  } else if (key == "TYPE") {
    h.type_given = true;
    if (io_lower(value) != "unsigned_short") {
      io_write("WARNING: The image data in this file has been written using an unsupported",
               status);
      io_write("         data type (TYPE=" + std::string(used_part(value.substr(0, 40))) +
                   "; only unsigned_short is read). It cannot be input.",
               status);
      h.unsupported_type = true;
      return false;
    }
  } else if (key == "SIZE1") {
    integer(h.size1);
  } else if (key == "SIZE2") {
    integer(h.size2);
  } else if (key == "HEADER_BYTES") {
    integer(h.header_bytes);
  } else if (key == "DIM") {
    if (integer(h.dim) && h.dim != 2) {
      io_write("ERROR: Only 2-dimensional data supported at present", status);
      return false;
    }
  }
  return true;
}

// Reads the header; the return status (0 when the pixels may be read).
int read_header(AdscHeader& h, int& status) {
  HeaderScanner in;
  char c = 0;
  do {
    if (!in.next(c)) {
      io_write("WARNING: Error in reading start of header: image not input", status);
      return 4;
    }
  } while (c != '{');
  // Files without a byte-order key are taken in the machine's own order.
  h.big_endian = io_big_endian(status);
  std::string key, value;
  char stop = 0;
  while (true) {
    Scan s = gather(in, "=", 64, key, stop);
    if (s == Scan::end_of_file) {
      io_write("WARNING: Error in reading keyword", status);
      return 4;
    }
    value.clear();
    if (s == Scan::item) s = gather(in, ";!", 132, value, stop);
    if (s == Scan::end_of_file) {
      io_write("WARNING: Error in reading key value", status);
      return 4;
    }
    if (s == Scan::end_of_header) value.clear();
    if (!take_pair(key, value, h, status)) return h.unsupported_type ? 5 : 8;
    if (s == Scan::end_of_header) break;
  }
  if (h.header_bytes < 0) {
    io_write("ERROR: The size of header was not found", status);
    return 6;
  }
  if (h.size1 < 1 || h.size2 < 1) {
    io_write("ERROR: The size of the image was not found", status);
    return 7;
  }
  return 0;
}

// Without a TYPE key nothing says the pixels are 2-byte values: a file that
// holds a whole multiple of what they need after the header is of another
// type (4-byte files of some writers say so only in a key of their own).
bool size_fits_two_byte_data(const AdscHeader& h, std::int64_t pixels, int& status) {
  const std::int64_t needed = 2 * pixels, file_size = fio_input_file_size();
  if (h.type_given || needed <= 0 || file_size < 0) return true;
  const std::int64_t held = file_size - h.header_bytes;
  if (held < 2 * needed || held % needed != 0) return true;
  io_write("WARNING: The header gives no pixel type (TYPE): its " + std::to_string(h.size1) +
               " x " + std::to_string(h.size2) + " image needs " + std::to_string(needed) +
               " bytes of 2-byte data,",
           status);
  io_write("         but the file holds " + std::to_string(held) +
               " bytes after its header: image not input",
           status);
  return false;
}

}  // namespace

bool fio_read_adsc_frame(FioImageView& view, int& retstat, float& overload_value, int& status) {
  AdscHeader h;
  retstat = read_header(h, status);
  const std::int64_t pixels = static_cast<std::int64_t>(h.size1) * h.size2;
  if (retstat == 0 && !fio_input_holds(h.header_bytes, 2 * pixels, status)) retstat = 9;
  if (retstat == 0 && !size_fits_two_byte_data(h, pixels, status)) retstat = 10;
  if (retstat != 0) {
    fio_close_input();
    return false;
  }
  // Every pixel of this format is an unsigned 16-bit count.
  overload_value = 65535.0f;
  const bool swap = h.big_endian != io_big_endian(status);
  std::vector<std::int16_t> buffer(65536);
  fio_inp_2di2(fio_input_stream, swap, false, false, false, false, h.size1, h.size2, 1, 1,
               std::min(view.xmaxdat, h.size1), std::min(view.ymaxdat, h.size2), 1, 1,
               static_cast<std::int64_t>(h.header_bytes) + 1, static_cast<int>(buffer.size()),
               buffer.data(), view.xmaxdat, view.ymaxdat, view.xnumdat, view.ynumdat, view.data,
               status);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  if (status != st_good_value) return false;
  retstat = closed;
  return true;
}
