// The analyses of the region: predictors, histogram, entropy, power
// spectrum and autocorrelation, offset and scale, typed at the keyboard and
// checked on what they print and on the memory after "EXCHANGE", against
// hand-worked values, closed forms, direct sums and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

constexpr double pi = 3.14159265358979323846;

TestImage image_of(int nx, int ny, const std::vector<float>& rows) {
  TestImage im(nx, ny);
  im.fill([&](int x, int y) { return rows[std::size_t((y - 1) * nx + (x - 1))]; });
  return im;
}

// ---- PREDICTOR

TEST(Predictor, EachAlgorithmOnHandWorkedNeighbours) {
  // Row 1: 10 20 30; row 2: 14 26 35. At (2, 2): a = 14, b = 20, c = 10,
  // d = 30; the first column of row 2 has b = 10, d = 20; the last a = 26,
  // b = 30, c = 20.
  const TestImage in = image_of(3, 2, {10, 20, 30, 14, 26, 35});
  struct Case {
    int algorithm;
    float first_column, interior, last_column;
  };
  const Case cases[] = {
      {1, 4, 12, 9},   {2, 4, 9, 7},    {3, 4, 12, 10}, {4, -1, 8, 10},
      {5, 4, 2, -1},   {6, 4, 6, 3},    {7, 4, 7, 5},   {9, 4, 9, 7},
      {10, 4, 11, 10}, {11, -1, 7, 10},
  };
  for (const Case& c : cases) {
    const ImageRun r =
        run_on_image(in, "PREDICTOR\n" + std::to_string(c.algorithm) + "\nEXCHANGE\n", "-dim8x8");
    ASSERT_EQ(r.output.nx, 3) << c.algorithm << r.result.out;
    EXPECT_EQ(r.output.v(1, 1), 10.0f) << c.algorithm;
    EXPECT_EQ(r.output.v(2, 1), 10.0f) << c.algorithm;
    EXPECT_EQ(r.output.v(3, 1), 10.0f) << c.algorithm;
    EXPECT_EQ(r.output.v(1, 2), c.first_column) << c.algorithm;
    EXPECT_EQ(r.output.v(2, 2), c.interior) << c.algorithm;
    EXPECT_EQ(r.output.v(3, 2), c.last_column) << c.algorithm;
    EXPECT_EQ(r.output.title, in.title) << c.algorithm;
  }
}

