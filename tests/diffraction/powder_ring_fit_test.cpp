// The powder-ring fit on points traced from cones of known angles onto a
// tilted detector plane: the geometry and every ring angle come back, held
// quantities stay, and the error estimate counts 5 + N fitted quantities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/calibrant/powder_ring_fit.h"
#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_residuals.h"
#include "diffraction/calibrant/ring_search.h"
#include "services/status.h"
#include "tests/diffraction/cone_points.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

// Checks the fit and its model function against each other on one shared block of ring points.
// fill_rings traces points from known cones into that block, so it has to run before fit or
// residuals, which both read it. fit drives vso_fitpowder from a start geometry and hands back the
// refined values, while residuals evaluates vso_funpowder at a flat parameter list. The reported
// error is then checked against a sum built from those residuals.
constexpr double pi = 3.14159265358979323846;

const TrueGeometry truth{0.0512, 0.0498, 0.1, 0.0, 0.5, 0.05};
const double true_angles[3] = {0.12, 0.2, 0.27};

// The ring points the fits of a test are given.
VsoComRings& points() {
  // The block is allocated once and outlives the test, so its contents carry over until fill_rings
  // replaces the whole of it, counts included.
  static const auto block = std::make_unique<VsoComRings>();
  return *block;
}

// The ring points afresh: `per_ring` on each ring, with a uniform radial
// jitter of +-noise metres (deterministic).
void fill_rings(int rings, int per_ring, double noise = 0.0) {
  points() = VsoComRings{};
  std::uint32_t state = 7u;
  for (int r = 0; r < rings; ++r) {
    points().counts[r] = per_ring;
    for (int p = 0; p < per_ring; ++p) {
      // The unsigned product wraps modulo 2^32, so the fixed seed gives the same sequence on each
      // run. The upper 24 bits over 2^24 lie from 0 to just under 1, which puts jitter between
      // -noise and +noise.
      state = state * 1664525u + 1013904223u;
      const double jitter = noise * (2.0 * (state >> 8) / 16777216.0 - 1.0);
      // The offset of 0.3 steps keeps points off the axes: with 36 points the step is 10 degrees
      // and the first lies at 3 degrees.
      const double psi = 2.0 * pi * (p + 0.3) / per_ring;
      // Dividing by the distance turns a radial shift in metres into an angle: 3.0e-5 m at 0.1 m
      // is 3.0e-4 rad.
      cone_point(truth, true_angles[r] + jitter / truth.distance, psi, points().x[r][p],
                 points().y[r][p]);
      points().intensities[r][p] = 100.0f;
    }
  }
}

// Serves as the start handed to fit and as its result. The brace lists in the tests depend on this
// member order, with distance first, whereas the model function takes x and y before distance.
struct Fitted {
  float distance, x, y, rotation, tilt;
  float angles[3];
  float error;
};

Fitted fit(Fitted start, int rings, bool beam, bool distance, bool tilt, bool reject,
           int& status, std::string* out = nullptr) {
  VsoPowderFitControl control;
  control.reject_outliers = reject;
  control.refine_beam = beam;
  control.refine_distance = distance;
  control.refine_tilt = tilt;
  VsoRingCones cones;
  cones.x_beam = start.x;
  cones.y_beam = start.y;
  cones.distance = start.distance;
  cones.tilt_rotation = start.rotation;
  cones.tilt_angle = start.tilt;
  std::copy(start.angles, start.angles + rings, cones.two_thetas);
  // Starting from a copy matters when fewer than three rings are fitted: the angles past `rings`
  // are not read back and keep their start values.
  Fitted f = start;
  const std::string text = capture_stdout(
      [&] { vso_fitpowder(control, points(), rings, cones, f.error, status); });
  if (out) *out = text;
  f.x = cones.x_beam;
  f.y = cones.y_beam;
  f.distance = cones.distance;
  f.rotation = cones.tilt_rotation;
  f.tilt = cones.tilt_angle;
  std::copy(cones.two_thetas, cones.two_thetas + rings, f.angles);
  return f;
}

