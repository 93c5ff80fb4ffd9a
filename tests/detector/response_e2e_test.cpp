// The detector response commands of the keyboard "CALIBRATION" sub-menu,
// driven through the venso binary: decay, linearisation, flood flat field
// and the image-intensifier model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

// Binary mode keeps the file's bytes unchanged, which matters because the result is handed on as
// the content of an input file. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pixels are stored row by row, so the pixel at one-based (x, y) is values[(y - 1) * w + (x - 1)].
// px and py are in metres: 1e-4 is the 100 microns that the flood prompts offer as their default.
// A default Image, with zero size and no values, is what read_image returns on failure.
struct Image {
  int w = 0, h = 0;
  std::vector<float> values, variances;  // variances empty when none
  float px = 1e-4f, py = 1e-4f;
};

// Goes through a temporary file because the writer takes a file name, while the run wants the
// bytes. The process id in the name keeps test processes running at the same time apart. Calls
// within one process reuse the name, which works because each call reads the file back and removes
// it before returning.
std::string image_file(const Image& im) {
  std::vector<float> x(im.w), y(im.h);
  // Pixel i spans i to i + 1, so its centre lies at i + 0.5. The region tests rely on this when
  // they turn pixel numbers into coordinates.
  for (int i = 0; i < im.w; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < im.h; ++j) y[j] = j + 0.5f;
  const std::string name = ::testing::TempDir() + "response_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, im.w, im.h, 1, 1, im.w, im.h, x.data(), y.data(), im.values.data(),
                       im.variances.empty() ? nullptr : im.variances.data(), "flood", "X", "Y",
                       "Z", !im.variances.empty(), im.px, im.py, retstat, status);
  const std::string bytes = slurp(name);
  std::remove(name.c_str());
  return bytes;
}

// The image written by the run, with variances when `variances`.
Image read_image(const VensoResult& r, const std::string& name, int w, int h,
                 bool variances = false) {
  // A missing file, a failed read or a size other than w by h returns an image with no values.
  // Tests therefore assert the size of values before indexing into it.
  Image im;
  if (!r.exists(name)) return im;
  // The set owns the storage that the reader fills, so it is sized for the expected image
  // beforehand, with room for variances when they are asked for.
  OwnedSet s(w, h, variances);
  s.set.x_pixel_size = im.px;
  s.set.y_pixel_size = im.py;
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  im.px = s.set.x_pixel_size;
  im.py = s.set.y_pixel_size;
  if (retstat != 0 || s.set.xnumdat != w || s.set.ynumdat != h) return im;
  im.w = w;
  im.h = h;
  im.values = s.data;
  if (variances) im.variances = s.variances;
  return im;
}

// The cast comes before the multiplication so that the pixel count is computed in std::size_t and
// not in int.
Image constant_image(int w, int h, float value) {
  Image im;
  im.w = w;
  im.h = h;
  im.values.assign(static_cast<std::size_t>(w) * h, value);
  return im;
}

// Assembles a run without starting it, so the caller can still add files or replace the arguments
// before run_venso. The script ends inside the sub-menu: commands must start with a sub-menu
// command and must leave the menu again, which leave_and_write does.
VensoRun calibration(const Image& im, const std::string& commands,
                     std::vector<std::string> extra_args = {}) {
  VensoRun run;
  // The dimensions follow the image, so a test that replaces args has to state them again itself.
  run.args = {"-nogr", "-dim" + std::to_string(im.w) + "x" + std::to_string(im.h)};
  for (std::string& a : extra_args) run.args.push_back(a);
  run.files["image.vso"] = image_file(im);
  run.input = "INPUT DATA\n\nimage.vso\nCALIBRATION\n" + commands;
  return run;
}

// Leaves the sub-menu and writes the whole current data to out.vso.
const std::string leave_and_write = "EXIT\nNO\nFULL REGION\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";

// ---- Decay.

