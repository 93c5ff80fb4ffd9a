// The "2-D FITTING" interface of the GUI top menu with the window open on
// a virtual X server: menu choices, clicks, prompts and message-window
// answers come from the command stream; the results text is saved from its
// message window, the data and the memory are written at the keyboard
// afterwards, and the settings file is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int GN = 64;

double fit2d_peak(double x, double y) {
  return 100.0 * std::exp(-0.5 * ((x - 30.5) * (x - 30.5) + (y - 34.5) * (y - 34.5)) / 9.0);
}

std::string fit2d_point(double x, double y) {
  return "1\n" + std::to_string(x) + "\n" + std::to_string(y) + "\n";
}

// A Gaussian by three clicks: its centre and a half-height point along X and Y.
std::string fit2d_gaussian() {
  const double hwhm = 3.0 * std::sqrt(2.0 * std::log(2.0));
  return "INITIALISE\nGAUSSIAN\n" + fit2d_point(30.5, 34.5) + fit2d_point(30.5 + hwhm, 34.5) +
         fit2d_point(30.5, 34.5 + hwhm) + "EXIT\n";
}

struct Fit2dImage {
  std::vector<float> values;
  std::string title;
};

Fit2dImage fit2d_read(const VensoResult& r, const std::string& name) {
  Fit2dImage image;
  if (!r.exists(name)) return image;
  OwnedSet s(GN, GN, false, -1.0f);
  s.set.title = image.title;
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  image.title = s.set.title;
  if (retstat == 0 && s.set.xnumdat == GN && s.set.ynumdat == GN) image.values = s.data;
  return image;
}

std::optional<float> fit2d_key(const VensoResult& r, const std::string& name) {
  std::istringstream in(r.file("~/.venso.def"));
  for (std::string line; std::getline(in, line);) {
    if (line != name) continue;
    std::string value;
    if (!std::getline(in, value)) break;
    return std::stof(value);
  }
  return std::nullopt;
}

// The interface entered from the GUI top menu with the image read at the
// keyboard; `after` runs at the keyboard once the GUI is left.
VensoResult fit2d_run(const VirtualServer& server, const std::string& items,
                      const std::string& after = "", const std::string& before = "") {
  VensoRun run;
  run.args = {"-dim64x64", "-key", "-com"};
  run.files["image.vso"] = own_format_image(GN, "peak", fit2d_peak);
  run.input = before + "INPUT DATA\n\nimage.vso\nGUI\n2-D FITTING\n" + items +
              "EXIT\nEXIT MENU\n" + after + "EXIT\nYES\n";
  run.env["DISPLAY"] = server.name();
  run.timeout = std::chrono::seconds(240);
  return run_venso(run);
}

std::vector<std::string> fit2d_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Fit2dInterface, AGaussianOfThreeClicksIsFittedAndItsResultsListed) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const VensoResult r = fit2d_run(
      server, fit2d_gaussian() + "OPTIMISE\nRESULTS\nSAVE\nresults.txt\nO.K.\n",
      "EXCHANGE\nOUTPUT DATA\n\nmodel.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("INFO: The fit model is stored in the \"memory\", use \"EXCHANGE\""),
            std::string::npos)
      << r.out;
  ASSERT_TRUE(r.exists("results.txt")) << r.out;
  const std::vector<std::string> lines = fit2d_lines(r.file("results.txt"));
  ASSERT_EQ(lines.size(), 12u) << r.file("results.txt");
  EXPECT_EQ(lines[0], "PARAMETERS OF FIT");
  EXPECT_EQ(lines[3], "No Quantity  Value      Error");
  const char* names[] = {"GAU 1 XCe", "GAU 1 YCe", "GAU 1 MAX", "GAU 1 1SD", "GAU 1 2SD",
                         "GAU 1 ANG"};
  const float expected[] = {30.5f, 34.5f, 100.0f, 3.0f, 3.0f};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string& line = lines[5 + i];
    ASSERT_EQ(line.size(), 33u) << line;
    EXPECT_EQ(line.substr(0, 10), std::string(names[i]) + " ");
    // The standard error of a fit of noise-free data: small, not 0. The
    // peak is round, so the data do not tell its angle: that error is no
    // measure of the fit, only defined (and large).
    const std::string error = line.substr(24);
    EXPECT_GT(std::stof(error), 0.0f) << line;
    EXPECT_TRUE(std::isfinite(std::stof(error))) << line;
    if (i < 5) {
      EXPECT_EQ(error.substr(5, 2), "E-") << line;
      EXPECT_LT(std::stof(error), 0.01f) << line;
    }
    if (i < 5) {
      EXPECT_NEAR(std::stof(line.substr(11, 12)), expected[i], 0.02f);
    }
  }
  EXPECT_EQ(lines[11].substr(0, 10), "GAU 1 INT ");
  // 2 pi h s1 s2
  EXPECT_NEAR(std::stof(lines[11].substr(11)), 2.0 * M_PI * 100.0 * 9.0, 10.0);

  const Fit2dImage model = fit2d_read(r, "model.vso");
  ASSERT_FALSE(model.values.empty()) << r.out;
  EXPECT_EQ(model.title.substr(0, 9), "FIT MODEL");
  for (int j : {10, 35, 50})
    for (int i : {5, 31, 40})
      EXPECT_NEAR(model.values[(j - 1) * GN + (i - 1)], fit2d_peak(i - 0.5, j - 0.5), 0.05)
          << i << "," << j;
}

