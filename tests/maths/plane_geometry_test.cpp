/*
 * Checks the conversion between axis values and pixel coordinates, and the plane geometry of
 * lines, turns, angles and circles. Most geometry tests run a table of cases, each with its points
 * and the results expected. The routines return their results through reference arguments, which
 * are often preset to values no case expects, such as -7 or 42, so that an output left alone can
 * be told from one that was written. Conversions go through two small helpers that return the
 * coordinate, and the last test makes sure that a bad status on entry stops the routines from
 * writing.
 */
#include "maths/plane_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "services/status.h"
#include "tests/support/capture.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

float dc2pixc(const std::vector<float>& axis, float d) {
  // The result must lie between 0 and the number of axis values, so -99 shows up if nothing was
  // written.
  float p = -99.0f;
  int s = good();
  ma_dc2pixc(100, static_cast<int>(axis.size()), axis.data(), d, p, s);
  return p;
}

float pc2dc(const std::vector<float>& axis, float p) {
  float d = -99.0f;
  int s = good();
  ma_pc2dc(100, static_cast<int>(axis.size()), axis.data(), p, d, s);
  return d;
}

TEST(Coordinates, PixelCentreAxisIsTheIdentity) {
  const std::vector<float> centres = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
  // Steps of 0.125 are exact in binary, so the loop does reach 5.0, the outer edge of the last
  // pixel.
  for (float d = 0.0f; d <= 5.0f; d += 0.125f) EXPECT_FLOAT_EQ(dc2pixc(centres, d), d) << d;
  // Values beyond the axis are held at the outer edges, 0 and N.
  EXPECT_EQ(dc2pixc(centres, -3.0f), 0.0f);
  EXPECT_EQ(dc2pixc(centres, 7.0f), 5.0f);
}

TEST(Coordinates, AxisValuesMapOntoCentres) {
  // Uneven spacing: each value gives exactly k - 0.5, the outer edges 0 and N.
  const std::vector<float> axis = {10.0f, 12.0f, 20.0f, 21.0f, 40.0f};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(dc2pixc(axis, axis[k - 1]), k - 0.5f) << k;
  EXPECT_EQ(dc2pixc(axis, 9.0f), 0.0f);         // lo = 10 - 0.5 * 2
  EXPECT_EQ(dc2pixc(axis, 49.5f), 5.0f);        // hi = 40 + 0.5 * 19
  // The values 12 and 20 belong to the centres 1.5 and 2.5, so halfway between them is 2.0.
  EXPECT_FLOAT_EQ(dc2pixc(axis, 16.0f), 2.0f);  // midway between 12 and 20
  EXPECT_FLOAT_EQ(dc2pixc(axis, 9.5f), 0.25f);  // half of the outer half pixel
  // From 40 to the outer edge at 49.5 is half a pixel: (44.75 - 40) / 9.5 = 0.5 of it, so 4.5 +
  // 0.25.
  EXPECT_FLOAT_EQ(dc2pixc(axis, 44.75f), 4.75f);
}

TEST(Coordinates, OneAxisValue) {
  const std::vector<float> axis = {7.0f};
  EXPECT_FLOAT_EQ(dc2pixc(axis, 7.2f), 0.7f);
  EXPECT_NEAR(dc2pixc(axis, 6.8f), 0.3f, 1e-6);
  EXPECT_EQ(dc2pixc(axis, 6.0f), 0.0f);
  EXPECT_EQ(dc2pixc(axis, 8.0f), 1.0f);
}

TEST(Coordinates, PixelToData) {
  const std::vector<float> axis = {10.0f, 12.0f, 20.0f, 21.0f, 40.0f};
  // This direction stops at the first and last axis values, not at the outer edges: 0.2 gives 10,
  // although dc2pixc maps 9.5 to 0.25.
  EXPECT_EQ(pc2dc(axis, 0.2f), 10.0f);
  EXPECT_EQ(pc2dc(axis, 4.5f), 40.0f);
  EXPECT_EQ(pc2dc(axis, 8.0f), 40.0f);
  // 3.0e9 is beyond the range of a 32-bit int, so the limits must be applied before the coordinate
  // is turned into an index.
  EXPECT_EQ(pc2dc(axis, 3.0e9f), 40.0f);
  EXPECT_EQ(pc2dc(axis, -3.0e9f), 10.0f);
  EXPECT_EQ(pc2dc(axis, 2.0f), 16.0f);  // a pixel edge: the mean of its neighbours
  EXPECT_EQ(pc2dc(axis, 1.5f), 12.0f);
  // Inverse of dc2pixc between the first and last centres.
  for (float p = 0.5f; p <= 4.5f; p += 0.25f) EXPECT_FLOAT_EQ(dc2pixc(axis, pc2dc(axis, p)), p);
}