TEST(Predictor, RoundingRowsColumnsAndTruncation) {
  struct Case {
    const char* name;
    int nx, ny;
    std::vector<float> in;
    int algorithm;
    std::vector<float> out;
  };
  const Case cases[] = {
      // Only the first element keeps its fraction; 2.5 counts as 3, -2.5 as -3.
      {"row", 4, 1, {1.25f, 2.5f, -2.5f, 7.0f}, 6, {1.25f, 2.0f, -6.0f, 10.0f}},
      {"column", 1, 3, {5.0f, 9.0f, 4.0f}, 11, {5.0f, 4.0f, -5.0f}},
      // Int((-3 + -4) / 2) = -3: toward zero.
      {"negative", 2, 2, {-3.0f, -3.0f, -4.0f, 0.0f}, 2, {-3.0f, 0.0f, -1.0f, 3.0f}},
      {"single", 1, 1, {3.75f}, 1, {3.75f}},
      {"single pairs", 1, 1, {3.75f}, 8, {4.0f}},
      // Values past 32 bits are held to it; the sums do not overflow.
      {"large", 2, 2, {3e9f, 3e9f, 3e9f, 3e9f}, 4, {3e9f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const TestImage in = image_of(c.nx, c.ny, c.in);
    std::string typed = "PREDICTOR\n" + std::to_string(c.algorithm) + "\n";
    if (c.algorithm == 8) typed += "1\n";
    const ImageRun r = run_on_image(in, typed + "EXCHANGE\n", "-dim8x8");
    ASSERT_EQ(r.output.nx, c.nx) << c.name << r.result.out;
    for (int k = 0; k < c.nx * c.ny; ++k)
      EXPECT_EQ(r.output.data[std::size_t(k)], c.out[std::size_t(k)]) << c.name << " " << k;
  }
}

// Undoes the pair pyramid: the coarse differential, then each level from
// the last; a pair (m, d) came from p = m + ceil(d / 2) style halving, p + q
// having the parity of d.
std::vector<std::int64_t> undo_pyramid(std::vector<std::int64_t> v, int nx, int ny, int levels) {
  auto w = [&](int i, int j) -> std::int64_t& { return v[std::size_t(j * nx + i)]; };
  int horizontal = (levels + 1) / 2, vertical = levels / 2;
  const int sx = 1 << horizontal, sy = 1 << vertical;
  std::int64_t previous = 0;
  bool first = true;
  for (int j = 0; j < ny; j += sy)
    for (int i = 0; i < nx; i += sx) {
      if (!first) w(i, j) += previous;
      previous = w(i, j);
      first = false;
    }
  auto unpair = [](std::int64_t& a, std::int64_t& b) {
    const std::int64_t m = a, d = b;
    const std::int64_t sum = 2 * m + (d & 1);  // p + q
    a = (sum + d) / 2;
    b = a - d;
  };
  for (int level = levels; level >= 1; --level) {
    const int s = 1 << ((level - 1) / 2);
    if (level % 2 == 1) {
      for (int j = 0; j < ny; j += s)
        for (int i = 0; i + s < nx; i += 2 * s) unpair(w(i, j), w(i + s, j));
    } else {
      for (int i = 0; i < nx; i += s)
        for (int j = 0; j + s < ny; j += 2 * s) unpair(w(i, j), w(i, j + s));
    }
  }
  return v;
}

TEST(Predictor, PairPyramidGivesItsValuesBack) {
  // Mixed signs, odd sums: with the mean rounded toward zero, (1, 0) and
  // (0, -1) would both become (0, 1).
  TestImage in(8, 4);
  in.fill([](int x, int y) { return float(((x * 37 + y * 11) % 19) - 9); });
  in.v(1, 1) = 1, in.v(2, 1) = 0, in.v(3, 1) = 0, in.v(4, 1) = -1;
  for (int levels : {1, 2, 3, 5}) {
    const ImageRun r = run_on_image(
        in, "PREDICTOR\n8\n" + std::to_string(levels) + "\nEXCHANGE\n", "-dim8x8");
    ASSERT_EQ(r.output.nx, 8) << levels << r.result.out;
    std::vector<std::int64_t> v;
    for (float f : r.output.data) v.push_back(static_cast<std::int64_t>(f));
    const std::vector<std::int64_t> back = undo_pyramid(v, 8, 4, levels);
    for (std::size_t k = 0; k < back.size(); ++k)
      EXPECT_EQ(back[k], static_cast<std::int64_t>(in.data[k])) << levels << " " << k;
    if (levels == 1) {
      EXPECT_NE(r.output.v(1, 1), r.output.v(3, 1));  // the two pairs stay apart
      EXPECT_EQ(r.output.v(2, 1), 1.0f);
      EXPECT_EQ(r.output.v(4, 1), 1.0f);
    }
  }
}

TEST(Predictor, EscapeChangesNothingAndTheChoiceIsRemembered) {
  // At (2, 2) algorithm 2 predicts Int((9 + 7) / 2) = 8, algorithm 1 9.
  const TestImage in = image_of(2, 2, {5, 7, 9, 20});
  // Algorithm 2, an escape, then the default.
  const ImageRun r = run_on_image(in, "PREDICTOR\n2\nPREDICTOR\n\\\\\nPREDICTOR\n\nEXCHANGE\n",
                                  "-dim8x8");
  ASSERT_EQ(r.output.nx, 2) << r.result.out;
  EXPECT_EQ(r.output.v(2, 2), 12.0f);
}

// ---- HISTOGRAM

TEST(Histogram, BinsCountTheMaximumAndNothingBelowTheMinimum) {
  TestImage in(10, 1);
  in.fill([](int x, int) { return float(x - 1); });  // 0 .. 9
  struct Case {
    const char* name;
    std::string typed;
    std::vector<float> counts;
    std::vector<float> centres;
  };
  const Case cases[] = {
      // Width 3: [0, 3), [3, 6), [6, 9] with the maximum in the last bin.
      {"defaults", "\n\n3\n", {3, 3, 4}, {1.5f, 4.5f, 7.5f}},
      // From 2.5: 2 lies less than a bin below and is not counted.
      {"raised minimum", "2.5\n8.5\n3\n", {2, 2, 2}, {3.5f, 5.5f, 7.5f}},
      {"proposed count", "\n\n\n", {1, 1, 1, 1, 1, 1, 1, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    const ImageRun r = run_on_image(in, "HISTOGRAM\n" + c.typed + "EXCHANGE\n", "-dim16x4");
    ASSERT_EQ(r.output.nx, int(c.counts.size())) << c.name << r.result.out;
    EXPECT_EQ(r.output.ny, 1) << c.name;
    for (std::size_t i = 0; i < c.counts.size(); ++i)
      EXPECT_EQ(r.output.data[i], c.counts[i]) << c.name << " bin " << i + 1;
    for (std::size_t i = 0; i < c.centres.size(); ++i)
      EXPECT_FLOAT_EQ(r.output.x_axis[i], c.centres[i]) << c.name;
    EXPECT_EQ(r.output.title, "test image: Frequency Histogram") << c.name;
    EXPECT_EQ(r.output.zlabel, "Frequency") << c.name;
    EXPECT_NE(r.result.out.find("      Active data region maximum value =   9.000000"),
              std::string::npos)
        << r.result.out;
  }
}

TEST(Histogram, EqualLimitsAreRefused) {
  TestImage in(4, 4);
  in.fill([](int, int) { return 5.0f; });
  const ImageRun r = run_on_image(in, "HISTOGRAM\n\n\n", "-dim8x8");
  EXPECT_NE(r.result.out.find("WARNING: The histogram maximum must be above its minimum"),
            std::string::npos)
      << r.result.out;
  EXPECT_EQ(r.result.out.find("NUMBER OF HISTOGRAM BINS"), std::string::npos);
}

// Data spanning less than one: the proposed number of bins is the least
// one allowed, so Return takes it; a wrong answer is told what is asked.
TEST(Histogram, NarrowDataProposeOneBin) {
  TestImage in(4, 1);
  in.fill([](int x, int) { return 0.1f * float(x - 1); });  // 0 .. 0.3
  // Typed: a refused answer is asked for again (a macro or stream it stops).
  const ImageRun r =
      run_on_image(in, "HISTOGRAM\n\n\nmany\n\nEXCHANGE\n", "-dim8x8", false, Typing::terminal);
  EXPECT_NE(r.result.out.find("NUMBER OF HISTOGRAM BINS (Range: 1 to 8) [1]"), std::string::npos)
      << r.result.out;
  EXPECT_NE(r.result.out.find("Enter integer within given range"), std::string::npos)
      << r.result.out;
  EXPECT_EQ(r.result.out.find("Enter real number"), std::string::npos) << r.result.out;
  ASSERT_EQ(r.output.nx, 1) << r.result.out;
  EXPECT_EQ(r.output.data[0], 4.0f);
}

// ---- ENTROPY

TEST(Entropy, ConstantImage) {
  TestImage in(4, 4);
  in.fill([](int, int) { return 7.0f; });
  const ImageRun r = run_on_image(in, "ENTROPY\n", "-dim8x8");
  const std::string& out = r.result.out;
  const std::vector<std::string> lines = {
      "Value    7 frequency =     16",
      "INFO: Entropy of image (bits per pixel) =      0.00000",
      "Number of escaped pixels =          0",
      "Value    7 code length =   1 Code = 0",
      "INFO: Huffman code bit rate (bits per pixel) =      1.00000",
      "      Huffman code compression ratio =     16.00000",
  };
  EXPECT_EQ(find_in_order(out, lines), lines.size()) << out;
}

TEST(Entropy, KnownHistogramAndItsCode) {
  // Four values with probabilities 1/2, 1/4, 1/8, 1/8: H = 1.75 bits. The
  // 252 empty symbols and the escape take part in the code; they end as one
  // empty node that pairs with the first of the two rarest values, giving
  // code lengths 1, 2, 4, 3 and 1.875 bits.
  const TestImage in = image_of(4, 2, {0, 0, 0, 0, 1, 1, 2, 3});
  const ImageRun r = run_on_image(in, "ENTROPY\n", "-dim8x8");
  const std::string& out = r.result.out;
  const std::vector<std::string> lines = {
      "Value    0 frequency =      4",
      "Value    2 frequency =      1",
      "      histogram =    0 probability =  0.00000E+00",
      "INFO: Entropy of image (bits per pixel) =      1.75000",
      "      Theoretical maximum compression ratio =      9.14286",
      "INFO: Weighted mean value of frequency histogram =      0.8750000",
      "      Standard deviation of frequency histogram =      1.1259916",
      "Value    0 code length =   1 Code = 1",
      "Value    1 code length =   2 Code = 01",
      "Value    2 code length =   4 Code = 0010",
      "Value    3 code length =   3 Code = 000",
      "INFO: Huffman code bit rate (bits per pixel) =      1.87500",
      "      Huffman code efficiency =  93.33%",
  };
  EXPECT_EQ(find_in_order(out, lines), lines.size()) << out;
}

TEST(Entropy, EscapedValuesAndHalves) {
  // 0.5 and -0.5 count as 1 and -1; 500 and 70000 are escaped, 70000 also
  // past the count table.
  const TestImage in = image_of(4, 1, {0.5f, -0.5f, 500.0f, 70000.0f});
  const ImageRun r = run_on_image(in, "ENTROPY\n", "-dim8x8");
  const std::string& out = r.result.out;
  const std::vector<std::string> lines = {
      "Value   -1 frequency =      1",
      "Value    1 frequency =      1",
      "      histogram =    1 probability =  2.50000E-01",
      "Number of escaped pixels =          2",
  };
  EXPECT_EQ(find_in_order(out, lines), lines.size()) << out;
}

// ---- POWER SPECTRUM and AUTOCORRELATION

// The spectrum of a + cos(2 pi (k x / nx + l y / ny)) in closed form: a N
// at zero frequency; the cosine's N / 2 at (k, l) and (-k, -l), or N where
// the two are one frequency.
double cosine_power(int nx, int ny, double a, int k, int l, int u, int v) {
  const double n = double(nx) * ny;
  double re = (u == 0 && v == 0) ? a * n : 0.0;
  if (u == k % nx && v == l % ny) re += n / 2;
  if (u == (nx - k) % nx && v == (ny - l) % ny) re += n / 2;
  return re * re;
}

TEST(PowerSpectrum, CosinesAgainstTheirClosedForm) {
  struct Case {
    int nx, ny, k, l;
  };
  const Case cases[] = {{16, 8, 3, 2}, {16, 8, 8, 0}, {16, 8, 0, 3}, {16, 8, 8, 4},
                        {16, 8, 5, 6}, {8, 1, 2, 0},  {1, 8, 0, 3},  {2, 2, 1, 1},
                        {4, 16, 3, 9}};
  for (const Case& c : cases) {
    TestImage in(c.nx, c.ny);
    in.fill([&](int x, int y) {
      return float(2.0 + std::cos(2 * pi * (double(c.k) * (x - 1) / c.nx +
                                            double(c.l) * (y - 1) / c.ny)));
    });
    const ImageRun r = run_on_image(in, "POWER SPECTRUM\nEXCHANGE\n", "-dim16x16");
    const std::string name = std::to_string(c.nx) + "x" + std::to_string(c.ny) + " (" +
                             std::to_string(c.k) + "," + std::to_string(c.l) + ")";
    ASSERT_EQ(r.output.nx, c.nx) << name << r.result.out;
    ASSERT_EQ(r.output.ny, c.ny) << name;
    const double n = double(c.nx) * c.ny;
    for (int v = 0; v < c.ny; ++v)
      for (int u = 0; u < c.nx; ++u)
        EXPECT_NEAR(r.output.v(u + 1, v + 1), cosine_power(c.nx, c.ny, 2.0, c.k, c.l, u, v),
                    1e-4 * 4 * n * n)
            << name << " at " << u << "," << v;
    EXPECT_EQ(r.output.title, "Power Spectrum") << name;
    EXPECT_EQ(r.output.xlabel, "Frequencies (X)") << name;
    EXPECT_FLOAT_EQ(r.output.x_axis[0], 0.5f) << name;
  }
}

TEST(PowerSpectrum, DeltaIsFlatAndOddSizesAreRefused) {
  TestImage delta(8, 8);
  delta.v(1, 1) = 3.0f;
  const ImageRun r = run_on_image(delta, "POWER SPECTRUM\nEXCHANGE\n", "-dim8x8");
  ASSERT_EQ(r.output.nx, 8) << r.result.out;
  for (float p : r.output.data) EXPECT_FLOAT_EQ(p, 9.0f);

  TestImage odd(6, 8);
  odd.fill([](int x, int y) { return float(x + y); });
  const ImageRun w = run_on_image(odd, "POWER SPECTRUM\nEXCHANGE\n", "-dim8x8");
  const std::vector<std::string> lines = {
      "WARNING: The number of elements in the ADR in the X-direction",
      "         is not a power of two, which is a requirement of the", "         Radix-2 FFT",
      "INFO: Number of elements in the ADR =          6,          8"};
  EXPECT_EQ(find_in_order(w.result.out, lines), lines.size()) << w.result.out;
  EXPECT_EQ(w.result.out.find("Y-direction"), std::string::npos);
  // Nothing went to the memory: the exchange brings no power spectrum in.
  EXPECT_NE(w.output.title, "Power Spectrum");
}

// The circular autocorrelation summed directly, zero lag at (1, 1) or at the
// centre.
double direct_autocorrelation(const TestImage& in, bool centre, int i, int j) {
  const int nx = in.nx, ny = in.ny;
  int dx = i - 1, dy = j - 1;
  if (centre) {
    dx = ((dx - nx / 2) % nx + nx) % nx;
    dy = ((dy - ny / 2) % ny + ny) % ny;
  }
  double s = 0;
  for (int y = 0; y < ny; ++y)
    for (int x = 0; x < nx; ++x)
      s += double(in.v(x + 1, y + 1)) * in.v((x + dx) % nx + 1, (y + dy) % ny + 1);
  return s;
}

TEST(Autocorrelation, DirectSumsWithAndWithoutCentring) {
  struct Case {
    int nx, ny;
    const char* answer;
    bool centre;
  };
  const Case cases[] = {{4, 8, "NO", false}, {4, 8, "YES", true}, {8, 1, "YES", true},
                        {1, 8, "YES", true}, {1, 1, "NO", false}, {2, 4, "NO", false}};
  for (const Case& c : cases) {
    TestImage in(c.nx, c.ny);
    in.fill([](int x, int y) { return float((x * 5 + y * 3) % 7) - 2.0f; });
    const ImageRun r = run_on_image(
        in, std::string("AUTOCORRELATION\n") + c.answer + "\nEXCHANGE\n", "-dim8x8");
    const std::string name = std::to_string(c.nx) + "x" + std::to_string(c.ny) + c.answer;
    ASSERT_EQ(r.output.nx, c.nx) << name << r.result.out;
    for (int j = 1; j <= c.ny; ++j)
      for (int i = 1; i <= c.nx; ++i)
        EXPECT_NEAR(r.output.v(i, j), direct_autocorrelation(in, c.centre, i, j), 1e-3)
            << name << " at " << i << "," << j;
    EXPECT_EQ(r.output.title, "Autocorrelation Function") << name;
  }
}

TEST(Autocorrelation, CentringAnswerIsTheNextDefault) {
  TestImage in(4, 4);
  in.fill([](int x, int y) { return float(x * y); });
  const ImageRun r =
      run_on_image(in, "AUTOCORRELATION\nNO\nAUTOCORRELATION\n\nEXCHANGE\n", "-dim8x8");
  ASSERT_EQ(r.output.nx, 4) << r.result.out;
  EXPECT_NEAR(r.output.v(1, 1), direct_autocorrelation(in, false, 1, 1), 1e-3);
  TestImage odd(3, 4);
  const ImageRun w = run_on_image(odd, "AUTOCORRELATION\n", "-dim8x8");
  const std::vector<std::string> lines = {
      "WARNING: The array sizes must be powers of two in size.",
      "INFO: Number of elements in the ADR =          3,          4"};
  EXPECT_EQ(find_in_order(w.result.out, lines), lines.size()) << w.result.out;
  EXPECT_EQ(w.result.out.find("CENTRE OUTPUT"), std::string::npos);
}

// ---- OFFSET/SCALE

// Runs venso with `memory` in the memory and `current` as the current data.
VensoResult run_on_pair(const TestImage& memory, const TestImage& current,
                        const std::string& commands) {
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim8x8"};
  run.files["m.vso"] = vso_bytes(memory);
  run.files["c.vso"] = vso_bytes(current);
  run.input = "INPUT DATA\n\nm.vso\nEXCHANGE\nINPUT DATA\n\nc.vso\n" + commands + "EXIT\nYES\n";
  return run_venso(run);
}

TEST(OffsetScale, ScaleFoundAndScaleGiven) {
  TestImage memory(4, 4), current(4, 4);
  memory.fill([](int x, int y) { return float(10 * x + 3 * y); });
  current.fill([&](int x, int y) { return 2.5f * memory.v(x, y) + 40.0f; });
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"found", "NO\n100\n0\n1000\n0\n1000\n",
       {"INFO: Scaling factor =     2.5000", "INFO: Offset =    -26.667"}},
      // The same relation from the scale given, over the same elements.
      {"given", "YES\n2.5\n0\n1000\n0\n1000\n",
       {"INFO: Scaling factor =     2.5000", "INFO: Offset =    -26.667"}},
      {"saturated", "NO\n100\n0\n1000\n0\n5\n",
       {"WARNING: Not possible, try different separation value"}},
      {"separation above all", "NO\n900\n0\n1000\n0\n1000\n",
       {"WARNING: Not possible, try different separation value"}},
      {"nothing in range", "YES\n2.5\n0\n1000\n500\n1000\n", {"WARNING: Range contains no values"}},
      {"scale one", "YES\n1\n0\n1000\n0\n1000\n",
       {"INFO: Scaling factor =     1.0000", "WARNING: With a scaling factor of 1"}},
  };
  for (const Case& c : cases) {
    const VensoResult r = run_on_pair(memory, current, "OFFSET/SCALE\n" + c.typed);
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
  }
  // A scale found is the next "SCALE FACTOR" default.
  const VensoResult r = run_on_pair(
      memory, current, "OFFSET/SCALE\nNO\n100\n0\n1000\n0\n1000\nOFFSET/SCALE\nYES\n\n\n\n\n\n");
  const std::vector<std::string> twice = {"INFO: Offset =    -26.667", "INFO: Scaling factor =     2.5000",
                                          "INFO: Offset =    -26.667"};
  EXPECT_EQ(find_in_order(r.out, twice), twice.size()) << r.out;
}

}  // namespace

// ---- POLARISATION EFFECT

namespace polarisation {

// The factor from the angles, as the geometry defines it.
double factor(double p, double distance, double pixel, double xb, double yb, int x, int y) {
  const double dx = (x - 0.5 - xb) * pixel, dy = (y - 0.5 - yb) * pixel;
  const double r = std::sqrt(dx * dx + dy * dy);
  const double phi = r > 0 ? std::atan2(dy, dx) : 0.0;
  const double two_theta = r > 0 ? std::atan2(r, distance) : 0.0;
  const double c = std::cos(two_theta), s = std::sin(two_theta);
  return 0.5 * (1 + c * c) - 0.5 * p * std::cos(2 * phi) * s * s;
}

TestImage ones() {
  TestImage in(160, 160);
  in.fill([](int, int) { return 1.0f; });
  in.fill_variances([](int, int) { return 4.0f; });
  return in;
}

const std::string centre_form = "DISTANCE\n100\nX-BEAM CENTRE\n50.5\nY-BEAM CENTRE\n50.5\n";

}  // namespace polarisation

TEST(Polarisation, FactorOfEachPixelAndItsVariance) {
  using namespace polarisation;
  struct Case {
    const char* name;
    std::string form;
    double p;
  };
  const Case cases[] = {{"default factor", centre_form, 0.96},
                        {"unpolarised", "POLARISATION\n0\n" + centre_form, 0.0},
                        {"fully", "POLARISATION\n1\n" + centre_form, 1.0}};
  for (const Case& c : cases) {
    const ImageRun r =
        run_on_image(ones(), "POLARISATION EFFECT\n" + c.form + "O.K.\n", "-dim160x160", true);
    ASSERT_EQ(r.output.nx, 160) << c.name << r.result.out;
    for (int y = 1; y <= 160; y += 7)
      for (int x = 1; x <= 160; x += 5) {
        const double f = factor(c.p, 0.1, 1e-4, 50.5, 50.5, x, y);
        EXPECT_NEAR(r.output.v(x, y), f, 2e-6) << c.name << " at " << x << "," << y;
        EXPECT_NEAR(r.output.var(x, y), 4 * f * f, 1e-5) << c.name << " at " << x << "," << y;
      }
    // The beam-centre pixel keeps its value.
    EXPECT_EQ(r.output.v(51, 51), 1.0f) << c.name;
    if (c.p == 0.96) {
      EXPECT_NEAR(r.output.v(151, 51), 0.99030, 5e-6);
    }
    if (c.p == 1.0) {
      // Along X cos^2 2theta, along Y 1.
      const double t = std::atan2(0.01, 0.1);
      EXPECT_NEAR(r.output.v(151, 51), std::cos(t) * std::cos(t), 2e-6);
      EXPECT_NEAR(r.output.v(51, 151), 1.0, 2e-6);
    }
  }
}

TEST(Polarisation, PixelSizesKeptAndCancelChangesNothing) {
  using namespace polarisation;
  const ImageRun sized = run_on_image(
      ones(), "POLARISATION EFFECT\nX PIXEL SIZE\n50\n" + centre_form + "O.K.\n", "-dim160x160",
      true);
  ASSERT_EQ(sized.output.nx, 160) << sized.result.out;
  EXPECT_FLOAT_EQ(sized.output.x_pixel, 5e-5f);
  EXPECT_FLOAT_EQ(sized.output.y_pixel, 1e-4f);
  EXPECT_NEAR(sized.output.v(151, 51), factor(0.96, 0.1, 5e-5, 50.5, 50.5, 151, 51), 2e-6);

  const ImageRun cancelled = run_on_image(
      ones(), "POLARISATION EFFECT\nX PIXEL SIZE\n50\n" + centre_form + "CANCEL\n",
      "-dim160x160", true);
  ASSERT_EQ(cancelled.output.nx, 160) << cancelled.result.out;
  EXPECT_FLOAT_EQ(cancelled.output.x_pixel, 1e-4f);
  for (std::size_t k = 0; k < cancelled.output.data.size(); ++k) {
    ASSERT_EQ(cancelled.output.data[k], 1.0f) << k;
    ASSERT_EQ(cancelled.output.variances[k], 4.0f) << k;
  }
}
