/*
 * Writes and reads images stored as a 1024-byte text header followed by raw pixel values. The
 * writer builds its header in one static buffer, so the calls must run open, add lines, close, and
 * a second header cannot be built meanwhile. The reader runs the other way: find_image walks the
 * file byte by byte through a ByteScanner, scan_header cuts a header into pairs, and take_key
 * stores what they say in a TarvoHeaderState. fio_read_tarvo then checks that state against the
 * file size and picks the transfer routine by pixel type. It closes the input stream on each way
 * out, so a caller must not read on from it.
 */
#include "formats/codecs/tarvo_format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/file_type.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "services/run_outcome.h"
#include "services/byte_order.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

// ---------------------------------------------------------------------------
// Header builder

namespace {

// Bounds key and value when a line is built, and also the part of a value that scan_header keeps;
// longer text is cut, not refused.
constexpr std::size_t tarvo_text_limit = 132;
// The key lines must end before the closing "}" line.
constexpr int tarvo_lines_end = fio_tarvo_header_length - 2;

struct TarvoHeader {
  std::array<char, fio_tarvo_header_length> buffer{};
  // Both the number of bytes built so far and the offset at which the next line goes.
  int position = 0;
};
// Shared by the header functions whatever stream id they are given: the id selects the output of
// the close, not a header.
TarvoHeader tarvo_header;

// The cut comes before the trim, so blanks that become the last characters through the cut are
// dropped as well.
std::string_view cut_text(std::string_view text) {
  return used_part(text.substr(0, std::min(text.size(), tarvo_text_limit)));
}

}  // namespace

// Bytes of an earlier header stay in the buffer after position 2; the close overwrites those that
// no new line has covered.
void fio_open_tarvoheader(int, int&) {
  tarvo_header.buffer[0] = '{';
  tarvo_header.buffer[1] = '\n';
  tarvo_header.position = 2;
}

void fio_add_tarvostring(int, std::string_view key, std::string_view value, int& status) {
  static constexpr const char* position = "Subroutine FIO_ADD_TARVOSTRING V0.2";
  if (st_bad(position, status)) return;
  const std::string_view k = cut_text(key), v = cut_text(value);
  if (k.empty()) return st_set(fio_bad_xtext, position, status);
  const std::string line = std::string(k) + " = " + std::string(v) + ";\n";
  TarvoHeader& h = tarvo_header;
  // The limit is 1024 - 2 = 1022: at position 1000 a line of 22 characters still fits and one of
  // 23 is refused. The test comes before the copy, so a refused line leaves the header as it was.
  if (h.position + static_cast<int>(line.size()) > tarvo_lines_end)
    return st_set(fio_short_string, position, status);
  std::copy(line.begin(), line.end(), h.buffer.begin() + h.position);
  h.position += static_cast<int>(line.size());
}

// The number is added as text by fio_add_tarvostring, so the same limits and status values apply.
void fio_add_tarvointeger(int stream_id, std::string_view key, int value, int& status) {
  if (st_bad("Subroutine FIO_ADD_TARVOINTEGER V0.1", status)) return;
  fio_add_tarvostring(stream_id, key, io_itoc(value), status);
}

void fio_close_tarvoheader(int stream_id, int& return_code) {
  TarvoHeader& h = tarvo_header;
  // The blanks also remove what an earlier, longer header left behind. After a close the position
  // is 1024, past the end of the lines; the min keeps a second close from filling a reversed
  // range.
  std::fill(h.buffer.begin() + std::min(h.position, tarvo_lines_end),
            h.buffer.begin() + tarvo_lines_end, ' ');
  h.buffer[fio_tarvo_header_length - 2] = '}';
  h.buffer[fio_tarvo_header_length - 1] = '\n';
  h.position = fio_tarvo_header_length;
  // The write gets a copy, so it cannot alter the bytes that fio_tarvoheader_bytes shows
  // afterwards.
  std::array<char, fio_tarvo_header_length> copy = h.buffer;
  std::int64_t written = 0;
  fio_filewritec(stream_id, fio_tarvo_header_length, fio_tarvo_header_length, fio_swap_none,
                 copy.data(), return_code, written);
}

// The view looks into the shared buffer and is not a snapshot: a caller who needs the bytes past
// the next open or add must copy them.
std::string_view fio_tarvoheader_bytes() {
  return std::string_view(tarvo_header.buffer.data(),
                          static_cast<std::size_t>(tarvo_header.position));
}