TEST(Geometry, Slope) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    int flag;
    float slope, intercept;
  };
  // The flag is 1 for a line and 0 for two equal points. A vertical line has a slope of 1.7e38
  // with the sign of its direction, and the intercept then holds its X position. The ordinary case
  // is (7 - 3) / (3 - 1) = 2 with the intercept 3 - 2 * 1 = 1.
  const Case cases[] = {
      {"ordinary", 1, 3, 3, 7, 1, 2.0f, 1.0f},
      {"vertical upwards", 2, 1, 2, 5, 1, 1.7e38f, 2.0f},
      {"vertical downwards", 2, 5, 2, 1, 1, -1.7e38f, 2.0f},
      {"no line", 2, 1, 2, 1, 0, 1.7e38f, 1.7e38f},
  };
  for (const Case& c : cases) {
    int flag = -5;
    float slope = 0, intercept = 0;
    int s = good();
    ma_slope(c.x1, c.y1, c.x2, c.y2, flag, slope, intercept, s);
    EXPECT_EQ(flag, c.flag) << c.name;
    EXPECT_EQ(slope, c.slope) << c.name;
    EXPECT_EQ(intercept, c.intercept) << c.name;
  }
}

TEST(Geometry, Intersect) {
  struct Case {
    const char* name;
    float p[8];
    int result;
    float x, y;
  };
  // The result is 0 for a crossing, 1 for the same line, 2 for parallel lines and -1 if a line has
  // no direction. Slopes or vertical positions 0.00005 apart count as equal. Without a crossing x
  // and y keep their -7. With the first line vertical at X = 3, the second, y = x + 1, gives Y =
  // 4.
  const Case cases[] = {
      {"crossing", {0, 0, 2, 2, 0, 2, 2, 0}, 0, 1, 1},
      {"first vertical", {3, 0, 3, 1, 0, 1, 1, 2}, 0, 3, 4},
      {"second vertical", {0, 1, 1, 2, 3, 0, 3, 1}, 0, 3, 4},
      {"both vertical, same", {3, 0, 3, 1, 3.00005f, 5, 3.00005f, 6}, 1, -7, -7},
      {"both vertical, parallel", {3, 0, 3, 1, 4, 5, 4, 6}, 2, -7, -7},
      {"slopes 0.00005 apart, same", {0, 0, 1, 1, 0, 0, 1, 1.00005f}, 1, -7, -7},
      {"slopes 0.00005 apart, parallel", {0, 0, 1, 1, 0, 1, 1, 2.00005f}, 2, -7, -7},
      {"undefined line", {0, 0, 0, 0, 0, 1, 1, 2}, -1, -7, -7},
  };
  for (const Case& c : cases) {
    int result = -5;
    float x = -7, y = -7;
    int s = good();
    ma_intersect(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], c.p[6], c.p[7], result, x, y, s);
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_FLOAT_EQ(x, c.x) << c.name;
    EXPECT_FLOAT_EQ(y, c.y) << c.name;
  }
}

TEST(Geometry, FootAndReflection) {
  float x = 0, y = 0;
  int s = good();
  ma_perintersect(0, 0, 10, 0, 3, 4, x, y, s);
  EXPECT_FLOAT_EQ(x, 3.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  // The image lies as far beyond the foot as the point lies before it: twice (3, 0) less (3, 4) is
  // (3, -4).
  ma_reflect(0, 0, 10, 0, 3, 4, x, y, s);
  EXPECT_FLOAT_EQ(x, 3.0f);
  EXPECT_FLOAT_EQ(y, -4.0f);
  // Mirror in y = x swaps the coordinates.
  ma_reflect(1, 1, 5, 5, 2, 7, x, y, s);
  EXPECT_NEAR(x, 7.0f, 1e-5);
  EXPECT_NEAR(y, 2.0f, 1e-5);
  EXPECT_EQ(s, st_good_value);

  // Two equal points define no line. The foot routine then prints one line and keeps the status
  // good, while the reflection sets 20021; neither touches x and y.
  x = y = -1;
  auto lines = capture_stdout_lines([&] { ma_perintersect(2, 2, 2, 2, 3, 4, x, y, s); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "PANIC: This should not be possible");
  EXPECT_EQ(s, st_good_value);
  EXPECT_EQ(x, -1);
  ma_reflect(2, 2, 2, 2, 3, 4, x, y, s);
  EXPECT_EQ(s, 20021);
  EXPECT_EQ(x, -1);
}

TEST(Geometry, PointVectorSides) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2, xp, yp;
    int side;
  };
  // Looking from the first point to the second, -1 is left, 1 is right and 0 is on the line, so
  // exchanging the points changes the sign. A distance of 0.0000005 still counts as on the line,
  // and -999 means that the two points are equal.
  const Case cases[] = {
      {"left of a rightward line", 0, 0, 1, 0, 0.5f, 1, -1},
      {"right of a rightward line", 0, 0, 1, 0, 0.5f, -1, 1},
      {"on the line", 0, 0, 1, 0, 0.5f, 0.0000005f, 0},
      {"reversed: above is right", 1, 0, 0, 0, 0.5f, 1, 1},
      {"reversed: below is left", 1, 0, 0, 0, 0.5f, -1, -1},
      {"upward vertical, left", 2, 0, 2, 1, 1, 5, -1},
      {"upward vertical, right", 2, 0, 2, 1, 3, 5, 1},
      {"downward vertical, left", 2, 1, 2, 0, 3, 5, -1},
      {"on a vertical", 2, 1, 2, 0, 2, 5, 0},
      {"no line", 2, 1, 2, 1, 2, 5, -999},
  };
  for (const Case& c : cases) {
    int side = 42;
    int s = good();
    ma_pointvector(c.x1, c.y1, c.x2, c.y2, c.xp, c.yp, side, s);
    EXPECT_EQ(side, c.side) << c.name;
  }
}

