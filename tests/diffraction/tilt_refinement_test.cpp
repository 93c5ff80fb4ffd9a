// The clicks that start a tilt refinement, and TILT itself, called directly
// on a synthetic image with their answers read from a command stream in a
// child process: the search band from the limit click, the rings from the
// further clicks, and the distance of the solution chosen when it is
// refined with each of the two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diffraction/calibrant/ring_input.h"
#include "diffraction/calibrant/tilt_centre.h"
#include "diffraction/diffraction_kept.h"
#include "services/data_set.h"
#include "services/io_state.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/diffraction/ring_image.h"
#include "tests/support/piped_stdin.h"

namespace {

// The scene's image as the current data, for the life of the object.
struct SceneData {
  explicit SceneData(const RingScene& scene)
      : values(scene.values()), axis(static_cast<std::size_t>(scene.size)),
        mask(new bool[static_cast<std::size_t>(scene.size) * scene.size]()) {
    for (int i = 0; i < scene.size; ++i) axis[i] = i + 0.5f;
    set.data = values.data();
    set.x_axis = axis.data();
    set.y_axis = axis.data();
    set.mask = mask.get();
    set.xmaxdat = set.ymaxdat = set.xnumdat = set.ynumdat = scene.size;
    set.xendelm = set.yendelm = scene.size;
    set.defined = true;
    set.x_pixel_size = set.y_pixel_size = static_cast<float>(scene.pixel);
  }
  std::vector<float> values, axis;
  std::unique_ptr<bool[]> mask;
  VsoDataSet set;
};

// Answers come from the stream as from a macro.
void from_stream() {
  io_dbdb.inmacro = true;
  io_dbdb.stdin_commands = true;
}

std::string point(double x, double y) {
  std::ostringstream s;
  s.precision(8);
  s << "1\n" << x << "\n" << y << "\n";
  return s.str();
}

// The numbers printed after `tag` by the child.
std::vector<double> printed(const std::string& out, const std::string& tag) {
  std::vector<double> v;
  const std::size_t at = out.rfind("[" + tag + " ");
  if (at == std::string::npos) return v;
  std::istringstream s(out.substr(at + tag.size() + 2, out.find(']', at) - at - tag.size() - 2));
  for (double d; s >> d;) v.push_back(d);
  return v;
}

const RingScene scene;
constexpr double cx = 200.0, cy = 200.0;  // the start centre, pixels
constexpr double px = 1.0e-4;

// The first ring and its band: a centre-only method is followed by a click
// on the ring; the circle method fits the ring itself and only the limit is
// clicked (a ring click would take the limit's answer, and the limit would
// find the stream ended). w is |limit radius - ring radius|.
TEST(RingInput, SearchBandFromTheLimitClick) {
  struct Case {
    const char* name;
    std::string answers;
    double radius, width;  // pixels
  };
  std::ostringstream circle;
  circle << "CIRCLE COORDINATES\n4\n";
  for (int k = 0; k < 4; ++k)
    circle << cx + 50.0 * std::cos(k * 1.5707963) << "\n" << cy + 50.0 * std::sin(k * 1.5707963) << "\n";
  const Case cases[] = {
      {"limit on the ring", "NO CHANGE\n" + point(cx + 80, cy) + point(cx + 80, cy), 80, 0},
      {"limit 20 pixels inside", "NO CHANGE\n" + point(cx, cy + 80) + point(cx, cy + 60), 80, 20},
      {"limit 20 pixels outside", "NO CHANGE\n" + point(cx - 80, cy) + point(cx - 100, cy), 80, 20},
      {"circle method: no ring click", circle.str() + point(cx + 70, cy), 50, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.answers, [&] {
      SceneData d(scene);
      from_stream();
      int status = st_good_value, cancel = 7;
      float x = float(cx * px), y = float(cy * px), r1 = 0, r2 = 0, angle = 9, w = -1;
      vso_inp_ellipse(true, d.set, float(px), float(px), cancel, x, y, r1, r2, angle, w, status);
      std::printf("\n[ring %d %d %.7g %.7g %.7g %.7g %.7g %.7g]\n", status == st_good_value,
                  cancel, x / px, y / px, r1 / px, r2 / px, angle, w / px);
    });
    const std::vector<double> v = printed(out, "ring");
    ASSERT_EQ(v.size(), 8u) << out;
    EXPECT_EQ(v[0], 1) << out;
    EXPECT_EQ(v[1], 0);
    EXPECT_NEAR(v[2], cx, 1e-3);
    EXPECT_NEAR(v[3], cy, 1e-3);
    EXPECT_NEAR(v[4], c.radius, 1e-3);
    EXPECT_NEAR(v[5], c.radius, 1e-3);
    EXPECT_EQ(v[6], 0.0);
    EXPECT_NEAR(v[7], c.width, 1e-3);
    EXPECT_NE(out.find("INFO: The search distance either side of the powder rings (mm) = "),
              std::string::npos);
  }
}

// No point where the ring or the limit is asked: a cancel, nothing set.
TEST(RingInput, NoPointIsACancel) {
  const std::string cases[] = {"NO CHANGE\n0\n", "NO CHANGE\n" + point(cx + 80, cy) + "0\n"};
  for (const std::string& answers : cases) {
    const std::string out = with_piped_stdin(answers, [&] {
      SceneData d(scene);
      from_stream();
      int status = st_good_value, cancel = 0;
      float x = 0.02f, y = 0.02f, r1 = 1, r2 = 2, angle = 3, w = 4;
      vso_inp_ellipse(false, d.set, float(px), float(px), cancel, x, y, r1, r2, angle, w, status);
      std::printf("\n[ring %d %d %g %g %g %g]\n", status == st_good_value, cancel, r1, r2, angle, w);
    });
    EXPECT_EQ(printed(out, "ring"), (std::vector<double>{1, -1, 1, 2, 3, 4})) << out;
  }
}

TEST(RingInput, FurtherClicksGiveTheOtherRings) {
  struct Case {
    const char* name;
    int clicks;
  };
  for (const Case& c : {Case{"no further clicks", 0}, Case{"fourteen clicks", 14}}) {
    SCOPED_TRACE(c.name);
    std::ostringstream answers;
    answers << c.clicks << "\n";
    for (int k = 0; k < c.clicks; ++k) answers << cx + 90 + k << "\n" << cy << "\n";
    const std::string out = with_piped_stdin(answers.str(), [&] {
      SceneData d(scene);
      from_stream();
      int status = st_good_value, n = -1;
      float radii[15] = {};
      vso_inpradia(d.set, true, float(px), float(px), float(cx * px), float(cy * px),
                   float(80 * px), float(79 * px), 0.1f, float(8 * px), 15, n, radii, status);
      std::printf("\n[rings %d %d", status == st_good_value, n);
      for (int k = 0; k < 15; ++k) std::printf(" %.7g", radii[k] / px);
      std::printf("]\n");
    });
    const std::vector<double> v = printed(out, "rings");
    ASSERT_EQ(v.size(), 17u) << out;
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], c.clicks + 1);
    EXPECT_NEAR(v[2], 80.0, 1e-3);
    for (int k = 0; k < c.clicks; ++k) EXPECT_NEAR(v[3 + k], 90.0 + k, 1e-3) << k;
    EXPECT_NE(out.find("INFO: Radius of powder ring " + std::string(c.clicks ? "15" : " 1") +
                       " (X-pixels) = "),
              std::string::npos)
        << out;
  }
}

