#include "services/settings_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "services/file_names.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

IoDatabase io_database;

namespace {

constexpr int typed_value_length = 20;  // width of the typed values' texts
constexpr const char* header_lines[] = {"DATABASE DEFAULT VALUES FILE",
                                        "!!! DO NOT ALTER YOURSELF !!!"};

// The key as the store compares it: cut to io_settings_key_length first, so a
// longer key always means the same entry, then without trailing blanks.
std::string_view database_key(std::string_view key) {
  key = key.substr(0, static_cast<std::size_t>(io_settings_key_length));
  return key.substr(0, static_cast<std::size_t>(slen(key)));
}

int entry_length(const IoDatabaseEntry& entry) {
  return static_cast<int>(entry.key.size() + 1 + entry.value.size());
}

std::vector<IoDatabaseEntry>::iterator find_entry(std::string_view key) {
  return std::find_if(io_database.entries.begin(), io_database.entries.end(),
                      [key](const IoDatabaseEntry& entry) { return entry.key == key; });
}

// Sets an entry. An entry the program sets may take the room of the oldest
// entries that only came from the defaults file, so that a file filled to
// the store's capacity never keeps the program's own keys out; the load
// itself (from_file) takes only free room.
void set_entry(std::string_view key, int value_length, std::string_view value, bool from_file,
               int& result) {
  if (key.empty()) return;
  const long long new_length = static_cast<long long>(key.size()) + 1 + value_length;

  // Room is judged as if the key's old entry were gone; a refused
  // replacement keeps the old entry.
  std::vector<IoDatabaseEntry>& entries = io_database.entries;
  const auto old = find_entry(key);
  const std::size_t old_index = static_cast<std::size_t>(old - entries.begin());
  std::vector<std::size_t> removed;
  if (old != entries.end()) removed.push_back(old_index);
  long long count = static_cast<long long>(entries.size()) - static_cast<long long>(removed.size());
  long long next_free = io_database.next_free - (removed.empty() ? 0 : entry_length(*old));
  auto fits = [&] {
    return count < io_database_entries && next_free + new_length < io_database_characters;
  };
  for (std::size_t i = 0; i < entries.size() && !from_file && !fits(); ++i) {
    if (!entries[i].from_file || i == old_index) continue;
    removed.push_back(i);
    --count;
    next_free -= entry_length(entries[i]);
  }
  if (!fits()) {
    result = 1;
    return;
  }
  std::sort(removed.begin(), removed.end());
  for (auto i = removed.rbegin(); i != removed.rend(); ++i)
    entries.erase(entries.begin() + static_cast<long>(*i));
  std::string text(value.substr(0, static_cast<std::size_t>(value_length)));
  text.resize(static_cast<std::size_t>(value_length), ' ');
  entries.push_back({std::string(key), std::move(text), from_file});
  io_database.next_free = static_cast<int>(next_free + new_length);
}

void get_value(const IoDatabaseEntry& entry, int& value_length, std::string& value, int& result) {
  value_length = static_cast<int>(entry.value.size());
  value = entry.value;
  result = 0;
}

// The stored value cut to the width of the typed texts; false when absent
// (the result is then 2).
bool typed_text(std::string_view key, std::string& text, int& result, int& status) {
  int length = 0;
  io_inq_keyvalue(key, length, text, result, status);
  if (status != st_good_value || result != 0) return false;
  text.resize(std::min(text.size(), static_cast<std::size_t>(typed_value_length)));
  return true;
}

// A number read from the stored text by `reader`; 3 when it is none, and
// the caller's value is changed only on success.
template <typename Number>
void inquire_number(std::string_view key,
                    void (*reader)(std::string_view, bool&, Number&, int&), Number& value,
                    int& result, int& status) {
  std::string text;
  if (!typed_text(key, text, result, status)) return;
  bool found = false;
  Number converted = value;
  reader(text, found, converted, status);
  if (found)
    value = converted;
  else
    result = 3;
}

void set_text(std::string_view key, std::string_view text, int& result, int& status) {
  io_set_keyvalue(key, slen(text), text, result, status);
}

// The longest line of a defaults file that is kept; the rest of a longer
// line is passed over. No entry can be longer than the store.
constexpr std::size_t max_line_length = io_database_characters;

// One line of the defaults file, without its line end and its NUL bytes;
// false at the end of the file. `cut` is set when the line was too long.
bool read_line(std::FILE* file, std::string& line, bool& cut) {
  line.clear();
  int c = 0;
  bool any = false;
  while ((c = std::getc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\0') continue;
    if (line.size() < max_line_length) line.push_back(static_cast<char>(c));
    else cut = true;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// One line of the defaults file. A line end inside a text is written as a
// blank, so the file keeps its pairs of key and value lines.
bool put_line(std::FILE* file, std::string_view text) {
  std::string line(text);
  std::replace(line.begin(), line.end(), '\n', ' ');
  return std::fwrite(line.data(), 1, line.size(), file) == line.size() &&
         std::fputc('\n', file) != EOF;
}

void report_open_failure(int open_result) {
  int said = st_good_value;
  io_put(io_format("IO_OPEN_ASCIIFILE retstat = %6d\n", open_result), said);
}

// Writes the header and the lasting entries to the open unit; false on any
// failure.
bool write_entries(std::FILE* file, int& status) {
  bool ok = file != nullptr;
  for (const char* line : header_lines) ok = ok && put_line(file, line);
  for (int number = 1; ok; ++number) {
    std::string key;
    std::string value;
    int length = 0;
    int result = 0;
    io_access_database(-number, key, length, value, result, status);
    if (result != 0) break;
    if (!key.empty() && key.front() == '#') continue;
    ok = put_line(file, key) && put_line(file, std::string_view(value).substr(0, length));
  }
  return ok;
}

}  // namespace

void io_access_database(int mode, std::string& key, int& value_length, std::string& value,
                        int& result, int& status) {
  if (st_bad("Subroutine IO_ACCESS_DATABASE V0.1", status)) return;
  if (mode == 0) {
    set_entry(database_key(key), std::max(value_length, 0), value, false, result);
  } else if (mode == 1) {
    const auto entry = find_entry(database_key(key));
    if (entry == io_database.entries.end())
      result = 2;
    else
      get_value(*entry, value_length, value, result);
  } else if (mode < 0) {
    const long long number = -static_cast<long long>(mode);
    if (number > static_cast<long long>(io_database.entries.size())) {
      result = 2;
      return;
    }
    const IoDatabaseEntry& entry = io_database.entries[static_cast<std::size_t>(number - 1)];
    key = entry.key;
    get_value(entry, value_length, value, result);
  }
}

void io_set_keyvalue(std::string_view key, int value_length, std::string_view value,
                     int& result, int& status) {
  if (st_bad("Subroutine IO_SET_KEYVALUE V0.1", status)) return;
  std::string key_text(key);
  std::string value_text(value);
  io_access_database(0, key_text, value_length, value_text, result, status);
}

void io_inq_keyvalue(std::string_view key, int& value_length, std::string& value, int& result,
                     int& status) {
  if (st_bad("Subroutine IO_INQ_KEYVALUE V0.1", status)) return;
  std::string key_text(key);
  io_access_database(1, key_text, value_length, value, result, status);
}

void io_set_ikeyvalue(std::string_view key, int value, int& result, int& status) {
  if (st_bad("Subroutine IO_SET_IKEYVALUE V0.1", status)) return;
  set_text(key, io_itoc(value), result, status);
}

void io_inq_ikeyvalue(std::string_view key, int& value, int& result, int& status) {
  if (st_bad("Subroutine IO_INQ_IKEYVALUE V0.1", status)) return;
  inquire_number(key, io_tokti, value, result, status);
}

void io_set_rkeyvalue(std::string_view key, float value, int& result, int& status) {
  if (st_bad("Subroutine IO_SET_RKEYVALUE V0.1", status)) return;
  set_text(key, io_rtoc(value), result, status);
}

void io_inq_rkeyvalue(std::string_view key, float& value, int& result, int& status) {
  if (st_bad("Subroutine IO_INQ_RKEYVALUE V0.1", status)) return;
  inquire_number(key, io_toktr, value, result, status);
}

void io_set_lkeyvalue(std::string_view key, bool value, int& result, int& status) {
  if (st_bad("Subroutine IO_SET_LKEYVALUE V0.1", status)) return;
  set_text(key, value ? "TRUE" : "FALSE", result, status);
}

void io_inq_lkeyvalue(std::string_view key, bool& value, int& result, int& status) {
  if (st_bad("Subroutine IO_INQ_LKEYVALUE V0.1", status)) return;
  std::string text;
  if (!typed_text(key, text, result, status)) return;
  const std::string_view word(text.data(), static_cast<std::size_t>(slen(text)));
  if (word == "TRUE")
    value = true;
  else if (word == "FALSE")
    value = false;
  else
    result = 3;
}

void io_load_database(std::string_view file_name, int& result, int& status) {
  if (st_bad("Subroutine IO_LOAD_DATABASE V0.1", status)) return;
  result = 0;
  std::string path;
  int trans_result = 0;
  io_trans_path(file_name, trans_result, path, status);
  if (status != st_good_value) return;
  if (trans_result != 0 || path.empty()) {
    result = -1;
    return;
  }
  // Only a regular file is read: a FIFO would hold start-up waiting for a
  // writer, a device such as /dev/zero would never end.
  bool not_regular = false;
  std::FILE* file = io_open_regular_stream(path, "r", not_regular);
  if (file == nullptr) {
    result = not_regular ? 1 : -1;
    return;
  }
  std::string header;
  std::string key;
  std::string value;
  bool cut = false;
  if (read_line(file, header, cut) && read_line(file, header, cut)) {
    while (read_line(file, key, cut) && read_line(file, value, cut)) {
      int set_result = 0;
      set_entry(database_key(key), slen(value), value, true, set_result);
      if (set_result == 1) result = 1;
    }
  }
  if (cut) result = 1;
  std::fclose(file);
}

void io_save_database(std::string_view file_name, int& result, int& status) {
  if (st_bad("Subroutine IO_SAVE_DATABASE V0.1", status)) return;
  result = 0;
  std::string path;
  int trans_result = 0;
  io_trans_path(file_name, trans_result, path, status);
  if (trans_result != 0) {
    io_write("WARNING: Problem translating: ", status);
    io_write(file_name, status);
  }
  // Written whole beside the old file and then renamed over it (by the
  // unit's close), so the old file stays intact whenever any step fails.
  const std::string target = trans_result == 0 ? path : "";
  // Only a regular file is replaced: renaming over a device node or a FIFO
  // that a link points at would replace the node itself.
  struct stat existing {};
  if (!target.empty() && ::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    std::string line = "WARNING: Not a regular file, left alone: " + target;
    if (line.size() > 80) line.resize(80);
    io_write(line, status);
    result = -1;
    return;
  }
  int open_result = 1;
  std::string opened_name = target;
  if (!target.empty())
    io_open_asciifile(false, "WRITE", io_unit_database, opened_name, open_result, status);
  if (open_result != 0) {
    report_open_failure(open_result);
    result = -1;
    return;
  }
  if (!write_entries(io_unit_file(io_unit_database), status)) {
    io_abandon_unit(io_unit_database);
    result = -1;
  } else if (!io_close_unit(io_unit_database)) {
    result = -1;
  }
}
