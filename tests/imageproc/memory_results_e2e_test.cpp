// The commands whose result goes to the memory (filters, transpose,
// re-binning, rotation and reflection) and extend and flip, checked after
// "EXCHANGE" on the data written back: against direct computations here,
// intensity conservation and round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

// Irregular values and variances, with pixel sizes of their own.
TestImage pattern(int nx, int ny) {
  TestImage im(nx, ny);
  // Each term is a multiple of 0.25, so a float holds the values exactly: pixel (1, 1) is 20 % 11
  // + 0.25 - 0.5 = 8.75. The remainder breaks any symmetry, so a swapped axis or a result shifted
  // by one pixel shows up in the comparisons.
  im.fill([](int x, int y) { return float((x * 7 + y * 13) % 11) + 0.25f * x - 0.5f * y; });
  im.fill_variances([](int x, int y) { return float(1 + (x * 5 + y * 3) % 7); });
  // The two sizes differ from each other, so a command that swaps or mixes up the axes fails the
  // pixel size checks.
  im.x_pixel = 5.0e-5f;
  im.y_pixel = 7.0e-5f;
  return im;
}

// Window of a box of n at c, cut to 1..size.
void window(int c, int n, int size, int& lo, int& hi) {
  // An odd box is centred and an even one reaches one pixel further up than down. With n = 3 at c
  // = 1 the window is 1..2 after the cut; with n = 2 at c = 7 of 7 it would be 7..8 and is cut to
  // 7..7.
  lo = std::max(1, c - (n - 1) / 2);
  hi = std::min(size, c + n / 2);
}

TEST(Filters, BlurIsTheClippedBoxMeanAndCarriesVariances) {
  const TestImage in = pattern(9, 7);
  const ImageRun r = run_on_image(in, "BLUR\n3\n2\nEXCHANGE\n", "-dim12x8", true);
  // A run that leaves no image has nx = 0, so this stops the test before the loops index pixels
  // that do not exist, and prints the program's output.
  ASSERT_EQ(r.output.nx, 9) << r.result.out;
  EXPECT_FLOAT_EQ(r.output.x_pixel, in.x_pixel);
  EXPECT_FLOAT_EQ(r.output.y_pixel, in.y_pixel);
  EXPECT_EQ(r.output.title, in.title);
  for (int y = 1; y <= 7; ++y)
    for (int x = 1; x <= 9; ++x) {
      int x0, x1, y0, y1;
      window(x, 3, 9, x0, x1);
      window(y, 2, 7, y0, y1);
      double s = 0, sv = 0;
      for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) s += in.v(i, j), sv += in.var(i, j);
      const double n = (x1 - x0 + 1) * (y1 - y0 + 1);
      EXPECT_NEAR(r.output.v(x, y), s / n, 1e-5) << x << "," << y;
      // The value is divided by the clipped count, but the variance once by that count and once by
      // the full box of 3 * 2 = 6. At corner (1, 1) four pixels count, so the divisor is 24; away
      // from the edges it is 36, the usual variance of a mean of six.
      EXPECT_NEAR(r.output.var(x, y), sv / n / 6.0, 1e-5) << x << "," << y;
    }
}

