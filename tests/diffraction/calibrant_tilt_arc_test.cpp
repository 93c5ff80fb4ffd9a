// The calibrant refinement on tilted detectors and on rings that show only
// as arcs, called without its screen on silicon images of 172 micron pixels
// at 0.8 Angstrom with module gaps masked, made from a known geometry: from
// a start 8 pixels and 3 % off in distance with no tilt, 8 clicks on ring 1
// rounded to whole pixels and the default settings, each row must end at
// the true centre, tilt and distance, with the geometry right over the whole
// image, or with a refusal that names why and stores nothing.
#include "diffraction/calibrant/calibrant_refinement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "services/status.h"
#include "tests/diffraction/calibrant_scene.h"
#include "tests/support/capture.h"

namespace {

constexpr double tilt_degree = CalibrantScene::degree;

// Whole rings: 320 x 320 at 40 mm, rings 1 to 3 whole, 4 and 5 in the
// corners. Arcs: 400 x 400 at 100 mm with the beam off the left edge.
CalibrantScene tilt_scene(double tilt, double rotation, double x_beam, bool arcs) {
  CalibrantScene s;
  s.size = arcs ? 400 : 320;
  s.pixel = 172.0e-6;
  s.distance = arcs ? 0.1 : 0.04;
  s.wavelength = 0.8e-10;
  s.x_beam = x_beam;
  s.y_beam = arcs ? 203.6 : 163.6;
  s.tilt = tilt * tilt_degree;
  s.rotation = rotation * tilt_degree;
  s.d_spacings = calibrant_silicon;
  s.samples = 2;
  return s;
}

// Module gaps: columns 100 to 106 and rows 200 to 216.
bool in_gap(int i, int j) { return (i >= 100 && i <= 106) || (j >= 200 && j <= 216); }

// The longest run of azimuths (degrees, half a degree apart) at which ring
// 1 lies inside the image, as [from, to].
void visible_arc(const CalibrantScene& s, double& from, double& to) {
  int best_from = 0, best = 0, run_from = 0, run = 0;
  for (int k = 0; k < 1440; ++k) {
    double x = 0.0, y = 0.0;
    s.ring_point(0, (k % 720) * 0.5 * tilt_degree, x, y);
    if (x > 2.0 && y > 2.0 && x < s.size - 2.0 && y < s.size - 2.0) {
      if (run++ == 0) run_from = k;
      if (run > best && run <= 720) {
        best = run;
        best_from = run_from;
      }
    } else {
      run = 0;
    }
  }
  from = best_from * 0.5;
  to = best >= 720 ? from + 360.0 : (best_from + best - 1) * 0.5;
}

// The largest distance (pixels) between where the refined geometry and the
// true one put the ring through a pixel, over every 8th pixel of the image:
// the d-spacing the refined geometry gives the pixel, placed on the true
// geometry's scattering angles.
double image_error(const CalibrantScene& s, const VsoGeometry& g) {
  CalibrantScene r = s;
  r.x_beam = g.x_beam;
  r.y_beam = g.y_beam;
  r.distance = g.distance;
  r.rotation = g.tilt_rotation;
  r.tilt = g.tilt_angle;
  double most = 0.0;
  for (int j = 4; j <= s.size; j += 8)
    for (int i = 4; i <= s.size; i += 8) {
      const double x = i - 0.5, y = j - 0.5;
      const double truth = s.two_theta_at(x, y);
      if (truth < 1.0e-3) continue;
      const double d = g.wavelength / (2.0 * std::sin(0.5 * r.two_theta_at(x, y)));
      const double placed = 2.0 * std::asin(std::min(1.0, s.wavelength / (2.0 * d)));
      const double gx = s.two_theta_at(x + 0.5, y) - s.two_theta_at(x - 0.5, y);
      const double gy = s.two_theta_at(x, y + 0.5) - s.two_theta_at(x, y - 0.5);
      most = std::max(most, std::fabs(placed - truth) / std::hypot(gx, gy));
    }
  return most;
}

struct Row {
  const char* name;
  double tilt, rotation;  // degrees
  double x_beam;          // pixels
  bool arcs;
  double least_arc, most_arc;  // degrees of ring 1 on the image
  VsoCalibrantOutcome outcome;
  double pixels, degrees;      // tolerances: centre and image, tilt
};

void run_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CalibrantScene s = tilt_scene(row.tilt, row.rotation, row.x_beam, row.arcs);
    double from = 0.0, to = 0.0;
    visible_arc(s, from, to);
    ASSERT_GE(to - from, row.least_arc);
    ASSERT_LE(to - from, row.most_arc);
    std::vector<float> values = s.values();
    const auto mask = std::make_unique<bool[]>(values.size());
    for (int j = 1; j <= s.size; ++j)
      for (int i = 1; i <= s.size; ++i)
        mask[static_cast<std::size_t>(j - 1) * s.size + i - 1] = in_gap(i, j);
    VsoDataSet image;
    image.data = values.data();
    image.mask = mask.get();
    image.xmaxdat = image.ymaxdat = image.xnumdat = image.ynumdat = s.size;
    image.xendelm = image.yendelm = s.size;
    std::vector<float> x, y;
    for (int k = 0; k < 8; ++k) {
      double px = 0.0, py = 0.0;
      s.ring_point(0, (from + (to - from) * (k + 0.5) / 8.0) * tilt_degree, px, py);
      x.push_back(static_cast<float>(std::round(px)));
      y.push_back(static_cast<float>(std::round(py)));
    }
    VsoGeometry start;
    start.x_pixel_size = start.y_pixel_size = static_cast<float>(s.pixel);
    start.x_beam = static_cast<float>(s.x_beam + 6.4);
    start.y_beam = static_cast<float>(s.y_beam - 4.8);
    start.distance = static_cast<float>(s.distance * 1.03);
    start.wavelength = static_cast<float>(s.wavelength);
    VsoCalibrantWork work;
    work.image = &image;
    const std::vector<float> d(s.d_spacings.begin(), s.d_spacings.end());
    work.d_spacings = d;
    VsoCalibrantRefinement refinement(work, nullptr);
    float polarisation = 0.0f;
    int status = st_good_value;
    VsoCalibrantOutcome outcome = VsoCalibrantOutcome::failed;
    const std::string out = capture_stdout(
        [&] { outcome = refinement.refine(start, x, y, polarisation, status); });
    ASSERT_EQ(status, st_good_value) << out;
    ASSERT_EQ(outcome, row.outcome) << out;
    if (row.outcome != VsoCalibrantOutcome::refined) continue;
    const VsoGeometry& g = refinement.geometry();
    EXPECT_NEAR(std::hypot(g.x_beam - s.x_beam, g.y_beam - s.y_beam), 0.0, row.pixels);
    // The tilt as a vector: (rho, tau) and (rho + pi, -tau) are one tilt.
    const double tilt_error =
        std::hypot(g.tilt_angle * std::cos(g.tilt_rotation) - s.tilt * std::cos(s.rotation),
                   g.tilt_angle * std::sin(g.tilt_rotation) - s.tilt * std::sin(s.rotation));
    EXPECT_LT(tilt_error / tilt_degree, row.degrees);
    // Ring 1 moved by less than the tolerance by the distance alone.
    EXPECT_LT(std::fabs(g.distance - s.distance) * std::tan(s.ring_two_theta(0)) / s.pixel,
              row.pixels);
    EXPECT_LT(image_error(s, g), row.pixels);
  }
}

