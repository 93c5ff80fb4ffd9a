/*
 * Feeds scripted keystrokes to the interactive calculator and judges it by what it prints. A
 * session's input and output pass through with_piped_stdin, and the returned text is either
 * searched for literal strings, column padding included, or parsed into number pairs by results().
 * Code that defines or inspects variables has to run inside the same callback as the calculator,
 * because the variables live where the calculator ran and only printed text comes back to the
 * test.
 */
#include "shell/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "services/status.h"
#include "services/variables.h"
#include "tests/support/piped_stdin.h"

namespace {

// Runs the calculator in a child fed with the lines; `before` runs first.
std::string calculate(const std::string& lines, const std::function<void()>& before = {},
                      const std::function<void()>& after = {}) {
  return with_piped_stdin(lines, [&] {
    // The status system is set up before `before` runs, since that hook already calls services
    // that report through a status.
    int status = st_good_value;
    st_def_system(status);
    if (before) before();
    vso_calculator(status);
    // The status is a local of the callback, so it is printed as a line of its own that tests can
    // search for in the returned text.
    std::printf("[calculator status %s]\n", status == st_good_value ? "good" : "bad");
    if (after) after();
  });
}

// The (real, imaginary) pairs of the "RESULT: " lines, in order.
std::vector<std::pair<double, double>> results(const std::string& out) {
  std::vector<std::pair<double, double>> r;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // The marker may stand anywhere in the line, so a prompt printed ahead of it on the same line
    // does no harm.
    const std::size_t at = line.find("RESULT: ");
    if (at == std::string::npos) continue;
    // 8 is the length of "RESULT: ", so reading starts at the padding before the first number,
    // which the extraction skips.
    std::istringstream numbers(line.substr(at + 8));
    double re = 0, im = 0;
    numbers >> re >> im;
    r.emplace_back(re, im);
  }
  return r;
}

// One scripted session. The number of `results` is checked exactly, so an empty list states that
// the session prints no result at all, while `expect` and `absent` are plain substring checks on
// the whole output.
struct CalcCase {
  const char* name;
  std::string input;
  std::vector<std::pair<double, double>> results;
  std::vector<std::string> expect;  // texts that must appear
  std::vector<std::string> absent;
};

