// The commands that change the values of the region of interest in place:
// constants, value operations, linearisations, variances and pixel
// selection, each checked on the data written back against the same
// operation computed here from the input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

// 6 x 4 values from -11 to 24 with one 0.0 at (2, 2), and variances.
TestImage ramp() {
  TestImage im(6, 4);
  im.fill([](int x, int y) { return float(x + 10 * (y - 1) - 12); });
  im.fill_variances([](int x, int y) { return float(1 + x + y); });
  return im;
}

using ValueMap = std::function<float(float v)>;
using VarianceMap = std::function<float(float v, float var)>;

struct ValueCase {
  const char* name;
  std::string commands;
  ValueMap value;
  VarianceMap variance;               // null: variances unchanged
  std::vector<std::string> expect;    // in order on the terminal
  std::vector<std::string> absent = {};
};

void check_values(const ValueCase& c, const TestImage& in, bool relative = false) {
  SCOPED_TRACE(c.name);
  const ImageRun r = run_on_image(in, c.commands, "-dim12x8", true);
  ASSERT_EQ(r.output.nx, in.nx) << r.result.out;
  ASSERT_EQ(r.output.ny, in.ny);
  ASSERT_TRUE(r.output.has_variances);
  for (int y = 1; y <= in.ny; ++y)
    for (int x = 1; x <= in.nx; ++x) {
      const float want = c.value(in.v(x, y));
      const float tol = relative ? 2e-6f * std::fabs(want) + 1e-30f : 1e-5f * (1 + std::fabs(want));
      EXPECT_NEAR(r.output.v(x, y), want, tol) << "value at " << x << "," << y;
      const float want_var = c.variance ? c.variance(in.v(x, y), in.var(x, y)) : in.var(x, y);
      EXPECT_NEAR(r.output.var(x, y), want_var, 2e-6f * std::fabs(want_var) + 1e-6f)
          << "variance at " << x << "," << y;
    }
  EXPECT_EQ(find_in_order(r.result.out, c.expect), c.expect.size()) << r.result.out;
  for (const std::string& text : c.absent)
    EXPECT_EQ(r.result.out.find(text), std::string::npos) << text << "\n" << r.result.out;
}

TEST(ValueCommands, ConstantsOverTheWholeRegion) {
  const ValueCase cases[] = {
      {"CADD adds and leaves the variances", "CADD\n2.5\n", [](float v) { return v + 2.5f; },
       nullptr, {"ADDITION CONSTANT"}},
      {"CADD of 0 changes nothing", "CADD\n0\n", [](float v) { return v; }, nullptr, {}},
      {"CMULTIPLY scales the variances by the square", "CMULTIPLY\n-3\n",
       [](float v) { return -3.0f * v; }, [](float, float s) { return 9.0f * s; },
       {"MULTIPLICATION CONSTANT"}},
      {"CMULTIPLY by 0 zeroes values and variances", "CMULTIPLY\n0\n",
       [](float) { return 0.0f; }, [](float, float) { return 0.0f; }, {}},
      {"CMULTIPLY by 1 changes nothing", "CMULTIPLY\n1\n", [](float v) { return v; }, nullptr, {}},
      {"CDIVIDE by 4, and 4 is the next default", "CDIVIDE\n4\nCDIVIDE\n\n",
       [](float v) { return v * 0.0625f; }, [](float, float s) { return s * 0.0625f * 0.0625f; },
       {"DIVISION CONSTANT", "DIVISION CONSTANT [4."}},
      {"CDIVIDE by 0 warns and keeps 0 as the default", "CDIVIDE\n0\nCDIVIDE\n\n",
       [](float v) { return v; }, nullptr,
       {"WARNING: Not possible to divide by zero", "DIVISION CONSTANT [0", 
        "WARNING: Not possible to divide by zero"}},
  };
  for (const ValueCase& c : cases) check_values(c, ramp());
}

