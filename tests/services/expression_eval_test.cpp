/*
 * Feeds expressions as text to io_evaluate and compares the return code, the type letter, the
 * value and the lines written to standard output. evaluate() makes the call under output capture
 * and turns the typed results into one string, so that a table row can state any value as text.
 * The variables an expression may name live in state shared by the process, which the fixture
 * clears and fills before a test and clears again after it. Rows that must succeed go through
 * check(), which also demands silence; rows that must be refused are compared on the return code
 * and the first lines written.
 */
#include "services/expression_eval.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "services/status.h"
#include "tests/services/variable_helpers.h"
#include "tests/support/capture.h"

namespace {

// The outcome of one evaluation: return code, type letter and the value as
// text (integers in decimal, reals in %.7g, logicals T or F, texts as held).
struct Outcome {
  // Starts at a code that no table row expects, so a call that leaves rc alone shows up as a
  // mismatch.
  int rc = -1;
  char type = ' ';
  std::string value;
  std::vector<std::string> lines;  // what it wrote
};

// Runs one expression from a good status. The value is filled only when rc is io_eval_done, so
// after a refusal only rc and lines are worth comparing.
Outcome evaluate(const std::string& expression) {
  Outcome o;
  o.lines = capture_stdout_lines([&] {
    int status = st_good_value;
    // A separate copy is passed, so the failure messages below still print the expression as the
    // test gave it, whatever the call does to its argument.
    std::string text = expression;
    int length = static_cast<int>(text.size());
    int ivalue = 0;
    bool lvalue = false;
    float rvalue = 0.0f;
    // No string has a negative size, so a call that returns a text without setting its length
    // fails the comparison made for types 's' and 'u'.
    int text_length = -1;
    std::string text_value;
    io_evaluate(length, text, o.rc, o.type, ivalue, lvalue, rvalue, text_length, text_value,
                status);
    // A refused expression must leave the status good too: faults in the expression are told
    // through rc and the written lines, not through status.
    EXPECT_EQ(status, st_good_value) << expression;
    // Leaves the lambda only. evaluate() still returns the outcome, with the captured lines and an
    // empty value.
    if (o.rc != io_eval_done) return;
    char buffer[64];
    switch (o.type) {
      case 'i': o.value = std::to_string(ivalue); break;
      case 'l': o.value = lvalue ? "T" : "F"; break;
      case 'r':
        // Seven significant digits are about what a float holds, so 2D-1 prints as 0.2 and not as
        // the digits of its nearest binary value. A whole real prints without a point: SQRT(16)
        // gives "4", and the type letter alone tells it from an integer.
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(rvalue));
        o.value = buffer;
        break;
      case 's':
      case 'u':
        // The length reported apart from the text must agree with the text itself, trailing blanks
        // included: S(2:5) yields "BC  " with length 4.
        EXPECT_EQ(static_cast<int>(text_value.size()), text_length) << expression;
        o.value = text_value;
        break;
      // Any other letter, such as the '*' of a variable that lost its text, leaves the value
      // empty.
      default: break;
    }
  });
  return o;
}

// A row for an expression that must succeed. The type is compared as well as the text, since 6*4/8
// and 6.0*4/8 both print "3" but are 'i' and 'r'.
struct ValueCase {
  const char* name;
  const char* expression;
  char type;
  const char* value;
};

class Evaluator : public ::testing::Test {
 protected:
  // Clearing first keeps variables left by an earlier test from changing what a name means here.
  void SetUp() override {
    clear_variables();
    set_int("N", 5);
    set_text("S", "ABC");
    // Type 'u' marks a symbol whose text is read according to its use: U12+1 gives the integer 13
    // and U25+1 the real 3.5, while U12 alone stays a 'u' with the text "12".
    set_text("U12", "12", 'u');
    set_text("U25", "2.5", 'u');
    // Neither a number nor a logical, so that using it in arithmetic has to be refused.
    set_text("UABC", "ABC", 'u');
    set_text("UT", "true", 'u');
    // Paired with UT above: "true" is accepted as a logical operand, "YES" is not.
    set_text("UYES", "YES", 'u');
    // With U12 this tells text order from number order: "12" sorts before "7", although 12 is the
    // larger number.
    set_text("U7", "7", 'u');
    set_var("A", 'l', 0, true);
    set_var("B", 'l', 0, false);
    set_var("X", 'r', 0, false, 1.5f);
  }
  void TearDown() override { clear_variables(); }