TEST(Calculator, Sessions) {
  // Entering a number prints no result, so "2\n5\n-\n" expects one pair and not three. The later
  // entry is the top of the stack: there 5 is the top and 2 the lower value, giving 5 - 2 = 3, 5 /
  // 2 = 2.5 and 2 to the power 5 = 32. Operators leave their result on the stack for the next one:
  // in the maximum and minimum case 7 stays, 2 is entered, and the minimum of both is 2.
  const CalcCase cases[] = {
      {"minus subtracts the lower value from the top",
       "2\n5\n-\n",
       {{3, 0}},
       {"RESULT:              3             0"},
       {}},
      {"division takes the top as numerator", "2\n5\n/\n", {{2.5, 0}}, {}, {}},
      {"power raises the lower value to the top", "2\n5\nPOWER\n", {{32, 0}}, {}, {}},
      {"two numbers on a line are one complex value",
       "3 4\nSTACK\n",
       {},
       {"Element  1 =              3             4"},
       {}},
      {"a word after a number is no imaginary part",
       "3 X\nSTACK\n",
       {},
       {"Element  1 =              3             0"},
       {}},
      {"a minus sign with digits is a number",
       "-7\nSTACK\n",
       {},
       {"Element  1 =             -7"},
       {"Not enough operands"}},
      {"arc cosine in degrees", "0.5\nACOSINE\n", {{60, 0}}, {}, {}},
      {"cosine of degrees", "60\nCOSINE\n", {{0.5, 0}}, {}, {}},
      {"arc sine and arc tangent", "0.5\nARCSINE\n1\nATANGENT\n", {{30, 0}, {45, 0}}, {}, {}},
      {"tangent of degrees", "45\nTANGENT\n", {{1, 0}}, {}, {}},
      {"energy of one Angstrom", "1\nENERGY\n", {{12.39852, 0}}, {}, {}},
      {"wavelength of the same energy", "12.39852\nWAVELENGTH\n", {{1, 0}}, {}, {}},
      {"zero wavelength", "0\nENERGY\n", {}, {"WARNING: Wavelength cannot be 0.0"}, {"RESULT:"}},
      {"zero energy", "0\nWAVELENGTH\n", {}, {"WARNING: Energy cannot be 0.0"}, {"RESULT:"}},
      {"logarithm ignores the imaginary part",
       "100 1\nLOGARITHM\n",
       {{2, 0}},
       {"WARNING: Imaginary part of number will be ignored for this operation"},
       {}},
      {"square root of a negative value", "-4\nSQRT\n", {{0, 2}}, {}, {}},
      {"natural logarithm and exponential",
       "1\nEXPONENTIAL\nLN\n",
       {{2.718282, 0}, {1, 0}},
       {},
       {}},
      {"complex multiplication", "0 1\n0 1\n*\n", {{-1, 0}}, {}, {}},
      {"absolute value", "3 4\nABSOLUTE\n", {{5, 0}}, {}, {}},
      {"integer truncates toward zero", "-2.7\nINTEGER\n", {{-2, 0}}, {}, {}},
      {"integer of a value beyond every integer", "1e30\nINTEGER\n", {{1e30, 0}}, {}, {}},
      {"reciprocal", "4\n1/X\n", {{0.25, 0}}, {}, {}},
      {"negation", "4\nNEGATION\n", {{-4, 0}}, {}, {}},
      {"maximum and minimum", "3\n7\nMAXIMUM\n2\nMINIMUM\n", {{7, 0}, {2, 0}}, {}, {}},
      {"exchange", "1\n2\nEXCHANGE\n", {{1, 0}}, {}, {}},
      {"modulus has the sign of the top", "3\n-7\nMODULUS\n", {{-1, 0}}, {}, {}},
      {"modulus by zero is refused",
       "0\n7\nMODULUS\nSTACK\n",
       {},
       {"WARNING: Lower value is 0: the remainder is undefined", "Element  2 =              7"},
       {"RESULT:"}},
      {"modulus of the lowest integer by -1", "-1\n-2147483648\nMODULUS\n", {{0, 0}}, {}, {}},
      {"modulus of a value beyond the integers",
       "3\n1e20\nMODULUS\nSTACK\n",
       {},
       {"WARNING: Value too large for an integer operation", "Element  2 ="},
       {"RESULT:"}},
      {"too few values",
       "5\n+\nSTACK\n",
       {},
       {"Not enough operands for operator", "Element  1 =              5"},
       {"RESULT:"}},
      {"pop of the last value shows nothing",
       "5\nPOP\nPOP\n",
       {},
       {"The stack is empty !"},
       {"RESULT:"}},
      {"pop shows the new top", "4\n5\nPOP\n", {{4, 0}}, {}, {}},
      {"push on an empty stack", "PUSH\nSTACK\n", {}, {"Element  1 =              0"}, {}},
      {"duplicate", "6\nDUPLICATE\nSTACK\n", {}, {"Element  2 =              6"}, {}},
      {"clear", "6\n7\nCLEAR\nSTACK\n", {}, {"The stack is empty"}, {"Element"}},
      {"memory",
       "8\nSTORE\nCLEAR\nRECALL\nMEMORY\n",
       {{8, 0}},
       {"MEMORY:              8             0"},
       {}},
      {"registers",
       "9\nS3\nR3\nREGISTERS\n",
       {{9, 0}},
       {"REGISTER 1:              0", "REGISTER 3:              9"},
       {}},
      {"PI is read as a number", "PI\nSTACK\n", {}, {"Element  1 =       3.141593"}, {"RESULT:"}},
      {"an unknown word",
       "FOO\n",
       {},
       {"WARNING: Entered text does not correspond to any of the available choices."},
       {}},
      {"an ambiguous abbreviation",
       "S\n",
       {},
       {"WARNING: Entered command is ambiguous. Please enter more letters."},
       {}},
      {"an abbreviation", "2\n3\nMULT\n", {{6, 0}}, {}, {}},
      {"the list of commands",
       "?\n",
       {},
       {"?: List of available operators and commands",
        "WAVELENGTH: Photon energy (keV) to wavelength (Angstroms)"},
       {"EXIT:"}},
      {"quit ends the calculator", "QUIT\n5\n", {}, {"[calculator status good]"}, {"Element"}},
      {"the end of the input ends the calculator", "2\n", {}, {"[calculator status good]"}, {}},
  };
  for (const CalcCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = calculate(c.input);
    const auto got = results(out);
    // Must be fatal, because the loop below indexes both lists with the same i. A mismatch
    // therefore ends the whole test, and the cases after it are not run.
    ASSERT_EQ(got.size(), c.results.size()) << out;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The tolerance is relative above 1 and absolute below it: an expected 1e30 allows 1e24, an
      // expected 0.25 allows 1e-6. The expected 2.718282 is itself rounded, so an exact comparison
      // would fail.
      EXPECT_NEAR(got[i].first, c.results[i].first,
                  1e-6 * std::max(1.0, std::fabs(c.results[i].first)));
      // An absolute tolerance is enough here, as the imaginary parts in the table are 0 or 2.
      EXPECT_NEAR(got[i].second, c.results[i].second, 1e-6);
    }
    for (const std::string& text : c.expect)
      EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
    for (const std::string& text : c.absent)
      EXPECT_EQ(out.find(text), std::string::npos) << text << "\n" << out;
  }
}

