// The pixel-value view, the 3-D view state and projection, the 3-D line
// view with its horizon and axes, and the shaded surface, seen through what
// the window is handed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/kernel_state.h"
#include "plot/graphs.h"
#include "plot/view_3d.h"
#include "tests/plot/drawing_fixture.h"
#include "tests/support/capture.h"

namespace {

using Views = Drawing;

// Gives the coordinates 1.0 to n, so that a column's coordinate equals its number counted from 1
// and a corner (i, j) can be projected directly.
std::vector<float> centres(int n) {
  std::vector<float> axis(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  return axis;
}

// Counts log lines by their beginning. A short entry therefore also takes in longer names:
// "raster" matches every call whose name starts that way.
int count(const std::string& entry) {
  return static_cast<int>(std::count_if(device_log.begin(), device_log.end(), [&](const std::string& l) {
    return l.rfind("10 " + entry, 0) == 0;
  }));
}

// ---- pixel values

TEST_F(Views, CellValuesAreWrittenOnlyForSmallRegions) {
  struct Case {
    const char* name;
    int nx, ny;
    std::size_t texts;
  };
  // 21 cells a side is still written, 21 x 21 = 441 texts. In the second case 22 columns suffice
  // to stop the writing, although 22 x 5 = 110 cells are far fewer than 441.
  const Case cases[] = {{"21 x 21", 21, 21, 441}, {"22 x 5", 22, 5, 0}, {"2 x 2", 2, 2, 4}};
  gs_com_maskpixels.write_values = true;
  for (const Case& c : cases) {
    std::vector<float> data(static_cast<std::size_t>(c.nx * c.ny), 1.0f);
    // One value differs from the rest, so the region has a range of its own to scale over.
    data[0] = 2.0f;
    frame(0, 0, 10, 5);
    gs_set_idr(0, 0, 10, 5, status);
    // Removes what the frame and the previous case left in the kept lists, as the counts below are
    // for this drawing alone.
    clear_kept();
    float lo = 0, hi = 0;
    gs_2dcellarray(c.nx, c.ny, data.data(), 1, 1, c.nx, c.ny, 0, lo, hi, status);
    ASSERT_EQ(status, st_good_value) << c.name;
    EXPECT_EQ(kept_texts.size(), c.texts) << c.name;
    // The image itself is drawn in every case, as a single cell array; the limit concerns the
    // texts.
    ASSERT_EQ(kept_cells.size(), 1u) << c.name;
  }
}

TEST_F(Views, CellSizeTextHeightAndColour) {
  // 10 x 5 values on a window of 10 by 5 make each cell one unit square. The eleventh text, index
  // 10, is then the first of the second row, at y = 1.5.
  std::vector<float> data(50, 2.0f);
  frame(0, 0, 10, 5);
  gs_set_idr(0, 0, 10, 5, status);
  gs_com_maskpixels.write_values = true;
  device_log.clear();
  float lo = 0, hi = 0;
  gs_2dcellarray(10, 5, data.data(), 1, 1, 10, 5, 0, lo, hi, status);
  ASSERT_EQ(status, st_good_value);
  // All 2.0 with linear scaling: drawn over 1.8..2.2, which comes back.
  EXPECT_FLOAT_EQ(lo, 1.8f);
  EXPECT_FLOAT_EQ(hi, 2.2f);
  ASSERT_EQ(kept_cells.size(), 1u);
  EXPECT_FLOAT_EQ(kept_cells[0].lower, 1.8f);
  // Cells of 1 x 1: the first value in the middle of the first cell.
  ASSERT_EQ(kept_texts.size(), 50u);
  EXPECT_FLOAT_EQ(kept_texts[0].x, 0.5f);
  EXPECT_FLOAT_EQ(kept_texts[0].y, 0.5f);
  EXPECT_FLOAT_EQ(kept_texts[1].x, 1.5f);
  EXPECT_FLOAT_EQ(kept_texts[10].y, 1.5f);
  // In the mask colour (RED, device index 103 here) whatever the cells.
  EXPECT_NE(std::find(device_log.begin(), device_log.end(), "10 textcolour 103"),
            device_log.end());
  float lo2 = 0, hi2 = 0;
  // Rows 1 to 1 hold no more than one row, which is refused.
  gs_2dcellarray(10, 5, data.data(), 1, 1, 10, 1, 0, lo2, hi2, status);
  EXPECT_EQ(status, 140006);
}

// ---- view state and projection

TEST_F(Views, ProjectionOfTheView) {
  gs_def_3dview(status);
  struct Case {
    const char* name;
    float rotation, x, y, z, px, py;
  };
  const Case cases[] = {
      {"default: x to the right", 0, 1, 0, 0, 1, 0},
      {"default: z upwards", 0, 0, 0, 1, 0, 1},
      {"a quarter turn brings +y to the right", float(M_PI / 2), 0, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // Turning by pi / 2 is what separates the last case from the first two: a step along y, not
    // along x, must now appear to the right.
    gs_set_3dview(0, 0, 0, c.rotation, 0, 10000, -1, -1, 1, 1, 1, status);
    float px = 0, py = 0;
    gs_3dproject(c.x, c.y, c.z, px, py);
    EXPECT_NEAR(px, c.px, 1e-4) << c.name;
    EXPECT_NEAR(py, c.py, 1e-4) << c.name;
  }
  // Eleven different values, so two words exchanged between setting and inquiring would show up.
  const float v[11] = {1, 2, 3, 0.4f, 0.5f, 600, -7, -8, 9, 10, 11};
  gs_set_3dview(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], status);
  float w[11];
  gs_inq_3dview(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], status);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(w[k], v[k]) << "word " << k + 1;
  // A point behind the eye is held in front of it, not divided by zero.
  gs_set_3dview(0, 0, 0, 0, 0, 10, -1, -1, 1, 1, 1, status);
  float px = 0, py = 0;
  gs_3dproject(1, -10, 0, px, py);
  EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
}

TEST_F(Views, ProjectedPrimitiveCounts) {
  gs_def_3dview(status);
  frame(-1, -1, 1, 1);
  // One element more than the largest line allowed, so the refused count of 201 still has real
  // storage behind it.
  std::vector<float> x(201, 0.1f), y(201, 0.0f), z(201, 0.2f);
  gs_3polyline(200, x.data(), y.data(), z.data(), status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(kept_lines.size(), 1u);
  gs_3polyline(201, x.data(), y.data(), z.data(), status);
  EXPECT_EQ(status, 140009);
  status = st_good_value;
  // Empties the log, so that the fill count of 0 refers to the refused call.
  device_log.clear();
  gs_3fillarea(21, x.data(), y.data(), z.data(), status);
  EXPECT_EQ(status, 140009);
  EXPECT_EQ(count("fillarea"), 0);
  status = st_good_value;
  // Too few points is reported with another code than too many: 140017 here against 140009 for 21
  // points.
  gs_3fillarea(1, x.data(), y.data(), z.data(), status);
  EXPECT_EQ(status, 140017);
}

// ---- 3-D line view

TEST_F(Views, HorizonHidesWhatLiesBelowTheRowsInFront) {
  struct Case {
    const char* name;
    float front, back;
    std::size_t lines;
    std::size_t back_points;  // points of the back row's line, 0 when hidden
  };
  // Rows further back are drawn higher and further to the right. With the offsets worked out in
  // the next test, the first case has its front row at 10 + 1.25 = 11.25 and its back row at 0 +
  // 3.75 = 3.75, hidden except for the piece that sticks out on the right. In the second case the
  // back row is at 13.75, above the front row at 1.25, and keeps its six points.
  const Case cases[] = {
      {"back row below the front: shown only beyond its end", 10, 0, 2, 2},
      {"back row above the front: drawn whole", 0, 10, 2, 6},
  };
  for (const Case& c : cases) {
    // Two rows of six values; the first six belong to the row in front.
    std::vector<float> data(12);
    for (int i = 0; i < 6; ++i) {
      data[static_cast<std::size_t>(i)] = c.front;
      data[static_cast<std::size_t>(6 + i)] = c.back;
    }
    frame(0, 0, 10, 20);
    clear_kept();
    // Each horizon array must have twice as many elements as the limit passed to the call, here 2
    // x 100 for 100 points.
    std::vector<float> hx(2 * 100), hy(2 * 100);
    gs_3dhidelines(6, 2, data.data(), 1, 1, 6, 2, 0, 10, 2, 100, hx.data(), hy.data(), status);
    ASSERT_EQ(status, st_good_value) << c.name;
    ASSERT_EQ(kept_lines.size(), c.lines) << c.name;
    EXPECT_EQ(kept_lines[0].x.size(), 6u) << c.name << ": the front row whole";
    if (c.back_points > 0) {
      EXPECT_EQ(kept_lines[1].x.size(), c.back_points) << c.name;
    }
  }
}

TEST_F(Views, HorizonCutsABackRowWhereItCrossesTheFront) {
  // Front row flat at 5; back row rising from 0 to 10: it shows from where
  // it climbs over the front row's outline.
  std::vector<float> data(12);
  // The back row gets the values 0, 2, 4 to 10, while the front row stays at 5.
  for (int i = 0; i < 6; ++i) {
    data[static_cast<std::size_t>(i)] = 5;
    data[static_cast<std::size_t>(6 + i)] = 2.0f * static_cast<float>(i);
  }
  frame(0, 0, 10, 20);
  std::vector<float> hx(200), hy(200);
  gs_3dhidelines(6, 2, data.data(), 1, 1, 6, 2, 0, 10, 2, 100, hx.data(), hy.data(), status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(kept_lines.size(), 2u);
  const KeptLine& back = kept_lines[1];
  // The front row is at 5 + 10 x 0.25 / 2 = 6.25; the back row's point i is
  // at 2 (i - 1) + 3.75 and x = i + 0.25: they cross at x = 2.5.
  EXPECT_NEAR(back.x.front(), 2.5f, 1e-4);
  // Setting 2 (i - 1) + 3.75 equal to 6.25 gives i = 2.25 and so x = 2.5. The crossing lies
  // between two data points, which means the line has to start at an interpolated point, not at
  // the next column.
  EXPECT_NEAR(back.y.front(), 6.25f, 1e-4);
  EXPECT_NEAR(back.x.back(), 6.25f, 1e-5);
}

TEST_F(Views, HorizonIsBoundedOnEveryRow) {
  // Zigzag rows in opposite phase cross the horizon in every segment: its
  // points outgrow a small store, which is refused rather than overrun.
  constexpr int nx = 6, ny = 10;
  std::vector<float> data(nx * ny);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      data[static_cast<std::size_t>(j * nx + i)] = ((i + j) % 2 == 0) ? 0.0f : 10.0f;
  frame(0, 0, 20, 30);
  std::vector<float> hx(2 * 8), hy(2 * 8);
  gs_3dhidelines(nx, ny, data.data(), 1, 1, nx, ny, 0, 10, ny, 8, hx.data(), hy.data(), status);
  EXPECT_EQ(status, 140009);
  // With room enough the same rows are drawn.
  status = st_good_value;
  std::vector<float> roomy_x(2 * 10000), roomy_y(2 * 10000);
  gs_3dhidelines(nx, ny, data.data(), 1, 1, nx, ny, 0, 10, ny, 10000, roomy_x.data(),
                 roomy_y.data(), status);
  EXPECT_EQ(status, st_good_value);
  status = st_good_value;
  // 10001 columns against a store of 10 points: here one row alone is already too long, with no
  // crossing needed.
  std::vector<float> wide(2 * 10001);
  std::vector<float> big_x(2 * 10), big_y(2 * 10);
  gs_3dhidelines(10001, 2, wide.data(), 1, 1, 10001, 2, 0, 1, 2, 10, big_x.data(), big_y.data(),
                 status);
  EXPECT_EQ(status, 140009);
}

TEST_F(Views, LineViewFrameRangeAndRefusals) {
  constexpr int nx = 8, ny = 4;
  std::vector<float> data(nx * ny, 3.0f);  // constant: a range of no extent
  // Serves for both directions: it has 8 values, and the y direction needs just the first 4.
  const std::vector<float> axis = centres(nx);
  // A wanted range that differs from the one drawn. The view needs a range of its own, and this
  // one must be back in place afterwards.
  gs_set_ddr(1, 2, 3, 4, status);
  // The warning about hidden lines goes to the standard output, so it has to be captured to be
  // checked.
  const std::string out = capture_stdout([&] {
    gs_3dlines(true, nx, ny, data.data(), axis.data(), axis.data(), 1, 1, nx, ny, "Lines", "X",
               "Y", "Z", status);
  });
  ASSERT_EQ(status, st_good_value) << out;
  EXPECT_NE(out.find("WARNING: The hidden line removal algorithm is not perfect, (probably"),
            std::string::npos);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_ddr(x1, y1, x2, y2, status);
  EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({1, 2, 3, 4}))
      << "the wanted range is the caller's";
  gs_inq_dddr(x1, y1, x2, y2, status);
  EXPECT_FLOAT_EQ(x1, 0.0f);
  // For 8 columns and 4 rows this is 8 + 4 / 2 = 10: the rows are shifted sideways, and the range
  // has to leave room for that.
  EXPECT_FLOAT_EQ(x2, 8.0f + 2.0f) << "the whole view: xend + ny / 2";
  // The data are constant, so an extent taken straight from them would be zero; the range drawn
  // must still have one.
  EXPECT_LT(y1, y2);
  struct Case {
    const char* name;
    int xstr, ystr, xend, yend, expected;
  };
  // Start equal to end leaves a single row or column, from which no surface can be formed. The
  // code tells which of the two it is.
  const Case cases[] = {{"one row", 1, 2, nx, 2, 140006}, {"one column", 3, 1, 3, ny, 140005}};
  for (const Case& c : cases) {
    status = st_good_value;
    capture_stdout([&] {
      gs_3dlines(false, nx, ny, data.data(), axis.data(), axis.data(), c.xstr, c.ystr, c.xend,
                 c.yend, "", "", "", "", status);
    });
    EXPECT_EQ(status, c.expected) << c.name;
  }
}

TEST_F(Views, AxisNumbersTakeOutAPowerOfTen) {
  gs_def_3dview(status);
  gs_set_3dview(0, 0, 0, 0, 0, 1.0e9f, 0, -1, 60000, 1, 1, status);
  frame(0, -1, 60000, 1);
  gs_3linaxis(1, 0, 50000, 0, 50000, 0, 0, 0, 0, -1, true, 2, 1, status);
  ASSERT_EQ(status, st_good_value);
  const std::vector<std::string> t = texts();
  EXPECT_NE(std::find(t.begin(), t.end(), "*10E4"), t.end());
  // With 10 to the power 4 taken out, 50000 is written as 5.0 and the factor stands apart as
  // "*10E4".
  EXPECT_NE(std::find(t.begin(), t.end(), "5.0"), t.end()) << "50000 shown as 5.0";
  // The first argument 4 is out of range. The later call has a valid one but a range that runs
  // from 1 down to 0, and gets another code.
  gs_3linticks(4, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0.1f, 0.05f, status);
  EXPECT_EQ(status, 140017);
  status = st_good_value;
  gs_3linticks(1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0.1f, 0.05f, status);
  EXPECT_EQ(status, 140013);
}

// ---- surface

class Surface : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    gs_def_3dview(status);
    // The raster copy is global and would otherwise still hold the image of an earlier test.
    raster_copy.clear();
  }
  void TearDown() override {
    // Some tests set the raster width to 0 to force drawing without an image. The sizes and the
    // logarithmic scaling are global, so they are put back here, before the base class cleans up,
    // even when a test has failed.
    raster_width = 500;
    raster_height = 707;
    // A status of its own, since the fixture's may still hold the error a test provoked.
    int s = st_good_value;
    dg_set_logzscaling(false, s);
    Drawing::TearDown();
  }
  void view_of(int nx, int ny) {
    // Half the longer side. For a region of 10 x 10 it is 5: the origin moves to the middle, the
    // window reaches from -7.5 to 7.5 and the distance is 150, so the view grows with the region
    // and keeps its proportions.
    const float h = 0.5f * static_cast<float>(std::max(nx, ny));
    gs_set_3dview(-0.5f * static_cast<float>(nx), -0.5f * static_cast<float>(ny), 0, 0.5f, 0.5f,
                  30 * h, -1.5f * h, -1.5f * h, 1.5f * h, 1.5f * h, 1, status);
  }
  std::set<int> raster_indices() const {
    return std::set<int>(raster_copy.begin(), raster_copy.end());
  }
};

