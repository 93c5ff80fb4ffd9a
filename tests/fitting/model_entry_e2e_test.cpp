// The graphical model entry reached from the keyboard fit sub-menu
// ("INPUT PARAMETERS", "GRAPHICALLY") with the graphics window on a virtual
// X server of the run's own and the keyboard menus: menu choices, orders
// and positions come from the command stream; the model is read back from
// the model file written by "SAVE MODEL" and the residuals from the
// memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fitting/fit_model.h"
#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int EN = 64;

// The keyword lines of a model file, keys without blanks.
std::map<std::string, std::string> entry_model_keys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find(" = ");
    if (at == std::string::npos) continue;
    std::string key = line.substr(0, at);
    key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
    keys[key] = line.substr(at + 3);
  }
  return keys;
}

std::string entry_key(const char* name, int i) { return std::string(name) + "(" + std::to_string(i) + ")"; }

std::vector<float> entry_read_image(const VensoResult& r, const std::string& name) {
  if (!r.exists(name)) return {};
  OwnedSet s(EN, EN, false, -1.0f);
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  if (retstat != 0 || s.set.xnumdat != EN || s.set.ynumdat != EN) return {};
  return s.data;
}

VensoResult entry_run(const std::string& image, const std::string& fit_input,
                      const std::string& before = "", const std::string& after = "",
                      std::map<std::string, std::string> files = {}) {
  const VirtualServer server;
  VensoRun run;
  run.args = {"-key", "-dim64x64", "-com"};
  run.env["DISPLAY"] = server.name();
  run.files = std::move(files);
  run.files["image.vso"] = image;
  run.input = before + "INPUT DATA\n\nimage.vso\nFIT\n" + fit_input + "EXIT\n" + after +
              "EXIT\nYES\n";
  return run_venso(run);
}

// One position as the coordinate input takes it when typed.
std::string entry_point(double x, double y) {
  return "1\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n";
}

// Height 100 at (30.5, 34.5), standard deviation 3 in both directions.
double entry_peak(double x, double y) {
  return 100.0 * std::exp(-0.5 * ((x - 30.5) * (x - 30.5) + (y - 34.5) * (y - 34.5)) / 9.0);
}

TEST(ModelEntry, APolynomialOfOrdersOneAndOneGivesItsFourCodes) {
  const VensoResult r = entry_run(
      own_format_image(EN, "tilted", [](double x, double y) { return 3.0 + 0.5 * x - 0.25 * y; }),
      "INPUT PARAMETERS\nGRAPHICALLY\n2-D POLYNOMIAL\n1\n1\n1\n1\nEXIT\nSAVE MODEL\np.mdl\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("INFO: Control passed to graphics window"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("p.mdl")) << r.out;
  auto keys = entry_model_keys(r.file("p.mdl"));
  EXPECT_EQ(std::stoi(keys["NUMBER_OF_PARAMETERS"]), 4);
  EXPECT_EQ(std::stoi(keys["X_ORDER"]), 1);
  EXPECT_EQ(std::stoi(keys["Y_ORDER"]), 1);
  const int codes[] = {12001, 22001, 32001, 42001};
  const char* names[] = {"PCH 0X 0Y", "PCH 1X 0Y", "PCH 0X 1Y", "PCH 1X 1Y"};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(std::stoi(keys[entry_key("MODEL_PARAMETERS_INFO", i)]), codes[i - 1]) << i;
    EXPECT_EQ(keys[entry_key("PARAMETER_NAMES", i)].substr(0, 9), names[i - 1]) << i;
  }
}

TEST(ModelEntry, APolynomialOrderPairBeyondOneFeatureIsRefusedAtThePrompt) {
  // X order 39 leaves Y order 0 to 1 (40 x 2 = 80 coefficients at most).
  const VensoResult r = entry_run(
      own_format_image(EN, "flat", [](double, double) { return 1.0; }),
      "INPUT PARAMETERS\nGRAPHICALLY\n2-D POLYNOMIAL\n39\n2\nO.K.\nO.K.\n1\n0\n0\nEXIT\nSAVE MODEL\n"
      "p.mdl\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The refusal and the help are boxes in the window; the order is asked
  // again.
  const std::string ask = "POLYNOMIAL Y ORDER (Range: 0 to 1)";
  const std::size_t first = r.out.find(ask);
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(ask, first + 1), std::string::npos) << r.out;
  auto keys = entry_model_keys(r.file("p.mdl"));
  EXPECT_EQ(std::stoi(keys["NUMBER_OF_PARAMETERS"]), 80) << r.out;
}

