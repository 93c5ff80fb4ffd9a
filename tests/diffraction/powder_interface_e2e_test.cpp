// "POWDER DIFFRACTION (2-D)" driven through the venso binary by a command
// stream: input of an image, INTEGRATE, OUTPUT and EXCHANGE.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

constexpr int N = 64;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string image_file(float value) {
  std::vector<float> x(N), y(N), v(N * N, value);
  for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
  const std::string name = ::testing::TempDir() + "powder_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, N, N, 1, 1, N, N, x.data(), y.data(), v.data(), nullptr, "flat",
                       "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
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

const std::string geometry =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
    "X_BEAM_CENTRE = 32.0\nY_BEAM_CENTRE = 32.0\nWAVELENGTH = 1.0e-10\n";

VensoResult powder_run(const std::string& choices) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["image.vso"] = image_file(1.0f);
  run.files["dark.vso"] = image_file(0.25f);
  run.files["in.geo"] = geometry;
  // The corrections' pauses for the user to read take no time.
  run.env["VENSO_WAIT_SCALE"] = "0";
  run.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\n" + choices +
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  return run_venso(run);
}

// Values typed into the integration form reach the scan: a radial scan of
// 20 bins without polarisation or the flat-detector correction gives exactly
// 1.0 in every bin of a flat image, and the choices are kept as settings.
TEST(PowderInterface, ChoicesTypedIntoTheIntegrationFormReachTheScan) {
  VensoResult r = powder_run(
      "INPUT\nimage.vso\nO.K.\nINTEGRATE\nO.K.\nSCAN TYPE\nRADIAL\nPOLARISATION\nNO\n"
      "GEOMETRY COR.\nNO\nSCAN BINS\n20\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_EQ(scan.nx, 20) << r.out;
  EXPECT_EQ(scan.ny, 1);
  for (int i = 0; i < scan.nx; ++i) EXPECT_EQ(scan.data[i], 1.0f) << i;
  EXPECT_EQ(r.out.find("polarisation ="), std::string::npos) << r.out;
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NE(defaults.find("SCAN_TYPE\n0"), std::string::npos) << defaults;
}

TEST(PowderInterface, IntegrateGivesATwoThetaScanAndExchangeBringsTheImageBack) {
  VensoResult r = powder_run(
      "INPUT\nimage.vso\nO.K.\nINTEGRATE\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\nscan.vso\nEXCHANGE\nOUTPUT\nVENSO FORMAT\nNO\nback.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Starting to transform active data region (this may "
                                  "take some time)",
                                  "INFO: Minimum fractional intensity decrease owing to "
                                  "polarisation = ",
                                  "INFO: (The reciprocal value is applied to the data.)"}),
            3u)
      << r.out;
  const Read scan = read_file(r, "scan.vso");
  ASSERT_GT(scan.nx, 0) << r.out;
  // The corners lie sqrt(2) * 3.2 mm out: 45 bins, capped by the arrays.
  EXPECT_EQ(scan.nx, 45);
  EXPECT_EQ(scan.ny, 1);
  EXPECT_EQ(scan.title, "flat: 2-theta Scan");
  EXPECT_EQ(scan.xlabel, "2-Theta Angle (Degrees)");
  const double outer = std::hypot(32.0, 32.0) * 1e-4;
  const double step = std::atan2(outer, 0.1) * 180.0 / 3.14159265358979 / 45;
  for (int i = 0; i < scan.nx; ++i) {
    EXPECT_NEAR(scan.x[i], (i + 0.5) * step, 1e-4) << i;
    // Polarisation (P = 0.99) and the flat-detector correction, both near 1
    // at these small angles.
    EXPECT_GT(scan.data[i], 0.99f) << i;
    EXPECT_LT(scan.data[i], 1.02f) << i;
  }
  const Read back = read_file(r, "back.vso");
  ASSERT_EQ(back.nx, N);
  ASSERT_EQ(back.title, "flat");
  for (int k = 0; k < N * N; ++k) ASSERT_EQ(back.data[k], 1.0f) << k;
  // The choices of the forms are kept as settings.
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NE(defaults.find("SCAN_TYPE\n1"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("MAXIMUM_D\n20.0"), std::string::npos) << defaults;
  EXPECT_NE(defaults.find("SAMPLE_DISTANCE\n .100000"), std::string::npos) << defaults;
}

// After INTEGRATE the name offered from the input image is not the image:
// one Return at the question writes the scan beside it, and the image read
// stays as it was.
TEST(PowderInterface, AReturnAtTheOutputQuestionKeepsTheImageRead) {
  const std::string image = image_file(1.0f);
  VensoResult r = powder_run("INPUT\nimage.vso\nO.K.\nINTEGRATE\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\n\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("USE image_out.vso [YES]:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("(exists, will be replaced)"), std::string::npos) << r.out;
  EXPECT_EQ(r.file("image.vso"), image);
  EXPECT_EQ(read_file(r, "image_out.vso").nx, 45) << r.out;
}

// A scan has a Z label of its own: the first scan of a run is the same file
// as every later one of the same image, whatever the memory held before (at
// the second, the image the first swapped out).
TEST(PowderInterface, EveryScanOfAnImageHasTheSameZLabel) {
  const std::string scan = "INPUT\nimage.vso\nO.K.\nINTEGRATE\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\n";
  VensoResult r = powder_run(scan + "first.vso\n" + scan + "second.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.exists("first.vso")) << r.out;
  ASSERT_TRUE(r.exists("second.vso")) << r.out;
  EXPECT_EQ(r.file("first.vso"), r.file("second.vso"));
  EXPECT_NE(r.file("first.vso").find("Intensity"), std::string::npos);
}

TEST(PowderInterface, CommandsNeedingDataWarnWithoutIt) {
  VensoResult r = powder_run("INTEGRATE\nOUTPUT\nEXCHANGE\n?\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"DATA NEEDED, BUT NONE IS DEFINED",
                                  "DATA NEEDED, BUT NONE IS DEFINED",
                                  "INTEGRATE: 2-D to 1-D 2-theta integration"}),
            3u)
      << r.out;
  EXPECT_EQ(r.out.find("Starting to transform"), std::string::npos) << r.out;
}

