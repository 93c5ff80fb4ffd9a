// The shell's command-line options and the array-size questions, driven
// from outside: piped standard input, and a pseudo-terminal for the keys.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/pty_run.h"

namespace {

// Runs the built program and compares its printed text, exit code and defaults file with what is
// expected. The size and variance questions are first driven by piped input, through tables of
// cases, and then by key presses in a pseudo-terminal. The strings declared here are shared by
// both ways, so a changed prompt is corrected in one place. Many expected texts join a prompt, the
// echoed answer and the next message, which also fixes their order and that nothing comes between
// them.
const std::string x_prompt = "X DIMENSION FOR ARRAYS (Range: 1 to 1000000) [512]:";
// 2464 is the Y size proposed after the answer 2048 for X; other X answers in these tests are
// proposed again as Y, such as 8 after 8.
const std::string y_prompt_2464 = "Y DIMENSION FOR ARRAYS (Range: 1 to 1000000) [2464]:";
const std::string variance_prompt = "CREATE VARIANCE ARRAYS [NO]:";
const std::string graphics_off =
    "INFO: The graphics system has been turned off by a command line option";
// Stops before the version, so a new version number does not break the tests. A run ended by an
// escape must not print it, which tells that ending from an orderly one.
const std::string trailer = "INFO: BYE: VENSO ";
const std::string escape_note = "NOTE: \"User escape\" issued on start-up\n"
                                "      Exit from VENSO: Bye !\n";
const std::string undecoded =
    "WARNING: Command line option to set program array sizes could not be\n"
    "         decoded successfully\n";

// Gives the size entries as they stand in the defaults file, each key on one line and its value on
// the next: sizes_file(800, 700) yields DIM1_DATA, 800, DIM2_DATA, 700.
std::string sizes_file(int x, int y) {
  return "DIM1_DATA\n" + std::to_string(x) + "\nDIM2_DATA\n" + std::to_string(y) + "\n";
}

// Each row gives a name, the arguments, the piped input, texts that must appear, texts that must
// not, the exit code and files expected after the run. The input holds one line for each question
// asked: three for X, Y and variances, two when -variances removes the last, none when -dim gives
// both sizes. In the range case 0 is refused and X is asked again, 8 is taken, and Y then proposes
// 8. The C++ text "\\\\\n" sends two backslashes and a line end, the escape for piped input.
TEST(ShellOptions, SizeQuestionsAndOptions) {
  const VensoCase cases[] = {
      {"questions with the proposed sizes", {"-nogr"}, "2048\n\n\n",
       {graphics_off, x_prompt, y_prompt_2464, variance_prompt, trailer}, {}, 0, {"~/.venso.def"}},
      {"options also in upper case and with +", {"+NOGR"}, "\n\n\n", {graphics_off, x_prompt}, {},
       0, {}},
      {"letters after the option word are ignored", {"-nogrxyz", "-variances"}, "\n\n",
       {graphics_off, x_prompt, "Y DIMENSION FOR ARRAYS", trailer}, {variance_prompt}, 0, {}},
      {"sizes from the command line ask nothing", {"-nogr", "-dim1024x768"}, "",
       {graphics_off, trailer}, {"X DIMENSION", "CREATE VARIANCE"}, 0, {}},
      {"capital X between the sizes", {"-nogr", "+DIM2048X2048"}, "", {trailer}, {"X DIMENSION"},
       0, {}},
      {"-dim alone is passed over", {"-nogr", "-dim"}, "\n\n\n", {x_prompt}, {"WARNING"}, 0, {}},
      {"-dim with x first is passed over", {"-nogr", "-dimx20"}, "\n\n\n", {x_prompt}, {"WARNING"},
       0, {}},
      {"-dim without x is passed over", {"-nogr", "-dim20"}, "\n\n\n", {x_prompt}, {"WARNING"}, 0,
       {}},
      {"a zero size is refused with a warning", {"-nogr", "-dim0x512"}, "\n\n\n",
       {undecoded + graphics_off + "\nX DIMENSION", trailer}, {}, 0, {}},
      {"out-of-range answer shows the error and help lines", {"-nogr"}, "0\n8\n\n\n",
       {x_prompt + "0\nMust be an integer in the defined range\n"
                   "Here you are asked to define the size of the program arrays.  These will",
        "or for a sub-region of the image to be input.\n" + x_prompt + "8\n",
        "Y DIMENSION FOR ARRAYS (Range: 1 to 1000000) [8]:"},
       {}, 0, {}},
      {"help at the variance question", {"-nogr"}, "\n\n?\nno\n",
       {variance_prompt + "?\n"
                          "Arrays to hold estimates of data value  variances may be created or not.",
        "fitting, it is best to reply \"NO\".\n" + variance_prompt + "no\n"},
       {"You must enter"}, 0, {}},
      {"no window: the display help, then the questions", {}, "\n\n\n",
       {"WARNING: There was a problem opening the graphics output window. This may be a\n"
        "\t problem of the X-terminal not accepting graphics output from the host\n",
        "         GRAPHICS OUTPUT and the \"GRAPHICS USER INTERFACE\" are UNAVAILABLE.\n",
        x_prompt, trailer},
       {graphics_off}, 0, {}},
      {"escape at the X question ends the run at once", {"-nogr"}, "\\\\\n",
       {x_prompt + "\\\\\n" + escape_note}, {trailer, "Y DIMENSION"}, 0, {}},
      {"escape at the variance question", {"-nogr"}, "\n\n\\\\\n", {variance_prompt, escape_note},
       {trailer}, 0, {}},
      {"end of input at the X question ends the run in order", {"-nogr"}, "",
       {x_prompt + "\n" + std::string(78, '-'), trailer}, {"Y DIMENSION", "User escape"}, 0,
       {"~/.venso.def"}},
      {"a statement at a question is carried out and the question asked again", {"-nogr"},
       "A=5\n\n\n\n", {x_prompt + "A=5\n" + x_prompt + "\n", "Y DIMENSION", trailer},
       {"STATUS:"}, 0, {}},
      {"shared memory is refused", {"-nogr", "-dim10x10", "-id=5"}, "",
       {"NOTE: Memory ID =          5\n"
        "ERROR: Shared memory is not available owing to errors in Mac OSX\n"},
       {trailer}, 0, {}},
  };
  for (const VensoCase& c : cases) check_venso_case(c);
}

// Sizes given by option ask no question, yet they must reach the defaults file just as answered
// ones do.
TEST(ShellOptions, DimensionsOptionStoresTheKeys) {
  VensoRun run;
  run.args = {"-nogr", "-dim1024x768"};
  const VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.file("~/.venso.def").find(sizes_file(1024, 768)), std::string::npos)
      << r.file("~/.venso.def");
}