TEST(ModelEntry, AGaussianPlacedByThreeClicksIsMeasuredAndFitted) {
  const double hwhm = 3.0 * std::sqrt(2.0 * std::log(2.0));
  const VensoResult r = entry_run(
      own_format_image(EN, "peak", entry_peak),
      "INPUT PARAMETERS\nGRAPHICALLY\nGAUSSIAN\n" + entry_point(30.5, 34.5) +
          entry_point(30.5 + hwhm, 34.5) + entry_point(30.5, 34.5 + hwhm) +
          "EXIT\nSAVE MODEL\nstart.mdl\nOPTIMISE\nSAVE MODEL\nfitted.mdl\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto start = entry_model_keys(r.file("start.mdl"));
  ASSERT_EQ(std::stoi(start["NUMBER_OF_PARAMETERS"]), 6) << r.out;
  EXPECT_EQ(std::stoi(start[entry_key("MODEL_PARAMETERS_INFO", 3)]), 30601);
  // The box means of the three clicks: 2 Mc - M1 - M2 is near the height.
  EXPECT_NEAR(std::stof(start[entry_key("MODEL_PARAMETERS", 3)]), 100.0f, 15.0f);
  EXPECT_NEAR(std::stof(start[entry_key("MODEL_PARAMETERS", 4)]), 2.0 * hwhm / 2.354, 1e-3);
  auto fitted = entry_model_keys(r.file("fitted.mdl"));
  const float expected[] = {30.5f, 34.5f, 100.0f, 3.0f, 3.0f};
  for (int i = 1; i <= 5; ++i)
    EXPECT_NEAR(std::stof(fitted[entry_key("MODEL_PARAMETERS", i)]), expected[i - 1], 0.02f)
        << i << r.out;
}

TEST(ModelEntry, RemovingTheLastPeakRestoresTheResidualsAndLeavesAnEmptyModel) {
  const VensoResult r = entry_run(
      own_format_image(EN, "peak", entry_peak),
      "INPUT PARAMETERS\nGRAPHICALLY\nGAUSSIAN\n" + entry_point(30.5, 34.5) +
          entry_point(34.0, 34.5) + entry_point(30.5, 38.0) + "REMOVE LAST PEAK\nEXIT\n",
      "", "ADD\n");
  // ADD refused for want of the memory stops the command stream.
  ASSERT_EQ(r.exit_code, 1) << r.out;
  // No parameters: the memory is not described as residuals.
  EXPECT_NE(r.out.find("WARNING: No data is stored in the memory at present"), std::string::npos)
      << r.out;
}

// A row-line model file: centre (32, 40) above the beam centre (32, 12),
// orders -2 to 2 of heights 30 to 70, no reflected row, peaks of about
// 2 pixels apart from each other.
std::string entry_rowline_model() {
  const double px = 1.0e-4, distance = 0.02, dy = 28.0 * px;
  const double slant = std::sqrt(distance * distance + dy * dy);
  const double degree = 3.1415925 / 180.0;
  const double values[] = {-2.0, 2.0, 32.0, 12.0, 32.0, 40.0, 20.0 * degree, px * 8.0 / slant,
                           px * 2.0 / slant, 0.0, 1.5, 4.0 * degree, 30.0, 40.0, 50.0, 60.0,
                           70.0};
  const int codes[] = {1015001,  1025001,  20035001, 20045001, 20055001, 20065001,
                       50075001, 10085001, 10095001, 105001,   10115001, 50125001,
                       135001,   145001,   155001,   165001,   175001};
  std::string m = "! VENSO Fit Model Parameter File\n \nNUMBER_OF_FUNCTIONS = 1\n"
                  "NUMBER_OF_PARAMETERS = 17\n";
  for (int i = 1; i <= 17; ++i) {
    const std::string at = "(" + std::to_string(i) + ") = ";
    char value[40];
    std::snprintf(value, sizeof value, "%.8g", values[i - 1]);
    m += "PARAMETER_NAMES" + at + "P" + std::to_string(i) + "\n";
    m += "MODEL_PARAMETERS_INFO" + at + std::to_string(codes[i - 1]) + "\n";
    m += "MODEL_PARAMETERS" + at + value + "\n";
    m += std::string("PARAMETER_CONSTRAINTS") + at + (i <= 2 ? "True" : "False") + "\n";
    m += "SCALE_FACTORS" + at + "1.0\n";
  }
  return m;
}

// The row-line drawn by the model itself ("MODEL") and then entered on that
// image: its start intensities are measured where the model puts the
// peaks, so that they come out near the heights drawn and the residuals
// left in the memory are small.
TEST(ModelEntry, RowLineIntensitiesAreMeasuredWhereTheModelPutsThePeaks) {
  const std::string geometry = "! VENSO Experimental Geometry Parameter File\n \n"
                               "SAMPLE_DISTANCE = 0.02\nX_BEAM_CENTRE = 32.0\n"
                               "Y_BEAM_CENTRE = 12.0\nWAVELENGTH = 1.0e-10\n";
  const VensoResult r = entry_run(
      own_format_image(EN, "zero", [](double, double) { return 0.0; }),
      "LOAD MODEL\ntrue.mdl\nMODEL\nEXIT\nEXCHANGE\nOUTPUT DATA\n\ndrawn.vso\nFIT\n"
      "INPUT PARAMETERS\nGRAPHICALLY\nROW-LINE\n-2\n2\n32.0\n40.0\n20.0\n8.0\n2.0\n0.0\n1.5\n"
      "4.0\nEXIT\nSAVE MODEL\nrow.mdl\n",
      "LOAD GEOMETRY\nin.geo\n", "EXCHANGE\nOUTPUT DATA\n\nres.vso\n",
      {{"in.geo", geometry}, {"true.mdl", entry_rowline_model()}});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto keys = entry_model_keys(r.file("row.mdl"));
  ASSERT_EQ(std::stoi(keys["NUMBER_OF_PARAMETERS"]), 17) << r.out;
  EXPECT_EQ(keys[entry_key("PARAMETER_NAMES", 13)].substr(0, 9), "ROW 1I -2");
  const std::vector<float> drawn = entry_read_image(r, "drawn.vso");
  const std::vector<float> residual = entry_read_image(r, "res.vso");
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(EN * EN)) << r.out;
  ASSERT_EQ(residual.size(), drawn.size()) << r.out;
  for (int k = -2; k <= 2; ++k) {
    const float measured = std::stof(keys[entry_key("MODEL_PARAMETERS", 15 + k)]);
    const float height = 50.0f + 10.0f * k;
    EXPECT_GT(measured, 0.4f * height) << "order " << k;
    EXPECT_LT(measured, 1.05f * height) << "order " << k;
  }
  float peak = 0.0f, left = 0.0f;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    peak = std::max(peak, drawn[i]);
    left = std::max(left, std::fabs(residual[i]));
  }
  EXPECT_GT(peak, 30.0f);
  EXPECT_LT(left, 0.6f * peak);
}


