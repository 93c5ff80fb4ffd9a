// The command language seen from outside: macros recorded and replayed,
// DO loops, variables from the command line and from assignments, and the
// command stream of standard input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

const std::string exit_lines = "EXIT\nYES\n";

VensoResult run_with(std::vector<std::string> args, std::string input,
                     std::map<std::string, std::string> files = {}) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x48"};
  run.args.insert(run.args.end(), args.begin(), args.end());
  run.input = std::move(input);
  run.files = std::move(files);
  run.timeout = std::chrono::seconds(60);
  return run_venso(run);
}

void expect_in_order(const VensoResult& r, const std::vector<std::string>& texts,
                     int exit_code = 0) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, exit_code);
  const std::size_t found = find_in_order(r.out, texts);
  EXPECT_EQ(found, texts.size()) << "missing: " << (found < texts.size() ? texts[found] : "")
                                 << "\n"
                                 << r.out;
}

TEST(CommandLanguage, LoopAroundConcatenationInAMacro) {
  const VensoResult r = run_with({"-macloop.mac"}, exit_lines,
                                 {{"loop.mac", "DO I=1,3\nCONCATENATION\nX\nI\n#R\nENDDO\n"}});
  expect_in_order(
      r, {"INFO: Concatenation:", "      X1\n", "INFO: Concatenation:", "      X2\n",
          "INFO: Concatenation:", "      X3\n", "  *** END OF MACRO FILE ***", "INFO: BYE: VENSO"});
  EXPECT_EQ(r.out.find("      X4"), std::string::npos);
}

TEST(CommandLanguage, RecordedMacroHoldsFullWordsAndReplaysTheSame) {
  const VensoResult recorded =
      run_with({}, "START MACRO\nt.mac\nconc\nab\ncd\n#R\nSTOP MACRO\n" + exit_lines);
  expect_in_order(recorded, {"INFO: Concatenation:", "      abcd\n", "INFO: BYE: VENSO"});
  ASSERT_TRUE(recorded.exists("t.mac"));
  const std::string macro = recorded.file("t.mac");
  EXPECT_EQ(macro,
            "%!*\\ BEGINNING OF IO MACRO FILE\n%!*\\\n%!*\\ This is a comment line\n%!*\\\n"
            "CONCATENATION\nab\ncd\n#R\n%!*\\ END OF IO MACRO FILE\n");

  const VensoResult replayed = run_with({"-mact.mac"}, exit_lines, {{"t.mac", macro}});
  expect_in_order(replayed, {"INFO: Concatenation:", "      abcd\n", "  *** END OF MACRO FILE ***",
                             "INFO: BYE: VENSO"});
}

TEST(CommandLanguage, CommandStreamWithVariablesAndAssignments) {
  const VensoResult r =
      run_with({"-com", "-IVARN=5"}, "X=N*2+1\nCONCATENATION\nv\nX\n#R\n" + exit_lines);
  expect_in_order(r, {"INFO: Concatenation:", "      v11\n", "INFO: BYE: VENSO"});
}

TEST(CommandLanguage, UsualArithmeticShowsInTheDefineVariableCommand) {
  const VensoResult r = run_with({"-com"}, "X=-2-3\nDEFINE VARIABLE\n\n\n\n" + exit_lines);
  expect_in_order(r, {"ENTER NAME OF VARIABLE [X]:", "INFO: Data type is: INTEGER VALUE",
                      "ENTER INTEGER VALUE [-5]:"});
}

