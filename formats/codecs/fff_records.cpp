/*
 * Writes named items to a file of fixed-length records and finds them again by name. An item
 * starts with a text header record holding its name, the number of data records after it, a type
 * code and hexadecimal fields; strings and single values fit in that header, while array data
 * follow as raw bytes in whole records. The writers share one running record number, which moves
 * on after a successful write, so calls made in turn lay items end to end. The search depends on
 * this layout, since it steps from header to header by the stored counts.
 */
#include "formats/codecs/fff_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "formats/codecs/record_files.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using Record = std::array<char, fff_record_length>;

// Header fields shared by every item record; returns the index just after
// the type code, or -1 when the name leaves no room for `tail` more bytes.
int put_header(std::string_view name, int count, std::string_view type, int tail, int length,
               char* record) {
  // The layout is a backslash, the name, a colon, 8 count digits and the type code, with the last
  // byte kept for the newline. For the name "ABC" and type "ar" the count starts at index 5, the
  // type at 13, and 15 is returned. A name too long is refused before the record is touched.
  const auto l = static_cast<int>(name.size());
  if (length < 2 || l + 10 + static_cast<int>(type.size()) + tail > length - 1) return -1;
  std::memset(record, ' ', static_cast<std::size_t>(length - 1));
  record[length - 1] = '\n';
  record[0] = '\\';
  std::memcpy(record + 1, name.data(), name.size());
  record[l + 1] = ':';
  std::memcpy(record + l + 2, io_itohex(count).data(), 8);
  std::memcpy(record + l + 10, type.data(), type.size());
  return l + 10 + static_cast<int>(type.size());
}

// Copies exactly 8 digits with no terminator, so neighbouring fields can be set in any order.
void put_hex(char* at, int value) { std::memcpy(at, io_itohex(value).data(), 8); }

void report_write_failure(std::int64_t record, const char* position, int& status) {
  (void)record;
  io_report_failed_write("", status);
  st_set(fio_write_failed, position, status);
}

void write_record(int unit, const Record& r, int& record, const char* position, int& status) {
  if (!fio_write_records(unit, record, 1, r.data())) {
    report_write_failure(record, position, status);
    return;
  }
  // Moves on only after success, so a failed write leaves the caller's number at the record that
  // was not written.
  ++record;
}

void encode_value(std::string_view name, char type, int bits, int length, char* record,
                  const char* position, int& status) {
  if (st_bad(position, status)) return;
  // The count is 0 because the value sits in the header itself; a search then passes over this one
  // record. The 8 bytes of tail are the value's digits.
  const int at = put_header(used_part(name), 0, std::string_view(&type, 1), 8, length, record);
  if (at < 0) {
    st_set(fio_bad_xlimit, position, status);
    return;
  }
  put_hex(record + at, bits);
}

// One integer or real item record.
void write_value(int unit, std::string_view name, char type, int bits, int& record,
                 const char* position, int& status) {
  if (st_bad(position, status)) return;
  Record r;
  encode_value(name, type, bits, fff_record_length, r.data(), position, status);
  if (status == st_good_value) write_record(unit, r, record, position, status);
}

// Columns and rows of an array region.
struct ArrayShape {
  std::int64_t nx = 0;
  std::int64_t ny = 0;
};

// Limits are 1-based and inclusive. An empty region, such as columns 5 to 3, is accepted before
// its limits are checked, and the writers then store a header with no data records.
bool check_region(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  ArrayShape& shape, const char* position, int& status) {
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status), false;
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status), false;
  shape.nx = std::max(0, xendelm - xstrelm + 1);
  shape.ny = std::max(0, yendelm - ystrelm + 1);
  if (shape.nx == 0 || shape.ny == 0) return true;
  if (xstrelm < 1 || xendelm > xmaxdat)
    return st_set(fio_bad_xregion, position, status), false;
  if (ystrelm < 1 || yendelm > ymaxdat)
    return st_set(fio_bad_yregion, position, status), false;
  return true;
}

