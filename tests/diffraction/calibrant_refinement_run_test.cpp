// The calibrant refinement called on its own, without its screen, from
// clicks on a quarter-ring image computed from a known geometry (512 x 512
// silicon, 75 micron pixels, the beam centre near a corner, tilted by 4
// degrees in a plane at -40 degrees): how each set of clicks and start
// ends, what it draws, and that the shared ring block plays no part.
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

constexpr double run_degree = CalibrantScene::degree;

CalibrantScene run_scene() { return calibrant_quarter_rings(CalibrantScene::Noise::none, 1); }

const std::vector<float>& run_values(bool noisy) {
  static const std::vector<float> exact = run_scene().values();
  static const std::vector<float> poisson =
      calibrant_quarter_rings(CalibrantScene::Noise::poisson, 7).values();
  return noisy ? poisson : exact;
}

// What the refinement asked its view to draw.
class CountingView final : public VsoCalibrantView {
 public:
  int rings = 0, marks = 0;
  void ring(float, float, float, float, float, int, int&) override { ++rings; }
  void points(const VsoComRings&, int, int&) override { ++marks; }
  void redraw(int&) override {}
  void prompt(const std::string&, int&) override {}
  void update(int&) override {}
};

TEST(CalibrantRefinementRun, EachClickSetAndStartEndsAsItShould) {
  using Outcome = VsoCalibrantOutcome;
  const CalibrantScene scene = run_scene();
  struct Case {
    const char* name;
    std::vector<double> azimuths;  // degrees about the true centre
    double radius;                 // of the clicks, pixels; 0 on ring 1
    double start_distance;         // factor of the true distance
    Outcome outcome;
    bool view = true;              // drawn on a view, or on none
    bool noisy = false;            // Poisson noise of 100 counts at the peak
    double wedge = 0.0;            // all masked but a wedge of this many degrees
    bool refine_beam = true;
    bool chord = false;  // the clicks evenly on the straight line between the first two azimuths
    float start_tilt = 0.0f;
    bool refine_tilt = true;
    bool true_centre = false;  // the start centre where the image has it
  };
  const Case cases[] = {
      {"four clicks along the arc", {-85.0, -58.0, -30.0, -3.0}, 0.0, 1.03, Outcome::refined},
      {"a start 18 % off is good enough, with no view", {-85.0, -58.0, -30.0, -3.0}, 0.0, 1.18,
       Outcome::refined, false},
      {"a start 30 % off is too poor", {-85.0, -58.0, -30.0, -3.0}, 0.0, 1.3,
       Outcome::start_too_poor},
      {"three clustered at one end", {-92.0, -86.0, -80.0}, 0.0, 1.03, Outcome::ring_undefined},
      // Enough for an ellipse, which is not tried on clicks that fix no circle.
      {"five clustered at one end", {-92.0, -89.0, -86.0, -83.0, -80.0}, 0.0, 1.03,
       Outcome::ring_undefined},
      {"seven clustered at one end", {-92.0, -90.0, -88.0, -86.0, -84.0, -82.0, -80.0}, 0.0, 1.03,
       Outcome::ring_undefined},
      {"clicks on one spot", {-45.0, -45.0, -45.0, -45.0}, 0.0, 1.03, Outcome::ring_undefined},
      {"clicks where no ring lies", {-85.0, -58.0, -30.0, -3.0}, 60.0, 1.03,
       Outcome::no_ring_found},
      {.name = "five clicks on a straight line",
       .azimuths = {-85.0, -3.0, 0.0, 0.0, 0.0},
       .radius = 0.0,
       .start_distance = 1.03,
       .outcome = Outcome::ring_undefined,
       .chord = true},
      // Good clicks, but the search finds too few points about them.
      {"the ring masked but for 10 degrees", {-85.0, -58.0, -30.0, -3.0}, 0.0, 1.03,
       Outcome::no_ring_found, true, false, 10.0},
      {"noisy, the ring masked but for 24 degrees", {-85.0, -58.0, -30.0, -3.0}, 0.0, 1.03,
       Outcome::arc_too_short, true, true, 24.0},
      {.name = "the centre held where the image has it",
       .azimuths = {-85.0, -58.0, -30.0, -3.0},
       .radius = 0.0,
       .start_distance = 1.03,
       .outcome = Outcome::refined,
       .refine_beam = false,
       .true_centre = true},
      // No geometry with the centre 8 pixels off puts the rings where they
      // are: the fit's residual shows it.
      {.name = "the centre held 8 pixels off",
       .azimuths = {-85.0, -58.0, -30.0, -3.0},
       .radius = 0.0,
       .start_distance = 1.03,
       .outcome = Outcome::residual_too_large,
       .refine_beam = false},
      // A refined tilt starts from the first ring's ellipse, not from the
      // record's.
      {.name = "a start tilt that is not a number, refined",
       .azimuths = {-85.0, -58.0, -30.0, -3.0},
       .radius = 0.0,
       .start_distance = 1.03,
       .outcome = Outcome::refined,
       .start_tilt = std::nanf("")},
      // No record holds such a tilt; the fits about it give none either.
      {.name = "a start tilt that is not a number, held",
       .azimuths = {-85.0, -58.0, -30.0, -3.0},
       .radius = 0.0,
       .start_distance = 1.03,
       .outcome = Outcome::fit_failed,
       .start_tilt = std::nanf(""),
       .refine_tilt = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoDataSet image;
    std::vector<float> values = run_values(c.noisy);
    image.data = values.data();
    image.xmaxdat = image.ymaxdat = image.xnumdat = image.ynumdat = scene.size;
    image.xendelm = image.yendelm = scene.size;
    const auto mask = std::make_unique<bool[]>(values.size());
    if (c.wedge > 0.0) {
      for (int j = 1; j <= scene.size; ++j)
        for (int i = 1; i <= scene.size; ++i) {
          const double a = std::atan2(j - 0.5 - scene.y_beam, i - 0.5 - scene.x_beam) / run_degree;
          mask[static_cast<std::size_t>(j - 1) * scene.size + i - 1] =
              a < -50.0 || a > -50.0 + c.wedge;
        }
      image.mask = mask.get();
    }
    std::vector<float> x, y;
    double ends[4] = {};
    scene.ring_point(0, c.azimuths[0] * run_degree, ends[0], ends[1]);
    scene.ring_point(0, c.azimuths[1] * run_degree, ends[2], ends[3]);
    for (std::size_t k = 0; k < c.azimuths.size(); ++k) {
      const double a = c.azimuths[k];
      double px = 0.0, py = 0.0;
      scene.ring_point(0, a * run_degree, px, py);
      if (c.chord) {
        const double t = double(k) / double(c.azimuths.size() - 1);
        px = ends[0] + t * (ends[2] - ends[0]);
        py = ends[1] + t * (ends[3] - ends[1]);
      }
      if (c.radius > 0.0) {
        px = scene.x_beam + c.radius * std::cos(a * run_degree);
        py = scene.y_beam + c.radius * std::sin(a * run_degree);
      }
      x.push_back(static_cast<float>(std::round(px)));
      y.push_back(static_cast<float>(std::round(py)));
    }
    VsoGeometry start;
    start.x_pixel_size = start.y_pixel_size = static_cast<float>(scene.pixel);
    start.x_beam = static_cast<float>(scene.x_beam + (c.true_centre ? 0.0 : 6.0));
    start.y_beam = static_cast<float>(scene.y_beam - (c.true_centre ? 0.0 : 5.0));
    start.distance = static_cast<float>(scene.distance * c.start_distance);
    start.wavelength = static_cast<float>(scene.wavelength);
    start.tilt_angle = c.start_tilt;
    VsoCalibrantWork work;
    work.image = &image;
    std::vector<float> d(scene.d_spacings.begin(), scene.d_spacings.end());
    work.d_spacings = d;
    work.settings.refine_beam = c.refine_beam;
    work.settings.refine_tilt = c.refine_tilt;
    CountingView view;
    VsoCalibrantRefinement refinement(work, c.view ? &view : nullptr);
    float polarisation = 0.0f;
    int status = st_good_value;
    Outcome outcome = Outcome::failed;
    const std::string out = capture_stdout(
        [&] { outcome = refinement.refine(start, x, y, polarisation, status); });
    EXPECT_EQ(status, st_good_value) << out;
    EXPECT_EQ(outcome, c.outcome) << out;
    if (c.outcome == Outcome::ring_undefined && c.wedge == 0.0) {
      // Refused from the clicks alone: nothing reported, searched or drawn.
      EXPECT_EQ(out.find("INFO:"), std::string::npos) << out;
      EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
      EXPECT_EQ(view.rings + view.marks, 0);
    }
    if (c.outcome != Outcome::refined) {
      // A refusal after the passes may follow the first pass's report, but
      // never the final one.
      if (c.outcome != Outcome::residual_too_large) {
        EXPECT_EQ(out.find("INFO: Refined"), std::string::npos) << out;
      }
      EXPECT_EQ(out.find("INFO: Stability indicator"), std::string::npos) << out;
      continue;
    }
    const VsoGeometry& g = refinement.geometry();
    if (!c.refine_beam) {
      EXPECT_EQ(g.x_beam, start.x_beam);
      EXPECT_EQ(g.y_beam, start.y_beam);
    }
    EXPECT_NEAR(g.x_beam, scene.x_beam, 0.02);
    EXPECT_NEAR(g.y_beam, scene.y_beam, 0.02);
    EXPECT_NEAR(g.tilt_angle, scene.tilt, 0.02 * run_degree);
    EXPECT_NEAR(g.tilt_rotation, scene.rotation, 0.5 * run_degree);
    EXPECT_NEAR(g.distance, scene.distance, 1e-3 * scene.distance);
    EXPECT_EQ(view.rings > 0 && view.marks > 0, c.view);
    EXPECT_NE(out.find("INFO: Stability indicator"), std::string::npos) << out;
  }
}

// The rings of each search, in the order searched, as the view is asked to
// mark their points.
class PassView final : public VsoCalibrantView {
 public:
  std::vector<int> searched;
  void ring(float, float, float, float, float, int, int&) override {}
  void points(const VsoComRings&, int num_rings, int&) override {
    if (searched.empty() || searched.back() != num_rings) searched.push_back(num_rings);
  }
  void redraw(int&) override {}
  void prompt(const std::string&, int&) override {}
  void update(int&) override {}
};

// The first pass adds the rings one at a time after a first ring seen on an
// arc, for no ellipse of it shows the tilt that moves the outer rings: the
// searches go over 2, then 3, then 4 rings. A whole first ring's ellipse
// shows the tilt, and its searches go from 2 rings to 4 at once.
TEST(CalibrantRefinementRun, TheFirstPassAddsRingsOneAtATimeAfterAnArc) {
  using Outcome = VsoCalibrantOutcome;
  CalibrantScene whole;
  whole.size = 320;
  whole.pixel = 172.0e-6;
  whole.distance = 0.04;
  whole.wavelength = 0.8e-10;
  whole.x_beam = 158.3;
  whole.y_beam = 163.6;
  whole.tilt = 8.0 * run_degree;
  whole.rotation = 120.0 * run_degree;
  whole.d_spacings = calibrant_silicon;
  whole.samples = 2;
  struct Case {
    const char* name;
    CalibrantScene scene;
    double from, to;  // azimuths of the 8 clicks (degrees)
    std::vector<int> searched;
  };
  const Case cases[] = {
      {"a quarter ring", run_scene(), -85.0, -3.0, {1, 2, 3, 4, 15}},
      {"a whole ring", whole, 0.0, 315.0, {1, 2, 4, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CalibrantScene& s = c.scene;
    std::vector<float> values = s.values();
    VsoDataSet image;
    image.data = values.data();
    image.xmaxdat = image.ymaxdat = image.xnumdat = image.ynumdat = s.size;
    image.xendelm = image.yendelm = s.size;
    std::vector<float> x, y;
    for (int k = 0; k < 8; ++k) {
      double px = 0.0, py = 0.0;
      s.ring_point(0, (c.from + (c.to - c.from) * k / 7.0) * run_degree, px, py);
      x.push_back(static_cast<float>(std::round(px)));
      y.push_back(static_cast<float>(std::round(py)));
    }
    VsoGeometry start;
    start.x_pixel_size = start.y_pixel_size = static_cast<float>(s.pixel);
    start.x_beam = static_cast<float>(s.x_beam + 6.0);
    start.y_beam = static_cast<float>(s.y_beam - 5.0);
    start.distance = static_cast<float>(s.distance * 1.03);
    start.wavelength = static_cast<float>(s.wavelength);
    VsoCalibrantWork work;
    work.image = &image;
    const std::vector<float> d(s.d_spacings.begin(), s.d_spacings.end());
    work.d_spacings = d;
    PassView view;
    VsoCalibrantRefinement refinement(work, &view);
    float polarisation = 0.0f;
    int status = st_good_value;
    Outcome outcome = Outcome::failed;
    const std::string out = capture_stdout(
        [&] { outcome = refinement.refine(start, x, y, polarisation, status); });
    ASSERT_EQ(status, st_good_value) << out;
    EXPECT_EQ(outcome, Outcome::refined) << out;
    EXPECT_EQ(view.searched, c.searched) << out;
  }
}

}  // namespace