// The residuals of the model function at the given parameters.
std::vector<float> residuals(int rings, const std::vector<float>& p) {
  int n = 0;
  for (int r = 0; r < rings; ++r) n += points().counts[r];
  VsoRingFitData data{&points(), rings, false, 1.0f, nullptr};
  // The ones here and the termination of 7 have to be overwritten by the model function; leftovers
  // would fail the checks instead of passing for zero residuals.
  std::vector<float> model(static_cast<std::size_t>(n), 1.0f);
  int termination = 7, status = good_status();
  vso_funpowder(false, n, 1, nullptr, nullptr, 1, 1, n, 1, &data, nullptr, nullptr, nullptr,
                static_cast<int>(p.size()), p.data(), n, 1, false, termination, model.data(),
                status);
  EXPECT_EQ(termination, 0);
  return model;
}

// The order is x, y, distance, rotation, tilt and then one angle per ring, so ring r sits at index
// 5 + r and index 6 is the second ring, whose residuals fill places 36 to 71.
const std::vector<float> true_parameters = {float(truth.x0),       float(truth.y0),
                                            float(truth.distance), float(truth.rotation),
                                            float(truth.tilt),     float(true_angles[0]),
                                            float(true_angles[1]), float(true_angles[2])};

TEST(PowderRingFit, PointsOnTheConesHaveZeroResiduals) {
  fill_rings(3, 36);
  const std::vector<float> model = residuals(3, true_parameters);
  ASSERT_EQ(model.size(), 108u);
  for (std::size_t i = 0; i < model.size(); ++i) EXPECT_NEAR(model[i], 0.0f, 1e-8f) << i;
  // A ring angle changed by 1 mrad moves that ring's residuals by about
  // L d(tan 2 theta) (to within the tilt) and leaves the others.
  std::vector<float> off = true_parameters;
  off[6] += 0.001f;
  const std::vector<float> moved = residuals(3, off);
  // 0.1 * 0.001 / cos^2(0.2) is about 1.04e-4 m, negative because a larger ring angle lowers the
  // residual. The 5 % margin below covers the tilt, which this formula ignores.
  const double expected = -truth.distance * 0.001 / std::pow(std::cos(true_angles[1]), 2);
  for (int i = 0; i < 36; ++i) EXPECT_NEAR(moved[i], 0.0f, 1e-8f);
  for (int i = 36; i < 72; ++i) EXPECT_NEAR(moved[i], expected, 0.05 * std::fabs(expected)) << i;
  for (int i = 72; i < 108; ++i) EXPECT_NEAR(moved[i], 0.0f, 1e-8f);
}

