// "ON-LINE CRYSTALLOGRAPHY" driven through the venso binary by a command
// stream: input of an image with two spots, the peak search with its form,
// the peaks file and the statistics, the refusals of the form and the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

// Each spot is a Gaussian 1000 high on a background of 100. The divisor 8 is twice the variance,
// so the variance is 4 and the width 2 pixels, which gives a volume of 2 * pi * 4 * 1000, about
// 25133. The intensity check in the first test rests on these numbers. The centres lie between
// whole pixels, so a search that returned only the brightest pixel would miss them.
std::string xtal_two_spots() {
  return own_format_image(128, "spots", [](double x, double y) {
    const auto spot = [](double dx, double dy) {
      return 1000.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
    };
    return 100.0 + spot(x - 40.3, y - 50.7) + spot(x - 90.6, y - 70.2);
  });
}

// Both images are put into every run, so a case chooses its data by the file name it enters. The
// fixed end of the stream leaves the interface, then the menu, then the program. The choices must
// therefore end back in the interface's own menu: a case that reaches the peak editor brings its
// own EXIT, or the closing lines would answer the wrong prompts.
VensoResult xtal_run(const std::string& choices) {
  VensoRun run;
  run.args = {"-nogr", "-dim128x128", "-com"};
  run.files["run1_0042.vso"] = xtal_two_spots();
  run.files["flat_0001.vso"] = own_format_image(128, "flat", [](double, double) { return 100.0; });
  run.input = "GUI\nON-LINE CRYSTALLOGRAPHY\n" + choices + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(run);
}

// A newline at the end of the text gives no extra empty element, so the size is the number of
// written lines: one heading plus one line per peak.
std::vector<std::string> xtal_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(XtallographyInterface, PeakSearchFindsTwoSpotsAndWritesThePeaksFile) {
  VensoResult r = xtal_run("INPUT\nrun1_0042.vso\nPEAK SEARCH\nSAVE PEAKS\nYES\nO.K.\nEXIT\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The 11 is the number of texts in the list, all of which must turn up in this order. A text
  // added or removed needs the count changed with it.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Data smoothed or copied", "INFO: Time taken for search = ",
                                  "INFO: Peaks of image run1_0042.vso:", "INFO: Number of peaks found =      2",
                                  "INFO: Number of saturated peaks found =      0",
                                  "INFO: Number of bad \"peaks\" found = ",
                                  "INFO: Average I / Sigma(I) of found peaks = ",
                                  "      Lower    Upper   Number",
                                  "      50.0 to 100000.0:     2",
                                  "      Lower    Upper  Number <I/sigma(I)>",
                                  "     1000.0 to  25.0: "}),
            11u)
      << r.out;
  ASSERT_TRUE(r.exists("run1_0042.peaks")) << r.out;
  const std::vector<std::string> lines = xtal_lines(r.file("run1_0042.peaks"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "      X         Y       INTENSITY      SIGMA    D (Angstroms) ");
  // The width of 62 includes the blank after the closing bracket.
  EXPECT_EQ(lines[0].size(), 62u);
  const double centres[2][2] = {{40.3, 50.7}, {90.6, 70.2}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    // The columns are 10, 10, 12, 12 and 9 characters wide, 53 in all, so a peak line is shorter
    // than the heading.
    ASSERT_EQ(lines[k + 1].size(), 53u);
    std::istringstream fields(lines[k + 1]);
    double x = 0, y = 0, intensity = 0, sigma = 0, d = 0;
    fields >> x >> y >> intensity >> sigma >> d;
    // Peak k is compared with centre k, so the order of the lines in the file is tested as well as
    // the positions.
    EXPECT_NEAR(x, centres[k][0], 0.1);
    EXPECT_NEAR(y, centres[k][1], 0.1);
    // The expected value is the Gaussian volume of about 25133 with the background left out. The
    // tolerance of 300 is a little over one percent.
    EXPECT_NEAR(intensity, 2.0 * 3.14159265 * 4.0 * 1000.0, 300.0);
    EXPECT_GT(sigma, 0.0);
    EXPECT_GT(d, 0.0);
  }
  // The settings are kept as keys for the next run.
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NE(defaults.find("PEAK_SEARCH_OUTPUT\nT"), std::string::npos) << defaults;
}

