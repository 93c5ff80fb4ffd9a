// "SAXS / GISAXS" driven through the venso binary by a command stream:
// the projection scan, the spherical modulation, the 1-D transforms, the
// region of interest kept between images, and the buttons that need data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int N = 64;
constexpr double pi = 3.14159265358979323846;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An image file of n x n pixels with values f(pixel centre x, y).
std::string image_file(int n, const std::function<double(double, double)>& f,
                       const std::string& title = "pattern") {
  std::vector<float> x(n), y(n), v(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) x[i] = y[i] = i + 0.5f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) v[j * n + i] = static_cast<float>(f(i + 0.5, j + 0.5));
  const std::string name = ::testing::TempDir() + "saxs_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, n, n, 1, 1, n, n, x.data(), y.data(), v.data(), nullptr, title, "X",
                       "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

struct Read {
  int nx = 0, ny = 0;
  std::vector<float> x, data;
  std::string title, xlabel;
};

Read read_file(const VensoResult& r, const std::string& name) {
  Read out;
  if (!r.exists(name)) return out;
  OwnedSet s(N, N, false, -1.0f);
  int status = st_good_value;
  if (read_venso(r.path(name), s.set, status) != 0) return Read{};
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  out.xlabel = s.set.xlabel;
  out.x = s.x_axis;
  out.data = s.data;
  return out;
}

// Beam centre on the middle pixel edge of the 64 x 64 image.
const std::string geometry =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
    "X_BEAM_CENTRE = 32.0\nY_BEAM_CENTRE = 32.0\nWAVELENGTH = 1.0e-10\n";

double q_of_radius(double r_metres) {
  return 4 * pi / (1.0e-10 * 1e9) * std::sin(std::atan2(r_metres, 0.1) / 2);
}

double profile(double q) { return 100.0 * std::exp(-q * q / 2.0); }

// An isotropic pattern about the beam centre (32, 32).
std::string isotropic_image() {
  return image_file(N, [](double x, double y) {
    return profile(q_of_radius(std::hypot(x - 32.0, y - 32.0) * 1e-4));
  });
}

VensoResult saxs_run(const std::string& choices,
                     const std::map<std::string, std::string>& files = {},
                     const std::map<std::string, std::string>& home_files = {}) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files = files;
  run.home_files = home_files;
  run.files["in.geo"] = geometry;
  run.input = "LOAD GEOMETRY\nin.geo\nGUI\nSAXS / GISAXS\n" + choices +
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(run);
}

// The end of the line at (52, 32) (its mirror image is (12, 32)) and the
// extent from y = 30 to 34: rows 31 to 34 about the centre row edge.
const std::string projection_clicks = "1\n52\n32\n2\n40\n30\n40\n34\nYES\n";