TEST(Filters, MedianOfEvenAndOddWindows) {
  TestImage four(2, 2);
  four.v(1, 1) = 1, four.v(2, 1) = 2, four.v(1, 2) = 3, four.v(2, 2) = 10;
  // Typed: the refused default is asked for again (a macro or stream it stops).
  const ImageRun even = run_on_image(four, "MEDIAN FILTER\n\n2\n2\nEXCHANGE\n", "-dim4x4", false,
                                     Typing::terminal);
  // The box of 2 at (1, 1) covers all four pixels, 1, 2, 3 and 10, and an even count takes the
  // mean of the middle two: (2 + 3) / 2 = 2.5.
  ASSERT_EQ(even.output.nx, 2) << even.result.out;
  EXPECT_FLOAT_EQ(even.output.v(1, 1), 2.5f);
  // The region is 2 wide: the first default, 3, is refused.
  EXPECT_NE(even.result.out.find("Enter integer within given range"), std::string::npos)
      << even.result.out;

  const TestImage in = pattern(9, 7);
  const ImageRun r = run_on_image(in, "MEDIAN FILTER\n3\n5\nEXCHANGE\n", "-dim12x8", true);
  ASSERT_EQ(r.output.nx, 9) << r.result.out;
  EXPECT_FLOAT_EQ(r.output.x_pixel, in.x_pixel);
  for (int y = 1; y <= 7; ++y)
    for (int x = 1; x <= 9; ++x) {
      int x0, x1, y0, y1;
      window(x, 3, 9, x0, x1);
      window(y, 5, 7, y0, y1);
      std::vector<float> v, s;
      for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) v.push_back(in.v(i, j)), s.push_back(in.var(i, j));
      // Values and variances are sorted separately, so the expected variance is the median of the
      // window's variances, not the variance of the pixel that supplied the median value.
      for (std::vector<float>* list : {&v, &s}) std::sort(list->begin(), list->end());
      const auto median = [](const std::vector<float>& l) {
        // Clipping gives both parities in one image: an inner window of 3 x 5 has 15 entries and
        // takes the middle one, while the corner (1, 1) keeps 2 x 3 = 6 and averages entries 2 and
        // 3, counted from 0.
        const std::size_t n = l.size();
        return n % 2 ? l[n / 2] : 0.5f * (l[n / 2 - 1] + l[n / 2]);
      };
      EXPECT_FLOAT_EQ(r.output.v(x, y), median(v)) << x << "," << y;
      EXPECT_FLOAT_EQ(r.output.var(x, y), median(s)) << x << "," << y;
    }
}

TEST(Filters, SpatialKernels) {
  TestImage flat(6, 5);
  flat.fill([](int, int) { return 9.0f; });
  flat.fill_variances([](int, int) { return 2.0f; });
  const ImageRun r = run_on_image(flat, "SPATIAL FILTERING\nYES\n3\nEXCHANGE\n", "-dim8x8", true);
  ASSERT_EQ(r.output.nx, 6) << r.result.out;
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 6; ++x) {
      // Each of the nine weights is 1/9, so a neighbour inside the image adds 9 / 9 = 1 and one
      // outside adds nothing. The sum is not scaled up again at the edges as BLUR does: a corner
      // gives 4, an edge 6 and the inside 9. Variances take the squared weights, 2 / 81 per
      // neighbour.
      const int nx = (x == 1 || x == 6) ? 2 : 3, ny = (y == 1 || y == 5) ? 2 : 3;
      EXPECT_NEAR(r.output.v(x, y), nx * ny, 1e-5) << x << "," << y;
      EXPECT_NEAR(r.output.var(x, y), 2.0 * nx * ny / 81.0, 1e-6) << x << "," << y;
    }

  // Type 1 first, then type 4 offers its coefficients; K(3, 3) = 1 alone
  // takes the upper-right neighbour, 0 along the top row and right column.
  const TestImage in = pattern(6, 5);
  // There is no exchange between the two filters, so the second one reads the untouched input
  // again and its result replaces the first in the memory. The expected values below therefore
  // come from the input, not from a filtered image.
  const ImageRun k = run_on_image(
      in, "SPATIAL FILTERING\nYES\n1\nSPATIAL FILTERING\nYES\n4\n0\n0\n0\n0\n0\n0\n0\n0\n1\nEXCHANGE\n",
      "-dim8x8");
  ASSERT_EQ(k.output.nx, 6) << k.result.out;
  // The prompts run through the first index fastest, and the defaults 1/16, 1/8 and 1/4 are the
  // weights of the type 1 filter chosen just before.
  EXPECT_EQ(find_in_order(k.result.out, {"ENTER COEFFICIENT  1 1 [6.250000E-02]", "ENTER COEFFICIENT  2 1 [.125000]",
                                         "ENTER COEFFICIENT  2 2 [.250000]", "ENTER COEFFICIENT  3 3"}),
            4u)
      << k.result.out;
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 6; ++x)
      EXPECT_FLOAT_EQ(k.output.v(x, y), x < 6 && y < 5 ? in.v(x + 1, y + 1) : 0.0f);
}

