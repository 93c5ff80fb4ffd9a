// Contour lines of known surfaces, checked through the lines the window is
// handed, and the contour plot's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/graphs.h"
#include "tests/plot/drawing_fixture.h"

namespace {

using Contours = Drawing;

// Pixel centres at 1, 2, 3, ...
std::vector<float> centres(int n) {
  std::vector<float> axis(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  return axis;
}

// A line of k points has k - 1 segments. Counting segments makes the tests independent of how the
// pieces of a contour are joined into lines.
int segments() {
  int n = 0;
  for (const KeptLine& l : kept_lines) n += static_cast<int>(l.x.size()) - 1;
  return n;
}

TEST_F(Contours, AConeGivesCirclesOfItsLevels) {
  // Height = distance from the centre (21, 21) of a 41 x 41 grid.
  constexpr int n = 41;
  std::vector<float> data(n * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      data[static_cast<std::size_t>((j - 1) * n + (i - 1))] =
          std::hypot(static_cast<float>(i - 21), static_cast<float>(j - 21));
  const std::vector<float> axis = centres(n);
  // The frame reaches half a pixel beyond the outermost centres, 1 and 41.
  frame(0.5f, 0.5f, 41.5f, 41.5f);
  for (float level : {5.0f, 10.0f, 15.5f}) {
    clear_kept();
    gs_2dcontlines(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, 200, &level, 1,
                   status);
    ASSERT_EQ(status, st_good_value);
    double length = 0;
    // The greatest distance of any point from the true circle. Crossings are interpolated linearly
    // while the surface is curved, so a small error is expected.
    float worst = 0;
    for (const KeptLine& l : kept_lines)
      for (std::size_t k = 0; k < l.x.size(); ++k) {
        const float r = std::hypot(l.x[k] - 21.0f, l.y[k] - 21.0f);
        worst = std::max(worst, std::fabs(r - level));
        // Lengths are added within a line only, so a jump from one line to the next does not
        // count.
        if (k > 0) length += std::hypot(l.x[k] - l.x[k - 1], l.y[k] - l.y[k - 1]);
      }
    EXPECT_LT(worst, 0.08f) << "level " << level;
    // The length shows that the circle is complete and drawn once: a gap or a doubled stretch
    // would put it off by more than one per cent.
    EXPECT_NEAR(length, 2.0 * M_PI * level, 0.01 * 2.0 * M_PI * level) << "level " << level;
    // Segments that continue one another go out as one line.
    EXPECT_LT(static_cast<int>(kept_lines.size()) * 4, segments()) << "level " << level;
  }
}

TEST_F(Contours, OneCellAroundItsCentre) {
  // 0, 1 in the first row and 2, 3 in the second: the centre is 1.5, and
  // the levels 1.35 and 1.65 pass on either side of it through three of the
  // four triangles each.
  const float data[4] = {0, 1, 2, 3};
  const float axis[2] = {1, 2};
  frame(0.5f, 0.5f, 2.5f, 2.5f);
  // For 1.35 the triangle over 2 and 3 is missed, as its corners 2, 3 and 1.5 all lie above the
  // level. For 1.65 it is the triangle over 0 and 1, whose corners all lie below.
  for (float level : {1.35f, 1.65f}) {
    clear_kept();
    gs_2dcontlines(2, 2, data, axis, axis, 1, 1, 2, 2, 200, &level, 1, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(segments(), 3) << level;
  }
  // Each crossing lies where the level is met along a corner-to-centre or
  // corner-to-corner side: points on the cell's lower edge are at x = 1 +
  // level for the edge from 0 to 1.
  clear_kept();
  const float level = 0.45f;
  gs_2dcontlines(2, 2, data, axis, axis, 1, 1, 2, 2, 200, &level, 1, status);
  // The crossing may be in any line and at either end of it, so all points are searched.
  bool on_edge = false;
  for (const KeptLine& l : kept_lines)
    for (std::size_t k = 0; k < l.x.size(); ++k)
      on_edge = on_edge || (std::fabs(l.y[k] - 1.0f) < 1e-6f && std::fabs(l.x[k] - 1.45f) < 1e-5f);
  EXPECT_TRUE(on_edge);
}

// A grid of 3 x 3 points has 12 different edges, but the count is 16 a level: the four inner edges
// are drawn once for each of the two cells they border. Equal levels are not merged either, so all
// ten are drawn.
TEST_F(Contours, AConstantRegionDrawsEveryCellEdgeAtEveryLevel) {
  const std::vector<float> data(9, 4.0f);
  const std::vector<float> axis = centres(3);
  frame(0.5f, 0.5f, 3.5f, 3.5f);
  std::vector<float> levels(10, 4.0f);
  gs_2dcontlines(3, 3, data.data(), axis.data(), axis.data(), 1, 1, 3, 3, 200, levels.data(), 10,
                 status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(segments(), 4 * 4 * 10) << "four cells, four edges each, ten levels";
}

// The surface is a plane rising from 0 to 30 along the diagonal, so its contours are straight
// lines across the grid.
TEST_F(Contours, PlotInTheImageFrameWithoutColourBar) {
  constexpr int n = 16;
  std::vector<float> data(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) data[static_cast<std::size_t>(j * n + i)] = static_cast<float>(i + j);
  const std::vector<float> axis = centres(n);
  gs_2dcontour(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "Contours", "X", "Y",
               "Z LABEL NOT DRAWN", status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_TRUE(kept_cells.empty()) << "no image cells and no colour bar";
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dddr(x1, y1, x2, y2, status);
  // The data range runs half a pixel beyond the first and last centres, 1 and 16, as it would for
  // an image.
  EXPECT_FLOAT_EQ(x1, 0.5f);
  EXPECT_FLOAT_EQ(x2, 16.5f);
  const std::vector<std::string> t = texts();
  EXPECT_NE(std::find(t.begin(), t.end(), "Contours"), t.end());
  EXPECT_EQ(std::find(t.begin(), t.end(), "Z LABEL NOT DRAWN"), t.end());
  EXPECT_GT(segments(), 10 * (n - 1));
}

TEST_F(Contours, Refusals) {
  const float data[6] = {0, 1, 2, 3, 4, 5};
  const float axis[3] = {1, 2, 3};
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, xstr, ystr, xend, yend, max_levels, levels, expected;
  };
  // A contour needs at least one cell, so the part of the data must be two pixels or more each
  // way. One row gives 140006 and one column 140005, a code also used for more levels than there
  // is room for.
  const Case cases[] = {
      {"one row high", 3, 2, 1, 1, 3, 1, 200, 1, 140006},
      {"one column wide", 3, 2, 2, 1, 2, 2, 200, 1, 140005},
      {"no level room", 3, 2, 1, 1, 3, 2, 0, 0, 140001},
      {"more levels than room", 3, 2, 1, 1, 3, 2, 1, 2, 140005},
  };
  for (const Case& c : cases) {
    status = st_good_value;
    clear_kept();
    const float levels[2] = {1.5f, 2.5f};
    gs_2dcontlines(c.xmaxdat, c.ymaxdat, data, axis, axis, c.xstr, c.ystr, c.xend, c.yend,
                   c.max_levels, levels, c.levels, status);
    EXPECT_EQ(status, c.expected) << c.name;
    // A refused call must not have drawn anything before it found the fault.
    EXPECT_TRUE(kept_lines.empty()) << c.name;
  }
  status = st_good_value;
  // The full plot refuses a single row with the same code, and before its frame is drawn.
  gs_2dcontour(3, 2, data, axis, axis, 1, 1, 3, 1, "", "", "", "", status);
  EXPECT_EQ(status, 140006);
  EXPECT_TRUE(kept_lines.empty());
  status = st_good_value;
  // With a count of 0 the levels are not read, so a null pointer is accepted here.
  gs_2dcontlines(3, 2, data, axis, axis, 1, 1, 3, 2, 200, nullptr, 0, status);
  EXPECT_EQ(status, st_good_value) << "no levels is no error";
}

}  // namespace