// The mean fading over the exposure, by Simpson's rule, with the default
// plate constants.
double mean_fading(double t1, double t2) {
  // A share p fades with time constant tf and the rest with ts, both in seconds, so f(0) is 1 and
  // f falls steadily.
  const double p = 0.134264, tf = 179.411, ts = 6631.4;
  const auto f = [&](double t) { return p * std::exp(-t / tf) + (1 - p) * std::exp(-t / ts); };
  // Simpson's rule needs an even number of intervals. The interval must also have some length,
  // because the sum is divided by t2 - t1; default_factor passes 10 s.
  const int n = 1000;
  const double h = (t2 - t1) / n;
  double sum = f(t1) + f(t2);
  // Inner points at odd i weigh 4 and those at even i weigh 2, while the two end points weigh 1.
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(t1 + i * h);
  return sum * h / 3 / (t2 - t1);
}
// Default timings: 176-micron mode (0.1 s a line), start-up 36 s, elapse
// 60 s, exposure 10 s.
double default_factor(int k_reference, int k) {
  const auto fbar = [](int line) { return mean_fading(96 + 0.1 * line, 106 + 0.1 * line); };
  return fbar(k_reference) / fbar(k);
}

TEST(DecayCorrection, DefaultsOnAThousandRowConstantImage) {
  const int w = 3, h = 1000;
  // The four blank lines after the command accept the defaults of its four questions, whose texts
  // are checked below.
  VensoResult r = run_venso(
      calibration(constant_image(w, h, 100.0f), "DECAY CORRECTION\n\n\n\n\n" + leave_and_write));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  char expect[64];
  // Formatted with the width and decimals the program is expected to print, so the whole line can
  // be compared as text.
  std::snprintf(expect, sizeof expect, "INFO: Maximum correction factor = %9.5f",
                default_factor(0, 999));
  // The strings must appear in this order. The result is compared with the number of strings, so
  // one that is missing or out of place fails the test, and the output is shown.
  EXPECT_EQ(find_in_order(r.out, {"FULL USER CONTROL [NO]", "176 MICRON SCAN (\"NO\" FOR 88 "
                                  "MICRON) [YES]",
                                  "EXPOSURE LENGTH (SECONDS)",
                                  "ELAPSE TIME (FROM END OF EXPOSURE TO SCAN, SECONDS)", expect,
                                  "Calibration sub-menu: ENTER COMMAND [EXIT]"}),
            6u)
      << r.out;
  const Image out = read_image(r, "out.vso", w, h);
  ASSERT_EQ(out.values.size(), static_cast<std::size_t>(w * h)) << r.out;
  for (int i = 0; i < w; ++i) {
    // The reference row is compared exactly because its factor is 1 and must not introduce any
    // rounding.
    EXPECT_EQ(out.values[(h - 1) * w + i], 100.0f) << "reference row";
    // One line is 0.1 s, which changes the value by about 0.006 in 100. The tolerance of 1e-4 is
    // fine enough to tell neighbouring lines apart.
    EXPECT_NEAR(out.values[(h - 2) * w + i], 100.0 * default_factor(0, 1), 1e-4);
    EXPECT_NEAR(out.values[i], 100.0 * default_factor(0, 999), 1e-3);
  }
  EXPECT_GT(out.values[(h - 2) * w], 100.0f);
  // A fixed number, so an error in default_factor shared with the program would still show up.
  EXPECT_NEAR(out.values[0], 105.14f, 0.01f);
}

// The mean fading of a general model, for the cases below.
double fbar(double p, double tf, double ts, double t1, double t2) {
  // An exposure of no length would give 0 / 0 below, so the mean is replaced by its limit, the
  // fading at that moment. The case with exposure length 0 takes this path.
  if (t2 == t1) return p * std::exp(-t1 / tf) + (1 - p) * std::exp(-t1 / ts);
  const auto f = [&](double t) { return p * std::exp(-t / tf) + (1 - p) * std::exp(-t / ts); };
  const int n = 1000;
  const double h = (t2 - t1) / n;
  double sum = f(t1) + f(t2);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(t1 + i * h);
  return sum * h / 3 / (t2 - t1);
}

