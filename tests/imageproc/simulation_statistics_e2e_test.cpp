// Simulated data, statistics with their "##" variables, the intensity
// linearisations and the variance estimate, checked against values
// computed here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// The value of a real variable after "CONCATENATION" of a marker with it.
double variable(const std::string& out, const std::string& marker) {
  // The blanks are part of the search text, so the marker is found where the program prints it
  // indented and not where it merely echoes the typed answer.
  return number_after(out, "      " + marker);
}

std::string read_variables(const std::vector<std::string>& names) {
  std::string typed;
  // Each variable takes one command and three answers: for MEAN these are the text "MEAN=", the
  // variable ##MEAN and #R.
  for (const std::string& n : names) typed += "CONCATENATION\n" + n + "=\n##" + n + "\n#R\n";
  return typed;
}

TEST(Statistics, PrintedAndLeftInVariables) {
  TestImage in(5, 4);
  // The extremes lie in opposite corners: (1 - 12) / 2 = -5.5 at (1, 4) and (25 - 3) / 2 = 11 at
  // (5, 1). The sum is (4 * 55 - 5 * 30) / 2 = 35, which the printed lines below must show.
  in.fill([](int x, int y) { return float((x * x - 3 * y) * 0.5); });
  const std::vector<std::string> names = {"MINIMUM", "MAXIMUM", "MEAN", "TOTAL",
                                          "RMS",     "SIGMA",   "SKEWNESS"};
  const ImageRun r = run_on_image(in, "STATISTICS\n" + read_variables(names), "-dim8x8");
  const std::string& out = r.result.out;

  double s1 = 0, s2 = 0, mn = 1e30, mx = -1e30;
  for (float v : in.data) {
    s1 += v;
    s2 += double(v) * v;
    mn = std::fmin(mn, v);
    mx = std::fmax(mx, v);
  }
  const double n = 20, mean = s1 / n;
  double m3 = 0, m2 = 0;
  for (float v : in.data) {
    m2 += (v - mean) * (v - mean);
    m3 += std::pow(v - mean, 3);
  }
  // The divisors differ between the statistics: sigma uses n - 1 = 19, the RMS uses n = 20 about
  // zero, and the skewness divides the third moment by n times the cube of this same sigma.
  const double sigma = std::sqrt(m2 / (n - 1));
  // The order must match the list of names above, since the loop pairs the two by index.
  const double expected[] = {mn, mx, mean, s1, std::sqrt(s2 / n), sigma, m3 / (n * std::pow(sigma, 3))};
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_NEAR(variable(out, names[i] + "="), expected[i], 1e-5 * (1 + std::fabs(expected[i])))
        << names[i] << "\n" << out;

  EXPECT_EQ(find_in_order(out, {"INFO: Statistics of the Region of Interest (ROI):",
                                "INFO:  Data Coordinate limits: Min (   0.50     ,   0.50    )",
                                "INFO:  Data Coordinate limits: Max (    4.5     ,    3.5    )",
                                "INFO:  Pixel number limits: Min (     1 ,     1) Max (    5 ,     4)",
                                "INFO:  Total number of data values =      5 *      4 =         20",
                                "INFO:  Minimum data value =  -5.5000\n",
                                "INFO:  Maximum data value =   11.000\n",
                                "INFO:  Sum of data values =   35.000\n",
                                "INFO:  Skewness parameter =  0.35218\n"}),
            9u)
      << out;
}