TEST_F(Surface, AConstantRegionIsOneColourAndOneImage) {
  constexpr int n = 10;
  std::vector<float> data(n * n, 7.0f);
  const std::vector<float> axis = centres(n);
  view_of(n, n);
  device_log.clear();
  gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "", "", "", "", status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(count("raster"), 2) << "one size asked, one image sent";
  // Raster mode must be switched off again after the image, or later drawing would go on into the
  // raster.
  EXPECT_FALSE(dg_db_rastermode.raster_mode);
  // Besides the page background (WHITE, index 102 here) only the lowest
  // image colour.
  std::set<int> images = raster_indices();
  images.erase(0);
  images.erase(102);
  EXPECT_EQ(images, std::set<int>({16})) << "every cell in the lowest image colour";
}

TEST_F(Surface, BandsOfHeightColours) {
  constexpr int n = 20;
  std::vector<float> data(n * n);
  // The height depends on the column alone and rises from 0 to 19.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) data[static_cast<std::size_t>(j * n + i)] = static_cast<float>(i);
  const std::vector<float> axis = centres(n);
  view_of(n, n);
  gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "", "", "", "", status);
  ASSERT_EQ(status, st_good_value);
  std::set<int> images;
  // The image colours have the indices 16 to 255. The page background, 102, falls inside this span
  // and can add one to the count.
  for (int v : raster_indices())
    if (v >= 16 && v <= 255) images.insert(v);
  // Twenty different heights would give at most twenty colours if every point were one flat
  // colour; more than 100 need colours that change within the cells.
  EXPECT_GT(images.size(), 100u) << "a ramp runs through the colour table";
  EXPECT_EQ(*images.begin(), 16);
  EXPECT_GE(*images.rbegin(), 250);
}

