// The TEST interface entered from the GUI top menu, answered from the
// command stream: the fixed Gaussian, Poisson noise and the triangle fill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

// Enters TEST from the keyboard, makes the choices, leaves both menus and
// writes the current data to out.vso.
ImageRun run_test_interface(const std::string& choices, bool variances = false) {
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim20x24"};
  if (variances) run.args.push_back("-var");
  run.input = "GUI\nTEST\n" + choices + "EXIT\nEXIT MENU\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  ImageRun r{run_venso(run), TestImage()};
  expect_stream_outcome(r.result);
  if (r.result.exists("out.vso")) r.output = vso_image(r.result.file("out.vso"));
  return r;
}

double gaussian(int x, int y) {
  // Centre (10, 10) in axis units for arrays 20 wide, whatever their height.
  const double u = (x - 0.5 - 10.0) / 75.0, v = (y - 0.5 - 10.0) / 50.0;
  return 1000.0 * std::exp(-0.5 * u * u) * std::exp(-0.5 * v * v);
}

TEST(TestInterface, GaussianOnBlankDataAddsUp) {
  for (int times : {1, 2}) {
    std::string choices;
    for (int k = 0; k < times; ++k) choices += "GAUSSIAN\n";
    const ImageRun r = run_test_interface(choices);
    ASSERT_EQ(r.output.nx, 20) << r.result.out;
    ASSERT_EQ(r.output.ny, 24);
    EXPECT_EQ(r.output.title, "Simulated Data");
    EXPECT_EQ(r.output.xlabel, "Columns");
    EXPECT_EQ(r.output.zlabel, "Intensity");
    EXPECT_FLOAT_EQ(r.output.x_axis[0], 0.5f);
    for (int y = 1; y <= 24; ++y)
      for (int x = 1; x <= 20; ++x)
        // The maths library's Gaussian comes from a table: 1e-4 of the height.
        EXPECT_NEAR(r.output.v(x, y), times * gaussian(x, y), 0.2 * times) << x << "," << y;
  }
}

TEST(TestInterface, PoissonNeedsDataAndSetsTheVariances) {
  const ImageRun none = run_test_interface("POISSON\n");
  EXPECT_NE(none.result.out.find("DATA NEEDED, BUT NONE IS DEFINED"), std::string::npos)
      << none.result.out;

  const ImageRun r = run_test_interface("GAUSSIAN\nPOISSON\n", true);
  ASSERT_EQ(r.output.nx, 20) << r.result.out;
  ASSERT_TRUE(r.output.has_variances);
  double sum = 0, expected = 0;
  int moved = 0;
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 20; ++x) {
      const float v = r.output.v(x, y);
      EXPECT_EQ(v, std::round(v)) << x << "," << y;
      EXPECT_EQ(r.output.var(x, y), v) << x << "," << y;
      sum += v;
      expected += gaussian(x, y);
      moved += std::fabs(v - gaussian(x, y)) > 1.0;
    }
  // Noise of 480 deviates of means near 1000: the total within 5 sigma.
  EXPECT_NEAR(sum, expected, 5 * std::sqrt(expected));
  EXPECT_GT(moved, 100);
}

// Signed distance of (px, py) inside the triangle (positive inside).
double inside_by(const double* tx, const double* ty, double px, double py) {
  double least = 1e30;
  for (int k = 0; k < 3; ++k) {
    const int a = k, b = (k + 1) % 3, c = (k + 2) % 3;
    const double ex = tx[b] - tx[a], ey = ty[b] - ty[a];
    const double len = std::hypot(ex, ey);
    double d = (ex * (py - ty[a]) - ey * (px - tx[a])) / len;
    // Orient so that the third vertex is on the positive side.
    if (ex * (ty[c] - ty[a]) - ey * (tx[c] - tx[a]) < 0) d = -d;
    least = std::min(least, d);
  }
  return least;
}

TEST(TestInterface, TriangleWithTheDefaultVertices) {
  const ImageRun r = run_test_interface("TRIANGLE\n\n\n\n\n\n\n\n");
  ASSERT_EQ(r.output.nx, 20) << r.result.out;
  const std::vector<std::string> listing = {"y_min, y_max =      2    19", "     2", "    19"};
  EXPECT_EQ(find_in_order(r.result.out, listing), listing.size()) << r.result.out;
  const double tx[3] = {15, 15, 5}, ty[3] = {2, 19, 10};
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(r.output.v(int(tx[k]), int(ty[k])), 2.0f) << "vertex " << k;
  int filled = 0;
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 20; ++x) {
      const float v = r.output.v(x, y);
      const double d = inside_by(tx, ty, x, y);
      if (d > 1.0) {
        EXPECT_EQ(v, 1.0f) << x << "," << y;
      }
      if (d < -1.0) {
        EXPECT_EQ(v, 0.0f) << x << "," << y;
      }
      filled += v > 0.0f;
    }
  // About the triangle's area (85) plus its rim of boundary cells.
  EXPECT_GT(filled, 85);
  EXPECT_LT(filled, 85 + 60);
}

TEST(TestInterface, TriangleOfConstantZeroListsNothing) {
  const ImageRun r = run_test_interface("GAUSSIAN\nTRIANGLE\n\n\n\n\n\n\n0\n");
  ASSERT_EQ(r.output.nx, 20) << r.result.out;
  EXPECT_EQ(r.result.out.find("y_min, y_max"), std::string::npos);
  for (int y = 1; y <= 24; ++y)
    for (int x = 1; x <= 20; ++x) EXPECT_NEAR(r.output.v(x, y), gaussian(x, y), 0.2);
}

}  // namespace
