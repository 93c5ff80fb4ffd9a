// The file-series, string, calculator, axes and block-copy commands and the
// GUI sub-menus driven through the keyboard loop of the built program.
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

namespace {

// The three ways a case is started, each without graphics and with 20 x 10 arrays: typed lines
// with no data, typed lines with a data set present, and a command stream.
const std::vector<std::string> keyboard = {"-nogr", "-dim20x10"};
const std::vector<std::string> with_data = {"-nogr", "-dim20x10", "-data"};
// The menu cases need the stream: without graphics, GUI takes its choices from there and is left
// at once when the lines are merely typed.
const std::vector<std::string> command_stream = {"-nogr", "-dim20x10", "-com"};

// Two rows rest on a derived value. From run_008.tif and run_012.tif the series gives the prefix
// "run_" and the extension ".tif", which CONCATENATION joins to "run_.tif". The calculator gets 2
// and then 5, so 5 is on top and "-" gives 5 - 2 = 3, not -3.
TEST(FilesCommands, ThroughTheKeyboard) {
  // Most inputs close with EXIT and YES because the exit asks for confirmation. The two rows that
  // stop short of that run out inside a command and expect status 1.
  const VensoCase cases[] = {
      {"a deduced series gives its parts to a concatenation",
       keyboard,
       "DEDUCE FILE SEQUENCE\nrun_008.tif\nrun_012.tif\nCONCATENATION\n##PREFIX\n##EXTENSION\n"
       "NAME\nEXIT\nYES\n",
       {"ENTER NAME OF STARTING FILE", "ENTER NAME OF END FILE",
        "INFO: Concatenation:", "      run_.tif\n", "Main menu: ENTER COMMAND [DEFINE VARIABLE]"},
       {"ERROR: Could not deduce"},
       0,
       {}},
      {"names whose difference is no number",
       keyboard,
       "DEDUCE FILE SEQUENCE\nscan_a.dat\nscan_b.dat\nEXIT\nYES\n",
       {"ERROR: Could not deduce required file sequence\n"},
       {},
       0,
       {}},
      {"the calculator subtracts the lower value from the top",
       keyboard,
       "CALCULATOR\n2\n5\n-\nQUIT\nEXIT\nYES\n",
       {"ENTER VALUE OR OPERATOR", "RESULT:              3             0",
        "Main menu: ENTER COMMAND [CALIBRATION]"},
       {},
       0,
       {}},
      // Input that runs out inside a command ends the run with status 1.
      {"the calculator ends with the input",
       keyboard,
       "CALCULATOR\n2\n",
       {"ENTER VALUE OR OPERATOR", "WARNING: The input ran out inside a command", "INFO: BYE: VENSO"},
       {},
       1,
       {}},
      {"block copy without memories",
       with_data,
       "BLOCK COPY\nEXIT\nYES\n",
       {"WARNING: No internal memories are currently defined\n"
        "         You can defined internal memories with the \"INTERNAL MEMORY\" command\n"},
       {"INTERNAL STORE NUMBER"},
       0,
       {}},
      {"axes scales asks four values",
       with_data,
       "AXES SCALES\n0.5\n2\n0\n1\nEXIT\nYES\n",
       {"1ST X-AXIS ELEMENT VALUE", "X-AXIS ELEMENT INCREMENT", "1ST Y-AXIS ELEMENT VALUE",
        "Y-AXIS ELEMENT INCREMENT"},
       {},
       0,
       {}},
      {"the change notes",
       keyboard,
       "CHANGES\nEXIT\nYES\n",
       {"VENSO: NOTES OF IMPORTANT CHANGES"},
       {},
       0,
       {}},
      {"the macros menu through the command stream",
       command_stream,
       "GUI\nMACROS / LOG FILE\n?\nSTOP MACRO\nEXIT\nEXIT MENU\nEXIT\nYES\n",
       {"MENU CHOICE (GRAPHICAL INPUT)",
        "RUN SEQUENCE: Run a macro repeatedly e.g. on a file sequence", "INFO: BYE: VENSO"},
       {"ERROR"},
       0,
       {}},
      {"the set-up menu without data",
       command_stream,
       "GUI\nSET-UP\nGEOMETRY\n?\nEXIT\nEXIT MENU\nEXIT\nYES\n",
       {"DATA NEEDED, BUT NONE IS DEFINED",
        "OVER-RIDE VALUES: Define over-riding experimental values", "INFO: BYE: VENSO"},
       {},
       0,
       {}},
      {"a menu left by the end of the input",
       command_stream,
       "GUI\nSET-UP\n",
       {"ERROR: The command stream ended inside a command", "INFO: BYE: VENSO"},
       {},
       1,
       {}},
  };
  for (const VensoCase& c : cases) {
    // The checks are made inside a shared function, so the row's name is attached here to show
    // which case failed.
    SCOPED_TRACE(c.name);
    check_venso_case(c);
  }
}

// The macro runs out while the SET-UP menu is still open. Unlike an exhausted command stream this
// is no error: control goes back to the main menu, where the typed EXIT and YES end the run with
// status 0.
TEST(FilesCommands, MacroEndingInsideASubMenuHandsBackToTheKeyboard) {
  VensoRun run;
  // The macro's name follows "-mac" directly, so this argument replays m.mac from the start of the
  // run.
  run.args = {"-nogr", "-dim20x10", "-macm.mac"};
  run.files["m.mac"] = "GUI\nSET-UP\n?\n";
  run.input = "EXIT\nYES\n";
  run.timeout = std::chrono::seconds(30);
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> expected = {"GEOMETRY: Alter diffraction geometry parameters",
                                             "  *** END OF MACRO FILE ***",
                                             "Main menu: ENTER COMMAND", "INFO: BYE: VENSO"};
  // The result equals the size of the list when the texts were all found in their order.
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
}

}  // namespace
