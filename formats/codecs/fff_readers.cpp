#include "formats/codecs/fff_readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/codecs/fff_records.h"
#include "formats/codecs/record_files.h"
#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using Record = std::array<char, fff_record_length>;

// The header record of an item and where its fields start.
struct Item {
  Record header;
  int record = 0;
  int type_at = 0;  // 0-based index of the type code

  int field(int offset) const {
    const int at = type_at + offset;
    if (at < 0 || at + 8 > fff_record_length - 1) return -1;
    return io_hextoi(std::string_view(header.data() + at, 8));
  }
  // The number of data records, just before the type code.
  int count() const { return field(-8); }
};

// Finds the item and checks its type; false with the return state set.
bool find_item(int unit, std::string_view name, char wanted, Item& item, int& retstat,
               int& status) {
  bool found = false;
  char type = '!';
  int type_position = 0;
  fio_fread_searchitem(unit, name, 1, found, type, item.record, type_position, status);
  if (status != st_good_value) return false;
  if (!found) {
    retstat = 1;
    return false;
  }
  if (type != wanted) {
    retstat = 2;
    return false;
  }
  if (fio_read_records(unit, item.record, 1, item.header.data()) != 1) {
    retstat = 3;
    return false;
  }
  item.type_at = type_position - 1;
  return true;
}

void reverse_words(void* data, std::int64_t words) {
  auto* w = static_cast<std::uint32_t*>(data);
  for (std::int64_t i = 0; i < words; ++i) w[i] = __builtin_bswap32(w[i]);
}

// Sizes of an array item and the part of it that fits the caller's array.
struct Region {
  std::int64_t file_x = 0, file_y = 0;  // the item's sizes
  int x = 0, y = 0;                     // the part that fits
};

// Decodes the sizes and clips them to xdim x ydim; false with state 3 when
// the header is impossible. element_bytes: 4 for words, 1 for characters,
// -1 for logicals packed 31 to a word.
bool array_region(const Item& item, int xdim, int ydim, std::int64_t element_bytes,
                  Region& region, int& retstat, int& status, bool say_cut = true) {
  region.file_x = item.field(18);
  region.file_y = item.field(26);
  const std::int64_t count = item.count();
  if (region.file_x < 0 || region.file_y < 0 || count < 0) {
    retstat = 3;
    return false;
  }
  // The data must fit in the records the header announces, else the next
  // item's records would be taken as data. Header values are anything a file
  // holds: a product that does not fit 64 bits is refused, not wrapped.
  std::int64_t elements = 0, needed = 0;
  const bool overflow =
      __builtin_mul_overflow(region.file_x, region.file_y, &elements) ||
      (element_bytes < 0 ? (needed = (elements + 30) / 31 * 4, false)
                         : __builtin_mul_overflow(elements, element_bytes, &needed));
  if (overflow || (needed + fff_record_length - 1) / fff_record_length > count) {
    retstat = 3;
    return false;
  }
  retstat = 0;
  if (region.file_x > xdim || region.file_y > ydim) {
    retstat = -1;
    if (say_cut) {
      char line[64];
      std::snprintf(line, sizeof line, "File array size = %10lld%10lld",
                    static_cast<long long>(region.file_x), static_cast<long long>(region.file_y));
      io_write(line, status);
    }
  }
  region.x = static_cast<int>(std::min<std::int64_t>(region.file_x, xdim));
  region.y = static_cast<int>(std::min<std::int64_t>(region.file_y, ydim));
  return true;
}

// Finds a 4-byte word array item and the part of it that fits xdim x ydim;
// false with the return state set when it is absent, of another type,
// damaged, or cut short within the values that part needs (found before any
// value is stored, so that the caller's array keeps what it held).
bool word_array_region(int unit, std::string_view name, int xdim, int ydim, Item& item,
                       Region& r, int& retstat, int& status, bool say_cut = true) {
  if (!find_item(unit, name, 'a', item, retstat, status)) return false;
  if (!array_region(item, std::max(0, xdim), std::max(0, ydim), 4, r, retstat, status, say_cut))
    return false;
  const std::int64_t records = (r.file_x * r.y * 4 + fff_record_length - 1) / fff_record_length;
  if (fio_record_count(unit) < static_cast<std::int64_t>(item.record) + records) {
    retstat = 3;
    return false;
  }
  return true;
}