  // Uses only EXPECT checks, so a failing row is reported and the remaining rows of the table
  // still run.
  static void check(const ValueCase& c) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.expression);
    const Outcome o = evaluate(c.expression);
    EXPECT_EQ(o.rc, io_eval_done);
    EXPECT_EQ(o.type, c.type);
    EXPECT_EQ(o.value, c.value);
    // A valid expression must write nothing; on failure the first unexpected line is shown.
    EXPECT_TRUE(o.lines.empty()) << (o.lines.empty() ? "" : o.lines.front());
  }
};

// The rows fix precedence, grouping and the integer edge cases. Powers group from the right, so
// 2^3^2 is 2^9 = 512, but a leading minus binds first, so -2^2 is (-2)^2 = 4. 6*4/8 must run left
// to right: 24/8 is 3, whereas 4/8 taken first would truncate to 0. Integer 2^-1 truncates 1/2 to
// 0. A sum past the 32-bit range wraps without a warning, unlike a power or a division, which are
// refused in the fault table further down.
TEST_F(Evaluator, ArithmeticBindsAsUsual) {
  const ValueCase cases[] = {
      {"product before sum", "2+3*4", 'i', "14"},
      {"brackets first", "(2+3)*4", 'i', "20"},
      {"minus left to right", "2-3-4", 'i', "-5"},
      {"power right to left", "2^3^2", 'i', "512"},
      {"power written **", "2**3", 'i', "8"},
      {"* and / left to right", "6*4/8", 'i', "3"},
      {"real times integer then divided", "6.0*4/8", 'r', "3"},
      {"/ then *", "8/4*2", 'i', "4"},
      {"leading minus on the first operand", "-2-3", 'i', "-5"},
      {"leading minus then plus", "-2+3", 'i', "1"},
      {"unary minus binds tighter than power", "-2^2", 'i', "4"},
      {"minus after an operator", "2*-3", 'i', "-6"},
      {"minus after an operator, then minus", "2*-3-4", 'i', "-10"},
      {"power before minus", "2-3^2", 'i', "-7"},
      {"power before product", "2*3^2", 'i', "18"},
      {"double minus", "2--3", 'i', "5"},
      {"integer division truncates", "7/2", 'i', "3"},
      {"negative division truncates toward zero", "-7/2", 'i', "-3"},
      {"real division", "7.0/2", 'r', "3.5"},
      {"integer negative power", "2^-1", 'i', "0"},
      {"real negative power", "2.0^-1", 'r', "0.5"},
      {"zero to a negative power", "0^-1", 'i', "2147483647"},
      {"minus one to an odd power", "(-1)^7", 'i', "-1"},
      {"smallest integer as a power", "(-2)^31", 'i', "-2147483648"},
      {"sum wraps at 32 bits", "2147483647+1", 'i', "-2147483648"},
      {"integer to a real power", "4^0.5", 'r', "2"},
      {"real to an integer power", "1.5^2", 'r', "2.25"},
      {"exponent with minus", "1.5E-3", 'r', "0.0015"},
      {"D exponent", "2D-1", 'r', "0.2"},
      {"real divided by zero", "1.0/0.0", 'r', "inf"},
      {"integer variable", "N*2+1", 'i', "11"},
      {"real variable", "X*2", 'r', "3"},
      {"symbol read as integer", "U12+1", 'i', "13"},
      {"symbol read as real", "U25+1", 'r', "3.5"},
      {"symbol negated", "-U12", 'i', "-12"},
  };
  for (const ValueCase& c : cases) check(c);
}