// Factors relative to the top row of the region; rows outside the region
// and its top row keep their values, variances take the square.
TEST(DecayCorrection, RegionVariancesAndTimings) {
  const int w = 4, h = 10;
  // The region corners are one-based pixel numbers and include both ends. The fields from tau
  // onwards restate in numbers what answers tells the program, so the two must be changed
  // together.
  struct Case {
    const char* name;
    std::string answers;     // after REGION and DECAY CORRECTION
    int x1, y1, x2, y2;      // the region set
    double tau, a, l;        // line time, E + U, exposure length
    double p, tf, ts;
  };
  const double p = 0.134264, tf = 179.411, ts = 6631.4;
  // In the full control answers, line time is scan time divided by lines: 30 / 100 gives 0.3 s.
  // With own constants the start-up of 10 s and elapse of 5 s give a = 15. Blank answers keep the
  // defaults, so 36 + 60 gives a = 96 in the other cases.
  const Case cases[] = {
      {"region below the top, defaults", "\n\n\n\n", 2, 3, 3, 8, 0.1, 96, 10, p, tf, ts},
      {"88 micron mode", "NO\nNO\n\n\n", 1, 1, 4, 10, 0.2429, 96, 10, p, tf, ts},
      {"full control: 120 s for 1482 lines", "YES\n\n\n\n\n120\n1482\n\n\n", 1, 1, 4, 10,
       120.0 / 1482, 96, 10, p, tf, ts},
      {"full control: own constants", "YES\n0.5\n50\n500\n10\n30\n100\n20\n5\n", 1, 1, 4, 10,
       0.3, 15, 20, 0.5, 50, 500},
      {"exposure length 0", "NO\nYES\n0\n\n", 1, 1, 4, 10, 0.1, 96, 0, p, tf, ts},
  };
  for (const Case& c : cases) {
    Image im = constant_image(w, h, 50.0f);
    im.variances.assign(static_cast<std::size_t>(w) * h, 4.0f);
    // Coordinates are given at pixel centres: pixel 3 has its centre at 2.5, so subtracting 0.5
    // selects exactly the pixels named in the case.
    const std::string region = "REGION\n" + std::to_string(c.x1 - 0.5) + "\n" +
                               std::to_string(c.y1 - 0.5) + "\n" + std::to_string(c.x2 - 0.5) +
                               "\n" + std::to_string(c.y2 - 0.5) + "\n";
    // calibration() has already entered the sub-menu, but REGION belongs to the main menu. The
    // script therefore leaves, sets the region and enters again. The -var argument makes the run
    // carry variances.
    VensoRun run = calibration(im, "EXIT\nNO\n" + region + "CALIBRATION\nDECAY CORRECTION\n" +
                                       c.answers + leave_and_write,
                               {"-var"});
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    const Image out = read_image(r, "out.vso", w, h, true);
    ASSERT_EQ(out.values.size(), static_cast<std::size_t>(w * h)) << c.name << r.out;
    // Mean fading of scan line k, which starts k line times after the first line.
    const auto mean = [&](int k) {
      return fbar(c.p, c.tf, c.ts, c.a + k * c.tau, c.a + c.l + k * c.tau);
    };
    for (int y = 1; y <= h; ++y)
      for (int x = 1; x <= w; ++x) {
        const std::size_t at = static_cast<std::size_t>(y - 1) * w + (x - 1);
        double factor = 1.0;
        // The upper limit is strict because row y2 is the reference and keeps factor 1. Pixels
        // outside the region keep factor 1 too.
        if (x >= c.x1 && x <= c.x2 && y >= c.y1 && y < c.y2)
          factor = mean(h - c.y2) / mean(h - y);
        EXPECT_NEAR(out.values[at], 50.0 * factor, 2e-4) << c.name << " " << x << "," << y;
        EXPECT_NEAR(out.variances[at], 4.0 * factor * factor, 2e-5)
            << c.name << " variance " << x << "," << y;
      }
    char line[64];
    // The bottom row of the region was scanned last, so it has faded most and carries the maximum
    // factor.
    std::snprintf(line, sizeof line, "INFO: Maximum correction factor = %9.5f",
                  mean(h - c.y2) / mean(h - c.y1));
    EXPECT_NE(r.out.find(line), std::string::npos) << c.name << r.out;
  }
}

// A region of one row is its own reference; an escape at a prompt corrects
// nothing.
TEST(DecayCorrection, OneRowAndEscape) {
  // These must agree with the -dim3x6 written out in the cases, which build their scripts by hand
  // because one of them sets a region before entering the sub-menu.
  const int w = 3, h = 6;
  // Both Y coordinates are 2.5, so the region is row 3 alone. In the second case two blank answers
  // reach the exposure length, two backslashes escape from it, and YES answers the reset question
  // before the sub-menu goes on.
  const std::vector<VensoCase> cases = {
      {"one-row region", {"-nogr", "-dim3x6"},
       "INPUT DATA\n\nimage.vso\nREGION\n0.5\n2.5\n2.5\n2.5\nCALIBRATION\nDECAY CORRECTION\n"
       "\n\n\n\n" + leave_and_write,
       {"INFO: Maximum correction factor =   1.00000"},
       {}},
      {"escape at the exposure length", {"-nogr", "-dim3x6"},
       "INPUT DATA\n\nimage.vso\nCALIBRATION\nDECAY CORRECTION\n\n\n\\\\\nYES\n" +
           leave_and_write,
       {"EXPOSURE LENGTH (SECONDS)", "RESET \"status\""},
       {"Maximum correction factor"}},
  };
  for (const VensoCase& c : cases) {
    VensoRun run;
    run.args = c.args;
    run.files["image.vso"] = image_file(constant_image(w, h, 7.0f));
    run.input = c.input;
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
    for (const std::string& absent : c.expect_absent)
      EXPECT_EQ(r.out.find(absent), std::string::npos) << c.name << r.out;
    const Image out = read_image(r, "out.vso", w, h);
    ASSERT_EQ(out.values.size(), static_cast<std::size_t>(w * h)) << c.name << r.out;
    // Exact comparison holds in both cases: a factor of 1 and no correction at all leave 7 as it
    // was.
    for (float v : out.values) EXPECT_EQ(v, 7.0f) << c.name;
  }
}