// ---------------------------------------------------------------------------
// Reader

namespace {

enum class Element { none, u8, i16, u16, i32, u32, r4 };

// One data type word of the header with the way its pixels are stored.
struct ElementType {
  const char* word;
  Element element;
  // Handed to the caller as overload_value after a good read; no pixel is compared with it here.
  float overload;
};

// The words must be in capitals, as take_key compares them with the value turned to upper case.
// Several words may share an element: UNSIGNEDLONG is 4 bytes here, just as UNSIGNEDINTEGER is.
constexpr std::array<ElementType, 8> element_types{{
    {"UNSIGNEDINTEGER", Element::u32, 4294967296.0f},
    {"UNSIGNEDLONG", Element::u32, 4294967296.0f},
    {"SIGNEDINTEGER", Element::i32, 2147483648.0f},
    {"UNSIGNEDBYTE", Element::u8, 256.0f},
    {"UNSIGNEDSHORT", Element::u16, 65535.0f},
    {"SIGNEDSHORT", Element::i16, 32767.0f},
    {"FLOAT", Element::r4, 1.7e38f},
    {"FLOATVALUE", Element::r4, 1.7e38f},
}};
constexpr ElementType real_type{"REAL", Element::r4, 1.7e38f};

// Bytes per pixel. fio_read_tarvo divides by this, so an entry of the type tables must not carry
// Element::none, which gives 0. An element that is not 4 bytes wide needs its own case.
int element_size(Element e) {
  switch (e) {
    case Element::u8: return 1;
    case Element::i16:
    case Element::u16: return 2;
    case Element::none: return 0;
    default: return 4;
  }
}

// Bytes of the input stream from a position on, read in blocks of the
// header size; a short last block is used as far as it goes.
class ByteScanner {
 public:
  // The next byte; false at the end of the file or when it cannot be read.
  bool next(char& c) {
    // Equal counters mean that the block is used up, which is also the state at the start and
    // after a skip.
    if (at_ == filled_) {
      int result = 0;
      std::int64_t got = 0;
      // The read names its place by offset_, so the scanner does not depend on where an earlier
      // read stopped, and a copied scanner can go on by itself.
      fio_filepreadc(fio_input_stream, offset_, block_.size(), block_.size(), fio_swap_none,
                     result, got, block_.data());
      // Result 5 is let through if bytes came with it; got then bounds what is handed out, so old
      // bytes at the end of the block are not used.
      if ((result != 0 && result != 5) || got <= 0) return false;
      at_ = 0;
      filled_ = got;
    }
    c = block_[static_cast<std::size_t>(at_++)];
    ++offset_;
    return true;
  }
  // The 0-based offset of the next byte.
  std::int64_t offset() const { return offset_; }
  // The block is dropped even if the target lies inside it: otherwise next would hand out old
  // bytes under the new offset. A skip past the end of the file shows only at the following next.
  void skip(std::int64_t n) {
    offset_ += n;
    at_ = filled_ = 0;
  }