TEST(Statistics, ConstantAndTinyValues) {
  // All equal: sigma and skewness 0 and the RMS the absolute value; values
  // below 0.1 in the exponent form.
  TestImage flat(3, 3);
  flat.fill([](int, int) { return -7.0f; });
  const ImageRun a = run_on_image(flat, "STATISTICS\n" + read_variables({"SIGMA", "SKEWNESS", "RMS"}),
                                  "-dim8x8");
  EXPECT_EQ(variable(a.result.out, "SIGMA="), 0.0);
  EXPECT_EQ(variable(a.result.out, "SKEWNESS="), 0.0);
  // The data are -7 throughout, so a result of 7 shows that the root mean square loses the sign.
  EXPECT_NEAR(variable(a.result.out, "RMS="), 7.0, 1e-6);
  EXPECT_NE(a.result.out.find("INFO:  Root mean square (RMS) value =   7.0000\n"), std::string::npos)
      << a.result.out;

  // Rounding may leave the sum of squares a little below n mean^2: the
  // standard deviation is then 0, never the root of a negative number.
  TestImage tenths(7, 5);
  tenths.fill([](int, int) { return 1.1f; });
  const ImageRun t = run_on_image(tenths, "STATISTICS\n" + read_variables({"SIGMA"}), "-dim8x8");
  const double sigma = variable(t.result.out, "SIGMA=");
  // A NaN fails both comparisons, so this line alone would reject it; the text search after it
  // covers the whole printed output as well.
  EXPECT_TRUE(sigma >= 0.0 && sigma < 1e-6) << t.result.out;
  EXPECT_EQ(t.result.out.find("NaN"), std::string::npos) << t.result.out;

  TestImage tiny(2, 1);
  tiny.fill([](int x, int) { return x * 0.0123f; });
  const ImageRun b = run_on_image(tiny, "STATISTICS\n", "-dim8x8");
  EXPECT_NE(b.result.out.find("INFO:  Minimum data value =  0.12300E-01"), std::string::npos)
      << b.result.out;
}

TEST(SimulatedData, CreateDataAndGaussianIntegral) {
  // 100 x 50 blank data: axes at pixel centres, the default peak centre
  // (50, 25); the sum of a peak of height I and widths s1, s2 is 2 pi s1 s2 I.
  const ImageRun r = run_on_image(
      TestImage(), "CREATE DATA\n100\n50\nGAUSSIAN\n\n\n200\n30\n6\n3\n", "-dim128x64");
  ASSERT_EQ(r.output.nx, 100) << r.result.out;
  ASSERT_EQ(r.output.ny, 50);
  EXPECT_EQ(find_in_order(r.result.out, {"X DATA SIZE (Range: 1 to 128) [128]",
                                         "Y DATA SIZE (Range: 1 to 64) [64]",
                                         "PEAK CENTRE X-COORDINATE [50.0", "PEAK CENTRE Y-COORDINATE [25.0"}),
            4u)
      << r.result.out;
  EXPECT_FLOAT_EQ(r.output.x_axis[0], 0.5f);
  EXPECT_FLOAT_EQ(r.output.x_axis[99], 99.5f);
  EXPECT_FLOAT_EQ(r.output.y_axis[49], 49.5f);
  EXPECT_EQ(r.output.title, "Simulated Data");
  // The expected sum is 2 pi * 6 * 3 * 200, about 22619. The peak is sampled at pixel centres and
  // cut at the image edges, hence the relative tolerance of 1e-3.
  EXPECT_NEAR(r.output.sum(), 2 * pi * 6 * 3 * 200, 1e-3 * 2 * pi * 6 * 3 * 200);
  // The peak lies at the centre of the 30-degree axis: its second moments
  // follow the rotated widths.
  double sxx = 0, syy = 0, sxy = 0, total = r.output.sum();
  for (int y = 1; y <= 50; ++y)
    for (int x = 1; x <= 100; ++x) {
      // Pixel x has its centre at x - 0.5, and dividing by the total turns the intensities into
      // weights that add up to 1, so the sums below are the second moments about (50, 25).
      const double dx = x - 0.5 - 50, dy = y - 0.5 - 25, w = r.output.v(x, y) / total;
      sxx += w * dx * dx;
      syy += w * dy * dy;
      sxy += w * dx * dy;
    }
  const double a = 30 * pi / 180, c = std::cos(a), s = std::sin(a);
  // With squared widths 36 and 9 turned by 30 degrees, the moments are 29.25 along X, 15.75 along
  // Y and about 11.69 for the cross term. Its positive sign fixes the direction in which the angle
  // is counted.
  EXPECT_NEAR(sxx, 36 * c * c + 9 * s * s, 0.05);
  EXPECT_NEAR(syy, 36 * s * s + 9 * c * c, 0.05);
  EXPECT_NEAR(sxy, (36 - 9) * c * s, 0.05);
}

