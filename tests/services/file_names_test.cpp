/*
 * Checks the routines that take file names apart, build output names and expand a leading "~".
 * Some work on the string alone and are tested with plain tables; others depend on the working
 * directory, HOME, the user database or the record of files read. For those, InFreshDirectory and
 * TildeTest set up the process-wide state a test needs before the routine is called. Results begin
 * with values such as "previous" or 99, so that an output the routine did not write is noticed.
 */
#include "services/file_names.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/services_kept.h"
#include "services/status.h"
#include "tests/services/scoped_home.h"
#include "tests/support/capture.h"

namespace {

using Dissect = void (*)(std::string_view, std::string&, int&);

// The five dissecting routines share one signature, so a row can carry the routine to call and a
// single loop serves them all.
struct DissectCase {
  const char* name;
  Dissect routine;
  const char* input;
  const char* expected;
};

// The dot searched for is the last one in the whole path, not in the file name. In "/data.d/run"
// it lies in the directory, so the extension is "d/run", the rest is "/data", and the basename is
// empty because that dot comes before the last separator. Without any dot io_noextension gives an
// empty string, not the name unchanged.
TEST(FileNames, Dissection) {
  const DissectCase cases[] = {
      {"nodirpath of a directory is empty", io_nodirpath, "/data/run/", ""},
      {"nodirpath without separator is all", io_nodirpath, "run.tif", "run.tif"},
      {"nodirpath takes the last part", io_nodirpath, "/data/run/a.tif", "a.tif"},
      {"nodirpath ignores trailing blanks", io_nodirpath, "/d/a.tif   ", "a.tif"},
      {"dirpath without separator is empty", io_dirpath, "run.tif", ""},
      {"dirpath keeps the separator", io_dirpath, "/data/run.tif", "/data/"},
      {"extension", io_extension, "run.tif", "tif"},
      {"extension of the last dot anywhere", io_extension, "/data.d/run", "d/run"},
      {"extension after a final dot is empty", io_extension, "run.", ""},
      {"extension without a dot is empty", io_extension, "run", ""},
      {"noextension keeps the directory", io_noextension, "/data/run.tif", "/data/run"},
      {"noextension of the last dot anywhere", io_noextension, "/data.d/run", "/data"},
      {"noextension of a leading dot is empty", io_noextension, ".tif", ""},
      {"noextension without a dot is empty", io_noextension, "run", ""},
      {"noextension of several dots", io_noextension, "a.b.c", "a.b"},
      {"basename", io_basename, "/data/run001.kdf", "run001"},
      {"basename of a dotted directory is empty", io_basename, "/data.d/run", ""},
      {"basename of a hidden name is empty", io_basename, "/x/.tif", ""},
  };
  for (const DissectCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // Many rows expect an empty result, which passes only if the routine clears the old content.
    std::string result = "previous";
    c.routine(c.input, result, status);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(status, st_good_value);
  }
}

// On entry with a bad status the routine must change neither the result nor the status.
TEST(FileNames, BadStatusLeavesResult) {
  int status = st_mod_io + st_code_other;
  std::string result = "kept";
  io_nodirpath("/a/b", result, status);
  EXPECT_EQ(result, "kept");
  EXPECT_EQ(status, st_mod_io + st_code_other);
}

// Unlike io_noextension, a name without a dot is kept here and the extension added. The dot is
// written even when nothing follows it: a blank extension and a lone "." both give "run.".
TEST(FileNames, FileExtension) {
  struct Case {
    const char* name;
    const char* input;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"replaces", "run.tif", "vso", "run.vso"},
      {"leading dot skipped", "run.tif", ".vso", "run.vso"},
      {"adds when none", "run", "vso", "run.vso"},
      {"only the last dot", "a.b.c", "x", "a.b.x"},
      {"empty base", ".tif", "vso", ".vso"},
      {"blank extension", "run.tif", "   ", "run."},
      {"dot alone", "run.tif", ".", "run."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 99;
    std::string output;
    io_fileextension(c.input, c.extension, result, output, status);
    EXPECT_EQ(output, c.expected);
    EXPECT_EQ(result, 0);
  }
}

// An input without a dot yields the default name as it stands, even when the path is to be kept:
// "/data/run001" gives "data.tif", not "/data/data.tif".
TEST(FileNames, OutFile) {
  struct Case {
    const char* name;
    bool keep_path;
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"current directory", false, "/data/run001.kdf", "run001.tif"},
      {"no extension gives the default", false, "/data/run001", "data.tif"},
      {"keeps the path", true, "/data/run001.kdf", "/data/run001.tif"},
      {"keep path, no dot gives the default", true, "/data/run001", "data.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    std::string output;
    io_outfile(c.keep_path, c.input, ".tif", "data.tif", output, status);
    EXPECT_EQ(output, c.expected);
  }
}

// For the life of a scope the process works in a fresh directory of its
// own, where io_outfile puts the names it proposes; the run's files-read
// record starts empty and is emptied again afterwards.
class InFreshDirectory {
 public:
  // The old working directory is saved before the change, since the destructor needs it to go
  // back.
  InFreshDirectory() {
    vso_services_kept_reset();
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/venso_outfile_XXXXXX";
    dir_ = mkdtemp(pattern);
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  // The process leaves the directory before it is removed, so it is not left with a working
  // directory that no longer exists.
  ~InFreshDirectory() {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
    vso_services_kept_reset();
  }
  // Not copyable: a second object would remove the same directory and restore the working
  // directory again.
  InFreshDirectory(const InFreshDirectory&) = delete;
  InFreshDirectory& operator=(const InFreshDirectory&) = delete;
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::filesystem::path saved_;
};

// A proposal never names the input file itself nor any file the run read,
// however it is spelt: "_out" (then "_out2") goes before the extension.
TEST(FileNames, OutFileIsNoFileTheRunRead) {
  // The rows separate "exists" from "was read": an m.vso that is merely on disk is still offered.
  // Files are matched by what they are and not by spelling, so x.tif, a link to the m.tif that was
  // read, is passed over. With m.tif and m_out.tif both read, the proposal moves on to m_out2.tif.
  // The default name is held to the same rule.
  struct Case {
    const char* name;
    std::vector<const char*> files;  // made in the directory
    std::vector<const char*> read;   // noted as read, in this order
    const char* link;                // a link made to m.tif, when not null
    const char* input;               // "@" stands for the directory
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"the input itself, named by its whole path", {"m.vso"}, {}, nullptr, "@/m.vso", ".vso",
       "m_out.vso"},
      {"a file read before, of the output's extension", {"m.tif", "m.vso"}, {"m.tif"}, nullptr,
       "m.vso", ".tif", "m_out.tif"},
      {"a link to a file read", {"m.tif"}, {"m.tif"}, "x.tif", "x.vso", ".tif", "x_out.tif"},
      {"the derived name read too", {"m.tif", "m_out.tif"}, {"m.tif", "m_out.tif"}, nullptr,
       "m.tif", ".tif", "m_out2.tif"},
      {"an output of earlier, never read, is offered", {"m.tif", "m.vso"}, {}, nullptr, "m.tif",
       ".vso", "m.vso"},
      {"a name of no file is offered", {"m.tif"}, {"m.tif"}, nullptr, "m.tif", ".vso", "m.vso"},
      {"the default name, read", {"data.tif"}, {"data.tif"}, nullptr, "/data/noextension", ".tif",
       "data_out.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row and before anything else, because the relative names below resolve in
    // it and a file noted by one row must not affect the next.
    InFreshDirectory here;
    for (const char* f : c.files) std::ofstream(f) << "x";
    if (c.link != nullptr) std::filesystem::create_symlink(here.dir() + "/m.tif", c.link);
    for (const char* f : c.read) io_note_file_read(f);
    std::string input = c.input;
    // The directory name is known only at run time, so the table holds "@" in its place.
    if (input[0] == '@') input.replace(0, 1, here.dir());
    int status = st_good_value;
    std::string output;
    io_outfile(false, input, c.extension, "data.tif", output, status);
    EXPECT_EQ(output, c.expected);
    EXPECT_EQ(status, st_good_value);
  }
}

// Positions count from 1: the last "/" of "a/b/c" is the fourth character, so the answer is 4. A
// character that is absent gives -1, not 0.
TEST(FileNames, LastOccurrence) {
  EXPECT_EQ(io_lastoccurence('/', "a/b/c"), 4);
  EXPECT_EQ(io_lastoccurence('x', "a/b/c"), -1);
  EXPECT_EQ(io_lastoccurence('/', ""), -1);
  EXPECT_EQ(io_lastoccurence(' ', "ab  "), 4);  // trailing blanks count here
}

// The running user as the user database knows it.
struct DatabaseUser {
  std::string name;
  std::string home;
};
// Copies both strings, since getpwuid returns storage that a later call may overwrite. Without an
// entry both stay empty.
DatabaseUser database_user() {
  const passwd* entry = getpwuid(getuid());
  if (entry == nullptr) return {};
  return {entry->pw_name, entry->pw_dir};
}

class TildeTest : public ::testing::Test {
 protected:
  // Under the test process's own temporary directory; never made.
  const std::string fake_home_ = ::testing::TempDir() + "fake_home";
  // Must stay declared after fake_home_: members are initialised in the order of declaration, and
  // this one reads that string.
  ScopedHome home_{fake_home_};
};

// Result 0 means translated, 1 no such user, 2 too long. In both failing cases the output is the
// input as given, but only the unknown user brings a warning.
struct TransCase {
  const char* name;
  std::string input;
  int result;
  std::string expected;
  bool warning;
};

TEST_F(TildeTest, TransPath) {
  const DatabaseUser user = database_user();
  // With an empty name the "~user/x" row would become "~/x" and test HOME instead of the user
  // database.
  ASSERT_FALSE(user.name.empty());
  // If the two directories were equal, the rows could not show whether HOME or the user database
  // had answered.
  ASSERT_NE(user.home, fake_home_);
  // Fits untranslated, not once HOME replaces the "~".
  const std::string long_path = "~/" + std::string(io_max_path_length - 3, 'x');
  // long_path has io_max_path_length - 1 characters, so the input is accepted; putting the longer
  // fake home in place of the "~" is what takes it over the limit.
  const TransCase cases[] = {
      {"blank gives blank", "    ", 0, "", false},
      {"leading blanks dropped", "  run.tif", 0, "run.tif", false},
      {"no tilde unchanged", "/data/a.tif", 0, "/data/a.tif", false},
      {"tilde alone is HOME", "~", 0, fake_home_, false},
      {"tilde slash", "~/data/a.tif", 0, fake_home_ + "/data/a.tif", false},
      {"tilde user from the user database", "~" + user.name + "/x", 0, user.home + "/x", false},
      {"tilde user alone", "~" + user.name, 0, user.home, false},
      {"no such user", "~no_such_venso_user/x", 1, "~no_such_venso_user/x", true},
      {"expansion too long", long_path, 2, long_path, false},
  };
  for (const TransCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 99;
    std::string output = "previous";
    const std::string out = capture_stdout([&] { io_trans_path(c.input, result, output, status); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(output, c.expected);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(out, c.warning ? "WARNING: Problem obtaining home directory information\n" : "");
  }
}

// An input that is too long by itself leaves the output alone, whereas an expansion that grows too
// long hands the input back. Both report 2.
TEST_F(TildeTest, InputTooLongLeavesOutput) {
  int status = st_good_value;
  int result = 0;
  std::string output = "previous";
  io_trans_path(std::string(io_max_path_length + 1, 'a'), result, output, status);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(output, "previous");
}

// A bare "~" prefers HOME and falls back on the user database only when HOME is unset.
TEST_F(TildeTest, WithoutHomeTheUserDatabaseAnswers) {
  unsetenv("HOME");
  const DatabaseUser user = database_user();
  int status = st_good_value;
  int result = 99;
  std::string output;
  io_trans_path("~/a", result, output, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(output, user.home + "/a");
}

// io_userpath takes just the part before the first "/", so a slash inside it is an error of its
// own, code 3. Code 4 covers a part that is blank or a single character other than "~".
TEST(FileNames, UserPathCodes) {
  struct Case {
    const char* name;
    const char* tilde_part;
    int result;
  };
  const Case cases[] = {
      {"slash inside", "~a/b", 3},
      {"one other character", "x", 4},
      {"blank", "", 4},
      {"unknown user", "~no_such_venso_user", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 99;
    std::string home;
    io_userpath(c.tilde_part, result, home, status);
    EXPECT_EQ(result, c.result);
  }
}

TEST(FileNames, LoginNameAndHomeDirectory) {
  const DatabaseUser user = database_user();
  int status = st_good_value;
  std::string name;
  // A start value that no user id here should equal, so the comparison below needs the call to
  // have set it.
  int user_id = -5;
  io_loginname(name, user_id, status);
  EXPECT_EQ(name, user.name);
  EXPECT_EQ(user_id, static_cast<int>(getuid()));

  int result = 99;
  std::string home = "previous";
  // The added blanks check that a blank-padded user name is still found.
  io_homedir(user.name + "   ", result, home, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(home, user.home);
}

// Success needs room for one character more than the path. For "/home/u", 7 characters long, room
// 8 gives 0, room 7 gives 2 with the full text, and room 6 gives 2 with "/home/".
TEST(FileNames, HomeDirectoryRoom) {
  const DatabaseUser user = database_user();
  const int room = static_cast<int>(user.home.size());
  int result = 99;
  std::string home;
  io_homedirc(user.name.c_str(), result, home, room);
  EXPECT_EQ(result, 2);  // exactly as long as the room is too long
  // The text is complete although the code says too long, so the code and not the content decides
  // whether it fitted.
  EXPECT_EQ(home, user.home);
  io_homedirc(user.name.c_str(), result, home, room - 1);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(home, user.home.substr(0, user.home.size() - 1));
  io_homedirc(user.name.c_str(), result, home, room + 1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(home, user.home);
}

}  // namespace