 private:
  std::array<char, fio_tarvo_header_length> block_{};
  std::int64_t offset_ = 0;
  // While at_ is below filled_, block_[at_] is the byte at offset_; the two must move together.
  std::int64_t at_ = 0, filled_ = 0;
};

// True for control characters, the blank (0x20) and "!" (0x21). The cast makes bytes from 0x80 up
// negative, so they are skipped too, whether or not plain char is signed. It is asked only until a
// key or value has begun; blanks inside are kept.
bool skipped_before_text(char c) { return static_cast<signed char>(c) < 0x22; }

// What one file's headers have said so far; a fresh file starts from the
// format's defaults, not from the last file read.
struct TarvoHeaderState {
  bool high_byte_first = false;
  // Null until a DataType is accepted. It points into the constant tables, so copies of the state
  // stay valid.
  const ElementType* type = nullptr;
  // -1 stands for a number that no header has given yet.
  int dim_1 = -1, dim_2 = -1, image = -1;
  // Bytes of pixel data after the header. find_image resets this field for each header, while the
  // others carry over to later headers that do not repeat them.
  std::int64_t size = -1;
  std::string title;
};

// Only tells the user: the key is passed over and the reading goes on.
void conversion_warning(const std::string& key, const std::string& value, int& status) {
  io_write("WARNING: Problem of converting key value", status);
  io_write("         Keyword = " + key.substr(0, 50), status);
  io_write("         Value   = " + value.substr(0, 50), status);
}

// A value that is no number leaves target as it was. "Dim_1 = abc" in the first header keeps -1,
// which fio_read_tarvo refuses later.
void integer_value(const std::string& key, const std::string& value, int& target, int& status) {
  bool ok = false;
  int number = 0;
  io_tokti(used_part(value), ok, number, status);
  if (ok) target = number;
  else conversion_warning(key, value, status);
}

// Acts on one key; false when the file must be refused.
bool take_key(bool first, std::string key, std::string value, TarvoHeaderState& h,
              int& wanted, int& status) {
  // Upper case makes the keys independent of their spelling: "Dim_1" and "DIM_1" are the same.
  key = io_upper(used_part(key));
  const std::string upper_value = io_upper(used_part(value.substr(0, 64)));
  if (key == "BYTEORDER") {
    if (upper_value == "HIGHBYTEFIRST") h.high_byte_first = true;
    else if (upper_value == "LOWBYTEFIRST") h.high_byte_first = false;
    else conversion_warning(key, value, status);
  } else if (key == "COMPRESSION") {
    // The refusal ends the whole search, even when this header belongs to an image that was not
    // wanted.
    if (upper_value != "NOSPECIFICVALUE" && upper_value != "NONE") {
      io_write("WARNING: The image data in this file has been written using a compression",
               status);
      io_write("         algorithm. It cannot be input.", status);
      return false;
    }
  } else if (key == "DATATYPE") {
    // Cleared first, so that an unknown word cannot leave the type of an earlier header in force.
    h.type = nullptr;
    for (const ElementType& t : element_types)
      if (upper_value == t.word) h.type = &t;
    if (upper_value == real_type.word) h.type = &real_type;
    if (h.type == nullptr) {
      io_write("WARNING: The image data in this file has been written using an unsupported",
               status);
      io_write("         data type. It cannot be input.", status);
      return false;
    }
  } else if (key == "DIM_1") {
    integer_value(key, value, h.dim_1, status);
  } else if (key == "DIM_2") {
    integer_value(key, value, h.dim_2, status);
  } else if (key == "HEADERID") {
    const std::size_t eh = upper_value.find("EH:");
    // Picks the second group of digits: in "EH:000001:000000:000000" the "EH:" is at 0, so the six
    // characters from 10 are "000000". The number is only checked for being one and is not kept.
    const std::size_t from = eh == std::string::npos ? 9 : eh + 10;
    const std::string digits = from < upper_value.size() ? upper_value.substr(from, 6) : "";
    bool ok = false;
    int number = 0;
    io_tokti(digits, ok, number, status);
    if (!ok) conversion_warning(key, value, status);
  } else if (key == "IMAGE") {
    integer_value(key, value, h.image, status);
    // Makes this image the wanted one, so that the comparison in find_image succeeds once the
    // header is closed.
    if (first) wanted = h.image;
  } else if (key == "SIZE") {
    // Starts at -1 so that a size that cannot be converted counts as not given.
    int size = -1;
    integer_value(key, value, size, status);
    h.size = size;
  } else if (key == "TITLE") {
    // Taken from value and not from upper_value, to keep the title's own capitals.
    h.title = std::string(used_part(value));
  }
  // Keys not named above are passed over without a message.
  return true;
}

enum class Scan { header_closed, failed };

// Reads the pairs of one header after its "{" up to its "}".
Scan scan_header(bool first, ByteScanner& in, TarvoHeaderState& h, int& wanted, int& status) {
  // Each turn reads one pair. From "\nImage = 1;" the line feed is skipped, the key becomes "Image
  // " and the value "1"; take_key trims the blank after the key.
  while (true) {
    std::string key;
    bool started = false;
    char c = 0;
    while (true) {
      if (!in.next(c)) {
        io_write("WARNING: Error in reading keyword", status);
        return Scan::failed;
      }
      if (c == '=') break;
      // Closes the header only where a key is expected; inside a value "}" is ordinary text.
      if (c == '}') {
        // The byte after "}" (normally a line end) is not part of the data.
        char after = 0;
        // The result may be ignored, as a file can end here. The scanner now stands on the first
        // pixel byte, and fio_read_tarvo takes its offset as the start of the data.
        in.next(after);
        return Scan::header_closed;
      }
      if (!started && skipped_before_text(c)) continue;
      started = true;
      // Characters past the limit are still consumed, so the search for "=" goes on and a long key
      // costs no more than its tail.
      if (key.size() < 64) key += c;
    }
    std::string value;
    started = false;
    while (true) {
      if (!in.next(c)) {
        io_write("WARNING: Error in reading key value", status);
        return Scan::failed;
      }
      // Must be tested before the skipping below, which would otherwise pass over a leading "!". A
      // value with nothing before its end mark is an empty string.
      if (c == ';' || c == '!') break;
      if (!started && skipped_before_text(c)) continue;
      started = true;
      if (value.size() < tarvo_text_limit) value += c;
    }
    if (!take_key(first, key, value, h, wanted, status)) return Scan::failed;
  }
}

std::string image_number_field(int number) {
  char field[16];
  // Right-aligned in 8 places; a longer number widens the field, and 16 characters hold any 32-bit
  // int with its sign.
  std::snprintf(field, sizeof field, "%8d", number);
  return field;
}

std::string image_numbers(const std::vector<int>& numbers) {
  std::string text;
  // The blank goes before each number, so the list can follow directly after a colon.
  for (int n : numbers) text += " " + io_itoc(n);
  return text;
}

// A header read, with where its pixel values begin.
struct FoundImage {
  TarvoHeaderState header;
  // A copy of the scanner as it stood after the header, from which the pixels can be read later
  // although the search has gone on.
  ByteScanner at;
};

// Finds the wanted image's header; false (with the messages) when the file
// holds none that can be read. A file of one numbered image gives that image
// whatever number was wanted: single-image files are numbered 0 by some
// writers and 1 by others.
bool find_image(bool first, ByteScanner& in, TarvoHeaderState& h, int& wanted, int& status) {
  std::vector<int> numbers;
  std::vector<FoundImage> found;  // the first numbered header only
  // Puts the kept header and scanner back as if that image had been asked for. It does so only if
  // exactly one numbered header was met, and wanted keeps its value.
  auto take_the_only_one = [&] {
    if (numbers.size() != 1 || found.empty()) return false;
    h = found.front().header;
    in = found.front().at;
    io_write("INFO: Image number " + io_itoc(h.image) + " read: the only image in the file",
             status);
    return true;
  };
  while (true) {
    char c = 0;
    // Anything between the end of one image and the next "{" is passed over.
    do {
      if (!in.next(c)) {
        if (take_the_only_one()) return true;
        if (numbers.size() > 1) {
          io_write("WARNING: Image number " + io_itoc(wanted) +
                       " is not in the file; the image numbers found are:" +
                       image_numbers(numbers),
                   status);
        } else {
          // Reached only when no header gave a number, since a single one has been taken above.
          io_write("WARNING: Error in reading start of header: image not input", status);
        }
        return false;
      }
    } while (c != '{');
    // A size left from the header before would make the skip below jump by the wrong amount.
    h.size = -1;
    if (scan_header(first, in, h, wanted, status) == Scan::failed) return false;
    // Tested before the size is looked at, so the wanted image needs no Size key.
    if (h.image == wanted) return true;
    if (h.image != -1) {
      numbers.push_back(h.image);
      if (found.empty()) found.push_back({h, in});
    }
    // With a 1024-byte header at offset 0 and a Size of 4000, the search for the next "{" goes on
    // at 5024.
    if (h.size > 0) {
      io_write("INFO: \"Image\" number " + image_number_field(h.image) +
                   " has been found, continuing search ...",
               status);
      // The unwanted image's pixels are passed over whole, so that none of
      // their bytes is taken for the start of a header.
      in.skip(h.size);
      continue;
    }
    // Without a size the end of these pixels is unknown, so the search cannot go on: the only
    // image is taken or the file is refused.
    if (take_the_only_one()) return true;
    io_write("ERROR: The required \"Image\" number has not been found and I think that", status);
    io_write("       there are no more \"Image\" sections, since the \"Size\" keyword", status);
    io_write("       has not been found either", status);
    io_write(" ", status);
    io_write("        \"Image\" number " + image_number_field(h.image) + " was the last found",
             status);
    if (numbers.size() > 1)
      io_write("        The image numbers found are:" + image_numbers(numbers), status);
    return false;
  }
}

void close_input() {
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
}

}  // namespace

