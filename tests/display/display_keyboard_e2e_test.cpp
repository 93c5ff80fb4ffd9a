// The keyboard display commands driven by a command stream with the
// graphics off: the intensity scaling by prompts and its settings keys, the
// PostScript colour option, the aspect and display-limit settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Runs the commands as the command stream with the graphics off.
VensoResult run_commands(const std::string& commands) {
  VensoRun run;
  run.args = {"-nogr", "-dim16x8", "-com"};
  run.input = commands + "EXIT\nYES\n";
  return run_venso(run);
}

// The commands as typed at a terminal, where a refused answer is asked for
// again (in a macro or the command stream it stops the input).
VensoResult run_typed(const std::string& commands) {
  VensoRun run;
  run.args = {"-nogr", "-dim16x8"};
  run.input = commands + "EXIT\nYES\n";
  return run_venso(run);
}

// The value stored under a key of the defaults file, or "(absent)".
std::string key_value(const std::string& defaults, const std::string& key) {
  const std::size_t at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return "(absent)";
  const std::size_t start = at + key.size() + 2;
  std::string value = defaults.substr(start, defaults.find('\n', start) - start);
  value.erase(value.find_last_not_of(' ') + 1);
  return value;
}

constexpr char mode_prompt[] = "IMAGE Z-SCALING MODE";
constexpr char min_prompt[] = "MINIMUM DISPLAY VALUE";
constexpr char max_prompt[] = "MAXIMUM DISPLAY VALUE";
constexpr char log_prompt[] = "LOGARITHMIC IMAGE SCALING";

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(ZScaleCommand, StoresTheScalingInTheSettingsKeys) {
  struct Case {
    const char* name;
    std::string answers;  // after "Z-SCALE"
    std::string mode, minimum, maximum, log;
    int min_prompts, max_prompts;
  };
  const Case cases[] = {
      {"user limits, logarithmic", "1\n0\n100\nYES\n", "1", "0.0", "100.0000", "TRUE", 1, 1},
      {"automatic asks no limit", "0\nNO\n", "0", "0.0", "1.000000", "FALSE", 0, 0},
      {"weak peaks asks no limit", "4\nNO\n", "4", "0.0", "1.000000", "FALSE", 0, 0},
      {"user minimum asks only the minimum", "2\n-5\nNO\n", "2", "-5.000000", "1.000000", "FALSE",
       1, 0},
      {"user maximum asks only the maximum", "3\n250\nYES\n", "3", "0.0", "250.0000", "TRUE", 0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = run_commands("Z-SCALE\n" + c.answers);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const std::string def = r.file("~/.venso.def");
    EXPECT_EQ(key_value(def, "Z_SCALING_MODE"), c.mode) << def;
    EXPECT_EQ(key_value(def, "Z_SCALING_MINIMUM"), c.minimum) << def;
    EXPECT_EQ(key_value(def, "Z_SCALING_MAXIMUM"), c.maximum) << def;
    EXPECT_EQ(key_value(def, "Z_SCALING_LOG"), c.log) << def;
    EXPECT_EQ(count_of(r.out, min_prompt), static_cast<std::size_t>(c.min_prompts)) << r.out;
    EXPECT_EQ(count_of(r.out, max_prompt), static_cast<std::size_t>(c.max_prompts)) << r.out;
    EXPECT_EQ(count_of(r.out, log_prompt), 1u) << r.out;
  }
}

TEST(ZScaleCommand, EqualLimitsAreRefusedAndTheModeAskedAgain) {
  const VensoResult r = run_commands("Z-SCALE\n1\n5\n5\n1\n0\n100\nYES\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {
      mode_prompt, min_prompt, max_prompt,
      "WARNING: The minimum of the range has been set greater than or equal to the",
      "WARNING: maximum of the display range. You must reset the values.",
      mode_prompt, min_prompt, max_prompt, log_prompt};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  const std::string def = r.file("~/.venso.def");
  EXPECT_EQ(key_value(def, "Z_SCALING_MODE"), "1") << def;
  EXPECT_EQ(key_value(def, "Z_SCALING_LOG"), "TRUE") << def;
  EXPECT_EQ(key_value(def, "Z_SCALING_MAXIMUM"), "100.0000") << def;
}

TEST(ZScaleCommand, AModeOutsideTheRangeIsRefusedByThePrompt) {
  const VensoResult r = run_typed("Z-SCALE\n7\n0\nNO\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {mode_prompt, "Enter integer in given range",
                                             mode_prompt, log_prompt};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  EXPECT_EQ(key_value(r.file("~/.venso.def"), "Z_SCALING_MODE"), "0");
}

TEST(ZScaleCommand, AnEscapeStoresNothing) {
  const VensoResult r = run_commands("Z-SCALE\n1\n\\\\\n");
  const std::string def = r.file("~/.venso.def");
  EXPECT_EQ(key_value(def, "Z_SCALING_MODE"), "(absent)") << def;
}

TEST(PostScriptOptions, EachCallTogglesColourAndSaysWhich) {
  const VensoResult r = run_commands("POSTSCRIPT OPTIONS\nPOSTSCRIPT OPTIONS\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {
      "WARNING: The user input may change for this option",
      "INFO: Black and white PostScript output will be produced",
      "WARNING: The user input may change for this option",
      "INFO: Colour PostScript output will be produced"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
}

TEST(DisplaySettings, AnsweredValuesAreOfferedNextTime) {
  struct Case {
    const char* name;
    std::string commands;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"aspect kept on an empty answer",
       "ASPECT RATIO\n\nASPECT RATIO\nNO\nASPECT RATIO\n\nASPECT RATIO\nYES\nASPECT RATIO\n\n",
       {"AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY", "[YES]",
        "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY", "[YES]",
        "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY", "[NO]",
        "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY", "[NO]",
        "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY", "[YES]"}},
      {"limits", "DISPLAY LIMITS\n300\n100\nDISPLAY LIMITS\n\n\n",
       {"IMAGE: MAXIMUM PIXEL DIMENSION", "3-D PLOT: MAXIMUM PIXEL DIMENSION",
        "IMAGE: MAXIMUM PIXEL DIMENSION", "[300]", "3-D PLOT: MAXIMUM PIXEL DIMENSION",
        "[100]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = run_commands(c.commands);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
}

// The prompts take only what the display accepts: a limit the display would
// refuse is asked again, and no error ends the command.
TEST(DisplaySettings, LimitsBeyondWhatTheDisplayTakesAreAskedAgain) {
  const VensoResult r =
      run_typed("DISPLAY LIMITS\n5000\n4000\n2500\n2000\nDISPLAY LIMITS\n\n\n");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> expected = {
      "IMAGE: MAXIMUM PIXEL DIMENSION", "Enter integer in given range",
      "IMAGE: MAXIMUM PIXEL DIMENSION", "3-D PLOT: MAXIMUM PIXEL DIMENSION",
      "Enter integer in given range",   "3-D PLOT: MAXIMUM PIXEL DIMENSION",
      "IMAGE: MAXIMUM PIXEL DIMENSION", "[4000]",
      "3-D PLOT: MAXIMUM PIXEL DIMENSION", "[2000]"};
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  EXPECT_EQ(r.out.find("140017"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// Without graphics nothing can be drawn into a file: no name is asked and no
// file is left, rather than an empty file reported as written. The refused
// command stops the stream, so its answer is not taken for a command.
TEST(PrintGraphics, WithTheGraphicsOffNoFileIsAskedOrWritten) {
  const VensoResult r = run_commands("PRINT GRAPHICS\nout.ps\n");
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("The stream is stopped"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Enter name of PostScript output file"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Finished writing graphics file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: Graphics system is turned off"), std::string::npos) << r.out;
  EXPECT_FALSE(r.exists("out.ps"));
}

}  // namespace
