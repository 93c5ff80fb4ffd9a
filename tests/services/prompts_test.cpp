/*
 * Drives the prompt routines through a real standard input and checks the dialogue they print.
 * Each table case pairs an input text with steps; run feeds the text to a child, where every step
 * calls one prompt routine and prints the resulting value and status in brackets. The steps of a
 * case share one input stream, so a word that one prompt leaves unread is there for the next. The
 * test then searches the captured output for one unbroken piece of dialogue and, where given, for
 * a text that must be missing.
 */
#include "services/prompts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// The two lists have different texts so that the dialogue shows which was printed and in what
// order: a refused answer gives the error line first and then both help lines, a help word gives
// the help lines alone.
const std::vector<std::string> help = {"HELP LINE 1", "HELP LINE 2"};
const std::vector<std::string> errors = {"ERROR LINE"};

// A status that is neither good nor the escape prints as its number, so a failed case shows the
// code in its output.
std::string status_text(int status) {
  if (status == st_good_value) return "good";
  if (status == st_escape_value) return "escape";
  return std::to_string(status);
}

// Runs prompts in a child fed with `input`; each step prints its outcome.
std::string run(const std::string& input, const std::vector<std::function<void()>>& steps) {
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    for (const auto& step : steps) step();
  });
}

// Returns a step for later instead of asking at once. The arguments are captured by value because
// the step runs after this call has returned. Only the pointer of the prompt is copied, so its
// text must live as long as the step, as a literal does.
std::function<void()> ask_int(bool range, int lower, int upper, bool show_default, int value,
                              const char* prompt = "NUMBER") {
  return [=] {
    int status = st_good_value;
    // The value goes in as the default and comes back as the answer. After an escape the same
    // variable is printed, which is how a case sees that 6 is still 6.
    int v = value;
    io_inpi(range, lower, upper, show_default, prompt, help, errors, v, status);
    std::printf("[int=%d status=%s]\n", v, status_text(status).c_str());
  };
}

// The range check and the default are on for all real prompts here; only the limits and the value
// differ.
std::function<void()> ask_real(float lower, float upper, float value) {
  return [=] {
    int status = st_good_value;
    float v = value;
    io_inpr(true, lower, upper, true, "REAL", help, errors, v, status);
    std::printf("[real=%g status=%s]\n", v, status_text(status).c_str());
  };
}

std::function<void()> ask_double(double lower, double upper, double value) {
  return [=] {
    int status = st_good_value;
    double v = value;
    io_inpd(true, lower, upper, true, "DOUBLE", help, errors, v, status);
    // Ten significant digits, since the plain %g format would round a double to six and hide a
    // small error.
    std::printf("[double=%.10g status=%s]\n", v, status_text(status).c_str());
  };
}

std::function<void()> ask_logical(bool show_default, bool value) {
  return [=] {
    int status = st_good_value;
    bool v = value;
    io_inpl(false, false, false, show_default, "CONFIRM", help, errors, v, status);
    std::printf("[logical=%s status=%s]\n", v ? "YES" : "NO", status_text(status).c_str());
  };
}

// One step builder serves the three text routines, with kind choosing between them. A kind that
// matches none would call nothing and print the value unchanged with a good status.
std::function<void()> ask_text(const char* kind, int mode, bool show_default,
                               const std::string& value) {
  return [=] {
    int status = st_good_value;
    std::string v = value;
    // Only inps takes the length. The -1 therefore stays for the other two, and it also stays when
    // inps answers with its default, so the expected texts show length=-1 in both situations.
    int length = -1;
    // A std::string makes the comparisons below compare characters; comparing the const char
    // pointers would compare addresses.
    const std::string k = kind;
    if (k == "inps") io_inps(show_default, "TEXT", help, errors, mode, length, v, status);
    if (k == "inpc") io_inpc(show_default, "TEXT", help, errors, mode, v, status);
    if (k == "inptoken") io_inptoken(show_default, "WORD", help, errors, mode, v, status);
    std::printf("[text=%s length=%d status=%s]\n", v.c_str(), length, status_text(status).c_str());
  };
}

