/*
 * Runs the interactive command that defines a variable on scripted answers, and checks both its
 * prompts and the variables it leaves. The child process that define starts sees the variables set
 * before the call, prints the status of each call and then the whole table, and all of this comes
 * back as one text to search. What the child defines stays in the child, so the tests look at the
 * printed table and not at their own. The fixture clears the table before and after each test.
 */
#include "services/define_variable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "services/io_state.h"
#include "services/status.h"
#include "tests/services/variable_helpers.h"
#include "tests/support/piped_stdin.h"

namespace {

// Runs the command `calls` times in a child whose command stream is the
// given input; then prints every variable as "[name|type|value]".
std::string define(const std::string& input, int calls = 1) {
  return with_piped_stdin(input, [calls] {
    io_dbdb.inmacro = true;
    io_dbdb.stdin_commands = true;
    for (int i = 0; i < calls; ++i) {
      int status = st_good_value;
      io_variable(status);
      std::printf("\n[status %s]\n", status == st_good_value ? "good" : "bad");
    }
    // Variables are asked for by number from 1 up, and a return code other than 0 marks the end of
    // the table. The printed order is thus the table's order, which the test of a changed type
    // relies on.
    for (int n = 1;; ++n) {
      int status = st_good_value;
      int count = 0;
      int rc = 0;
      std::string name;
      IoValue v;
      io_inq_varnum(n, count, rc, name, v, status);
      if (rc != 0) break;
      // Types other than 'i', 'l' and 'r' are printed from the text, which covers both 's' and
      // 'u'.
      const std::string value = v.type == 'i'   ? std::to_string(v.ivalue)
                                : v.type == 'l' ? (v.lvalue ? "T" : "F")
                                : v.type == 'r' ? std::to_string(v.rvalue)
                                                : v.text;
      std::printf("[%s|%c|%s]\n", name.c_str(), v.type, value.c_str());
    }
  });
}

bool has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

class DefineVariable : public ::testing::Test {
 protected:
  void SetUp() override { clear_variables(); }
  void TearDown() override { clear_variables(); }
};

TEST_F(DefineVariable, FirstUseOffersTheNameHashIn) {
  // The empty first line accepts the offered #IN. As the table is empty there is no earlier type
  // to report, hence no INFO line.
  const std::string out = define("\nint\n5\n");
  EXPECT_TRUE(has(out, "ENTER NAME OF VARIABLE [#IN]:"));
  EXPECT_TRUE(has(out, "ENTER DATA TYPE OF VARIABLE:"));
  EXPECT_TRUE(has(out, "ENTER INTEGER VALUE:"));
  EXPECT_FALSE(has(out, "INFO: Data type is:"));
  EXPECT_TRUE(has(out, "[#IN|i|5]"));
}

TEST_F(DefineVariable, ExistingVariableOffersItsTypeAndValue) {
  set_int("N", 5);
  // Two empty lines accept the offered name and type, so only the value changes, from 5 to 7.
  const std::string out = define("\n\n7\n");
  EXPECT_TRUE(has(out, "ENTER NAME OF VARIABLE [N]:"));
  EXPECT_TRUE(has(out, "INFO: Data type is: INTEGER VALUE\n"));
  EXPECT_TRUE(has(out, "ENTER DATA TYPE OF VARIABLE [INTEGER VALUE]:"));
  EXPECT_TRUE(has(out, "ENTER INTEGER VALUE [5]:"));
  EXPECT_TRUE(has(out, "[N|i|7]"));
}

TEST_F(DefineVariable, ChangeOfTypeDefinesTheVariableAnew) {
  set_int("N", 5);
  set_int("M", 1);
  const std::string out = define("N\nREAL VALUE\n2.5\n");
  EXPECT_TRUE(has(out, "WARNING: Data type has been changed !"));
  EXPECT_TRUE(has(out, "ENTER FLOATING POINT VALUE"));
  EXPECT_TRUE(has(out, "[M|i|1]\n[N|r|2.500000]"));  // now the last in the table
}

TEST_F(DefineVariable, SynonymCountsAsAChange) {
  set_text("S", "abc");
  // The answer differs from the type's displayed name, CHARACTER STRING VALUE, and that is enough
  // for the warning, although the variable is of type 's' before and after.
  const std::string out = define("S\nSTRING VALUE\nxyz\n");
  EXPECT_TRUE(has(out, "INFO: Data type is: CHARACTER STRING VALUE"));
  EXPECT_TRUE(has(out, "WARNING: Data type has been changed !"));
  EXPECT_TRUE(has(out, "[S|s|xyz]"));
}

TEST_F(DefineVariable, SymbolBecomesAString) {
  set_text("U", "12", 'u');
  // The empty second line accepts the offered string type. This still counts as a change, since
  // the variable was of type 'u' and becomes 's'.
  const std::string out = define("U\n\nabc\n");
  EXPECT_TRUE(has(out, "INFO: Data type is: CHARACTER STRING VALUE"));
  EXPECT_TRUE(has(out, "WARNING: Data type has been changed !"));
  EXPECT_TRUE(has(out, "[U|s|abc]"));
  EXPECT_FALSE(has(out, "insufficient space"));
}

TEST_F(DefineVariable, LogicalAndTextValues) {
  // Two calls with three answers each: name, type and value. YES is taken as true and printed as
  // T.
  const std::string out = define("FLAG\nbool\nYES\nT\nchar\nSome Text\n", 2);
  EXPECT_TRUE(has(out, "ENTER LOGICAL (BOOLEAN) VALUE"));
  EXPECT_TRUE(has(out, "ENTER CHARACTER STRING"));
  EXPECT_TRUE(has(out, "[FLAG|l|T]"));
  EXPECT_TRUE(has(out, "[T|s|Some Text]"));
}

TEST_F(DefineVariable, SuccessiveCallsOfferTheVariablesInTurn) {
  set_int("A", 1);
  set_int("B", 2);
  set_int("C", 3);
  // Four calls read three lines each, so 4 + 8 = 12 empty lines accept each offered name, type and
  // value.
  const std::string out = define(std::string(4, '\n') + std::string(4 * 2, '\n'), 4);
  const std::size_t a = out.find("ENTER NAME OF VARIABLE [A]:");
  const std::size_t b = out.find("ENTER NAME OF VARIABLE [B]:");
  const std::size_t c = out.find("ENTER NAME OF VARIABLE [C]:");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // The search starts at the prompt for C, since one from the beginning would find the first
  // prompt for A again.
  EXPECT_NE(out.find("ENTER NAME OF VARIABLE [A]:", c), std::string::npos);  // wraps round
}

TEST_F(DefineVariable, EscapeLeavesTheVariableAsItWas) {
  set_int("N", 5);
  // The literal holds two backslashes, given as the answer to the type prompt. The command ends
  // with a bad status before anything is stored.
  const std::string out = define("N\n\\\\\n");
  EXPECT_TRUE(has(out, "[status bad]"));
  EXPECT_TRUE(has(out, "[N|i|5]"));
}

}  // namespace
