/*
 * Checks how a prompt is laid out over lines, and how tokens, lines and single keys are read from
 * a pipe, a macro file or a terminal. The reads run in a child with prepared input; show_token and
 * show_line print each outcome in brackets, and the test looks for that text in the output. What
 * is left of a line stays for the next read, so the order of the calls in a body decides what each
 * one gets and whether its prompt appears. The bodies that read tokens or lines call reset before
 * anything else. The macro and log tests work in a temporary directory of their own.
 */
#include "services/line_input.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "tests/support/piped_stdin.h"
#include "tests/support/pty_run.h"

namespace fs = std::filesystem;

namespace {

struct LayoutCase {
  const char* name;
  bool colon_own_line;
  // Separate from the text, so that a case can pass a default text and still expect it not to be
  // shown.
  bool default_given;
  std::string prompt, range, default_text;
  std::vector<std::string> lines;
};

TEST(OutPrompt, Layout) {
  // The number in each name is the full length with its blank and brackets: r20 is 2 + 17 + 1 and
  // d10 is 2 + 7 + 1. The cases below depend on these sums.
  const std::string p10(10, 'p'), r20 = " (" + std::string(17, 'r') + ")", d10 = " [" + std::string(7, 'd') + "]";
  const std::string p40(40, 'p'), p65(65, 'q'), p70(70, 'z');
  const std::string r35 = " (Range: -2147483648 to 2147483647)";
  const std::string d30 = " [" + std::string(27, 'x') + "]", d61 = " [" + std::string(58, 'y') + "]";
  // The lengths lie around the point where a line breaks. Prompt and range of 40 + 20 = 60 share a
  // line, while a default of 10 more would make 70 and moves down. A default of 61 fills its line
  // and pushes the colon to the next, unless it is already on the third line, where the colon
  // stays with it.
  const LayoutCase cases[] = {
      {"prompt, range and default on one line", false, true, "ARRAY X DIMENSION",
       " (Range: 1 to 10000)", " [512]", {"ARRAY X DIMENSION (Range: 1 to 10000) [512]:"}},
      {"10, 20 and 10 characters run together", false, true, p10, r20, d10, {p10 + r20 + d10 + ":"}},
      {"70 characters alone put the colon below", false, false, p70, "", "", {p70, ":"}},
      {"default moves to a second line", false, true, p40, r20, d10, {p40 + r20, d10 + ":"}},
      {"long prompt, range and default below", false, true, p65, r20, d10, {p65, r20 + d10 + ":"}},
      {"long prompt, range, default: three lines", false, true, p65, r35, d30, {p65, r35, d30 + ":"}},
      {"default of 61 characters gets a colon line", false, true, p40, r20, d61, {p40 + r20, d61, ":"}},
      {"a third line keeps its colon", false, true, p65, r35, d61, {p65, r35, d61 + ":"}},
      {"colon on its own line when asked", true, true, "SHORT", "", " [A]", {"SHORT [A]", ":"}},
      {"default not given is not shown", false, false, "SHORT", "", " [A]", {"SHORT:"}},
      {"trailing blanks of the prompt are dropped", false, true, "NAME   ", "", " [x]", {"NAME [x]:"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // Three lines are the most a layout can use, which is why a long third line keeps its colon.
    std::string lines[3];
    int n = 0;
    io_outprompt(c.colon_own_line, !c.range.empty(), c.default_given, c.prompt, c.range,
                 c.default_text, 0, n, lines, status);
    EXPECT_EQ(status, st_good_value);
    // Stops the test when the counts differ, as the loop below would otherwise index past the
    // expected lines.
    ASSERT_EQ(n, static_cast<int>(c.lines.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(lines[i], c.lines[static_cast<std::size_t>(i)]);
  }
}

// Prints the outcome of reads in the child: one "[...]" line per call.
void show_token(bool translate, const std::vector<std::string>& prompt) {
  int status = st_good_value;
  int end = -1;
  // The starting values show up in the output when a read leaves its results alone, as an escape
  // does: "token=unset end=-1".
  std::string token = "unset";
  io_input_token(translate, 0, prompt, end, token, status);
  std::printf("[token=%s end=%d status=%s]\n", token.c_str(), end,
              status == st_good_value    ? "good"
              : status == st_escape_value ? "escape"
                                          : std::to_string(status).c_str());
}

void show_line(bool translate, const std::vector<std::string>& prompt) {
  int status = st_good_value;
  int length = -1;
  std::string line = "unset";
  io_input_line(translate, 0, prompt, length, line, status);
  // Unlike show_token this prints an escape as a number, so a test that expects one has to build
  // the text from st_escape_value.
  std::printf("[line=%s length=%d status=%s]\n", line.c_str(), length,
              status == st_good_value ? "good" : std::to_string(status).c_str());
}

void reset() {
  int status = st_good_value;
  st_def_system(status);
}

TEST(LineInput, UntranslatedTokensAnswerTheNextPrompts) {
  // One line answers both reads, so the second prompt never appears. The end counts within what
  // was left of the line: after "5" the rest is " 7", and the 7 ends at 2.
  const std::string out = with_piped_stdin("5 7\n", [] {
    reset();
    show_token(false, {"P1:"});
    show_token(false, {"P2:"});
  });
  EXPECT_NE(out.find("P1:5 7\n[token=5 end=1 status=good]\n[token=7 end=2 status=good]\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("P2:"), std::string::npos);
}

TEST(LineInput, TranslatedTokenUsesUpTheLine) {
  // With translation on, the 7 is dropped together with its line, and the second read prompts and
  // takes the 9.
  const std::string out = with_piped_stdin("5 7\n9\n", [] {
    reset();
    show_token(true, {"P1:"});
    show_token(true, {"P2:"});
  });
  EXPECT_NE(out.find("[token=5 end=1 status=good]\nP2:9\n[token=9 end=1 status=good]"),
            std::string::npos)
      << out;
}

TEST(LineInput, SeparatorsAndBlankLines) {
  // A comma and a tab both separate: after "a" the rest is a comma, a tab and "b", so b ends at 3.
  // An empty line and one of blanks each count as an answer, giving an empty token with a good
  // status and no second prompt.
  const std::string out = with_piped_stdin("a,\tb\n\n   \n", [] {
    reset();
    show_token(false, {"P:"});
    show_token(false, {"P:"});
    show_token(false, {"P:"});
    show_token(false, {"P:"});
  });
  EXPECT_NE(out.find("[token=a end=1 status=good]\n[token=b end=3 status=good]\n"
                     "P:\n[token= end=0 status=good]\nP:   \n[token= end=0 status=good]\n"),
            std::string::npos)
      << out;
}

TEST(LineInput, RestOfTheLine) {
  // After "A" the rest of the line keeps its leading blank and loses the trailing ones, leaving "
  // B  C" with length 5. That uses the line up, so the next read has to prompt with R:.
  const std::string out = with_piped_stdin("A B  C  \n", [] {
    reset();
    show_token(false, {"P:"});
    show_line(false, {"Q:"});
    show_line(false, {"R:"});
  });
  EXPECT_NE(out.find("[token=A end=1 status=good]\n[line= B  C length=5 status=good]\nR:"),
            std::string::npos)
      << out;
}

TEST(LineInput, PromptLinesBeforeTheInputLine) {
  const std::string out = with_piped_stdin("x\n", [] {
    reset();
    show_token(false, {"FIRST LINE", "SECOND LINE", "P:"});
  });
  EXPECT_NE(out.find("FIRST LINE\nSECOND LINE\nP:x\n"), std::string::npos) << out;
}

TEST(LineInput, BackslashesStartingALineEscape) {
  // Two backslashes escape only as the very first characters of a line. With a blank before them
  // they are an ordinary token, which ends at 3.
  const std::string out = with_piped_stdin("\\\\ rest\n \\\\\n", [] {
    reset();
    show_token(false, {"P:"});
    show_token(false, {"P:"});
  });
  EXPECT_NE(out.find("[token=unset end=-1 status=escape]"), std::string::npos) << out;
  EXPECT_NE(out.find("[token=\\\\ end=3 status=good]"), std::string::npos) << out;
}

TEST(LineInput, EndOfInputEscapesEveryReadAtOnce) {
  // The second read prompts and meets the end of the input. From then on each read escapes at once
  // without showing its prompt, so HEADER must not appear.
  const std::string out = with_piped_stdin("only\n", [] {
    reset();
    show_token(true, {"P:"});
    show_token(true, {"Q:"});
    show_token(true, {"HEADER", "R:"});
    show_line(true, {"S:"});
    std::printf("[ended=%d]\n", io_dbdb.end_of_input ? 1 : 0);
  });
  EXPECT_NE(out.find("[token=only end=4 status=good]\nQ:\n[token=unset end=-1 status=escape]\n"
                     "[token=unset end=-1 status=escape]\n[line=unset length=-1 status=" +
                     std::to_string(st_escape_value) + "]\n[ended=1]"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("HEADER"), std::string::npos);
}

// A file in a temporary directory, removed with the fixture.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be a writable array, as mkdtemp puts the real name in place of the X's.
    char templ[] = "/tmp/venso_input_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::string read(const char* name) const {
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const char* name, const std::string& text) const { std::ofstream(path(name)) << text; }
  fs::path dir_;
};

// Starts a replay of `file` as the input macro.
void replay(const std::string& file) {
  std::string name = file;
  // Starts as a failure, since 0 is the value for success; the replay is switched on only if the
  // file was really opened.
  int result = 1;
  int status = st_good_value;
  io_open_asciifile(false, "READ", io_unit_inmacro, name, result, status);
  io_dbdb.inmacro = result == 0;
}

TEST_F(Files, MacroLinesAreShownAndCommentsSkipped) {
  // Lines that begin with the comment mark are skipped, so "first" is the first answer. With two
  // blanks before the mark a line is ordinary input, 11 characters long. The end line counts even
  // with more text behind it, and "not read" is never reached.
  write("run.mac",
        "%!*\\ BEGINNING OF IO MACRO FILE\n%!*\\\n%!*\\ This is a comment line\nfirst\n"
        "  %!*\\ kept\n%!*\\ END OF IO MACRO FILE and more\nnot read\n");
  const std::string macro = path("run.mac");
  const std::string out = with_piped_stdin("typed\n", [&] {
    reset();
    replay(macro);
    show_token(false, {"P:"});
    show_line(false, {"Q:"});
    // This read meets the end of the macro, says so, and repeats its prompt to take "typed" from
    // the standard input; the replay flag is off afterwards.
    show_token(false, {"R:"});
    std::printf("[inmacro=%d]\n", io_dbdb.inmacro ? 1 : 0);
  });
  EXPECT_NE(out.find("P:first\n[token=first end=5 status=good]\nQ:  %!*\\ kept\n"
                     "[line=  %!*\\ kept length=11 status=good]\n"
                     "R:  *** END OF MACRO FILE ***\nR:typed\n[token=typed end=5 status=good]\n"
                     "[inmacro=0]"),
            std::string::npos)
      << out;
}

TEST_F(Files, MacroEndAnswersAGraphicalMenuWithNoAnswer) {
  write("short.mac", "%!*\\ END OF QOLM_IO MACRO FILE\n");
  const std::string macro = path("short.mac");
  const std::string out = with_piped_stdin("", [&] {
    reset();
    replay(macro);
    // A prompt that begins with this menu line is not asked again at the end of the macro. The
    // read returns the no-answer status and leaves the token alone.
    show_token(false, {"MENU CHOICE (GRAPHICAL INPUT)", "P:"});
    // The first ten characters are the mark, a blank, EOF and two blanks of padding, by which a
    // caller can tell how the input ended.
    std::printf("[line=%s]\n", io_dbinteractive.substr(0, 10).c_str());
  });
  EXPECT_NE(out.find("  *** END OF MACRO FILE ***\n[token=unset end=-1 status=" +
                     std::to_string(st_noanswer_value) + "]\n[line=%!*\\ EOF  ]"),
            std::string::npos)
      << out;
}

TEST_F(Files, MacroEndDuringASequenceGivesNoAnswer) {
  // A file with no end line at all: running out of lines ends the macro just the same.
  write("empty.mac", "");
  const std::string macro = path("empty.mac");
  const std::string out = with_piped_stdin("", [&] {
    reset();
    replay(macro);
    // Set after the replay has started and before the read, so that the macro's end falls within a
    // sequence; the line then holds SEQUENCE in place of EOF.
    io_dbdb.sequence_run = true;
    show_token(false, {"P:"});
    std::printf("[line=%s]\n", io_dbinteractive.substr(0, 13).c_str());
  });
  EXPECT_NE(out.find("[line=%!*\\ SEQUENCE]"), std::string::npos) << out;
  EXPECT_NE(out.find("status=" + std::to_string(st_noanswer_value)), std::string::npos) << out;
}

TEST_F(Files, LinesAreCopiedToTheLogAndTheOutputMacro) {
  const std::string log = path("venso.log");
  const std::string mac = path("out.mac");
  with_piped_stdin("abc def\n\n", [&] {
    reset();
    int status = st_good_value;
    std::string name = log;
    io_open_logfile(false, name, status);
    int result = 1;
    name = mac;
    io_open_asciifile(false, "DIRECT", io_unit_outmacro, name, result, status);
    // Opening the file does not by itself start the copying; this flag has to be set as well.
    io_dbdb.outmacro_open = result == 0;
    show_token(false, {"P:"});
    // Takes the rest of the first line without reading a new one, which is why Q: is missing from
    // the log and "abc def" is copied only once.
    show_line(false, {"Q:"});
    show_token(false, {"R:"});
  });
  // The log's first line names the run.
  const std::string logged = read("venso.log");
  // rfind from position 0 tests the beginning only; the rest of that line may differ from run to
  // run, and the comparison below starts after it.
  EXPECT_EQ(logged.rfind("INFO: Log opened ", 0), 0u) << logged;
  EXPECT_EQ(logged.substr(logged.find('\n') + 1), "P:abc def\nR: \n");
  // The macro gets the bare input lines without prompts, an empty one included, whereas the log
  // shows the empty answer as a blank after "R:".
  EXPECT_EQ(read("out.mac"), "abc def\n\n");
}

TEST(InputKey, OneReadPerKeyAtATerminal) {
  // The arrow key goes out once READY is seen and the q once the first result is printed, so each
  // read gets one key. The arrow's three bytes come back together with count 3 and first byte 27.
  // The text returned is 256 long whatever the count.
  const PtyResult r = run_in_pty(
      [] {
        int status = st_good_value;
        std::printf("READY\n");
        for (int i = 0; i < 2; ++i) {
          int count = -1;
          const std::string key = io_input_key(count, status);
          std::printf("[count=%d first=%d size=%zu]\n", count, key[0], key.size());
        }
        return 0;
      },
      {{"READY", "\x1b[A", 200}, {"[count", "q", 0}});
  EXPECT_NE(r.out.find("[count=3 first=27 size=256]\n[count=1 first=113 size=256]"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.cooked);
}

TEST(InputKey, NothingIsReadWithoutATerminal) {
  const std::string out = with_piped_stdin("x\n", [] {
    int status = st_good_value;
    // An odd starting value shows that the count is left alone when there is no terminal; the key
    // comes back as 256 blanks although a line was waiting in the pipe.
    int count = -5;
    const std::string key = io_input_key(count, status);
    std::printf("[count=%d blank=%d]\n", count, key == std::string(256, ' ') ? 1 : 0);
  });
  EXPECT_NE(out.find("[count=-5 blank=1]"), std::string::npos) << out;
}

}  // namespace