// The rectangle is clicked about the centre held before the projection's
// geometry form; a centre corrected in that form carries the rectangle with
// it, so the scan runs through the corrected centre: symmetric about it
// over its whole length, as the pattern about (36, 30) is.
TEST(SaxsInterface, ProjectionRectangleFollowsTheCentreTheFormGives) {
  const std::string moved = image_file(N, [](double x, double y) {
    return profile(q_of_radius(std::hypot(x - 36.0, y - 30.0) * 1e-4));
  });
  VensoResult r = saxs_run("INPUT\nimage.vso\nPROJECTION\n" + projection_clicks +
                               "X-BEAM CENTRE\n36\nY-BEAM CENTRE\n30\nO.K.\nO.K.\nO.K.\n"
                               "OUTPUT\nVENSO FORMAT\nNO\nscan.vso\n",
                           {{"image.vso", moved}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_EQ(scan.nx, 42) << r.out;
  for (int k = 1; k <= scan.nx; ++k) {
    EXPECT_GT(scan.data[k - 1], 0.0f) << k;
    EXPECT_NEAR(scan.data[k - 1], scan.data[scan.nx - k], 1e-3) << k;
  }
  EXPECT_NEAR(scan.data[20], profile(0.5 * q_of_radius(1e-4)), 1.0);
}

TEST(SaxsInterface, ProjectionGivesASymmetricQScanMatchingTheProfile) {
  VensoResult r = saxs_run("INPUT\nimage.vso\nPROJECTION\n" + projection_clicks +
                               "O.K.\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n"
                               "EXCHANGE\nOUTPUT\nVENSO FORMAT\nNO\nback.vso\n",
                           {{"image.vso", isotropic_image()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_GT(scan.nx, 0) << r.out;
  // A line of 40 pixels: the smallest even number of bins above 40.
  EXPECT_EQ(scan.nx, 42);
  EXPECT_EQ(scan.ny, 1);
  EXPECT_EQ(scan.title, "pattern: Q-Space Projection");
  EXPECT_EQ(scan.xlabel, "Q (Inverse Nanometres)");
  const double bin = q_of_radius(1e-4);
  for (int k = 1; k <= scan.nx; ++k) {
    EXPECT_NEAR(scan.x[k - 1], (k - 0.5 - 21) * bin, 1e-5) << k;
    EXPECT_NEAR(scan.x[k - 1], -scan.x[scan.nx - k], 1e-5) << k;
    EXPECT_NEAR(scan.data[k - 1], scan.data[scan.nx - k], 1e-3) << k;
  }
  // The rows lie half a pixel and one and a half pixels off the line, so
  // each bin is the mean over those radii, corrected by 1 / cos^3 2theta
  // (the two outer bins on each side lack the pixels beyond the line's ends).
  for (int k = 3; k <= scan.nx - 2; ++k) {
    const double s = std::fabs(k - 0.5 - 21);
    double expected = 0;
    for (double off : {0.5, 1.5}) expected += profile(q_of_radius(std::hypot(s, off) * 1e-4));
    expected /= 2;
    const double two_theta = 2 * std::asin(1e-10 * scan.x[k - 1] * 1e9 / (4 * pi));
    expected /= std::pow(std::cos(two_theta), 3);
    EXPECT_NEAR(scan.data[k - 1], expected, 0.01 * expected) << k;
  }
  const Read back = read_file(r, "back.vso");
  ASSERT_EQ(back.nx, N) << r.out;
  EXPECT_EQ(back.title, "pattern");
  const std::string defaults = r.file("~/.venso.def");
  for (const char* key : {"SCAN_TYPE\n2", "SCAN_SUMMATION\nFALSE", "GEOMETRICAL_CORRECTION\nTRUE",
                          "MAXIMUM_D\n50.0"})
    EXPECT_NE(defaults.find(key), std::string::npos) << key << "\n" << defaults;
}

// A radial scan with summation and without the correction: the bins of a
// uniform image hold the width of the rectangle (4 pixels).
TEST(SaxsInterface, SummationGivesTheMeanTimesTheWidth) {
  VensoResult r = saxs_run(
      "INPUT\nimage.vso\nPROJECTION\n" + projection_clicks +
          "O.K.\nSCAN TYPE\nRADIAL\nSUMMATION\nYES\nGEOM. CORR.\nNO\nO.K.\nO.K.\n"
          "OUTPUT\nVENSO FORMAT\nNO\nscan.vso\n",
      {{"image.vso", image_file(N, [](double, double) { return 2.5; }, "flat")}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_EQ(scan.nx, 42) << r.out;
  EXPECT_EQ(scan.title, "flat: Distance Projection");
  EXPECT_EQ(scan.xlabel, "Distance (mm)");
  for (int k = 1; k <= scan.nx; ++k) {
    EXPECT_NEAR(scan.x[k - 1], (k - 0.5 - 21) * 0.1, 1e-5) << k;
    EXPECT_NEAR(scan.data[k - 1], 10.0f, 1e-4) << k;
  }
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NE(defaults.find("SCAN_SUMMATION\nTRUE"), std::string::npos) << defaults;
}

// The default bins of a D-spacing scan: the maximum D-spacing over their
// number; a line as long as the arrays gets no more bins than they hold; a
// long title is cut with its suffix to 80 characters.
TEST(SaxsInterface, ProjectionDefaults) {
  const std::string long_title(70, 'T');
  struct Case {
    const char* name;
    std::string clicks;
    std::string control;
    int nx;
    double step;
    std::string title;
  };
  const Case cases[] = {
      {"D-spacing bins from the maximum D-spacing", projection_clicks,
       "SCAN TYPE\nD-SPACINGS\nGEOM. CORR.\nNO\nO.K.\n", 42, 50.0 / 42, "pattern: D-Spacings Projection"},
      {"bins held to the array width", "1\n64\n32\n2\n40\n30\n40\n34\nYES\n",
       "SCAN TYPE\nRADIAL\nO.K.\n", 64, 0.1, "pattern: Distance Projection"},
      {"2-theta bins of one pixel", projection_clicks, "SCAN TYPE\n2-THETA\nO.K.\n", 42,
       std::atan2(1e-4, 0.1) * 180 / pi, "pattern: 2-theta Projection"},
  };
  for (const Case& c : cases) {
    VensoResult r = saxs_run("INPUT\nimage.vso\nPROJECTION\n" + c.clicks + "O.K.\n" +
                                 c.control + "O.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n",
                             {{"image.vso", isotropic_image()}});
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    const Read scan = read_file(r, "scan.vso");
    ASSERT_EQ(scan.nx, c.nx) << c.name << "\n" << r.out;
    EXPECT_EQ(scan.title, c.title) << c.name;
    EXPECT_NEAR(scan.x[1] - scan.x[0], c.step, 1e-4 * c.step) << c.name;
    EXPECT_NEAR(scan.x[0], -(c.nx / 2 - 0.5) * c.step, 1e-3 * c.step) << c.name;
  }
  VensoResult r = saxs_run(
      "INPUT\nimage.vso\nPROJECTION\n" + projection_clicks +
          "O.K.\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n",
      {{"image.vso", image_file(N, [](double, double) { return 1.0; }, long_title)}});
  const Read scan = read_file(r, "scan.vso");
  EXPECT_EQ(scan.title, long_title + ": Q-Space") << r.out;
}

// INTEGRATE as in the powder interface: the scan becomes the current data,
// EXCHANGE brings the image back; a cancelled form changes nothing.
TEST(SaxsInterface, IntegrateAndExchange) {
  VensoResult r = saxs_run(
      "INPUT\nimage.vso\nINTEGRATE\nCANCEL\nOUTPUT\nVENSO FORMAT\nNO\nfirst.vso\n"
      "INTEGRATE\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n"
      "EXCHANGE\nOUTPUT\nVENSO FORMAT\nNO\nback.vso\n",
      {{"image.vso", image_file(N, [](double, double) { return 1.0; }, "flat")}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(read_file(r, "first.vso").title, "flat") << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_GT(scan.nx, 1) << r.out;
  EXPECT_EQ(scan.ny, 1);
  EXPECT_EQ(scan.title, "flat: 2-theta Scan");
  const Read back = read_file(r, "back.vso");
  EXPECT_EQ(back.nx, N);
  EXPECT_EQ(back.title, "flat");
}

// A region answered "NO" is asked for again; the second one is used.
TEST(SaxsInterface, ARegionAnsweredNoIsAskedAgain) {
  VensoResult r = saxs_run("INPUT\nimage.vso\nPROJECTION\n1\n40\n32\n2\n36\n30\n36\n34\nNO\n" +
                               projection_clicks +
                               "O.K.\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n",
                           {{"image.vso", isotropic_image()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"IS THE DEFINED PROJECTION REGION O.K.",
                                  "IS THE DEFINED PROJECTION REGION O.K."}),
            2u)
      << r.out;
  EXPECT_EQ(read_file(r, "scan.vso").nx, 42) << r.out;
}

// A cancel in the control form leaves everything as it was: the image
// stays the current data even though the memory holds an earlier scan.
TEST(SaxsInterface, ACancelledProjectionChangesNothing) {
  VensoResult r = saxs_run("INPUT\nimage.vso\nPROJECTION\n" + projection_clicks +
                               "O.K.\nO.K.\nO.K.\nEXCHANGE\nPROJECTION\n" + projection_clicks +
                               "O.K.\nCANCEL\nOUTPUT\nVENSO FORMAT\nNO\nafter.vso\n",
                           {{"image.vso", isotropic_image()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read after = read_file(r, "after.vso");
  ASSERT_EQ(after.nx, N) << r.out;
  EXPECT_EQ(after.title, "pattern");
}

TEST(SaxsInterface, SphericalModulationAboutAClickedMeridian) {
  // Meridian straight up from the beam centre (32, 32).
  VensoResult r = saxs_run("INPUT\nimage.vso\nSPHERICAL MOD\n1\n32\n50\n"
                           "OUTPUT\nVENSO FORMAT\nNO\nmod.vso\n",
                           {{"image.vso", image_file(N, [](double, double) { return 4.0; })}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Meridian angle (degrees) =     90.0000"), std::string::npos) << r.out;
  const Read mod = read_file(r, "mod.vso");
  ASSERT_EQ(mod.nx, N) << r.out;
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      const double a = std::atan2(j - 0.5 - 32.0, i - 0.5 - 32.0) - pi / 2;
      ASSERT_NEAR(mod.data[(j - 1) * N + (i - 1)], 4.0 * std::fabs(std::sin(a)), 1e-5)
          << i << " " << j;
    }
}

TEST(SaxsInterface, SphericalModulationRefusesTheBeamCentreAndKeepsTheData) {
  VensoResult r = saxs_run("INPUT\nimage.vso\nSPHERICAL MOD\n\\\\\nSPHERICAL MOD\n1\n32\n32\n"
                           "OUTPUT\nVENSO FORMAT\nNO\nmod.vso\n",
                           {{"image.vso", image_file(N, [](double, double) { return 4.0; })}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Meridian point must not be on beam centre"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Meridian angle"), std::string::npos) << r.out;
  const Read mod = read_file(r, "mod.vso");
  ASSERT_EQ(mod.nx, N) << r.out;
  for (int k = 0; k < N * N; ++k) ASSERT_EQ(mod.data[k], 4.0f) << k;
}

// On the projected scan: log I against log q. "Transformation completed"
// follows a transform only, not a warning or a cancel.
TEST(SaxsInterface, OneDTransformsOfTheScan) {
  VensoResult r = saxs_run(
      "INPUT\nimage.vso\n1-D TRANSFORMS\nPROJECTION\n" + projection_clicks +
          "O.K.\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n1-D TRANSFORMS\nCANCEL\n"
          "1-D TRANSFORMS\nLOG I\nYES\nLOG X\nYES\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nlog.vso\n",
      {{"image.vso", isotropic_image()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"THE DATA IS NOT 1-D !", "Transformation completed"}), 2u)
      << r.out;
  std::size_t count = 0;
  for (std::size_t at = r.out.find("Transformation completed"); at != std::string::npos;
       at = r.out.find("Transformation completed", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << r.out;
  const Read scan = read_file(r, "scan.vso");
  const Read logs = read_file(r, "log.vso");
  ASSERT_EQ(scan.nx, 42) << r.out;
  ASSERT_EQ(logs.nx, 42) << r.out;
  for (int k = 0; k < scan.nx; ++k) {
    EXPECT_NEAR(logs.data[k], std::log10(scan.data[k]), 1e-5) << k;
    EXPECT_NEAR(logs.x[k], std::log10(std::fabs(scan.x[k])), 1e-5) << k;
  }
}

// The region of interest of a second image: kept with REMEMBER ROI while
// the image is large enough, else the whole image.
TEST(SaxsInterface, RememberRoiBetweenImages) {
  std::map<std::string, std::string> files = {
      {"big.vso", image_file(N, [](double, double) { return 1.0; }, "big")},
      {"small.vso", image_file(32, [](double, double) { return 2.0; }, "small")}};
  struct Case {
    const char* name;
    std::string choices;
    int expected_nx;
  };
  const Case cases[] = {
      {"remembered from the smaller image", "REMEMBER ROI\nINPUT\nsmall.vso\nINPUT\nbig.vso\n",
       32},
      {"forgotten again", "REMEMBER ROI\nINPUT\nsmall.vso\nFORGET ROI\nINPUT\nbig.vso\n", N},
      {"off from the start", "INPUT\nsmall.vso\nINPUT\nbig.vso\n", N},
  };
  for (const Case& c : cases) {
    VensoResult r = saxs_run(c.choices + "OUTPUT\nVENSO FORMAT\nNO\nout.vso\n", files);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    const Read out = read_file(r, "out.vso");
    EXPECT_EQ(out.nx, c.expected_nx) << c.name << "\n" << r.out;
    EXPECT_EQ(out.title, "big") << c.name;
  }
}

// The state survives leaving the interface; the key, when present, sets it
// on every entry.
TEST(SaxsInterface, TheRoiItemFollowsItsStateAndTheKey) {
  const std::string forget = "FORGET ROI: Don't remember region of interest between input images";
  const std::string remember = "REMEMBER ROI: Remember region of interest between input images";
  const std::string keyed =
      "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\nREMEMBER_ROI\nTRUE\n";
  struct Case {
    const char* name;
    std::string choices;
    bool with_key;
    std::string shown;
  };
  const Case cases[] = {
      {"kept on leaving and entering", "REMEMBER ROI\nEXIT\nSAXS / GISAXS\n?\n", false, forget},
      {"off at the start of a run", "?\n", false, remember},
      {"set by the key on entry", "?\n", true, forget},
      {"set by the key again on the next entry", "FORGET ROI\nEXIT\nSAXS / GISAXS\n?\n", true,
       forget},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> home;
    if (c.with_key) home[".venso.def"] = keyed;
    VensoResult r = saxs_run(c.choices, {}, home);
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.out;
    const std::size_t help = r.out.rfind("?: This help on the menu choices");
    ASSERT_NE(help, std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.shown, help), std::string::npos) << c.name << "\n" << r.out;
  }
}

TEST(SaxsInterface, ButtonsThatNeedDataWarnWithoutIt) {
  const char* needing[] = {"BEAM CENTRE", "OUTPUT", "CAKE",  "PROJECTION",     "INTEGRATE",
                           "Z-SCALING",   "PRINT",  "MASK",  "ZOOM IN",        "1-D TRANSFORMS",
                           "SPHERICAL MOD", "MATHS"};
  std::string choices;
  for (const char* item : needing) choices += std::string(item) + "\n";
  choices += "NORMALISE\nHELP\n";
  VensoResult r = saxs_run(choices);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  std::vector<std::string> expected(std::size(needing), "DATA NEEDED, BUT NONE IS DEFINED");
  expected.push_back("NOT YET IMPLEMENTED");
  expected.push_back("END OF HELP TEXT");
  EXPECT_EQ(find_in_order(r.out, expected), expected.size()) << r.out;
  std::size_t count = 0;
  for (std::size_t at = r.out.find("DATA NEEDED"); at != std::string::npos;
       at = r.out.find("DATA NEEDED", at + 1))
    ++count;
  EXPECT_EQ(count, std::size(needing)) << r.out;
}

// With the graphics window open the same stream draws the image, the
// welcome box, the region outline, the meridian and the scan as a graph.
TEST(SaxsInterface, WithTheGraphicsWindow) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb";
  VensoRun run;
  run.args = {"-key", "-dim64x64", "-com"};
  run.env["DISPLAY"] = server.name();
  run.files["image.vso"] = isotropic_image();
  run.files["in.geo"] = geometry;
  run.input = "LOAD GEOMETRY\nin.geo\nGUI\nSAXS / GISAXS\nHELP\nO.K.\nINPUT\nimage.vso\n"
              "SPHERICAL MOD\n1\n50\n32\nPROJECTION\n" +
              projection_clicks +
              "O.K.\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\nEXCHANGE\n"
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  run.timeout = std::chrono::seconds(120);
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("RESET \"status\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Meridian angle (degrees) =      0.00000"), std::string::npos) << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_EQ(scan.nx, 42) << r.out;
  EXPECT_EQ(scan.title, "pattern: Q-Space Projection");
  for (int k = 1; k <= scan.nx; ++k) EXPECT_NEAR(scan.x[k - 1], -scan.x[scan.nx - k], 1e-5);
}

// Entry writes the geometry in use to the keys; EXIT writes it again.
TEST(SaxsInterface, EntryStoresTheGeometryRecord) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nSAXS / GISAXS\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string defaults = r.file("~/.venso.def");
  for (const char* key : {"WAVELENGTH\n1.54", "SAMPLE_DISTANCE\n .315000", "X_BEAM_CENTRE\n500.0",
                          "Y_BEAM_CENTRE\n500.0"})
    EXPECT_NE(defaults.find(key), std::string::npos) << key << "\n" << defaults;
}

}  // namespace
