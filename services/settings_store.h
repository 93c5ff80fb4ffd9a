// The settings store (internal database) and its defaults file.
//
// Every subsystem keeps its lasting choices here as keys with text values;
// an absent key leaves the caller's value unchanged, so the value passed in
// is the default. Keys are cut to io_settings_key_length characters and used
// without trailing blanks; keys beginning "#" live for one run only (never
// saved).
//
// Return codes: 0 done, 1 no room, 2 key absent (or no entry of that
// number), 3 the text is not a value of the requested type; the load and the
// save give -1 when the file cannot be opened (the save also when it cannot
// be written). None of these changes the status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr int io_database_entries = 200;      // most entries held
inline constexpr int io_database_characters = 8000;  // positions of the store
inline constexpr int io_settings_key_length = 32;    // significant key characters
inline constexpr int io_unit_database = 17;          // text unit of the defaults file

struct IoDatabaseEntry {
  std::string key;
  std::string value;
  bool from_file = false;  // loaded and not set by the program since
};

// io_database: the store, empty at program start. Entries lie in the order
// they were last set; each takes key, one blank and value of the store's
// positions, which are numbered from 1.
struct IoDatabase {
  std::vector<IoDatabaseEntry> entries;
  int next_free = 1;
};
extern IoDatabase io_database;

// The one routine that works on the store. Mode 0 sets the key to the first
// value_length characters of the value (the result is written only when
// there is no room: 1); mode 1 inquires (value and its length, 0, or 2 when
// absent and nothing changed); mode -i returns entry i, oldest first, key
// included (2 beyond the last); other modes do nothing.
void io_access_database(int mode, std::string& key, int& value_length, std::string& value,
                        int& result, int& status);

// Stores the first value_length characters of the value (blank-filled past
// its end) under the key; the result is written only when there is no room.
void io_set_keyvalue(std::string_view key, int value_length, std::string_view value,
                     int& result, int& status);

// The stored value and its length; 2 and nothing changed when absent.
void io_inq_keyvalue(std::string_view key, int& value_length, std::string& value, int& result,
                     int& status);

// Integers as the text of io_itoc.
void io_set_ikeyvalue(std::string_view key, int value, int& result, int& status);

// The value read by io_tokti from the first 20 characters; 2 absent, 3 not
// an integer (the value is untouched unless the result is 0).
void io_inq_ikeyvalue(std::string_view key, int& value, int& result, int& status);

// Reals as the text of io_rtoc.
void io_set_rkeyvalue(std::string_view key, float value, int& result, int& status);

// The value read by io_toktr from the first 20 characters; 2 absent, 3 not
// a real (the value is untouched unless the result is 0).
void io_inq_rkeyvalue(std::string_view key, float& value, int& result, int& status);

// Logicals as "TRUE" or "FALSE".
void io_set_lkeyvalue(std::string_view key, bool value, int& result, int& status);

// True for "TRUE", false for "FALSE" (exact case); any other text gives 3
// and leaves the value untouched.
void io_inq_lkeyvalue(std::string_view key, bool& value, int& result, int& status);

// Reads a defaults file (a leading "~" is translated) into the store: two
// header lines, then key and value lines in pairs; a later value of a key
// wins, a last key without value is dropped, NUL bytes are dropped. Result
// 0, -1 not opened, or 1 when some entry did not fit, a line was too long or
// the name is no regular file (nothing is read from a device or a FIFO).
// Entries of the file give way to keys the program sets when the store is
// full.
void io_load_database(std::string_view file_name, int& result, int& status);

// Writes the store, "#" keys left out, as a defaults file. The file is
// replaced whole or not at all: a failed write leaves the old file as it was.
// Only a regular file (or a link to one) is replaced; anything else is left
// alone with a warning. Result 0, or -1 (a failure to open is also reported
// on standard output).
void io_save_database(std::string_view file_name, int& result, int& status);
