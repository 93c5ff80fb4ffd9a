/*
 * Checks moving between directories: going up to the parent, and resolving a typed name against a
 * current directory. Both calls change the directory text in place and report the outcome in an
 * int, 0 for success. In io_changedir a name that leads to a file is split into its directory and
 * the bare file name and sets the chosen flag, while one that leads to a directory leaves the name
 * empty. ChangeDir builds a small tree under the temporary directory for these cases and removes
 * it afterwards.
 */
#include "services/dir_navigation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/status.h"
#include "tests/services/scoped_home.h"

namespace fs = std::filesystem;

namespace {

TEST(DirNavigation, UpDirectory) {
  // A trailing separator is not a level of its own, so /data/run/ gives /data and not /data/run. A
  // directory of the root gives "/" rather than an empty text, and the root itself stays as it is
  // with result 1.
  const struct {
    const char* name;
    const char* directory;
    int result;
    const char* expected;
  } cases[] = {
      {"a subdirectory", "/data/run", 0, "/data"},
      {"a trailing separator", "/data/run/", 0, "/data"},
      {"a directory of the root", "/data", 0, "/"},
      {"the root has no parent", "/", 1, "/"},
      {"a relative name without separator", "data", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // No case expects 99, so a result the call did not set would show.
    int result = 99;
    std::string directory = c.directory;
    io_up_directory(directory, result, status);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(directory, c.expected);
  }
}

// root/data/{sub/, x.tif, y}, root/other/x.tif
class ChangeDir : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("venso_nav_" + std::to_string(::getpid()));
    // The name holds the process id, which keeps simultaneous runs apart; an earlier run with the
    // same id may have left its tree behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "sub");
    fs::create_directories(root_ / "other");
    std::ofstream(root_ / "data" / "x.tif").close();
    std::ofstream(root_ / "data" / "y").close();
    std::ofstream(root_ / "data" / "sub" / "z.tif").close();
    // The name x.tif exists in data and in other, so only the resulting directory tells which of
    // the two was found.
    std::ofstream(root_ / "other" / "x.tif").close();
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

TEST_F(ChangeDir, ResolvesTypedNames) {
  const std::string data = at("data");
  // The separators of an absolute path count its levels, and the loop writes one step more than
  // that. For /tmp/t/data the depth is 3 and too_far becomes ../../../.., one step above the root.
  const int depth = static_cast<int>(std::count(data.begin(), data.end(), '/'));
  std::string too_far;
  for (int i = 0; i <= depth; ++i) too_far += i == 0 ? ".." : "/..";
  // With result 1 or 2 the directory and the typed name stay as they were, so a caller can show
  // the name again. A name that starts with two dots but goes on with a letter gives 2, not 1.
  const struct {
    const char* name;
    std::string typed;
    int result;
    std::string directory;
    std::string name_after;
    bool chosen;
  } cases[] = {
      {"a file in a sibling", "../other/x.tif", 0, at("other"), "x.tif", true},
      {"the parent", "..", 0, root_.string(), "", false},
      {"the parent with a separator", "../", 0, root_.string(), "", false},
      {"more levels than the directory has", too_far, 1, data, too_far, false},
      {"dots followed by a letter", "..x", 2, data, "..x", false},
      {"a subdirectory", "sub", 0, at("data/sub"), "", false},
      {"a file of the directory", "x.tif", 0, data, "x.tif", true},
      {"a one-character file name", "y", 0, data, "y", true},
      {"a file in a subdirectory", "sub/z.tif", 0, at("data/sub"), "z.tif", true},
      {"the directory itself", ".", 0, data, "", false},
      {"an absolute directory", at("other"), 0, at("other"), "", false},
      {"an absolute file", at("other/x.tif"), 0, at("other"), "x.tif", true},
      {"nothing there", "nothere", 1, data, "nothere", false},
      {"nothing there, absolute", at("nothere"), 1, data, at("nothere"), false},
      {"a sibling directory", "../other", 0, at("other"), "", false},
      {"home", "~/data/sub", 0, at("data/sub"), "", false},
  };
  // Makes ~ stand for the root of the tree, so that ~/data/sub leads to a directory that exists.
  const ScopedHome home(root_.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int result = 99;
    bool chosen = false;
    std::string directory = data;
    std::string name = c.typed;
    io_changedir(directory, name, result, chosen, status);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(name, c.name_after);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(status, st_good_value);
  }
}

TEST_F(ChangeDir, ParentOfADirectoryWithTrailingSeparator) {
  int status = st_good_value;
  int result = 99;
  bool chosen = false;
  // The parent must be data: cutting only at the last separator would give data/sub, the same
  // directory again.
  std::string directory = at("data/sub") + "/";
  std::string name = "..";
  io_changedir(directory, name, result, chosen, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(directory, at("data"));
}

TEST_F(ChangeDir, FailureKeepsTheChosenFlag) {
  int status = st_good_value;
  int result = 99;
  // Starts as true, unlike in the table above. A failure does not clear the flag, so a caller has
  // to look at the result before the flag.
  bool chosen = true;
  std::string directory = at("data");
  std::string name = "nothere";
  io_changedir(directory, name, result, chosen, status);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(chosen);
}

TEST(DirNavigationRoot, FileInTheRootKeepsTheRoot) {
  // Any plain file directly under "/" will do.
  std::string file;
  for (const auto& entry : fs::directory_iterator("/")) {
    // With an error code, an entry that cannot be examined counts as not regular instead of
    // throwing.
    std::error_code ignored;
    if (entry.is_regular_file(ignored)) {
      file = entry.path().string();
      break;
    }
  }
  if (file.empty()) GTEST_SKIP() << "no plain file in the root directory";
  int status = st_good_value;
  int result = 99;
  bool chosen = false;
  std::string directory = "/tmp";
  std::string name = file;
  io_changedir(directory, name, result, chosen, status);
  EXPECT_EQ(result, 0);
  // Nothing stands before the only separator of such a path, yet the directory must become "/" and
  // not an empty text.
  EXPECT_EQ(directory, "/");
  EXPECT_EQ(name, file.substr(1));
  EXPECT_TRUE(chosen);
}

}  // namespace