TEST_F(Surface, ReducedGridKeepsTwoPointsASide) {
  // Without a raster the cells go to the window one fill each, so they can
  // be counted.
  raster_width = 0;
  gs_set_3dstyle(false, 5, 1.0f, true, true, 1, status);
  struct Case {
    const char* name;
    int nx, ny, cells;
  };
  // The longer side sets the block size. 1000 / 200 = 5 leaves 200 x 60 points and thus 199 x 59
  // cells. For 4000 columns the blocks are 20 wide, more than the 10 rows there are, and the
  // second direction is held at two points, which gives one row of 199 cells.
  const Case cases[] = {
      {"1000 x 300 at limit 200: blocks of 5, 200 x 60", 1000, 300, 199 * 59},
      {"4000 x 10: still two rows", 4000, 10, 199 * 1},
  };
  for (const Case& c : cases) {
    std::vector<float> data(static_cast<std::size_t>(c.nx * c.ny), 1.0f);
    const std::vector<float> xa = centres(c.nx), ya = centres(c.ny);
    view_of(c.nx, c.ny);
    device_log.clear();
    capture_stdout([&] {
      gs_3dsurface(c.nx, c.ny, data.data(), xa.data(), ya.data(), 1, 1, c.nx, c.ny, "", "", "",
                   "", status);
    });
    ASSERT_EQ(status, st_good_value) << c.name;
    // The page background is a fill as well, hence one more than the cells.
    EXPECT_EQ(count("fillarea"), c.cells + 1) << c.name << ": the cells and the page";
  }
}