TEST(CommandLanguage, SyntaxErrorInADoLineEndsTheMacro) {
  // The reset question is asked at the terminal; the faulty line neither
  // answers it nor is carried out as an assignment "DO I = 1".
  const VensoResult r =
      run_with({"-macbad.mac"}, "YES\nLIST VARIABLES\n" + exit_lines,
               {{"bad.mac",
                 "%!*\\ a loop without its end value\nDO I=1\nCONCATENATION\nX\nI\n#R\nENDDO\n"}});
  expect_in_order(
      r, {"ERROR: Syntax error; End value of \"DO\" loop not specified",
          "       Line number =        2", "Syntax error from an input macro",
          "ERROR: Bad \"status\" occured during a macro. Macro automatically terminated.",
          "RESET \"status\" [YES]:YES", "ENTER COMMAND [INPUT DATA]:LIST VARIABLES",
          "INFO: BYE: VENSO"},
      1);
  EXPECT_EQ(r.out.find("INFO: Concatenation:"), std::string::npos);
  EXPECT_EQ(r.out.find("DO I"), std::string::npos);
}

TEST(CommandLanguage, ResetRefusedAfterAMacroErrorEndsTheRun) {
  const VensoResult r =
      run_with({"-macbad.mac"}, "NO\n", {{"bad.mac", "DO I=1\nCONCATENATION\nX\nI\n#R\n"}});
  expect_in_order(r, {"Syntax error from an input macro", "RESET \"status\" [YES]:NO"}, 1);
  // NO ends the run at once: no further command is asked for.
  EXPECT_EQ(r.out.find("Main menu:", r.out.find("RESET \"status\" [YES]:NO")), std::string::npos);
}

TEST(CommandLanguage, MacroEndingInsideALoopReportsIt) {
  const VensoResult r =
      run_with({"-macopen.mac"}, exit_lines, {{"open.mac", "DO I=1,2\nCONCATENATION\nA\nB\n#R\n"}});
  expect_in_order(r, {"      AB\n", "  *** END OF MACRO FILE ***",
                      "ERROR: There are   1 open \"DO\" loops", "INFO: BYE: VENSO"});
}

TEST(CommandLanguage, CommentsAndContinuationLines) {
  const VensoResult r = run_with(
      {"-com"}, "Y = 1 + &\n 2 ! the rest\nCONCATENATION\n'a!b' ! quoted\nY\n#R\n" + exit_lines);
  expect_in_order(r, {"Continuation:", "INFO: Concatenation:", "      a!b3\n"});
}

// The lines after a refused command or a failed input were written for a
// run in which they worked: the command stream stops there, and the run
// ends in order with exit status 1.
TEST(CommandLanguage, ARefusedCommandOrAFailedInputStopsTheCommandStream) {
  const struct {
    const char* name;
    std::string input;
    std::vector<std::string> expect;
  } cases[] = {
      {"a command without its data", "ADD\n",
       {"WARNING: No data exists at the moment",
        "ERROR: Bad \"WARNING\" occured in the command stream. The stream is stopped."}},
      {"a file that cannot be opened", "INPUT DATA\n\nnofile.vso\n",
       {"INPUT FILE NAME [no_data.dat]:nofile.vso", "WARNING: Error in opening file",
        "WARNING: File input failed in the command stream. The stream is stopped."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = run_with({"-com"}, c.input + "CONCATENATION\np\nq\n#R\n" + exit_lines);
    std::vector<std::string> expect = c.expect;
    expect.insert(expect.end(), {"WARNING: Input was stopped by an error: the run ends with exit "
                                 "status 1",
                                 "INFO: BYE: VENSO"});
    expect_in_order(r, expect, 1);
    EXPECT_EQ(r.out.find("INFO: Concatenation:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("RESET"), std::string::npos) << r.out;
  }
}

TEST(CommandLanguage, AStatementCutToItsLengthIsReported) {
  // 25 continuation lines of 129 characters: more than the 2000 of a
  // statement and the 20 lines it may have.
  std::string input = "X = 'a";
  for (int i = 0; i < 25; ++i) input += std::string(128, 'b') + "&\n";
  input += "'\n" + exit_lines;
  // Typed: a macro or stream that gave the cut answer would be stopped.
  const VensoResult r = run_with({}, input);
  expect_in_order(r, {"WARNING: A statement has at most 20 lines",
                      "WARNING: Statement longer than 2000 characters: the rest is lost",
                      "INFO: BYE: VENSO"});
}

}  // namespace