TEST(Geometry, ExtendFillsWithZerosAndExtrapolatesTheAxes) {
  TestImage in(10, 5);
  in.fill([](int x, int y) { return float(x + y); });
  for (int x = 0; x < 10; ++x) in.x_axis[std::size_t(x)] = 2.0f + 0.5f * x;
  // The two blank answers accept the offered sizes, which are the full array, 20 x 10. No exchange
  // follows because this command changes the current data in place.
  const ImageRun r = run_on_image(in, "EXTEND\n\n\n", "-dim20x10");
  ASSERT_EQ(r.output.nx, 20) << r.result.out;
  ASSERT_EQ(r.output.ny, 10);
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 20; ++x)
      EXPECT_EQ(r.output.v(x, y), x <= 10 && y <= 5 ? float(x + y) : 0.0f) << x << "," << y;
  // The input axis ends at 2.0 + 0.5 * 9 = 6.5, and its step must be carried on over the ten new
  // columns to reach 11.5. The Y axis goes on from pixel centres 0.5..4.5 in steps of 1.
  EXPECT_FLOAT_EQ(r.output.x_axis[19], 2.0f + 0.5f * 19);
  EXPECT_FLOAT_EQ(r.output.y_axis[9], 9.5f);
  EXPECT_NE(r.result.out.find("X-NUMBER OF PIXELS (Range: 10 to 20) [20]"), std::string::npos)
      << r.result.out;
}

TEST(Geometry, FlipReversesAndTwiceRestores) {
  const TestImage in = pattern(7, 4);
  const ImageRun lr = run_on_image(in, "FLIP\nYES\n", "-dim8x8", true);
  const ImageRun tb = run_on_image(in, "FLIP\nNO\n", "-dim8x8", true);
  // The second flip answers with a blank line, so the two cancel only if the NO of the first has
  // become the default. A default of YES would leave the image reversed in both directions.
  const ImageRun twice = run_on_image(in, "FLIP\nNO\nFLIP\n\n", "-dim8x8", true);
  ASSERT_EQ(lr.output.nx, 7) << lr.result.out;
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 7; ++x) {
      // Pixels count from 1, so column x comes from 7 + 1 - x: column 1 takes 7 and the middle
      // column 4 stays. Variances have to move along with their values.
      EXPECT_EQ(lr.output.v(x, y), in.v(8 - x, y));
      EXPECT_EQ(lr.output.var(x, y), in.var(8 - x, y));
      EXPECT_EQ(tb.output.v(x, y), in.v(x, 5 - y));
      EXPECT_EQ(twice.output.v(x, y), in.v(x, y));
    }
}

TEST(Geometry, TransposeSwapsValuesAxesLabelsAndPixelSizes) {
  TestImage in = pattern(5, 3);
  in.xlabel = "Columns here";
  in.ylabel = "Rows here";
  for (int y = 0; y < 3; ++y) in.y_axis[std::size_t(y)] = 100.0f + y;
  const ImageRun r = run_on_image(in, "TRANSPOSE\nEXCHANGE\n", "-dim8x8", true);
  ASSERT_EQ(r.output.nx, 3) << r.result.out;
  ASSERT_EQ(r.output.ny, 5);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 3; ++x) {
      EXPECT_EQ(r.output.v(x, y), in.v(y, x));
      EXPECT_EQ(r.output.var(x, y), in.var(y, x));
    }
  EXPECT_EQ(r.output.xlabel, "Rows here");
  EXPECT_EQ(r.output.ylabel, "Columns here");
  // The input's Y axis holds 100, 101 and 102 for its three rows, so the last of the three new
  // columns must carry 102.
  EXPECT_FLOAT_EQ(r.output.x_axis[2], 102.0f);
  EXPECT_FLOAT_EQ(r.output.x_pixel, in.y_pixel);
  EXPECT_FLOAT_EQ(r.output.y_pixel, in.x_pixel);
  // After a successful transpose the menu offers EXCHANGE as its next default. The refused cases
  // in the next test end at ROI instead.
  EXPECT_NE(r.result.out.find("Main menu: ENTER COMMAND [EXCHANGE]:EXCHANGE"), std::string::npos);
}