// Points that are easy to break when changing the scanner: in 1.LT.2 the dot belongs to the
// operator and not to a real "1.", a doubled quote stays doubled in the held text, and a single =
// compares just as == does. S(2:5) reaches past the three characters of S, and the places beyond
// them read as blanks. Two symbols compare as texts, but a symbol against an integer compares as a
// number.
TEST_F(Evaluator, TextsRelationsAndLogic) {
  const ValueCase cases[] = {
      {"concatenation", "'ABC'//'DEF'", 's', "ABCDEF"},
      {"concatenation with a variable", "S//'D'", 's', "ABCD"},
      {"substring", "'ABCDEF'(2:4)", 's', "BCD"},
      {"substring beyond the value", "S(2:5)", 's', "BC  "},
      {"empty substring", "'ABC'(3:2)", 's', ""},
      {"doubled quote kept as typed", "'IT''S'", 's', "IT''S"},
      {"operators inside quotes are text", "'A**B'", 's', "A**B"},
      {"a lone symbol keeps its type", "U12", 'u', "12"},
      {"blank padding in comparison", "'ABC'=='ABC '", 'l', "T"},
      {"text order", "'ABC'.LT.'ABD'", 'l', "T"},
      {"logicals equal", ".TRUE..EQ..TRUE.", 'l', "T"},
      {"not of a relation", ".NOT.(1.LT.2)", 'l', "F"},
      {"dotted words in lower case", "A.and.B", 'l', "F"},
      {"or", "A.OR.B", 'l', "T"},
      {"equivalent", "A.EQV.B", 'l', "F"},
      {"not equivalent", ".TRUE..NEQV..FALSE.", 'l', "T"},
      {"symbol true", "UT.AND..TRUE.", 'l', "T"},
      {"relations and logic", "1.LT.2.AND.3.GT.2", 'l', "T"},
      {"arithmetic before relation", "1+1==2", 'l', "T"},
      {">=", "2>=2", 'l', "T"},
      {"/=", "2/=3", 'l', "T"},
      {"!=", "2!=2", 'l', "F"},
      {"<=", "3<=2", 'l', "F"},
      {"real against integer", "X>1", 'l', "T"},
      {"symbol against integer", "U12=12", 'l', "T"},
      {"symbol against symbol as texts", "U12<U7", 'l', "T"},
  };
  for (const ValueCase& c : cases) check(c);
}

// Result types follow the function and its operands: SQRT widens an integer to real, while ABS
// keeps the kind it is given. CHAR(321) is "A" because 321 - 256 = 65. MOD takes the sign of its
// first operand: -7 - (-3)*2 = -1. With three operands MAX accepts a mixture and gives a real,
// whereas MAX(1,2.5) with two is refused in the fault table. SIGN treats -0.0 as not negative, so
// the result is +3.
TEST_F(Evaluator, BuiltInFunctions) {
  const ValueCase cases[] = {
      {"SQRT widens an integer", "SQRT(16)", 'r', "4"},
      {"lower-case name", "sqrt(16)", 'r', "4"},
      {"ABS integer", "ABS(-3)", 'i', "3"},
      {"ABS real", "ABS(-2.5)", 'r', "2.5"},
      {"INT truncates", "INT(-2.7)", 'i', "-2"},
      {"NINT half away from zero, negative", "NINT(-2.5)", 'i', "-3"},
      {"NINT half away from zero", "NINT(2.5)", 'i', "3"},
      {"AINT", "AINT(-2.7)", 'r', "-2"},
      {"ANINT", "ANINT(2.5)", 'r', "3"},
      {"INT of a symbol", "INT(U7)", 'i', "7"},
      {"REAL of a symbol", "REAL(U7)", 'r', "7"},
      {"REAL of a real symbol", "REAL(U25)", 'r', "2.5"},
      {"LOG10", "LOG10(1000.0)", 'r', "3"},
      {"LOG of zero", "LOG(0.0)", 'r', "-inf"},
      {"EXP", "EXP(0)", 'r', "1"},
      {"CHAR", "CHAR(65)", 's', "A"},
      {"CHAR keeps the low 8 bits", "CHAR(321)", 's', "A"},
      {"ICHAR", "ICHAR('A')", 'i', "65"},
      {"LEN", "LEN('AB  ')", 'i', "4"},
      {"LEN_TRIM", "LEN_TRIM('AB  ')", 'i', "2"},
      {"INDEX found", "INDEX('ABCABC','CA')", 'i', "3"},
      {"INDEX absent", "INDEX('ABC','X')", 'i', "0"},
      {"LGT", "LGT('B','A')", 'l', "T"},
      {"LLE", "LLE('B','A')", 'l', "F"},
      {"MAX of two", "MAX(1,2)", 'i', "2"},
      {"MAX of three with a real", "MAX(1,2,2.5)", 'r', "2.5"},
      {"MIN of three", "MIN(3,1,2)", 'i', "1"},
      {"MIN of four", "MIN(3,1,2,0)", 'i', "0"},
      {"MOD negative", "MOD(-7,2)", 'i', "-1"},
      {"MOD real", "MOD(7.5,2.0)", 'r', "1.5"},
      {"MOD of the smallest integer by -1", "MOD(-2147483647-1,-1)", 'i', "0"},
      {"DIM integer", "DIM(2,5)", 'i', "0"},
      {"DIM real", "DIM(5.0,2.0)", 'r', "3"},
      {"SIGN integer", "SIGN(3,-1)", 'i', "-3"},
      {"SIGN with minus zero", "SIGN(-3.0,-0.0)", 'r', "3"},
      {"ATAN2", "ATAN2(1.0,0.0)", 'r', "1.570796"},
      {"nested", "SQRT(ABS(-4))", 'r', "2"},
      {"nested inside many", "MAX(1,MIN(5,3),2)", 'i', "3"},
      {"function in arithmetic", "2*ABS(-3)+1", 'i', "7"},
  };
  for (const ValueCase& c : cases) check(c);
}

