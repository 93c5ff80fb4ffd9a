// KOFT (MULTIPLE 1-D FITTING) with graphics off, answered from the command
// stream: refusals of bad clicks, orders, display frequencies and of fits
// the vectors cannot hold; the settings keys; the note and the vectors
// offered in turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/imageproc/image_fixture.h"

namespace {

// nx by ny rows, each a Gaussian of height 40 at pixel 20 (sigma 2.5) on 10.
TestImage koft_menu_image(int nx, int ny) {
  TestImage im(nx, ny);
  im.fill([](int x, int) {
    const double d = (x - 0.5 - 20.0) / 2.5;
    return static_cast<float>(10.0 + 40.0 * std::exp(-0.5 * d * d));
  });
  return im;
}

const std::string koft_enter = "GUI\nKOFT (MULTIPLE 1-D FITTING)\n";
const std::string koft_leave = "EXIT\nEXIT MENU\nEXIT\nYES\n";
// The model on row 1: a Gaussian clicked at its top and at half height.
const std::string koft_gaussian = "INITIALISE\n1\n20\n0.5\nGAUSSIAN\n1\n20\n50\n1\n22.94\n30\n";

struct KoftMenuCase {
  const char* name;
  int nx, ny;
  std::string dims;
  std::string keys;  // settings file lines after the header
  std::string choices;
  std::vector<std::string> expect;
  std::vector<std::string> absent;
  std::vector<std::string> stored;  // key, value pairs expected in ~/.venso.def
  int exit_code = 0;  // 1: a refused answer stopped the command stream
};

TEST(KoftMenu, RefusalsKeysAndTurns) {
  const KoftMenuCase cases[] = {
      {"two clicks at one height add no feature",
       40, 3, "-dim40x3", "",
       "INITIALISE\n1\n20\n0.5\nGAUSSIAN\n1\n20\n50\n1\n23\n50\nEXIT\nOPTIMISE\nRESULTS\n",
       {"The two clicks are at one height", "NO FIT MODEL: USE \"INITIALSE\"",
        "NO RESULTS DEFINE: USE \"OPTIMISE\""},
       {"INFO: Number of function calls"},
       {}},
      {"the highest polynomial order, 98, is taken but the fit is refused",
       40, 3, "-dim40x3", "",
       koft_gaussian + "POLYNOMIAL\n98\n0\nEXIT\nOPTIMISE\n",
       {"POLYNOMIAL ORDER (Range: 0 to 98)",
        "More parameters and results than vectors (50, one of them the row flag)"},
       {"INFO: Number of function calls"},
       {}},
      {"rows beyond the vectors' 500 samples are refused",
       40, 510, "-dim40x510", "",
       koft_gaussian + "EXIT\nOPTIMISE\n",
       {"More rows than the vectors can hold (500)"},
       {"INFO: Number of function calls"},
       {}},
      {"a display frequency of 0 is refused by the form twice, which stops the command stream",
       40, 3, "-dim40x3", "",
       "SET-UP\nDIS. FREQ.\n0\n-2\n2\nO.K.\n",
       {"DIS. FREQ.", "Enter integer value within given range", "is no answer to", ": 0\n",
        "are no answers to", ": 0, then -2\n"},
       {},
       {},
       1},
      {"an iteration count out of range from the keys is put back to 11.5",
       40, 3, "-dim40x3", "KOFT_ITERATIONS\n0.5\nKOFT_MODEL_EVOLUTION\nFALSE\n",
       "",
       {},
       {},
       {"KOFT_ITERATIONS", "11.5", "KOFT_MODEL_EVOLUTION", "FALSE"}},
      {"a fit of three rows, then the vectors offered in turn",
       40, 3, "-dim40x3", "",
       koft_gaussian + "POLYNOMIAL\n0\n0\nEXIT\nOPTIMISE\nVECTORS\n\nEXIT\nVECTORS\n\nEXIT\nEXIT\n" +
           "EXIT MENU\n" + koft_enter + "VECTORS\n\nEXIT\n",
       {"INFO: Number of function calls = ", "INFO: Number of function calls = ",
        "INFO: Number of function calls = ", "NUMBER OF VECTOR (Range: 1 to 6) [1]",
        "NUMBER OF VECTOR (Range: 1 to 6) [2]", "NUMBER OF VECTOR (Range: 1 to 6) [3]"},
       {"WARNING: Problem fitting the model to the data"},
       {}},
  };
  for (const KoftMenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-com", c.dims};
    run.files["rows.vso"] = vso_bytes(koft_menu_image(c.nx, c.ny));
    if (!c.keys.empty())
      run.home_files[".venso.def"] =
          "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n" + c.keys;
    run.input = "INPUT DATA\n\nrows.vso\n" + koft_enter + c.choices + koft_leave;
    run.timeout = std::chrono::seconds(120);
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    // The note is written once per run, whatever the visits.
    const std::string note = "NOTE: This menu is designed to work on data stored in horizontal";
    const std::size_t first = r.out.find(note);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(r.out.find(note, first + 1), std::string::npos);
    const std::string defaults = r.file("~/.venso.def");
    for (std::size_t k = 0; k + 1 < c.stored.size(); k += 2)
      EXPECT_NE(defaults.find(c.stored[k] + "\n" + c.stored[k + 1]), std::string::npos)
          << c.stored[k] << "\n" << defaults;
  }
}

}  // namespace

namespace {

// A vector read from a 1-D file of 120 values takes its samples and title,
// and is written again over samples 1 to 120.
TEST(KoftMenu, VectorReadFromAFileAndWrittenAgain) {
  TestImage line(120, 1);
  line.fill([](int x, int) { return 0.5f * static_cast<float>(x); });
  line.title = "from file";
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim120x3"};
  run.files["rows.vso"] = vso_bytes(koft_menu_image(120, 3));
  run.files["line.vso"] = vso_bytes(line);
  run.input = "INPUT DATA\n\nrows.vso\n" + koft_enter + koft_gaussian +
              "POLYNOMIAL\n0\n0\nEXIT\nOPTIMISE\n"
              "VECTORS\n2\nINPUT\nline.vso\nOUTPUT\nVENSO FORMAT\nNO\nv2.vso\nEXIT\n" +
              koft_leave;
  run.timeout = std::chrono::seconds(120);
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_TRUE(r.exists("v2.vso")) << r.out;
  const TestImage v = vso_image(r.file("v2.vso"), 500, 1);
  ASSERT_EQ(v.nx, 120) << r.out;
  EXPECT_EQ(v.title.substr(0, 9), "from file");
  EXPECT_FLOAT_EQ(v.v(1, 1), 0.5f);
  EXPECT_FLOAT_EQ(v.v(120, 1), 60.0f);
}

}  // namespace