TEST_F(Surface, CellsArePaintedFarRowsFirst) {
  // Without a raster the cell outlines reach the window one by one, in the
  // order painted; each is told by its first corner.
  raster_width = 0;
  gs_set_3dstyle(true, 5, 1.0f, false, false, 1, status);
  constexpr int n = 4;
  std::vector<float> data(n * n, 1.0f);
  const std::vector<float> axis = centres(n);
  struct Case {
    const char* name;
    float rotation;
    std::vector<std::pair<int, int>> order;  // (i, j) of the cells painted
  };
  // The view angle is the rotation with its sign changed, in degrees: -0.6 gives about 34, and 0.6
  // gives -34, that is 326. The far rows come first in both, so nearer cells cover them; the sign
  // decides from which side the columns are taken.
  const Case cases[] = {
      {"view angle 34: rows far to near, columns right to left", -0.6f,
       {{3, 3}, {2, 3}, {1, 3}, {3, 2}, {2, 2}, {1, 2}, {3, 1}, {2, 1}, {1, 1}}},
      {"view angle 326: rows far to near, columns left to right", 0.6f,
       {{1, 3}, {2, 3}, {3, 3}, {1, 2}, {2, 2}, {3, 2}, {1, 1}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    gs_set_3dview(-2.5f, -2.5f, 0, c.rotation, 0.5f, 60, -4, -4, 4, 4, 1, status);
    clear_kept();
    capture_stdout([&] {
      gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "", "", "", "",
                   status);
    });
    ASSERT_EQ(status, st_good_value) << c.name;
    std::vector<std::pair<int, int>> painted;
    for (const KeptLine& l : kept_lines) {
      // A cell outline is a closed quadrilateral with five points; lines of another length are not
      // cells and are passed over.
      if (l.x.size() != 5) continue;
      // Finds the grid point whose projection lies nearest to the first corner of the outline. The
      // nearest is taken, not an equal one, because the grid points are projected at height 0
      // while the surface has a height of its own.
      float best = 1e30f;
      std::pair<int, int> cell{0, 0};
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) {
          float px = 0, py = 0;
          gs_3dproject(static_cast<float>(i), static_cast<float>(j), 0.0f, px, py);
          const float d = std::hypot(px - l.x[0], py - l.y[0]);
          if (d < best) best = d, cell = {i, j};
        }
      painted.push_back(cell);
    }
    EXPECT_EQ(painted, c.order) << c.name;
  }
}

