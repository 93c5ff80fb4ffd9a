// The tools of the DISPLAY menu reached from the powder interface with the
// answers typed into the command stream: slices and projections left in the
// memory (read back after EXCHANGE and OUTPUT DATA), and what the pixel
// tools and the polygon statistics show. Expected values are worked out by
// hand from small ramp images.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

// 16 x 12, value x + 10 (y - 1) at pixel (x, y), variance 100 + x + y: the
// memory's variances tell a variance from its root.
TestImage ramp() {
  TestImage im(16, 12);
  im.fill([](int x, int y) { return float(x + 10 * (y - 1)); });
  im.fill_variances([](int x, int y) { return float(100 + x + y); });
  return im;
}

// The value of each column is its number; every variance 4.
TestImage columns() {
  TestImage im(16, 12);
  im.fill([](int x, int) { return float(x); });
  im.fill_variances([](int, int) { return 4.0f; });
  return im;
}

const std::string enter = "GUI\nPOWDER DIFFRACTION (2-D)\nDISPLAY\n";
const std::string leave = "EXIT\nEXIT\nEXIT MENU\n";

// Runs the tool's answers in the DISPLAY menu; the memory, exchanged, is
// what comes back as the output image.
ImageRun in_display(const TestImage& im, const std::string& answers,
                    const std::string& after = "EXCHANGE\n") {
  return run_on_image(im, enter + answers + leave + after, "-dim16x12", true);
}

struct Pixel {
  int x, y;
};

struct ProfileCase {
  const char* name;
  std::string answers;              // the tool and its typed input
  std::vector<Pixel> pixels;        // the pixels sampled, in order
  std::vector<std::string> expect;  // terminal texts in order
};

TEST(DisplayTools, SlicesTakeThePixelsUnderTheirPoints) {
  const TestImage im = ramp();
  const ProfileCase cases[] = {
      {"a slice of 10.7 pixels has 10 points, the first half a pixel on",
       "SLICE\n2\n1.0\n0.5\n11.7\n0.5\n",
       {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}},
       {"INFO: The \"Slice\" is stored in the memory"}},
      {"a slanting slice steps 0.6 across and 0.8 up",
       "SLICE\n2\n0.2\n0.1\n6.2\n8.1\n",
       {{1, 1}, {2, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 5}, {5, 6}, {5, 7}, {6, 7}, {6, 8}},
       {"INFO: The \"Slice\" is stored in the memory"}},
      {"an arc from its start, about one pixel a step",
       "ARC SLICE\n3\n12.2\n6.3\n8.2\n10.3\n4.2\n6.3\n",
       {{13, 7}},
       {"INFO: The \"Arc-Slice\" is stored in the memory"}},
      {"the same arc the other way round starts at the other end",
       "ARC SLICE\n3\n4.2\n6.3\n8.2\n10.3\n12.2\n6.3\n",
       {{5, 7}},
       {"INFO: The \"Arc-Slice\" is stored in the memory"}},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageRun r = in_display(im, c.answers);
    EXPECT_EQ(find_in_order(r.result.out, c.expect), c.expect.size()) << r.result.out;
    const TestImage& m = r.output;
    ASSERT_GT(m.nx, 0) << r.result.out;
    EXPECT_EQ(m.ny, 1);
    if (c.pixels.size() > 1) {
      EXPECT_EQ(m.nx, static_cast<int>(c.pixels.size()));
    }
    for (std::size_t k = 0; k < c.pixels.size(); ++k) {
      const Pixel p = c.pixels[k];
      const int x = static_cast<int>(k) + 1;
      EXPECT_FLOAT_EQ(m.v(x, 1), im.v(p.x, p.y)) << "point " << x;
      // The variance itself, not its root.
      EXPECT_FLOAT_EQ(m.var(x, 1), im.var(p.x, p.y)) << "point " << x;
      EXPECT_FLOAT_EQ(m.x_axis[k], static_cast<float>(k) + 0.5f);
    }
    EXPECT_EQ(m.xlabel, "Pixels");
    EXPECT_EQ(m.ylabel, "Not defined");
    EXPECT_EQ(m.zlabel, im.zlabel);
  }
}

TEST(DisplayTools, ArcsHaveRadiusTimesAngleRoundedPlusOnePoints) {
  // Radius 4 and half a turn: int(4 pi + 0.5) + 1 = 14 points a pixel
  // apart from the start, the 7th near the top, the last short of the end.
  const TestImage im = ramp();
  const ImageRun r = in_display(im, "ARC SLICE\n3\n12.2\n6.3\n8.2\n10.3\n4.2\n6.3\n");
  ASSERT_EQ(r.output.nx, 14) << r.result.out;
  EXPECT_FLOAT_EQ(r.output.v(7, 1), im.v(9, 11));  // the top of the arc
  EXPECT_FLOAT_EQ(r.output.v(14, 1), im.v(5, 6));
  EXPECT_EQ(r.output.title, "Arc Slice: test image");
}