TEST(PowderRingFit, StartNearbyReturnsTheGeometryAndTheRingAngles) {
  fill_rings(3, 36);
  int status = good_status();
  std::string out;
  const Fitted f = fit({0.1f, 0.0515f, 0.0495f, 0.4f, 0.04f, {0.119f, 0.201f, 0.268f}, 0.0f}, 3,
                       true, false, true, false, status, &out);
  ASSERT_EQ(status, st_good_value) << out;
  EXPECT_NEAR(f.x, truth.x0, 1e-7);
  EXPECT_NEAR(f.y, truth.y0, 1e-7);
  EXPECT_NEAR(f.rotation, truth.rotation, 1e-3);
  EXPECT_NEAR(f.tilt, truth.tilt, 1e-5);
  for (int r = 0; r < 3; ++r) EXPECT_NEAR(f.angles[r], true_angles[r], 1e-6) << r;
  EXPECT_EQ(f.distance, 0.1f);
  EXPECT_LT(f.error, 1e-8f);
  EXPECT_NE(out.find("INFO: Number of function calls = "), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Sum of squares = "), std::string::npos) << out;
}

TEST(PowderRingFit, HeldGeometryLetsOnlyTheRingAnglesMove) {
  fill_rings(3, 36);
  int status = good_status();
  // The held distance is 1 % too long and the centre 0.3 mm off in x and y, so the angles can only
  // come near the true ones; hence the margin of 0.01 rad below.
  const Fitted start{0.101f, 0.0515f, 0.0495f, 0.4f, 0.04f, {0.119f, 0.201f, 0.268f}, 0.0f};
  const Fitted f = fit(start, 3, false, false, false, false, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(f.distance, start.distance);
  EXPECT_EQ(f.x, start.x);
  EXPECT_EQ(f.y, start.y);
  EXPECT_EQ(f.rotation, start.rotation);
  EXPECT_EQ(f.tilt, start.tilt);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NE(f.angles[r], start.angles[r]) << r;
    EXPECT_NEAR(f.angles[r], true_angles[r], 0.01) << r;
  }
}

// The residuals S at the returned values are those of the model function:
// the error is sqrt(S / (n - 5 - N)); with n = 5 + N it is undetermined.
TEST(PowderRingFit, ErrorCountsFivePlusNFittedQuantities) {
  struct Case {
    const char* name;
    int rings, per_ring;
    bool undetermined;
  };
  // Points less 5 + N leave 108 - 8 = 100 and 7 - 6 = 1 for the first two cases, and 6 - 6 = 0 and
  // 7 - 7 = 0 for the others. A per_ring of 0 marks the case with uneven rings.
  const Case cases[] = {
      {"three rings of 36", 3, 36, false},
      {"one ring of 7", 1, 7, false},
      {"one ring of 6: n = 5 + N", 1, 6, true},
      {"two rings of 4 and 3: n = 5 + N", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.per_ring > 0) {
      fill_rings(c.rings, c.per_ring, 3.0e-5);
    } else {
      fill_rings(2, 4, 3.0e-5);
      points().counts[1] = 3;
    }
    int status = good_status();
    Fitted f = fit({float(truth.distance), float(truth.x0), float(truth.y0), float(truth.rotation),
                    float(truth.tilt), {float(true_angles[0]), float(true_angles[1]),
                                        float(true_angles[2])}, 0.0f},
                   c.rings, true, false, true, false, status);
    ASSERT_EQ(status, st_good_value);
    // A fit with nothing left over still succeeds; only its error takes the special value, and the
    // division below would be by zero.
    if (c.undetermined) {
      EXPECT_EQ(f.error, vso_undetermined_error);
      continue;
    }
    std::vector<float> p = {f.x, f.y, f.distance, f.rotation, f.tilt};
    for (int r = 0; r < c.rings; ++r) p.push_back(f.angles[r]);
    double sum = 0.0;
    for (const float v : residuals(c.rings, p)) sum += double(v) * v;
    const int n = c.rings * c.per_ring;
    ASSERT_GT(sum, 0.0);
    EXPECT_NEAR(f.error, std::sqrt(sum / (n - 5 - c.rings)), 1e-3 * f.error);
  }
}

// The rotation is brought into -pi..pi only with rejection asked for.
TEST(PowderRingFit, RotationWrappedOnlyWithRejection) {
  for (const bool reject : {false, true}) {
    SCOPED_TRACE(reject);
    fill_rings(3, 36, 1.0e-6);
    int status = good_status();
    // The start rotation of 4.0 lies beyond pi and is held, so a change can only come from the
    // wrapping: 4.0 - 6.283185 = -2.283185.
    const Fitted f = fit({0.1f, float(truth.x0), float(truth.y0), 4.0f, 0.0f,
                          {0.119f, 0.201f, 0.268f}, 0.0f},
                         3, false, false, false, reject, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_FLOAT_EQ(f.rotation, reject ? 4.0f - 6.283185f : 4.0f);
  }
}

TEST(PowderRingFit, RefusesBadCountsAndNoPoints) {
  fill_rings(3, 0);
  int status = good_status();
  std::string out;
  const Fitted f = fit({0.1f, 0.05f, 0.05f, 0.0f, 0.0f, {0.1f, 0.2f, 0.3f}, 0.0f}, 3, true, false,
                       true, false, status, &out);
  EXPECT_EQ(status, st_mod_vso + 9999);
  EXPECT_NE(out.find("ERROR: There are no coordinates to fit !"), std::string::npos) << out;
  EXPECT_EQ(f.x, 0.05f);
  fill_rings(3, 36);
  // The block is filled again before this loop, so the refusal stems from the ring count and not
  // from a lack of points.
  for (const int rings : {-1, vso_max_rings + 1}) {
    VsoRingCones cones;
    cones.x_beam = 0.05f;
    float error = 0.0f;
    status = good_status();
    vso_fitpowder(VsoPowderFitControl{}, points(), rings, cones, error, status);
    EXPECT_EQ(status, st_mod_vso + 9) << rings;
    EXPECT_EQ(cones.x_beam, 0.05f) << rings;
  }
}

}  // namespace