TEST(SimulatedData, GaussianTwiceDoublesAndZeroWidthIsRefused) {
  // A width of 0 is asked again (typed) rather than failing the command.
  const std::string peak = "GAUSSIAN\n8\n6\n10\n0\n0\n2\n1.5\n";
  // The second peak gives its centre and then four blank lines, so height, angle and both widths
  // must come from the first peak's answers. The kept first width has to be the accepted 2, not
  // the refused 0.
  const ImageRun r =
      run_on_image(TestImage(), "CREATE DATA\n16\n12\n" + peak + "GAUSSIAN\n8\n6\n\n\n\n\n",
                   "-dim16x12", false, Typing::terminal);
  ASSERT_EQ(r.output.nx, 16) << r.result.out;
  EXPECT_EQ(find_in_order(r.result.out, {"STANDARD DEVIATION WIDTH FOR FIRST AXIS",
                                         "Must be valid real number",
                                         "STANDARD DEVIATION WIDTH FOR FIRST AXIS",
                                         "STANDARD DEVIATION WIDTH FOR SECOND AXIS"}),
            4u)
      << r.result.out;
  EXPECT_EQ(r.result.out.find("STATUS:"), std::string::npos) << r.result.out;
  // Two equal peaks of 2 pi * 2 * 1.5 * 10 add up to about 377.
  EXPECT_NEAR(r.output.sum(), 2 * 2 * pi * 2 * 1.5 * 10, 2e-3 * 2 * 2 * pi * 2 * 1.5 * 10);
  // The centre of pixel (8, 6) is (7.5, 5.5), half a pixel from the peak in each direction. The
  // exponents are 0.25 / (2 * 2^2) and 0.25 / (2 * 1.5^2), which gives about 18.34 rather than the
  // full 20.
  EXPECT_NEAR(r.output.v(8, 6), 2 * 10 * std::exp(-0.25 / 8 - 0.25 / 4.5), 2e-3);
}

TEST(SimulatedData, SymmetricFunctionFromTheMemoryProfile) {
  // Profile element j holds j - 0.5: with linear interpolation the added
  // value is the distance from the centre in profile steps (pixels here);
  // then a constant profile adds its constant everywhere.
  TestImage profile(16, 12);
  profile.fill([](int x, int) { return x - 0.5f; });
  const ImageRun r =
      run_on_image(profile, "STORE\nCREATE DATA\n\n\nSYMMETRIC FUNCTION\n8\n6\n", "-dim16x12");
  ASSERT_EQ(r.output.nx, 16) << r.result.out;
  for (int y = 1; y <= 12; ++y)
    for (int x = 1; x <= 16; ++x) {
      const double d = std::hypot(x - 0.5 - 8, y - 0.5 - 6);
      // Pixel (1, 1) lies at hypot(7.5, 5.5), about 9.3 steps from the centre, well inside the 16
      // elements. The nearest pixels are at 0.71, so the lower limit of 0.5, the value of the
      // first element, does not come into play with this centre.
      EXPECT_NEAR(r.output.v(x, y), std::fmax(d, 0.5), 1e-4) << x << "," << y;
    }

  TestImage flat(16, 12);
  // With the centre at X = -40 the nearest pixel is 40.5 steps away, far past the 16 profile
  // elements. The constant can reach the image only if the last element is carried on beyond the
  // end of the profile.
  flat.fill([](int, int) { return 7.25f; });
  const ImageRun c =
      run_on_image(flat, "STORE\nCREATE DATA\n\n\nSYMMETRIC FUNCTION\n-40\n3\n", "-dim16x12");
  for (float v : c.output.data) EXPECT_FLOAT_EQ(v, 7.25f);
}