TEST_F(Surface, LogarithmicScalingOfNegativeData) {
  constexpr int n = 6;
  // No value is above zero, so none has a logarithm and no range can be formed.
  std::vector<float> data(n * n, -5.0f);
  const std::vector<float> axis = centres(n);
  view_of(n, n);
  dg_set_logzscaling(true, status);
  const std::string out = capture_stdout([&] {
    gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "", "", "", "", status);
  });
  EXPECT_EQ(status, 141004);
  EXPECT_NE(out.find("WARNING: Logarithmic scaling demanded of data which is all below zero !"),
            std::string::npos)
      << out;
  // The error is found after drawing has begun; a raster mode left on would spoil the next
  // picture.
  EXPECT_FALSE(dg_db_rastermode.raster_mode) << "raster mode ends on the way out";
  // The status keeps its error until it is reset by hand; the second drawing is to be judged from
  // a good one.
  status = st_good_value;
  dg_set_logzscaling(false, status);
  std::fill(data.begin(), data.end(), 3.0f);
  gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "", "", "", "", status);
  EXPECT_EQ(status, st_good_value) << "the next drawing is shown";
}

TEST_F(Surface, WallsBoxAxesAndImagesAroundTheSurface) {
  constexpr int n = 12;
  // Heights from 0 to 2200, rising towards the far corner, so the surface is neither flat nor
  // symmetrical about the view.
  std::vector<float> data(n * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      data[static_cast<std::size_t>(j * n + i)] = static_cast<float>(100 * (i + j));
  const std::vector<float> axis = centres(n);
  view_of(n, n);
  gs_set_3daxes(true, true, true, status);
  gs_set_3dsimage(true, true, status);
  gs_set_titlestyle(true, 1, 1, 1.0f, 1.0f, 0.0f, status);
  gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, n, n, "Surface", "", "", "",
               status);
  ASSERT_EQ(status, st_good_value);
  const std::vector<std::string> t = texts();
  EXPECT_NE(std::find(t.begin(), t.end(), "Surface"), t.end());
  // The title is among the texts, so more than eight in total means at least eight others besides
  // it.
  EXPECT_GT(t.size(), 8u) << "numbers of the three axes";
  EXPECT_FALSE(kept_lines.empty()) << "front edges drawn over the image";
  gs_set_3daxes(false, false, false, status);
  gs_set_3dsimage(false, false, status);
  status = st_good_value;
  // Columns 1 to 1 make a single column, refused with the same code as in the line view.
  gs_3dsurface(n, n, data.data(), axis.data(), axis.data(), 1, 1, 1, n, "", "", "", "", status);
  EXPECT_EQ(status, 140005);
}

}  // namespace