// ---- Linearisation.

// The free-format reader's six questions after the file name, all
// defaults, then the suggested order accepted.
const std::string read_and_accept = "\n\n\n\n\n\n\nYES\n";

// The values cover the ends of the tables (10, 1000), points between them, points below and above,
// zero and a negative one, so each branch of the expected formulas is used.
Image varied_image() {
  Image im;
  im.w = 4;
  im.h = 3;
  im.values = {1.0f, 5.0f,    10.0f,   50.0f,   100.0f, 500.0f,
               1000.0f, 2000.0f, 20000.0f, 0.0f, -3.0f, 300.0f};
  return im;
}

TEST(Linearisation, TablesAgainstTheirFormula) {
  struct Case {
    const char* name;
    std::string table;
    float (*expect)(float);
  };
  // The second table is deliberately out of order; the expected result is the same as for sorted
  // rows.
  const Case cases[] = {
      {"linear equal to raw leaves every pixel", "10 10\n100 100\n1000 1000\n5000 5000\n",
       [](float v) { return v; }},
      // R = 2 on 10..1000, unit slope beyond: 20 + (v - 10) below, 2000 + (v - 1000) above.
      {"twice the raw, unit slope beyond", "1000 2000\n10 20\n100 200\n",
       [](float v) {
         // The branches meet at the ends of the table, 20 at 10 and 2000 at 1000. Outside them the
         // offset is kept: 1 becomes 11, -3 becomes 7 and 20000 becomes 21000, not 40000.
         return v <= 10.0f ? 20.0f + (v - 10.0f) : v > 1000.0f ? 2000.0f + (v - 1000.0f) : 2 * v;
       }},
  };
  for (const Case& c : cases) {
    const Image in = varied_image();
    VensoRun run = calibration(in, "LINEARISE INTENSITIES\ntable.txt\n" + read_and_accept +
                                       leave_and_write);
    run.files["table.txt"] = c.table;
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, {"INFO: To linearise the data it is necessary to give the name "
                                    "of a file",
                                    "Order =   0 residual = ", "ORDER OF POLYNOMIAL",
                                    "ACCEPT FIT (\"NO\" TO TRY ANOTHER ORDER) [NO]",
                                    "Calibration sub-menu: ENTER COMMAND [EXIT]"}),
              5u)
        << c.name << r.out;
    EXPECT_EQ(r.out.find("appears to be good"), std::string::npos) << c.name << r.out;
    const Image out = read_image(r, "out.vso", in.w, in.h);
    ASSERT_EQ(out.values.size(), in.values.size()) << c.name << r.out;
    for (std::size_t k = 0; k < in.values.size(); ++k) {
      const float e = c.expect(in.values[k]);
      // The tolerance is relative for large values, about 2.1 at 21000, and does not fall below
      // 1e-4, so that results near zero can still pass.
      EXPECT_NEAR(out.values[k], e, 1e-4f * std::max(1.0f, std::fabs(e)))
          << c.name << " pixel " << in.values[k];
    }
  }
}

