// Start-up and shut-down of the whole program, driven from outside.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

// Runs the whole program from start to confirmed exit and checks its banner, closing lines, exit
// code and the defaults file it leaves. Each test fills a VensoRun with arguments, piped input
// and, where needed, files for the home directory, then inspects the result of run_venso. Most
// runs give small sizes by option, so that the input need only hold EXIT and its confirmation YES.
// The last test instead gives sizes that do not fit, and follows the program back to the questions
// or to an early end.
TEST(Startup, RunsAndSavesDefaults) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x48"};
  run.input = "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<std::string> expected = {
      "                      --------------------------------",
      "                      PROGRAM  VENSO  Version: V",
      "VENSO: 2-D Detector Calibration/Correction; File re-formatting; 2-D Fitting",
      std::string(78, '-'),
      "INFO: BYE: VENSO V",
      " exited by user command",
      "INFO: (No commercial software is used within VENSO.)",
  };
  // find_in_order yields how many of the texts were found one after another, so a result equal to
  // the list's size means that all are there and in this order.
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  // This run is given no defaults file, and its absence at a first start must not be reported as a
  // problem.
  EXPECT_EQ(r.out.find("WARNING: Problem inputting internal database"), std::string::npos);
  ASSERT_TRUE(r.exists("~/.venso.def"));
  const std::string def = r.file("~/.venso.def");
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the header.
  EXPECT_EQ(def.rfind("DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n", 0), 0u)
      << def;
}

// A key such as MY_KEY, put in the file by hand, must survive being loaded and saved again.
TEST(Startup, KeepsStoredSettingsAcrossRuns) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x48"};
  run.input = "EXIT\nYES\n";
  run.home_files[".venso.def"] =
      "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n"
      "X_PIXEL_SIZE\n5.0E-05\nMY_KEY\nsome value\n";
  VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0);
  const std::string def = r.file("~/.venso.def");
  EXPECT_NE(def.find("MY_KEY\nsome value\n"), std::string::npos) << def;
  // Only the key is checked, not its value, so the number may be written back in another form than
  // 5.0E-05.
  EXPECT_NE(def.find("X_PIXEL_SIZE\n"), std::string::npos) << def;
}

TEST(Startup, UnwritableDefaultsFileIsReportedAndKept) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x48"};
  run.input = "EXIT\nYES\n";
  // A directory where the file should be: it can be neither read nor replaced.
  run.home_files[".venso.def/keep"] = "x";
  VensoResult r = run_venso(run);
  // The defaults are lost: the run ends with status 2.
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("WARNING: Problem saving default values"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: BYE: VENSO "), std::string::npos);
  // The failed save must not have removed or replaced the directory or what it holds.
  EXPECT_TRUE(r.exists("~/.venso.def/keep"));
}

// Sizes can each be valid integers while their product is not: 46341 x 46341 is 2147488281, just
// above the largest 32-bit int, 2147483647, whereas 46340 x 46340 would still be below it. Refused
// option sizes lead back to the questions, where 30 and 20 are answered, the empty line takes the
// variance default, and EXIT and YES end the run. In the last case 0x0 brings up the questions,
// and the answers 1000000 and 1000000 are each in range but make 10^12 elements, which ends the
// run with status 1.
TEST(Startup, ArraySizesThatDoNotFitAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    // Texts that must appear in the output in this order.
    std::vector<std::string> expect;
    int exit_code;
  };
  const std::string bye = "INFO: BYE: VENSO V";
  const std::string asked = "X DIMENSION FOR ARRAYS (Range: 1 to 1000000) [";
  const Case cases[] = {
      {"a row count at the top of int: asked instead",
       {"-nogr", "-dim1x2147483647"},
       "30\n20\n\nEXIT\nYES\n",
       {"WARNING: Program arrays of 1 x 2147483647 elements are too large", asked, "]:30",
        "]:20", "Main menu: ENTER COMMAND", bye},
       0},
      {"a byte count beyond 64 bits: asked instead",
       {"-nogr", "-dim2147483647x2147483647"},
       "30\n20\n\nEXIT\nYES\n",
       {"WARNING: Program arrays of 2147483647 x 2147483647 elements are too large", asked, bye},
       0},
      {"an element count beyond int: asked instead",
       {"-nogr", "-dim46341x46341"},
       "30\n20\n\nEXIT\nYES\n",
       {"WARNING: Program arrays of 46341 x 46341 elements are too large", asked, bye},
       0},
      {"a start-up macro that is missing is said to be, and the run goes on to status 2",
       {"-nogr", "-dim8x8", "-macmissing.mac"},
       "EXIT\nYES\n",
       {"WARNING: Macro file as specified on command file could not be opened",
        "Main menu: ENTER COMMAND", "1 input file not read: missing.mac (no such file)", bye},
       2},
      {"asked sizes that do not fit end the run with its closing lines",
       {"-nogr", "-dim0x0"},
       "1000000\n1000000\n\n",
       {"WARNING: Program arrays of 1000000 x 1000000 elements are too large",
        "ERROR: The program arrays could not be allocated: enter smaller sizes", bye},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = c.args;
    run.input = c.input;
    VensoResult r = run_venso(run);
    // A failed ASSERT leaves the whole test function, so after a run that timed out the remaining
    // cases are not tried.
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    const std::size_t found = find_in_order(r.out, c.expect);
    // These extra checks are chosen by the word "missing" in the case's name, so renaming that
    // case would silently switch them off. They make sure that the status 2 comes from the unread
    // macro and not from an allocation failure.
    if (std::string(c.name).find("missing") != std::string::npos) {
      EXPECT_EQ(r.out.find("could not be allocated"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("STATUS:"), std::string::npos) << r.out;
    }
    // On failure the message names the first text not found; the test on found keeps the index
    // inside the list when all were found.
    EXPECT_EQ(found, c.expect.size()) << (found < c.expect.size() ? c.expect[found] : "") << "\n"
                                      << r.out;
  }
}

}  // namespace
