#include "services/text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/status.h"
#include "tests/services/scoped_home.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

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
  io_open_asciifile(false, "UPDATE", 20, missing, result, status);
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(fs::exists(missing));

  std::string file = (dir.path / "lines.txt").string();
  std::ofstream(file) << "old content that is longer\nsecond old line\n";
  io_open_asciifile(false, "WRITE", 20, file, result, status);
  ASSERT_EQ(result, 0);
  std::fputs("new\n", io_unit_file(20));
  io_close_unit(20);

  io_open_asciifile(false, "READ", 21, file, result, status);
  ASSERT_EQ(result, 0);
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
  std::ofstream{file};
  int status = st_good_value, result = 1;
  st_def_system(status);
  io_open_asciifile(false, "READ", 22, file, result, status);
  ASSERT_EQ(result, 0);
  std::string line = "x";
  io_read_file(22, line, status);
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
  std::ofstream(answers) << (dir.path / "nope.txt").string() << "\n"
                         << (dir.path / "exists.txt").string() << "\n";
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

}  // namespace
