#include "services/macros.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "tests/services/variable_helpers.h"
#include "tests/support/capture.h"
#include "tests/support/input_state.h"

namespace fs = std::filesystem;

namespace {

// One line given back by the macro reader, with the status it came with and
// the loop variable's value at that moment.
struct Read {
  std::string line;
  int status;
  int loop_value;
};

class MacroFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_variables();
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("venso_macros_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // The macros are read in the test process: the loop depth and line count
  // they leave must not reach the next test.
  void TearDown() override {
    int status = st_good_value;
    io_close_inmacro(status);
    io_close_outmacro(status);
    reset_input_state();
    clear_variables();
    fs::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write_file(const std::string& name, const std::string& text) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(path(name)) << text;
    return path(name);
  }

  std::string read_back(const std::string& name) const {
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Opens the macro and reads lines until the end of the file, a fault or
  // `limit` lines; `out` receives what was written meanwhile.
  std::vector<Read> replay(const std::string& text, std::vector<std::string>& out, int limit = 50) {
    std::string name = write_file("in.mac", text);
    std::vector<Read> reads;
    out = capture_stdout_lines([&] {
      int status = st_good_value;
      io_open_inmacro(false, name, status);
      EXPECT_EQ(status, st_good_value);
      // The limit stops a loop that fails to end, and lets a test stop reading part way. The macro
      // is not closed here, so a caller can still inspect the open state.
      for (int i = 0; i < limit; ++i) {
        std::string line;
        io_read_macro(io_unit_inmacro, line, status);
        // The end of the file is not recorded, so reads.back() is the last real line. A faulty
        // read is recorded before the loop stops, so there reads.back() holds the fault's status
        // and line.
        if (st_errorcode(status) == st_code_eof) break;
        reads.push_back({line, status, inq_var("I").ivalue});
        if (status != st_good_value) break;
      }
    });
    return reads;
  }

  fs::path dir_;
};

std::vector<std::string> lines_of(const std::vector<Read>& reads) {
  std::vector<std::string> lines;
  for (const Read& r : reads) lines.push_back(r.line);
  return lines;
}

std::vector<int> values_at(const std::vector<Read>& reads, const std::string& line) {
  std::vector<int> values;
  for (const Read& r : reads)
    if (r.line == line) values.push_back(r.loop_value);
  return values;
}

struct LoopCase {
  const char* name;
  std::string macro;
  std::vector<int> body_values;  // I at each "body" line
};

TEST_F(MacroFiles, LoopsRepeatTheirBody) {
  set_int("N", 2);
  const LoopCase cases[] = {
      {"one to three", "DO I=1,3\nbody\nsecond\nENDDO\nafter\n", {1, 2, 3}},
      {"blanks and a negative step", "DO I = 3, 1, -1\nbody\nENDDO\nafter\n", {3, 2, 1}},
      {"name= then the values", "DO I= 1 3\nbody\nENDDO\nafter\n", {1, 2, 3}},
      {"=start as a token", "do I =2,3\nbody\nEnDdO\nafter\n", {2, 3}},
      {"step of zero runs once", "DO I=1,3,0\nbody\nENDDO\nafter\n", {1}},
      {"start beyond the end runs once", "DO I=5,1\nbody\nENDDO\nafter\n", {5}},
      {"end from a variable", "DO I=1,N\nbody\nENDDO\nafter\n", {1, 2}},
      {"end from an expression", "DO I=1,N*2-1,2\nbody\nENDDO\nafter\n", {1, 3}},
      {"END DO in two words", "DO I=1,2\nbody\nend do\nafter\n", {1, 2}},
      {"ENDDO after blanks", "DO I=1,2\nbody\n   ENDDO\nafter\n", {1, 2}},
      {"comment lines inside the body", "DO I=1,2\n%!*\\ note\nbody\nENDDO\nafter\n", {1, 2}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> out;
    const std::vector<Read> reads = replay(c.macro, out);
    EXPECT_EQ(values_at(reads, "body"), c.body_values);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().line, "after");
    EXPECT_EQ(reads.back().status, st_good_value);
    EXPECT_EQ(io_dbdb.do_depth, 0);
    EXPECT_TRUE(out.empty());
    // replay() leaves closing to its caller, and the next case rewrites and reopens the same
    // in.mac.
    int status = st_good_value;
    io_close_inmacro(status);
  }
  // The loop variable keeps the last value the loop ran with.
  std::vector<std::string> out;
  replay("DO I=1,3\nbody\nENDDO\n", out);
  EXPECT_EQ(inq_var("I").ivalue, 3);
}

// "DO X 1" has no sign, and ENDDONE and DOUBLE only begin like keywords, so they come back as
// ordinary text. Both %SLEEP lines are missing from the result: the reader consumes them in either
// case of letters, even with "x" for a number, and writes nothing.
TEST_F(MacroFiles, LinesThatOnlyLookLikeKeywords) {
  std::vector<std::string> out;
  const std::vector<Read> reads = replay(
      "DO X 1\nDO a b c d e f g h i j\nENDDONE\nDOUBLE=1,2\n%SLEEP 0\nnext\n%sleep x\nlast\n", out);
  EXPECT_EQ(lines_of(reads), (std::vector<std::string>{"DO X 1", "DO a b c d e f g h i j",
                                                       "ENDDONE", "DOUBLE=1,2", "next", "last"}));
  EXPECT_TRUE(out.empty());
}

struct FaultCase {
  const char* name;
  std::string macro;
  std::string message;  // empty: none
  int status;
  std::string line;  // the line given back with the fault
};

// Mistakes in the text of a DO line give the macro code and a message, while a stray ENDDO or a DO
// inside an open loop gives the bad state code. REALVAR holds 2.0 and is still refused as a start:
// the type counts, not whether the value is whole.
TEST_F(MacroFiles, FaultyLoopLines) {
  set_var("REALVAR", 'r', 0, false, 2.0f);
  const FaultCase cases[] = {
      {"end missing", "first\nDO I=1\nbody\nENDDO\n",
       "ERROR: Syntax error; End value of \"DO\" loop not specified", st_mod_io + st_code_macro,
       "DO I=1"},
      {"only the name and the sign", "DO I=\n",
       "ERROR: Syntax error; End value of \"DO\" loop not specified", st_mod_io + st_code_macro,
       "DO I="},
      {"start missing after a lone sign", "DO I =\n",
       "ERROR: Syntax error; Start value of \"DO\" loop not specified", st_mod_io + st_code_macro,
       "DO I ="},
      {"real end", "DO I=1,2.5\n", "ERROR: Syntax error; End value of \"DO\" loop incorrect",
       st_mod_io + st_code_macro, "DO I=1,2.5"},
      {"real variable as start", "DO I=REALVAR,3\n",
       "ERROR: Syntax error; Start value of \"DO\" loop incorrect", st_mod_io + st_code_macro,
       "DO I=REALVAR,3"},
      {"step not a value", "DO I=1,3,Q\n",
       "ERROR: Syntax error; Step value of \"DO\" loop incorrect", st_mod_io + st_code_macro,
       "DO I=1,3,Q"},
      {"no name", "DO =1,3\n", "ERROR: Syntax error; Name of \"DO\" loop variable not specified",
       st_mod_io + st_code_macro, "DO =1,3"},
      {"ENDDO without DO", "ENDDO\n", "", st_mod_io + st_code_badstate, "ENDDO"},
      {"nested DO", "DO I=1,2\nbody\nDO J=1,2\n", "", st_mod_io + st_code_badstate, "DO J=1,2"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> out;
    const std::vector<Read> reads = replay(c.macro, out);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.back().status, c.status);
    EXPECT_EQ(reads.back().line, c.line);
    if (c.message.empty()) {
      // These faults write nothing, so the saved position is checked instead; its first 28
      // characters are the routine's name and version.
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(st_inq_position().substr(0, 28), "Subroutine IO_READ_MACROV0.6");
    } else {
      // The evaluator's own warnings may come first.
      ASSERT_GE(out.size(), 2u);
      EXPECT_EQ(out[out.size() - 2], c.message);
      EXPECT_EQ(out.back().substr(0, 21), "       Line number = ");
    }
    int status = st_good_value;
    st_def_system(status);
    io_close_inmacro(status);
  }
}

TEST_F(MacroFiles, SyntaxErrorNamesTheLine) {
  std::vector<std::string> out;
  replay("%!*\\ BEGINNING OF IO MACRO FILE\nfirst\nsecond\nDO I=1,X.5\n", out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], "WARNING: Problem converting token to a real value:");
  EXPECT_EQ(out[1], "X.5");
  EXPECT_EQ(out[2], "ERROR: Syntax error; End value of \"DO\" loop incorrect");
  EXPECT_EQ(out[3], "       Line number =        4");
  int status = st_good_value;
  st_def_system(status);
}

// The macro has no ENDDO, so the loop is still open when replay() returns. Closing reports the
// depth but must still leave macro input switched off.
TEST_F(MacroFiles, ClosingInsideALoopReportsIt) {
  std::vector<std::string> out;
  replay("DO I=1,3\nbody\n", out, 2);
  EXPECT_EQ(io_dbdb.do_depth, 1);
  const std::vector<std::string> closing = capture_stdout_lines([] {
    int status = st_good_value;
    io_close_inmacro(status);
  });
  EXPECT_EQ(closing,
            (std::vector<std::string>{" ", "ERROR: There are   1 open \"DO\" loops", " "}));
  EXPECT_FALSE(io_dbdb.inmacro);
}

TEST_F(MacroFiles, OpeningFaults) {
  int status = st_good_value;
  std::string blank;
  io_open_inmacro(false, blank, status);
  EXPECT_EQ(status, st_mod_io + 33);
  // Resets the status after the expected fault, so that the next call starts from a good one and
  // its own code is what gets checked.
  st_def_system(status);
  io_open_outmacro(false, false, blank, status);
  EXPECT_EQ(status, st_mod_io + 33);
  st_def_system(status);
  std::string missing = path("missing.mac");
  io_open_inmacro(false, missing, status);
  EXPECT_EQ(status, st_mod_io + st_code_open);
  EXPECT_FALSE(io_dbdb.inmacro);
  st_def_system(status);
}

TEST_F(MacroFiles, RecordingWritesHeaderLinesAndEndMarker) {
  std::string name = path("t.mac");
  const std::vector<std::string> out = capture_stdout_lines([&] {
    int status = st_good_value;
    io_open_outmacro(false, false, name, status);
    // A failed ASSERT leaves only the lambda, not the test; the checks after the capture still
    // run.
    ASSERT_EQ(status, st_good_value);
    EXPECT_TRUE(io_dbdb.outmacro_open);
    std::string again = path("other.mac");
    io_open_outmacro(false, false, again, status);  // already recording: warns
    // "STOP MACRO" is the one line of these three that must not reach the file. The refused second
    // open leaves the first recording running, so the other two land in t.mac between the header
    // and the end marker.
    io_write_file(io_unit_outmacro, "CONCATENATION", status);
    io_write_file(io_unit_outmacro, "ab", status);
    io_write_file(io_unit_outmacro, "STOP MACRO", status);
    io_close_outmacro(status);
    EXPECT_EQ(status, st_good_value);
  });
  EXPECT_EQ(out, (std::vector<std::string>{
                     "WARNING: Output macro file is already open, use \"STOP MACRO\" to close",
                     "         the file so that a new macro may be defined"}));
  EXPECT_FALSE(io_dbdb.outmacro_open);
  EXPECT_FALSE(fs::exists(path("other.mac")));
  EXPECT_EQ(read_back("t.mac"),
            "%!*\\ BEGINNING OF IO MACRO FILE\n%!*\\\n%!*\\ This is a comment line\n%!*\\\n"
            "CONCATENATION\nab\n%!*\\ END OF IO MACRO FILE\n");
  // The first argument chooses the GUI wording of the header; the 32 characters compared are
  // exactly that first line.
  std::string gui = path("g.mac");
  int status = st_good_value;
  io_open_outmacro(true, false, gui, status);
  io_close_outmacro(status);
  EXPECT_EQ(read_back("g.mac").substr(0, 32), "%!*\\ BEGINNING OF GUI MACRO FILE");
}

}  // namespace