// Tables that cannot be fitted leave the data as they were.
TEST(Linearisation, UnusableTablesChangeNothing) {
  // answers has to match the point where each case stops. The first four fail before the order
  // question, so six blank lines are followed directly by YES for the reset question. The escapes
  // come one and two questions later.
  struct Case {
    const char* name;
    std::string table, answers;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"a raw value of zero", "0 5\n10 10\n100 100\n", "\n\n\n\n\n\nYES\n",
       {"RESET \"status\""}},
      {"a negative raw value", "-5 5\n10 10\n100 100\n", "\n\n\n\n\n\nYES\n",
       {"RESET \"status\""}},
      {"one point", "10 10\n", "\n\n\n\n\n\nYES\n", {"RESET \"status\""}},
      {"one raw value twice", "10 10\n10 12\n", "\n\n\n\n\n\nYES\n",
       {"WARNING: The scan must span more than one X-value to be fitted", "RESET \"status\""}},
      {"escape at the order", "10 10\n100 100\n1000 1000\n", "\n\n\n\n\n\n\\\\\nYES\n",
       {"ORDER OF POLYNOMIAL", "RESET \"status\""}},
      {"escape at the accept question", "10 10\n100 100\n1000 1000\n",
       "\n\n\n\n\n\n\n\\\\\nYES\n", {"ACCEPT FIT", "RESET \"status\""}},
  };
  for (const Case& c : cases) {
    const Image in = varied_image();
    VensoRun run = calibration(in, "LINEARISE INTENSITIES\ntable.txt\n" + c.answers +
                                       leave_and_write);
    run.files["table.txt"] = c.table;
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
    const Image out = read_image(r, "out.vso", in.w, in.h);
    ASSERT_EQ(out.values.size(), in.values.size()) << c.name << r.out;
    // Compared exactly, since a refused fit must not touch a pixel, not even by multiplying it by
    // a factor close to 1.
    for (std::size_t k = 0; k < in.values.size(); ++k)
      EXPECT_EQ(out.values[k], in.values[k]) << c.name << " " << k;
  }
}

// The orders offered follow the number of points and the command's largest
// order; the listing stops at order 30.
TEST(Linearisation, OrdersOfferedAndListed) {
  struct Case {
    const char* name;
    int points;
    std::vector<std::string> expect, absent;
  };
  // The highest order is the number of points less two, capped at 50: 2 points give 0, and 60
  // points would give 58 but are held to 50.
  const Case cases[] = {
      {"two points: order 0 only", 2, {"Order =   0 residual = ", "(Range: 0 to 0) [0]"},
       {"Order =   1"}},
      {"sixty points: up to order 50, listed to 30", 60,
       {"Order =   0 residual = ", "Order =  30 residual = ", "(Range: 0 to 50)"},
       {"Order =  31"}},
  };
  for (const Case& c : cases) {
    std::string table;
    // Raw values grow by a tenth each step, from 10 to about 2770 for 60 points, so they stay
    // positive and distinct. The ratio of linear to raw rises from 1 to 1.059.
    for (int i = 0; i < c.points; ++i) {
      const double raw = 10.0 * std::pow(1.1, i);
      table += std::to_string(raw) + " " + std::to_string(raw * (1.0 + 0.001 * i)) + "\n";
    }
    VensoRun run = calibration(varied_image(), "LINEARISE INTENSITIES\ntable.txt\n" +
                                                   read_and_accept + leave_and_write);
    run.files["table.txt"] = table;
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
    for (const std::string& a : c.absent)
      EXPECT_EQ(r.out.find(a), std::string::npos) << c.name << r.out;
  }
}

// Trying another order redraws and asks again; the accepted order is used.
TEST(Linearisation, AnotherOrderIsOffered) {
  // After six blank answers the script tries order 1, refuses it, then takes order 0. The second
  // prompt must offer [1], the order just tried. Three points allow orders 0 to 1.
  const Image in = varied_image();
  VensoRun run = calibration(in, "LINEARISE INTENSITIES\ntable.txt\n\n\n\n\n\n\n1\nNO\n0\nYES\n" +
                                     leave_and_write);
  run.files["table.txt"] = "10 20\n100 200\n1000 2000\n";
  VensoResult r = run_venso(run);
  EXPECT_EQ(find_in_order(r.out, {"ORDER OF POLYNOMIAL (Range: 0 to 1) [0]",
                                  "ACCEPT FIT (\"NO\" TO TRY ANOTHER ORDER) [NO]",
                                  "ORDER OF POLYNOMIAL (Range: 0 to 1) [1]",
                                  "ACCEPT FIT (\"NO\" TO TRY ANOTHER ORDER) [NO]"}),
            4u)
      << r.out;
  const Image out = read_image(r, "out.vso", in.w, in.h);
  ASSERT_EQ(out.values.size(), in.values.size()) << r.out;
  EXPECT_NEAR(out.values[4], 200.0f, 1e-3f);  // the pixel of 100
}