bool fio_tarvo_refuse_head(int& retstat, int& status) {
  // A file that holds no header is refused before the image is asked for.
  const std::string head = fio_input_head();
  const std::string kind = fio_file_looks_like(head);
  // An unrecognised start is let through, and the header scan decides. In that case the stream
  // stays open and retstat is not touched.
  if (!head.empty() && (kind.empty() || kind.find("keyword-header") != std::string::npos))
    return false;
  io_write(head.empty() ? "WARNING: The file is empty"
                        : "WARNING: The file is not a TARVO file (it looks like " + kind +
                              "): image not input",
           status);
  retstat = 5;
  close_input();
  return true;
}

void fio_read_tarvo(bool first_image, int& wanted_image, const std::string& file_name,
                    FioImageView& view, int& retstat, float& overload_value, int& status) {
  if (st_bad("Subroutine FIO_READ_TARVO V0.1", status)) return close_input();
  // Set ahead of the checks, so that the returns below report "not read" without setting it again.
  retstat = 5;
  TarvoHeaderState h;
  // Stands unless a Title key replaces it.
  h.title = file_name;
  ByteScanner in;
  if (!find_image(first_image, in, h, wanted_image, status)) return close_input();
  if (h.type == nullptr) {
    io_write("WARNING: The header gives no data type (\"DataType\"): image not input", status);
    return close_input();
  }
  if (h.dim_1 < 1 || h.dim_2 < 1) {
    io_write("WARNING: The header gives no image size (\"Dim_1\", \"Dim_2\"): image not input",
             status);
    return close_input();
  }
  const int size = element_size(h.type->element);
  // Multiplied in 64 bits: 65536 by 65536 would already overflow an int.
  const std::int64_t values = static_cast<std::int64_t>(h.dim_1) * h.dim_2;
  const std::int64_t file_size = fio_input_file_size();
  // Compared by division: a claim near the largest sizes would overflow
  // the product.
  const std::int64_t room = file_size - in.offset();
  // For 512 by 512 reals after a 1024-byte header, 1048576 bytes of room hold 262144 values, just
  // enough; one byte less gives 262143 and a refusal. A negative file size leaves the test out.
  if (file_size >= 0 && (room < 0 || values > room / size)) {
    io_write("WARNING: The file ends before the image data: image not input", status);
    return close_input();
  }

  // Swapped only when the file and the machine differ in byte order; single bytes need no swap.
  const bool swap = io_big_endian(status) != h.high_byte_first;
  const bool is_signed = h.type->element == Element::i16 || h.type->element == Element::i32;
  // An image larger than the view is cut to its first columns and rows.
  const int xend = std::min(h.dim_1, view.xmaxdat), yend = std::min(h.dim_2, view.ymaxdat);
  // The scanner counts from 0 and the transfer routines from 1: offset 1024 becomes 1025.
  const std::int64_t start = in.offset() + 1;
  int nx = 0, ny = 0;
  // Whole rows a read, about 1 M values; never more than a row of what is
  // kept, whatever width the header claims.
  const int chunk = static_cast<int>(
      std::clamp<std::int64_t>(values, 1, std::max<std::int64_t>(1 << 20, xend)));
  switch (h.type->element) {
    case Element::u8: {
      // chunk counts values and not bytes, so in each case the buffer's type must be as wide as
      // element_size says.
      std::vector<std::int8_t> buffer(static_cast<std::size_t>(chunk));
      fio_inp_2dbyte(fio_input_stream, false, false, false, false, h.dim_1, h.dim_2, 1, 1, xend,
                     yend, 1, 1, start, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny,
                     view.data, status);
      break;
    }
    case Element::i16:
    case Element::u16: {
      std::vector<std::int16_t> buffer(static_cast<std::size_t>(chunk));
      fio_inp_2di2(fio_input_stream, swap, is_signed, false, false, false, h.dim_1, h.dim_2, 1, 1,
                   xend, yend, 1, 1, start, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx,
                   ny, view.data, status);
      break;
    }
    case Element::i32:
    case Element::u32: {
      std::vector<std::int32_t> buffer(static_cast<std::size_t>(chunk));
      fio_inp_2di4(fio_input_stream, swap, is_signed, false, false, false, h.dim_1, h.dim_2, 1, 1,
                   xend, yend, 1, 1, start, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx,
                   ny, view.data, status);
      break;
    }
    default: {
      std::vector<float> buffer(static_cast<std::size_t>(chunk));
      fio_inp_2dr4(fio_input_stream, swap, false, false, false, h.dim_1, h.dim_2, 1, 1, xend, yend,
                   1, 1, start, chunk, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny, view.data,
                   status);
      break;
    }
  }
  // Comes before the status is looked at, so that a failed transfer closes the stream too.
  close_input();
  // Data that cannot be read whole become a warning with the status put back; retstat stays 5.
  // Other errors keep their status for the caller.
  if (status == io_bad_data) {
    st_def_system(status);
    io_write("WARNING: The image data could not be read whole: image not input", status);
    return;
  }
  if (status != st_good_value) return;

  view.xnumdat = nx;
  view.ynumdat = ny;
  for (int i = 0; i < nx; ++i) view.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < ny; ++j) view.y_axis[j] = static_cast<float>(j) + 0.5f;
  view.title = h.title;
  view.xlabel = "Columns";
  view.ylabel = "Rows";
  view.zlabel = "Intensity";
  // Rows start xmaxdat values apart, so they are copied one by one, and what lies beyond the nx
  // values read is left alone.
  if (view.variances != nullptr)
    for (int j = 0; j < ny; ++j)
      std::copy_n(view.data + static_cast<std::int64_t>(j) * view.xmaxdat, nx,
                  view.variances + static_cast<std::int64_t>(j) * view.xmaxdat);
  overload_value = h.type->overload;
  retstat = 0;
}