// The file comparison in StoredSizes is exact, so these two lines must match what the program
// writes, character for character.
const std::string stored_header =
    "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n";
const std::string stored_sizes = stored_header + sizes_file(800, 600);

// One run that starts from the stored sizes 800 and 600.
struct StoredCase {
  const char* name;
  std::string input;
  std::string shown;  // must appear in the output
  std::string file;   // the defaults file afterwards
};

// In the first case the empty answer accepts the stored 800 for X; Y then proposes 800, the X
// answer, rather than the stored 600, and 700 is typed over it. In the last two cases X is
// answered but the questions are not finished, so the new X must not reach the file.
TEST(ShellOptions, StoredSizes) {
  const StoredCase cases[] = {
      {"stored sizes are proposed and the answers kept", "\n700\n\n",
       "X DIMENSION FOR ARRAYS (Range: 1 to 1000000) [800]:\n"
       "Y DIMENSION FOR ARRAYS (Range: 1 to 1000000) [800]:700\n",
       stored_header + sizes_file(800, 700)},
      {"a detector shape replaces the stored Y", "2048\n\n\n", y_prompt_2464,
       stored_header + sizes_file(2048, 2464)},
      // The last line has no line end: the Y question meets the end.
      {"end of input keeps the stored sizes", "1200", trailer, stored_sizes},
      {"escape leaves the defaults file untouched", "4096\n\\\\\n", escape_note, stored_sizes},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr"};
    // Every case gets its own copy of the starting file, so the sizes saved by one case do not
    // become the proposals of the next.
    run.home_files[".venso.def"] = stored_sizes;
    run.input = c.input;
    const VensoResult r = run_venso(run);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    // The whole file is compared, so an added key or a changed order fails as well as a wrong
    // size.
    EXPECT_EQ(r.file("~/.venso.def"), c.file);
  }
}