// The top, 5, is divided by the lower value 0. Unlike MODULUS or ENERGY with a zero, the operation
// is carried out and the status stays good. The text is compared directly because results() uses
// stream extraction, which need not accept "inf".
TEST(Calculator, DivisionByZeroShowsWhatTheArithmeticGives) {
  const std::string out = calculate("0\n5\n/\n");
  EXPECT_NE(out.find("RESULT:            inf"), std::string::npos) << out;
  EXPECT_NE(out.find("[calculator status good]"), std::string::npos);
}

// The stack holds 50 values, and element 1 is its bottom. Pushing 1 to 51 drops the 1, so the
// bottom becomes 2 and the 51 sits at element 50.
TEST(Calculator, FullStackLosesItsBottomValue) {
  std::string input;
  // Each value equals its place in the order of entry, so the listing shows directly which one was
  // lost.
  for (int i = 1; i <= 51; ++i) input += std::to_string(i) + "\n";
  const std::string out = calculate(input + "STACK\n");
  EXPECT_NE(out.find("Element  1 =              2"), std::string::npos) << out;
  EXPECT_NE(out.find("Element 50 =             51"), std::string::npos);
  EXPECT_EQ(out.find("Element 51"), std::string::npos);
}

TEST(Calculator, StateSurvivesLeavingAndEntering) {
  // Both calls have to happen in one callback, which is why calculate() is not used. The first
  // call consumes the input up to QUIT, leaving 5 + 1i in register 2, 3 in the memory and both on
  // the stack; the second call reads the remaining STACK, REGISTERS and MEMORY.
  const std::string out =
      with_piped_stdin("5 1\nS2\n3\nSTORE\nQUIT\nSTACK\nREGISTERS\nMEMORY\n", [] {
        int status = st_good_value;
        st_def_system(status);
        vso_calculator(status);
        std::printf("[again]\n");
        vso_calculator(status);
      });
  const std::size_t again = out.find("[again]");
  ASSERT_NE(again, std::string::npos);
  // Only the text after the marker counts, since the first session could otherwise satisfy the
  // checks.
  const std::string second = out.substr(again);
  EXPECT_NE(second.find("Element  2 =              3"), std::string::npos) << second;
  EXPECT_NE(second.find("REGISTER 2:              5             1"), std::string::npos);
  EXPECT_NE(second.find("MEMORY:              3"), std::string::npos);
}