TEST(Geometry, TransposeRefusals) {
  struct Case {
    const char* name;
    int nx, ny;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"rows beyond the first dimension", 3, 12,
       {"WARNING: The operation is not possible because the first dimension of",
        "         the work arrays is not large enough to contain the transposed",
        "         Y-limit of the ADR", "Main menu: ENTER COMMAND [ROI]"}},
      {"columns beyond the second dimension", 10, 3,
       {"WARNING: The operation is not possible because the second dimension of",
        "         the work arrays is not large enough to contain the transposed",
        "         X-limit of the ADR", "Main menu: ENTER COMMAND [ROI]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImage in(c.nx, c.ny);
    in.fill([](int x, int y) { return float(x * y); });
    // Both arrays hold the image itself but not its transpose: 3 x 12 needs 12 columns where there
    // are 10, and 10 x 3 needs 10 rows where there are 5. Each case thus trips one of the two
    // limits alone.
    const ImageRun r = run_on_image(in, "TRANSPOSE\nEXCHANGE\n", c.nx == 3 ? "-dim10x12" : "-dim10x5");
    EXPECT_EQ(find_in_order(r.result.out, c.lines), c.lines.size()) << r.result.out;
    // Nothing was written: the memory holds no data to exchange in.
    EXPECT_EQ(r.output.nx, 0);
  }
}

TEST(Rebin, WholeFactorsSumBlocks) {
  TestImage ones(100, 100);
  ones.fill([](int, int) { return 1.0f; });
  const ImageRun r = run_on_image(ones, "REBIN\n2\n2\n\n\nEXCHANGE\n", "-dim128x128");
  ASSERT_EQ(r.output.nx, 50) << r.result.out;
  ASSERT_EQ(r.output.ny, 50);
  // Blocks are summed, not averaged: four ones give 4.
  for (float v : r.output.data) EXPECT_EQ(v, 4.0f);
  EXPECT_FLOAT_EQ(r.output.x_axis[0], 1.0f);  // mean of 0.5 and 1.5
  // The last output column joins input columns 99 and 100, with centres 98.5 and 99.5, so its axis
  // value is their mean, 99.
  EXPECT_FLOAT_EQ(r.output.x_axis[49], 99.0f);
  EXPECT_FLOAT_EQ(r.output.x_pixel, 2.0e-4f);
  EXPECT_FLOAT_EQ(r.output.y_pixel, 2.0e-4f);

  // Factor 3 on 10 columns: 3 output columns, the 10th column unused.
  const TestImage in = pattern(10, 4);
  // The Y factor 2.000001 has to be taken as the whole number 2. The result is then exact blocks
  // of two rows, and the four input rows give two output rows.
  const ImageRun t = run_on_image(in, "REBIN\n3\n2.000001\n\n\nEXCHANGE\n", "-dim16x8", true);
  ASSERT_EQ(t.output.nx, 3) << t.result.out;
  ASSERT_EQ(t.output.ny, 2);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x) {
      double s = 0, sv = 0;
      // Output (3, 1) sums columns 7..9 and rows 1..2. Each pixel enters with weight 1, so the
      // variances add up just as the values do.
      for (int j = 2 * y - 1; j <= 2 * y; ++j)
        for (int i = 3 * x - 2; i <= 3 * x; ++i) s += in.v(i, j), sv += in.var(i, j);
      EXPECT_NEAR(t.output.v(x, y), s, 1e-4);
      EXPECT_NEAR(t.output.var(x, y), sv, 1e-4);
    }
}

TEST(Rebin, RealFactorsShareByAreaAndConserveIntensity) {
  const TestImage in = pattern(6, 4);
  const ImageRun r =
      run_on_image(in, "REBIN\n0.5\n0.5\n0\n0\n1\n1\n12\n8\nEXCHANGE\n", "-dim16x8");
  ASSERT_EQ(r.output.nx, 12) << r.result.out;
  ASSERT_EQ(r.output.ny, 8);
  // With factors of 0.5 each input pixel spreads over 2 x 2 output pixels, each taking a quarter.
  // The integer division finds the source: columns 1 and 2 both give 1, and 11 and 12 give 6.
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 12; ++x)
      EXPECT_NEAR(r.output.v(x, y), in.v((x + 1) / 2, (y + 1) / 2) / 4.0f, 1e-5) << x << "," << y;
  EXPECT_NEAR(r.output.sum(), in.sum(), 1e-3);
  EXPECT_FLOAT_EQ(r.output.x_axis[0], 0.5f);
  EXPECT_FLOAT_EQ(r.output.x_pixel, 2.5e-5f);
}