// With the graphics window open the fit is drawn before each accept
// question: a table of one ratio (a flat curve) and a sloping one draw
// without range warnings or errors, and the result is the same.
TEST(Linearisation, FitGraphInTheWindow) {
  // Declared outside the loop so that the display lives through both runs. An empty name means no
  // server could be started, and the test is skipped.
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb";
  struct Case {
    const char* name;
    std::string table;
    float (*expect)(float);
  };
  // A null expect leaves the pixel values unchecked; that case still tests the drawing, the
  // prompts and the size of the output.
  const Case cases[] = {
      {"flat ratio", "10 20\n100 200\n1000 2000\n",
       [](float v) {
         return v <= 10.0f ? 20.0f + (v - 10.0f) : v > 1000.0f ? 2000.0f + (v - 1000.0f) : 2 * v;
       }},
      {"sloping ratio", "10 10\n100 200\n1000 3000\n", nullptr},
  };
  for (const Case& c : cases) {
    const Image in = varied_image();
    // Order 1 is refused once, then the blank answer takes the offered order, so the fit is drawn
    // twice. The flat table is thus also fitted with a sloping term, which must come out as
    // nothing.
    VensoRun run = calibration(in, "LINEARISE INTENSITIES\ntable.txt\n\n\n\n\n\n\n1\nNO\n\nYES\n" +
                                       leave_and_write);
    // Replaces the arguments from calibration(), because -nogr would keep the window closed. The
    // dimensions are those of varied_image().
    run.args = {"-key", "-dim4x3", "-com"};
    run.env["DISPLAY"] = server.name();
    run.files["table.txt"] = c.table;
    run.timeout = std::chrono::seconds(120);
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, {"ACCEPT FIT", "ORDER OF POLYNOMIAL", "ACCEPT FIT",
                                    "Calibration sub-menu: ENTER COMMAND [EXIT]"}),
              4u)
        << c.name << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << c.name << r.out;
    EXPECT_EQ(r.out.find("RESET \"status\""), std::string::npos) << c.name << r.out;
    const Image out = read_image(r, "out.vso", in.w, in.h);
    ASSERT_EQ(out.values.size(), in.values.size()) << c.name << r.out;
    if (c.expect == nullptr) continue;
    for (std::size_t k = 0; k < in.values.size(); ++k) {
      const float e = c.expect(in.values[k]);
      EXPECT_NEAR(out.values[k], e, 1e-4f * std::max(1.0f, std::fabs(e))) << c.name;
    }
  }
}

// ---- Flood flat field.

// A constant 16 x 16 flood of 50 and a constant emission scan: X pixels of
// a tenth of the distance make large angles. The factor of a pixel is that of its
// radius rounded to whole X pixels from the centre (8, 8).
double flood_factor(int x, int y, double py_over_px, double absorption) {
  // Pixel x has its centre at x - 0.5, hence the extra half. Y distances are scaled to X pixels
  // before the radius is taken.
  const double dx = x - 8.0 - 0.5, dy = (y - 8.0 - 0.5) * py_over_px;
  // Rounds the radius to the nearest whole X pixel: pixel (16, 8) has dx = 7.5 and dy = -0.5, a
  // radius of 7.52, and so k = 8.
  const double k = std::floor(std::sqrt(dx * dx + dy * dy) + 0.5);
  // s is 1 / cos of the angle, from its tangent k * 0.01 / 0.1. For k = 8 the tangent is 0.8, s is
  // 1.2806 and s cubed is 2.100.
  const double s = std::sqrt(1.0 + (k * 0.01 / 0.1) * (k * 0.01 / 0.1));
  double f = s * s * s;
  // The absorbed share along the slanted path relative to that on the axis: with absorption 0.2
  // and s = 1.2806 it is 1.243. At 1e-6 or below the term is left out, which one of the test cases
  // checks.
  if (absorption > 1e-6) f *= (1 - std::pow(1 - absorption, s)) / absorption;
  return f;
}

