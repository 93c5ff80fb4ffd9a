// The calibrant geometry refinement called directly with ring points and a
// starting geometry, as no interface is involved: points on the ellipses in
// which the cones of a known tilted detector meet its plane are refined from
// a perturbed start back to the known geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_search.h"
#include "services/status.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

constexpr double calref_pi = 3.14159265358979323846;

constexpr float calref_pixel = 1.0e-4f;

// The record of a geometry given in metres (the centre too), on pixels of
// 100 microns.
VsoGeometry calref_geometry(float distance, float wavelength, float x_beam, float y_beam,
                            float tilt_rotation, float tilt_angle) {
  VsoGeometry g;
  g.x_pixel_size = g.y_pixel_size = calref_pixel;
  g.distance = distance;
  g.wavelength = wavelength;
  g.x_beam = x_beam / calref_pixel;
  g.y_beam = y_beam / calref_pixel;
  g.tilt_rotation = tilt_rotation;
  g.tilt_angle = tilt_angle;
  return g;
}

const float calref_d_spacings[5] = {3.1355e-10f, 1.9201e-10f, 1.6375e-10f, 1.3577e-10f,
                                    1.2459e-10f};

// The plane holds (u cos tau, v, L + u sin tau) in the beam frame, u along
// the tilt direction at rho. On the cone x^2 + y^2 = t^2 z^2 that is
//   a (u - u0)^2 + v^2 = K,  a = cos^2 tau - t^2 sin^2 tau,
//   u0 = L t^2 sin(tau) / a,  K = L^2 t^2 + a u0^2,
// an ellipse of semi-axes sqrt(K / a) along u and sqrt(K) along v.
void calref_ring_point(const VsoGeometry& g, double d_spacing, double phi, float& x, float& y) {
  const double t = std::tan(2.0 * std::asin(double(g.wavelength) / (2.0 * d_spacing)));
  const double tau = g.tilt_angle, rho = g.tilt_rotation, l = g.distance;
  const double a = std::cos(tau) * std::cos(tau) - t * t * std::sin(tau) * std::sin(tau);
  const double u0 = l * t * t * std::sin(tau) / a;
  const double k = l * l * t * t + a * u0 * u0;
  const double u = u0 + std::sqrt(k / a) * std::cos(phi), v = std::sqrt(k) * std::sin(phi);
  x = static_cast<float>(g.x_beam * g.x_pixel_size + u * std::cos(rho) - v * std::sin(rho));
  y = static_cast<float>(g.y_beam * g.y_pixel_size + u * std::sin(rho) + v * std::cos(rho));
}

std::unique_ptr<VsoComRings> calref_points(const VsoGeometry& g, int rings,
                                           int per_ring) {
  auto points = std::make_unique<VsoComRings>();
  for (int r = 0; r < rings; ++r) {
    points->counts[r] = per_ring;
    for (int p = 0; p < per_ring; ++p) {
      const double phi = 2.0 * calref_pi * (p + 0.25) / per_ring;
      calref_ring_point(g, calref_d_spacings[r], phi, points->x[r][p], points->y[r][p]);
      points->intensities[r][p] = 100.0f;
    }
  }
  return points;
}

// 0.1 m, 0.7 Angstrom, centre near the middle of a 1024-pixel 100 micron
// detector, tilted by 3 degrees in a plane at 35 degrees.
const VsoGeometry calref_truth = calref_geometry(0.1f, 0.7e-10f, 0.0512f, 0.0498f, 0.61f, 0.052f);

TEST(CalibrantRefinement, RefinesPointsOfATiltedDetectorBackToItsGeometry) {
  struct Case {
    const char* name;
    VsoGeometry start;
    bool refine_wavelength;
  };
  const Case cases[] = {
      {"untilted start, 5 pixels and 2 % off",
       calref_geometry(0.102f, 0.7e-10f, 0.0515f, 0.0494f, 0.0f, 0.0f), false},
      {"tilt start of the wrong plane",
       calref_geometry(0.097f, 0.7e-10f, 0.0508f, 0.0501f, 1.2f, 0.03f), false},
      {"wavelength refined from 0.5 % off",
       calref_geometry(0.1f, 0.7035e-10f, 0.0515f, 0.0494f, 0.5f, 0.045f), true},
  };
  for (const Case& c : cases) {
    auto points = calref_points(calref_truth, 5, 72);
    VsoCalibrantFitControl control;
    control.refine_wavelength = c.refine_wavelength;
    VsoGeometry g = c.start;
    std::vector<float> residuals;
    float error = 0.0f;
    int status = good_status();
    const std::string out = capture_stdout([&] {
      vso_refine_calibrant(control, *points, 5, calref_d_spacings, g, residuals, error, status);
    });
    ASSERT_EQ(status, st_good_value) << c.name << "\n" << out;
    EXPECT_NEAR(g.x_beam, calref_truth.x_beam, 2e-6 / calref_pixel) << c.name;
    EXPECT_NEAR(g.y_beam, calref_truth.y_beam, 2e-6 / calref_pixel) << c.name;
    EXPECT_NEAR(g.distance, calref_truth.distance, 2e-5) << c.name;
    EXPECT_NEAR(g.wavelength, calref_truth.wavelength, 2e-14) << c.name;
    EXPECT_NEAR(g.tilt_angle, calref_truth.tilt_angle, 2e-4) << c.name;
    EXPECT_NEAR(g.tilt_rotation, calref_truth.tilt_rotation, 5e-3) << c.name;
    ASSERT_EQ(residuals.size(), 5u * 72u) << c.name;
    for (const float r : residuals) ASSERT_LT(std::fabs(r), 2e-6f) << c.name;
    EXPECT_GE(error, 0.0f) << c.name;
    EXPECT_LT(error, 2e-6f) << c.name;
  }
}