// With the distance refined, the distance returned is the chosen
// solution's: the one that with its own cone angle gives the first ring's
// radius.
TEST(TiltRefinement, DistanceOfTheChosenSolutionIsReturned) {
  RingScene two_rings;
  two_rings.two_thetas = {10.0 * RingScene::degree, 14.0 * RingScene::degree};
  two_rings.tilt = 8.0 * RingScene::degree;
  const double sx = 203.3, sy = 193.6;
  const double r2 = two_rings.radius(1);
  const std::string clicks = point(sx, sy + two_rings.radius(0)) +
                             point(sx, sy + two_rings.radius(0) + 10.0) + "1\n" +
                             std::to_string(sx) + "\n" + std::to_string(sy + r2) + "\n";
  const double ring_radius = two_rings.distance * std::tan(two_rings.two_thetas[0]);
  for (int choice = 1; choice <= 2; ++choice) {
    SCOPED_TRACE(choice);
    const std::string answers =
        "O.K.\nO.K.\nNO CHANGE\n" + clicks + std::to_string(choice) + "\n";
    const std::string out = with_piped_stdin(answers, [&] {
      // A forked child has none of the parent's pool threads.
      ScopedRowBlockThreads one(1);
      SceneData d(two_rings);
      from_stream();
      vso_diffraction_kept().tilt.refine_distance = true;
      int status = st_good_value;
      VsoGeometry g;
      g.distance = 0.07f;
      g.wavelength = 1.0e-10f;
      g.x_beam = float(sx);
      g.y_beam = float(sy);
      vso_tiltcentre(true, d.set, g, 1.0f, status);
      std::printf("\n[tilt %d %.9g]\n", status == st_good_value, g.distance);
    });
    const std::vector<double> v = printed(out, "tilt");
    ASSERT_EQ(v.size(), 2u) << out;
    EXPECT_EQ(v[0], 1);
    // The chosen solution's cone angle, as reported.
    const std::size_t at = out.rfind("INFO: SOLUTION " + std::to_string(choice));
    ASSERT_NE(at, std::string::npos) << out;
    const std::string label = "INFO: Cone  1 best fit 2 theta angle (degrees) = ";
    const std::size_t cone = out.find(label, at);
    ASSERT_NE(cone, std::string::npos) << out;
    const double two_theta = std::atof(out.c_str() + cone + label.size()) * RingScene::degree;
    EXPECT_NEAR(v[1] * std::tan(two_theta), ring_radius, 2e-5) << out;
  }
}