// The memory was never defined when, once exchanged in, it leaves no data
// for the second EXCHANGE; the image is read again for the output.
const std::string no_memory_check = "EXCHANGE\nEXCHANGE\nINPUT DATA\n\nin.vso\n";
const std::string no_data = "WARNING: No data exists at the moment";

TEST(DisplayTools, CutsThatDefineNoProfileLeaveTheMemoryAlone) {
  struct Case {
    const char* name;
    std::string answers;
    std::string warning;
  };
  const Case cases[] = {
      {"two points less than a pixel apart", "SLICE\n2\n3.2\n3.2\n3.6\n3.5\n",
       "WARNING: The profile holds no points; the memory is not changed"},
      {"three points on one line", "ARC SLICE\n3\n1.5\n1.5\n3.5\n3.5\n5.5\n5.5\n",
       "WARNING: The three points define no arc"},
      {"one point where two are wanted", "SLICE\n1\n3.2\n3.2\n",
       "WARNING: Not enough coordinates were entered; nothing is calculated"},
  };
  const TestImage im = ramp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageRun r = in_display(im, c.answers, no_memory_check);
    EXPECT_NE(r.result.out.find(c.warning), std::string::npos) << r.result.out;
    EXPECT_EQ(r.result.out.find("is stored in the memory"), std::string::npos) << r.result.out;
    EXPECT_NE(r.result.out.find(no_data), std::string::npos) << r.result.out;
  }
}

TEST(DisplayTools, ASliceLongerThanTheArraysIsCutToTheirWidth) {
  const ImageRun r = in_display(ramp(), "SLICE\n2\n0.5\n0.5\n15.5\n11.5\n");
  EXPECT_EQ(r.output.nx, 16) << r.result.out;
  EXPECT_EQ(r.output.ny, 1);
}

TEST(DisplayTools, AProjectionAveragesThePixelDiscsInEachBin) {
  // Line along y = 2 from x = 0 to 10, limits y = 1 and 3: rows 2 and 3,
  // columns 1..10; eleven bins one pixel wide. A pixel is a disc of radius
  // rho = 1/sqrt(pi): weight b = 1/(2 rho) in its own bin, a = (rho - 0.5)/
  // (2 rho) in each neighbour.
  const TestImage im = columns();
  const ImageRun r = in_display(
      im, "PROJECTION\n2\n0.0\n2.0\n10.0\n2.0\n2\n5.0\n1.0\n5.0\n3.0\nYES\n");
  const std::vector<std::string> expect = {
      "IS THE DEFINED PROJECTION REGION O.K.", "INFO: The \"Projection\" is stored in the memory"};
  EXPECT_EQ(find_in_order(r.result.out, expect), expect.size()) << r.result.out;
  const TestImage& m = r.output;
  ASSERT_EQ(m.nx, 11) << r.result.out;
  EXPECT_EQ(m.title, "1-D Projection: test image");
  const double rho = 1.0 / std::sqrt(3.14159265358979);
  const double a = (rho - 0.5) / (2.0 * rho), b = 1.0 / (2.0 * rho);
  // A ramp is symmetric about each inner bin: its mean is the column's.
  for (int k = 2; k <= 9; ++k) {
    EXPECT_NEAR(m.v(k, 1), k, 1e-4) << "bin " << k;
    // Six pixels in each bin: var = sum(w^2) 4 / (sum w)^2.
    const double want = 2.0 * (b * b + 2.0 * a * a) * 4.0 / std::pow(2.0 * (b + 2.0 * a), 2);
    EXPECT_NEAR(m.var(k, 1), want, 1e-4) << "bin " << k;
  }
  // The part of the first disc below 0 falls into bin 1 too.
  const double first = (0.5 + rho) / (2.0 * rho);
  EXPECT_NEAR(m.v(1, 1), (first * 1 + a * 2) / (first + a), 1e-4);
  EXPECT_NEAR(m.v(10, 1), (a * 9 + b * 10) / (a + b), 1e-4);
  EXPECT_NEAR(m.v(11, 1), 10.0, 1e-4);  // only the neighbour's edge
  EXPECT_NEAR(m.var(11, 1), 4.0 / 2.0, 1e-4);
  for (int k = 1; k <= 11; ++k) EXPECT_FLOAT_EQ(m.x_axis[static_cast<std::size_t>(k - 1)], k - 0.5f);
}