TEST(Linearisation, ImagePlateTable) {
  TestImage in(4, 1);
  in.v(1, 1) = 32768.0f;
  in.v(2, 1) = 0.0f;
  in.v(3, 1) = 45875.0f;
  // This rounds to 32768, so it must use the same table entry as pixel 1 and give an identical
  // result, not merely a close one.
  in.v(4, 1) = 32767.6f;
  // 17 bits would need a table beyond 65536 entries: refused by the prompt
  // and, typed, asked for again.
  const ImageRun r = run_on_image(in, "FUJI LINEARISATION\n10000\n5\n17\n16\n", "-dim8x4", false,
                                  Typing::terminal);
  ASSERT_EQ(r.output.nx, 4) << r.result.out;
  EXPECT_EQ(find_in_order(r.result.out, {"OUT(x, y) = 100 * (4000 / S) * 10**L( IN(x, y) / 2**b - 0.5)",
                                         "SENSITIVITY", "LATITUDE", "NUMBER OF BITS (Range: 8 to 16)",
                                         "Enter integer value within given range"}),
            5u)
      << r.result.out;
  // Sensitivity 10000 gives the factor 100 * 4000 / 10000 = 40, and 32768 is half of 2^16, so the
  // exponent is 0. Value 0 has exponent 5 * -0.5 = -2.5, and 45875 is close to 0.7 of the scale,
  // so its result lies just under 400.
  EXPECT_NEAR(r.output.v(1, 1), 40.0, 1e-4);
  EXPECT_NEAR(r.output.v(2, 1), 40.0 * std::pow(10.0, -2.5), 1e-6);
  EXPECT_NEAR(r.output.v(3, 1), 40.0 * std::pow(10.0, 5 * (45875.0 / 65536 - 0.5)), 2e-3);
  EXPECT_EQ(r.output.v(4, 1), r.output.v(1, 1));
}

TEST(Linearisation, ImagePlateValuesOutsideTheScaleAreRefused) {
  TestImage in(3, 1);
  in.v(1, 1) = 100.0f;
  in.v(2, 1) = 65535.6f;  // rounds to 65536, one past the table
  in.v(3, 1) = -1.0f;
  const ImageRun r = run_on_image(in, "FUJI LINEARISATION\n10000\n5\n16\n", "-dim8x4");
  EXPECT_NE(r.result.out.find("WARNING: 2 values of the ROI lie outside the scanner scale 0 to 65535"),
            std::string::npos)
      << r.result.out;
  // The refusal covers the whole region: the valid 100 in pixel 1 stays as it was too, instead of
  // being converted next to values left alone.
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(r.output.v(x, 1), in.v(x, 1));
}

TEST(Linearisation, FilmWithAndWithoutVariances) {
  TestImage in(6, 1);
  // The values sit on both sides of the limits. The fog level 0.16 * 128 = 20.48 falls between 20
  // and 21, and 254 itself still counts as unsaturated while 255 does not.
  const float values[] = {0.0f, 128.0f, 20.0f, 21.0f, 254.0f, 255.0f};
  for (int x = 1; x <= 6; ++x) in.v(x, 1) = values[x - 1];
  in.fill_variances([](int, int) { return -1.0f; });

  // Without variance arrays only two questions.
  const ImageRun plain = run_on_image(in, "LINEARISE FILM\n\n\n", "-dim8x4");
  EXPECT_EQ(plain.result.out.find("SELWYN GRANULARITY"), std::string::npos) << plain.result.out;
  // At one unit of optical density the correction adds 0.07 * 128 = 8.96 to 128.
  EXPECT_NEAR(plain.output.v(2, 1), 136.96, 1e-3);
  EXPECT_EQ(plain.output.v(1, 1), 0.0f);

  const ImageRun r = run_on_image(in, "LINEARISE FILM\n\n\n\n\n\n\n\n", "-dim8x4", true);
  ASSERT_TRUE(r.output.has_variances) << r.result.out;
  EXPECT_EQ(find_in_order(r.result.out, {"VALUE FOR UNIT OPTICAL DENSITY", "SELWYN GRANULARITY",
                                         "FILM FOG LEVEL (OD UNITS)", "DATA SATURATION VALUE",
                                         "GRANULARITY POWER EXPONENT", "APERATURE AREA",
                                         "FILM CORRECTION CONSTANT"}),
            7u)
      << r.result.out;
  for (int x = 1; x <= 6; ++x) {
    const double v = values[x - 1], d = v / 128.0;
    EXPECT_NEAR(r.output.v(x, 1), v + 0.07 * v * v / 128.0, 1e-3) << x;
    // Below the fog level or above saturation the variance is 1e10, which gives such pixels almost
    // no weight, although their values are still linearised. At 128, where d = 1, the formula
    // gives 1.14^2 * 3.7^2 * 128^2 / 5000, about 58.3.
    const double want = (v < 0.16 * 128 || v > 254)
                            ? 1e10
                            : std::pow(1 + 2 * 0.07 * d, 2) * 3.7 * 3.7 * 128 * 128 *
                                  std::pow(d, 1.2) / 5000.0;
    EXPECT_NEAR(r.output.var(x, 1), want, 1e-5 * want) << x;
  }
}

