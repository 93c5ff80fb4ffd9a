// The exact-text terminal routines: the bytes as given on the terminal or
// the error stream, and none of them in the log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "tests/support/capture.h"

namespace {

std::string put_test_read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PutTestLog {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("venso_put_test_" + std::to_string(::getpid()) + ".log")).string();
  PutTestLog() {
    int status = st_good_value;
    std::string name = path;
    io_open_logfile(false, name, status);
    EXPECT_EQ(status, st_good_value);
  }
  std::string close_and_read() {
    int status = st_good_value;
    io_close_logfile(status);
    return put_test_read(path);
  }
  ~PutTestLog() {
    int status = st_good_value;
    io_close_logfile(status);
    std::remove(path.c_str());
  }
};

// The terminal's own lines: exact on both streams, and not one byte of them
// in the log that the lines written through io_write reach.
TEST(TerminalPut, TextKeepsItsBlanksAndLineEndsOnBothStreamsAndStaysOutOfTheLog) {
  PutTestLog log;
  int status = st_good_value;
  std::string err;
  const std::string out = capture_stdout([&] {
    io_put("value = 3 \n", status);
    io_put("no line end", status);
    err = capture_stderr([&] { io_put_error("NOTE: to the error stream\n", status); });
    io_put(io_format("%-6s|%6d\n", "ab", 42), status);
    io_write("INFO: a message", status);
  });
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(out, "value = 3 \nno line endab    |    42\nINFO: a message\n");
  EXPECT_EQ(err, "NOTE: to the error stream\n");
  // The log's first line names the run.
  const std::string logged = log.close_and_read();
  EXPECT_EQ(logged.rfind("INFO: Log opened ", 0), 0u) << logged;
  EXPECT_EQ(logged.substr(logged.find('\n') + 1), "INFO: a message\n");
}

TEST(TerminalPut, BadStatusWritesNothing) {
  int status = st_escape_value;
  const std::string out = capture_stdout([&] { io_put("x\n", status); });
  const std::string err = capture_stderr([&] { io_put_error("y\n", status); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_EQ(status, st_escape_value);
  st_def_system(status);
}

TEST(TerminalPut, FormatGivesLongTextsWhole) {
  const std::string long_name(300, 'n');
  EXPECT_EQ(io_format("File format = %-80s", "TIFF"), "File format = TIFF" + std::string(76, ' '));
  EXPECT_EQ(io_format("%s!", long_name.c_str()), long_name + "!");
  EXPECT_EQ(io_format("plain"), "plain");
}

}  // namespace
