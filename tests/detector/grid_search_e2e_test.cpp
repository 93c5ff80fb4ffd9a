// "FIND PEAKS" and the distortion commands of the calibration sub-menu,
// driven through the venso binary on synthetic grid images.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/support/virtual_server.h"
#include "tests/detector/grid_fixtures.h"
#include "tests/e2e/harness.h"

namespace {

// Turns the grid into the bytes of an image file: the codec writes a temporary file, which is read
// back whole and deleted, because the run takes its input files as contents, not paths. The name
// is the same for each call in one process, so a call must finish with its file before the next
// begins. The calls here run one after another.
std::string grid_file(const GridImage& g) {
  const std::vector<float> values = g.values();
  std::vector<float> x(g.width), y(g.height);
  // Axis values are pixel centres: index 0 is pixel 1 and lies at 0.5, the same k - 0.5 rule by
  // which the fixture places its spots. A spot made at 230.5 therefore also answers to a click
  // typed as 230.5.
  for (int i = 0; i < g.width; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < g.height; ++j) y[j] = j + 0.5f;
  // One name per process: the cases run side by side.
  const std::string name =
      ::testing::TempDir() + "grid_search_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, g.width, g.height, 1, 1, g.width, g.height, x.data(), y.data(),
                       values.data(), nullptr, "grid image", "X", "Y", "Z", false, 1e-4f, 1e-4f,
                       retstat, status);
  // Binary mode keeps the image bytes as they were written.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::remove(name.c_str());
  return s.str();
}

// Spots run from 30.5 to 30.5 + 20 x 20 = 430.5, which leaves 29.5 pixels to the edge of the
// 460-pixel image. That is more than the 6 sigma (15.78 pixels) over which a spot is drawn, so no
// spot is cut. The middle spot (11, 11) lies at 230.5, where the typed clicks go.
GridImage grid21() {
  GridImage g;
  g.width = g.height = 460;
  return g;
}

// Clicks typed as one point each on the middle spot and its neighbours, the defaults of every
// search question, spacing 5000 microns, no vignetting, and the estimates
// accepted.
const std::string find_peaks =
    "FIND PEAKS\n1\n230.5\n230.5\n1\n250.5\n230.5\n1\n230.5\n250.5\n\n\n\n\n\n5000\nNO\n\n\n\n\n\n";
// After unescaping, the answer is two backslashes, typed where the first click question expects a
// number of coordinates.
const std::string escape_at_click = "FIND PEAKS\n\\\\\n";
const std::string read_image = "INPUT DATA\n\nimage.vso\n";
// The first EXIT with NO goes back from the calibration sub-menu to the main menu, and the second
// with YES ends the program. Input must therefore be inside the sub-menu when this is appended.
const std::string leave = "EXIT\nNO\nEXIT\nYES\n";

// Runs one command stream without graphics. The perfect grid is always present as image.vso; a
// second image, given as file contents, appears as broken.vso only if it is not empty.
VensoResult run(const std::string& input, const std::string& second = {}) {
  VensoRun r;
  // The dimensions equal the width and height of grid21(), so a change there has to be made here
  // too.
  r.args = {"-nogr", "-dim460x460"};
  r.files["image.vso"] = grid_file(grid21());
  if (!second.empty()) r.files["broken.vso"] = second;
  r.input = input;
  r.timeout = std::chrono::seconds(300);
  return run_venso(r);
}

TEST(FindPeaks, WholeGridFromTypedClicks) {
  // The inversion is asked for twice because each call turns the direction round: the first gives
  // ideal to distorted, the second goes back to distorted to ideal. Both messages are expected
  // below in that order.
  VensoResult r = run(read_image + "CALIBRATION\n" + find_peaks +
                      "INVERSE DISTORTED/IDEAL\nINVERSE DISTORTED/IDEAL\n" + leave);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // find_in_order gives the number of strings matched in sequence, so 35, the length of the list,
  // means that none is absent or out of place. Add to the count when adding a string. The pixel
  // size follows from the answers: 5000 microns over 20 pixels is 250.
  EXPECT_EQ(find_in_order(
                r.out,
                {"Calibration sub-menu: ENTER COMMAND [FIND PEAKS]",
                 "NUMBER OF COORDINATES (GRAPHICAL INPUT)",
                 "NUMBER OF COORDINATES (GRAPHICAL INPUT)",
                 "NUMBER OF COORDINATES (GRAPHICAL INPUT)",
                 "MAXIMUM PEAK SEARCH DISTANCE (PIXELS)", "PEAK DETECTION RATIO",
                 "PEAK STANDARD DEVIATION WIDTH (PIXELS)", "NUMBER OF SUB-PIXELS",
                 "INFO: Starting peaks found O.K.",
                 "INFO: Starting peak is at position    230.50000   230.50000",
                 "INFO: Next first grid axis peak is at position    250.50000   230.50000",
                 "INFO: Next second grid axis peak is at position    230.50000   250.50000",
                 "PROGRESS REPORT FREQUENCY (PEAKS)",
                 "INFO: Starting peak search, this takes some time for big grids",
                 "INFO: Found    400  peaks",
                 "INFO: Number of peaks found =    441",
                 "INFO: Number of grid peaks (X/Y) =     21    21 (     441)",
                 "INFO: Time taken = ", "GRID SPACING (CENTRE TO CENTRE IN microns)",
                 "CORRECT OFF-AXIS MASK VIGNETTING",
                 "INFO: Average pixel size in X-direction =     250.0000 +-     0.0000 microns",
                 "INFO: Average pixel size in Y-direction =     250.0000 +-     0.0000 microns",
                 "INFO: Overall average pixel size =     250.0000 +-     0.0000 microns",
                 "INFO: RMS pixel size in X-direction =     250.0000",
                 "INFO: RMS pixel size in Y-direction =     250.0000",
                 "INFO: Average rotation based on rows =     0.000000 +-     0.0000 degrees",
                 "INFO: Average rotation based on columns =     0.000000 +-     0.0000 degrees",
                 "IDEAL X-PIXEL SIZE (MICRONS)", "GRID ROTATION ANGLE (DEGREES)",
                 "X-NUMBER OF IDEAL HOLE", "Y-NUMBER OF IDEAL HOLE",
                 "Calibration sub-menu: ENTER COMMAND [DISPLAY DISTORTION]",
                 "INFO: Distortion now defined from ideal grid to distorted grid",
                 "Calibration sub-menu: ENTER COMMAND [FIT GRID PEAKS]",
                 "INFO: Distortion now defined from distorted grid to ideal grid"}),
            35u)
      << r.out;
  EXPECT_EQ(r.out.find("is not available yet"), std::string::npos) << r.out;
}

