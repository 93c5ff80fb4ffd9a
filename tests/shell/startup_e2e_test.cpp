// Start-up and shut-down of the whole program, driven from outside.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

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
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  EXPECT_EQ(r.out.find("WARNING: Problem inputting internal database"), std::string::npos);
  ASSERT_TRUE(r.exists("~/.venso.def"));
  const std::string def = r.file("~/.venso.def");
  EXPECT_EQ(def.rfind("DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n", 0), 0u)
      << def;
}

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
  EXPECT_NE(def.find("X_PIXEL_SIZE\n"), std::string::npos) << def;
}

TEST(Startup, UnwritableDefaultsFileIsReportedAndKept) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x48"};
  run.input = "EXIT\nYES\n";
  // A directory where the file should be: it can be neither read nor replaced.
  run.home_files[".venso.def/keep"] = "x";
  VensoResult r = run_venso(run);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("WARNING: Problem saving default values"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: BYE: VENSO "), std::string::npos);
  EXPECT_TRUE(r.exists("~/.venso.def/keep"));
}

}  // namespace
