/*
 * Checks point-in-polygon routines whose result carries a sign: positive inside, negative outside,
 * 0 on the boundary, and ma_ga05_none above or below the polygon or after a failed set-up. The
 * Polygon helper runs ma_ga05a in its constructor to fill the work arrays, and its test method
 * hands those same arrays to ma_ga05b. The short form ma_ga05c receives only a point and works on
 * the polygon of the last call, so call order matters there. The final test covers an in-place
 * sort and a root search by bisection.
 */
#include "maths/polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

struct Polygon {
  std::vector<float> x, y, w;
  // Holds two entries per unit of lnd, so test passes half its size back as the limit.
  std::vector<std::int16_t> lw;
  int code = 0;
  Polygon(std::vector<std::pair<float, float>> points, int iw = 400, int lnd = 200)
      : w(static_cast<std::size_t>(iw)), lw(2 * static_cast<std::size_t>(lnd)) {
    for (auto [px, py] : points) {
      x.push_back(px);
      y.push_back(py);
    }
    code = ma_ga05a(n(), 1, w.data(), iw, lw.data(), lnd, x.data(), y.data(), nullptr, nullptr,
                    nullptr);
  }
  int n() const { return static_cast<int>(x.size()); }
  float test(float px, float py) const {
    // None of the numbers in the probe lists is 7, so a result that was never written shows up as
    // a mismatch.
    float r = 7.0f;
    ma_ga05b(px, py, r, n(), 1, w.data(), static_cast<int>(w.size()), lw.data(),
             static_cast<int>(lw.size() / 2), x.data(), y.data(), nullptr, nullptr, nullptr);
    return r;
  }
};

struct Probe {
  float px, py, result;
};

void expect_probes(const Polygon& p, const std::vector<Probe>& probes, const char* name) {
  ASSERT_EQ(p.code, 0) << name;
  for (const Probe& q : probes)
    EXPECT_FLOAT_EQ(p.test(q.px, q.py), q.result) << name << " at " << q.px << "," << q.py;
}

TEST(Polygon, SquareTriangleSawToothAndU) {
  // The size of a result is measured along x only: (5, 1) gives 5, the distance to either side,
  // although the bottom edge is 1 away.
  expect_probes(Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}),
                {{5, 5, 5}, {9, 5, 1}, {15, 5, -5}, {5, 1, 5}, {0, 5, 0}, {5, 0, 0},
                 {5, 15, ma_ga05_none}, {5, -1, ma_ga05_none}},
                "square");
  // At y = 5 the sides are at x = 2.5 and 7.5, hence 2.5. At y = 1 the left side is at 0.5, yet
  // (-1, 1) expects -1, the distance to the corner at x = 0.
  expect_probes(Polygon({{0, 0}, {10, 0}, {5, 10}, {0, 0}}), {{5, 5, 2.5f}, {-1, 1, -1}},
                "triangle");
  // The line y = 5 touches the tooth bottoms and passes the left side at a
  // vertex; y = 10 touches the tooth tips.
  expect_probes(Polygon({{0, 0}, {10, 0}, {10, 10}, {8, 5}, {6, 10}, {4, 5}, {2, 10}, {0, 5},
                         {0, 0}}),
                {{6, 5, 2}, {-1, 5, -1}, {5, 10, -1}, {6, 10, 0}}, "saw-tooth");
  expect_probes(Polygon({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10},
                         {0, 0}}),
                {{5, 5, -2}, {5, 10, -2}, {1, 10, 0}, {5, 3, 0}, {1, 3, 1}}, "U");
}

TEST(Polygon, PentagramCentreIsOutside) {
  std::vector<std::pair<float, float>> star;
  for (int k = 0; k <= 5; ++k) {
    // Steps of 144 degrees join every second point of a regular pentagon. Taking k % 5 makes the
    // sixth point equal the first bit for bit, so the polygon counts as closed.
    const double a = 1.5707963 + (k % 5) * 2 * 2 * 3.14159265358979 / 5;
    star.push_back({static_cast<float>(10 * std::cos(a)), static_cast<float>(10 * std::sin(a))});
  }
  const Polygon p(star);
  ASSERT_EQ(p.code, 0);
  EXPECT_LT(p.test(0, 0), 0.0f);       // central pentagon
  EXPECT_GT(p.test(0, 8.5f), 0.0f);    // the top point
  EXPECT_GT(p.test(-4.7f, -6.47f), 0.0f);  // lower left point
  EXPECT_LT(p.test(0, -7.0f), 0.0f);   // between the two lower points
}

