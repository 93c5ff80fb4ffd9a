// Fibre-diffraction positions against a hand-worked reflection, the special
// reflections, the detector rotation and the bounded lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "services/geometry_record.h"
#include "diffraction/simulation/fibre_prediction.h"
#include "plot/plot_settings.h"
#include "services/status.h"

namespace {

constexpr float deg = 3.1415925f / 180.0f;

struct Peak {
  bool valid = false;
  float x = -1, y = -1;
  int status = st_good_value;
};

// lambda 1 Angstrom, D 0.1 m, 100-micron pixels, beam centre (50, 60).
VsoGeometry fibre_geometry(float rotation = 0.0f) {
  VsoGeometry g;
  g.x_beam = 50.0f;
  g.y_beam = 60.0f;
  g.distance = 0.1f;
  g.wavelength = 1.0e-10f;
  g.detector_rotation = rotation;
  g.x_pixel_size = g.y_pixel_size = 1e-4f;
  return g;
}

// a* along X, b* along Y (both normal to the fibre axis), c* along the axis.
VsoFibreAxes fibre_axes(float a_star = 0.1f) {
  VsoFibreAxes a;
  a.length[0] = a_star;
  a.theta[0] = 90 * deg;
  a.phi[0] = 0.0f;
  a.length[1] = 0.1f;
  a.theta[1] = 90 * deg;
  a.phi[1] = 90 * deg;
  a.length[2] = 0.05f;
  a.theta[2] = 0.0f;
  a.phi[2] = 0.0f;
  return a;
}

Peak peak(int h, int k, int l, bool opposite, float rotation = 0.0f, float a_star = 0.1f) {
  Peak p;
  vso_peakxy(fibre_geometry(rotation), fibre_axes(a_star), h, k, l, opposite, p.valid, p.x, p.y,
             p.status);
  return p;
}

TEST(FibrePrediction, Positions) {
  struct Case {
    const char* name;
    Peak got;
    bool valid;
    float x, y;
  };
  // (1, 0, 1): zeta = 0.05, xi = 0.1, q = 0.9975, c = (q - xi^2 + 1) / 2;
  // v = D zeta / c above the centre, w = D sqrt(q - c^2) / c to the right.
  const Case cases[] = {
      {"(1,0,0) first side, 100.377 pixels right", peak(1, 0, 0, false), true, 150.377f, 60.0f},
      {"(1,0,0) opposite side, 100.377 pixels left", peak(1, 0, 0, true), true, -50.377f, 60.0f},
      {"origin at the beam centre", peak(0, 0, 0, false), true, 50.0f, 60.0f},
      {"(0,0,1) on the fibre axis never reaches the sphere", peak(0, 0, 1, false), false, -1, -1},
      {"(1,0,1) above and right of the centre", peak(1, 0, 1, false), true,
       float(50.0 + 0.1 * std::sqrt(0.9975 - std::pow((0.9975 - 0.01 + 1) / 2, 2)) /
                        ((0.9975 - 0.01 + 1) / 2) / 1e-4),
       float(60.0 + 0.1 * 0.05 / ((0.9975 - 0.01 + 1) / 2) / 1e-4)},
      {"detector turned 90 degrees: the fibre axis along X", peak(1, 0, 1, false, 90 * deg), true,
       float(50.0 + 0.1 * 0.05 / ((0.9975 - 0.01 + 1) / 2) / 1e-4),
       float(60.0 - 0.1 * std::sqrt(0.9975 - std::pow((0.9975 - 0.01 + 1) / 2, 2)) /
                        ((0.9975 - 0.01 + 1) / 2) / 1e-4)},
      {"a reflection scattered backwards is refused", peak(1, 0, 0, false, 0.0f, 1.9f), false, -1,
       -1},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(k.got.status, st_good_value) << k.name;
    EXPECT_EQ(k.got.valid, k.valid) << k.name;
    if (!k.valid) continue;
    EXPECT_NEAR(k.got.x, k.x, 2e-3f) << k.name;
    EXPECT_NEAR(k.got.y, k.y, 2e-3f) << k.name;
  }
}

TEST(FibrePrediction, ListsOfTheDrawnRange) {
  int status = st_good_value;
  gs_set_dddr(0.0f, 0.0f, 200.0f, 200.0f, status);
  ASSERT_EQ(status, st_good_value);
  struct Case {
    const char* name;
    int h0, h1, k0, k1, l0, l1, max_points;
    int points, equator;
  };
  const Case cases[] = {
      // (0,0,0) twice in both lists; (1,0,0) first side only (the opposite
      // lies at x = -50.377, outside), so does (1,0,1) off the equator;
      // (0,0,1) never.
      {"origin and its neighbours", 0, 1, 0, 0, 0, 1, 8, 4, 3},
      {"empty h range", 1, 0, 0, 0, 0, 1, 8, 0, 0},
      {"empty l range", 0, 1, 0, 0, 1, 0, 8, 0, 0},
      {"lists stop at their size", -1, 1, -1, 1, 0, 0, 2, 2, 2},
  };
  for (const Case& c : cases) {
    std::vector<float> x(2 * std::size_t(c.max_points), -9.0f), y(x);
    long long n = -1, e = -1;
    vso_diffraction(fibre_geometry(), fibre_axes(), c.h0, c.h1, c.k0, c.k1, c.l0, c.l1,
                    c.max_points, n, e, x.data(), y.data(), status);
    ASSERT_EQ(status, st_good_value) << c.name;
    EXPECT_EQ(n, c.points) << c.name;
    EXPECT_EQ(e, c.equator) << c.name;
    if (c.points > 0 && c.max_points == 8) {
      EXPECT_NEAR(x[0], 50.0f, 1e-4f) << c.name;
      EXPECT_NEAR(x[8], 50.0f, 1e-4f) << c.name;
    }
  }
}

}  // namespace