// When a longer text cannot be stored, the variable stays defined but has no text left. Evaluating
// it still counts as done, so a caller has to look at the type letter '*' before using the value.
TEST_F(Evaluator, LostStringVariableHasOnlyItsType) {
  set_text("BIG", std::string(3000, 'a'));
  set_text("LOST", std::string(1000, 'b'));
  // Code 2 is the refusal this test depends on. Without it LOST would still hold a text and the
  // checks below would mean nothing, hence the ASSERT.
  ASSERT_EQ(set_text("LOST", std::string(2500, 'b')), 2);
  const Outcome o = evaluate("LOST");
  EXPECT_EQ(o.rc, io_eval_done);
  EXPECT_EQ(o.type, '*');
}

// Lines are compared as the terminal shows them, without trailing blanks.
struct FaultCase {
  const char* name;
  // A std::string and not a literal, because the table-limit rows build their expressions at run
  // time.
  std::string expression;
  // In the tables below, 4 goes with a token that could not be converted to a value, and 2 with
  // every other refusal.
  int rc;
  std::vector<std::string> lines;  // the first lines written
};

// Each row pins both the code and the wording. An undefined name is tried as a number, and an E in
// it makes that a real: ABC fails as an integer, SPEED and TRUE as reals. Real division by zero is
// no fault, so INT(1.0/0.0) is refused only when INT meets the infinity. 2^31 is 2147483648, one
// above the largest integer, while (-2)^31 just fits and is accepted in the arithmetic table.
TEST_F(Evaluator, FaultsAreReportedAndRefused) {
  const FaultCase cases[] = {
      {"integer division by zero",
       "7/0",
       2,
       {"WARNING:", "Integer division by zero", "         Operand type is INTEGER",
        "         Operand value =              0"}},
      {"integer MOD by zero", "MOD(7,0)", 2, {"WARNING:", "Integer MOD by zero"}},
      {"smallest integer divided by -1",
       "(-2147483647-1)/(-1)",
       2,
       {"WARNING:", "Integer division result out of INTEGER range"}},
      {"integer power overflow",
       "2^31",
       2,
       {"WARNING:", "Integer power result out of INTEGER range"}},
      {"large integer power", "3^40", 2, {"WARNING:", "Integer power result out of INTEGER range"}},
      {"INT beyond the range", "INT(3.0E9)", 2, {"WARNING:", "Operand out of INTEGER range"}},
      {"NINT beyond the range", "NINT(-3.0E9)", 2, {"WARNING:", "Operand out of INTEGER range"}},
      {"INT of an infinity", "INT(1.0/0.0)", 2, {"WARNING:", "Operand out of INTEGER range"}},
      {"missing operator", "3(4)", 2, {"WARNING: Syntax error: Missing operator"}},
      {"open bracket", "(1+2", 2, {"WARNING: Could not fully process statement"}},
      {"dangling operator", "1+", 2, {"WARNING: Could not fully process statement"}},
      {"no unary plus", "+5", 2, {"WARNING: Could not fully process statement"}},
      {"no unary plus after an operator",
       "2*+3",
       2,
       {"WARNING: Could not fully process statement"}},
      {"operator alone", "-", 2, {"WARNING: Could not fully process statement"}},
      {"nothing", "", 2, {"WARNING: Could not fully process statement"}},
      {"undefined name",
       "ABC",
       4,
       {"WARNING: Problem converting token to an integer value:", "ABC"}},
      {"undefined name with an E",
       "SPEED",
       4,
       {"WARNING: Problem converting token to a real value:", "SPEED"}},
      {"unclosed quote",
       "'abc",
       4,
       {"WARNING: Problem converting token to a string value:", "'abc"}},
      {"TRUE without dots",
       "TRUE",
       4,
       {"WARNING: Problem converting token to a real value:", "TRUE"}},
      {"not of an integer",
       ".NOT.1",
       2,
       {"WARNING:", "Operand not a LOGICAL", "         Operand type is INTEGER",
        "         Operand value =              1"}},
      {"not of a real",
       ".NOT.1.5",
       2,
       {"WARNING:", "Operand not a LOGICAL", "         Operand type is REAL",
        "         Operand value =  1.5000000E+00"}},
      {"symbol YES is no logical",
       "UYES.AND.A",
       2,
       {"WARNING:", "Operand not a LOGICAL", "         Operand type is UNKNOWN",
        "         Operand value =", "YES"}},
      {"order of logicals",
       ".TRUE..GT..FALSE.",
       2,
       {"WARNING: Relational comparison not allowed on LOGICAL variables"}},
      {"integer against logical",
       "1.EQ..TRUE.",
       2,
       {"WARNING: Incompatible operand types for relational comparison"}},
      {"symbol that is no number",
       "UABC+1",
       2,
       {"WARNING:", "Operand not convertible to INTEGER nor REAL",
        "         Operand type is UNKNOWN", "         Operand value =", "ABC"}},
      {"concatenation of a number",
       "'A'//1",
       2,
       {"WARNING:", "Operand not a CHARACTER string", "         Operand type is INTEGER",
        "         Operand value =              1",
        "         Problem with character string concatenation (//)"}},
      {"substring of a number", "N(1:2)", 2, {"WARNING:", "Operand not a character string"}},
      {"substring starting at 0",
       "'ABC'(0:2)",
       2,
       {"WARNING: Character sub-string limits outside 1 to 256"}},
      {"substring ending beyond 256",
       "'ABC'(1:257)",
       2,
       {"WARNING: Character sub-string limits outside 1 to 256"}},
      {"substring limit not an integer",
       "'ABC'(1.5:2)",
       2,
       {"WARNING:", "Operand not an INTEGER", "         Operand type is REAL",
        "         Operand value =  1.5000000E+00", "         Character sub-string problem"}},
      {"one-argument function with two", "SIN(1,2)", 2, {"ERROR: Unknown function"}},
      {"two-argument function with one", "MOD(5)", 2, {"ERROR: Unknown function"}},
      {"multi-operand function unknown",
       "ATAN2(1,2,3)",
       2,
       {"WARNING: Unknown multi-operand function:", "ATAN2"}},
      {"differing kinds", "MAX(1,2.5)", 2, {"WARNING: Differing data type for MAX function"}},
      {"differing kinds in SIGN",
       "SIGN(1,2.5)",
       2,
       {"WARNING: Differing data type for SIGN function"}},
      {"ICHAR of a number",
       "ICHAR(1)",
       2,
       {"WARNING:", "Operand not convertible to CHARACTER string",
        "         Operand type is INTEGER", "         Operand value =              1",
        "         Problem with ICHAR function operand"}},
      {"INDEX of a number", "INDEX('A',1)", 2, {"WARNING:", "Operand not a CHARACTER string"}},
      {"multi-operand with a symbol real among integers",
       "MAX(1,2,U25)",
       2,
       {"WARNING:", "Operand not an INTEGER", "         Operand type is UNKNOWN",
        "         Operand value =", "2.5",
        "         Problem with multi-operand function operand: MAX"}},
      {"multi-operand without its closing bracket",
       "MAX(1,2,3",
       2,
       {"WARNING: Could not fully process statement"}},
      {"multi-operand with an empty argument",
       "MAX(1,2,3,,4)",
       2,
       {"WARNING: Could not fully process statement"}},
  };
  for (const FaultCase& c : cases) {
    // The inner brackets are needed: they form a std::string first, since two plain character
    // pointers cannot be added.
    SCOPED_TRACE(c.name + (": " + c.expression));
    const Outcome o = evaluate(c.expression);
    EXPECT_EQ(o.rc, c.rc);
    // Guards the indexing in the loop below. More lines than the row lists are allowed; fewer end
    // the whole test, so later rows are then not run.
    ASSERT_GE(o.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(o.lines[i], c.lines[i]);
  }
}

// Joins copies of a part with the joint between them and none at the ends: "1", 3 and "+" give
// "1+1+1". Zero times gives an empty string.
std::string repeated(const std::string& part, int times, const std::string& joint) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i == 0 ? "" : joint) + part;
  return text;
}

