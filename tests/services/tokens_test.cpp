/*
 * Checks the routines that scan a command line: used length, search, case conversion, splitting
 * into tokens, apostrophes, and the form KEYWORD(1, 2) = value. Positions count from 1 and an end
 * position is that of the last character, so a scan goes on at end + 1. The expected tokens are
 * those of the default separators blank, comma and TAB. Apostrophes mean nothing to the token
 * routine; they are tracked and removed by separate routines.
 */
#include "services/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/status.h"

namespace {

// Blank, TAB, CR, LF and NUL are dropped at the end only; the same characters before the last used
// one count towards the length.
TEST(Slen, TrailingBlankKinds) {
  struct Case {
    const char* name;
    std::string text;
    int length;
  };
  // The text with NULs needs an explicit length, since construction from a plain literal would
  // stop at the first NUL. The 7 takes in the literal's own terminator, so three NULs follow the
  // LF.
  const Case cases[] = {
      {"blanks, TAB and CR", "AB  \t\r", 2},
      {"NUL and LF", std::string("x y\n\0\0", 7), 3},
      {"all blanks", "     ", 0},
      {"empty", "", 0},
      {"leading blanks count", "  a", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(slen(c.text), c.length);
  }
}

// The result is a position in the whole text, not relative to start: searching "abcabc" for "bc"
// from 3 gives 5.
TEST(Sindex, Table) {
  struct Case {
    const char* name;
    const char* text;
    int start;
    const char* search;
    int position;
  };
  // The used length limits where a match may begin, not where it ends. In "ab cd  " it is 5, so "d
  // " is found at 5 although its blank lies at 6, whereas a search that starts at 3 in "ab    "
  // finds no blank.
  const Case cases[] = {
      {"from the start", "abcabc", 1, "bc", 2},
      {"start skips the first", "abcabc", 3, "bc", 5},
      {"start inside a match", "abcabc", 2, "abc", 4},
      {"absent", "abcabc", 1, "x", 0},
      {"start beyond the used length", "ab    ", 3, " ", 0},
      {"search text whole, blanks included", "ab cd  ", 1, "b ", 2},
      {"match reaching into trailing blanks", "ab cd  ", 4, "d ", 5},
      {"start below 1 counts from 1", "abc", 0, "a", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sindex(c.text, c.start, c.search), c.position);
  }
}

TEST(CaseConversion, AsciiOnly) {
  EXPECT_EQ(io_upper("abc1-z"), "ABC1-Z");
  EXPECT_EQ(io_lower("ABC1-Z"), "abc1-z");
  // Upper case conversion also drops the trailing blanks, so the result can be shorter than the
  // input.
  EXPECT_EQ(io_upper("Mixed Case  "), "MIXED CASE");
  // The last four characters are the direct neighbours of the ASCII letter ranges, where a wrong
  // bound would show; the first two are bytes above 127, which must pass through whatever the
  // locale.
  const std::string high = "\xe9\xc9{`@[";
  EXPECT_EQ(io_upper(high), high);
  EXPECT_EQ(io_lower(high), high);
}

TEST(CharacterTests, DigitsAndOccurrences) {
  EXPECT_TRUE(io_isdigit('0'));
  EXPECT_TRUE(io_isdigit('9'));
  EXPECT_FALSE(io_isdigit('a'));
  // '/' and ':' stand directly before '0' and after '9' in ASCII, so they test both bounds.
  EXPECT_FALSE(io_isdigit('/'));
  EXPECT_FALSE(io_isdigit(':'));
  // The number limits how many leading characters are searched: the first 4 of "banana" are
  // "bana", with two matches. A limit beyond the text stops at its end, and zero or less finds
  // nothing.
  EXPECT_EQ(io_occurences('a', 4, "banana"), 2);
  EXPECT_EQ(io_occurences('a', 6, "banana"), 3);
  EXPECT_EQ(io_occurences('a', 60, "banana"), 3);
  EXPECT_EQ(io_occurences('a', 0, "banana"), 0);
  EXPECT_EQ(io_occurences('a', -3, "banana"), 0);
}

TEST(Separators, DefaultTable) {
  int status = st_good_value;
  io_def_separators(status);
  EXPECT_EQ(status, st_good_value);
  ASSERT_EQ(io_separators, 3);
  EXPECT_EQ(io_cseparators[0], ' ');
  EXPECT_EQ(io_cseparators[1], ',');
  EXPECT_EQ(io_cseparators[2], '\t');
}

// Separators from start onwards are skipped, then the token runs up to the next separator. In "
// ab cd" a start of 5 is the blank after "ab", so the result is "cd" with end 7. A start inside a
// token returns just the rest of it.
TEST(Token, Table) {
  struct Case {
    const char* name;
    const char* text;
    int start;
    bool found;
    const char* token;
    int end;
  };
  const Case cases[] = {
      {"first token", "  ab cd", 1, true, "ab", 4},
      {"after the first", "  ab cd", 5, true, "cd", 7},
      {"start inside a token", "abcd ef", 2, true, "bcd", 4},
      {"mixed separator run", "a ,\t, b", 2, true, "b", 7},
      {"only separators left", "ab , \t ", 3, false, "", 0},
      {"start beyond the text", "ab", 3, false, "", 0},
      {"blank text", "    ", 1, false, "", 0},
      {"trailing blanks are not separators left over", "ab   ", 1, true, "ab", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    bool found = !c.found;
    std::string token = "unchanged";
    int end = 0;
    io_token(c.text, c.start, found, token, end, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    if (c.found) {
      EXPECT_EQ(token, c.token);
      EXPECT_EQ(end, c.end);
    } else {
      // Without a token the old text stays in place. The end position is not checked in this case,
      // so nothing should rely on it.
      EXPECT_EQ(token, "unchanged");
    }
  }
}

// Shows the loop a caller uses. "SET" ends at 4, so the next search starts at 5 and gives "x" at
// 7; the one after starts on the comma at 8 and skips it. The last token ends at 14, and start 15
// beyond the text ends the loop.
TEST(Token, WalkingALine) {
  const std::string line = " SET  x,12\t'a'";
  std::vector<std::string> seen;
  int status = st_good_value;
  int start = 1;
  for (;;) {
    bool found = false;
    std::string token;
    int end = 0;
    io_token(line, start, found, token, end, status);
    if (!found) break;
    seen.push_back(token);
    start = end + 1;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"SET", "x", "12", "'a'"}));
}

// all_returned turns false only when tokens are left over: "a b c" with room for two gives false,
// "a b" gives true. Cutting a 140 character token to 132 is not reported, so all_returned stays
// true there.
TEST(Tokens, Table) {
  struct Case {
    const char* name;
    std::string text;
    int max_tokens;
    bool all_returned;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"mixed separators", "   a , b\tc", 5, true, {"a", "b", "c"}},
      {"double comma gives no empty token", "a,,b", 5, true, {"a", "b"}},
      {"blank text", "      ", 5, true, {}},
      {"more tokens than room", "a b c", 2, false, {"a", "b"}},
      {"exactly the room", "a b", 2, true, {"a", "b"}},
      {"long token cut to 132", std::string(140, 'q'), 1, true, {std::string(132, 'q')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    std::vector<std::string> tokens(5, "old");
    bool all_returned = !c.all_returned;
    int num_tokens = -1;
    io_tokens(c.text, c.max_tokens, all_returned, num_tokens, tokens, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(all_returned, c.all_returned);
    // Stops here on a wrong count, before the loops index both vectors by it.
    ASSERT_EQ(num_tokens, static_cast<int>(c.tokens.size()));
    for (std::size_t i = 0; i < c.tokens.size(); ++i) EXPECT_EQ(tokens[i], c.tokens[i]);
    // Slots past the last token keep their old content, so a caller must go by num_tokens and not
    // look for blank entries.
    for (std::size_t i = c.tokens.size(); i < tokens.size(); ++i) EXPECT_EQ(tokens[i], "old");
  }
}

TEST(Tokens, RefusesBadMaximum) {
  std::vector<std::string> tokens(2);
  // With a vector of two the maximum must be 1 or 2; the value 3 would allow writes past its end.
  for (int max_tokens : {0, -1, 3}) {
    SCOPED_TRACE(max_tokens);
    int status = st_good_value;
    st_def_system(status);
    bool all_returned = false;
    int num_tokens = 0;
    io_tokens("a b", max_tokens, all_returned, num_tokens, tokens, status);
    EXPECT_EQ(status, 10001);
    // These 25 characters end just after "V0.1", so the rest of the position text may change
    // without failing the test.
    EXPECT_EQ(st_inq_position().substr(0, 25), "Subroutine IO_TOKENS V0.1");
  }
}

TEST(Tokens, BadStatusOnEntryDoesNothing) {
  std::vector<std::string> tokens(2, "old");
  int status = st_mod_io + 5;
  bool all_returned = false;
  int num_tokens = 7;
  io_tokens("a b", 2, all_returned, num_tokens, tokens, status);
  EXPECT_EQ(status, st_mod_io + 5);
  EXPECT_EQ(num_tokens, 7);
  EXPECT_EQ(tokens[0], "old");
}

// The two flags carry the state from one call to the next, so a scan must go from left to right
// and start with both false. In 'it''s' the apostrophe at 4 is followed by another, which sets
// doubled and keeps the text quoted; the one at 5 is its second half and only clears doubled; the
// one at 7 closes.
TEST(QuoteState, DoubledApostrophes) {
  // Scan 'it''s' and 'a'b': which apostrophes leave the text quoted.
  struct Step {
    // The flags are the state expected after the call for this position.
    int position;
    bool doubled;
    bool inside;
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"doubled pair", "'it''s'", {{1, false, true}, {4, true, true}, {5, false, true},
                                   {7, false, false}}},
      {"close and reopen", "'a'b'", {{1, false, true}, {3, false, false}, {5, false, true}}},
      {"pair at the end stays open", "'ab''", {{1, false, true}, {4, true, true},
                                              {5, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool doubled = false;
    bool inside = false;
    for (const Step& s : c.steps) {
      io_eval_string(static_cast<int>(c.text.size()), c.text, s.position, doubled, inside);
      EXPECT_EQ(doubled, s.doubled) << "at " << s.position;
      EXPECT_EQ(inside, s.inside) << "at " << s.position;
    }
  }
}

// The outer apostrophes are removed only when both are present, otherwise the text stays as it is.
// Inside, a doubled apostrophe becomes one and a single one vanishes, so 'a'b' gives ab.
TEST(QuotedString, Table) {
  struct Case {
    const char* name;
    std::string text;
    std::string result;
  };
  const Case cases[] = {
      {"doubled apostrophe", "'it''s'", "it's"},
      {"empty quotes", "''", ""},
      {"one apostrophe alone", "'", ""},
      {"close and reopen", "'a'b'", "ab"},
      {"blanks kept inside", "' a b '", " a b "},
      {"not quoted", "abc", "abc"},
      {"no closing apostrophe", "'abc", "'abc"},
      {"no opening apostrophe", "abc'", "abc'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    std::string text = c.text;
    // The length goes both ways: the used length on entry, the length of the result on return.
    int length = slen(text);
    io_quotedstring(length, text, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(length, static_cast<int>(c.result.size()));
  }
}

// The first 4 characters, 'ab', are the whole quoted text; the "cd" behind them is ignored and
// does not survive in the result.
TEST(QuotedString, UsesTheGivenLength) {
  int status = st_good_value;
  std::string text = "'ab'cd";
  int length = 4;
  io_quotedstring(length, text, status);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(length, 2);
}

TEST(KeywordValue, Table) {
  struct Case {
    const char* name;
    const char* text;
    bool found;
    const char* keyword;
    int subscript1;
    int subscript2;
    const char* value;
  };
  // The first equals sign splits the line, so a bracket counts as a subscript only in front of it,
  // and later equals signs belong to the value. A blank value is allowed, but a line needs at
  // least three characters: "AB=" is taken and "A=" is not.
  const Case cases[] = {
      {"two subscripts", "SCALE(2, 3) = 1.5", true, "SCALE", 2, 3, "1.5"},
      {"one subscript", "  WIDTH (7)= 2 3", true, "WIDTH", 7, 0, "2 3"},
      {"no subscripts", "SCALE = 1.5", true, "SCALE", 0, 0, "1.5"},
      {"leading TAB", "\tKEY=v", true, "KEY", 0, 0, "v"},
      {"blank value", "AB=", true, "AB", 0, 0, ""},
      {"value keeps its blanks inside", "T = a = b ", true, "T", 0, 0, "a = b"},
      {"unclosed bracket", "SCALE(2 = 1", false, "", 0, 0, ""},
      {"too short", "A=", false, "", 0, 0, ""},
      {"no equals sign", "SCALE 1.5", false, "", 0, 0, ""},
      {"subscript no integer", "X(A)=1", false, "", 0, 0, ""},
      {"second subscript no integer", "X(1,B)=1", false, "", 0, 0, ""},
      {"empty subscript", "X()=1", false, "", 0, 0, ""},
      {"bracket after the equals sign", "X = F(1)", true, "X", 0, 0, "F(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    bool found = !c.found;
    std::string keyword;
    std::string value;
    // Starting from -9 shows that a subscript absent from the line is really stored as 0.
    int subscript1 = -9;
    int subscript2 = -9;
    io_parsekeywordvalue(c.text, found, keyword, subscript1, subscript2, value, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(found, c.found);
    if (!c.found) continue;
    EXPECT_EQ(keyword, c.keyword);
    EXPECT_EQ(subscript1, c.subscript1);
    EXPECT_EQ(subscript2, c.subscript2);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