// The default command in the prompt shows the state: [FIND PEAKS] while no peaks are held,
// [DISPLAY DISTORTION] after a good search. The cases check that only a completed search sets it,
// that an escape leaves it alone and that a failed search clears it.
TEST(FindPeaks, PeakCommandsAndTheFoundFlag) {
  GridImage broken = grid21();
  // The hole is in the middle row, two spots right of the centre. The three clicked spots (11,
  // 11), (12, 11) and (11, 12) are still there, so the search starts normally and fails only on
  // its way along the arm.
  broken.missing = {{13, 11}};
  const std::string refusal = "WARNING: No peak centres have been found you must \"FIND PEAKS\"";
  // In the last case the second search gets find_peaks without its final five empty lines. Those
  // accept the two pixel sizes, the rotation and the two hole numbers, which are not asked after a
  // failure; left in, they would be read as commands. The spacing and vignetting answers stay,
  // since the vignetting question is still expected.
  const std::vector<VensoCase> cases = {
      {"distortion commands need peaks", {},
       read_image + "CALIBRATION\nRE-CALCULATE DISTORTION\nINVERSE DISTORTED/IDEAL\n" + leave,
       {refusal, "ENTER COMMAND [FIND PEAKS]", refusal, "ENTER COMMAND [FIND PEAKS]"},
       {"GRID SPACING", "INFO: Distortion now defined"}},
      {"an escape at the clicks of a first search finds nothing", {},
       read_image + "CALIBRATION\n" + escape_at_click + "RE-CALCULATE DISTORTION\n" + leave,
       {"NUMBER OF COORDINATES (GRAPHICAL INPUT)", refusal},
       {"RESET \"status\"", "INFO: Starting peak search"}},
      {"an escape at the clicks keeps the earlier peaks", {},
       read_image + "CALIBRATION\n" + find_peaks + escape_at_click +
           "RE-CALCULATE DISTORTION\n5000\n\n\n\n\n\n" + leave,
       {"ENTER COMMAND [DISPLAY DISTORTION]", "NUMBER OF COORDINATES (GRAPHICAL INPUT)",
        "GRID SPACING (CENTRE TO CENTRE IN microns)",
        "INFO: Average pixel size in X-direction =     250.0000", "ENTER COMMAND [EXIT]"},
       {refusal, "RESET \"status\""}},
      {"a failed search clears the found peaks", {},
       read_image + "CALIBRATION\n" + find_peaks + "EXIT\nNO\nINPUT DATA\n\nbroken.vso\n" +
           "CALIBRATION\n" + find_peaks.substr(0, find_peaks.size() - 5) +
           "RE-CALCULATE DISTORTION\n" + leave,
       {"INFO: Number of peaks found =    441", "ERROR: Peaks are missing from central cross",
        "INFO: Number of grid peaks (X/Y) = ", "CORRECT OFF-AXIS MASK VIGNETTING",
        "ENTER COMMAND [FIND PEAKS]", refusal},
       {}},
  };
  for (const VensoCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets the broken image as well, but only one whose input names broken.vso reads it.
    VensoResult r = run(c.input, grid_file(broken));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    for (const std::string& absent : c.expect_absent) {
      EXPECT_EQ(r.out.find(absent), std::string::npos) << absent << "\n" << r.out;
    }
  }
}


// With the graphics window open the start is marked and the search vectors
// drawn as the positions are given; the search runs as without it.
TEST(FindPeaks, WithTheGraphicsWindow) {
  VirtualServer server;
  // An empty name means that no virtual display could be had, and the test is skipped instead of
  // failing.
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb";
  VensoRun r;
  // The command stream answers the clicks, so nothing waits for the pointer.
  r.args = {"-key", "-dim460x460", "-com"};
  r.env["DISPLAY"] = server.name();
  r.files["image.vso"] = grid_file(grid21());
  r.input = read_image + "CALIBRATION\n" + find_peaks + leave;
  r.timeout = std::chrono::seconds(120);
  VensoResult out = run_venso(r);
  EXPECT_EQ(out.exit_code, 0) << out.out;
  EXPECT_EQ(find_in_order(out.out, {"INFO: Starting peaks found O.K.",
                                    "INFO: Number of grid peaks (X/Y) =     21    21 (     441)",
                                    "ENTER COMMAND [DISPLAY DISTORTION]"}),
            3u)
      << out.out;
  // The search may not leave an error status behind through its drawing, so the reset message has
  // to be absent.
  EXPECT_EQ(out.out.find("RESET \"status\""), std::string::npos) << out.out;
}

}  // namespace