TEST(Variances, GainFromTheScatter) {
  // A pattern with scatter; the gain and the variances computed here the
  // same way from the data.
  TestImage in(7, 5);
  // The extra 200 lifts pixel (4, 3) to 355, above the saturation value of 254; the other pixels
  // stay between 100 and 180. That pixel is left out as a centre below but still counts in the
  // blocks of its neighbours.
  in.fill([](int x, int y) { return float(100 + ((x * 37 + y * 11) % 17) * 5 + (x == 4 && y == 3 ? 200 : 0)); });
  in.fill_variances([](int, int) { return -1.0f; });
  const float fog = 80, sat = 254;
  double sum = 0;
  int n = 0;
  auto block = [&](int x, int y) {
    double s = 0;
    for (int j = y - 1; j <= y + 1; ++j)
      for (int i = x - 1; i <= x + 1; ++i) s += in.v(i, j);
    return s;
  };
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 6; ++x) {
      const double v = in.v(x, y);
      if (!(v > fog && v < sat)) continue;
      // The pixel is compared with the mean of its eight neighbours, itself excluded. That mean
      // has 1/8 of a pixel's variance, so the squared difference expects 9/8 of it; the factor 8 /
      // 9 in the constant below takes this out again.
      const double m = (block(x, y) - v) / 8;
      sum += (v - m) * (v - m) / v;
      ++n;
    }
  const double k = sum / n * 8 / 9;
  const ImageRun r = run_on_image(in, "VARIANCES DEFINITION\n\n\n", "-dim8x8", true);
  ASSERT_TRUE(r.output.has_variances) << r.result.out;
  EXPECT_NEAR(number_after(r.result.out, "Scaling constant = "), k, 1e-4 * k) << r.result.out;
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 7; ++x) {
      const double v = in.v(x, y);
      const bool border = x == 1 || x == 7 || y == 1 || y == 5;
      // Saturation is tested first, so (4, 3) gets 1e20. Border pixels have no complete 3 x 3
      // block and scale their own value, while inner ones scale the block mean, which smooths the
      // estimate.
      const double want = v > sat ? 1e20 : k * (border ? v : block(x, y) / 9);
      EXPECT_NEAR(r.output.var(x, y), want, 1e-5 * want) << x << "," << y;
    }
}

TEST(Variances, FlatDataAndTooNarrowRegions) {
  TestImage flat(5, 5);
  flat.fill([](int, int) { return 150.0f; });
  flat.fill_variances([](int, int) { return -1.0f; });
  const ImageRun a = run_on_image(flat, "VARIANCES DEFINITION\n\n\n", "-dim8x8", true);
  // The value 150 lies between fog level and saturation, so pixels do count, but each equals its
  // neighbours' mean. A constant of 0 is thus a valid result and overwrites the variances of -1.
  EXPECT_NE(a.result.out.find("Scaling constant =   0.0000"), std::string::npos) << a.result.out;
  for (float v : a.output.variances) EXPECT_EQ(v, 0.0f);

  TestImage row(6, 2);
  row.fill([](int x, int) { return 100.0f + x; });
  row.fill_variances([](int, int) { return -1.0f; });
  const ImageRun b = run_on_image(row, "VARIANCES DEFINITION\n\n\n", "-dim8x8", true);
  EXPECT_NE(b.result.out.find("Scaling constant can not be calculated"), std::string::npos)
      << b.result.out;
  // Two rows leave no pixel with neighbours on all sides, so there is nothing to average and no
  // constant. The variances must then keep their -1 rather than be scaled by an undefined number.
  for (float v : b.output.variances) EXPECT_EQ(v, -1.0f);
}

}  // namespace