// venso in a pseudo-terminal, in a fresh directory with a fresh HOME.
class AtTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so it needs a writable array and
    // not a string literal.
    char work[] = "/tmp/venso_tty_work_XXXXXX";
    char home[] = "/tmp/venso_tty_home_XXXXXX";
    ASSERT_NE(mkdtemp(work), nullptr);
    ASSERT_NE(mkdtemp(home), nullptr);
    work_ = work;
    home_ = home;
  }
  void TearDown() override {
    std::filesystem::remove_all(work_);
    std::filesystem::remove_all(home_);
  }
  // Starts the program in the pseudo-terminal and plays the steps, each naming a text to wait for
  // and the keys to send. The directory names are copied into locals so that the callable owns
  // them and does not depend on the fixture object.
  PtyResult run(const std::vector<PtyStep>& steps) {
    const std::string work = work_, home = home_;
    return run_in_pty(
        [work, home] {
          // 127 is the shell's usual status for a command that could not be run, which keeps a
          // failed start apart from the exit code 0 the tests expect.
          if (chdir(work.c_str()) != 0) return 127;
          setenv("HOME", home.c_str(), 1);
          // Keeps the run independent of any display on the machine where the tests run.
          unsetenv("DISPLAY");
          // execl returns only if it fails, so the line after it is reached only then. The cast
          // matters because the argument list is variadic and must end with a null of pointer
          // type.
          execl(venso_binary(), venso_binary(), "-nogr", static_cast<char*>(nullptr));
          return 127;
        },
        steps, std::chrono::seconds(60));
  }
  std::string work_, home_;
};

TEST_F(AtTerminal, EscapeKeyAtTheFirstQuestion) {
  // At the terminal the single escape byte acts at once, with no return key, unlike the two
  // backslashes and line end needed in piped input.
  const PtyResult r = run({{x_prompt, "\x1b", 0}});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // The line end follows the prompt directly, so the escape key must leave no visible character
  // behind.
  EXPECT_NE(r.out.find(x_prompt + "\n" + escape_note), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(home_ + "/.venso.def"));
  EXPECT_TRUE(r.cooked);
}

TEST_F(AtTerminal, TabCompletesAFileNameAtAPrompt) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the program looks for names to match.
  std::ofstream(work_ + "/run_only_file.dat") << "x";
  const PtyResult r = run({{x_prompt, "run_\t", 150},
                           {"", "\r", 0},
                           {"Entered response cannot be converted to an integer", "", 0},
                           {x_prompt, "\x1b", 0}});
  // The typed "run_" must have grown into the full name with nothing after it. A file name is no
  // integer, so the answer is refused, X is asked again, and the last step leaves by the escape
  // key.
  EXPECT_NE(r.out.find(x_prompt + "run_only_file.dat\n"
                                  "Entered response cannot be converted to an integer\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.exit_code, 0);
}

TEST_F(AtTerminal, AnswersTypedAtTheTerminal) {
  // The return key sends "\r" here, where piped input uses "\n". Waiting for each prompt before
  // typing also checks the order of the questions, from the sizes to the confirmed exit.
  const PtyResult r = run({{x_prompt, "2048\r", 0},
                           {y_prompt_2464, "\r", 0},
                           {variance_prompt, "\r", 0},
                           {"Main menu: ENTER COMMAND [INPUT DATA]:", "EXIT\r", 0},
                           {"CONFIRM EXIT [NO]:", "YES\r", 0}});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(trailer), std::string::npos) << r.out;
}

}  // namespace