void write_array_header(int unit, std::string_view name, std::string_view type, int bits,
                        std::int64_t records, std::int64_t dim1, std::int64_t dim2, int& record,
                        const char* position, int& status) {
  Record r;
  // The tail of 32 bytes is the four 8-digit fields set below. With a two-letter type they begin
  // 2, 10, 18 and 26 bytes after the type code's first letter, and the array readers take the
  // sizes from offsets 18 and 26.
  const int at = put_header(used_part(name), static_cast<int>(records), type, 32, fff_record_length,
                            r.data());
  if (at < 0) {
    st_set(fio_bad_xlimit, position, status);
    return;
  }
  put_hex(r.data() + at, bits);
  put_hex(r.data() + at + 8, 2);
  put_hex(r.data() + at + 16, static_cast<int>(dim1));
  put_hex(r.data() + at + 24, static_cast<int>(dim2));
  write_record(unit, r, record, position, status);
}

// Rounds up to whole records: 0 bytes need none, and a single byte needs one.
std::int64_t records_for(std::int64_t bytes) {
  return (bytes + fff_record_length - 1) / fff_record_length;
}

// Writes the region of a 4-byte element array: rows that lie contiguously in
// memory go to the file in one piece.
template <typename T>
void write_word_array(int unit, std::string_view name, std::string_view type, int xmaxdat,
                      int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      const T* array, int& record, const char* position, int& status) {
  static_assert(sizeof(T) == 4);
  if (st_bad(position, status)) return;
  ArrayShape s;
  if (!check_region(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, s, position, status))
    return;
  const std::int64_t values = s.nx * s.ny;
  // The header goes first because it announces the number of data records; afterwards record is
  // the first of these, where the data writer starts.
  write_array_header(unit, name, type, 32, records_for(values * 4), s.nx, s.ny, record, position,
                     status);
  if (status != st_good_value || values == 0) return;
  FioRecordWriter out(unit, record, values * 4);
  // Turns the 1-based start into an offset: with xmaxdat 100, column 3 of row 2 is element 102.
  const T* first = array + (static_cast<std::int64_t>(ystrelm) - 1) * xmaxdat + (xstrelm - 1);
  // A region as wide as the array has no gaps between its rows in memory, so one append covers it;
  // otherwise the columns outside the region must be stepped over row by row.
  if (s.nx == xmaxdat) {
    out.append(first, values * 4);
  } else {
    for (std::int64_t j = 0; j < s.ny; ++j) out.append(first + j * xmaxdat, s.nx * 4);
  }
  const std::int64_t failed_near = out.next_record();
  if (!out.finish()) {
    report_write_failure(failed_near, position, status);
    return;
  }
  // The number passes the data only once finish has succeeded. After a failure it stays at the
  // first data record, with the header already written.
  record = static_cast<int>(out.next_record());
}

}  // namespace

// Writes sign and magnitude, not two's complement: the top bit of the first digit is the sign, so
// 255 gives "000000ff" and -255 gives "800000ff". io_hextoi reverses this, and the two must change
// together.
std::string io_itohex(int value) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(8, '0');
  // The magnitude of INT_MIN does not fit in 31 bits and negating it would overflow, so it is
  // written as zeros and reads back as 0.
  if (value == INT_MIN) return text;
  const bool negative = value < 0;
  auto magnitude = static_cast<std::uint32_t>(negative ? -value : value);
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[magnitude & 0xF];
    magnitude >>= 4;
  }
  // The magnitude leaves the first digit at 7 or below, so adding 8 gives a single digit from 8 to
  // f.
  if (negative) text[0] = digits[(text[0] - '0') + 8];
  return text;
}

// The float's bits are taken as a signed integer and then written as sign and magnitude, so the
// text is not the plain bit pattern for negative values: 1.0 gives "3f800000", but -1.0 gives
// "c0800000".
std::string io_rtohex(float value) { return io_itohex(std::bit_cast<std::int32_t>(value)); }