TEST(ValueCommands, PowersThresholdsAndNormalisation) {
  const ValueCase cases[] = {
      {"square root sets negative values to 0 with the warning", "RAISE TO A POWER\n0.5\n",
       [](float v) { return v < 0 ? 0.0f : std::sqrt(v); }, nullptr,
       {"ENTER POWER", "WARNING: Attempt to take square root on one or more",
        "         negative numbers. values set to 0.0"}},
      {"reciprocal of a zero is 1.7e38 with the warning", "RAISE TO A POWER\n-1\n",
       [](float v) { return v == 0 ? 1.7e38f : 1.0f / v; }, nullptr,
       {"WARNING: Attempt to divide by zero.", "         Values set to 1.7e38"}},
      {"power 0 gives 1 everywhere, zeros included", "RAISE TO A POWER\n0\n",
       [](float) { return 1.0f; }, nullptr, {}, {"WARNING"}},
      {"a cube", "RAISE TO A POWER\n3\n", [](float v) { return v * v * v; }, nullptr, {},
       {"WARNING"}},
      {"thresholds clip at both ends", "THRESHOLD\n-5\n12\n",
       [](float v) { return std::fmin(std::fmax(v, -5.0f), 12.0f); }, nullptr,
       {"MINIMUM THRESHOLD VALUE", "MAXIMUM THRESHOLD VALUE"}},
      {"normalise divides by the maximum, the variances by its square", "NORMALISE\n",
       [](float v) { return v * (1.0f / 24.0f); },
       [](float, float s) { return s * (1.0f / 24.0f) * (1.0f / 24.0f); }, {}, {"WARNING"}},
  };
  for (const ValueCase& c : cases) check_values(c, ramp());
}

TEST(ValueCommands, ThresholdMaximumFollowsTheMinimum) {
  // The stored maximum (5) is below the new minimum (10): 11 is offered and
  // a maximum below the minimum is refused.
  // Typed: the refused maximum is asked for again.
  const ImageRun r = run_on_image(ramp(), "THRESHOLD\n0\n5\nTHRESHOLD\n10\n9\n\n", "-dim12x8",
                                  false, Typing::terminal);
  EXPECT_EQ(find_in_order(r.result.out, {"MAXIMUM THRESHOLD VALUE", "[11.", "Must be greater of equal to the lower threshold"}),
            3u)
      << r.result.out;
  // Clipped to 0..5 first, then to 10..11.
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 6; ++x)
      EXPECT_FLOAT_EQ(r.output.v(x, y), 10.0f);
}

TEST(ValueCommands, NormaliseOfNegativeValuesWarnsAndKeepsThem) {
  TestImage in(4, 3);
  in.fill([](int x, int y) { return -float(x * y) - 2.5f; });
  const ImageRun r = run_on_image(in, "NORMALISE\n", "-dim8x8");
  EXPECT_EQ(find_in_order(r.result.out,
                          {"WARNING: The maximum value in the ROI is too small (<1.0e-19) or",
                           "         negative to be used for normalisation",
                           "         Maximum element value = -3.50000E+00"}),
            3u)
      << r.result.out;
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(r.output.v(x, y), in.v(x, y));
}

TEST(ValueCommands, LogarithmWithThresholdAndVariances) {
  // log10 v, zero and negative values raised to the typed threshold; the
  // variances become (0.4343)^2 var / v^2, 38 for a zero, clipped to 0..|t|.
  const float t = -2.0f;
  const ValueCase c{"logarithm", "LOGARITHM\n-2\n",
                    [t](float v) { return v > 1e-37f ? std::fmax(float(std::log10(double(v))), t) : t; },
                    [t](float v, float s) {
                      const float rel = v == 0.0f ? 38.0f : s / (v * v);
                      return std::fmin(rel, std::fabs(t)) * 0.4343f * 0.4343f;
                    },
                    {"LOWER THRESHOLD", "[-10.", "]"}};
  check_values(c, ramp());
}

TEST(ValueCommands, LogarithmOfPositiveValuesAsksNoThreshold) {
  TestImage in(3, 2);
  in.fill([](int x, int y) { return std::pow(10.0f, float(x - y)); });
  const ImageRun r = run_on_image(in, "LOGARITHM\n", "-dim8x8");
  EXPECT_EQ(r.result.out.find("LOWER THRESHOLD"), std::string::npos) << r.result.out;
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x) EXPECT_NEAR(r.output.v(x, y), float(x - y), 1e-6);
}

TEST(ValueCommands, DivideByTheMemory) {
  // The memory holds the input; the current data is input + 1, so the
  // quotient is (v + 1) / v, and the zero of (2, 2) gives -1.7014117e38 and
  // a status the loop reports (typed, it is reset and the run goes on).
  const TestImage in = ramp();
  const ImageRun r =
      run_on_image(in, "STORE\nCADD\n1\nDIVIDE\nYES\n", "-dim12x8", true, Typing::terminal);
  ASSERT_EQ(r.output.nx, 6) << r.result.out;
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 6; ++x) {
      const float m = in.v(x, y);
      if (m == 0.0f) {
        EXPECT_EQ(r.output.v(x, y), -1.7014117e38f);
        EXPECT_EQ(r.output.var(x, y), -1.7014117e38f);
        continue;
      }
      const float q = (m + 1.0f) / m;
      EXPECT_FLOAT_EQ(r.output.v(x, y), q);
      const float s = in.var(x, y);
      EXPECT_NEAR(r.output.var(x, y), (s + q * q * s) / (m * m), 1e-5f * (s + q * q * s) / (m * m));
    }
  EXPECT_EQ(find_in_order(r.result.out, {"Subroutine MA_RDIVIDE", "Divide by zero encountered"}), 2u)
      << r.result.out;
}

