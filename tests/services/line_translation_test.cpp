/*
 * Checks what io_translate makes of a typed answer: a variable's value, the text itself, or
 * nothing when the answer was an assignment. The Translation tests call it through translate()
 * against a variable table that the fixture empties and refills around each test. The continuation
 * tests need further lines from standard input, so translate_with_input() pipes them in and the
 * checks search the text it prints. rc tells the outcomes apart, while the status tells whether an
 * answer is left for the caller.
 */
#include "services/line_translation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/io_state.h"
#include "services/status.h"
#include "tests/services/variable_helpers.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

struct Translated {
  std::string line;
  // No case expects -1 in length or rc, so a call that leaves either of them untouched fails the
  // comparison.
  int length = -1;
  int rc = -1;
  int status = 0;
  std::vector<std::string> lines;  // what it wrote
};

Translated translate(const std::string& answer, int capacity = 256) {
  Translated t;
  t.lines = capture_stdout_lines([&] {
    t.status = st_good_value;
    t.line = answer;
    io_translate(t.length, t.line, t.rc, capacity, t.status);
  });
  return t;
}

class Translation : public ::testing::Test {
 protected:
  // X, S, R and L give one variable of each kind: integer, text, real and logical. Other tests
  // rely on there being exactly four and on X being 12.
  void SetUp() override {
    clear_variables();
    set_int("X", 12);
    set_text("S", "abc def");
    set_var("R", 'r', 0, false, 2.5f);
    set_var("L", 'l', 0, true);
  }
  void TearDown() override { clear_variables(); }
};

// An answer given on, with the text it becomes; the status stays good.
struct PassCase {
  const char* name;
  std::string answer;
  std::string line;
  int rc;
};

// rc is 0 when the answer named a variable and was replaced, 1 when it is passed on as text, and 2
// when an assignment sign lacks its name or its value. The name must be the whole answer once
// blanks and a comment are gone: "X" becomes 12, but "X 3" stays. Quotes are stripped only when
// the answer starts with one, so a blank before 'abc' keeps them.
TEST_F(Translation, AnswersThatAreNoAssignment) {
  const PassCase cases[] = {
      {"integer variable", "X", "12", 0},
      {"text variable", "S", "abc def", 0},
      {"logical variable", "L", ".TRUE.", 0},
      {"real variable", "R", "2.500000", 0},
      {"name and blanks before it", "  X", "12", 0},
      {"not exactly a name", "X 3", "X 3", 1},
      {"a plain word", "hello", "hello", 1},
      {"quoted text", "'it''s'", "it's", 1},
      {"quoted text with a blank before it", " 'abc'", " 'abc'", 1},
      {"comment removed", "hello ! a comment", "hello", 1},
      {"comment removed before a name", "X! a comment", "12", 0},
      {"only a comment", "! nothing but a comment", "", 1},
      {"exclamation mark inside quotes", "'a!b'", "a!b", 1},
      {"equality is no assignment", "X==3", "X==3", 1},
      {"less or equal is no assignment", "X<=3", "X<=3", 1},
      {"greater or equal is no assignment", "X>=3", "X>=3", 1},
      {"not equal is no assignment", "X/=3", "X/=3", 1},
      {"sign in quotes is no assignment", "'A=B'", "A=B", 1},
      {"sign first", "=3", "=3", 2},
      {"sign last", "A=", "A=", 2},
      {"no name before the sign", " =3", " =3", 2},
      {"empty answer", "", "", 1},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Translated t = translate(c.answer);
    EXPECT_EQ(t.status, st_good_value);
    EXPECT_EQ(t.line, c.line);
    EXPECT_EQ(t.length, static_cast<int>(c.line.size()));
    EXPECT_EQ(t.rc, c.rc);
  }
  EXPECT_EQ(var_count(), 4);  // none of them defined a variable
}

struct AssignCase {
  const char* name;
  std::string answer;
  std::string variable;
  char type;
  std::string value;  // integers in decimal, texts as held
};

TEST_F(Translation, AssignmentsDefineVariablesAndAnswerNothing) {
  // The rows share one variable table and run in order. E=X*2+1 gives 12*2+1 = 25 only because the
  // row that sets X to 13 comes last.
  const AssignCase cases[] = {
      {"plain", "A=3", "A", 'i', "3"},
      {"blanks around the sign", "B = 3", "B", 'i', "3"},
      {"with a comment", "C = 3 ! set C", "C", 'i', "3"},
      {"expression with blanks", "D = 1 + 2 * 3", "D", 'i', "7"},
      {"from a variable", "E=X*2+1", "E", 'i', "25"},
      {"usual arithmetic", "F=-2-3", "F", 'i', "-5"},
      {"text with blanks kept inside quotes", "G = 'a b' // 'c'", "G", 's', "a bc"},
      {"doubled quote reaches the evaluator as typed", "H='it''s'", "H", 's', "it''s"},
      {"name with a blank inside", "long name = 1", "long name", 'i', "1"},
      {"existing variable changed", "X = 13", "X", 'i', "13"},
  };
  for (const AssignCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Translated t = translate(c.answer);
    EXPECT_EQ(t.status, st_noanswer_value);
    EXPECT_EQ(t.rc, 0);
    const VarValue v = inq_var(c.variable);
    EXPECT_EQ(v.retstat, 0);
    EXPECT_EQ(v.type, c.type);
    EXPECT_EQ(c.type == 'i' ? std::to_string(v.ivalue) : v.text, c.value);
  }
}

