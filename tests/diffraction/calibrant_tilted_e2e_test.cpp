// CALIBRANT on a tilted detector with broad rings, through the venso
// binary: a 1024 x 1024 LaB6 image whose rings are several pixels wide, so
// that a search band laid about the wrong curve cuts one flank of a ring and
// pulls its points across. The refinement must end where its geometry is
// true, started 5 pixels and 2 % off.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/diffraction/ring_image.h"
#include "tests/e2e/harness.h"

namespace {

constexpr int N = 1024;
constexpr double pixel = 1.0e-4;
constexpr double pi = 3.14159265358979323846;

const double lab6[15] = {4.15695e-10,  2.939408e-10, 2.400016e-10, 2.078475e-10, 1.859045e-10,
                         1.697068e-10, 1.469704e-10, 1.38565e-10,  1.314543e-10, 1.253368e-10,
                         1.200008e-10, 1.110992e-10, 1.039237e-10, 1.008209e-10, 9.798025e-11};

struct Truth {
  double x_beam = 512.3, y_beam = 505.6;  // pixels
  double distance = 0.12;                 // m
  double wavelength = 0.7e-10;            // m
  double rotation = 40.0 * pi / 180.0;
  double tilt = 2.07 * pi / 180.0;
  double sigma_pixels = 6.0;  // ring width at the distance
};

// 2-theta of the pixel centre (i, j) as the geometry has it: the tilted
// plane holds (u cos tau, v, L + u sin tau) in the frame of the beam.
double two_theta(const Truth& t, int i, int j) {
  const double dx = (i - 0.5 - t.x_beam) * pixel, dy = (j - 0.5 - t.y_beam) * pixel;
  const double u = dx * std::cos(t.rotation) + dy * std::sin(t.rotation);
  const double v = -dx * std::sin(t.rotation) + dy * std::cos(t.rotation);
  return std::atan2(std::hypot(u * std::cos(t.tilt), v), t.distance + u * std::sin(t.tilt));
}

std::string lab6_image(const Truth& t) {
  std::vector<float> v(static_cast<std::size_t>(N) * N);
  std::mt19937 random(58);
  std::normal_distribution<double> noise(0.0, 2.0);
  const double sigma = t.sigma_pixels * pixel / t.distance;
  double rings[15];
  for (int k = 0; k < 15; ++k) rings[k] = 2.0 * std::asin(t.wavelength / (2.0 * lab6[k]));
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      const double angle = two_theta(t, i, j);
      double value = 40.0;
      for (int k = 0; k < 15; ++k) {
        const double d = (angle - rings[k]) / sigma;
        if (std::fabs(d) < 8.0) value += 800.0 * std::exp(-0.5 * d * d);
      }
      v[static_cast<std::size_t>(j - 1) * N + i - 1] = static_cast<float>(value + noise(random));
    }
  return venso_image_bytes(N, v, "lab6", "lab6_");
}

double key_value(const VensoResult& r, const std::string& key) {
  const std::string defaults = r.file("~/.venso.def");
  const auto at = defaults.find(key + "\n");
  if (at == std::string::npos) return std::nan("");
  return std::atof(defaults.c_str() + at + key.size() + 1);
}

TEST(CalibrantTiltedE2E, BroadRingsEndAtTheTrueGeometry) {
  const Truth t;
  std::ostringstream geometry;
  geometry.precision(9);
  geometry << "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = "
           << t.distance * 1.02 << "\nX_BEAM_CENTRE = " << t.x_beam + 3.0
           << "\nY_BEAM_CENTRE = " << t.y_beam + 4.0 << "\nWAVELENGTH = " << t.wavelength
           << "\nX_PIXEL_SIZE = 1.0e-4\nY_PIXEL_SIZE = 1.0e-4\n";
  // Eight clicks on a circle of the first ring's untilted radius about
  // the start centre.
  const double r1 = t.distance * std::tan(2.0 * std::asin(t.wavelength / (2.0 * lab6[0]))) / pixel;
  std::ostringstream clicks;
  clicks << "8\n";
  for (int k = 0; k < 8; ++k) {
    const double a = 2.0 * pi * (k + 0.25) / 8;
    clicks << t.x_beam + 3.0 + r1 * std::cos(a) << "\n"
           << t.y_beam + 4.0 + r1 * std::sin(a) << "\n";
  }
  VensoRun run;
  run.args = {"-nogr", "-dim1024x1024", "-com"};
  run.files["image.vso"] = lab6_image(t);
  run.files["in.geo"] = geometry.str();
  run.timeout = std::chrono::seconds(240);
  run.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n"
              "CALIBRANT\nLANTHANUM HEXABORIDE\nREFINE WAVELENGTH\nNO\nO.K.\n" +
              clicks.str() + "EXIT\nEXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_NE(r.out.find("INFO: Stability indicator"), std::string::npos) << r.out;
  EXPECT_NEAR(key_value(r, "X_BEAM_CENTRE"), t.x_beam, 0.1) << r.out;
  EXPECT_NEAR(key_value(r, "Y_BEAM_CENTRE"), t.y_beam, 0.1) << r.out;
  EXPECT_NEAR(key_value(r, "SAMPLE_DISTANCE"), t.distance, 0.02e-3) << r.out;
  EXPECT_NEAR(key_value(r, "TILT_ANGLE"), t.tilt, 0.05 * pi / 180.0) << r.out;
  // Every fit converged: none of them is reported as a problem.
  EXPECT_EQ(r.out.find("WARNING: Problem fitting"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("No further improvement"), std::string::npos) << r.out;
}

}  // namespace
