#include "maths/cross_correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/status_helpers.h"

namespace {

std::vector<float> scrambled(int nx, int ny, unsigned seed) {
  std::vector<float> a(static_cast<std::size_t>(nx) * ny);
  unsigned v = seed;
  for (float& e : a) {
    v = v * 1664525u + 1013904223u;
    e = static_cast<float>((v >> 9) % 1000) / 100.0f;
  }
  return a;
}

// A template with its largest value at its centre element.
std::vector<float> peaked(int nx, int ny) {
  std::vector<float> t(nx * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      t[ma_index(nx, i, j)] = 1.0f / (1.0f + std::hypot(i - (nx / 2 + 1), j - (ny / 2 + 1)));
  return t;
}

TEST(TemplateSearch, FindsASingleBrightElement) {
  const int nx = 40, ny = 50;
  std::vector<float> data(nx * ny, 0.0f);
  data[ma_index(nx, 20, 30)] = 5.0f;
  const std::vector<float> t = peaked(5, 5);
  int bx = -1, by = -1, s = good_status();
  ma_centre(nx, ny, 1, 1, nx, ny, data.data(), 5, 5, 5, 5, t.data(), 15, 25, 25, 35, bx, by, s);
  EXPECT_EQ(bx, 20);
  EXPECT_EQ(by, 30);
}

// Every position of the search against a direct double sum; the first of
// equal sums wins. An even template takes columns xc - 2 .. xc + 1.
TEST(TemplateSearch, AgainstDirectSums) {
  const int nx = 24, ny = 20;
  const std::vector<float> data = scrambled(nx, ny, 3u);
  struct Case {
    int tnx, tny;
  };
  for (const Case c : {Case{4, 3}, Case{5, 5}, Case{1, 2}, Case{6, 6}}) {
    const int tdx = 8;
    const std::vector<float> t = scrambled(tdx, 7, 9u);
    const int xs = 3, ys = 2, xe = 22, ye = 19;
    double best = -1e300;
    int ex = 0, ey = 0;
    for (int yc = 0; yc <= 21; ++yc)
      for (int xc = 0; xc <= 25; ++xc) {
        double sum = 0;
        for (int j = 1; j <= c.tny; ++j)
          for (int i = 1; i <= c.tnx; ++i) {
            const int x = xc - c.tnx / 2 - 1 + i, y = yc - c.tny / 2 - 1 + j;
            if (x >= xs && x <= xe && y >= ys && y <= ye)
              sum += static_cast<double>(data[ma_index(nx, x, y)]) * t[ma_index(tdx, i, j)];
          }
        if (sum > best) best = sum, ex = xc, ey = yc;
      }
    int bx = -1, by = -1, s = good_status();
    ma_centre(nx, ny, xs, ys, xe, ye, data.data(), tdx, 7, c.tnx, c.tny, t.data(), 0, 0, 25, 21,
              bx, by, s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_EQ(bx, ex) << c.tnx << "x" << c.tny;
    EXPECT_EQ(by, ey) << c.tnx << "x" << c.tny;
  }
}

TEST(TemplateSearch, TiesEmptyRangeAndRefusals) {
  const std::vector<float> data(100, 0.0f), t = peaked(3, 3);
  int bx = -1, by = -1, s = good_status();
  // All sums 0: the first position of the scan (the search start).
  ma_centre(10, 10, 1, 1, 10, 10, data.data(), 3, 3, 3, 3, t.data(), 4, 6, 8, 9, bx, by, s);
  EXPECT_EQ(bx, 4);
  EXPECT_EQ(by, 6);
  bx = by = -1;
  ma_centre(10, 10, 1, 1, 10, 10, data.data(), 3, 3, 3, 3, t.data(), 5, 5, 4, 9, bx, by, s);
  EXPECT_EQ(bx, -1);
  EXPECT_EQ(s, st_good_value);
  ma_centre(10, 10, 1, 1, 10, 10, data.data(), 3, 3, 4, 3, t.data(), 1, 1, 2, 2, bx, by, s);
  EXPECT_EQ(s, 20005);
  s = good_status();
  ma_centre(10, 10, 1, 0, 10, 10, data.data(), 3, 3, 3, 3, t.data(), 1, 1, 2, 2, bx, by, s);
  EXPECT_EQ(s, 20006);
  EXPECT_EQ(bx, -1);
}

// A smooth bump of data; the template is the same bump sampled finely.
struct Bump {
  int n = 30;
  std::vector<float> data;
  Bump(float x0, float y0) : data(n * n) {
    for (int y = 1; y <= n; ++y)
      for (int x = 1; x <= n; ++x)
        data[ma_index(n, x, y)] =
            std::exp(-0.1f * ((x - x0) * (x - x0) + (y - y0) * (y - y0)));
  }
};

TEST(TemplateClimb, WholeElementsClimbToThePeak) {
  const Bump b(14.0f, 17.0f);
  const std::vector<float> t = peaked(5, 5);
  int x = 9, y = 12, s = good_status();
  bool found = false;
  float best = 0;
  ma_bestcentre(b.n, b.n, 1, 1, b.n, b.n, b.data.data(), 5, 5, 5, 5, 1, 1, t.data(), 10, 10, x,
                y, found, best, s);
  EXPECT_TRUE(found);
  EXPECT_EQ(x, 14);
  EXPECT_EQ(y, 17);
  // Started on the maximum, it stops at once with the sum there.
  float again = 0;
  ma_bestcentre(b.n, b.n, 1, 1, b.n, b.n, b.data.data(), 5, 5, 5, 5, 1, 1, t.data(), 10, 10, x,
                y, found, again, s);
  EXPECT_TRUE(found);
  EXPECT_EQ(again, best);
  EXPECT_EQ(x, 14);
}

TEST(TemplateClimb, LeavingTheAllowedDistance) {
  const Bump b(20.0f, 20.0f);
  const std::vector<float> t = peaked(3, 3);
  int x = 10, y = 10, s = good_status();
  bool found = true;
  float best = 0;
  ma_bestcentre(b.n, b.n, 1, 1, b.n, b.n, b.data.data(), 3, 3, 3, 3, 1, 1, t.data(), 3, 3, x, y,
                found, best, s);
  EXPECT_FALSE(found);
  EXPECT_EQ(x, 14);  // one step beyond the distance of 3
  EXPECT_EQ(y, 14);
}

TEST(TemplateClimb, AfterAStepAlongXOnlyTheDiagonalIsTried) {
  // The measure rises to the right along row 10 only: the climb steps once
  // to the right, then tries only (+1, +1) and stops, although the element
  // straight to the right is better.
  const int n = 20;
  std::vector<float> data(n * n, 0.0f);
  for (int x = 1; x <= n; ++x) data[ma_index(n, x, 10)] = static_cast<float>(x);
  const std::vector<float> t = {1.0f};
  int x = 5, y = 10, s = good_status();
  bool found = false;
  float best = 0;
  ma_bestcentre(n, n, 1, 1, n, n, data.data(), 1, 1, 1, 1, 1, 1, t.data(), 10, 10, x, y, found,
                best, s);
  EXPECT_TRUE(found);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(best, 6.0f);
}

TEST(TemplateClimb, FineGridSamplesTheDataElement) {
  // Factor 2: fine positions 2p - 1 and 2p lie in data element p. A 1 x 1
  // template at fine position 7 samples element 4.
  const int n = 8;
  std::vector<float> data(n * n, 0.0f);
  data[ma_index(n, 4, 4)] = 1.0f;
  const std::vector<float> t = {3.0f};
  int x = 7, y = 7, s = good_status();
  bool found = false;
  float best = 0;
  ma_bestcentre(n, n, 1, 1, n, n, data.data(), 1, 1, 1, 1, 2, 2, t.data(), 4, 4, x, y, found,
                best, s);
  EXPECT_TRUE(found);
  EXPECT_EQ(best, 3.0f);
  EXPECT_EQ(x, 7);
}

TEST(TemplateClimb, Refusals) {
  const std::vector<float> data(16, 1.0f), t(4, 1.0f);
  struct Case {
    const char* name;
    int tnx, tny, ox, oy, code;
  };
  for (const Case& c : {Case{"template wider than its array", 3, 2, 1, 1, 20005},
                        Case{"template taller than its array", 2, 3, 1, 1, 20006},
                        Case{"X factor 0", 2, 2, 0, 1, 20017},
                        Case{"Y factor 0", 2, 2, 1, 0, 20018}}) {
    int x = 2, y = 2, s = good_status();
    bool found = false;
    float best = 5;
    ma_bestcentre(4, 4, 1, 1, 4, 4, data.data(), 2, 2, c.tnx, c.tny, c.ox, c.oy, t.data(), 1, 1, x,
                  y, found, best, s);
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(best, 5) << c.name;
  }
}

}  // namespace