// A refused assignment keeps the status good and the line as typed, so the caller still has an
// answer to handle; only rc shows the refusal. X is an integer, so 2.5 gives rc 3 and X stays 12.
TEST_F(Translation, RefusedAssignmentsLeaveTheAnswer) {
  Translated t = translate("X = 2.5");
  EXPECT_EQ(t.status, st_good_value);
  EXPECT_EQ(t.rc, 3);
  EXPECT_EQ(t.line, "X = 2.5");
  ASSERT_EQ(t.lines.size(), 1u);
  EXPECT_EQ(t.lines[0], "WARNING: Attempt to change data type or variable");
  EXPECT_EQ(inq_var("X").ivalue, 12);

  t = translate("Y = NOTDEFINED");
  EXPECT_EQ(t.status, st_good_value);
  EXPECT_EQ(t.rc, 4);
  EXPECT_EQ(t.line, "Y = NOTDEFINED");
  // A retstat of 1 means the name is not in the table: a failed expression must not leave Y
  // behind.
  EXPECT_EQ(inq_var("Y").retstat, 1);

  t = translate("Y = 7/0");
  EXPECT_EQ(t.rc, 2);
  EXPECT_EQ(inq_var("Y").retstat, 1);
}

// Both assignments to the 40 character name must reach the same entry: the count goes from the
// fixture's 4 to 5, not 6, and the later value 2 is read back.
TEST_F(Translation, LongNamesNameOneVariable) {
  const std::string name(40, 'n');
  EXPECT_EQ(translate(name + "=1").status, st_noanswer_value);
  EXPECT_EQ(translate(name + "=2").status, st_noanswer_value);
  EXPECT_EQ(var_count(), 5);
  EXPECT_EQ(translate(name).line, "2");
}

TEST_F(Translation, ResultIsCutToTheCapacity) {
  set_text("LONG", std::string(200, 'x'));
  const Translated t = translate("LONG", 132);
  EXPECT_EQ(t.line, std::string(132, 'x'));
  EXPECT_EQ(t.length, 132);
}

// Continuation lines come from standard input as the command stream.
std::string translate_with_input(const std::string& answer, const std::string& input) {
  return with_piped_stdin(input, [&] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    io_dbdb.new_line = true;
    int status = st_good_value;
    int length = 0;
    int rc = 0;
    std::string line = answer;
    io_translate(length, line, rc, 2000, status);
    std::printf("\n[%s|%d|%s]\n", line.c_str(), length,
                status == st_noanswer_value ? "noanswer"
                : status == st_good_value   ? "good"
                                            : "bad");
    IoValue a;
    int inquiry = st_good_value;
    io_inq_variable("A", rc, a, inquiry);
    // Printed only when A exists, so a test can prove by its absence that nothing was assigned.
    if (rc == 0) std::printf("[A=%d]\n", a.ivalue);
  });
}

TEST(TranslationContinuation, LinesEndingInAmpersandAreJoined) {
  // The "&" is dropped and the lines are joined with one blank. The blank typed before the "&"
  // stays as well, so two blanks stand before "cd" and the length is 6.
  EXPECT_NE(translate_with_input("ab &", "cd\n").find("[ab  cd|6|good]"), std::string::npos);
  const std::string assigned = translate_with_input("A = 1 + &", "2 * 3\n");
  EXPECT_NE(assigned.find("Continuation:2 * 3"), std::string::npos);
  EXPECT_NE(assigned.find("|noanswer]"), std::string::npos);
  EXPECT_NE(assigned.find("[A=7]"), std::string::npos);
  // A continuation line of only a comment is skipped and the next one read.
  EXPECT_NE(translate_with_input("x&", "! just a comment\ny\n").find("[x y|3|good]"),
            std::string::npos);
  // A comment ends a line before its "&" is looked for.
  EXPECT_NE(translate_with_input("x ! & not a continuation", "y\n").find("[x|1|good]"),
            std::string::npos);
}

TEST(TranslationContinuation, AtMostTwentyLines) {
  std::string input;
  // The answer itself counts as the first line, so only 19 of these 25 are joined to it: 20
  // letters and 19 blanks, 39 characters.
  for (int i = 0; i < 25; ++i) input += "a&\n";
  const std::string out = translate_with_input("a&", input);
  std::string joined = "a";
  for (int i = 1; i < 20; ++i) joined += " a";
  EXPECT_NE(out.find("WARNING: A statement has at most 20 lines; the last \"&\" is ignored"),
            std::string::npos);
  EXPECT_NE(out.find("[" + joined + "|" + std::to_string(joined.size()) + "|good]"),
            std::string::npos);
}

TEST(TranslationContinuation, EndOfInputEndsTheStatement) {
  // Input ends while the statement still waits for its next line. The status must then be neither
  // good nor noanswer, and A must stay undefined.
  const std::string out = translate_with_input("A = 1 + &", "");
  EXPECT_NE(out.find("|bad]"), std::string::npos);
  EXPECT_EQ(out.find("[A="), std::string::npos);
}

}  // namespace