TEST(Rebin, OutputBeyondTheArrayLeavesTheMemoryUndefined) {
  const TestImage in = pattern(16, 4);
  // Typed: the error is reset and the run goes on to the exchange.
  const ImageRun r =
      run_on_image(in, "REBIN\n1\n1\n5\n1\nYES\nEXCHANGE\n", "-dim16x8", false, Typing::terminal);
  // The checks belong together: the error text shows that the re-binning failed, and the warning
  // with the absent output shows that no partial result was left marked as data.
  EXPECT_NE(r.result.out.find("Subroutine MA_RREBIN"), std::string::npos) << r.result.out;
  EXPECT_EQ(r.output.nx, 0) << r.result.out;
  EXPECT_NE(r.result.out.find("WARNING: No data exists at the moment"), std::string::npos);
}

TEST(MoveRotate, TwoPointDefaultsThenTheDirectAngle) {
  TestImage in(8, 8);
  in.fill([](int x, int y) { return float(x + 8 * y); });
  const ImageRun r = run_on_image(
      in, "MOVE/ROTATE\nNO\n\n\n\n\n\n\n\n\n\n\n\n\n\nMOVE/ROTATE\nYES\n\\\\\nYES\n", "-dim8x8");
  // Blank answers to the first command settle a transformation from its default points. The second
  // command is entered just to read its prompts: the angle of about 90 degrees worked out before
  // must be the default there, while the NO given first stays the default for the direct
  // definition.
  EXPECT_EQ(find_in_order(r.result.out,
                          {"INFO: Estimated distance error at transformation coordinates =   0.0000",
                           "INFO: Time for transformation = ",
                           "DIRECT DEFINITION TRANSLATION/ROTATION [NO]",
                           "ROTATION ANGLE (DEGREES) (Range: -360.0000 to 360.0000)\n [90.0000"}),
            4u)
      << r.result.out;
}

TEST(MoveRotate, QuarterTurnsWholeShiftsAndConservation) {
  TestImage in(16, 16);
  in.fill([](int x, int y) { return float((x * 3 + y * 5) % 7) + x * 0.1f; });
  // With an angle other than 0 the two blank lines after it accept the offered centre; the shift
  // further down, at angle 0, has no such answers. Then come a zero translation in X and Y and
  // sub-pixel 0, the area re-binning. The closing EXCHANGE makes the result current, so repeating
  // the string turns the turned image.
  const std::string quarter = "MOVE/ROTATE\nYES\n90\n\n\n0\n0\n0\n\n\n\n\nEXCHANGE\n";
  // Two quarter turns about the centre are the flip of both axes.
  const ImageRun half = run_on_image(in, quarter + quarter, "-dim16x16");
  ASSERT_EQ(half.output.nx, 16) << half.result.out;
  for (int y = 1; y <= 16; ++y)
    for (int x = 1; x <= 16; ++x)
      EXPECT_NEAR(half.output.v(x, y), in.v(17 - x, 17 - y), 1e-5) << x << "," << y;

  // A whole shift moves each value; sub-pixel 1 counts too.
  for (const char* sub : {"0", "1"}) {
    SCOPED_TRACE(sub);
    const ImageRun shift = run_on_image(
        in, std::string("MOVE/ROTATE\nYES\n0\n3\n-2\n") + sub + "\n\n\n\n\nEXCHANGE\n", "-dim16x16");
    ASSERT_EQ(shift.output.nx, 16) << shift.result.out;
    for (int y = 1; y <= 16; ++y)
      for (int x = 1; x <= 16; ++x) {
        // The shift is +3 in X and -2 in Y, so output (4, 1) comes from input (1, 3). As x and y
        // stay within 1..16, i cannot exceed 13 and j cannot fall below 3, which leaves two bounds
        // to test.
        const int i = x - 3, j = y + 2;
        const float want = i >= 1 && j <= 16 ? in.v(i, j) : 0.0f;
        EXPECT_NEAR(shift.output.v(x, y), want, 1e-5) << x << "," << y;
      }
  }

  // Any angle with area re-binning keeps the intensity of a blob that stays
  // inside the output.
  TestImage blob(24, 24);
  // The blob has a standard deviation of 2 pixels about the image centre. The shift moves its
  // centre to about (14, 11.8), more than five deviations from each edge, so the tail lost there
  // is far below the tolerance of 1e-4 of the sum.
  blob.fill([](int x, int y) {
    const double r2 = (x - 12.5) * (x - 12.5) + (y - 12.5) * (y - 12.5);
    return float(100 * std::exp(-r2 / 8));
  });
  const ImageRun turned =
      run_on_image(blob, "MOVE/ROTATE\nYES\n37\n\n\n1.5\n-0.7\n0\n\n\n\n\nEXCHANGE\n", "-dim24x24");
  ASSERT_EQ(turned.output.nx, 24) << turned.result.out;
  EXPECT_NEAR(turned.output.sum(), blob.sum(), 1e-4 * blob.sum());
}

