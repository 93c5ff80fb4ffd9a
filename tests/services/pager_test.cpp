/*
 * Drives the text pager and its token search. Pager tests run io_text with its output captured,
 * with an empty pipe as input, or at a pseudo-terminal where scripted keys answer the prompts, and
 * then look for the expected screen text. Helpers build numbered lines and the exact prompt, so
 * the expected output is composed from the same pieces as the input. The search tests call
 * io_search_token directly, without a terminal, and check the position found and the refused
 * arguments.
 */
#include "services/pager.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"
#include "tests/support/pty_run.h"

namespace {

// Two-digit numbers give every line up to 99 the same length and make it unique, so a page that
// starts one line off cannot match by accident.
std::vector<std::string> numbered_lines(int n) {
  std::vector<std::string> lines;
  char text[32];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(text, sizeof text, "LINE %02d", i);
    lines.emplace_back(text);
  }
  return lines;
}

// The text of lines first..last as io_write shows them.
std::string shown(int first, int last, const std::vector<std::string>& lines) {
  std::string text;
  // Line numbers count from 1 as in the pager, hence the shift by one for the vector.
  for (int i = first; i <= last; ++i) text += lines[static_cast<std::size_t>(i - 1)] + "\n";
  return text;
}

// The percentage is the last line shown against the number of lines, cut to a whole number: 16 of
// 18 lines is 88.9 and appears as 88, 27 of 40 appears as 67. The doubled percent signs print a
// single one.
std::string prompt(int percent) {
  char text[96];
  std::snprintf(text, sizeof text,
                "---%02d%%---(This is NOT more)--- <RETURN> = Next \"page\" --- ? = help ------:",
                percent);
  return text;
}

// READY tells the key script that the text is about to start, and [done] proves that io_text
// returned, which an expected string ending in it relies on.
int page(const std::vector<std::string>& lines) {
  int status = st_good_value;
  st_def_system(status);
  std::printf("READY\n");
  io_text(lines, status);
  std::printf("[done]\n");
  return 0;
}

// Pages `lines` at a terminal, typing one key group at each pager prompt.
PtyResult page_at_terminal(const std::vector<std::string>& lines,
                           const std::vector<PtyStep>& keys) {
  // The first step waits for READY and types nothing, so the keys that follow are matched against
  // pager output only.
  std::vector<PtyStep> steps{{"READY", "", 0}};
  steps.insert(steps.end(), keys.begin(), keys.end());
  return run_in_pty([&lines] { return page(lines); }, steps);
}

// Part of the prompt without the percentage, so that a key step can wait for any prompt wherever
// the pager stands.
const char* more = "(This is NOT more)";

// 17 lines are one more than a page of 16 and still appear without a prompt; the first row of the
// key table shows that 18 lines do stop.
TEST(Pager, ShortTextsAreWrittenWithoutAPrompt) {
  const auto lines = numbered_lines(17);
  int status = st_good_value;
  st_def_system(status);
  const std::string out = capture_stdout([&] { io_text(lines, status); });
  EXPECT_EQ(out, shown(1, 17, lines));
}

TEST(Pager, PageLengthZeroShowsTheTextWhole) {
  const auto lines = numbered_lines(50);
  const std::string out = with_piped_stdin("", [&] {
    alarm(10);  // a pager that does not advance is stopped
    int status = st_good_value;
    st_def_system(status);
    // Set after the reset above, since the first reset of a process would overwrite it.
    io_dbdb.page_lines = 0;
    io_text(lines, status);
    std::printf("[done]\n");
  });
  EXPECT_EQ(out, shown(1, 50, lines) + "[done]\n");
}

// At the end of input each prompt acts like Return and the next page follows. Of 40 lines, 16 and
// 32 are reached at prompts of 40 and 80 percent, and the last 8 need no further prompt. Searching
// for a substring allows for the READY line in front.
TEST(Pager, WithoutATerminalTheTextRunsToItsEnd) {
  const auto lines = numbered_lines(40);
  const std::string out = with_piped_stdin("", [&] { page(lines); });
  EXPECT_NE(out.find(shown(1, 16, lines) + prompt(40) + " \n" + shown(17, 32, lines) + prompt(80) +
                     " \n" + shown(33, 40, lines) + "[done]"),
            std::string::npos)
      << out;
}