// The editor after the search: a clicked peak is added without intensity
// (saved, but left out of the statistics), a click on a spot removes it.
TEST(XtallographyInterface, PeaksEditedAfterTheSearchReachTheFileAndTheStatistics) {
  // Each edit gives a number of clicks, then x and y for each. The click at (40, 51) is about 0.4
  // pixels from the spot at (40.3, 50.7) and removes it. The click at (10, 120) is over 70 pixels
  // from any peak and causes the warning.
  VensoResult r = xtal_run(
      "INPUT\nrun1_0042.vso\nPEAK SEARCH\nSAVE PEAKS\nYES\nO.K.\nADD PEAKS\n1\n64\n64\n"
      "REMOVE PEAKS\n2\n40\n51\n10\n120\nEXIT\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The count of 2 is printed by the search before any editing. The statistics come afterwards and
  // count 1: one spot was removed, and the added peak has no intensity to be counted by.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Number of peaks found =      2",
                                  "WARNING: 1 click(s) had no good peak within 10 pixels",
                                  "      50.0 to 100000.0:     1"}),
            3u)
      << r.out;
  const std::vector<std::string> lines = xtal_lines(r.file("run1_0042.peaks"));
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // The remaining found peak moves up to the first line and the added one follows it, with
  // intensity and sigma written as zero.
  EXPECT_EQ(lines[1].substr(0, 20), "      90.6      70.2");
  EXPECT_EQ(lines[2].substr(0, 44), "      64.0      64.0         0.0         0.0");
}

TEST(XtallographyInterface, AFlatImageHasNoPeaks) {
  VensoResult r = xtal_run("INPUT\nflat_0001.vso\nPEAK SEARCH\nSAVE PEAKS\nYES\nO.K.\nEXIT\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // With no peaks there is nothing to divide by, and the average must still be printed as 0.00.
  EXPECT_EQ(find_in_order(r.out, {"INFO: Number of peaks found =      0",
                                  "INFO: Average I / Sigma(I) of found peaks =       0.00",
                                  "       0.0 to   2.0:     0"}),
            3u)
      << r.out;
  ASSERT_TRUE(r.exists("flat_0001.peaks"));
  // The file is written even when nothing was found, and then holds the heading alone.
  EXPECT_EQ(xtal_lines(r.file("flat_0001.peaks")).size(), 1u);
}

// One command stream and what its output must show: the texts in `expect` have to appear in the
// order given, while those in `absent` may not appear anywhere.
struct XtalCase {
  const char* name;
  std::string choices;
  std::vector<std::string> expect;
  std::vector<std::string> absent;
  int exit_code = 0;  // 1: a failed input stopped the command stream
};

TEST(XtallographyInterface, RefusalsAndCancels) {
  // In the spacing case O.K. is first pressed with 5 against a blur size of 9 and is refused. The
  // same form then takes 12 and 3, and the search runs. In the missing file case the PEAK SEARCH
  // that follows must not be carried out, since the stream has already stopped. In the last case
  // no successor of run1_0042.vso exists, so the search has to work on the image already in memory
  // and still find its two spots.
  const XtalCase cases[] = {
      {"a search before any input needs data",
       "PEAK SEARCH\n",
       {"DATA NEEDED, BUT NONE IS DEFINED"},
       {"INFO: Data smoothed or copied"}},
      // The polling runs on the window's events: without the window it
      // would read nothing, and say nothing of it.
      {"automatic input without the graphics window says so and asks nothing",
       "INPUT\nrun1_0042.vso\nAUTO INPUT\nPEAK SEARCH\nO.K.\nEXIT\n",
       {"WARNING: AUTO INPUT needs the graphics window, which this run has not opened",
        "INFO: Number of peaks found =      2"},
       {"SET TIME-OUT ALARM", "AUTO PEAK SEARCH", "STOP INPUT"}},
      {"a spacing not above the blur size is asked again, and the interface goes on",
       "INPUT\nrun1_0042.vso\nPEAK SEARCH\nBLUR SIZE\n9\nMIN. SPACING\n5\nO.K.\nMIN. SPACING\n"
       "12\nBLUR SIZE\n3\nO.K.\nEXIT\n",
       {"\"MIN. SPACING\" MUST BE GREATER THAN \"BLUR SIZE\"",
        "INFO: Number of peaks found =      2"},
       {"110013"}},
      {"a cancelled form searches nothing",
       "INPUT\nrun1_0042.vso\nPEAK SEARCH\nCANCEL\n",
       {},
       {"INFO: Data smoothed or copied"}},
      {"a file selection that reads nothing stops the command stream",
       "INPUT\nmissing_0001.vso\nPEAK SEARCH\n",
       {"WARNING: PROBLEM INPUTTING DATA FROM FILE:",
        "WARNING: File input failed in the command stream. The stream is stopped."},
       {"INFO: Data smoothed or copied"},
       1},
      {"a next or previous file before any input defines no data",
       "NEXT FILE\nPREV FILE\nPEAK SEARCH\n",
       {"DATA NEEDED, BUT NONE IS DEFINED"},
       {"INFO: Data smoothed or copied"}},
      {"the next file of a series that does not go on is not read",
       "INPUT\nrun1_0042.vso\nNEXT FILE\nPEAK SEARCH\nO.K.\nEXIT\n",
       {"INFO: Number of peaks found =      2"},
       {}},
  };
  for (const XtalCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoResult r = xtal_run(c.choices);
    // A wrong exit code ends the whole test, so the cases after it are not run.
    ASSERT_EQ(r.exit_code, c.exit_code) << r.out;
    // For the cancelled form the list is empty, so that case rests on the exit code and the absent
    // text.
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << r.out;
  }
}

}  // namespace