// Reads the region of a 4-byte word array item; rows that fit the caller's
// width whole are read straight into place.
template <typename T>
void read_word_array(int unit, bool swap, std::string_view name, int xdim, int ydim,
                     int& retstat, int& xnum, int& ynum, T* array, const char* position,
                     int& status) {
  static_assert(sizeof(T) == 4);
  if (st_bad(position, status)) return;
  Item item;
  Region r;
  if (!word_array_region(unit, name, xdim, ydim, item, r, retstat, status)) return;
  xnum = r.x;
  ynum = r.y;
  if (r.y == 0 || r.file_x == 0) return;
  fio_pixel_reads_start();
  FioRecordReader in(unit, static_cast<std::int64_t>(item.record) + 1, r.file_x * r.y * 4);
  bool ok = true;
  if (r.file_x == xdim) {
    ok = in.read(array, r.file_x * r.y * 4);
  } else {
    for (int j = 0; j < r.y && ok; ++j) {
      T* row = array + static_cast<std::int64_t>(j) * xdim;
      ok = in.read(row, static_cast<std::int64_t>(r.x) * 4) &&
           (r.file_x == r.x || in.skip((r.file_x - r.x) * 4));
    }
  }
  if (!ok) {
    retstat = 3;
    return;
  }
  if (swap) {
    if (r.x == xdim) reverse_words(array, static_cast<std::int64_t>(r.x) * r.y);
    else
      for (int j = 0; j < r.y; ++j) reverse_words(array + static_cast<std::int64_t>(j) * xdim, r.x);
  }
}

}  // namespace

void fio_fread_string(int unit, std::string_view name, int max_length, int& retstat,
                      std::string& text, int& status) {
  if (st_bad("Subroutine FIO_FREAD_STRING V0.3", status)) return;
  Item item;
  if (!find_item(unit, name, 's', item, retstat, status)) return;
  // 64-bit sum: a length near the top of int must not wrap past the check.
  const std::int64_t length = item.field(1);
  const std::int64_t text_at = item.type_at + 9;
  if (length < 0 || text_at + length > fff_record_length - 1) {
    retstat = 3;
    return;
  }
  const int kept = static_cast<int>(std::min<std::int64_t>(length, std::max(0, max_length)));
  std::string value(item.header.data() + text_at, static_cast<std::size_t>(kept));
  while (!value.empty() && value.back() == ' ') value.pop_back();
  text = std::move(value);
  retstat = length > kept ? -1 : 0;
}

void fio_fread_integer(int unit, std::string_view name, int& retstat, int& value, int& status) {
  if (st_bad("Subroutine FIO_FREAD_INTEGER V0.2", status)) return;
  Item item;
  if (!find_item(unit, name, 'i', item, retstat, status)) return;
  value = io_hextoi(std::string_view(item.header.data() + item.type_at + 1, 8));
  retstat = 0;
}

void fio_fread_real(int unit, std::string_view name, int& retstat, float& value, int& status) {
  if (st_bad("Subroutine FIO_FREAD_REAL V0.2", status)) return;
  Item item;
  if (!find_item(unit, name, 'r', item, retstat, status)) return;
  value = io_hextor(std::string_view(item.header.data() + item.type_at + 1, 8));
  retstat = 0;
}

void fio_fread_arraysize(int unit, std::string_view name, int& retstat, std::int64_t& xsize,
                         std::int64_t& ysize, int& status) {
  if (st_bad("Subroutine FIO_FREAD_ARRAYSIZE V0.1", status)) return;
  Item item;
  if (!find_item(unit, name, 'a', item, retstat, status)) return;
  xsize = item.field(18);
  ysize = item.field(26);
  retstat = xsize < 0 || ysize < 0 ? 3 : 0;
}