TEST(Fit2dInterface, AFitThatIsNoCleanOneSaysSoInTheWindow) {
  // A Gaussian clicked far from the peak, where the image is 0, cannot be
  // held: the model keeps its values, the memory the residuals of
  // INITIALISE, and RESULTS says that what was reached is no fit. A budget
  // too small stops the fit short: it is kept, and the window says so too.
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  struct Case {
    const char* name;
    std::string items;
    std::vector<std::string> box;  // the warning box's lines, from the log
    const char* results;           // the first line of RESULTS
    const char* memory;            // the memory's title
  };
  const Case cases[] = {
      {"a feature that vanishes",
       "INITIALISE\nGAUSSIAN\n" + fit2d_point(5.0, 5.0) + fit2d_point(7.0, 5.0) +
           fit2d_point(5.0, 7.0) + "EXIT\nOPTIMISE\n",
       {"A feature of the model vanished: the fit is not made",
        "(the model keeps its values; the terminal says why)"},
       "VALUES REACHED BY A FIT THAT FAILED: NOT IN THE MODEL", "RESIDUALS"},
      {"a budget too small", "SET-UP\nITER / PAR\n0.9\nO.K.\n" + fit2d_gaussian() + "OPTIMISE\n",
       {"Problem fitting the model to the data", "(the fit is kept; the terminal says why)"},
       "PARAMETERS OF FIT", "FIT MODEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r =
        fit2d_run(server, c.items + "RESULTS\nSAVE\nresults.txt\nO.K.\n",
                  "EXCHANGE\nOUTPUT DATA\n\nmemory.vso\n", "OPEN LOG\n\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    ASSERT_TRUE(r.exists("venso.log")) << r.out;
    std::vector<std::string> box = {"WARNING: GUI WARNING MESSAGE"};
    box.insert(box.end(), c.box.begin(), c.box.end());
    EXPECT_EQ(find_in_order(r.file("venso.log"), box), box.size()) << r.file("venso.log");
    ASSERT_TRUE(r.exists("results.txt")) << r.out;
    EXPECT_EQ(fit2d_lines(r.file("results.txt"))[0], c.results);
    const Fit2dImage memory = fit2d_read(r, "memory.vso");
    ASSERT_FALSE(memory.values.empty()) << r.out;
    EXPECT_EQ(memory.title.substr(0, 9), c.memory);
  }
}

// A sloping level of 20 counts with noise under an elliptical peak.
double fit2d_peak_on_slope(double x, double y) {
  const double dx = x - 30.5, dy = y - 34.5;
  const unsigned h = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u);
  const double noise = static_cast<double>((h ^ (h >> 13)) * 0x5bd1e995u >> 8 & 0xffff) / 65536.0 - 0.5;
  return 20.0 + 0.3 * x - 0.2 * y + 100.0 * std::exp(-0.5 * (dx * dx / 9.0 + dy * dy / 16.0)) +
         6.0 * noise;
}

TEST(Fit2dInterface, TheInterfaceAndTheKeyboardFitReachTheSameFitFromTheSameClicks) {
  // A background of orders 2, 2 started from orders 1, 1, and a Gaussian:
  // the interface's OPTIMISE and the keyboard's, on the same data from the
  // same clicks, give the same values and errors to the last digit shown.
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const double h = std::sqrt(2.0 * std::log(2.0));
  const std::string model = "2-D POLYNOMIAL\n2\n2\n1\n1\nGAUSSIAN\n" + fit2d_point(30.5, 34.5) +
                            fit2d_point(30.5 + 3.0 * h, 34.5) + fit2d_point(30.5, 34.5 + 4.0 * h) +
                            "EXIT\n";
  std::vector<std::string> tables[2];
  for (int road = 0; road < 2; ++road) {
    VensoRun run;
    run.args = {"-dim64x64", "-key", "-com"};
    run.files["image.vso"] = own_format_image(GN, "peak", fit2d_peak_on_slope);
    run.input = road == 0 ? "INPUT DATA\n\nimage.vso\nGUI\n2-D FITTING\nINITIALISE\n" + model +
                                "OPTIMISE\nRESULTS\nSAVE\nresults.txt\nO.K.\nEXIT\nEXIT MENU\n"
                                "EXIT\nYES\n"
                          : "INPUT DATA\n\nimage.vso\nFIT\nINPUT PARAMETERS\nGRAPHICALLY\n" +
                                model + "OPTIMISE\nRESULTS\nEXIT\nEXIT\nYES\n";
    run.env["DISPLAY"] = server.name();
    run.timeout = std::chrono::seconds(240);
    const VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    std::string text = road == 0 ? r.file("results.txt") : r.out.substr(r.out.rfind("PARAMETERS OF FIT"));
    for (const std::string& line : fit2d_lines(text))
      if (line.rfind("PCH", 0) == 0 || line.rfind("GAU", 0) == 0) tables[road].push_back(line);
  }
  ASSERT_EQ(tables[0].size(), 16u);
  EXPECT_EQ(tables[0], tables[1]);
}

TEST(Fit2dInterface, SubtractLeavesTheResidualsAndAddRestoresTheData) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const VensoResult r = fit2d_run(
      server, fit2d_gaussian() + "OPTIMISE\nSUBTRACT\n",
      "OUTPUT DATA\n\nresiduals.vso\nGUI\n2-D FITTING\nADD\nEXIT\nEXIT MENU\n"
      "OUTPUT DATA\n\nrestored.vso\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const Fit2dImage residuals = fit2d_read(r, "residuals.vso");
  const Fit2dImage restored = fit2d_read(r, "restored.vso");
  ASSERT_FALSE(residuals.values.empty()) << r.out;
  ASSERT_FALSE(restored.values.empty()) << r.out;
  for (int j = 1; j <= GN; ++j)
    for (int i = 1; i <= GN; ++i) {
      const std::size_t k = (j - 1) * GN + (i - 1);
      const float data = static_cast<float>(fit2d_peak(i - 0.5, j - 0.5));
      ASSERT_NEAR(residuals.values[k], 0.0f, 0.05f) << i << "," << j;
      // data - model + model: the same value but for the rounding of a sum.
      ASSERT_NEAR(restored.values[k], data, 1e-5f * std::max(1.0f, data)) << i << "," << j;
    }
}

TEST(Fit2dInterface, WithoutAModelOrAWholeMemoryNothingChanges) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  struct Case {
    const char* name;
    std::string items;
  };
  const Case cases[] = {
      {"OPTIMISE without a model", "OPTIMISE\nSUBTRACT\n"},
      {"INITIALISE without features", "INITIALISE\nEXIT\nOPTIMISE\nSUBTRACT\n"},
      {"the memory smaller than the region",
       "ZOOM IN\n2\n10.5\n10.5\n50.5\n50.5\n" + fit2d_gaussian() + "OPTIMISE\nFULL\nSUBTRACT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VensoResult r = fit2d_run(server, c.items, "OUTPUT DATA\n\nafter.vso\n");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const Fit2dImage after = fit2d_read(r, "after.vso");
    ASSERT_FALSE(after.values.empty()) << r.out;
    for (int j = 1; j <= GN; ++j)
      for (int i = 1; i <= GN; ++i)
        ASSERT_EQ(after.values[(j - 1) * GN + (i - 1)],
                  static_cast<float>(fit2d_peak(i - 0.5, j - 0.5)))
            << i << "," << j;
  }
}

TEST(Fit2dInterface, TheIterationsKeyIsStoredWithTheBeamCentre) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const VensoResult r = fit2d_run(server, "SET-UP\nITER / PAR\n20.0\nO.K.\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string defaults = r.file("~/.venso.def");
  const std::optional<float> iterations = fit2d_key(r, "2DFIT_ITERATIONS");
  ASSERT_TRUE(iterations.has_value()) << r.out << defaults;
  EXPECT_FLOAT_EQ(*iterations, 20.0f);
  // The beam centre the interface holds (its own start of 1000, 1000 when
  // no key held one) is stored after the iterations; the other values of
  // the geometry are not.
  EXPECT_EQ(fit2d_key(r, "X_BEAM_CENTRE"), std::optional<float>(1000.0f)) << defaults;
  EXPECT_EQ(fit2d_key(r, "Y_BEAM_CENTRE"), std::optional<float>(1000.0f)) << defaults;
  EXPECT_LT(defaults.find("2DFIT_ITERATIONS"), defaults.find("X_BEAM_CENTRE")) << defaults;
  EXPECT_LT(defaults.find("X_BEAM_CENTRE"), defaults.find("Y_BEAM_CENTRE")) << defaults;
  EXPECT_EQ(defaults.find("SAMPLE_DISTANCE"), std::string::npos) << defaults;
  EXPECT_EQ(defaults.find("WAVELENGTH"), std::string::npos) << defaults;
}


// The peak image with every variance 2, as the bytes of a file.
std::string fit2d_image_with_variances() {
  std::vector<float> x(GN), y(GN), v(GN * GN), e(GN * GN, 2.0f);
  for (int i = 0; i < GN; ++i) x[i] = y[i] = i + 0.5f;
  for (int j = 0; j < GN; ++j)
    for (int i = 0; i < GN; ++i) v[j * GN + i] = static_cast<float>(fit2d_peak(i + 0.5, j + 0.5));
  const std::string name = ::testing::TempDir() + "fit2d_variances_" + std::to_string(getpid()) +
                           ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, GN, GN, 1, 1, GN, GN, x.data(), y.data(), v.data(), e.data(),
                       "peak", "X", "Y", "Z", true, 1e-4f, 1e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

// The memory first holds data with variances (exchanged in); the fit
// model written over it has none, so SUBTRACT leaves the data's own.
TEST(Fit2dInterface, SubtractAddsNoStaleVariancesOfTheMemory) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  VensoRun run;
  run.args = {"-dim64x64", "-var", "-key", "-com"};
  run.files["image.vso"] = fit2d_image_with_variances();
  run.input = "INPUT DATA\n\nimage.vso\nEXCHANGE\nINPUT DATA\n\nimage.vso\nGUI\n2-D FITTING\n" +
              fit2d_gaussian() + "OPTIMISE\nSUBTRACT\nEXIT\nEXIT MENU\nOUTPUT DATA\n\nres.vso\n"
              "EXIT\nYES\n";
  run.env["DISPLAY"] = server.name();
  run.timeout = std::chrono::seconds(240);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(r.exists("res.vso")) << r.out;
  OwnedSet s(GN, GN, true, -1.0f);
  FioImageView view = fio_image_view(s.set);
  int retstat = 0, status = st_good_value;
  float px = 0, py = 0, over = 0;
  fio_read_venso_file(r.path("res.vso"), view, retstat, px, py, over, status);
  ASSERT_EQ(retstat, 0);
  ASSERT_TRUE(view.variances != nullptr) << r.out;
  const std::vector<float>&data = s.data, &variances = s.variances;
  for (int k = 0; k < GN * GN; ++k) {
    ASSERT_EQ(variances[k], 2.0f) << k;
    ASSERT_NEAR(data[k], 0.0f, 0.05f) << k;
  }
}

}  // namespace