TEST(DisplayTools, ACancelledProjectionChangesNothing) {
  const ImageRun r =
      in_display(ramp(), "PROJECTION\n2\n0.0\n2.0\n10.0\n2.0\n\\\\\n", no_memory_check);
  const std::size_t probe = r.result.out.find(no_data);
  EXPECT_NE(probe, std::string::npos) << r.result.out;
  EXPECT_EQ(r.result.out.find("is stored in the memory"), std::string::npos) << r.result.out;
  // The refused exchange of the probe stops the stream; before it, no error.
  EXPECT_EQ(r.result.out.substr(0, probe).find("ERROR"), std::string::npos) << r.result.out;
}

struct TextCase {
  const char* name;
  std::string answers;
  std::vector<std::string> expect;
  std::vector<std::string> absent = {};
};

void check_texts(const TestImage& im, const TextCase& c, const std::string& after = "") {
  SCOPED_TRACE(c.name);
  const ImageRun r = in_display(im, c.answers, after);
  EXPECT_EQ(find_in_order(r.result.out, c.expect), c.expect.size()) << r.result.out;
  for (const std::string& text : c.absent)
    EXPECT_EQ(r.result.out.find(text), std::string::npos) << text << "\n" << r.result.out;
}

TEST(DisplayTools, PixelToolsMeasureAndCount) {
  TestImage im = ramp();
  im.x_pixel = im.y_pixel = 1.0e-4f;
  TestImage hot = ramp();
  hot.v(2, 2) = 65533.0f;
  hot.v(3, 2) = 65534.0f;
  hot.v(4, 2) = 65535.0f;
  const TextCase cases[] = {
      {"DISTANCE 3 and 4 pixels apart with 100 micron pixels", "DISTANCE\n2\n1.5\n1.5\n4.5\n5.5\n",
       {"INFO: Distance between coordinates =      5.00 pixels",
        "INFO: Distance between coordinates =  0.5000000     millimetres"}},
      {"PIXEL (X/Y) at pixel (1, 1) takes 4 and 9 pixels into the means",
       "PIXEL (X/Y)\n1\n0.5\n0.5\n0\n",
       {"Pixel = (    1,    1)", "Pixel intensity =   1.0000",
        "Average 3*3 intensity =   6.5000", "Average 5*5 intensity =   12.000"}},
      {"PIXEL (X/Y) on the far edge reads the last pixel", "PIXEL (X/Y)\n1\n16.0\n12.0\n0\n",
       {"Pixel = (   16,   12)", "Pixel intensity =   126.00"}},
  };
  for (const TextCase& c : cases) check_texts(im, c);
  const TextCase saturated[] = {
      {"SATURATED counts from 65534 at first", "SATURATED\n\n",
       {"THRESHOLD VALUE (INCLUSIVE)", "[65534",
        "INFO: Number of pixels equal and above threshold value =            2"}},
      {"the threshold is offered again", "SATURATED\n65535\nSATURATED\n\n",
       {"INFO: Number of pixels equal and above threshold value =            1", "[65535",
        "INFO: Number of pixels equal and above threshold value =            1"}},
  };
  for (const TextCase& c : saturated) check_texts(hot, c);
}

TEST(DisplayTools, NumbersTableRoundAClickedPixel) {
  // Pixel (2, 2) of the ramp: rows 7 .. -3, columns -3 .. 7; the region is
  // the whole image, so the rows and columns below 1 show points.
  const TestImage im = ramp();
  const std::string dots = "      .      .      .      .      .      .      .      .      .      .      .";
  const TextCase c = {
      "NUMBERS in the integer form", "NUMBERS\n1\n1.5\n1.5\n0\n",
      {"INFO: Data coordinate = (  1.5000    ,  1.5000    )", "      Pixel = (    2,    2)",
       "      .      .      .      .     61     62     63     64     65     66     67", "",
       "      .      .      .      .     51     52", "      .      .      .      .      1      2",
       dots, dots}};
  check_texts(im, c);
  TestImage flat(16, 12);
  flat.fill([](int x, int y) { return 1000.0f + 0.01f * float(x + y); });
  const TextCase e = {"a flat region in the exponent form", "NUMBERS\n1\n8.5\n6.5\n0\n",
                      {"  1.000  1.000", "   E+03   E+03"}};
  check_texts(flat, e);
}

