/*
 * Drives the line editor through a pseudo-terminal and checks the line it returns, what it showed
 * on the way and the terminal's mode afterwards. A test hands key groups to type_line, which runs
 * edit_lines in a child; that prints one bracketed report per line, and report builds the text to
 * look for in the output. The completion tests work the same way on a temporary directory made by
 * their fixture. Splitting a path, listing files and comparing names are called directly, and a
 * last test reads piped input with no terminal.
 */
#include "services/line_editor.h"

#include <pwd.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"
#include "tests/support/pty_run.h"

namespace fs = std::filesystem;

namespace {

// Edits `lines` lines at a terminal and reports each as
// "[rc=R len=N line=TEXT mode=cooked|raw]".
int edit_lines(int lines) {
  for (int i = 0; i < lines; ++i) {
    // One byte longer than the longest line and cleared, so that even a full line ends in a zero
    // when it is printed with %s.
    char buffer[io_editor_max_line + 1] = {};
    int length = 0;
    const int rc = io_readlinec("PROMPT:", sizeof buffer, length, buffer);
    termios mode {};
    tcgetattr(STDIN_FILENO, &mode);
    // Both flags must be back for the mode to count as cooked. As report expects cooked, every
    // match on a report also checks that the editor put the terminal back.
    const bool cooked = (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO);
    std::printf("[rc=%d len=%d line=%s mode=%s]\n", rc, length, buffer, cooked ? "cooked" : "raw");
  }
  return 0;
}

// The length counts bytes, so the single Latin-1 letter among the key cases is reported with
// len=1.
std::string report(int rc, const std::string& line) {
  return "[rc=" + std::to_string(rc) + " len=" + std::to_string(line.size()) + " line=" + line +
         " mode=cooked]";
}

// Types the key groups, each in a read of its own, into a one-line edit.
PtyResult type_line(const std::vector<std::string>& groups, int lines = 1) {
  // The first group waits for the prompt. Later groups wait for no text, but a pause of 150 after
  // each group except the last keeps them from running together into one read; without it a lone
  // escape could not be told from the start of an arrow sequence.
  std::vector<PtyStep> steps;
  for (std::size_t i = 0; i < groups.size(); ++i)
    steps.push_back({i == 0 ? "PROMPT:" : "", groups[i], i + 1 < groups.size() ? 150 : 0});
  return run_in_pty([lines] { return edit_lines(lines); }, steps);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> groups;  // each group arrives as one read
  int rc;
  std::string line;
  std::string shown;  // a text the editor must show, if any
};

TEST(LineEditor, KeyHandling) {
  // Where a redraw is expected, the rest of the line is followed by one backspace per character: Z
  // typed before "cd" shows "Zcd" and two backspaces. For the exchange, "abc" and a left arrow put
  // the cursor between b and c; control-T swaps them to "acb" and moves to the end, so the X typed
  // next gives "acbX".
  const KeyCase cases[] = {
      {"Return ends the line", {"hello\r"}, io_editor_return, "hello", ""},
      {"linefeed ends the line too", {"abc\n"}, io_editor_return, "abc", ""},
      {"escape key alone abandons the line", {"abc", "\x1b"}, io_editor_escape, "abc", ""},
      {"arrow sequence is not an escape", {"ab\x1b[DX\r"}, io_editor_return, "aXb", "Xb\b"},
      {"keys in reads of their own", {"ab", "\x1b[D", "X\r"}, io_editor_return, "aXb", ""},
      {"insertion redraws the rest", {"abcd\x1b[D\x1b[DZ\r"}, io_editor_return, "abZcd",
       "Zcd\b\b"},
      {"backspace deletes before the cursor", {"abc\x7f\r"}, io_editor_return, "ab", ""},
      {"control-H deletes before the cursor", {"abc\b\r"}, io_editor_return, "ab", ""},
      {"backspace at the start rings", {"ab\x1b[D\x1b[D\x7f\r"}, io_editor_return, "ab", "\a"},
      {"control-D deletes under the cursor", {"abc\x1b[D\x1b[D\x04\r"}, io_editor_return, "ac",
       ""},
      {"delete key deletes under the cursor", {"abc\x1b[D\x1b[3~\r"}, io_editor_return, "ab",
       ""},
      {"control-D at the end rings", {"ab\x04\r"}, io_editor_return, "ab", "\a"},
      {"control-T exchanges and moves right", {"abc\x1b[D\x14X\r"}, io_editor_return, "acbX",
       ""},
      {"control-T at the end rings", {"ab\x14\r"}, io_editor_return, "ab", "\a"},
      {"control-T at the start rings", {"ab\x1b[D\x1b[D\x14\r"}, io_editor_return, "ab", "\a"},
      {"right arrow at the end rings", {"a\x1b[C\r"}, io_editor_return, "a", "\a"},
      {"left then right moves back", {"ab\x1b[D\x1b[Cc\r"}, io_editor_return, "abc", ""},
      {"up arrow only answers", {"ab\x1b[A\r"}, io_editor_return, "ab", "Up-arrow\n"},
      {"down arrow only answers", {"\x1b[B\r"}, io_editor_return, "", "Down-arrow\n"},
      {"unknown control key is reported",
       {"a\x01\r"},
       io_editor_return,
       "a",
       "\nUn-known sequence with 1 character(s)\nCharacter 0 equals 1\n"},
      {"unknown escape sequence is reported",
       {"\x1bOP\r"},
       io_editor_return,
       "",
       "Un-known sequence with 3 character(s)\nCharacter 0 equals 27\nCharacter 1 equals "
       "O\nCharacter 2 equals P\n"},
      {"Latin-1 letters are inserted", {"\xe9\r"}, io_editor_return, "\xe9", ""},
  };
  for (const KeyCase& c : cases) {
    // Puts the case name into each failure message, since the cases share the same checks.
    SCOPED_TRACE(c.name);
    const PtyResult r = type_line(c.groups);
    // A timeout leaves the whole test at once, so the remaining cases do not each wait in turn.
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_NE(r.out.find(report(c.rc, c.line)), std::string::npos) << r.out;
    if (!c.shown.empty()) {
      EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    }
  }
}

TEST(LineEditor, FullLineRingsInsteadOfGrowing) {
  // The line is filled to its limit first; the b and the c that follow are each refused with a
  // bell, hence the two bells in a row below.
  const PtyResult r = type_line({std::string(io_editor_max_line, 'a'), "bc\r"});
  EXPECT_NE(r.out.find(report(io_editor_return, std::string(io_editor_max_line, 'a'))),
            std::string::npos);
  EXPECT_NE(r.out.find("\a\a"), std::string::npos);
}

TEST(LineEditor, KeysTypedAheadBelongToTheNextLine) {
  // Both lines arrive in one read and the child edits twice. What follows the first Return must be
  // kept for the second edit, or that edit would wait for keys that never come.
  const PtyResult r = type_line({"one\rtwo\r"}, 2);
  EXPECT_NE(r.out.find(report(io_editor_return, "one")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(report(io_editor_return, "two")), std::string::npos) << r.out;
}

// The interrupt is typed once the editor has the terminal in raw mode, and
// the child takes an interrupt's usual course whatever the test process was
// started with (a shell starts background jobs with interrupts ignored).
TEST(LineEditor, InterruptRestoresTheTerminal) {
  const PtyResult r = run_in_pty(
      [] {
        std::signal(SIGINT, SIG_DFL);
        return edit_lines(1);
      },
      {{"PROMPT:", "ab\x03", 0, true}});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, SIGINT) << r.out;
  EXPECT_EQ(r.out.find("[rc="), std::string::npos);  // ended by the signal
  // The child dies before it can print a report, so the mode is taken from the run's result
  // instead.
  EXPECT_TRUE(r.cooked);
}

// A directory of entries for completion, removed afterwards.
class Completion : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/tmp/venso_complete_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    // The names are chosen by their beginnings: two share "alpha_", while "g" and "be" each lead
    // to a single entry.
    for (const char* name : {"alpha_one", "alpha_two", "gamma"}) std::ofstream(dir_ / name) << "x";
    fs::create_directory(dir_ / "beta");
    fs::create_directory(dir_ / "many");
    // Makes f100 to f160, which is 61 names of equal length, one more than are listed without
    // asking.
    for (int i = 0; i < 61; ++i) std::ofstream(dir_ / "many" / ("f" + std::to_string(100 + i)));
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& tail) const { return (dir_ / tail).string(); }
  fs::path dir_;
};