TEST(Geometry, Clockwise) {
  struct Case {
    const char* name;
    float p[6];
    int state, direction;
  };
  // With Y upwards, -1 is a left turn, 1 a right turn, and 0 covers both going straight on and
  // turning straight back. In the third case the legs are (-1, -1) and (1, -1); their cross
  // product 1 + 1 = 2 is positive, hence left. A leg of length zero gives state 1 and leaves the
  // direction as it was.
  const Case cases[] = {
      {"left turn", {0, 0, 1, 0, 1, 1}, 0, -1},
      {"right turn", {0, 0, 1, 0, 1, -1}, 0, 1},
      {"left turn across the X axis", {0, 0, -1, -1, 0, -2}, 0, -1},
      {"straight on", {0, 0, 1, 1, 2, 2}, 0, 0},
      {"straight back", {0, 0, 2, 0, 1, 0}, 0, 0},
      {"leg of length zero", {0, 0, 0, 0, 1, 1}, 1, 42},
  };
  for (const Case& c : cases) {
    int state = -5, direction = 42;
    int s = good();
    ma_clockwise(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], state, direction, s);
    EXPECT_EQ(state, c.state) << c.name;
    EXPECT_EQ(direction, c.direction) << c.name;
  }
}

TEST(Geometry, AngleBetweenVectors) {
  int state = -1;
  float angle = -1;
  int s = good();
  ma_cal_angvectors(1, 0, 0, 2, state, angle, s);
  EXPECT_EQ(state, 0);
  EXPECT_FLOAT_EQ(angle, 1.5707963f);
  // For parallel vectors rounding can lift the cosine just above 1, where acos gives NaN. The
  // tolerance is wide because near 1 a tiny error in the cosine becomes a much larger one in the
  // angle.
  ma_cal_angvectors(1, 1, 3, 3, state, angle, s);
  EXPECT_EQ(state, 0);
  EXPECT_FALSE(std::isnan(angle)) << "parallel vectors";
  EXPECT_NEAR(angle, 0.0f, 1e-3);
  angle = -1;
  ma_cal_angvectors(0, 0, 1, 0, state, angle, s);
  EXPECT_EQ(state, 1);
  // State 1 marks the first vector as too short, state 2 the second. 1e-37 is not zero, but its
  // square is zero in single precision.
  ma_cal_angvectors(1, 0, 1e-37f, 0, state, angle, s);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(angle, -1);
}

// Circumcentre by the closed form, in double.
void circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& x,
                  double& y, double& r) {
  // This is four times the signed area of the triangle, so the three points must not lie on one
  // line. For (1, 0), (0, 1), (-1, 0) it is 4, the centre comes out as (0, 0) and the radius as 1.
  const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  x = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
  y = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
  r = std::hypot(ax - x, ay - y);
}