using Outcome = VsoCalibrantOutcome;

// Up to 30 degrees in any plane, whole rings refine to 0.05 pixel and 0.05
// degree over the whole image (the road through circles about the first
// ring's centre broke from 12 degrees here).
TEST(CalibrantTiltArc, WholeRingsAtTiltsUpTo30Degrees) {
  std::vector<Row> rows;
  for (const double tilt : {0.0, 8.0, 10.0, 12.0, 20.0, 30.0})
    for (const double rotation : {0.0, 120.0, 250.0})
      rows.push_back({"whole rings", tilt, rotation, 158.3, false, 360.0, 360.0,
                      Outcome::refined, 0.05, 0.05});
  run_rows(rows);
}

// Arcs of 60 and 120 degrees of ring 1 at the image's edge: the geometry
// the points allow, to 0.1 pixel, or a refusal in words.
TEST(CalibrantTiltArc, ArcsAtTheImagesEdge) {
  run_rows({
      {"a 60 degree arc, untilted", 0.0, 0.0, -131.0, true, 55.0, 65.0, Outcome::refined, 0.1,
       0.05},
      {"a 60 degree arc, tilted 12 degrees at 120", 12.0, 120.0, -131.0, true, 50.0, 65.0,
       Outcome::refined, 0.1, 0.05},
      {"a 60 degree arc, tilted 12 degrees at 250", 12.0, 250.0, -131.0, true, 50.0, 65.0,
       Outcome::refined, 0.1, 0.05},
      {"a 120 degree arc, tilted 12 degrees at 0", 12.0, 0.0, -76.0, true, 115.0, 125.0,
       Outcome::refined, 0.1, 0.05},
      {"a 120 degree arc, tilted 12 degrees at 250", 12.0, 250.0, -76.0, true, 115.0, 125.0,
       Outcome::refined, 0.1, 0.05},
      {"a 120 degree arc, tilted 20 degrees at 0", 20.0, 0.0, -76.0, true, 115.0, 130.0,
       Outcome::refined, 0.1, 0.05},
      {"a 120 degree arc, tilted 20 degrees at 120", 20.0, 120.0, -76.0, true, 115.0, 125.0,
       Outcome::rings_lost, 0.0, 0.0},
  });
}

}  // namespace