TEST(FloodFlatField, ConstantEmissionGivesTheObliqueFactors) {
  struct Case {
    const char* name;
    std::string millimetres, x_microns, y_microns, absorption;
    double aspect, a;
  };
  // X pixels of a tenth of the distance throughout.
  const Case cases[] = {
      {"1 / cos^3", "100", "10000", "10000", "0.0", 1.0, 0.0},
      {"absorption of 0.2", "100", "10000", "10000", "0.2", 1.0, 0.2},
      {"absorption below the limit", "100", "10000", "10000", "0.000001", 1.0, 0.0},
      {"Y pixels twice the X size", "50", "5000", "10000", "0.0", 2.0, 0.0},
  };
  // The answers follow the order of the prompts: centre X and Y, distance, X size, Y size,
  // absorption. The centre is given as 8, 8 in place of the offered 8.5.
  for (const Case& c : cases) {
    const Image in = constant_image(16, 16, 50.0f);
    VensoRun run = calibration(in, "FLAT-FIELD CORRECTION\nscan.txt\n" + read_and_accept +
                                       "8\n8\n" + c.millimetres + "\n" + c.x_microns + "\n" + c.y_microns + "\n" +
                                       c.absorption + "\n" + leave_and_write);
    // The level 7 does not enter the expected values, so the emission must be normalised out. With
    // Y pixels twice the X size the corner reaches k = 17, about 60 degrees, past the scan's end
    // at 30, so the constant has to hold there too.
    run.files["scan.txt"] = "0.5 7\n10 7\n20 7\n30 7\n";
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, {"INFO: You are required to input  a  file which contains a "
                                    "list of angles",
                                    "Enter name of file containing 1-D 2-theta scan of source",
                                    "FLAT-FIELD CENTRE X-COORDINATE [8.500000]",
                                    "FLAT-FIELD CENTRE Y-COORDINATE [8.500000]",
                                    "NOTE: UNITS OF SAMPLE DETECTOR DISTANCE HAVE CHANGED TO "
                                    "MILLIMETRES",
                                    "SAMPLE: DETECTOR DISTANCE (MILLIMETRES)", "[250.0000]",
                                    "PIXEL X-SIZE (MICRONS)", "[100.0000]",
                                    "ON-AXIS ABSORPTION (FOR OFF-AXIS CORRECTION)",
                                    "NOTE: Corrected flat-field is in the current data array "
                                    "(don't EXCHANGE)",
                                    "Calibration sub-menu: ENTER COMMAND [EXIT]"}),
              12u)
        << c.name << r.out;
    const Image out = read_image(r, "out.vso", 16, 16);
    ASSERT_EQ(out.values.size(), in.values.size()) << c.name << r.out;
    // The size typed in microns must be stored with the image in metres: 10000 becomes 0.01.
    EXPECT_NEAR(out.px, std::stof(c.x_microns) * 1e-6f, 1e-8f) << c.name;
    for (int y = 1; y <= 16; ++y)
      for (int x = 1; x <= 16; ++x) {
        const double e = 50.0 * flood_factor(x, y, c.aspect, c.a);
        EXPECT_NEAR(out.values[(y - 1) * 16 + (x - 1)], e, 2e-5 * e)
            << c.name << " " << x << "," << y;
      }
  }
}

// The answers are offered again at the next use; a scan fitted as no
// emission, an escape or an unreadable file change nothing.
TEST(FloodFlatField, DefaultsKeptAndRefusals) {
  // Centre 3, 4, distance 200 mm, both pixel sizes left as offered, absorption 0.3. These differ
  // from the defaults so that the second use can be recognised by its prompts.
  const std::string answers = "scan.txt\n" + read_and_accept + "3\n4\n200\n\n\n0.3\n";
  struct Case {
    const char* name;
    std::string scan, commands;
    std::vector<std::string> expect;
    bool changed;
  };
  // In the first case the same answers are sent twice; [8.500000] must come before [3.000000],
  // which shows that the new defaults arise from the first use.
  const Case cases[] = {
      {"second use offers the answers", "0 7\n30 7\n",
       "FLAT-FIELD CORRECTION\n" + answers + "FLAT-FIELD CORRECTION\n" + answers,
       {"FLAT-FIELD CENTRE X-COORDINATE [8.500000]", "FLAT-FIELD CENTRE X-COORDINATE [3.000000]",
        "FLAT-FIELD CENTRE Y-COORDINATE [4.000000]", "[200.0000]", "[.300000]"},
       true},
      {"zero emission", "0 0\n10 0\n30 0\n", "FLAT-FIELD CORRECTION\n" + answers,
       {"ERROR: The fitted source emission is not above zero at every angle of the",
        "       region; no correction has been applied", "ENTER COMMAND [EXIT]"},
       false},
      {"escape at the distance", "0 7\n30 7\n",
       "FLAT-FIELD CORRECTION\nscan.txt\n" + read_and_accept + "\n\n\\\\\nYES\n",
       {"SAMPLE: DETECTOR DISTANCE (MILLIMETRES)", "RESET \"status\""}, false},
      {"missing scan file", "0 7\n30 7\n", "FLAT-FIELD CORRECTION\nnone.txt\n\\\\\nYES\n",
       {"Enter name of file containing 1-D 2-theta scan of source"}, false},
  };
  for (const Case& c : cases) {
    const Image in = constant_image(16, 16, 50.0f);
    VensoRun run = calibration(in, c.commands + leave_and_write);
    run.files["scan.txt"] = c.scan;
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
    // The closing note must appear exactly when the data are expected to change.
    EXPECT_EQ(r.out.find("Corrected flat-field") != std::string::npos, c.changed) << c.name;
    const Image out = read_image(r, "out.vso", 16, 16);
    ASSERT_EQ(out.values.size(), in.values.size()) << c.name << r.out;
    int changed = 0;
    for (std::size_t k = 0; k < in.values.size(); ++k) {
      // Checked separately because a NaN differs from every number and would otherwise count as a
      // properly changed pixel.
      EXPECT_TRUE(std::isfinite(out.values[k])) << c.name;
      changed += out.values[k] != in.values[k];
    }
    EXPECT_EQ(changed > 0, c.changed) << c.name;
  }
}