TEST(Geometry, CircleThroughThreePoints) {
  struct Case {
    const char* name;
    float p[6];
  };
  // The obtuse angle is placed at each point in turn, which puts the centre outside the triangle
  // on different sides. Vertical chords are included because their slope is infinite.
  const Case cases[] = {
      {"unit circle", {1, 0, 0, 1, -1, 0}},
      {"right angle at P1", {0, 0, 2, 0, 0, 2}},
      {"right angle at P3", {2, 0, 0, 2, 0, 0}},
      {"obtuse at P3", {0, 0, 10, 0, 5, 1}},
      {"obtuse at P1", {5, 1, 0, 0, 10, 0}},
      {"obtuse at P2", {0, 0, 5, -1, 10, 0}},
      {"obtuse, clockwise order", {10, 0, 0, 0, 5, 1}},
      {"acute, clockwise", {0, 1, 1, 0, -1, 0}},
      {"vertical chord", {0, 0, 0, 4, -1, 2}},
      {"vertical chord downwards", {0, 4, 0, 0, 3, 2}},
      {"detector ring", {1024.5f, 1500.25f, 1700, 980.5f, 300.75f, 1100}},
  };
  for (const Case& c : cases) {
    int state = -1;
    float x = 0, y = 0, r = 0;
    int s = good();
    ma_cal_circentre(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], state, x, y, r, s);
    double ex, ey, er;
    circumcentre(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], ex, ey, er);
    EXPECT_EQ(state, 0) << c.name;
    // The allowed error grows with the radius, as float coordinates lose absolute precision on
    // large circles: for the unit circle it is 2e-6 * 2 * 10 = 4e-5.
    const double tol = 2e-6 * (er + 1);
    EXPECT_NEAR(x, ex, tol * 10) << c.name;
    EXPECT_NEAR(y, ey, tol * 10) << c.name;
    EXPECT_NEAR(r, er, tol * 10) << c.name;
  }
}

TEST(Geometry, CircleFromDegeneratePoints) {
  struct Case {
    const char* name;
    float p[6];
    int state;
  };
  // State 1 means that two neighbouring points coincide, state 2 that three distinct points lie on
  // one line, such as (0, 0), (1, 3), (5, 15) on y = 3x. The centre and radius stay unwritten in
  // both.
  const Case cases[] = {
      {"third point midway", {0, 0, 2, 0, 1, 0}, 2},  {"third point beyond", {0, 0, 1, 0, 2, 0}, 2},
      {"collinear, slanted", {0, 0, 1, 3, 5, 15}, 2}, {"first two equal", {1, 1, 1, 1, 2, 0}, 1},
      {"last two equal", {0, 0, 1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    int state = -1;
    float x = -7, y = -7, r = -7;
    int s = good();
    ma_cal_circentre(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], state, x, y, r, s);
    EXPECT_EQ(state, c.state) << c.name;
    EXPECT_EQ(x, -7) << c.name;
    EXPECT_EQ(r, -7) << c.name;
  }
}

TEST(Geometry, LineCircle) {
  int n = -1;
  float x1 = 9, y1 = 9, x2 = 9, y2 = 9;
  int s = good();
  // The arguments are slope, intercept and radius, with the circle about the origin. Of two
  // crossings the one with the smaller X comes first here.
  ma_linecircle(0, 0, 2, n, x1, y1, x2, y2, s);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(x1, -2);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 2);
  EXPECT_EQ(y2, 0);
  // The second pair is preset again because a tangent, here y = 2 on radius 2, fills only the
  // first pair.
  x2 = y2 = 9;
  ma_linecircle(0, 2, 2, n, x1, y1, x2, y2, s);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 2);
  EXPECT_EQ(x2, 9) << "second pair unchanged";
  ma_linecircle(0, 3, 2, n, x1, y1, x2, y2, s);
  EXPECT_EQ(n, 0);
  // y = x through the unit circle.
  ma_linecircle(1, 0, 1, n, x1, y1, x2, y2, s);
  EXPECT_EQ(n, 2);
  EXPECT_FLOAT_EQ(x1, -std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(y2, std::sqrt(0.5f));
}

TEST(Geometry, BadStatusOnEntryWritesNothing) {
  int s = 20005;
  // One variable can stand in for several outputs because none of them may be written. With a good
  // status the first call would give 1.0, midway between the centres 0.5 and 1.5.
  float out = -3;
  int flag = -3;
  const float axis[2] = {1, 2};
  ma_dc2pixc(2, 2, axis, 1.5f, out, s);
  ma_pc2dc(2, 2, axis, 1.5f, out, s);
  ma_slope(0, 0, 1, 1, flag, out, out, s);
  ma_reflect(0, 0, 1, 0, 3, 3, out, out, s);
  ma_linecircle(0, 0, 1, flag, out, out, out, out, s);
  EXPECT_EQ(out, -3);
  EXPECT_EQ(flag, -3);
  EXPECT_EQ(s, 20005);
}

}  // namespace