// Defines the variable and prints it after the calculator has run.
void print_variable(const char* name) {
  int status = st_good_value;
  int retstat = 0;
  IoValue value;
  io_inq_variable(name, retstat, value, status);
  // A failed inquiry prints '-' as the type, which cannot match an expected 'i' or 'r'. Both
  // number fields are printed whatever the type.
  std::printf("[%s %c %d %g]\n", name, retstat == 0 ? value.type : '-', value.ivalue,
              static_cast<double>(value.rvalue));
}

TEST(Calculator, StoresTheTopAsAVariable) {
  // The expected texts for integers stop after the integer field, leaving the real field open.
  // 2.000001 is near enough to 2 to be stored as an integer, 2.5 is not, and 3e12 stays real
  // because it exceeds a 32-bit integer.
  const struct {
    const char* name;
    const char* input;
    const char* expected;
  } cases[] = {
      {"nearly an integer", "2.000001\nVARIABLE\nN\n", "[N i 2 "},
      {"not an integer", "2.5\nVARIABLE\nN\n", "[N r 0 2.5]"},
      {"zero", "0\nSYMBOL\nN\n", "[N i 0 "},
      {"too large for an integer", "3e12\nVARIABLE\nN\n", "[N r 0 3e+12]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = calculate(c.input, {}, [] { print_variable("N"); });
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
  // With nothing on the stack the command gives up before asking for a name, so the prompt must
  // not appear.
  const std::string empty = calculate("VARIABLE\n");
  EXPECT_NE(empty.find("WARNING: No value is defined"), std::string::npos);
  EXPECT_EQ(empty.find("ENTER VARIABLE NAME"), std::string::npos);
  // The empty line accepts the name offered at the prompt, which is #VALUE in this session.
  const std::string first = calculate("1\nVARIABLE\n\n", {}, [] { print_variable("#VALUE"); });
  EXPECT_NE(first.find("[#VALUE i 1 "), std::string::npos) << first;
}

TEST(Calculator, VariablesAreOfferedInTurn) {
  const auto define = [] {
    int status = st_good_value;
    int retstat = 0;
    io_set_variable("A", 'i', 1, false, 0.0f, 0, "", retstat, status);
    io_set_variable("B", 'i', 2, false, 0.0f, 0, "", retstat, status);
  };
  // Both empty lines accept the offered name. The first offer is A, which takes 7, and the next is
  // B, which takes 8; if the offer did not move on, A would end as 8 and B would keep its 2.
  const std::string out = calculate("7\nVARIABLE\n\n8\nVARIABLE\n\n", define, [] {
    print_variable("A");
    print_variable("B");
  });
  EXPECT_NE(out.find("[A i 7 "), std::string::npos) << out;
  EXPECT_NE(out.find("[B i 8 "), std::string::npos) << out;
}

TEST(Calculator, VariablesAndAssignmentsAtThePrompt) {
  const auto define = [] {
    int status = st_good_value;
    int retstat = 0;
    io_set_variable("X", 'i', 12, false, 0.0f, 0, "", retstat, status);
  };
  // A variable's name typed at the prompt enters its value, here 12. Y=3 is an assignment and
  // enters nothing, which the second STACK, after the CLEAR, is there to show.
  const std::string out =
      calculate("X\nSTACK\nCLEAR\nY=3\nSTACK\n", define, [] { print_variable("Y"); });
  EXPECT_NE(out.find("Element  1 =             12"), std::string::npos) << out;
  EXPECT_NE(out.find("The stack is empty"), std::string::npos) << out;
  EXPECT_NE(out.find("[Y i 3 "), std::string::npos) << out;
}

}  // namespace