// ---- Image-intensifier model.

TEST(XriiFlatField, RayChecksLeaveTheData) {
  // Answers: the six model values, centre, distance, two pixel sizes.
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string> expect, absent;
  };
  // Nine answers: six model values, of which the third and sixth are 1e-9, then the centre and
  // distance as offered. Each case using it adds the two pixel sizes.
  const std::string keep_model = "\n\n1e-9\n\n\n1e-9\n\n\n\n";
  // In the second case the distance 0.3 and the model value 0.45 add up to the other model value,
  // 0.75. In the last, X pixels of 9000 microns put the image edge about 0.45 m from the centre,
  // beyond the offered radius of 0.4 m.
  const Case cases[] = {
      {"initial model, 100 x 100", keep_model + "\n\n",
       {"RADIUS OF DETECTION LAYER (OUTER SURFACE: METRES)", "[.400000]",
        "FLAT FIELD CENTRE X-COORDINATE [50.50000]", "RAW PIXEL X-SIZE (MICRONS)", "[150.0000]",
        "RAW PIXEL Y-SIZE (MICRONS)", "[150.0000]", "Calibration sub-menu: ENTER COMMAND [EXIT]"},
       {"ERROR"}},
      {"detection sphere through the source", "0.75\n\n1e-9\n0.45\n\n1e-9\n\n\n0.3\n\n\n",
       {"ERROR: The source/detector geometry is impossible, the source cannot",
        "       be on the surface of the detection sphere", "ENTER COMMAND [EXIT]"},
       {"RESET"}},
      {"layer as thick as its radius", "0.1\n0.1\n1e-9\n\n\n1e-9\n\n\n\n\n\n",
       {"ERROR: The detector cannot be hit by the X-ray !", "ENTER COMMAND [EXIT]"}, {"RESET"}},
      {"pixels large enough to reach the tangent", keep_model + "9000\n\n",
       {"ERROR: The detector cannot be hit by the X-ray !"}, {"RESET"}},
  };
  for (const Case& c : cases) {
    Image in = constant_image(100, 100, 3.0f);
    // With sizes of zero in the file the prompts are expected to offer 150 microns, not the 100
    // microns that Image carries by default.
    in.px = in.py = 0.0f;
    VensoResult r = run_venso(calibration(in, "XRII FLAT-FIELD\n" + c.answers + leave_and_write));
    ASSERT_EQ(r.exit_code, 0) << c.name << r.out;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
    // The absent strings are searched for from the command onwards, so earlier output cannot fail
    // the case. If the command is not found in the output, the whole of it is searched.
    const std::size_t after = r.out.find("XRII FLAT-FIELD\n");
    for (const std::string& a : c.absent)
      EXPECT_EQ(r.out.find(a, after == std::string::npos ? 0 : after), std::string::npos)
          << c.name << r.out;
    const Image out = read_image(r, "out.vso", 100, 100);
    ASSERT_EQ(out.values.size(), in.values.size()) << c.name << r.out;
    // ASSERT stops at the first wrong pixel, which avoids up to 10000 failure messages for one
    // case.
    for (float v : out.values) ASSERT_EQ(v, 3.0f) << c.name;
  }
}

}  // namespace
