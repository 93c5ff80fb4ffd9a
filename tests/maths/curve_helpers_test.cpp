#include "maths/curve_helpers.h"

#include <gtest/gtest.h>

#include "maths/region_check.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

TEST(CurveHelpers, ChordSlopes) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2, slope;
  };
  const Case cases[] = {{"vertical up", 0, 0, 0, 5, ma_big},
                        {"vertical down", 0, 5, 0, 0, -ma_big},
                        {"ordinary", 0, 0, 2, 1, 0.5f},
                        {"coincident points", 3, 4, 3, 4, 0.0f}};
  for (const Case& c : cases) EXPECT_EQ(ma_grad(c.x1, c.y1, c.x2, c.y2), c.slope) << c.name;
}

TEST(CurveHelpers, SlopeAtAPointFromItsNeighbours) {
  EXPECT_NEAR(ma_differ(0, 0, 1, 1, 2, 0), 0.0f, 1e-6);        // equal legs, turning back
  EXPECT_FLOAT_EQ(ma_differ(0, 0, 1, 2, 3, 6), 2.0f);          // on y = 2x
  EXPECT_FLOAT_EQ(ma_differ(0, 0, 0, 0, 3, 6), 2.0f);          // first leg empty
  EXPECT_FLOAT_EQ(ma_differ(0, 0, 1, 3, 1, 3), 3.0f);          // second leg empty
  EXPECT_EQ(ma_differ(1, 1, 1, 1, 1, 1), 0.0f);                // all three the same
}

TEST(CurveHelpers, CubicThroughTwoPointsAboutTheFirst) {
  int s = good();
  bool found = false;
  float a = 0, b = 0, c = 0, d = 0;
  ma_cubspline(1, 2, 0.5f, 3, -1, 2.0f, found, a, b, c, d, s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_TRUE(found);
  // y = 1.375 x^3 - 7.875 x^2 + 12.125 x - 3.625 about the origin is
  // 1.375 t^3 - 3.75 t^2 + 0.5 t + 2 with t = x - 1.
  EXPECT_FLOAT_EQ(a, 1.375f);
  EXPECT_FLOAT_EQ(b, -3.75f);
  EXPECT_FLOAT_EQ(c, 0.5f);
  EXPECT_FLOAT_EQ(d, 2.0f);
  for (float x : {1.0f, 1.5f, 2.0f, 3.0f}) {
    const double absolute = 1.375 * x * x * x - 7.875 * x * x + 12.125 * x - 3.625;
    EXPECT_NEAR(ma_cubic(a, b, c, d, x - 1.0f), absolute, 1e-5) << x;
  }
  EXPECT_FLOAT_EQ(ma_cubic(0, 0, 2, 1, 3), 7.0f);
}

TEST(CurveHelpers, CurvesFarFromTheOriginKeepTheirShape) {
  // Flat ends at y 2 and 3 one unit apart: the midpoint is 2.5 wherever it lies.
  for (float x : {0.0f, 100.0f, 300.0f, 1000.0f, 100000.0f}) {
    int s = good();
    bool found = false;
    float a = 0, b = 0, c = 0, d = 0;
    ma_cubspline(x, 2, 0, x + 1, 3, 0, found, a, b, c, d, s);
    ASSERT_TRUE(found) << x;
    EXPECT_NEAR(ma_cubic(a, b, c, d, 0.5f), 2.5f, 1e-6) << x;
    EXPECT_NEAR(ma_cubic(a, b, c, d, 1.0f), 3.0f, 1e-6) << x;
  }
}

TEST(CurveHelpers, EqualAbscissaeAreRefused) {
  int s = good();
  bool found = false;
  float a = 9, b = 9, c = 9, d = 9;
  ma_cubspline(2, 1, 0, 2, 5, 0, found, a, b, c, d, s);
  EXPECT_EQ(s, 20013);
  EXPECT_FALSE(found);
  EXPECT_EQ(a + b + c + d, 36.0f);
}

}  // namespace
