/*
 * Checks the store of key and value texts and the defaults file it is saved to and loaded from.
 * The store is the global io_database, so the fixture empties it around each test and gives the
 * test its own directory, which is also its HOME. Tests fill the store through set or the typed
 * calls, then read it back directly or through save, an emptied store and load. Results and status
 * are separate channels: a refused entry or failed file shows in the result while the status stays
 * good.
 */
#include "services/settings_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "services/status.h"
#include "tests/services/scoped_home.h"
#include "tests/support/capture.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends and NUL bytes as they are in the file. A file that cannot be opened
// reads as an empty text.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the file is complete when the
// function returns. Earlier contents are replaced.
void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Builds the exact text of a defaults file: two header lines, then a key line and a value line in
// turn. A list of odd length gives a file whose last key has no value.
std::string defaults_text(const std::vector<std::string>& lines) {
  std::string text = "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n";
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The keys of the store in their order.
std::vector<std::string> stored_keys() {
  std::vector<std::string> keys;
  for (const IoDatabaseEntry& entry : io_database.entries) keys.push_back(entry.key);
  return keys;
}

// Stores the whole value and returns the result: 0 when stored, 1 when it does not fit. The status
// is checked here, so the tests need to look only at the result.
int set(const std::string& key, const std::string& value) {
  int status = st_good_value;
  int result = 0;
  io_set_keyvalue(key, static_cast<int>(value.size()), value, result, status);
  EXPECT_EQ(status, st_good_value);
  return result;
}

// An empty store and a HOME and work directory of the test's own.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = st_good_value;
    st_def_system(status);
    io_database = {};
    // mkdtemp writes the final name over the six X characters, so this has to be an array that can
    // be changed.
    char name[] = "/tmp/venso_settings_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
    // From here on "~" means this directory, which has to exist first.
    home_.emplace(dir_.string());
  }
  void TearDown() override {
    // HOME goes back before the directory it points to is removed.
    home_.reset();
    std::error_code ignored;
    // A test may have taken write permission from a directory, and nothing inside it could then be
    // deleted. The top directory comes first, because the loop must be able to read it. The error
    // code keeps these calls from throwing, so the cleanup continues past a failure.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored))
      if (entry.is_directory(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
    io_database = {};
  }

  int save(const std::string& name) {
    int status = st_good_value;
    // No call returns 99, so a result that was never set stands out.
    int result = 99;
    io_save_database(name, result, status);
    EXPECT_EQ(status, st_good_value);
    return result;
  }
  // The tests see three results: 0 for a complete load, 1 when the file was refused or something
  // in it was left out, and -1 when there is no such file.
  int load(const std::string& name) {
    int status = st_good_value;
    int result = 99;
    io_load_database(name, result, status);
    EXPECT_EQ(status, st_good_value);
    return result;
  }
  // The files left in a directory.
  static std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    // The directory iterator promises no order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  // Optional because its directory is known only in SetUp, and because TearDown has to end it at a
  // chosen moment.
  std::optional<ScopedHome> home_;
};

// The length given decides what is stored, not the size of the text: abcdef with length 3 becomes
// abc, and ab with length 4 becomes ab with two blanks. Blanks that end a key are ignored when
// setting and when asking.
TEST_F(SettingsTest, TextValues) {
  struct Case {
    const char* name;
    std::string key;
    std::string value;
    int set_length;
    int expected_length;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "FILE", "run.tif", 7, 7, "run.tif"},
      {"inner blanks whole", "TITLE", "a b  c", 6, 6, "a b  c"},
      {"empty value", "EMPTY", "", 0, 0, ""},
      {"first characters only", "CUT", "abcdef", 3, 3, "abc"},
      {"blank-filled past the text", "PAD", "ab", 4, 4, "ab  "},
      {"trailing blanks of the key ignored", "KEY   ", "v", 1, 1, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 0;
    io_set_keyvalue(c.key, c.set_length, c.value, result, status);
    EXPECT_EQ(result, 0);
    int length = -1;
    // Starting values that differ from all expected ones, so a call that left its outputs alone
    // would be noticed.
    std::string value = "previous";
    result = 99;
    io_inq_keyvalue(c.key, length, value, result, status);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(length, c.expected_length);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(status, st_good_value);
  }
}

TEST_F(SettingsTest, TypedValuesRoundTrip) {
  int status = st_good_value;
  int result = 0;
  io_set_ikeyvalue("DIM1_DATA", 2048, result, status);
  io_set_ikeyvalue("NEGATIVE", -17, result, status);
  io_set_rkeyvalue("HALF", 0.5f, result, status);
  io_set_rkeyvalue("WAVELENGTH", 1.5e-10f, result, status);
  io_set_lkeyvalue("YES", true, result, status);
  io_set_lkeyvalue("NO", false, result, status);
  EXPECT_EQ(result, 0);

  int i = 0;
  io_inq_ikeyvalue("DIM1_DATA", i, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(i, 2048);
  io_inq_ikeyvalue("NEGATIVE", i, result, status);
  EXPECT_EQ(i, -17);
  float r = 0.0f;
  io_inq_rkeyvalue("HALF", r, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_FLOAT_EQ(r, 0.5f);
  io_inq_rkeyvalue("WAVELENGTH", r, result, status);
  // The number passes through a text with a limited number of digits, so it is only required to
  // agree to about one part in a million.
  EXPECT_NEAR(r, 1.5e-10f, 1.5e-16f);
  bool l = false;
  io_inq_lkeyvalue("YES", l, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(l);
  io_inq_lkeyvalue("NO", l, result, status);
  EXPECT_FALSE(l);
  EXPECT_EQ(status, st_good_value);

  // The stored texts are what the defaults file keeps.
  int length = 0;
  std::string text;
  io_inq_keyvalue("DIM1_DATA", length, text, result, status);
  EXPECT_EQ(text, "2048");
  io_inq_keyvalue("HALF", length, text, result, status);
  // A real is stored with a leading blank and without the zero before the point. The defaults file
  // keeps this text as it is.
  EXPECT_EQ(text, " .500000");
  io_inq_keyvalue("NO", length, text, result, status);
  EXPECT_EQ(text, "FALSE");
}

// Result 2 means that the key is absent, 3 that its text cannot be read as the type asked for. In
// both situations the caller's variable must keep its value, so a program can set a default first
// and then ask.
TEST_F(SettingsTest, AbsentOrWrongTypeLeavesCallerValue) {
  enum class Kind { integer, real, logical, text };
  struct Case {
    const char* name;
    Kind kind;
    const char* stored;  // nullptr: the key is absent
    int expected_result;
  };
  const Case cases[] = {
      {"absent integer", Kind::integer, nullptr, 2},
      {"absent real", Kind::real, nullptr, 2},
      {"absent logical", Kind::logical, nullptr, 2},
      {"absent text", Kind::text, nullptr, 2},
      {"fraction is no integer", Kind::integer, "1.5", 3},
      {"word is no integer", Kind::integer, "abc", 3},
      {"word is no real", Kind::real, "abc", 3},
      {"lower-case true is no logical", Kind::logical, "true", 3},
      {"YES is no logical", Kind::logical, "YES", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use the same key, so an entry left by an earlier case would otherwise be found.
    io_database = {};
    if (c.stored != nullptr) set("KEY", c.stored);
    int status = st_good_value;
    int result = 99;
    switch (c.kind) {
      case Kind::integer: {
        // A value that no case stores, so any change to it shows.
        int value = 41;
        io_inq_ikeyvalue("KEY", value, result, status);
        EXPECT_EQ(value, 41);
        break;
      }
      case Kind::real: {
        float value = 4.5f;
        io_inq_rkeyvalue("KEY", value, result, status);
        EXPECT_EQ(value, 4.5f);
        break;
      }
      case Kind::logical: {
        bool value = true;
        io_inq_lkeyvalue("KEY", value, result, status);
        EXPECT_TRUE(value);
        break;
      }
      case Kind::text: {
        int length = 7;
        std::string value = "kept";
        io_inq_keyvalue("KEY", length, value, result, status);
        EXPECT_EQ(length, 7);
        EXPECT_EQ(value, "kept");
        break;
      }
    }
    EXPECT_EQ(result, c.expected_result);
    EXPECT_EQ(status, st_good_value);
  }
}

// A key of blanks has no characters left once its trailing blanks are dropped. The call then
// returns without touching the result, which is why 55 remains.
TEST_F(SettingsTest, BlankKeyStoresNothing) {
  int status = st_good_value;
  int result = 55;
  io_set_keyvalue("   ", 1, "x", result, status);
  EXPECT_EQ(result, 55);
  EXPECT_TRUE(io_database.entries.empty());
}

TEST_F(SettingsTest, SettingAKeyAgainMovesItLast) {
  set("A", "1");
  set("B", "2");
  set("A", "3");
  // The old entry of A is taken out and the new one goes to the end, so the order is that of the
  // last setting. The saved file has the same order.
  EXPECT_EQ(stored_keys(), (std::vector<std::string>{"B", "A"}));
  ASSERT_EQ(save((dir_ / "order.def").string()), 0);
  EXPECT_EQ(read_file(dir_ / "order.def"), defaults_text({"B", "2", "A", "3"}));
}

TEST_F(SettingsTest, LongKeysAreCutTo32) {
  const std::string key32(32, 'K');
  // Both longer keys begin with the same 32 characters and differ only after them, so after the
  // cut they name one entry.
  const std::string key33 = key32 + "X";
  const std::string key40 = key32 + "YYYYYYYY";
  set(key33, "first");
  set(key33, "second");
  set(key40, "third");  // the same first 32 characters: the same key
  EXPECT_EQ(stored_keys(), std::vector<std::string>{key32});

  int status = st_good_value;
  int length = 0;
  std::string value;
  int result = 99;
  io_inq_keyvalue(key33, length, value, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(value, "third");
  io_inq_keyvalue(key32, length, value, result, status);
  EXPECT_EQ(value, "third");

  // Reloading the saved file again and again never adds a duplicate.
  const std::string file = (dir_ / "keys.def").string();
  // Each pass loads the file over the entry that is already there and then sets it again under the
  // long name. If only one of these roads cut the key, the store would gain a second entry. The
  // file read at the end was written at the start of the third pass and holds the value set in the
  // second.
  for (int run = 0; run < 3; ++run) {
    ASSERT_EQ(save(file), 0);
    ASSERT_EQ(load(file), 0);
    set(key40, "again");
  }
  EXPECT_EQ(stored_keys(), std::vector<std::string>{key32});
  EXPECT_EQ(read_file(file), defaults_text({key32, "again"}));
}

// A key that begins with # can be asked for during the run like any other, but the save passes
// over it.
TEST_F(SettingsTest, RunOnlyKeysAreNotSaved) {
  set("#INPUT_FORMAT", "TIFF");
  set("KEEP", "1");
  int status = st_good_value;
  int length = 0;
  std::string value;
  int result = 99;
  io_inq_keyvalue("#INPUT_FORMAT", length, value, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(value, "TIFF");
  ASSERT_EQ(save((dir_ / "run.def").string()), 0);
  EXPECT_EQ(read_file(dir_ / "run.def"), defaults_text({"KEEP", "1"}));
}

TEST_F(SettingsTest, Enumeration) {
  int status = st_good_value;
  std::string key = "before";
  int length = 0;
  std::string value;
  int result = 99;
  // A negative mode asks for the entry of that number, so -1 is the first. With an empty store the
  // result is 2 and the key stays as it was.
  io_access_database(-1, key, length, value, result, status);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(key, "before");

  set("A", "one");
  set("B", "");
  io_access_database(-2, key, length, value, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(key, "B");
  EXPECT_EQ(length, 0);
  // Only two entries exist, so the third is reported as absent. A caller can count down from -1
  // until it gets a 2.
  io_access_database(-3, key, length, value, result, status);
  EXPECT_EQ(result, 2);
  result = 99;
  // The smallest int has no positive counterpart, so turning it into an entry number by negation
  // would overflow. It has to count as an absent entry.
  io_access_database(std::numeric_limits<int>::min(), key, length, value, result, status);
  EXPECT_EQ(result, 2);
  result = 99;
  io_access_database(2, key, length, value, result, status);  // no such mode
  EXPECT_EQ(result, 99);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(SettingsTest, SaveLoadRoundTrip) {
  set("FILE", "~/data/run 1.tif");
  set("EMPTY", "");
  set("COLOUR_TABLE", "GREY");
  int status = st_good_value;
  int result = 0;
  io_set_ikeyvalue("DIM1_DATA", 1024, result, status);
  io_set_rkeyvalue("X_PIXEL_SIZE", 1.0e-4f, result, status);
  io_set_lkeyvalue("OVERRIDE_WAVELENGTH", true, result, status);
  // A copy, because the store itself is emptied before the file is loaded.
  const std::vector<IoDatabaseEntry> before = io_database.entries;

  ASSERT_EQ(save("~/.venso.def"), 0);
  EXPECT_TRUE(fs::exists(dir_ / ".venso.def"));
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{".venso.def"});  // no temporary left
  io_database = {};
  ASSERT_EQ(load("~/.venso.def"), 0);
  // Stops here if the counts differ, since the loop uses the old count to index the new entries.
  ASSERT_EQ(io_database.entries.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].key);
    EXPECT_EQ(io_database.entries[i].key, before[i].key);
    EXPECT_EQ(io_database.entries[i].value, before[i].value);
  }
  EXPECT_EQ(st_inq_position().find_first_not_of(' '), std::string::npos);  // end of file is no error
}

// The first two lines are passed over whatever they say, and a pair counts only with both its
// lines: C has no value and is dropped, while a last value without a line end is taken. A repeated
// key follows the rule of set, so A, B, A loads as B, A.
TEST_F(SettingsTest, LoadTakesCompletePairs) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> keys;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"any header, odd line dropped", "whatever\nanything\nA\n1\nB\n2\nC\n", {"A", "B"},
       {"1", "2"}},
      {"later value wins", defaults_text({"A", "1", "B", "2", "A", "3"}), {"B", "A"},
       {"2", "3"}},
      {"trailing blanks and CR dropped", defaults_text({"A  ", "x y  \r"}), {"A"}, {"x y"}},
      {"one line only", "DATABASE DEFAULT VALUES FILE\n", {}, {}},
      {"empty file", "", {}, {}},
      {"no final newline", defaults_text({"A"}) + "last", {"A"}, {"last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading adds to what is in the store, so each case has to start with none.
    io_database = {};
    write_file(dir_ / "in.def", c.text);
    EXPECT_EQ(load((dir_ / "in.def").string()), 0);
    EXPECT_EQ(stored_keys(), c.keys);
    std::vector<std::string> values;
    for (const IoDatabaseEntry& entry : io_database.entries) values.push_back(entry.value);
    EXPECT_EQ(values, c.values);
  }
}

// A missing file is an ordinary situation: the result is -1, nothing is printed and the entries
// already stored remain.
TEST_F(SettingsTest, LoadOfAMissingFileIsSilent) {
  set("KEEP", "1");
  std::string out = capture_stdout([&] { EXPECT_EQ(load((dir_ / "none.def").string()), -1); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(stored_keys(), std::vector<std::string>{"KEEP"});
}

TEST_F(SettingsTest, EntryLimit) {
  for (int k = 1; k <= io_database_entries; ++k) ASSERT_EQ(set("K" + std::to_string(k), "v"), 0);
  // The entries were all set by calls, not by a file, so none gives way and the new key is
  // refused.
  EXPECT_EQ(set("ONE_MORE", "v"), 1);
  EXPECT_EQ(io_database.entries.size(), static_cast<std::size_t>(io_database_entries));
  EXPECT_EQ(io_database.entries.front().key, "K1");
  // The old entry leaves as the new one comes, so the count never exceeds the limit. K1 also moves
  // from the front to the back.
  EXPECT_EQ(set("K1", "replaced"), 0);  // replacing still works when full
  EXPECT_EQ(io_database.entries.back().value, "replaced");
  EXPECT_EQ(io_database.entries.size(), static_cast<std::size_t>(io_database_entries));

  // A file with more entries than the store loads what fits and says so.
  ASSERT_EQ(save((dir_ / "full.def").string()), 0);
  std::string text = read_file(dir_ / "full.def") + "EXTRA\nx\n";
  write_file(dir_ / "full.def", text);
  io_database = {};
  // The file now has one entry too many. EXTRA stands last and is the one left out, so K1, saved
  // just before it, ends the store.
  EXPECT_EQ(load((dir_ / "full.def").string()), 1);
  EXPECT_EQ(io_database.entries.size(), static_cast<std::size_t>(io_database_entries));
  EXPECT_EQ(io_database.entries.back().key, "K1");
}

TEST_F(SettingsTest, CharacterLimit) {
  // Entries of 100 positions: "K" and two digits, a blank, 96 characters.
  const std::string value(96, 'v');
  // 79 entries of 100 positions take 7900, and counting starts at 1, so the next free position is
  // 7901.
  for (int k = 10; k < 89; ++k) ASSERT_EQ(set("K" + std::to_string(k), value), 0);
  ASSERT_EQ(io_database.next_free, 7901);
  EXPECT_EQ(set("LAST", std::string(94, 'w')), 1);  // 7901 + 99 reaches 8000
  EXPECT_EQ(set("LAST", std::string(93, 'w')), 0);  // 7901 + 98: position 7998 is the last used
  EXPECT_EQ(io_database.next_free, 7999);
  // Even an empty value needs the key and one blank. From 7999 those 2 positions would lead to
  // 8001, past the limit.
  EXPECT_EQ(set("Z", ""), 1);

  // A replacement that does not fit keeps the old entry.
  EXPECT_EQ(set("K10", std::string(97, 'x')), 1);
  EXPECT_EQ(io_database.entries.front().value, value);
  EXPECT_EQ(set("K10", std::string(96, 'x')), 0);  // the same size fits
  EXPECT_EQ(io_database.entries.back().key, "K10");
}

// Adding the key's length to the largest int would overflow, and filling up to that length with
// blanks would ask for gigabytes. The refusal must come before either, with the store still at its
// first position.
TEST_F(SettingsTest, HugeValueLengthIsRefused) {
  int status = st_good_value;
  int result = 0;
  io_set_keyvalue("A", std::numeric_limits<int>::max(), "x", result, status);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(io_database.entries.empty());
  EXPECT_EQ(io_database.next_free, 1);
}

// The file pairs lines by position, so a line end inside a value would make its second half the
// next key and shift all that follows. The save writes a blank in its place, and the value comes
// back as one line.
TEST_F(SettingsTest, LineEndInsideAValueKeepsTheFilePaired) {
  set("TITLE", "first\nsecond");
  set("NEXT", "1");
  ASSERT_EQ(save((dir_ / "lines.def").string()), 0);
  io_database = {};
  ASSERT_EQ(load((dir_ / "lines.def").string()), 0);
  EXPECT_EQ(stored_keys(), (std::vector<std::string>{"TITLE", "NEXT"}));
  EXPECT_EQ(io_database.entries.front().value, "first second");
}

// The name under HOME is a link to a file in another directory. The save has to replace the file
// behind the link, keep the link itself, and give the new file the old one's permissions. The last
// check shows that no temporary file stays next to the target.
TEST_F(SettingsTest, SaveKeepsPermissionsAndLinks) {
  fs::create_directory(dir_ / "real");
  write_file(dir_ / "real" / "venso.def", defaults_text({"OLD", "1"}));
  fs::permissions(dir_ / "real" / "venso.def", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir_ / "real" / "venso.def", dir_ / ".venso.def");
  set("NEW", "2");
  ASSERT_EQ(save("~/.venso.def"), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / ".venso.def"));
  EXPECT_EQ(read_file(dir_ / "real" / "venso.def"), defaults_text({"NEW", "2"}));
  EXPECT_EQ(fs::status(dir_ / "real" / "venso.def").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(names_in(dir_ / "real"), std::vector<std::string>{"venso.def"});
}

// Runs the body as an unprivileged user when the test runs as root, so that
// directory permissions hold.
template <typename Body>
void as_unprivileged(Body body) {
  const bool root = geteuid() == 0;
  if (root) {
    // Only the effective user changes, so the process can become root again after the body.
    // Without this step root would pass over the directory permissions and the open would succeed.
    ASSERT_EQ(seteuid(65534), 0);
  }
  body();
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
  }
}

TEST_F(SettingsTest, FailedOpenInAnUnwritableDirectoryLeavesTheOldFile) {
  const fs::path locked = dir_ / "locked";
  fs::create_directory(locked);
  const std::string old_text = defaults_text({"OLD", "1"});
  write_file(locked / "venso.def", old_text);
  // mkdtemp makes a directory that only its owner may enter. The other user has to pass through it
  // to reach the locked one.
  fs::permissions(dir_, fs::perms::all);
  // Reading and entering are allowed to everyone but writing to nobody, so no new file can be
  // created beside the old one.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  fs::permissions(locked / "venso.def", fs::perms::all);  // the file itself is writable
  set("NEW", "2");
  std::string out;
  as_unprivileged([&] {
    out = capture_stdout([&] { EXPECT_EQ(save((locked / "venso.def").string()), -1); });
  });
  // One line is printed and the result is -1. The old file is not written in place, although its
  // own permissions would allow it.
  EXPECT_EQ(out, "IO_OPEN_ASCIIFILE retstat =      1\n");
  EXPECT_EQ(read_file(locked / "venso.def"), old_text);
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"venso.def"});
}

TEST_F(SettingsTest, FailedWriteLeavesTheOldFile) {
  const std::string old_text = defaults_text({"OLD", "1"});
  write_file(dir_ / "venso.def", old_text);
  // The values alone take 6000 characters, well above the limit of 2048 bytes set below and still
  // within the store's own limit.
  for (int k = 0; k < 60; ++k) set("KEY_" + std::to_string(k), std::string(100, 'v'));

  // A file-size limit below the new file's size makes the write fail midway.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again.
  small.rlim_cur = 2048;
  // Passing the limit sends SIGXFSZ, which ends the process by default. When it is ignored, the
  // write returns an error that the save can handle.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = save((dir_ / "venso.def").string());
  // Put back before the checks, because the test's own output may go to a file and would meet the
  // same limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(result, -1);
  // The old text is whole although the new one was cut off midway, and no partly written file
  // remains beside it.
  EXPECT_EQ(read_file(dir_ / "venso.def"), old_text);
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"venso.def"});
}

TEST_F(SettingsTest, SaveToAMissingDirectoryFails) {
  set("A", "1");
  const std::string out =
      capture_stdout([&] { EXPECT_EQ(save((dir_ / "no" / "venso.def").string()), -1); });
  EXPECT_EQ(out, "IO_OPEN_ASCIIFILE retstat =      1\n");
}

// With a status that is not good on entry, both calls return at once: nothing is stored, no file
// appears, the result keeps its 99 and the status is passed on unchanged.
TEST_F(SettingsTest, BadStatusDoesNothing) {
  int status = st_mod_io + st_code_other;
  int result = 99;
  io_set_keyvalue("A", 1, "x", result, status);
  io_save_database((dir_ / "x.def").string(), result, status);
  EXPECT_TRUE(io_database.entries.empty());
  EXPECT_EQ(result, 99);
  EXPECT_FALSE(fs::exists(dir_ / "x.def"));
  EXPECT_EQ(status, st_mod_io + st_code_other);
}

TEST_F(SettingsTest, LoadReadsOnlyARegularFile) {
  // Each of these held start-up for ever or without bound through the
  // defaults file name (a link, as "~/.venso.def" may be).
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "directory");
  // Opening a fifo without a writer waits for one, and /dev/zero has no end. /dev/null and a
  // directory give no pairs and are refused in the same way.
  const std::vector<fs::path> targets = {dir_ / "fifo", "/dev/zero", "/dev/null",
                                         dir_ / "directory"};
  for (const fs::path& target : targets) {
    SCOPED_TRACE(target.string());
    // Removes only the link and not what it points to. In the first pass there is nothing to
    // remove, which is no error.
    fs::remove(dir_ / ".venso.def");
    fs::create_symlink(target, dir_ / ".venso.def");
    set("KEEP", "1");
    // The name exists but is not a regular file, so the result is 1 and not the -1 of a missing
    // file. The entry already stored stays.
    EXPECT_EQ(load("~/.venso.def"), 1);
    EXPECT_EQ(stored_keys(), std::vector<std::string>{"KEEP"});
  }
}

TEST_F(SettingsTest, LoadDropsNulBytesAndBoundsLines) {
  std::string text = defaults_text({});
  // The lengths are given because a string made from the bare literal would end at the NUL.
  // Without the NUL bytes the pair reads KEY and value.
  text += std::string("KE\0Y\n", 5) + std::string("va\0lue\n", 7);
  // The value of 100000 characters is too long, so its pair is left out and the result is 1. The
  // rest of that line must be skipped to its end, or its remains would be read as keys and AFTER
  // would lose its place.
  text += "LONG\n" + std::string(100000, 'x') + "\n";
  text += "AFTER\n2\n";
  write_file(dir_ / "venso.def", text);
  EXPECT_EQ(load((dir_ / "venso.def").string()), 1);
  EXPECT_EQ(stored_keys(), (std::vector<std::string>{"KEY", "AFTER"}));
  EXPECT_EQ(io_database.entries.front().value, "value");
  ASSERT_EQ(save((dir_ / "venso.def").string()), 0);
  EXPECT_EQ(read_file(dir_ / "venso.def"), defaults_text({"KEY", "value", "AFTER", "2"}));
}

// An entry from the file gives way to one that the program sets, while one program entry never
// pushes out another, as the entry limit test shows.
TEST_F(SettingsTest, ProgramKeysAreStoredWhenTheFileFilledTheStore) {
  std::vector<std::string> lines;
  // Twenty entries more than the store can hold, so the load fills it and reports 1.
  for (int k = 1; k <= io_database_entries + 20; ++k) {
    lines.push_back("FILE_" + std::to_string(k));
    lines.push_back("v");
  }
  write_file(dir_ / "venso.def", defaults_text(lines));
  EXPECT_EQ(load((dir_ / "venso.def").string()), 1);
  ASSERT_EQ(io_database.entries.size(), static_cast<std::size_t>(io_database_entries));
  // The program's keys push out the oldest entries of the file.
  EXPECT_EQ(set("OWN_1", "a"), 0);
  // A long value may need the space of many short file entries, so more than one of them can go
  // for a single key.
  EXPECT_EQ(set("OWN_2", std::string(3000, 'b')), 0);
  EXPECT_EQ(set("FILE_5", "kept"), 0);  // set again by the program: its own now
  // Makes room once more. FILE_5 was set by the program just before, so it no longer counts as an
  // entry of the file and has to survive this.
  EXPECT_EQ(set("OWN_3", std::string(3000, 'c')), 0);
  ASSERT_EQ(save((dir_ / "venso.def").string()), 0);
  io_database = {};
  EXPECT_EQ(load((dir_ / "venso.def").string()), 0);
  const std::vector<std::string> keys = stored_keys();
  for (const char* own : {"OWN_1", "OWN_2", "FILE_5", "OWN_3"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), own), keys.end()) << own;
  // FILE_1 was the oldest entry of the file and so the first to go.
  EXPECT_EQ(std::find(keys.begin(), keys.end(), "FILE_1"), keys.end());
  EXPECT_EQ(keys.back(), "OWN_3");
}

TEST_F(SettingsTest, SaveReplacesOnlyARegularFile) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir_ / "directory");
  set("NEW", "2");
  for (const fs::path& target : {dir_ / "fifo", dir_ / "directory"}) {
    SCOPED_TRACE(target.string());
    const auto type = fs::symlink_status(target).type();
    // Each target is tried by its own name and through the link, since a check made on the link
    // alone would not see what lies behind it.
    for (const fs::path& name : {target, dir_ / ".venso.def"}) {
      fs::remove(dir_ / ".venso.def");
      fs::create_symlink(target, dir_ / ".venso.def");
      std::string out;
      out = capture_stdout([&] { EXPECT_EQ(save(name.string()), -1); });
      EXPECT_NE(out.find("WARNING: Not a regular file"), std::string::npos) << out;
      // symlink_status does not follow links, so this compares the target itself: a fifo or
      // directory replaced by a regular file would show here.
      EXPECT_EQ(fs::symlink_status(target).type(), type);
      EXPECT_TRUE(fs::is_symlink(dir_ / ".venso.def"));
    }
  }
  // Just the three names made by the test are left, so a refused save leaves no temporary file
  // behind.
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{".venso.def", "directory", "fifo"}));
}

}  // namespace