TEST(Polygon, WorkArraysJustLargeEnough) {
  // The U has 10 split points (iw >= 40) and 6 band entries (lnd >= 7).
  const std::vector<std::pair<float, float>> u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3},
                                                  {3, 3}, {3, 10}, {0, 10}, {0, 0}};
  EXPECT_EQ(Polygon(u, 40, 7).code, 0);
  struct Case {
    const char* name;
    int iw, lnd, code;
    const char* reason;
  };
  const Case cases[] = {{"real array one short", 39, 7, 1, "iw IS TOO SMALL"},
                        {"integer array one short", 40, 6, 2, "lnd IS TOO SMALL"}};
  for (const Case& c : cases) {
    const Polygon* made = nullptr;
    const auto lines = capture_stdout_lines([&] { made = new Polygon(u, c.iw, c.lnd); });
    EXPECT_EQ(made->code, c.code) << c.name;
    // A failed set-up also leaves its code in the first integer entry, which travels with the
    // arrays into the later test call.
    EXPECT_EQ(made->lw[0], c.code) << c.name;
    ASSERT_EQ(lines.size(), 2u) << c.name;
    EXPECT_EQ(lines[0], std::string(32, ' ') + c.reason) << c.name;
    EXPECT_EQ(lines[1], " + ERROR RETURN FROM GA05 BECAUSE") << c.name;
    // A failed set-up never tests a point as inside.
    EXPECT_EQ(made->test(5, 1), ma_ga05_none) << c.name;
    delete made;
  }
}

TEST(Polygon, UnclosedPolygonIsRefused) {
  const Polygon* made = nullptr;
  const auto lines = capture_stdout_lines(
      [&] { made = new Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); });
  EXPECT_EQ(made->code, ma_ga05_open);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(32, ' ') + "THE DATA IS NOT PERIODIC");
  EXPECT_EQ(made->test(5, 5), ma_ga05_none);
  delete made;
}

TEST(Polygon, ShortFormTestsTheLastPolygon) {
  const Polygon square({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  float r = 0;
  ma_ga05c(3, 5, r);
  EXPECT_FLOAT_EQ(r, 3.0f);
  const Polygon triangle({{0, 0}, {10, 0}, {5, 10}, {0, 0}});
  ma_ga05c(5, 5, r);
  EXPECT_FLOAT_EQ(r, 2.5f);
  // The triangle would give 0.5 at (3, 5), so the 3 from the short form below proves that a test
  // call, too, changes the remembered polygon.
  EXPECT_FLOAT_EQ(square.test(3, 5), 3.0f);
  ma_ga05c(3, 5, r);  // the test above was the last call
  EXPECT_FLOAT_EQ(r, 3.0f);
}

TEST(Polygon, SortAndBisection) {
  std::vector<float> a = {3, 1, 2};
  kb01a(a.data(), 3);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
  std::vector<float> one = {4};
  kb01a(one.data(), 1);
  EXPECT_EQ(one[0], 4.0f);

  auto f = [](const float& x) { return x * x - 2.0f; };
  int flag = 0;
  float x = -1.0f;
  nb01a(flag, 0.0f, 2.0f, f, x, 1e-6f, 100);
  EXPECT_EQ(flag, 2);
  EXPECT_NEAR(x, std::sqrt(2.0f), 1e-5);
  nb01a(flag, 2.0f, 0.0f, f, x, 1e-6f, 100);  // negative at the far end
  EXPECT_EQ(flag, 2);
  EXPECT_NEAR(x, std::sqrt(2.0f), 1e-5);
  x = -1.0f;
  // The function is 2 and 7 at the ends, so there is no sign change: flag 1, and x keeps its old
  // value.
  nb01a(flag, 2.0f, 3.0f, f, x, 1e-6f, 100);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(x, -1.0f);
  // Five halvings narrow the interval only to 2/32 = 0.0625, far from 1e-6. Flag 3 reports this,
  // and x is left on the side where f is not positive.
  nb01a(flag, 0.0f, 2.0f, f, x, 1e-6f, 5);
  EXPECT_EQ(flag, 3);
  EXPECT_LE(f(x), 0.0f);
}

}  // namespace
