// The verdict of the calibrant refinement on sound images whose ring points
// scatter far more than a smooth ring's: quarter rings with the beam centre
// in a corner, spotty rings of a few hundred grains, broad rings weighted by
// the solid angle, noisy arcs. Each is refined with the default settings
// and with more care (360 sections and the intermediate passes), from 4
// clicks and from 8, and must be stored within its bound of the truth:
// more care never refuses what the defaults store.
#include "diffraction/calibrant/calibrant_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/calibrant/refinement_entry.h"
#include "services/status.h"
#include "tests/diffraction/calibrant_scene.h"
#include "tests/support/capture.h"

namespace {

using Outcome = VsoCalibrantOutcome;
using Noise = CalibrantScene::Noise;
constexpr double judgement_degree = CalibrantScene::degree;

struct Refined {
  Outcome outcome = Outcome::failed;
  VsoGeometry geometry;
  std::string out;
  int status = st_good_value;
  VsoFitScatter judgement;
};

struct Start {
  double dx = 6.4, dy = -4.8;   // of the centre, pixels
  double distance = 1.03;       // factor of the true one
  double wavelength = 1.0;      // factor of the true one
};

// The refinement of the scene's image from n clicks on ring 1 at azimuths
// spread over from..to (degrees about the true centre), rounded to pixels.
Refined refine_scene(const CalibrantScene& s, const std::vector<float>& values, double from,
                     double to, int clicks, const VsoCalibrantSettings& settings,
                     const Start& start_off = {}, const bool* mask = nullptr) {
  VsoDataSet image;
  image.data = const_cast<float*>(values.data());
  image.mask = const_cast<bool*>(mask);
  image.xmaxdat = image.ymaxdat = image.xnumdat = image.ynumdat = s.size;
  image.xendelm = image.yendelm = s.size;
  std::vector<float> x, y;
  for (int k = 0; k < clicks; ++k) {
    double px = 0.0, py = 0.0;
    s.ring_point(0, (from + (to - from) * k / (clicks - 1)) * judgement_degree, px, py);
    x.push_back(static_cast<float>(std::round(px)));
    y.push_back(static_cast<float>(std::round(py)));
  }
  VsoGeometry start;
  start.x_pixel_size = start.y_pixel_size = static_cast<float>(s.pixel);
  start.x_beam = static_cast<float>(s.x_beam + start_off.dx);
  start.y_beam = static_cast<float>(s.y_beam + start_off.dy);
  start.distance = static_cast<float>(s.distance * start_off.distance);
  start.wavelength = static_cast<float>(s.wavelength * start_off.wavelength);
  VsoCalibrantWork work;
  work.image = &image;
  const std::vector<float> d(s.d_spacings.begin(), s.d_spacings.end());
  work.d_spacings = d;
  work.settings = settings;
  VsoCalibrantRefinement refinement(work, nullptr);
  Refined r;
  float polarisation = 0.0f;
  r.out = capture_stdout(
      [&] { r.outcome = refinement.refine(start, x, y, polarisation, r.status); });
  r.geometry = refinement.geometry();
  r.judgement = refinement.judgement();
  return r;
}

std::string describe(const VsoFitScatter& j, double px) {
  char b[300];
  std::snprintf(b, sizeof b,
                "res %.3f sc %.3f ring %d sig %.1f trend %.3f rsc %.3f off %.3f | wl %d sig %.1f "
                "rm %.3f sh %.5f | ce %.3f tm %.3f | wle %.5f de %.5f",
                j.residual / px, j.scatter / px, j.miss.ring, j.miss.sigmas, j.miss.trend / px,
                j.miss.scatter / px, j.miss.offset / px, int(j.wavelength_held),
                j.wavelength_sigmas, j.wavelength_removes / px, j.wavelength_shift,
                j.centre_error / px, j.tilt_move / px, j.wavelength_error, j.distance_error);
  return b;
}

double centre_error(const CalibrantScene& s, const VsoGeometry& g) {
  return std::hypot(g.x_beam - s.x_beam, g.y_beam - s.y_beam);
}

double image_error(const CalibrantScene& s, const VsoGeometry& g) {
  return calibrant_image_error(s, g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                               g.tilt_angle);
}

// Quarter rings of cerium dioxide: 512 x 512 of 100 micron pixels at
// 100 mm and 0.62 Angstrom, the beam centre in a corner, tilted 3 degrees.
CalibrantScene quarter_ceo2(Noise noise) {
  CalibrantScene s;
  s.x_beam = 6.3;
  s.y_beam = 8.7;
  s.pixel = 100.0e-6;
  s.distance = 0.1;
  s.wavelength = 0.62e-10;
  s.rotation = 30.0 * judgement_degree;
  s.tilt = 3.0 * judgement_degree;
  s.d_spacings = calibrant_ceo2;
  s.samples = 2;
  s.noise = noise;
  s.seed = 5;
  return s;
}

// Spotty rings of lanthanum hexaboride: 300 grains a ring, Poisson noise,
// 400 x 400 of 100 micron pixels at 60 mm and 0.8 Angstrom, tilted 6
// degrees.
CalibrantScene spotty_lab6() {
  CalibrantScene s;
  s.size = 400;
  s.x_beam = 201.3;
  s.y_beam = 196.6;
  s.pixel = 100.0e-6;
  s.distance = 0.06;
  s.wavelength = 0.8e-10;
  s.rotation = 70.0 * judgement_degree;
  s.tilt = 6.0 * judgement_degree;
  s.d_spacings = calibrant_lab6;
  s.samples = 2;
  s.grains = 300;
  s.peak = 60.0;
  s.noise = Noise::poisson;
  s.seed = 3;
  return s;
}

// Broad silicon rings (3 pixels) weighted by the solid angle, Poisson
// noise: 400 x 400 of 100 micron pixels at 50 mm and 0.7 Angstrom, tilted
// 10 degrees.
CalibrantScene broad_silicon() {
  CalibrantScene s;
  s.size = 400;
  s.x_beam = 190.2;
  s.y_beam = 207.7;
  s.pixel = 100.0e-6;
  s.distance = 0.05;
  s.wavelength = 0.7e-10;
  s.rotation = -120.0 * judgement_degree;
  s.tilt = 10.0 * judgement_degree;
  s.d_spacings = calibrant_silicon;
  s.sigma_pixels = 3.0;
  s.solid_angle = true;
  s.samples = 2;
  s.peak = 200.0;
  s.noise = Noise::poisson;
  s.seed = 9;
  return s;
}

// A noisy 60 degree arc: 400 x 400 of 172 micron pixels at 100 mm and
// 0.8 Angstrom, the beam 131 pixels off the left edge, tilted 10 degrees,
// Poisson noise of 200 counts at the peak of ring 1.
CalibrantScene noisy_arc() {
  CalibrantScene s;
  s.size = 400;
  s.pixel = 172.0e-6;
  s.distance = 0.1;
  s.wavelength = 0.8e-10;
  s.x_beam = -131.0;
  s.y_beam = 203.6;
  s.rotation = 120.0 * judgement_degree;
  s.tilt = 10.0 * judgement_degree;
  s.d_spacings = calibrant_silicon;
  s.samples = 2;
  s.peak = 200.0;
  s.noise = Noise::poisson;
  s.seed = 4;
  return s;
}

// Noisy whole rings of cerium dioxide, 200 counts at the peak, tilted 10
// degrees: 400 x 400 of 100 micron pixels at 70 mm and 0.7 Angstrom.
CalibrantScene noisy_ceo2() {
  CalibrantScene s;
  s.size = 400;
  s.x_beam = 203.4;
  s.y_beam = 198.2;
  s.pixel = 100.0e-6;
  s.distance = 0.07;
  s.wavelength = 0.7e-10;
  s.rotation = 40.0 * judgement_degree;
  s.tilt = 10.0 * judgement_degree;
  s.d_spacings = calibrant_ceo2;
  s.samples = 2;
  s.peak = 200.0;
  s.noise = Noise::poisson;
  s.seed = 6;
  return s;
}

// The quarter rings with 200 grains a ring.
CalibrantScene quarter_spotty_ceo2() {
  CalibrantScene s = quarter_ceo2(Noise::poisson);
  s.grains = 200;
  return s;
}

// The quarter rings 2.5 pixels broad, weighted by the solid angle.
CalibrantScene quarter_broad_ceo2() {
  CalibrantScene s = quarter_ceo2(Noise::poisson);
  s.sigma_pixels = 2.5;
  s.solid_angle = true;
  return s;
}

struct SoundRow {
  const char* name;
  CalibrantScene scene;
  double from, to;  // azimuths of the clicks on ring 1, degrees
  double bound;     // pixels: the centre, and every ring over the image
};

VsoCalibrantSettings careful() {
  VsoCalibrantSettings s;
  s.num_sections = 360;
  s.extra_iterations = true;
  return s;
}

TEST(CalibrantJudgement, SoundImagesAreStoredWhateverTheCare) {
  const SoundRow rows[] = {
      {"quarter rings of CeO2, clean", quarter_ceo2(Noise::none), 5.0, 85.0, 0.03},
      {"quarter rings of CeO2, Poisson", quarter_ceo2(Noise::poisson), 5.0, 85.0, 0.08},
      {"quarter rings of CeO2, spotty", quarter_spotty_ceo2(), 3.0, 87.0, 0.1},
      {"quarter rings of CeO2, broad, solid angle", quarter_broad_ceo2(), 3.0, 87.0, 0.08},
      {"spotty rings of LaB6", spotty_lab6(), 0.0, 315.0, 0.1},
      {"broad rings of Si, solid angle", broad_silicon(), 0.0, 315.0, 0.08},
      {"a noisy 60 degree arc of Si", noisy_arc(), -25.0, 25.0, 0.05},
      {"noisy rings of CeO2", noisy_ceo2(), 0.0, 315.0, 0.08},
  };
  for (const SoundRow& row : rows) {
    const std::vector<float> values = row.scene.values();
    for (const bool more_care : {false, true})
      for (const int clicks : {4, 8}) {
        SCOPED_TRACE(std::string(row.name) + (more_care ? ", careful" : ", defaults") + ", " +
                     std::to_string(clicks) + " clicks");
        const Refined r = refine_scene(row.scene, values, row.from, row.to, clicks,
                                       more_care ? careful() : VsoCalibrantSettings{});
        ASSERT_EQ(r.status, st_good_value) << r.out;
        EXPECT_EQ(r.outcome, Outcome::refined) << describe(r.judgement, row.scene.pixel) << r.out;
        if (r.outcome != Outcome::refined) continue;
        EXPECT_LT(centre_error(row.scene, r.geometry), row.bound) << r.out;
        EXPECT_LT(image_error(row.scene, r.geometry), row.bound) << r.out;
      }
  }
}


// A wavelength a little long or a little short gets one verdict: stored
// within the bound on noisy whole rings, where the rings separate it from
// the distance; and on two rings seen as a 60 degree arc, where they hardly
// do, stored with the word that they do not.
TEST(CalibrantJudgement, AWavelengthALittleLongOrShortGetsOneVerdict) {
  CalibrantScene arc = noisy_arc();
  arc.noise = Noise::none;
  arc.d_spacings.resize(2);
  struct Row {
    const char* name;
    CalibrantScene scene;
    double from, to, bound;
    double image_bound;  // the rings beyond those found move with the trade
    bool traded_off;
  };
  const Row rows[] = {
      {"noisy rings of CeO2", noisy_ceo2(), 0.0, 315.0, 0.08, 0.08, false},
      {"two rings of Si on a 60 degree arc", arc, -25.0, 25.0, 0.1, 1.5, true},
  };
  for (const Row& row : rows) {
    const std::vector<float> values = row.scene.values();
    for (const double factor : {1.005, 0.995}) {
      SCOPED_TRACE(std::string(row.name) + (factor > 1.0 ? ", 0.5 % long" : ", 0.5 % short"));
      Start start;
      start.wavelength = factor;
      const Refined r =
          refine_scene(row.scene, values, row.from, row.to, 8, VsoCalibrantSettings{}, start);
      ASSERT_EQ(r.status, st_good_value) << r.out;
      ASSERT_EQ(r.outcome, Outcome::refined) << describe(r.judgement, row.scene.pixel) << r.out;
      EXPECT_LT(centre_error(row.scene, r.geometry), row.bound) << r.out;
      EXPECT_LT(image_error(row.scene, r.geometry), row.image_bound) << r.out;
      const bool said =
          r.out.find("INFO: The rings do not separate the wavelength from the distance") !=
          std::string::npos;
      EXPECT_EQ(said, row.traded_off) << r.out;
      EXPECT_EQ(said, r.judgement.wavelength_error > vso_traded_off ||
                          r.judgement.distance_error > vso_traded_off);
    }
  }
}

// The refusals, each with the words of what the points show: a held
// wavelength 10 % long (the rings that miss, and the wavelength they fit),
// one ring on an arc (the beam centre not fixed), and that ring with the
// centre held where the image has it on an untilted detector (the tilt not
// fixed). Nothing refused is reported as refined.
TEST(CalibrantJudgement, RefusalsSayWhatThePointsShow) {
  CalibrantScene lab6;
  lab6.size = 320;
  lab6.pixel = 172.0e-6;
  lab6.distance = 0.15;
  lab6.wavelength = 0.6e-10;
  lab6.x_beam = 158.3;
  lab6.y_beam = 163.6;
  lab6.tilt = 3.0 * judgement_degree;
  lab6.rotation = 30.0 * judgement_degree;
  lab6.d_spacings = calibrant_lab6;
  lab6.samples = 2;
  CalibrantScene one_ring = noisy_arc();
  one_ring.noise = Noise::none;
  one_ring.tilt = 0.0;
  one_ring.d_spacings.resize(1);
  struct Row {
    const char* name;
    CalibrantScene scene;
    double from, to;
    Start start;
    bool refine_wavelength, refine_beam;
    Outcome outcome;
    std::vector<std::string> words;
  };
  const Row rows[] = {
      {"a wavelength 10 % long, held", lab6, 0.0, 315.0, {6.4, -4.8, 1.03, 1.1}, false, true,
       Outcome::residual_too_large,
       {"WARNING: The refined geometry misses ring ", " pixels on average, inside its cone:",
        "a trend over its ", "WARNING: The rings fit a wavelength ",
        " % shorter than the one held: the wavelength held does not fit them",
        "WARNING: The rings do not fit the refined geometry; nothing is stored"}},
      {"one ring on a 60 degree arc", one_ring, -25.0, 25.0, {}, true, true,
       Outcome::centre_unfixed,
       {"WARNING: The rings found do not fix the beam centre",
        "WARNING: The rings do not fix the beam centre; nothing is stored"}},
      {"that ring, the centre held, untilted", one_ring, -25.0, 25.0, {0.0, 0.0, 1.03, 1.0},
       true, false, Outcome::tilt_unfixed,
       {"WARNING: The rings found do not fix the tilt",
        "WARNING: The rings do not fix the tilt; nothing is stored"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VsoCalibrantSettings settings;
    settings.refine_wavelength = row.refine_wavelength;
    settings.refine_beam = row.refine_beam;
    const std::vector<float> values = row.scene.values();
    const Refined r = refine_scene(row.scene, values, row.from, row.to, 8, settings, row.start);
    ASSERT_EQ(r.status, st_good_value) << r.out;
    EXPECT_EQ(r.outcome, row.outcome) << describe(r.judgement, row.scene.pixel) << r.out;
    EXPECT_EQ(r.out.find("INFO: Stability indicator"), std::string::npos) << r.out;
    int status = st_good_value;
    const std::string words = capture_stdout([&] {
      vso_warn_ring_fit(r.judgement, static_cast<float>(row.scene.pixel), status);
    });
    EXPECT_EQ(status, st_good_value);
    for (const std::string& w : row.words)
      EXPECT_NE(words.find(w), std::string::npos) << w << "\n" << words;
    // A cause is named only where the residuals point to it.
    if (row.refine_wavelength) {
      EXPECT_EQ(words.find("wavelength"), std::string::npos) << words;
    }
  }
}

}  // namespace