// A twin pair of polar peaks about (32, 32): heights 80 at (44, 32) and 40
// at (20, 32), radial standard deviation 2, angular 0.25 radians.
double entry_twin(double x, double y) {
  const double d = std::hypot(x - 32.0, y - 32.0), phi = std::atan2(y - 32.0, x - 32.0);
  const double radial = (d - 12.0) / 2.0;
  double twin = phi - 3.1415926535;
  if (twin < -3.1415926535) twin += 2.0 * 3.1415926535;
  return 80.0 * std::exp(-0.5 * (radial * radial + phi * phi / 0.0625)) +
         40.0 * std::exp(-0.5 * (radial * radial + twin * twin / 0.0625));
}

TEST(ModelEntry, ATwinPolarGaussianTakesItsCentreAndTwinByClicks) {
  const double radial = 2.0 * std::sqrt(2.0 * std::log(2.0)), arc = radial * 0.25 * 12.0 / 2.0;
  const VensoResult r = entry_run(
      own_format_image(EN, "twin", entry_twin),
      "INPUT PARAMETERS\nGRAPHICALLY\nTWIN POLAR GAUSSIAN\n" + entry_point(32.0, 32.0) +
          entry_point(44.0, 32.0) + entry_point(44.0 + radial, 32.0) +
          entry_point(44.0, 32.0 + arc) + entry_point(20.0, 32.0) +
          "EXIT\nSAVE MODEL\ntwin.mdl\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  auto keys = entry_model_keys(r.file("twin.mdl"));
  ASSERT_EQ(std::stoi(keys["NUMBER_OF_PARAMETERS"]), 8) << r.out;
  const char* names[] = {"X-CEN SYM", "Y-CEN SYM", "TPG 1 XCe", "TPG 1 YCe",
                         "TPG 1 MAX", "TPG 1 RAD", "TPG 1 ANG", "TPG 1 MX2"};
  const float values[] = {32.0f, 32.0f, 44.0f, 32.0f, 70.0f, 2.0f, 0.25f, 35.0f};
  const float tolerances[] = {1e-4f, 1e-4f, 1e-4f, 1e-4f, 20.0f, 0.01f, 0.01f, 10.0f};
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(names[i - 1]);
    EXPECT_EQ(keys[entry_key("PARAMETER_NAMES", i)].substr(0, 9), names[i - 1]);
    EXPECT_EQ(std::stoi(keys[entry_key("MODEL_PARAMETERS_INFO", i)]), i * 10000 + 1001);
    EXPECT_NEAR(std::stof(keys[entry_key("MODEL_PARAMETERS", i)]), values[i - 1],
                tolerances[i - 1]);
  }
}

}  // namespace
