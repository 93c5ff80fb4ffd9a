// The series commands with the graphics window open on a virtual X server
// of the test's own, driven by a command stream: every image, prompt and
// scan graph is drawn on the way, and the results are those of a run
// without graphics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

double series_window_ring(int k, double x, double y) {
  const double r = std::hypot(x - 31.3, y - 32.6) - (8.0 + 2.0 * k);
  return 5.0 + 100.0 * std::exp(-r * r / 4.5);
}

VensoResult series_window_run(const std::string& display) {
  VensoRun run;
  run.args = display.empty() ? std::vector<std::string>{"-nogr", "-dim64x64", "-com"}
                             : std::vector<std::string>{"-key", "-dim64x64", "-com"};
  if (!display.empty()) run.env["DISPLAY"] = display;
  // The pauses that show each step in the window take no time.
  run.env["VENSO_WAIT_SCALE"] = "0";
  for (int k = 1; k <= 3; ++k)
    run.files["w_" + std::to_string(k) + ".vso"] =
        own_format_image(64, "ring", [k](double x, double y) { return series_window_ring(k, x, y); });
  run.files["in.geo"] =
      "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
      "X_BEAM_CENTRE = 31.3\nY_BEAM_CENTRE = 32.6\nWAVELENGTH = 1.0e-10\n";
  run.input =
      "LOAD GEOMETRY\nin.geo\nGUI\nFILE SERIES\n"
      "AVERAGE\nw_1.vso\nYES\nw_3.vso\n1\nOUTPUT\nVENSO FORMAT\nNO\naverage.vso\n"
      "INTEGRATE\nw_1.vso\nYES\nw_3.vso\n1\nO.K.\nEXIT\nO.K.\nO.K.\nNO\n"
      "OUTPUT\nVENSO FORMAT\nNO\nseries.vso\n"
      "INPUT (1-D)\nw_1.vso\nYES\nw_3.vso\n1\n32\nOUTPUT\nVENSO FORMAT\nNO\nrows.vso\n"
      "COMPOSITE\nw_1.vso\nYES\nw_3.vso\n1\nSUBTRACT\nNO\nROI\nYES\nNO. PER ROW\n3\n"
      "RE-BIN NO.\n2\nO.K.\nEXIT\nYES\nOUTPUT\nVENSO FORMAT\nNO\ncomposite.vso\n"
      "PROJECTIONS\nw_1.vso\nYES\nw_3.vso\n1\nNO\nzel\n2\n10.5\n32.0\n40.5\n32.0\n2\n20.0\n"
      "28.0\n20.0\n36.0\nYES\nOUTPUT\nVENSO FORMAT\nNO\nprojections.vso\n"
      "HELP\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  run.timeout = std::chrono::seconds(180);
  return run_venso(run);
}

TEST(SeriesWindow, CommandsDrawAndGiveTheResultsOfARunWithoutGraphics) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const VensoResult shown = series_window_run(server.name());
  ASSERT_EQ(shown.exit_code, 0) << shown.out << shown.err;
  EXPECT_EQ(shown.out.find("ERROR"), std::string::npos) << shown.out;
  const VensoResult plain = series_window_run("");
  ASSERT_EQ(plain.exit_code, 0) << plain.out << plain.err;
  for (const char* name : {"average.vso", "series.vso", "rows.vso", "composite.vso", "projections.vso"}) {
    ASSERT_TRUE(shown.exists(name)) << name << shown.out;
    EXPECT_EQ(shown.file(name), plain.file(name)) << name;
  }
}

}  // namespace
