/*
 * Feeds made-up command lines to the option reader and checks the variables, macro flags and
 * messages that result. The fixture's apply builds the argument list, hands it to io_set_args and
 * captures what io_mset_options prints. Variables, macro flags, arguments and the working
 * directory belong to the whole process, so the fixture sets them up before each test and puts
 * them back afterwards.
 */
#include "services/runtime_options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/tokens.h"
#include "tests/services/variable_helpers.h"
#include "tests/support/capture.h"

namespace fs = std::filesystem;

namespace {

class RuntimeOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_variables();
    // The process number keeps test programs that run side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("venso_options_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Must be read before the change of directory, since TearDown goes back to it.
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    int status = st_good_value;
    // Cleared before the close, because with the command stream on io_close_inmacro leaves inmacro
    // set, as the CommandStream test shows.
    io_dbdb.stdin_commands = false;
    io_close_inmacro(status);
    io_dbdb.inmacro = false;
    // Leaves the directory before it is removed, so the process is not left in one that no longer
    // exists.
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
    clear_variables();
    // The argument list came from local variables of apply that are gone by now, so an empty one
    // takes its place.
    io_set_args(0, nullptr);
  }

  // Applies the options of a command line; returns what they wrote.
  std::vector<std::string> apply(std::vector<std::string> words, int& status) {
    // The program name takes the first place, as in main. The list is passed by value, so the
    // caller's words stay as they were.
    words.insert(words.begin(), "venso");
    std::vector<char*> argv;
    // These pointers lead into the strings of words, so words must not grow or change from here
    // until the options have been read.
    for (std::string& w : words) argv.push_back(w.data());
    io_set_args(static_cast<int>(argv.size()), argv.data());
    status = st_good_value;
    return capture_stdout_lines([&] { io_mset_options(status); });
  }

  fs::path dir_;
  fs::path old_dir_;
};

TEST_F(RuntimeOptions, NoArgumentsDoNothing) {
  int status = 0;
  EXPECT_TRUE(apply({}, status).empty());
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(var_count(), 0);
  EXPECT_FALSE(io_dbdb.inmacro);
}

TEST_F(RuntimeOptions, TypedVariables) {
  int status = 0;
  const std::vector<std::string> out =
      apply({"-IVARN=5", "-ivarM=6", "-FVARX=2.5", "-RVARY=1.5E2", "-BVARFLAG=YES", "-LVARNO=false",
             "-CVARC=text", "-SVARS=two words"},
            status);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(inq_var("N").type, 'i');
  EXPECT_EQ(inq_var("N").ivalue, 5);
  EXPECT_EQ(inq_var("M").ivalue, 6);
  EXPECT_EQ(inq_var("X").type, 'r');
  EXPECT_EQ(inq_var("X").rvalue, 2.5f);
  EXPECT_EQ(inq_var("Y").rvalue, 150.0f);
  EXPECT_EQ(inq_var("FLAG").type, 'l');
  EXPECT_TRUE(inq_var("FLAG").lvalue);
  EXPECT_FALSE(inq_var("NO").lvalue);
  EXPECT_EQ(inq_var("C").type, 's');
  EXPECT_EQ(inq_var("C").text, "text");
  EXPECT_EQ(inq_var("S").text, "two words");
}

// A refused value prints one warning and leaves N undefined, which inq_var reports with retstat 1.
// Reading goes on, so M is still set.
TEST_F(RuntimeOptions, ValueThatIsNotOfItsTypeIsRefused) {
  int status = 0;
  const std::vector<std::string> out = apply({"-IVARN=five", "-IVARM=2"}, status);
  EXPECT_EQ(out,
            std::vector<std::string>{"WARNING: Could not convertvariable value to correct type"});
  EXPECT_EQ(inq_var("N").retstat, 1);
  EXPECT_EQ(inq_var("M").ivalue, 2);
}

// Three of the five options define something. -SYM=5 has no name and -SYMB has no equals sign, so
// neither counts. The longer word SYMBOL is matched before SYM, otherwise -SYMBOLX=1 would define
// BOLX.
TEST_F(RuntimeOptions, Symbols) {
  int status = 0;
  EXPECT_TRUE(
      apply({"-SYMA=", "-SYM=5", "-SYMB", "-SYMBOLX=1", "-symbolZ=Mixed Case"}, status).empty());
  EXPECT_EQ(var_count(), 3);
  EXPECT_EQ(inq_var("A").type, 'u');
  EXPECT_EQ(inq_var("A").text_length, 0);
  EXPECT_EQ(inq_var("X").type, 'u');
  EXPECT_EQ(inq_var("X").text, "1");
  EXPECT_EQ(inq_var("BOLX").retstat, 1);
  EXPECT_EQ(inq_var("Z").text, "Mixed Case");
}