// Reads at most 8 digits and takes any other character as the digit 0, so damaged text still gives
// a number and callers must check its range.
int io_hextoi(std::string_view text) {
  const int length = slen(text);
  const int n = std::min(length, 8);
  std::int64_t value = 0;
  bool negative = false;
  for (int i = 0; i < n; ++i) {
    const char c = text[static_cast<std::size_t>(i)];
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // The sign exists only in a full 8-digit field: "800000ff" is -255, while the short text "ff"
    // is 255.
    if (i == 0 && length >= 8 && digit > 7) {
      digit -= 8;
      negative = true;
    }
    value = value * 16 + digit;
  }
  return static_cast<int>(negative ? -value : value);
}

float io_hextor(std::string_view text) { return std::bit_cast<float>(io_hextoi(text)); }

// Element k becomes bit k, so true values at 0 and 2 give 5. The sign bit is not used, which keeps
// the result from being negative.
int io_pack_integer(std::span<const bool, fff_logicals_per_word> logicals) {
  int value = 0;
  for (int k = 0; k < fff_logicals_per_word; ++k)
    if (logicals[static_cast<std::size_t>(k)]) value |= 1 << k;
  return value;
}

void io_unpack_integer(int value, std::span<bool, fff_logicals_per_word> logicals) {
  for (int k = 0; k < fff_logicals_per_word; ++k)
    logicals[static_cast<std::size_t>(k)] = ((value >> k) & 1) != 0;
}

// Any non-zero value sets its bit, and values past the 32nd are ignored. Unsigned bits are used
// because the 32nd value lands on the sign bit and can make the word negative.
void io_pack32c(int n, const int* values, int& word) {
  std::uint32_t bits = 0;
  for (int i = 0; i < std::min(n, 32); ++i)
    if (values[i] != 0) bits |= std::uint32_t{1} << i;
  word = static_cast<int>(bits);
}

// Takes the low n bits and shifts them out of word, so that a further call continues with the next
// ones: word 13 with n 2 gives 1, 0 and leaves 3.
void io_unpack32c(int& word, int n, int* values) {
  auto bits = static_cast<std::uint32_t>(word);
  for (int i = 0; i < std::min(n, 32); ++i) {
    values[i] = static_cast<int>(bits & 1u);
    bits >>= 1;
  }
  word = static_cast<int>(bits);
}

void io_encode_string(std::string_view name, std::string_view text, int length, char* record,
                      int& status) {
  static constexpr const char* position = "Subroutine IO_ENCODE_STRING V0.2";
  if (st_bad(position, status)) return;
  const std::string_view n = used_part(name);
  std::string_view t = used_part(text);
  // The 19 bytes are the backslash, the colon, the 8 count digits, the type letter and the 8
  // length digits; the last byte of the record is the newline. Text beyond the room is cut without
  // a report, and the stored length is that of the cut text.
  const int room = length - 1 - (static_cast<int>(n.size()) + 19);
  if (room < 0) {
    st_set(fio_bad_xlimit, position, status);
    return;
  }
  if (static_cast<int>(t.size()) > room) t = t.substr(0, static_cast<std::size_t>(room));
  const int at = put_header(n, 0, "s", 8, length, record);
  put_hex(record + at, static_cast<int>(t.size()));
  std::memcpy(record + at + 8, t.data(), t.size());
}

void io_encode_integer(std::string_view name, int value, int length, char* record, int& status) {
  encode_value(name, 'i', value, length, record, "Subroutine IO_ENCODE_INTEGER V0.2", status);
}

void io_encode_real(std::string_view name, float value, int length, char* record, int& status) {
  encode_value(name, 'r', std::bit_cast<std::int32_t>(value), length, record,
               "Subroutine IO_ENCODE_REAL V0.2", status);
}