// Because expected is searched as one unbroken text, a stray line inside the dialogue fails the
// case even when all the wanted lines are present.
struct PromptCase {
  const char* name;
  std::string input;
  std::vector<std::function<void()>> steps;
  std::string expected;  // must appear in the output
  std::string absent;    // must not appear, when given
};

TEST(Prompts, Dialogues) {
  // The prompt ends at the colon with no line end. The expected texts put the typed answer right
  // behind it, so the answer must show up in the output although the input is a pipe.
  const std::string num = "NUMBER (Range: 1 to 10000) [512]:";
  // The text cases show how the mode's digits act. Mode 12 turns data.tif into DATA.TIF, mode 10
  // turns DATA.TIF into data.tif, and mode 11 leaves ok as typed. With a tens digit of zero, as in
  // mode 1, a question mark is an ordinary answer. Mode 101 keeps the rest of the line, so the B
  // of "A B" answers the second prompt without that prompt being printed, while mode 1 drops it.
  const PromptCase cases[] = {
      {"default taken for an empty answer", "\n", {ask_int(true, 1, 10000, true, 512)},
       num + "\n[int=512 status=good]", ""},
      {"integer within range", "42\n", {ask_int(true, 1, 10000, true, 512)},
       num + "42\n[int=42 status=good]", ""},
      {"second token of a translated answer is dropped", "5 7\n8\n",
       {ask_int(true, 1, 10000, true, 512), ask_int(true, 1, 10000, true, 512)},
       "[int=5 status=good]\n" + num + "8\n[int=8 status=good]", ""},
      // No default is offered outside its range: an answer is needed.
      {"default out of range is not offered", "\n3\n", {ask_int(true, 1, 10000, true, 0)},
       "NUMBER (Range: 1 to 10000):\nERROR LINE\nHELP LINE 1\nHELP LINE 2\n"
       "NUMBER (Range: 1 to 10000):3\n[int=3 status=good]",
       ""},
      {"answer out of range", "20000\n7\n", {ask_int(true, 1, 10000, true, 512)},
       num + "20000\nERROR LINE\nHELP LINE 1\nHELP LINE 2\n" + num + "7\n[int=7 status=good]", ""},
      {"no range check accepts any integer", "-99999\n", {ask_int(false, 1, 10, true, 5)},
       "NUMBER [5]:-99999\n[int=-99999 status=good]", ""},
      {"help words in any case at an integer prompt", "help\nHelp\n?\n9\n",
       {ask_int(true, 1, 10000, true, 512)},
       num + "help\nHELP LINE 1\nHELP LINE 2\n" + num + "Help\nHELP LINE 1\nHELP LINE 2\n" + num +
           "?\nHELP LINE 1\nHELP LINE 2\n" + num + "9\n[int=9 status=good]",
       "ERROR LINE"},
      {"failed conversion: message, errors, help, prompt", "2.5\n1\n",
       {ask_int(true, 1, 10000, true, 512)},
       num + "2.5\nEntered response cannot be converted to an integer\nERROR LINE\nHELP LINE 1\n"
             "HELP LINE 2\n" + num + "1\n[int=1 status=good]",
       ""},
      {"empty answer without default is refused", "\n4\n", {ask_int(true, 1, 10, false, 0)},
       "NUMBER (Range: 1 to 10):\nERROR LINE\nHELP LINE 1\nHELP LINE 2\nNUMBER (Range: 1 to 10):4",
       ""},
      {"empty answer right after help shows no error lines", "?\n\n4\n",
       {ask_int(true, 1, 10, false, 0)},
       "NUMBER (Range: 1 to 10):?\nHELP LINE 1\nHELP LINE 2\nNUMBER (Range: 1 to 10):\n"
       "HELP LINE 1\nHELP LINE 2\nNUMBER (Range: 1 to 10):4\n[int=4 status=good]",
       "ERROR LINE"},
      {"user escape keeps the value", "\\\\\n", {ask_int(true, 1, 10, true, 6)},
       "[int=6 status=escape]", ""},
      {"end of input ends the prompt with the escape", "", {ask_int(true, 1, 10, false, 6)},
       "[int=6 status=escape]", "ERROR LINE"},
      {"real range without a leading zero", "0.75\n", {ask_real(0.5f, 100.0f, 2.5f)},
       "REAL (Range: .500000 to 100.0000) [2.500000]:0.75\n[real=0.75 status=good]", ""},
      {"real conversion message is written", "abc\n1\n", {ask_real(0.5f, 100.0f, 2.5f)},
       "abc\nError in input value: cannot convert to a real number\nERROR LINE\nHELP LINE 1", ""},
      {"double prompt", "1.25D0\n", {ask_double(0.0, 10.0, 1.0)},
       "DOUBLE (Range: 0.0 to 10.00000000) [1.000000000]:1.25D0\n[double=1.25 status=good]", ""},
      {"double conversion message", "x\n2\n", {ask_double(0.0, 10.0, 1.0)},
       "x\nError in input value: cannot convert to a double precision\nERROR LINE", ""},
      {"logical default", "\n", {ask_logical(true, false)}, "CONFIRM [NO]:\n[logical=NO status=good]",
       ""},
      {"logical word", "yes\n", {ask_logical(true, false)}, "[logical=YES status=good]", ""},
      {"lower-case help is no help at a logical prompt", "help\nHELP\nn\n",
       {ask_logical(true, true)},
       "CONFIRM [YES]:help\nERROR LINE\nHELP LINE 1\nHELP LINE 2\nCONFIRM [YES]:HELP\nHELP LINE 1\n"
       "HELP LINE 2\nCONFIRM [YES]:n\n[logical=NO status=good]",
       ""},
      {"text in upper case", "data.tif\n", {ask_text("inps", 12, true, "old.dat")},
       "TEXT [old.dat]:data.tif\n[text=DATA.TIF length=8 status=good]", ""},
      {"text in lower case", "DATA.TIF\n", {ask_text("inps", 10, true, "")},
       "TEXT [ ]:DATA.TIF\n[text=data.tif length=8 status=good]", ""},
      {"text default turned to the mode's case", "\n", {ask_text("inps", 12, true, "old.dat")},
       "[text=OLD.DAT length=-1 status=good]", ""},
      {"help word answers with the help lines", "?\nok\n", {ask_text("inps", 11, true, "x")},
       "TEXT [x]:?\nHELP LINE 1\nHELP LINE 2\nTEXT [x]:ok\n[text=ok length=2 status=good]",
       "ERROR LINE"},
      {"without the tens digit the help word is an answer", "?\n",
       {ask_text("inps", 1, true, "x")}, "[text=? length=1 status=good]", ""},
      {"empty answer without default gives a blank text", "\n", {ask_text("inpc", 1, false, "x")},
       "TEXT:\n[text= length=-1 status=good]", ""},
      {"untranslated word prompts share a line", "A B\n",
       {ask_text("inptoken", 101, true, "P"), ask_text("inptoken", 101, true, "Q")},
       "WORD [P]:A B\n[text=A length=-1 status=good]\n[text=B length=-1 status=good]",
       "WORD [Q]"},
      {"translated word prompt drops the rest", "A B\nC\n",
       {ask_text("inptoken", 1, true, "P"), ask_text("inptoken", 1, true, "Q")},
       "[text=A length=-1 status=good]\nWORD [Q]:C\n[text=C length=-1 status=good]", ""},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run for each case, so input left over from one case cannot answer a prompt of the
    // next.
    const std::string out = run(c.input, c.steps);
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    // Searching for an empty text succeeds at position 0, so without this condition the check
    // would fail for every case that names no absent text.
    if (!c.absent.empty()) {
      EXPECT_EQ(out.find(c.absent), std::string::npos) << out;
    }
  }
}

// An empty help list in the first call and an empty error list in the second both end in status
// 10001. The calls run in the test process itself and no input is supplied for them.
TEST(Prompts, TextPromptNeedsHelpAndErrorLines) {
  int status = st_good_value;
  st_def_system(status);
  std::string value = "x";
  io_inpc(true, "TEXT", {}, errors, 1, value, status);
  EXPECT_EQ(status, 10001);
  // The 10001 of the first call must be cleared, or it could still be in the variable and satisfy
  // the second check by itself.
  st_def_system(status);
  io_inptoken(true, "TEXT", help, {}, 1, value, status);
  EXPECT_EQ(status, 10001);
  // Keeps the expected failure from reaching tests that run later in this process.
  st_def_system(status);
}

}  // namespace