void fio_fread_arraycheck(int unit, std::string_view name, int xdim, int ydim, int& retstat,
                          int& xnum, int& ynum, int& status) {
  if (st_bad("Subroutine FIO_FREAD_ARRAYCHECK V0.1", status)) return;
  Item item;
  Region r;
  if (!word_array_region(unit, name, xdim, ydim, item, r, retstat, status, false)) return;
  xnum = r.x;
  ynum = r.y;
}

void fio_fread_rarray(int unit, bool swap, std::string_view name, int xdim, int ydim,
                      int& retstat, int& xnum, int& ynum, float* array, int& status) {
  read_word_array(unit, swap, name, xdim, ydim, retstat, xnum, ynum, array,
                  "Subroutine FIO_FREAD_RARRAY V0.4", status);
}

void fio_fread_iarray(int unit, bool swap, std::string_view name, int xdim, int ydim,
                      int& retstat, int& xnum, int& ynum, int* array, int& status) {
  read_word_array(unit, swap, name, xdim, ydim, retstat, xnum, ynum, array,
                  "Subroutine FIO_FREAD_IARRAY V0.3", status);
}

void fio_fread_l1array(int unit, bool swap, std::string_view name, int xdim, int ydim,
                       int& retstat, int& xnum, int& ynum, bool* array, int& status) {
  if (st_bad("Subroutine FIO_FREAD_L1ARRAY V0.3", status)) return;
  Item item;
  if (!find_item(unit, name, 'a', item, retstat, status)) return;
  Region r;
  if (!array_region(item, std::max(0, xdim), std::max(0, ydim), -1, r, retstat, status)) return;
  xnum = r.x;
  ynum = r.y;
  if (r.y == 0 || r.file_x == 0) return;
  const std::int64_t elements = r.file_x * r.y;
  std::vector<std::uint32_t> words(static_cast<std::size_t>((elements + 30) / 31));
  FioRecordReader in(unit, static_cast<std::int64_t>(item.record) + 1,
                     static_cast<std::int64_t>(words.size()) * 4);
  if (!in.read(words.data(), static_cast<std::int64_t>(words.size()) * 4)) {
    retstat = 3;
    return;
  }
  if (swap) reverse_words(words.data(), static_cast<std::int64_t>(words.size()));
  for (int j = 0; j < r.y; ++j) {
    bool* row = array + static_cast<std::int64_t>(j) * xdim;
    const std::int64_t base = static_cast<std::int64_t>(j) * r.file_x;
    for (int i = 0; i < r.x; ++i) {
      const std::int64_t e = base + i;
      row[i] = ((words[static_cast<std::size_t>(e / 31)] >> (e % 31)) & 1u) != 0;
    }
  }
}

void fio_fread_carray(int unit, std::string_view name, int max_strings, int element_length,
                      int& retstat, int& num_strings, std::span<std::string> strings,
                      int& status) {
  if (st_bad("Subroutine FIO_FREAD_CARRAY V0.2", status)) return;
  Item item;
  if (!find_item(unit, name, 'a', item, retstat, status)) return;
  const int capacity = std::min(std::max(0, max_strings), static_cast<int>(strings.size()));
  Region r;
  if (!array_region(item, std::max(0, element_length), capacity, 1, r, retstat, status)) return;
  num_strings = r.y;
  if (r.y == 0 || r.file_x == 0) return;
  std::vector<char> chars(static_cast<std::size_t>(r.file_x * r.y));
  FioRecordReader in(unit, static_cast<std::int64_t>(item.record) + 1,
                     static_cast<std::int64_t>(chars.size()));
  if (!in.read(chars.data(), static_cast<std::int64_t>(chars.size()))) {
    retstat = 3;
    return;
  }
  for (int j = 0; j < r.y; ++j) {
    std::string& s = strings[static_cast<std::size_t>(j)];
    const char* from = chars.data() + static_cast<std::int64_t>(j) * r.file_x;
    if (s.size() < static_cast<std::size_t>(r.x)) s.resize(static_cast<std::size_t>(r.x), ' ');
    std::memcpy(s.data(), from, static_cast<std::size_t>(r.x));
  }
}
