/*
 * Runs text commands on scripted answers and checks the text they print and the variables they
 * leave behind. Each test hands its typed lines to a helper that executes the command in a forked
 * child, then prints the final status and the requested variables there. Since those definitions
 * vanish with the child, the printed text is the sole evidence, and the tests search it for
 * expected fragments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "services/status.h"
#include "services/variables.h"
#include "shell/text_commands.h"
#include "tests/support/piped_stdin.h"

namespace {

// Prints a variable as "[name type value]", or "[name undefined]".
void print_variable(const char* name) {
  // The lookup gets a good status of its own, so variables can still be printed after a command
  // that ended with a bad one.
  int status = st_good_value;
  int retstat = 0;
  IoValue v;
  io_inq_variable(name, retstat, v, status);
  if (retstat != 0) {
    std::printf("[%s undefined]\n", name);
    return;
  }
  switch (v.type) {
    case 's':
      // The stored length is printed beside the text, so a length that disagrees with the text
      // shows up in a comparison.
      std::printf("[%s s '%s' %d]\n", name, v.text.c_str(), v.text_length);
      break;
    case 'i':
      std::printf("[%s i %d]\n", name, v.ivalue);
      break;
    case 'l':
      std::printf("[%s l %s]\n", name, v.lvalue ? "T" : "F");
      break;
    default:
      std::printf("[%s %c]\n", name, v.type);
      break;
  }
}

std::string run(const std::string& input, const std::function<void(int&)>& command,
                const std::vector<const char*>& variables,
                const std::function<void()>& before = {}) {
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    // Setup must run inside the child: variables it defines are then visible to the command and
    // cannot leak into later tests.
    if (before) before();
    command(status);
    std::printf("[status %s]\n", status == st_good_value ? "good" : "bad");
    for (const char* name : variables) print_variable(name);
  });
}

// Each text is searched from the start of the output, so their order is not checked. A miss is
// reported with the whole output and the remaining texts are still tried.
void expect_all(const std::string& out, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
}

TEST(Concatenation, DefaultsJoinToVensoVso) {
  const std::string out = run("\n\n\n", vso_concatenation, {"#FILE_OUT"});
  expect_all(
      out, {"ENTER FIRST STRING", "ENTER SECOND STRING", "INFO: Concatenation:\n      venso.vso\n",
            "ENTER NAME OF VARIABLE", "[#FILE_OUT s 'venso.vso' 9]"});
}

// The empty second answer takes the default "vso", so "abc" gives 3 + 3 = 6 characters.
TEST(Concatenation, DefaultKeepsTheLengthOfItsText) {
  const std::string out = run("abc\n\n\n", vso_concatenation, {"#FILE_OUT"});
  expect_all(out, {"      abcvso\n", "[#FILE_OUT s 'abcvso' 6]"});
}

TEST(Concatenation, VariableNameIsTakenAsTyped) {
  const auto define = [] {
    int status = st_good_value;
    int retstat = 0;
    io_set_variable("NAME", 's', 0, false, 0.0f, 5, "OTHER", retstat, status);
  };
  // NAME already holds "OTHER"; were the answer replaced by that value, the result would land in
  // OTHER, which must stay undefined.
  const std::string out = run("a\nb\nNAME\n", vso_concatenation, {"NAME", "OTHER"}, define);
  expect_all(out, {"[NAME s 'ab' 2]", "[OTHER undefined]"});
}

TEST(Concatenation, ResultIsCutAt256Characters) {
  const std::string long_text(130, 'x');
  const std::string out =
      run(long_text + "\n" + std::string(130, 'y') + "\nL\n", vso_concatenation, {"L"});
  // All 130 x's fit, leaving 256 - 130 = 126 of the 130 y's.
  expect_all(out, {"[L s '" + long_text + std::string(126, 'y') + "' 256]"});
}

TEST(Concatenation, EscapeEndsTheCommand) {
  // The C++ literal sends two backslashes and a newline.
  const std::string out = run("\\\\\n", vso_concatenation, {"#FILE_OUT"});
  expect_all(out, {"[status bad]", "[#FILE_OUT undefined]"});
  EXPECT_EQ(out.find("INFO: Concatenation:"), std::string::npos);
}

const std::vector<const char*> sequence_variables = {"##PREFIX",  "##START",    "##END",
                                                     "##STEP",    "##VARIABLE", "##NUM_CHARS",
                                                     "##POSTFIX", "##EXTENSION"};

TEST(DeduceFileSequence, DefinesTheParts) {
  const std::string out =
      run("scan_0010.dat\nscan_0050.dat\n", vso_filesequence, sequence_variables);
  expect_all(out,
             {"ENTER NAME OF STARTING FILE", "ENTER NAME OF END FILE", "[##PREFIX s 'scan_' 5]",
              "[##START i 10]", "[##END i 50]", "[##STEP i 1]", "[##VARIABLE l F]",
              "[##NUM_CHARS i 4]", "[##POSTFIX s '' 0]", "[##EXTENSION s '.dat' 4]"});
}

// The default names give 999 and 1, so the deduced step is -1 rather than 1.
TEST(DeduceFileSequence, DefaultsRunDownwards) {
  const std::string out = run("\n\n", vso_filesequence, sequence_variables);
  expect_all(out, {"[##PREFIX s 'venso_' 6]", "[##START i 999]", "[##END i 1]", "[##STEP i -1]",
                   "[##NUM_CHARS i 3]", "[##EXTENSION s '.vso' 4]"});
}

TEST(DeduceFileSequence, NamesWithoutNumbersAreRefused) {
  // A refusal prints an error and defines no parts, yet leaves the status good.
  const std::string out = run("scan_a.dat\nscan_b.dat\n", vso_filesequence, sequence_variables);
  expect_all(out, {"ERROR: Could not deduce required file sequence", "[status good]",
                   "[##PREFIX undefined]", "[##START undefined]"});
}

TEST(Changes, NotesArePaged) {
  const std::string out = run("", [](int& status) { vso_changes(false, status); }, {});
  expect_all(out, {"VENSO: NOTES OF IMPORTANT CHANGES", "[status good]"});
}

}  // namespace
