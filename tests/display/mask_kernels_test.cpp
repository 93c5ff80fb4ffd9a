// The mask kernels against independent computations: the polygon fill
// against the band-structure point test of the maths library, the growth
// against a direct cycle-by-cycle version, the discs against lattice counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "display/mask_kernels.h"
#include "maths/polygon.h"

namespace {

struct Grid {
  int xmax, ymax;
  std::vector<char> cells;  // bytes of the mask (std::vector<bool> has none)
  Grid(int x, int y) : xmax(x), ymax(y), cells(static_cast<std::size_t>(x) * y, 0) {}
  bool* mask() { return reinterpret_cast<bool*>(cells.data()); }
  bool get(int i, int j) const { return cells[static_cast<std::size_t>(j - 1) * xmax + i - 1] != 0; }
  void set(int i, int j, bool v = true) {
    cells[static_cast<std::size_t>(j - 1) * xmax + i - 1] = v ? 1 : 0;
  }
  int count() const {
    int n = 0;
    for (char c : cells) n += c != 0;
    return n;
  }
};

std::vector<float> centres(int n) {
  std::vector<float> a(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = static_cast<float>(i) + 0.5f;
  return a;
}

TEST(MaskDisc, HoldsTheLatticePointsWithinTheRadiusClippedToTheData) {
  struct Case {
    const char* name;
    float radius;
    int xc, yc;
    int expect;
  };
  const Case cases[] = {
      {"diameter 5", 2.5f, 20, 20, 21},
      {"diameter 9", 4.55f, 20, 20, 69},
      {"diameter 15", 7.55f, 20, 20, 177},
      {"diameter 27", 13.55f, 20, 20, 577},
      {"corner element keeps the quarter inside", 2.5f, 1, 1, 8},
      {"edge element keeps the half inside", 2.5f, 1, 20, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(40, 40);
    vso_cal_maskdisc(g.xmax, 40, 40, c.xc, c.yc, c.radius, g.mask());
    EXPECT_EQ(g.count(), c.expect);
    EXPECT_TRUE(g.get(c.xc, c.yc));
  }
  // Only the defined data is masked, whatever the arrays hold beyond it.
  Grid g(40, 40);
  vso_cal_maskdisc(g.xmax, 10, 10, 10, 10, 2.5f, g.mask());
  EXPECT_EQ(g.count(), 8);
  EXPECT_FALSE(g.get(11, 10));
}

// The point test of the maths library, with work arrays sized for the
// polygon: element centres inside or on the boundary.
Grid polygon_by_point_test(int nx, int ny, const std::vector<float>& xv, const std::vector<float>& yv) {
  std::vector<float> x = xv, y = yv;
  x.push_back(xv[0]);
  y.push_back(yv[0]);
  const int n = static_cast<int>(x.size());
  const int iw = 4 * 8 * n * n;
  std::vector<float> w(static_cast<std::size_t>(iw));
  const int lnd = std::min(32767, 4 * n * n);
  std::vector<std::int16_t> lw(2 * static_cast<std::size_t>(lnd));
  EXPECT_EQ(ma_ga05a(n, 1, w.data(), iw, lw.data(), lnd, x.data(), y.data(), nullptr, nullptr,
                     nullptr),
            0);
  Grid g(nx, ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      float r = 0.0f;
      ma_ga05b(static_cast<float>(i) - 0.5f, static_cast<float>(j) - 0.5f, r, n, 1, w.data(), iw,
               lw.data(), lnd, x.data(), y.data(), nullptr, nullptr, nullptr);
      if (r >= 0.0f) g.set(i, j);
    }
  return g;
}

TEST(MaskPolygon, RowCrossingsAgreeWithThePointTest) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(-3.0f, 63.0f);
  struct Case {
    const char* name;
    std::vector<float> x, y;
  };
  std::vector<Case> cases = {
      {"triangle", {3.2f, 50.7f, 20.1f}, {4.1f, 10.3f, 44.9f}},
      {"concave arrow", {5.1f, 55.3f, 30.2f, 55.7f, 5.3f}, {5.2f, 5.4f, 30.1f, 55.6f, 50.2f}},
      {"self-crossing bow tie", {4.3f, 50.1f, 50.3f, 4.2f}, {4.4f, 50.2f, 4.1f, 50.3f}},
      {"vertices beyond the data", {-10.3f, 70.1f, 30.2f}, {-5.3f, 20.7f, 80.1f}},
  };
  // A star of 199 vertices, which the fixed work arrays once used for the
  // point test cannot hold.
  Case star{"star of 199 vertices", {}, {}};
  for (int k = 0; k < 199; ++k) {
    const double a = 2.0 * M_PI * k / 199.0, r = (k % 2 == 0) ? 29.3 : 11.7;
    star.x.push_back(static_cast<float>(30.1 + r * std::cos(a)));
    star.y.push_back(static_cast<float>(30.2 + r * std::sin(a)));
  }
  cases.push_back(star);
  {
    // The fixed work arrays of 800 reals and 200 integers cannot hold its
    // boundary: a fill through them would have masked nothing.
    std::vector<float> x = star.x, y = star.y, w(800);
    x.push_back(x[0]);
    y.push_back(y[0]);
    std::vector<std::int16_t> lw(200);
    EXPECT_NE(ma_ga05a(200, 1, w.data(), 800, lw.data(), 100, x.data(), y.data(), nullptr,
                       nullptr, nullptr),
              0);
  }
  Case scribble{"random 60 vertices", {}, {}};
  for (int k = 0; k < 60; ++k) {
    scribble.x.push_back(along(random));
    scribble.y.push_back(along(random));
  }
  cases.push_back(scribble);

  const std::vector<float> axis = centres(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Grid expect = polygon_by_point_test(60, 60, c.x, c.y);
    Grid got(60, 60);
    vso_cal_maskpolygon(60, 60, 60, axis.data(), axis.data(), static_cast<int>(c.x.size()),
                        c.x.data(), c.y.data(), true, got.mask());
    EXPECT_GT(expect.count(), 0);
    EXPECT_EQ(got.cells, expect.cells);
    // Un-masking the same polygon from a full mask leaves the complement.
    Grid cleared(60, 60);
    std::fill(cleared.cells.begin(), cleared.cells.end(), 1);
    vso_cal_maskpolygon(60, 60, 60, axis.data(), axis.data(), static_cast<int>(c.x.size()),
                        c.x.data(), c.y.data(), false, cleared.mask());
    EXPECT_EQ(cleared.count(), 3600 - expect.count());
  }
}

TEST(MaskPolygon, CentresOnTheEdgesAreInside) {
  const std::vector<float> axis = centres(20);
  struct Case {
    const char* name;
    std::vector<float> x, y;
    int expect;
  };
  const Case cases[] = {
      // Edges through the centres 2.5 .. 6.5 and 3.5 .. 5.5: 5 x 3.
      {"rectangle on centres", {2.5f, 6.5f, 6.5f, 2.5f}, {3.5f, 3.5f, 5.5f, 5.5f}, 15},
      {"rectangle clockwise", {2.5f, 2.5f, 6.5f, 6.5f}, {3.5f, 5.5f, 5.5f, 3.5f}, 15},
      {"two vertices off the centres enclose nothing", {2.2f, 8.1f}, {3.1f, 9.2f}, 0},
      {"two vertices along a row mark its centres", {2.5f, 6.5f}, {3.5f, 3.5f}, 5},
      // Right isosceles triangle on centres, legs of 4 pixels: 5+4+3+2+1.
      {"triangle on centres", {0.5f, 4.5f, 0.5f}, {0.5f, 0.5f, 4.5f}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid g(20, 20);
    vso_cal_maskpolygon(20, 20, 20, axis.data(), axis.data(), static_cast<int>(c.x.size()),
                        c.x.data(), c.y.data(), true, g.mask());
    EXPECT_EQ(g.count(), c.expect);
  }
  // The columns and rows beyond the region's end are left alone.
  Grid g(20, 20);
  const float x[] = {0.1f, 19.9f, 19.9f, 0.1f}, y[] = {0.1f, 0.1f, 19.9f, 19.9f};
  vso_cal_maskpolygon(20, 12, 9, axis.data(), axis.data(), 4, x, y, true, g.mask());
  EXPECT_EQ(g.count(), 12 * 9);
}

// Growth one cycle at a time, as the routine's header states it: neighbours
// read inside the defined data, the region computed from the old mask, then
// copied back.
void grow_directly(int xnum, int ynum, int xs, int ys, int xe, int ye, int cycles,
                   Grid& g) {
  for (int c = 0; c < cycles; ++c) {
    Grid old = g;
    for (int j = ys; j <= ye; ++j)
      for (int i = xs; i <= xe; ++i)
        if (old.get(i, j) || (i > 1 && old.get(i - 1, j)) || (i < xnum && old.get(i + 1, j)) ||
            (j > 1 && old.get(i, j - 1)) || (j < ynum && old.get(i, j + 1)))
          g.set(i, j);
  }
}

TEST(MaskGrow, DistanceTransformEqualsGrowingCycleByCycle) {
  struct Case {
    const char* name;
    int xnum, ynum, xs, ys, xe, ye, cycles;
    double density;
  };
  const Case cases[] = {
      {"whole data, one cycle", 37, 29, 1, 1, 37, 29, 1, 0.02},
      {"whole data, forty cycles", 37, 29, 1, 1, 37, 29, 40, 0.002},
      {"inner region: masks outside grow in", 37, 29, 6, 4, 30, 20, 3, 0.05},
      {"region touching the far edges", 37, 29, 10, 10, 37, 29, 7, 0.01},
      {"region beyond the defined data", 30, 25, 5, 5, 37, 29, 4, 0.02},
      {"one row", 37, 29, 1, 12, 37, 12, 5, 0.05},
      {"many cycles past the region's size", 37, 29, 3, 3, 9, 8, 40, 0.01},
      {"nothing masked", 37, 29, 1, 1, 37, 29, 10, 0.0},
  };
  std::mt19937 random(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid start(40, 32);
    std::bernoulli_distribution masked(c.density);
    for (char& cell : start.cells) cell = masked(random) ? 1 : 0;
    Grid expect = start, got = start;
    grow_directly(c.xnum, c.ynum, c.xs, c.ys, c.xe, c.ye, c.cycles, expect);
    vso_cal_maskgrow(40, 32, c.xnum, c.ynum, c.xs, c.ys, c.xe, c.ye, c.cycles, got.mask());
    EXPECT_EQ(got.cells, expect.cells);
  }
}

TEST(MaskGrow, SingleElementGrowsIntoDiamonds) {
  const int expect[] = {1, 5, 13, 25, 41};
  for (int cycles = 1; cycles <= 4; ++cycles) {
    Grid g(21, 21);
    g.set(11, 11);
    vso_cal_maskgrow(21, 21, 21, 21, 1, 1, 21, 21, cycles, g.mask());
    EXPECT_EQ(g.count(), expect[cycles]) << cycles;
  }
  // A masked element just outside the region masks its neighbour inside,
  // and is the only one outside.
  Grid g(21, 21);
  g.set(5, 11);
  vso_cal_maskgrow(21, 21, 21, 21, 6, 1, 21, 21, 2, g.mask());
  EXPECT_EQ(g.count(), 1 + 4);
  EXPECT_TRUE(g.get(6, 11));
  EXPECT_TRUE(g.get(7, 11));
  EXPECT_TRUE(g.get(6, 10));
  EXPECT_TRUE(g.get(6, 12));
  EXPECT_FALSE(g.get(4, 11));
}

}  // namespace
