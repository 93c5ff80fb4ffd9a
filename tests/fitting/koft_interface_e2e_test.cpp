// KOFT (MULTIPLE 1-D FITTING) in the graphics window of a virtual X server,
// answered from the command stream: a model built by two clicks on one of
// three rows, fitted to every row, and the vectors written from the VECTORS
// menu and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/imageproc/image_fixture.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int koft_e2e_nx = 200;

// Row r: a Gaussian on a level of 10. X-axis values are twice the pixel
// coordinate, so that X-axis units differ from pixels.
struct KoftRowTruth {
  double centre, height, sigma;  // pixels
};
const KoftRowTruth koft_e2e_rows[3] = {
    {98.0, 35.0, 2.3},
    {100.0, 40.0, 3.0 / 1.17741},  // half height 3 pixels from the centre
    {103.0, 45.0, 2.8},
};

TestImage koft_e2e_image() {
  TestImage im(koft_e2e_nx, 3);
  for (int i = 0; i < koft_e2e_nx; ++i) im.x_axis[i] = 2.0f * (static_cast<float>(i) + 0.5f);
  im.fill([](int x, int y) {
    const KoftRowTruth& t = koft_e2e_rows[y - 1];
    const double d = (x - 0.5 - t.centre) / t.sigma;
    return static_cast<float>(10.0 + t.height * std::exp(-0.5 * d * d));
  });
  im.title = "three rows";
  return im;
}

// Writes vectors 1..5 to <prefix>k.vso from the VECTORS menu.
std::string koft_e2e_write_vectors(const std::string& prefix) {
  std::string s;
  for (int k = 1; k <= 5; ++k)
    s += "VECTORS\n" + std::to_string(k) + "\nOUTPUT\nVENSO FORMAT\nNO\n" + prefix +
         std::to_string(k) + ".vso\nEXIT\n";
  return s;
}

std::string koft_e2e_constraints(const char* answer) {
  std::string s = "CONSTRAINTS\n";
  for (int k = 1; k <= 4; ++k) s += std::to_string(k) + "\n" + answer + "\n";
  return s + "O.K.\n";
}

TEST(KoftInterface, ClickedModelFittedToEveryRowAndKeptAsVectors) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  VensoRun run;
  run.args = {"-dim200x4", "-key", "-com"};
  run.files["rows.vso"] = vso_bytes(koft_e2e_image());
  run.env["DISPLAY"] = server.name();
  run.timeout = std::chrono::seconds(240);
  run.input = "INPUT DATA\n\nrows.vso\nGUI\nKOFT (MULTIPLE 1-D FITTING)\n"
              // The model on row 2 (Y 1.5): the top at pixel 100, half height at 103.
              "INITIALISE\n1\n100\n1.5\n"
              "GAUSSIAN\n1\n200\n50\n1\n206\n30\n"
              "POLYNOMIAL\n0\n0\nEXIT\n" +
              // Every parameter fixed: the vectors receive the start values.
              koft_e2e_constraints("YES") + "OPTIMISE\n" + koft_e2e_write_vectors("s") +
              koft_e2e_constraints("NO") + "OPTIMISE\nPRINT\nfit.ps\n" + koft_e2e_write_vectors("f") +
              "EXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_FALSE(r.timed_out);
  EXPECT_NE(r.out.find("NOTE: This menu is designed to work on data stored in horizontal"),
            std::string::npos);
  EXPECT_NE(r.out.find("INFO: Number of function calls = "), std::string::npos) << r.out;
  // PRINT right after OPTIMISE writes the row display: the residuals graph
  // and the result lines of the last row.
  EXPECT_NE(r.out.find("INFO: Finished writing graphics file"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("fit.ps"));
  const std::string page = r.file("fit.ps");
  for (const char* text : {"Residuals", "FITTED PARAMETERS", "GAU 1 POS"})
    EXPECT_NE(page.find(text), std::string::npos) << text;

  const std::vector<std::string> names = {"GAU 1 POS", "GAU 1 MAX", "GAU 1  SD", "POL    0",
                                          "GAU 1 INT"};
  std::vector<TestImage> start, fitted;
  for (int k = 1; k <= 5; ++k) {
    for (auto [prefix, into] : {std::pair{"s", &start}, std::pair{"f", &fitted}}) {
      const std::string file = prefix + std::to_string(k) + ".vso";
      ASSERT_TRUE(r.exists(file)) << file << "\n" << r.out;
      into->push_back(vso_image(r.file(file)));
      const TestImage& v = into->back();
      ASSERT_EQ(v.nx, 3) << file;
      EXPECT_EQ(v.title.substr(0, names[k - 1].size()), names[k - 1]) << file;
    }
  }
  // Start values from the clicks (row 2): POS 100 pixels = X 200, MAX 2 (50
  // - 30) = 40, SD 6 / 2.35482 pixels, the level c0 / 2 of what the peak
  // leaves.
  const double sd = 6.0 / 2.35482;
  for (int row = 1; row <= 3; ++row) {
    EXPECT_NEAR(start[0].v(row, 1), 200.0, 1e-2) << row;
    EXPECT_NEAR(start[1].v(row, 1), 40.0, 1e-2) << row;
    EXPECT_NEAR(start[2].v(row, 1), 2.0 * sd, 1e-2) << row;
    EXPECT_NEAR(start[3].v(row, 1), 10.0, 0.2) << row;
  }
  // Fitted: every row its own peak, centres and widths in X-axis units.
  for (int row = 1; row <= 3; ++row) {
    const KoftRowTruth& t = koft_e2e_rows[row - 1];
    EXPECT_NEAR(fitted[0].v(row, 1), 2.0 * t.centre, 2e-2) << row;
    EXPECT_NEAR(fitted[1].v(row, 1), t.height, 2e-2 * t.height) << row;
    EXPECT_NEAR(fitted[2].v(row, 1), 2.0 * t.sigma, 2e-2) << row;
    EXPECT_NEAR(fitted[3].v(row, 1), 10.0, 5e-2) << row;
    EXPECT_NEAR(fitted[4].v(row, 1), t.height * 2.0 * t.sigma * 2.50663, 0.03 * t.height) << row;
  }
}

}  // namespace