// Each row goes one past a limit, and the message tells which limit was met. The long row is 1999
// blanks plus "+1", 2001 characters; a unary plus is refused anyway, so only the wording proves
// that the length was checked. The result of CHAR takes a text place as well: 20 quoted texts
// leave no room for it.
TEST_F(Evaluator, TablesAreGuarded) {
  const FaultCase cases[] = {
      {"101 operands",
       repeated("1", 101, "+"),
       2,
       {"WARNING: Too many operands in the expression (at most 100)"}},
      {"21 texts",
       repeated("'a'", 21, "//"),
       2,
       {"WARNING: Too many character strings in the expression (at most 20)"}},
      {"101 function references",
       repeated("ABS(1)", 101, "+"),
       2,
       {"WARNING: Too many function references in the expression (at most 100)"}},
      {"2001 characters",
       (std::string(1999, ' ') + "+1"),
       2,
       {"WARNING: Expression too long (at most 2000 characters)"}},
      {"CHAR needing a 21st text",
       (repeated("'a'", 20, "//") + "//CHAR(65)"),
       2,
       {"WARNING: Too many character strings in the expression (at most 20)"}},
  };
  for (const FaultCase& c : cases) {
    // Only the name is traced here, as the expressions can run to 2001 characters.
    SCOPED_TRACE(c.name);
    const Outcome o = evaluate(c.expression);
    EXPECT_EQ(o.rc, c.rc);
    ASSERT_GE(o.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(o.lines[i], c.lines[i]);
  }
  // At the limits themselves the expressions work.
  EXPECT_EQ(evaluate(repeated("1", 100, "+")).value, "100");
  EXPECT_EQ(evaluate(repeated("'a'", 20, "//")).value, std::string(20, 'a'));
  // This one sits at two limits at once, with 100 operands and 100 function references.
  EXPECT_EQ(evaluate(repeated("ABS(1)", 100, "+")).value, "100");
}

// A text value is cut at 256 characters without a fault. Joining 200 and 100 characters keeps all
// of the first and 256 - 200 = 56 of the second.
TEST_F(Evaluator, TextValuesKeepAt256Characters) {
  const std::string a(200, 'a');
  const std::string b(100, 'b');
  const Outcome joined = evaluate("'" + a + "'//'" + b + "'");
  EXPECT_EQ(joined.value, a + std::string(56, 'b'));
  set_text("LONG", std::string(300, 'x'));
  EXPECT_EQ(evaluate("LEN(LONG)").value, "256");
  // 256 is the highest sub-string limit accepted, 257 being refused in the fault table. Both ends
  // count, so 250 to 256 is 7 characters.
  EXPECT_EQ(evaluate("LONG(250:256)").value, std::string(7, 'x'));
}

// Calls io_evaluate directly, because evaluate() starts from a good status each time.
TEST_F(Evaluator, BadStatusDoesNothing) {
  int status = st_mod_io + 5;
  std::string text = "1+1";
  int length = 3;
  int rc = -1;
  char type = '?';
  int ivalue = 0;
  bool lvalue = false;
  float rvalue = 0.0f;
  int text_length = 0;
  std::string value;
  io_evaluate(length, text, rc, type, ivalue, lvalue, rvalue, text_length, value, status);
  // rc and the text still hold what they were given, which shows that the call returned before
  // doing any work.
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(text, "1+1");
  st_def_system(status);
}

}  // namespace