// A geometry the rings do not fix, or whose fit leaves them far from its
// rings, is refused in words and returns the start unchanged: one ring
// with the distance refined (a distance and a tilt can stand for a move of
// the centre), and on a 30 degree tilt the mirror start that ends far off,
// chosen.
TEST(TiltRefinement, AGeometryTheRingsDoNotFixOrFitIsNotReturned) {
  struct Case {
    const char* name;
    std::vector<double> two_thetas;  // degrees
    double tilt;                     // degrees
    bool refine_distance;
    int choice;
    const char* message;
  };
  const Case cases[] = {
      {"one ring, the distance refined", {10.0}, 8.0, true, 1,
       "WARNING: The rings found do not fix the beam centre"},
      {"the mirror start on a 30 degree tilt", {7.0, 10.0, 13.0}, 30.0, false, 2,
       "WARNING: The refined geometry misses ring 1 by up to"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingScene scene;
    scene.two_thetas.clear();
    for (const double t : c.two_thetas) scene.two_thetas.push_back(t * RingScene::degree);
    scene.tilt = c.tilt * RingScene::degree;
    const double sx = 203.3, sy = 193.6;
    std::string clicks = point(sx, sy + scene.radius(0)) + point(sx, sy + scene.radius(0) + 10.0);
    clicks += std::to_string(c.two_thetas.size() - 1) + "\n";
    for (std::size_t k = 1; k < c.two_thetas.size(); ++k)
      clicks += std::to_string(sx) + "\n" + std::to_string(sy + scene.radius(int(k))) + "\n";
    const std::string answers =
        "O.K.\nO.K.\nNO CHANGE\n" + clicks + std::to_string(c.choice) + "\n";
    const std::string out = with_piped_stdin(answers, [&] {
      ScopedRowBlockThreads one(1);
      SceneData d(scene);
      from_stream();
      vso_diffraction_kept().tilt.refine_distance = c.refine_distance;
      int status = st_good_value;
      VsoGeometry g;
      g.distance = 0.07f;
      g.wavelength = 1.0e-10f;
      g.x_beam = float(sx);
      g.y_beam = float(sy);
      g.tilt_rotation = 0.1f;
      g.tilt_angle = 0.02f;
      vso_tiltcentre(true, d.set, g, 1.0f, status);
      std::printf("\n[tilt %d %.9g %.9g %.9g %.9g %.9g]\n", status == st_good_value, g.distance,
                  g.x_beam, g.y_beam, g.tilt_rotation, g.tilt_angle);
    });
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("nothing is stored"), std::string::npos) << out;
    const std::vector<double> v = printed(out, "tilt");
    ASSERT_EQ(v.size(), 6u) << out;
    EXPECT_EQ(v[0], 1);
    EXPECT_NEAR(v[1], 0.07, 1e-9);
    EXPECT_NEAR(v[2], sx, 1e-4);
    EXPECT_NEAR(v[3], sy, 1e-4);
    EXPECT_NEAR(v[4], 0.1, 1e-7);
    EXPECT_NEAR(v[5], 0.02, 1e-7);
  }
}

}  // namespace
