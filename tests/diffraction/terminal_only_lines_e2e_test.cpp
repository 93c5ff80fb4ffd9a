// Lines the program writes on the terminal alone: seen in the output, never
// copied into the log file with the messages and prompts around them.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

TEST(TerminalOnlyLines, TheLorentzLineStaysOutOfTheLog) {
  VensoRun run;
  run.args = {"-nogr", "-dim32x32", "-com"};
  run.files["image.vso"] = own_format_image(32, "ring", [](double x, double y) {
    return 100.0 + (x - 16.0) * (x - 16.0) + (y - 16.0) * (y - 16.0);
  });
  run.input =
      "OPEN LOG\n\nINPUT DATA\n\nimage.vso\nFIT\n"
      "POWDER DIFFRACTION\nNO\nNO\nNONE\nNO\n100\nNO\nEXIT\nCLOSE LOG\nEXIT\nYES\n";
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Ready for input of Lorentz Geometry"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("venso.log")) << r.out;
  const std::string log = r.file("venso.log");
  // The prompts before and after it are in the log; the line itself is not.
  EXPECT_NE(log.find("CHANGE BEAM CENTRE AND/OR TILT VALUES"), std::string::npos) << log;
  EXPECT_NE(log.find("TYPE OF LORENTZIAN CORRECTION TO APPLY"), std::string::npos) << log;
  EXPECT_EQ(log.find("Ready for input of Lorentz Geometry"), std::string::npos) << log;
}

}  // namespace