// ---------------------------------------------------------------------------
// Writer

void fio_write_tarvo_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* data,
                          int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_TARVO_FILE V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  // Holds until the file is open; from there on the last line decides between 0 and 2.
  retstat = 1;
  // The open may change the name it is given, so it works on a copy, and the messages below show
  // that name.
  std::string name = file_name;
  int opened = 0, stream = 0;
  fio_open_named_file("WRITE", name, opened, stream, status);
  if (status != st_good_value) return;
  if (opened != 0) {
    io_report_failed_write(name, status);
    return;
  }

  int header_written = 0;
  fio_open_tarvoheader(stream, header_written);
  fio_add_tarvostring(stream, "HeaderID", "EH:000001:000000:000000", status);
  fio_add_tarvostring(stream, "Image", "1", status);
  // The pixels go out as they lie in memory, so the header must name the byte order of this
  // machine.
  fio_add_tarvostring(stream, "ByteOrder", io_big_endian(status) ? "HighByteFirst" : "LowByteFirst",
                      status);
  fio_add_tarvostring(stream, "DataType", "FLOAT", status);
  // Both ends belong to the region: columns 11 to 20 give 10.
  fio_add_tarvointeger(stream, "Dim_1", xendelm - xstrelm + 1, status);
  fio_add_tarvointeger(stream, "Dim_2", yendelm - ystrelm + 1, status);
  fio_close_tarvoheader(stream, header_written);
  bool failed = header_written != 0;
  if (failed) {
    io_report_failed_write(name, status);
    st_set(fio_write_failed, position, status);
  }
  if (xstrelm == 1 && xendelm == xmaxdat && !failed) {
    // Whole rows lie one after another in the array: one transfer.
    const std::int64_t n = static_cast<std::int64_t>(xmaxdat) * (yendelm - ystrelm + 1);
    int result = 0;
    std::int64_t written = 0;
    // Skips the rows before the region: with xmaxdat 100 and ystrelm 3 the transfer starts at
    // element 200.
    fio_filewrealc(stream, n, n, data + static_cast<std::int64_t>(ystrelm - 1) * xmaxdat, result,
                   written);
    if (result != 0) {
      io_report_failed_write(name, status);
      st_set(fio_write_failed, position, status);
    }
  } else {
    fio_out_2dr4(stream, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, status);
  }
  // The status also brings in a header line that was refused and a failed transfer, which
  // header_written does not show.
  failed = failed || status != st_good_value;
  // The close flushes the last bytes: a full disk may show only here. A
  // failed output leaves the old file in place.
  int closed = 0;
  if (failed)
    fio_abandon_output();
  else
    fio_fileclosec(fio_output_stream, closed);
  if (closed != 0 && !failed) {
    io_report_failed_write(name, status);
    st_set(fio_write_failed, position, status);
    failed = true;
  }
  retstat = failed ? 2 : 0;
}
