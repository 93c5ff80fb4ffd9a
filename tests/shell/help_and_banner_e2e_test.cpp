// "HELP" pages the main help text on the terminal; "BANNER" without a
// window says there is nothing to draw and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// "HELP" typed at the keyboard, then the run ended.
VensoResult help_run() {
  VensoRun run;
  run.args = {"-nogr", "-dim10x10"};
  run.input = "HELP\nEXIT\nYES\n";
  return run_venso(run);
}

TEST(MainHelp, HeadingsEntriesAndConceptsInOrder) {
  const VensoResult r = help_run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // Entries: the command in quotes on a line of its own (the pager's
  // prompt may come between it and its underline).
  auto entry = [](const std::string& word) { return "\n\"" + word + "\"\n"; };
  const std::vector<std::string> in_order = {
      "BEGINNING OF THE VENSO HELP TEXT",
      "\"?\" gives more information",
      "\"\\\\\"",
      "THE MOST IMPORTANT COMMANDS",
      "\"INPUT DATA\", \"REGION\",",
      "0 to 0.7071 across and 0 to 1 up",
      "COMMANDS IN ALPHABETICAL ORDER",
      entry("?"),
      entry("ADD"),
      entry("GEOMETRY (EXPERIMENT)"),
      entry("MOVE/ROTATE"),
      entry("SET"),
      entry("SET ANNOTATION STYLE"),
      entry("Z-SCALE"),
      entry("3-D SURFACE PLOT"),
      "EXPLANATION OF IMPORTANT CONCEPTIONS",
      "data display region (DDR)",
      "graph page position (GPP)",
      "END OF THE VENSO HELP TEXT",
  };
  EXPECT_EQ(find_in_order(r.out, in_order), in_order.size()) << r.out;
}

// The line editor keeps no lines: the help says what the arrow keys do
// and promises no recall.
TEST(MainHelp, TheArrowKeysAreDescribedAsTheEditorHasThem) {
  const VensoResult r = help_run();
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("recall them"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("keeps the lines typed before"), std::string::npos) << r.out;
  const std::vector<std::string> in_order = {"the left and right arrow",
                                             "Lines typed before are not kept",
                                             "\"Up-arrow\" and \"Down-arrow\"",
                                             "The Tab key"};
  EXPECT_EQ(find_in_order(r.out, in_order), in_order.size()) << r.out;
}

TEST(BannerCommand, WithoutAWindowNothingIsDrawnAndTheRunGoesOn) {
  VensoRun run;
  run.args = {"-nogr", "-dim10x10"};
  run.input = "BANNER\n\\\\\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("WARNING: The graphics are not open: there is no banner page to draw"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("STATUS:"), std::string::npos) << r.out;
}

}  // namespace