TEST(ValueCommands, SelectPixelOperation) {
  const ValueCase cases[] = {
      {"greater than 5 gets 100 added", "SELECT PIXEL OPERATION\nYES\n5\nNO\n100\n",
       [](float v) { return v > 5 ? v + 100 : v; }, nullptr,
       {"GREATER THAN COMPARISON", "DECISION PIXEL VALUE", "MULTIPLICATION (\"NO\" = ADDITION)",
        "OPERAND VALUE"}},
      {"less than 0 is negated, the decision value itself untouched",
       "SELECT PIXEL OPERATION\nNO\n-3\nYES\n-1\n", [](float v) { return v < -3 ? -v : v; },
       nullptr, {}},
  };
  for (const ValueCase& c : cases) check_values(c, ramp());
}

TEST(ValueCommands, OverloadValueIsTheGreaterThanDefault) {
  // No image was read, so no overload value is set: the default is 0.0 and
  // every positive value is selected.
  const ImageRun r = run_on_image(
      TestImage(), "CREATE DATA\n\n\nCADD\n5\nSELECT PIXEL OPERATION\nYES\n\nYES\n0\n", "-dim8x4");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  EXPECT_NE(r.result.out.find("DECISION PIXEL VALUE [0.0]"), std::string::npos) << r.result.out;
  for (float v : r.output.data) EXPECT_EQ(v, 0.0f);
}

TEST(ValueCommands, SetPixelValueAndTheIndexRange) {
  // Index 0 (the first default) and 7 (beyond the 6 defined columns) are
  // refused and, typed, asked for again; the pixel may lie outside the
  // region of interest.
  const ImageRun r = run_on_image(ramp(), "SET PIXEL VALUE\n\n7\n3\n2\n\nSET PIXEL VALUE\n\n\n-42.5\n",
                                  "-dim12x8", false, Typing::terminal);
  EXPECT_EQ(find_in_order(r.result.out,
                          {"X-INDICE OF PIXEL", "Enter integer within given range",
                           "Enter integer within given range", "Y-INDICE OF PIXEL",
                           "PIXEL VALUE TO SET [1.0", "X-INDICE OF PIXEL (Range: 1 to 6) [3]"}),
            6u)
      << r.result.out;
  const TestImage in = ramp();
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 6; ++x)
      EXPECT_EQ(r.output.v(x, y), x == 3 && y == 2 ? -42.5f : in.v(x, y)) << x << "," << y;
}

TEST(ValueCommands, OneDimensionalInterpolation) {
  // One row with axis values 1..100: factor 1 at x = 1, 1.1 at x = 100 and
  // 1.05 at 50.5, linear between.
  TestImage in(100, 1);
  for (int x = 1; x <= 100; ++x) in.x_axis[std::size_t(x - 1)] = float(x);
  in.fill([](int, int) { return 2.0f; });
  const ImageRun r = run_on_image(in, "1-D INTERPOLATION\n1\n100\n1.1\n", "-dim128x4");
  ASSERT_EQ(r.output.nx, 100) << r.result.out;
  for (int x = 1; x <= 100; ++x)
    EXPECT_NEAR(r.output.v(x, 1), 2.0 * (1.0 + 0.1 * (x - 1) / 99.0), 1e-5) << x;

  // Two rows are refused before any question (typed, the error is reset and
  // the data are written as they were).
  TestImage two(8, 2);
  two.fill([](int, int) { return 1.0f; });
  const ImageRun refused =
      run_on_image(two, "1-D INTERPOLATION\nYES\n", "-dim16x4", false, Typing::terminal);
  ASSERT_EQ(refused.output.nx, 8) << refused.result.out;
  EXPECT_EQ(find_in_order(refused.result.out,
                          {"Subroutine VSO_1DINTERPOLATE",
                           "First dimension: integer value out of acceptable range"}),
            2u)
      << refused.result.out;
  EXPECT_EQ(refused.result.out.find("REFERENCE X-COORDINATE"), std::string::npos);
  for (float v : refused.output.data) EXPECT_EQ(v, 1.0f);
}

}  // namespace