TEST(MoveRotate, SingleColumnDataHasNoNextAxisValue) {
  // One column: the X axis step at the region's start has no next value to
  // come from; a shift along Y still moves the values.
  TestImage in(1, 8);
  in.fill([](int, int y) { return float(y); });
  // The array itself is one column wide too, so the axis has no spare element behind the data that
  // could stand in for the next value.
  const ImageRun r = run_on_image(in, "MOVE/ROTATE\nYES\n0\n0\n2\n0\n\n\n\n\nEXCHANGE\n", "-dim1x8");
  ASSERT_EQ(r.output.nx, 1) << r.result.out;
  for (int y = 1; y <= 8; ++y) EXPECT_NEAR(r.output.v(1, y), y > 2 ? float(y - 2) : 0.0f, 1e-5) << y;
}

TEST(Reflect, MirrorInALineAndIdenticalPoints) {
  const TestImage in = pattern(16, 8);
  // The line y = 4 (pixel coordinates equal data coordinates here): rows
  // 1..4 and 5..8 change places; area re-binning puts each value on one
  // pixel.
  const ImageRun r = run_on_image(in, "REFLECT\n0\n4\n16\n4\n0\nEXCHANGE\n", "-dim16x8", true);
  ASSERT_EQ(r.output.nx, 16) << r.result.out;
  // Row y has its centre at y - 0.5, which the line at 4 mirrors to 8.5 - y, the centre of row 9 -
  // y. Row 4 at 3.5 thus goes to row 5 at 4.5, with no pixel split between two rows.
  for (int y = 1; y <= 8; ++y)
    for (int x = 1; x <= 16; ++x) {
      EXPECT_NEAR(r.output.v(x, y), in.v(x, 9 - y), 1e-4) << x << "," << y;
      EXPECT_NEAR(r.output.var(x, y), in.var(x, 9 - y), 1e-4) << x << "," << y;
    }
  EXPECT_FLOAT_EQ(r.output.y_pixel, in.y_pixel);

  // The same point twice defines no line: a warning, and the memory keeps
  // nothing to exchange.
  const ImageRun same = run_on_image(in, "REFLECT\n3\n3\n3\n3\n\nEXCHANGE\n", "-dim16x8");
  EXPECT_NE(same.result.out.find("WARNING: The two points are the same and define no line of reflection"),
            std::string::npos)
      << same.result.out;
  // Identical points must end in the warning alone, without raising an error status.
  EXPECT_EQ(same.result.out.find("STATUS:"), std::string::npos) << same.result.out;
  EXPECT_EQ(same.output.nx, 0);
}

TEST(MemoryResults, NeedTheMemoryArrays) {
  for (const char* word : {"SPATIAL FILTERING", "TRANSPOSE", "REFLECT", "BLUR", "REBIN"}) {
    SCOPED_TRACE(word);
    VensoRun run;
    run.args = {"-nogr", "-com", "-dim8x8"};
    // This run is set up by hand so that arrays of 8 x 8 can be made without a memory. CREATE DATA
    // then supplies valid current data, so that a lack of data cannot be what stops the command.
    run.input = std::string("DIMENSIONS\n8\n8\nNO\nNO\nCREATE DATA\n\n\n") + word + "\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    EXPECT_NE(r.out.find("WARNING: Memory arrays do not exist"), std::string::npos) << r.out;
  }
}

}  // namespace
