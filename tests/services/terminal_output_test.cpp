/*
 * Checks that lines and prompts reach the terminal and the open log alike, that a bad status
 * silences them, and which status a failed open or write gives. The log state is shared through
 * io_dbdb, so a test that needs a log holds a LogFile, which opens it when built and closes and
 * deletes it when destroyed. The log is closed before its text is read back.
 */
#include "services/terminal_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "services/io_state.h"
#include "services/status.h"
#include "services/text_files.h"
#include "tests/support/capture.h"

namespace {

std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id in the name keeps test runs side by side from sharing a log. The open routine
// gets a copy of the name, so path stays as built for reading and deleting the file.
struct LogFile {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("venso_log_test_" + std::to_string(::getpid()) + ".log")).string();
  LogFile() {
    int status = st_good_value;
    std::string name = path;
    io_open_logfile(false, name, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_TRUE(io_dbdb.log_open);
  }
  ~LogFile() {
    int status = st_good_value;
    io_close_logfile(status);
    std::remove(path.c_str());
  }
};

TEST(TerminalOutput, LinesAndPromptsReachTerminalAndLog) {
  LogFile log;
  int status = st_good_value;
  const std::string out = capture_stdout([&] {
    io_write("  leading kept, trailing dropped   ", status);
    io_write("    ", status);
    io_writena("   ", status);
    io_writena("PROMPT [1]: ", status);
    io_write("answer", status);
  });
  // The first line loses its trailing blanks, the blank line becomes a single blank, the blank
  // prompt writes nothing, and the last prompt loses its end blank, so the answer follows the
  // colon directly.
  const std::string expected =
      "  leading kept, trailing dropped\n \nPROMPT [1]:answer\n";
  EXPECT_EQ(out, expected);
  int s2 = st_good_value;
  // Closing puts any buffered text into the file before it is read. The destructor closes once
  // more, which does nothing to a closed log.
  io_close_logfile(s2);
  // The log's first line names the run.
  const std::string written = read_all(log.path);
  EXPECT_EQ(written.rfind("INFO: Log opened ", 0), 0u) << written;
  EXPECT_EQ(written.substr(written.find('\n') + 1), expected);
}

TEST(TerminalOutput, BadStatusWritesNothing) {
  int status = 10017;
  const std::string out = capture_stdout([&] {
    io_write("never", status);
    io_writena("never", status);
  });
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(status, 10017);
}

TEST(TerminalOutput, LogOpenRules) {
  int status = st_good_value;
  std::string blank;
  io_open_logfile(false, blank, status);
  EXPECT_EQ(status, 10033);
  // Reset, so that the next status can come only from the next call.
  st_def_system(status);

  std::string unreachable = "/nonexistent-dir/venso.log";
  io_open_logfile(false, unreachable, status);
  EXPECT_EQ(status, 11000);
  EXPECT_FALSE(io_dbdb.log_open);
  st_def_system(status);

  {
    // The log ends with this block, so the close after it meets a log that is already closed.
    LogFile log;
    // A second open while one is open leaves it untouched and says nothing.
    std::string other = log.path + ".other";
    const std::string out = capture_stdout([&] { io_open_logfile(false, other, status); });
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(status, st_good_value);
    EXPECT_FALSE(std::filesystem::exists(other));
  }
  io_close_logfile(status);  // closing when closed is harmless
  EXPECT_EQ(status, st_good_value);
}

TEST(TerminalOutput, FailedFileWriteIsReported) {
  int status = st_good_value;
  // /dev/full can be opened, but writes to it fail for lack of space. The status is checked before
  // the unit is closed, so the error has to show within io_write_file and not first at the close,
  // as it could with buffered text.
  std::string name = "/dev/full";
  int result = 1;
  io_open_asciifile(false, "WRITE", 30, name, result, status);
  ASSERT_EQ(result, 0);
  const auto lines = capture_stdout_lines([&] { io_write_file(30, "data", status); });
  EXPECT_EQ(status, 11010);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: Failed to output ASCII text to an output file. May be you do not");
  io_close_unit(30);
}

}  // namespace