TEST_F(Completion, CommonBeginningThenListing) {
  const std::string start = dir_.string() + "/al";
  // Each TAB is a group of its own: the first extends "al" to the shared "alpha_", and only the
  // second, which can add nothing more, brings the list.
  const PtyResult r = type_line({start + "\t", "\t", "\r"});
  EXPECT_NE(r.out.find(report(io_editor_return, path("alpha_"))), std::string::npos) << r.out;
  // The second TAB lists both names in 26 columns, then the prompt and line.
  EXPECT_NE(r.out.find("\nalpha_one                  alpha_two                  \nPROMPT:" +
                       path("alpha_")),
            std::string::npos)
      << r.out;
}

TEST_F(Completion, UniqueDirectoryGetsSlash) {
  // The slash is added because the single match is a directory, so typing can go on inside it; the
  // single file in the next test gets none.
  const PtyResult r = type_line({dir_.string() + "/be\t", "\r"});
  EXPECT_NE(r.out.find(report(io_editor_return, path("beta/"))), std::string::npos) << r.out;
}

TEST_F(Completion, UniqueFileIsCompleted) {
  const PtyResult r = type_line({dir_.string() + "/g\t", "\r"});
  EXPECT_NE(r.out.find(report(io_editor_return, path("gamma"))), std::string::npos) << r.out;
}