TEST(Pager, InputFromAMacroOrTheCommandStreamIsNotPaged) {
  // At a terminal: a key typed once the text begins is not taken as a page
  // command (old behaviour: "q" ended the text at its first page).
  const auto lines = numbered_lines(40);
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "command stream" : "macro");
    const PtyResult r = run_in_pty(
        [&lines, stream] {
          int status = st_good_value;
          st_def_system(status);  // the first reset of a process sets io_dbdb afresh
          // The flags are set after this first reset; page resets once more, but that later reset
          // leaves them in place.
          io_dbdb.inmacro = true;
          io_dbdb.stdin_commands = stream;
          return page(lines);
        },
        {{"READY", "q", 0}});
    EXPECT_FALSE(r.timed_out);
    // The whole text up to [done] must appear in one piece, so the typed q has neither ended it
    // nor left a prompt inside it.
    EXPECT_NE(r.out.find(shown(1, 40, lines) + "[done]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(more), std::string::npos) << r.out;
  }
}

// The expected text is one contiguous stretch of the terminal output and may begin or end in the
// middle of the session.
struct KeyCase {
  const char* name;
  int num_lines;
  std::vector<PtyStep> keys;
  std::string expected;
};

TEST(Pager, Keys) {
  const auto l18 = numbered_lines(18);
  const auto l40 = numbered_lines(40);
  const KeyCase cases[] = {
      {"Return shows the last lines of 18", 18, {{more, "\r", 0}},
       shown(1, 16, l18) + prompt(88) + " \n" + shown(17, 18, l18) + "[done]"},
      {"digits jump to a line", 40, {{more, "1", 150}, {"", "2", 150}, {"", "\r", 0}, {more, "q", 0}},
       prompt(40) + "12 \n" + shown(12, 27, l40) + prompt(67) + "q \n[done]"},
      {"a line beyond the end shows the last page and one", 40,
       {{more, "9", 150}, {"", "9", 150}, {"", "\r", 0}},
       prompt(40) + "99 \n" + shown(24, 40, l40) + "[done]"},
      {"B on the first page stays there", 40, {{more, "b", 0}, {more, "q", 0}},
       prompt(40) + "b \n" + shown(1, 16, l40) + prompt(40) + "q \n[done]"},
      {"E leaves at once", 40, {{more, "E", 0}}, prompt(40) + "E \n[done]"},
      {"Q leaves at once", 40, {{more, "Q", 0}}, prompt(40) + "Q \n[done]"},
      {"S returns to the start", 40, {{more, "\r", 0}, {more, "s", 0}, {more, "q", 0}},
       prompt(80) + "s \n" + shown(1, 16, l40) + prompt(40)},
      {"H shows the key help and prompts again", 40, {{more, "h", 0}, {more, "q", 0}},
       prompt(40) + "h \nUpper of lower cases letters may be input:\n" "B = Backwards (Up) one \"page\"\n"
       "C = Case Sensitive searching, toggles between case sensitive searching or not\n"
       "D = Down (Forwards) one \"page\"\nE = End of text, go to end\n"
       "F = Forwards one \"page\" (default option)\nH = Help (this text, equivalent to \"?\")\n"
       "N = Number of lines per \"page\"\n    User is prompted for a number\n"
       "Q = Quit, exit OUTPUT\nS = Start of text, return to beginning\n"
       "U = Up (Backwards) one \"page\"\n> = Forward search (circular)\n"
       "< = Backwards search (circular)\n1, 2, 3, etc. A number followed by <RETURN> may\n"
       "  be used to go immediately to that line number.\n" + prompt(40) + "q \n[done]"},
      {"down and up arrows move by a line", 40,
       {{more, "\x1b[B", 0}, {more, "\x1b[A", 0}, {more, "q", 0}},
       prompt(40) + " \n" + shown(2, 17, l40) + prompt(42) + " \n" + shown(1, 16, l40)},
      {"page length 0 turns paging off", 40,
       {{more, "n", 0}, {"[16]:", "0\r", 0}},
       prompt(40) + "n \nNUMBER OF LINES OF TEXT PER \"PAGE\" (Range: 0 to 300) [16]:0\n" +
           shown(1, 40, l40) + "[done]"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PtyResult r = page_at_terminal(numbered_lines(c.num_lines), c.keys);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    // The terminal must be back in cooked mode whichever key ended the pager, or the user's shell
    // would be left without normal line input.
    EXPECT_TRUE(r.cooked);
  }
}

TEST(Pager, SearchWrapsAndMarksTheOccurrence) {
  auto lines = numbered_lines(40);
  lines[2] = "line 03 has alpha";
  const PtyResult r = page_at_terminal(
      lines, {{more, "\r", 0}, {more, ">", 0}, {"ENTER SEARCH TEXT:", "ALPHA\r", 0},
              {"SEARCH NEXT OCCURENCE [NO]:", "\r", 0}, {more, "q", 0}});
  // Found on line 3 (above the top, 17): lines 1 to 3, then the marker.
  EXPECT_NE(r.out.find("ENTER SEARCH TEXT:ALPHA\n" + shown(1, 3, lines) + std::string(12, ' ') +
                       "^\nSEARCH NEXT OCCURENCE [NO]:\n" + prompt(45)),
            std::string::npos)
      << r.out;
}

// Two occurrences on one line show that a repeated search goes on behind the first match: the
// marker moves from the first column to the fourth. An empty answer takes the default NO and
// returns to the prompt, from where a new search can be started.
TEST(Pager, SearchRepeatsAndReportsNothingFound) {
  auto lines = numbered_lines(40);
  lines[4] = "ab ab";
  const PtyResult r = page_at_terminal(
      lines, {{more, ">", 0}, {"ENTER SEARCH TEXT:", "ab\r", 0},
              {"SEARCH NEXT OCCURENCE [NO]:", "yes\r", 0}, {"SEARCH NEXT OCCURENCE [NO]:", "\r", 0},
              {more, ">", 0}, {"ENTER SEARCH TEXT:", "zz\r", 0}, {more, "q", 0}});
  EXPECT_NE(r.out.find("ab ab\n^\nSEARCH"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ab ab\n   ^\nSEARCH"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("zz\nTOKEN NOT FOUND\n"), std::string::npos) << r.out;
}

// Lines and columns count from 1. Where found is false, line and column are placeholders that are
// not compared.
struct SearchCase {
  const char* name;
  std::string search;
  int start_line, start_column;
  bool forward, wrap, case_sensitive;
  bool found;
  int line, column;
};

TEST(SearchToken, Table) {
  const std::vector<std::string> lines = {"alpha beta", "Gamma alpha", "delta", "ALPHA end"};
  const SearchCase cases[] = {
      {"forward from the start", "alpha", 1, 1, true, false, false, true, 1, 1},
      {"forward past the first occurrence", "alpha", 1, 2, true, false, false, true, 2, 7},
      {"case ignored finds upper case", "alpha", 3, 1, true, false, false, true, 4, 1},
      {"case kept skips upper case", "alpha", 3, 1, true, true, true, true, 1, 1},
      {"without wrap nothing after the last", "gamma", 3, 1, true, false, false, false, 0, 0},
      {"wrap finds it above", "gamma", 3, 1, true, true, false, true, 2, 1},
      {"backward ends at or before the column", "alpha", 2, 10, false, false, false, true, 1, 1},
      {"backward within the start line", "alpha", 2, 11, false, false, false, true, 2, 7},
      {"backward wraps to the last line", "end", 1, 1, false, true, false, true, 4, 7},
      {"the start line is searched again after a wrap", "beta", 1, 8, true, true, false, true, 1,
       7},
      {"empty search text finds nothing", "  ", 1, 1, true, true, false, false, 0, 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // Starts as the opposite of the expected answer, so a search that leaves the flag unset is
    // noticed.
    bool found = !c.found;
    int line = 0, column = 0;
    io_search_token(lines, 4, c.search, c.start_line, c.start_column, c.forward, c.wrap,
                    c.case_sensitive, found, line, column, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(column, c.column);
    }
  }
}

// An empty text gives 10001. A line count of 3 for two lines and a start line of 3 with a count of
// 2 both give 10005. The reset between the calls keeps one error from being taken for the next.
TEST(SearchToken, ArgumentChecks) {
  const std::vector<std::string> lines = {"a", "b"};
  int status = st_good_value;
  st_def_system(status);
  bool found = false;
  int line = 0, column = 0;
  io_search_token({}, 0, "a", 1, 1, true, true, false, found, line, column, status);
  EXPECT_EQ(status, 10001);
  st_def_system(status);
  io_search_token(lines, 3, "a", 1, 1, true, true, false, found, line, column, status);
  EXPECT_EQ(status, 10005);
  st_def_system(status);
  io_search_token(lines, 2, "a", 3, 1, true, true, false, found, line, column, status);
  EXPECT_EQ(status, 10005);
  // Clears the last expected error, so that tests running later in this process do not start with
  // it.
  st_def_system(status);
}

}  // namespace
