// The intensity-scaling menu of the powder interface with its choices and
// values typed into the command stream; what it leaves is read from the
// settings keys in "~/.venso.def" after exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

std::string key_value(const std::string& defaults, const std::string& key) {
  const std::size_t at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return "(absent)";
  const std::size_t start = at + key.size() + 2;
  std::string value = defaults.substr(start, defaults.find('\n', start) - start);
  value.erase(value.find_last_not_of(' ') + 1);
  return value;
}

TEST(ScalingMenu, ChoicesSetTheModeLimitsAndScale) {
  struct Case {
    const char* name;
    std::string choices;  // in the menu, before its EXIT
    std::string mode, minimum, maximum, log;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"user limits", "USER MIN/MAX\n10\n200\n", "1", "10.00000", "200.0000", "FALSE",
       {"MINIMUM DISPLAY VALUE", "MAXIMUM DISPLAY VALUE"}},
      {"equal limits asked again", "USER MIN/MAX\n50\n50\n10\n200\n", "1", "10.00000",
       "200.0000", "FALSE",
       {"WARNING: The minimum of the range has been set greater than or equal to the",
        "         maximum of the display range. You must reset the values.",
        "MINIMUM DISPLAY VALUE"}},
      {"a step up and down restores the maximum", "USER MIN/MAX\n0\n90\n+ MAXIMUM\n- MAXIMUM\n",
       "1", "0.0", "90.00000", "FALSE", {}},
      // 0 + 90/9 = 10, then 10 - (90 - 10)/10 = 2: not back at 0.
      {"a step up and down moves the minimum", "USER MIN/MAX\n0\n90\n+ MINIMUM\n- MINIMUM\n",
       "1", "2.0", "90.00000", "FALSE", {}},
      {"user minimum only", "USER MINIMUM\n-3\n", "2", "-3.000000", "1.000000", "FALSE", {}},
      {"weak peaks", "WEAK PEAKS\n", "4", "0.0", "1.000000", "FALSE", {}},
      {"logarithmic, the item toggled", "LOG SCALE\n?\n", "0", "0.0", "1.000000", "TRUE",
       {"LINEAR SCALE: Logarithmic or linear image intensity scaling"}},
      {"linear again", "LOG SCALE\nLINEAR SCALE\n?\n", "0", "0.0", "1.000000", "FALSE",
       {"LOG SCALE: Logarithmic or linear image intensity scaling"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim40x30", "-com"};
    run.input = "CREATE DATA\n40\n30\nGUI\nPOWDER DIFFRACTION (2-D)\nZ-SCALING\n" + c.choices +
                "EXIT\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    const std::string def = r.file("~/.venso.def");
    EXPECT_EQ(key_value(def, "Z_SCALING_MODE"), c.mode) << def;
    if (c.minimum == "2.0") {
      EXPECT_NEAR(std::stof(key_value(def, "Z_SCALING_MINIMUM")), 2.0f, 1.0e-4f) << def;
    } else {
      EXPECT_EQ(key_value(def, "Z_SCALING_MINIMUM"), c.minimum) << def;
    }
    EXPECT_EQ(key_value(def, "Z_SCALING_MAXIMUM"), c.maximum) << def;
    EXPECT_EQ(key_value(def, "Z_SCALING_LOG"), c.log) << def;
  }
}

}  // namespace

namespace {

// Input that ends in the menu, alone or within a question of it, ends the
// menu as EXIT would: the run finishes, and what was chosen is kept.
TEST(ScalingMenu, TheEndOfInputEndsTheMenu) {
  struct Case {
    const char* name;
    std::string choices;
    std::string mode, minimum;
  };
  const Case cases[] = {
      {"after a choice", "WEAK PEAKS\n", "4", "0.0"},
      {"within a question, the values given not applied", "USER MINIMUM\n", "2", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim40x30", "-com"};
    run.input = "CREATE DATA\n40\n30\nGUI\nPOWDER DIFFRACTION (2-D)\nZ-SCALING\n" + c.choices;
    run.timeout = std::chrono::seconds(30);
    const VensoResult r = run_venso(run);
    ASSERT_FALSE(r.timed_out) << r.out;
    // The stream ran out inside the command GUI: status 1.
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_NE(r.out.find("ERROR: The command stream ended inside a command"), std::string::npos)
        << r.out;
    const std::string def = r.file("~/.venso.def");
    EXPECT_EQ(key_value(def, "Z_SCALING_MODE"), c.mode) << def;
    EXPECT_EQ(key_value(def, "Z_SCALING_MINIMUM"), c.minimum) << def;
  }
}

}  // namespace