// On entry the geometry keys are written, so they exist from then on.
TEST(PowderInterface, EntryStoresTheGeometryRecord) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.input = "GUI\nPOWDER DIFFRACTION (2-D)\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string defaults = r.file("~/.venso.def");
  for (const char* key : {"WAVELENGTH\n1.54", "SAMPLE_DISTANCE\n .315000", "TILT_ROTATION\n",
                          "TILT_ANGLE\n", "DETECTOR_ROTATION\n", "X_BEAM_CENTRE\n500.0",
                          "Y_BEAM_CENTRE\n500.0"})
    EXPECT_NE(defaults.find(key), std::string::npos) << key << "\n" << defaults;
}

// Before any input the buttons that work on data warn and do nothing;
// the others do their work (the display menu itself has nothing to show).
TEST(PowderInterface, ButtonsBeforeAnyInput) {
  struct Case {
    const char* button;
    bool needs_data;
    std::string then;  // answers the button's own dialogue takes
    const char* shown;  // a text its work shows, when it has one
  };
  const Case cases[] = {
      {"INTEGRATE", true, "", nullptr},   {"CAKE", true, "", nullptr},
      {"BEAM CENTRE", true, "", nullptr}, {"CALIBRANT", true, "", nullptr},
      {"TILT", true, "", nullptr},        {"CORRECTION", true, "", nullptr},
      {"MASK", true, "", nullptr},        {"PRINT", true, "", nullptr},
      {"OUTPUT", true, "", nullptr},      {"ZOOM IN", true, "", nullptr},
      {"Z-SCALING", true, "", nullptr},
      {"DISPLAY", false, "", "DATA NEEDED, BUT NONE IS DEFINED"},
      {"FULL", false, "", nullptr},       {"UN-ZOOM", false, "", nullptr},
      {"EXCHANGE", false, "", nullptr},
      {"HELP", false, "", "Diffraction Graphical Menu"},
      {"?", false, "", "TILT: Fit tilt and beam centre to powder rings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    VensoResult r = powder_run(std::string(c.button) + "\n" + c.then + "?\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    const std::size_t at = r.out.find(std::string("[null]:") + c.button);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string after = r.out.substr(at);
    const bool warned = after.find("DATA NEEDED, BUT NONE IS DEFINED") != std::string::npos;
    if (c.shown != nullptr) EXPECT_NE(after.find(c.shown), std::string::npos) << after;
    else EXPECT_EQ(warned, c.needs_data) << after;
    // The interface goes on: the next choice is taken.
    EXPECT_NE(after.find("UN-ZOOM: Zoom out to see more of the data"), std::string::npos)
        << after;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
}

// The correction form follows every input while the memory exists: the
// dark current is read into the memory and subtracted from the image;
// CORRECTION later does it again on the corrected image.
TEST(PowderInterface, DarkCurrentCorrectedAfterInputAndByCorrection) {
  const std::string dark = "DARK CURRENT\nYES\nDC FILE\ndark.vso\nO.K.\ndark.vso\n";
  VensoResult r = powder_run("INPUT\nimage.vso\n" + dark +
                             "OUTPUT\nVENSO FORMAT\nNO\nonce.vso\nCORRECTION\n" + dark +
                             "OUTPUT\nVENSO FORMAT\nNO\ntwice.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read once = read_file(r, "once.vso"), twice = read_file(r, "twice.vso");
  ASSERT_EQ(once.nx, N) << r.out;
  ASSERT_EQ(twice.nx, N) << r.out;
  for (int k = 0; k < N * N; ++k) {
    ASSERT_EQ(once.data[k], 0.75f) << k;
    ASSERT_EQ(twice.data[k], 0.5f) << k;
  }
  const std::string defaults = r.file("~/.venso.def");
  EXPECT_NE(defaults.find("DARK_CURRENT_CORRECTION\nTRUE"), std::string::npos) << defaults;
}

// A cancelled correction form leaves the image as it was read.
TEST(PowderInterface, CorrectionCancelledAfterInputKeepsTheImage) {
  VensoResult r = powder_run(
      "INPUT\nimage.vso\nDARK CURRENT\nYES\nCANCEL\nOUTPUT\nVENSO FORMAT\nNO\nout.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const Read out = read_file(r, "out.vso");
  ASSERT_EQ(out.nx, N) << r.out;
  for (int k = 0; k < N * N; ++k) ASSERT_EQ(out.data[k], 1.0f) << k;
  EXPECT_EQ(r.file("~/.venso.def").find("DARK_CURRENT_CORRECTION\nTRUE"), std::string::npos);
}

// Without graphics the format menu of an unknown extension is answered
// from the keyboard, and nothing asks the graphics kernel for anything.
TEST(PowderInterface, InputOfAnUnknownExtensionWithoutGraphicsDrawsNothing) {
  VensoRun run;
  run.args = {"-nogr", "-dim64x64", "-com"};
  run.files["data.xyz"] = "hello\n";
  run.input =
      "GUI\nPOWDER DIFFRACTION (2-D)\nINPUT\ndata.xyz\nCANCEL\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("MENU CHOICE"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Graphics system is not open"), std::string::npos) << r.out;
}

}  // namespace
