// "DIFFRACTION PATTERN" and "RING (ADD POWDER RING)" typed at the keyboard:
// the angles between the reciprocal axes, the index ranges, and the ring
// added to the data against its closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/imageproc/image_fixture.h"

namespace {

constexpr double pi = 3.14159265358979323846;

const std::string geometry =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.1\n"
    "X_BEAM_CENTRE = 10.0\nY_BEAM_CENTRE = 10.0\nWAVELENGTH = 1.0e-10\n";

VensoResult pattern_run(const std::string& answers) {
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim20x20", "-data"};
  run.files["in.geo"] = geometry;
  run.input = "LOAD GEOMETRY\nin.geo\nDIFFRACTION PATTERN\n" + answers + "EXIT\nYES\n";
  return run_venso(run);
}

// The nine cell answers: the defaults, or with a* given the direction of b*.
const std::string default_cell = "\n\n\n\n\n\n\n\n\n";

TEST(DiffractionPattern, AnglesBetweenTheReciprocalAxes) {
  const VensoResult r = pattern_run(default_cell + "\n\n\n\n0\n-1\n0\n");
  // From the polar angles of the default cell, in double precision.
  auto angle = [](double t1, double p1, double t2, double p2) {
    const double d = pi / 180;
    return std::acos(std::cos(t1 * d) * std::cos(t2 * d) +
                     std::sin(t1 * d) * std::sin(t2 * d) * std::cos((p1 - p2) * d)) / d;
  };
  EXPECT_NEAR(number_after(r.out, "INFO: alpha star = "), angle(90.275, 74.417, 2.8891, -0.24),
              2e-3)
      << r.out;
  EXPECT_NEAR(number_after(r.out, "INFO: beta star = "), angle(2.8891, -0.24, 88.34, 0.0), 2e-3);
  EXPECT_NEAR(number_after(r.out, "INFO: gamma star = "), angle(88.34, 0.0, 90.275, 74.417),
              2e-3);
  // A maximum l below its minimum is refused by the prompt's range.
  EXPECT_NE(r.out.find("Value must be within given range"), std::string::npos) << r.out;
}

TEST(DiffractionPattern, OneAxisTwiceMeetsItselfAtZero) {
  // b* along a*: the cosine rounds to just past 1, and the angle is 0.
  const VensoResult r = pattern_run("\n\n\n88.34\n88.34\n\n0\n0\n\n0\n0\n0\n0\n0\n0\n");
  EXPECT_NE(r.out.find("INFO: gamma star =  0.00000E+00 degrees"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("NaN"), std::string::npos) << r.out;
}

TEST(DiffractionPattern, RangesAndTheSpotsFound) {
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string> expect, absent;
  };
  const Case cases[] = {
      // The origin is two spots at the beam centre, which graphics that are
      // off cannot draw.
      {"origin", default_cell + "0\n0\n0\n0\n0\n0\n",
       {"WARNING: Graphics are off: the 2 predicted spots are not drawn"},
       {"ERROR", "OVERLAY PLOT"}},
      // An axis too long to diffract: nothing to draw and nothing asked.
      {"no spot", "100\n\n\n\n\n\n\n\n\n1\n1\n0\n0\n0\n0\n", {"MAXIMUM l index"},
       {"OVERLAY PLOT"}},
      // The largest ranges would need 1.6e10 spots: refused, nothing made.
      {"too many", default_cell + "-1000\n1000\n-1000\n1000\n-1000\n1000\n",
       {"WARNING: The index ranges give 8012006001 reflections, too many to predict"},
       {"OVERLAY PLOT"}},
  };
  for (const Case& c : cases) {
    const VensoResult r = pattern_run(c.answers);
    EXPECT_EQ(r.exit_code, 0) << c.name;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << c.name << r.out;
    for (const std::string& text : c.absent)
      EXPECT_EQ(r.out.find(text), std::string::npos) << c.name << ": " << text << r.out;
  }
}

// A ring of radius `radius` pixels about (xb, yb) with width `width`
// pixels and height 500 on an untilted detector.
double ring(double radius, double width, double xb, double yb, int x, int y) {
  const double r = std::hypot(x - 0.5 - xb, y - 0.5 - yb);
  const double d = std::fabs(r - radius) / width;
  return d <= 5.0 ? 500.0 * std::exp(-0.5 * d * d) : 0.0;
}

TEST(PowderRing, RingAgainstItsClosedFormAndTheGeometryKept) {
  // Pixel sizes 100 microns, distance 100 mm: a ring of 5 pixels has
  // tan 2theta = 0.005.
  const double two_theta = std::atan(0.005) * 180 / pi;
  struct Case {
    const char* name;
    std::string angle, width;
    double radius, sigma;
  };
  const Case cases[] = {
      {"on the beam centre", "0", "2", 0.0, 2.0},
      {"radius 5", std::to_string(two_theta), "1.5", 5.0, 1.5},
  };
  for (const Case& c : cases) {
    TestImage in(21, 21);
    const std::string typed = "RING (ADD POWDER RING)\n100\n100\n10.5\n10.5\n100\n0\n0\n" +
                              c.angle + "\n500\n" + c.width + "\n";
    const ImageRun r = run_on_image(in, typed, "-dim21x21");
    ASSERT_EQ(r.output.nx, 21) << c.name << r.result.out;
    for (int y = 1; y <= 21; ++y)
      for (int x = 1; x <= 21; ++x)
        EXPECT_NEAR(r.output.v(x, y), ring(c.radius, c.sigma, 10.5, 10.5, x, y), 0.05)
            << c.name << " at " << x << "," << y;
    EXPECT_FLOAT_EQ(r.output.x_pixel, 1e-4f) << c.name;
  }
  // The geometry answered is stored for the commands that follow.
  TestImage in(21, 21);
  VensoRun run;
  run.args = {"-nogr", "-com", "-dim21x21"};
  run.files["in.vso"] = vso_bytes(in);
  run.input =
      "INPUT DATA\n\nin.vso\nRING (ADD POWDER RING)\n100\n100\n7.25\n3.5\n150\n0\n0\n1\n500\n2\n"
      "EXIT\nYES\n";
  const VensoResult r = run_venso(run);
  const std::string def = r.file("~/.venso.def");
  EXPECT_NEAR(number_after(def, "X_BEAM_CENTRE\n"), 7.25, 1e-5) << def;
  EXPECT_NEAR(number_after(def, "Y_BEAM_CENTRE\n"), 3.5, 1e-5) << def;
  EXPECT_NEAR(number_after(def, "SAMPLE_DISTANCE\n"), 0.15, 1e-6) << def;
}

// The width prompt takes 0, which gives no ring: a warning, and nothing
// changed, neither the data and their pixel sizes nor the answers kept for
// the next RING, which runs on the next line of the stream with its own
// defaults (its ring, 175 pixels out, misses the image).
TEST(PowderRing, AWidthOfZeroChangesNothing) {
  TestImage in(21, 21);
  in.fill([](int x, int y) { return float(x + 100 * y); });
  const ImageRun r = run_on_image(
      in,
      "RING (ADD POWDER RING)\n50\n60\n7.5\n3.5\n150\n10\n5\n1\n900\n0\n"
      "RING (ADD POWDER RING)\n\n\n\n\n\n\n\n\n\n\n",
      "-dim21x21");
  const std::string& out = r.result.out;
  EXPECT_NE(out.find(" (Range: 0.0 to 1.700000E+38) [2.000000]:0"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: A width of 0 gives no ring; nothing is added"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("STATUS:"), std::string::npos) << out;
  EXPECT_EQ(out.find("RESET \"status\""), std::string::npos) << out;
  // The second RING's defaults, in the order asked.
  const std::vector<std::string> defaults = {
      "WARNING: A width of 0",          "[100.0000]:",          "[100.0000]:",
      "BEAM CENTRE [0.0]:",             "BEAM CENTRE [0.0]:",   "[200.0000]:",
      "[0.0]:",                         "[0.0]:",               "[5.000000]:",
      "PEAK MAXIMUM INTENSITY [500.0000]:", "[2.000000]:"};
  EXPECT_EQ(find_in_order(out, defaults), defaults.size()) << out;
  ASSERT_EQ(r.output.nx, 21) << out;
  EXPECT_FLOAT_EQ(r.output.x_pixel, 1e-4f);
  EXPECT_FLOAT_EQ(r.output.y_pixel, 1e-4f);
  for (int y = 1; y <= 21; ++y)
    for (int x = 1; x <= 21; ++x) EXPECT_EQ(r.output.v(x, y), float(x + 100 * y)) << x << "," << y;
  // Nor is the geometry answered stored.
  const std::string def = r.result.file("~/.venso.def");
  EXPECT_EQ(def.find("SAMPLE_DISTANCE\n0.15"), std::string::npos) << def;
}

}  // namespace
