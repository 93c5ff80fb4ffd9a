// What the row fits of KOFT (MULTIPLE 1-D FITTING) leave in the vectors,
// driven from the command stream with the graphics off: rows with pixels
// that are not finite, a row whose fit fails, and no drawing without a
// window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/imageproc/image_fixture.h"

namespace {

// Three rows of 40, each a Gaussian of height 40 (sigma 2.5) on 10, centred
// at pixel coordinate centre(r).
TestImage ko_rows(double (*centre)(int)) {
  TestImage im(40, 3);
  im.fill([centre](int x, int y) {
    const double d = (x - 0.5 - centre(y)) / 2.5;
    return static_cast<float>(10.0 + 40.0 * std::exp(-0.5 * d * d));
  });
  return im;
}

double ko_drifting(int row) { return 19.0 + row; }

const std::string ko_enter = "GUI\nKOFT (MULTIPLE 1-D FITTING)\n";
const std::string ko_leave = "EXIT\nEXIT MENU\nEXIT\nYES\n";
// The model on row 1: a Gaussian clicked at its top and at half height,
// and a constant.
const std::string ko_model = "INITIALISE\n1\n20\n0.5\nGAUSSIAN\n1\n20\n50\n1\n22.94\n30\n"
                             "POLYNOMIAL\n0\n0\nEXIT\n";
// Vector 1 (the centres) written to v1.vso.
const std::string ko_centres = "VECTORS\n1\nOUTPUT\nVENSO FORMAT\nNO\nv1.vso\nEXIT\n";
// Vector 6 (the row flag, after 4 parameters and 1 result) to v6.vso.
const std::string ko_flags = "VECTORS\n6\nOUTPUT\nVENSO FORMAT\nNO\nv6.vso\nEXIT\n";

struct KoRun {
  VensoResult result;
  TestImage centres;
};

KoRun ko_run(const TestImage& rows, const std::string& choices,
             const std::map<std::string, std::string>& env = {}) {
  VensoRun run;
  run.env = env;
  run.args = {"-nogr", "-com", "-dim40x3"};
  run.files["rows.vso"] = vso_bytes(rows);
  run.input = "INPUT DATA\n\nrows.vso\n" + ko_enter + choices + ko_leave;
  run.timeout = std::chrono::seconds(120);
  KoRun r{run_venso(run), TestImage()};
  EXPECT_EQ(r.result.exit_code, 0) << r.result.out;
  if (r.result.exists("v1.vso")) r.centres = vso_image(r.result.file("v1.vso"), 500, 1);
  return r;
}

TEST(KoftOutcome, ARowWithAPixelThatIsNotFiniteGetsItsOwnFit) {
  struct Case {
    const char* name;
    float value;
    int x;  // in row 2
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"NaN far from the peak", std::numeric_limits<float>::quiet_NaN(), 38},
      {"NaN on the peak", std::numeric_limits<float>::quiet_NaN(), 21},
      {"+Inf far from the peak", inf, 2},
      {"+Inf near the peak", inf, 23},
      {"-Inf far from the peak", -inf, 37},
      {"-Inf near the peak", -inf, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage rows = ko_rows(ko_drifting);
    rows.v(c.x, 2) = c.value;
    const KoRun r = ko_run(rows, ko_model + "OPTIMISE\n" + ko_centres);
    const std::string& out = r.result.out;
    EXPECT_EQ(out.find("WARNING: Problem fitting"), std::string::npos) << out;
    EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
    ASSERT_EQ(r.centres.nx, 3) << out;
    for (int row = 1; row <= 3; ++row)
      EXPECT_NEAR(r.centres.v(row, 1), ko_drifting(row), 2e-3) << "row " << row << "\n" << out;
  }
}

double ko_one_far(int row) { return row == 2 ? 27.0 : 20.0; }

TEST(KoftOutcome, AFailedRowIsNamedFlaggedAndKeepsItsSamples) {
  // Each row from the clicked model (no evolution) and a budget of 8
  // evaluations: the rows at the clicked centre converge in two
  // iterations, the row whose peak lies 7 pixels away runs out.
  const KoRun r = ko_run(ko_rows(ko_one_far),
                         ko_model + "SET-UP\nITER / PAR\n2\nEVOLUTION\nNO\nO.K.\nOPTIMISE\n" +
                             ko_centres + ko_flags);
  const std::string& out = r.result.out;
  const std::string warning = "WARNING: Problem fitting the model to the data of row 2";
  ASSERT_NE(out.find(warning), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING: Problem fitting the model to the data of row 1"), std::string::npos);
  EXPECT_EQ(out.find("WARNING: Problem fitting the model to the data of row 3"), std::string::npos);
  EXPECT_NE(out.find("WARNING: Rows not fitted (1 of 3): 2\n"), std::string::npos) << out;
  ASSERT_EQ(r.centres.nx, 3) << out;
  EXPECT_NEAR(r.centres.v(1, 1), 20.0, 2e-3);
  EXPECT_NEAR(r.centres.v(3, 1), 20.0, 2e-3);
  // Row 2 was not fitted: its sample is what the store held, and the row
  // flag says so.
  EXPECT_EQ(r.centres.v(2, 1), 0.0f) << out;
  ASSERT_TRUE(r.result.exists("v6.vso")) << out;
  const TestImage flags = vso_image(r.result.file("v6.vso"), 500, 1);
  ASSERT_EQ(flags.nx, 3) << out;
  EXPECT_EQ(flags.title.substr(0, 10), "ROW FAILED");
  EXPECT_EQ(flags.v(1, 1), 0.0f);
  EXPECT_EQ(flags.v(2, 1), 1.0f);
  EXPECT_EQ(flags.v(3, 1), 0.0f);
}

TEST(KoftOutcome, TheTerminalShowsTheSameLinesOnOneThreadAndOnFour) {
  // The failing row of the test above, its rows fitted at once: the
  // engine's message comes just before the row's own warning, on one
  // thread as on four.
  const std::string choices =
      ko_model + "SET-UP\nITER / PAR\n2\nEVOLUTION\nNO\nO.K.\nOPTIMISE\n";
  const KoRun one = ko_run(ko_rows(ko_one_far), choices, {{"VENSO_THREADS", "1"}});
  const KoRun four = ko_run(ko_rows(ko_one_far), choices, {{"VENSO_THREADS", "4"}});
  EXPECT_EQ(one.result.out, four.result.out);
  const std::string tied =
      "WARNING: Too many calls to the calculating function\n"
      "WARNING: Problem fitting the model to the data of row 2\n";
  EXPECT_NE(four.result.out.find(tied), std::string::npos) << four.result.out;
}

TEST(KoftOutcome, WithoutAWindowTheRowsAreFittedWithoutDrawing) {
  const KoRun r = ko_run(ko_rows(ko_drifting), ko_model + "SET-UP\nDIS. FREQ.\n1\nO.K.\nOPTIMISE\n");
  const std::string& out = r.result.out;
  // The clicks of the model are typed; from the fit on nothing is drawn.
  const std::size_t fit = out.find("INFO: Number of function calls = ");
  ASSERT_NE(fit, std::string::npos) << out;
  EXPECT_EQ(out.find("is not open", out.rfind("OPTIMISE", fit)), std::string::npos) << out;
}

}  // namespace