// The points come only from the argument.
TEST(CalibrantRefinement, ReadsItsPointsFromTheArgumentOnly) {
  auto points = calref_points(calref_truth, 4, 36);
  VsoCalibrantFitControl control;
  control.refine_wavelength = false;
  VsoGeometry g = calref_geometry(0.101f, 0.7e-10f, 0.0514f, 0.0497f, 0.6f, 0.05f);
  std::vector<float> residuals;
  float error = 0.0f;
  int status = good_status();
  capture_stdout([&] {
    vso_refine_calibrant(control, *points, 4, calref_d_spacings, g, residuals, error, status);
  });
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(g.distance, calref_truth.distance, 2e-5);
}

TEST(CalibrantRefinement, RejectsAnOutlierFromThePointsGiven) {
  auto points = calref_points(calref_truth, 4, 36);
  {  // four pixels outside ring 2, radially
    const double dx = points->x[1][7] - calref_truth.x_beam * calref_pixel;
    const double dy = points->y[1][7] - calref_truth.y_beam * calref_pixel;
    const double r = std::hypot(dx, dy);
    points->x[1][7] += static_cast<float>(4.0e-4 * dx / r);
    points->y[1][7] += static_cast<float>(4.0e-4 * dy / r);
  }
  VsoCalibrantFitControl control;
  control.refine_wavelength = false;
  control.reject_outliers = true;
  VsoGeometry g = calref_geometry(0.101f, 0.7e-10f, 0.0514f, 0.0497f, 0.6f, 0.05f);
  std::vector<float> residuals;
  float error = 0.0f;
  int status = good_status();
  capture_stdout([&] {
    vso_refine_calibrant(control, *points, 4, calref_d_spacings, g, residuals, error, status);
  });
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(points->counts[1], 35);
  EXPECT_EQ(points->counts[0], 36);
  EXPECT_EQ(residuals.size(), 4u * 36u - 1u);
  EXPECT_NEAR(g.x_beam, calref_truth.x_beam, 2e-6 / calref_pixel);
  EXPECT_NEAR(g.distance, calref_truth.distance, 2e-5);
}

// Too few points for what is refined is an error, not a start value passed
// off as a result; nothing the caller holds changes.
TEST(CalibrantRefinement, TooFewPointsIsAnErrorAndKeepsTheGeometry) {
  struct Case {
    const char* name;
    int per_ring;
    bool refine_tilt;
    const char* message;
  };
  const Case cases[] = {
      {"four points for five quantities", 4, true,
       "ERROR: Too few coordinates for the refined quantities"},
      {"two points for three quantities", 2, false,
       "ERROR: Too few coordinates for the refined quantities"},
      {"no points", 0, true, "ERROR: There are no coordinates to fit !"},
  };
  for (const Case& c : cases) {
    auto points = calref_points(calref_truth, 1, c.per_ring);
    VsoCalibrantFitControl control;
    control.refine_tilt = c.refine_tilt;
    control.refine_wavelength = false;
    const VsoGeometry start = calref_geometry(0.102f, 0.7e-10f, 0.0515f, 0.0494f, 0.1f, 0.01f);
    VsoGeometry g = start;
    std::vector<float> residuals{9.0f};
    float error = 3.0f;
    int status = good_status();
    const std::string out = capture_stdout([&] {
      vso_refine_calibrant(control, *points, 1, calref_d_spacings, g, residuals, error, status);
    });
    EXPECT_EQ(status, st_mod_vso + 9999) << c.name;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << "\n" << out;
    EXPECT_EQ(out.find("INFO: Number of function calls"), std::string::npos) << c.name;
    EXPECT_EQ(g.distance, start.distance) << c.name;
    EXPECT_EQ(g.x_beam, start.x_beam) << c.name;
    EXPECT_EQ(g.y_beam, start.y_beam) << c.name;
    EXPECT_EQ(g.tilt_rotation, start.tilt_rotation) << c.name;
    EXPECT_EQ(g.tilt_angle, start.tilt_angle) << c.name;
    EXPECT_EQ(residuals, std::vector<float>{9.0f}) << c.name;
    EXPECT_EQ(error, 3.0f) << c.name;
  }
}

TEST(CalibrantRefinement, RefusesARingCountOutsideTheBlock) {
  auto points = calref_points(calref_truth, 1, 10);
  VsoGeometry g = calref_truth;
  std::vector<float> residuals;
  float error = 0.0f;
  int status = good_status();
  vso_refine_calibrant({}, *points, vso_max_rings + 1, calref_d_spacings, g, residuals, error,
                       status);
  EXPECT_EQ(status, st_mod_vso + 9);
  EXPECT_EQ(g.distance, calref_truth.distance);
}

// The record's centre is in pixels: without usable pixel sizes it has no
// place among the points, and nothing is fitted.
TEST(CalibrantRefinement, RefusesARecordWithoutUsablePixelSizes) {
  for (const float size : {0.0f, -1.0e-4f, std::nanf("")}) {
    SCOPED_TRACE(size);
    auto points = calref_points(calref_truth, 2, 10);
    VsoGeometry g = calref_truth;
    g.y_pixel_size = size;
    std::vector<float> residuals;
    float error = 0.0f;
    int status = good_status();
    vso_refine_calibrant({}, *points, 2, calref_d_spacings, g, residuals, error, status);
    EXPECT_EQ(status, st_mod_vso + 21);
    EXPECT_EQ(g.x_beam, calref_truth.x_beam);
  }
}

}  // namespace