TEST_F(Completion, NoMatchRingsAndReturnStillEnds) {
  const PtyResult r = type_line({dir_.string() + "/zz\t", "\r"});
  EXPECT_NE(r.out.find("\a"), std::string::npos);
  EXPECT_NE(r.out.find(report(io_editor_return, path("zz"))), std::string::npos) << r.out;
}

TEST_F(Completion, MissingDirectoryIsReported) {
  const PtyResult r = type_line({dir_.string() + "/nowhere/x\t", "\r"});
  // The message names the directory part with its slash and without the "x" after it, and the
  // prompt is shown again beneath.
  EXPECT_NE(r.out.find("\nProblem openning directory: " + path("nowhere/") + "\nPROMPT:"),
            std::string::npos)
      << r.out;
}

TEST_F(Completion, SixtyOneMatchesAskFirst) {
  // The first TAB extends "f" to "f1", common to f100 up to f160. The second raises the question,
  // and n declines it, so no name such as f100 may appear.
  const PtyResult r = type_line({dir_.string() + "/many/f\t", "\t", "n", "\r"});
  EXPECT_NE(r.out.find("There are 61 possible files. Do you wish to see them all ? (y or n) n\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("f100"), std::string::npos);
}

TEST_F(Completion, SixtyMatchesAreListedAtOnce) {
  // Taking away the last name leaves f100 to f159, exactly 60, which is the largest list shown
  // without the question.
  fs::remove(dir_ / "many" / "f160");
  const PtyResult r = type_line({dir_.string() + "/many/f\t", "\t", "\r"});
  EXPECT_EQ(r.out.find("possible files"), std::string::npos);
  EXPECT_NE(r.out.find("f100"), std::string::npos);
  EXPECT_NE(r.out.find("f159"), std::string::npos);
}

TEST_F(Completion, NeverGrowsThePastLineLimit) {
  // A path padded with "./" so that the completion would pass 256.
  std::string start = dir_.string() + "/";
  while (start.size() < 252) start += "./";
  // The padding stops at 252 or 253 characters, so the line is 254 or 255 long here. Completing
  // "al" to "alpha_" would add four and pass 256; the line must stay exactly as typed, with a
  // bell.
  start += "al";
  const PtyResult r = type_line({start + "\t", "\r"});
  EXPECT_NE(r.out.find("\a"), std::string::npos);
  EXPECT_NE(r.out.find(report(io_editor_return, start)), std::string::npos) << r.out;
}

// Takes the home from the user database and not from the environment; a user without an entry
// gives an empty text.
std::string home_of_running_user() {
  const passwd* entry = getpwuid(getuid());
  return entry ? entry->pw_dir : "";
}

TEST(TreatPathAndFileName, SplitsAndTranslatesHome) {
  struct Case {
    const char* name;
    std::string line;
    std::string directory;
    std::string prefix;
    std::string line_after;
  };
  const std::string home = home_of_running_user();
  const passwd* me = getpwuid(getuid());
  const std::string user = me ? me->pw_name : "";
  // The line itself keeps its tilde; only the directory is translated. A slash is added to the
  // line when the tilde part has none: "~" becomes "~/" while the directory becomes the home with
  // a slash. In "xx~/a" the directory loses the "xx", but the line still shows it.
  const Case cases[] = {
      {"plain name is in the working directory", "abc", "./", "abc", "abc"},
      {"relative path", "sub/dir/ab", "sub/dir/", "ab", "sub/dir/ab"},
      {"absolute path ending in a slash", "/tmp/", "/tmp/", "", "/tmp/"},
      {"home of the running user", "~/data", home + "/", "data", "~/data"},
      {"home of a named user gets a slash", "~" + user, home + "/", "", "~" + user + "/"},
      {"lone tilde is the running user", "~", home + "/", "", "~/"},
      {"text before the tilde is dropped", "xx~/a", home + "/", "a", "xx~/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[io_editor_max_line + 1] = {};
    // copy adds no ending zero; the cleared buffer supplies it.
    c.line.copy(buffer, c.line.size());
    int length = static_cast<int>(c.line.size());
    int cursor = length;
    std::string directory, prefix;
    int rc = 0;
    capture_stdout([&] {
      rc = TreatPathAndFileName(io_editor_max_line, length, cursor, buffer, directory, prefix);
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(prefix, c.prefix);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(length)), c.line_after);
    // The cursor starts at the end and must still be there after a slash was added: for "~" both
    // go from 1 to 2.
    EXPECT_EQ(cursor, length);
  }
}

TEST(TreatPathAndFileName, UnknownUserFails) {
  char buffer[io_editor_max_line + 1] = "~no_such_user_venso/x";
  int length = static_cast<int>(std::string(buffer).size());
  int cursor = length;
  std::string directory, prefix;
  // A tilde name that no user has cannot be translated, and the call answers 0 where the cases
  // above get 1.
  EXPECT_EQ(TreatPathAndFileName(io_editor_max_line, length, cursor, buffer, directory, prefix), 0);
}

TEST(ListFiles, RowsOfEightyColumns) {
  char templ[] = "/tmp/venso_list_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const fs::path dir = templ;
  // A name takes as many columns of 26 as it needs, with one blank between columns: three make 26
  // * 3 + 2 = 80. The 30 characters take two columns, 53 wide, so 23 blanks follow and a4 fits
  // before them. The 60 characters need all three, leaving 20 blanks.
  const std::string medium = "b" + std::string(29, 'm');  // 30 characters
  const std::string longer = "c" + std::string(59, 'l');  // 60 characters
  for (const std::string& name : {std::string("a1"), std::string("a2"), std::string("a3"),
                                  std::string("a4"), medium, longer})
    std::ofstream(dir / name);
  // The order in which a directory gives its entries is not fixed, so the expected text relies on
  // the listing being in name order. It ends with the prompt and the line shown again.
  const std::string out = capture_stdout(
      [&] { ListFiles("P:", "x", 1, 6, dir.string() + "/", ""); });
  const std::string pad26 = std::string(24, ' ');
  const std::string expected = "\n"
      "a1" + pad26 + " a2" + pad26 + " a3" + pad26 + "\n" +
      "a4" + pad26 + " " + medium + std::string(23, ' ') + "\n" +
      longer + std::string(20, ' ') + "\n" +
      "\nP:x";
  EXPECT_EQ(out, expected);
  fs::remove_all(dir);
}

TEST(CompareStrings, FirstCharacterSignedThenBytes) {
  EXPECT_LT(CompareStrings("Abc", "abc"), 0);
  EXPECT_LT(CompareStrings("ab", "ac"), 0);
  EXPECT_EQ(CompareStrings("same", "same"), 0);
  // A byte of 128 or more sorts first as a signed first character.
  EXPECT_LT(CompareStrings("\xe9t\xe9", "abc"), 0);
}

TEST(LineEditor, PipedInputIsReadPlainlyToTheEnd) {
  const std::string long_line(300, 'x');
  const std::string out = with_piped_stdin("first\n" + long_line + "\nlast", [] {
    // Four reads for three lines, so the last one meets the end of the input. The 44 characters
    // cut from the long line are dropped: the third read gives "last" and not the rest of the x's.
    for (int i = 0; i < 4; ++i) {
      char buffer[io_editor_max_line + 1] = {};
      int length = 0;
      const int rc = io_readlinec("P:", sizeof buffer, length, buffer);
      std::printf("[rc=%d len=%d]\n", rc, length);
    }
  });
  // Prompt and line are shown as typed; the long line is cut to 256; the
  // last line needs no line end; then the end of the input is reported.
  EXPECT_NE(out.find("P:first\n[rc=-1 len=5]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("P:" + std::string(256, 'x') + "\n[rc=-1 len=256]\n"), std::string::npos);
  EXPECT_NE(out.find("P:last\n[rc=-1 len=4]\n"), std::string::npos);
  // The end of the input returns 1 with an empty line, where a line that was read returns -1.
  EXPECT_NE(out.find("P:\n[rc=1 len=0]\n"), std::string::npos) << out;
}

}  // namespace