TEST(DisplayTools, PolygonStatisticsAreLeftInVariables) {
  // Two clicks span the box x 1..3, y 1..4: pixel centres (2..3, 2..4),
  // values 12 13 22 23 32 33, total 135, mean 22.5.
  const TestImage im = ramp();
  const double mean = 22.5, squares = 144 + 169 + 484 + 529 + 1024 + 1089;
  const double sigma = std::sqrt((squares - 6 * mean * mean) / 5);
  const ImageRun once = in_display(im, "STATISTICS\n2\n1.0\n1.0\n3.0\n4.0\n",
                                   "LIST VARIABLES\n");
  const std::vector<std::string> expect = {
      "INFO: Extremes of polygon (X/Y min, X/Y max) =",
      "      1.00      1.00      3.00      4.00",
      "      Number of pixels inside polygon =        6",
      "Average intensity =   22.500"};
  EXPECT_EQ(find_in_order(once.result.out, expect), expect.size()) << once.result.out;
  EXPECT_NEAR(number_after(once.result.out, "##MEAN r = "), mean, 1e-4) << once.result.out;
  EXPECT_NEAR(number_after(once.result.out, "##TOTAL r = "), 135.0, 1e-3);
  EXPECT_NEAR(number_after(once.result.out, "##SIGMA r = "), sigma, 1e-4);
  EXPECT_NEAR(number_after(once.result.out, "##RMS r = "), std::sqrt(squares / 6), 1e-4);
  EXPECT_NEAR(number_after(once.result.out, "##MINIMUM r = "), 12.0, 1e-4);
  EXPECT_NEAR(number_after(once.result.out, "##MAXIMUM r = "), 33.0, 1e-4);
  EXPECT_NEAR(number_after(once.result.out, "##INTEG_MINUS_BACK r = "), 135.0, 1e-3);

  // The second time over the same polygon the previous mean is subtracted.
  const ImageRun twice = in_display(
      im, "STATISTICS\n2\n1.0\n1.0\n3.0\n4.0\nSTATISTICS\n2\n1.0\n1.0\n3.0\n4.0\n",
      "LIST VARIABLES\n");
  EXPECT_NEAR(number_after(twice.result.out, "##INTEG_MINUS_BACK r = "), 0.0, 1e-3)
      << twice.result.out;

  // One pixel, (2, 2): three lines, the mean as sigma, the pixel as RMS.
  const ImageRun one = in_display(im, "STATISTICS\n3\n1.2\n1.2\n1.8\n1.2\n1.5\n1.8\n",
                                  "LIST VARIABLES\n");
  EXPECT_NE(one.result.out.find("Number of pixels inside polygon =        1"), std::string::npos)
      << one.result.out;
  EXPECT_EQ(one.result.out.find("Average intensity"), std::string::npos);
  EXPECT_NEAR(number_after(one.result.out, "##SIGMA r = "), 12.0, 1e-5);
  EXPECT_NEAR(number_after(one.result.out, "##RMS r = "), 12.0, 1e-5);

  // A flat region: the standard deviation is 0, not the root of a rounding
  // error below 0.
  TestImage flat(16, 12);
  flat.fill([](int, int) { return 0.1f; });
  const ImageRun level = in_display(flat, "STATISTICS\n2\n0.0\n0.0\n16.0\n12.0\n",
                                    "LIST VARIABLES\n");
  EXPECT_EQ(number_after(level.result.out, "##SIGMA r = "), 0.0) << level.result.out;
}

}  // namespace

namespace {

TEST(DisplayMenu, HelpListsTheItemsAndTheLongerText) {
  const std::vector<std::string> expect = {
      "SATURATED: Number of pixels equal or above a threshold value",
      "SLICE: 1-D slice of line between two cursor input points",
      "PRINT: Output current graphics to PostScript file",
      "STATISTICS: Integration statistics, average, sigma etc.",
      "3-D LINES: Simple 3-d line plot of data",
      "      Welcome to the VENSO DISPLAY",
      "Available commands:",
      "END OF HELP TEXT"};
  const TextCase c = {"? keeps PRINT before STATISTICS; HELP shows the text", "?\nHELP\n", expect};
  check_texts(ramp(), c);
}

}  // namespace

namespace {

TEST(DisplayMenu, WithoutDataItWarnsAndLeavesTheInterfaceRunning) {
  const ImageRun r = run_on_image(TestImage(), enter + "EXIT\nEXIT MENU\n", "-dim16x12");
  EXPECT_NE(r.result.out.find("DATA NEEDED, BUT NONE IS DEFINED"), std::string::npos)
      << r.result.out;
  // Back at the keyboard, the output without data is refused and stops the
  // stream; the interface itself reported no error.
  const std::string in_interface = r.result.out.substr(0, r.result.out.rfind(":OUTPUT DATA"));
  EXPECT_EQ(in_interface.find("ERROR"), std::string::npos) << r.result.out;
}

}  // namespace
