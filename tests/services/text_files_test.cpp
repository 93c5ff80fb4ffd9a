/*
 * Checks how text files are opened on numbered units, read line by line, and replaced by new ones.
 * An open reports in two ways: result is 0 for an open unit and 1 for a file that could not be
 * opened, while status stays good in the second case and turns bad for a unit number out of range.
 * Text written on a unit takes the place of the old file at io_close_unit, and io_abandon_unit
 * drops it. Most tests work in a TempDir and reset the status first, since the saved error
 * position is shared by the process.
 */
#include "services/text_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "services/status.h"
#include "tests/services/scoped_home.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

// The name depends only on the process id, so two of these alive at once would be the same
// directory, and the first one destroyed would delete it for both. One per test is the rule.
struct TempDir {
  fs::path path = fs::temp_directory_path() / ("venso_tf_" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

TEST(TextFiles, UnitOutsideRangeIsRefused) {
  for (int unit : {0, 100, -3}) {
    SCOPED_TRACE(unit);
    int status = st_good_value;
    st_def_system(status);
    std::string name = "x";
    int result = 0;
    io_open_asciifile(false, "READ", unit, name, result, status);
    EXPECT_EQ(status, 10017);
  }
}

TEST(TextFiles, ModesAndLineReads) {
  TempDir dir;
  int status = st_good_value;
  st_def_system(status);
  int result = 0;

  std::string missing = (dir.path / "missing.txt").string();
  io_open_asciifile(false, "READ", 20, missing, result, status);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(status, st_good_value);
  // UPDATE needs an existing file just as READ does: it gives result 1 and does not create the
  // missing one.
  io_open_asciifile(false, "UPDATE", 20, missing, result, status);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(fs::exists(missing));

  std::string file = (dir.path / "lines.txt").string();
  // The old text is longer than the new one, so any part of it left behind would show up in the
  // second read below. The unnamed stream is closed at the end of the statement, which puts the
  // text on disk before the open.
  std::ofstream(file) << "old content that is longer\nsecond old line\n";
  io_open_asciifile(false, "WRITE", 20, file, result, status);
  ASSERT_EQ(result, 0);
  std::fputs("new\n", io_unit_file(20));
  io_close_unit(20);

  io_open_asciifile(false, "READ", 21, file, result, status);
  ASSERT_EQ(result, 0);
  // Starts with text in it to show that a read replaces the line, and that the read at the end of
  // the file empties it.
  std::string line = "junk";
  io_read_file(21, line, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(line, "new");
  io_read_file(21, line, status);
  EXPECT_EQ(status, 11001);
  EXPECT_EQ(line, "");
  io_close_unit(21);
}

TEST(TextFiles, EmptyFileGivesEndOfFileAtOnce) {
  TempDir dir;
  std::string file = (dir.path / "empty.txt").string();
  // The braces matter: with parentheses this would declare a variable called file instead of
  // creating the empty file.
  std::ofstream{file};
  int status = st_good_value, result = 1;
  st_def_system(status);
  io_open_asciifile(false, "READ", 22, file, result, status);
  ASSERT_EQ(result, 0);
  std::string line = "x";
  io_read_file(22, line, status);
  // The code is the status without its module: 11001 gives 1001.
  EXPECT_EQ(st_errorcode(status), 1001);
  EXPECT_TRUE(line.empty());
  io_close_unit(22);
}

TEST(TextFiles, TildeNameOpensFromHomeAndKeepsTheTypedName) {
  TempDir dir;
  ScopedHome home(dir.path.string());
  std::ofstream(dir.path / "in_home.txt") << "hello\n";
  int status = st_good_value, result = 1;
  st_def_system(status);
  // The name goes in and out of the open. The file is found under the home directory, yet the
  // caller keeps the text with the tilde, not the expanded path.
  std::string name = "~/in_home.txt";
  io_open_asciifile(false, "READ", 23, name, result, status);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(name, "~/in_home.txt");
  std::string line;
  io_read_file(23, line, status);
  EXPECT_EQ(line, "hello");
  io_close_unit(23);
}

}  // namespace

namespace {

TEST(TextFiles, AskingAgainUntilANameOpens) {
  TempDir dir;
  const fs::path answers = dir.path / "answers.txt";
  std::ofstream(dir.path / "exists.txt") << "x\n";
  // Two answers, one for each round: the first names no file and brings the warning, the second
  // opens and comes back in name.
  std::ofstream(answers) << (dir.path / "nope.txt").string() << "\n"
                         << (dir.path / "exists.txt").string() << "\n";
  // The open reads its answers from standard input, so that stream is switched to the prepared
  // file before the call.
  ASSERT_NE(std::freopen(answers.c_str(), "r", stdin), nullptr);
  int status = st_good_value, result = 1;
  st_def_system(status);
  std::string name = "default.txt";
  const std::string out =
      capture_stdout([&] { io_open_asciifile(true, "READ", 24, name, result, status); });
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(name, (dir.path / "exists.txt").string());
  EXPECT_NE(out.find("FILE NAME [default.txt]:"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: Error in opening file, Please retype name"), std::string::npos);
  io_close_unit(24);
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The names in the directory (a new file in the making shows here).
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted to be comparable with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// A file written on a unit replaces the old one only when closed whole: until
// then, and after an abandoned write, the old file is there as it was.
TEST(TextFiles, WriteReplacesTheOldFileOnlyWhenWhole) {
  TempDir dir;
  int status = st_good_value;
  st_def_system(status);
  const fs::path file = dir.path / "kept.txt";
  std::ofstream(file) << "old\n";
  // These bits are 0640, while a new file under the common umask of 022 gets 0644, so the check at
  // the end can tell kept bits from default ones.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct Case {
    const char* name;
    bool abandon;
    std::string expected;
  };
  // The order counts: the abandoned write leaves the old text in place, which the second case
  // needs for its own check before the close. The other way round, the abandoned case would start
  // from the new text.
  const Case cases[] = {{"abandoned", true, "old\n"}, {"closed whole", false, "new\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = file.string();
    int result = 1;
    io_open_asciifile(false, "WRITE", 20, name, result, status);
    ASSERT_EQ(result, 0);
    std::fputs("new\n", io_unit_file(20));
    // Without the flush the new text might still sit in the buffer, and the old file would look
    // untouched even if it were being written directly.
    std::fflush(io_unit_file(20));
    EXPECT_EQ(contents(file), "old\n");
    // Two names while writing: the old file and the new one in the making. After the close or the
    // abandon only kept.txt may remain.
    EXPECT_EQ(names_in(dir.path).size(), 2u);
    if (c.abandon)
      io_abandon_unit(20);
    else
      EXPECT_TRUE(io_close_unit(20));
    EXPECT_EQ(contents(file), c.expected);
    EXPECT_EQ(names_in(dir.path), std::vector<std::string>{"kept.txt"});
  }
  // The permission bits of the old file are kept.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Nothing waits on a FIFO or reads a device without end; a character
// device is written directly; a directory is no file to write.
TEST(TextFiles, SpecialFilesAreRefusedOrWrittenDirectly) {
  TempDir dir;
  int status = st_good_value;
  st_def_system(status);
  const fs::path fifo = dir.path / "pipe";
  // A plain open of a FIFO waits until the other end is opened too. No one opens it here, so an
  // open that waits would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path zero = dir.path / "zero";
  // The link shows that the kind of file is judged by its target, while the warning gives the name
  // as the caller passed it.
  fs::create_symlink("/dev/zero", zero);
  // result is what the open must return. warned tells whether the "Not a regular file" line must
  // appear; where it is false, the line must be absent, as for a missing directory, which fails
  // without it.
  struct Case {
    const char* name;
    const char* mode;
    std::string path;
    int result;
    bool warned;
  };
  const Case cases[] = {
      {"read a FIFO", "READ", fifo.string(), 1, true},
      {"read a device", "READ", zero.string(), 1, true},
      {"read a directory", "READ", dir.path.string(), 1, true},
      {"write a FIFO", "WRITE", fifo.string(), 1, true},
      {"write a directory", "WRITE", dir.path.string(), 1, true},
      {"write /dev/null", "WRITE", "/dev/null", 0, false},
      {"write a missing directory", "WRITE", (dir.path / "none" / "f").string(), 1, false},
      {"log into a FIFO nobody reads", "DIRECT", fifo.string(), 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.path;
    // Starts at -1, which is neither outcome, so a result the call never set would fail the check.
    int result = -1;
    const std::string out =
        capture_stdout([&] { io_open_asciifile(false, c.mode, 22, name, result, status); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(out.find("WARNING: Not a regular file: " + c.path) != std::string::npos, c.warned)
        << out;
    if (result == 0) {
      std::fputs("x\n", io_unit_file(22));
      EXPECT_TRUE(io_close_unit(22));
    }
  }
  // The refused writes must leave no half-made file behind, so only the two entries made above are
  // there.
  EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"pipe", "zero"}));
}

// A line without an end is cut at the longest line, the rest passed over.
TEST(TextFiles, LineLengthIsLimited) {
  TempDir dir;
  int status = st_good_value;
  st_def_system(status);
  const fs::path file = dir.path / "long.txt";
  // The first read gives the longest allowed line, and the second must skip the other 100
  // characters to arrive at "next".
  std::ofstream(file) << std::string(io_max_line_length + 100, 'a') << "\nnext\n";
  std::string name = file.string();
  int result = 1;
  io_open_asciifile(false, "READ", 23, name, result, status);
  ASSERT_EQ(result, 0);
  std::string line;
  io_read_file(23, line, status);
  EXPECT_EQ(line.size(), io_max_line_length);
  io_read_file(23, line, status);
  EXPECT_EQ(line, "next");
  io_close_unit(23);
}

// Reading stops at the longest line: a file without line ends is not read
// to its end by a caller that refuses its first line.
TEST(TextFiles, ReadingStopsAtTheLongestLine) {
  TempDir dir;
  int status = st_good_value;
  st_def_system(status);
  const fs::path file = dir.path / "no_line_ends.txt";
  // Three times the longest line with no line end: the first read takes one third, the second
  // passes over the other two and meets the end of the file.
  std::ofstream(file) << std::string(3 * io_max_line_length, 'b');
  std::string name = file.string();
  int result = 1;
  io_open_asciifile(false, "READ", 23, name, result, status);
  ASSERT_EQ(result, 0);
  std::string line;
  io_read_file(23, line, status);
  EXPECT_EQ(line.size(), io_max_line_length);
  EXPECT_TRUE(io_line_was_cut(23));
  // The position shows how much the read consumed: exactly one longest line, so the rest has not
  // been passed over yet. That work is left to the next read.
  EXPECT_EQ(std::ftell(io_unit_file(23)), static_cast<long>(io_max_line_length));
  // The next read passes over the rest of that line, which ends the file.
  io_read_file(23, line, status);
  EXPECT_EQ(status, io_eof);
  // The cut mark belongs to the latest read, so the one that meets the end of the file clears it.
  EXPECT_FALSE(io_line_was_cut(23));
  io_close_unit(23);
  st_def_system(status);
}

}  // namespace