// A quote left open in one argument takes in the next with a blank between them, so 'A and B'
// become A B. Two quotes inside a quoted text stand for one. Reading then continues with the
// argument after the closing quote.
TEST_F(RuntimeOptions, QuotedStringRunsOverArguments) {
  int status = 0;
  apply({"-SVART='A", "B'", "-SVARQ='it''s'", "-IVARN=1"}, status);
  EXPECT_EQ(inq_var("T").text, "A B");
  EXPECT_EQ(inq_var("Q").text, "it's");
  EXPECT_EQ(inq_var("N").ivalue, 1);
  EXPECT_EQ(var_count(), 3);
}

TEST_F(RuntimeOptions, OnlyTwentyNineArgumentsAreRead) {
  std::vector<std::string> words;
  // Each variable carries its own number, so the check sees exactly where reading stopped. The
  // program name is not among the 29.
  for (int i = 1; i <= 30; ++i)
    words.push_back("-IVARV" + std::to_string(i) + "=" + std::to_string(i));
  int status = 0;
  apply(words, status);
  EXPECT_EQ(inq_var("V29").ivalue, 29);
  EXPECT_EQ(inq_var("V30").retstat, 1);
}

TEST_F(RuntimeOptions, StartUpMacro) {
  std::ofstream("run.mac") << "line\n";
  std::ofstream("venso.mac") << "line\n";
  int status = 0;
  EXPECT_TRUE(apply({"-macrun.mac"}, status).empty());
  EXPECT_EQ(status, st_good_value);
  EXPECT_TRUE(io_dbdb.inmacro);
  EXPECT_FALSE(io_dbdb.stdin_commands);
  // Closes the macro so that the next check of inmacro sees the flag of its own command line and
  // not this one.
  io_close_inmacro(status);

  // The file name must be joined to the option. Given as a separate word, run.mac is not taken as
  // the name, and the default venso.mac is opened with a message.
  EXPECT_EQ(apply({"-mac", "run.mac"}, status),
            std::vector<std::string>{"INFO: No macro file name specified; trying 'venso.mac'"});
  EXPECT_TRUE(io_dbdb.inmacro);
  io_close_inmacro(status);

  // The option counts in all lower or all upper case, as -mac and +MAC show; the mixed form -Mac
  // opens nothing and prints nothing.
  EXPECT_TRUE(apply({"-Mac"}, status).empty());
  EXPECT_FALSE(io_dbdb.inmacro);

  // A second macro option after one that opened its file is passed over.
  EXPECT_TRUE(apply({"+MACrun.mac", "-macmissing.mac"}, status).empty());
  EXPECT_EQ(status, st_good_value);
  io_close_inmacro(status);
}

TEST_F(RuntimeOptions, StartUpMacroThatCannotBeOpened) {
  int status = 0;
  const std::vector<std::string> out = apply({"-macmissing.mac", "-com"}, status);
  EXPECT_EQ(out, std::vector<std::string>{
                     "WARNING: Macro file as specified on command file could not be opened"});
  // Said once; the status stays good and the options after it still count,
  // so the run starts as it would without the macro.
  EXPECT_EQ(status, st_good_value);
  // The failed open leaves no entry behind in the status system, not only a good status variable.
  EXPECT_EQ(std::string(used_part(st_inq_position())), "");
  EXPECT_TRUE(io_dbdb.inmacro);
  // Only -com can have brought the commands to standard input, so the option after the failed
  // macro was read.
  EXPECT_TRUE(io_dbdb.stdin_commands);
  st_def_system(status);
}

// -com and a macro that opens can stand on one command line, and both flags are then set.
TEST_F(RuntimeOptions, CommandStream) {
  std::ofstream("run.mac") << "line\n";
  int status = 0;
  EXPECT_TRUE(apply({"-com", "-macrun.mac"}, status).empty());
  EXPECT_TRUE(io_dbdb.inmacro);
  EXPECT_TRUE(io_dbdb.stdin_commands);
  // The command stream stays whole when a macro would be closed.
  io_close_inmacro(status);
  EXPECT_TRUE(io_dbdb.inmacro);
  EXPECT_TRUE(io_dbdb.stdin_commands);
}

}  // namespace