void io_fwrite_string(int unit, std::string_view name, std::string_view text, int& record,
                      int& status) {
  static constexpr const char* position = "Subroutine IO_FWRITE_STRING V0.2";
  if (st_bad(position, status)) return;
  Record r;
  io_encode_string(name, text, fff_record_length, r.data(), status);
  if (status == st_good_value) write_record(unit, r, record, position, status);
}

void io_fwrite_integer(int unit, std::string_view name, int value, int& record, int& status) {
  write_value(unit, name, 'i', value, record, "Subroutine IO_FWRITE_INTEGER V0.2", status);
}

void io_fwrite_real(int unit, std::string_view name, float value, int& record, int& status) {
  write_value(unit, name, 'r', std::bit_cast<std::int32_t>(value), record,
              "Subroutine IO_FWRITE_REAL V0.2", status);
}

void io_fwrite_rarray(int unit, std::string_view name, int xmaxdat, int ymaxdat, int xstrelm,
                      int ystrelm, int xendelm, int yendelm, const float* array, int& record,
                      int& status) {
  write_word_array(unit, name, "ar", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, array,
                   record, "Subroutine IO_FWRITE_RARRAY V0.3", status);
}

void io_fwrite_iarray(int unit, std::string_view name, int xmaxdat, int ymaxdat, int xstrelm,
                      int ystrelm, int xendelm, int yendelm, const int* array, int& record,
                      int& status) {
  write_word_array(unit, name, "ai", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, array,
                   record, "Subroutine IO_FWRITE_IARRAY V0.2", status);
}

void io_fwrite_l1array(int unit, std::string_view name, int xmaxdat, int ymaxdat, int xstrelm,
                       int ystrelm, int xendelm, int yendelm, const bool* array, int& record,
                       int& status) {
  static constexpr const char* position = "Subroutine IO_FWRITE_L1ARRAY V0.2";
  if (st_bad(position, status)) return;
  ArrayShape s;
  if (!check_region(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, s, position, status))
    return;
  // Rounds up, so 100 logicals take 4 words. Packing runs on across row ends: in a region 10 wide,
  // the second element of the fourth row is number 31 from 0, which is bit 0 of the second word.
  // fio_fread_l1array relies on this.
  const std::int64_t words = (s.nx * s.ny + fff_logicals_per_word - 1) / fff_logicals_per_word;
  write_array_header(unit, name, "al", 1, records_for(words * 4), s.nx, s.ny, record, position,
                     status);
  if (status != st_good_value || words == 0) return;
  FioRecordWriter out(unit, record, words * 4);
  std::vector<std::int32_t> packed;
  packed.reserve(static_cast<std::size_t>(std::min<std::int64_t>(words, 1 << 16)));
  std::int32_t word = 0;
  int bit = 0;
  for (std::int64_t j = 0; j < s.ny; ++j) {
    const bool* row = array + (ystrelm - 1 + j) * static_cast<std::int64_t>(xmaxdat) + xstrelm - 1;
    for (std::int64_t i = 0; i < s.nx; ++i) {
      if (row[i]) word |= std::int32_t{1} << bit;
      if (++bit == fff_logicals_per_word) {
        packed.push_back(word);
        word = 0;
        bit = 0;
        // Full buffers are handed on here, which bounds the memory used for a large array; testing
        // before the next push keeps the vector from growing.
        if (packed.size() == packed.capacity()) {
          out.append(packed.data(), static_cast<std::int64_t>(packed.size()) * 4);
          packed.clear();
        }
      }
    }
  }
  // The last word may be part filled; its unused high bits stay zero.
  if (bit != 0) packed.push_back(word);
  out.append(packed.data(), static_cast<std::int64_t>(packed.size()) * 4);
  const std::int64_t failed_near = out.next_record();
  if (!out.finish()) {
    report_write_failure(failed_near, position, status);
    return;
  }
  record = static_cast<int>(out.next_record());
}

void io_fwrite_carray(int unit, std::string_view name, int, int first, int last,
                      std::span<const std::string> strings, int& record, int& status) {
  static constexpr const char* position = "Subroutine IO_FWRITE_CARRAY V0.2";
  if (st_bad(position, status)) return;
  const int n = std::max(0, last - first + 1);
  if (n > 0 && (first < 1 || last > static_cast<int>(strings.size()))) {
    st_set(fio_bad_xregion, position, status);
    return;
  }
  int m = 0;
  // The longest string sets the common element length. Strings of 3 and 5 characters are stored as
  // 5 each, 10 bytes in all, with 5 and 2 as the item's sizes. If the longest is 0, just the
  // header is written.
  for (int k = first; k <= last; ++k) m = std::max(m, slen(strings[static_cast<std::size_t>(k - 1)]));
  const std::int64_t chars = static_cast<std::int64_t>(m) * n;
  write_array_header(unit, name, "as", 8, records_for(chars), m, n, record, position, status);
  if (status != st_good_value || chars == 0) return;
  FioRecordWriter out(unit, record, chars);
  std::string padded(static_cast<std::size_t>(m), ' ');
  for (int k = first; k <= last; ++k) {
    const std::string& s = strings[static_cast<std::size_t>(k - 1)];
    // Blanks the buffer again so that a short string does not keep the end of the longer one
    // before it.
    std::fill(padded.begin(), padded.end(), ' ');
    std::memcpy(padded.data(), s.data(), std::min(s.size(), padded.size()));
    out.append(padded.data(), m);
  }
  const std::int64_t failed_near = out.next_record();
  if (!out.finish()) {
    report_write_failure(failed_near, position, status);
    return;
  }
  record = static_cast<int>(out.next_record());
}

// Gives the first item of that name from start_record on, which should not lie inside an item's
// data: a data record beginning with a backslash would be taken for a header. When nothing is
// found, item_record and type_position keep their values.
void fio_fread_searchitem(int unit, std::string_view name, int start_record, bool& found,
                          char& type, int& item_record, int& type_position, int& status) {
  if (st_bad("Subroutine FIO_FREAD_SEARCHITEM V0.3", status)) return;
  // The writers pass names through used_part as well, so both sides compare the same form.
  const std::string_view key = used_part(name);
  const auto l = static_cast<std::int64_t>(key.size());
  Record r;
  std::int64_t record = std::max(1, start_record);
  // Capped at INT_MAX because the record found is returned as an int.
  const std::int64_t last = std::min<std::int64_t>(INT_MAX, fio_record_count(unit));
  while (record <= last && fio_read_records(unit, record, 1, r.data()) == 1) {
    if (r[0] != '\\') {
      // Zero bytes may be a hole of a sparse file: jump to its end.
      record = r[0] == '\0' ? fio_next_data_record(unit, record + 1) : record + 1;
      continue;
    }
    // The colon must come right after the name, so searching for "AB" does not stop at "ABC". The
    // length test comes first and keeps the indexes inside the record.
    if (l + 11 < fff_record_length && r[static_cast<std::size_t>(l + 1)] == ':' &&
        std::string_view(r.data() + 1, static_cast<std::size_t>(l)) == key) {
      found = true;
      type = r[static_cast<std::size_t>(l + 10)];
      item_record = static_cast<int>(record);
      // This position counts from 1, and find_item subtracts 1 to index the record.
      type_position = static_cast<int>(l + 11);
      return;
    }
    // Another item: pass over its data records. A header without a colon
    // (followed by its 8 count digits inside the record), or with a negative
    // count, counts as one record.
    const char* colon = static_cast<const char*>(std::memchr(r.data() + 2, ':', 501));
    std::int64_t count = 0;
    if (colon != nullptr) count = io_hextoi(std::string_view(colon + 1, 8));
    // An item at record 1 with 3 data records leads to record 5. Treating a negative count as 0
    // makes the search move forward every time, so it ends.
    record += 1 + std::max<std::int64_t>(0, count);
  }
  std::string line = "INFO: File item not found: " + std::string(key);
  if (line.size() > 80) line.resize(80);
  io_write(line, status);
  found = false;
  type = '!';
}
