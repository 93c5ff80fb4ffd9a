// The internal raster: its size, lines, polygons, triangles and projected
// images cell by cell, the written box, and the transfer to the
// workstations when raster mode ends.
#include "graphics/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "graphics/attributes.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

using Log = std::vector<std::string>;
using Cell = std::pair<int, int>;

// A raster of its own with raster coordinates equal to data coordinates,
// rows stored bottom-up, and image colours 10..19.
class RasterCells : public KernelTest {
 protected:
  // Replaces the kernel's transform with the identity so that expected cells can be worked out
  // from the coordinates directly. Lines write 7, fills write 9 and images write 10 to 19, so a
  // cell's value tells which kind of drawing reached it; 0 means untouched.
  void SetUp() override {
    KernelTest::SetUp();
    DgDbRastermode& r = dg_db_rastermode;
    r.x_offset = r.y_offset = 0.0f;
    r.x_scale = r.y_scale = 1.0f;
    r.top_down = false;
    r.line_colour = 7;
    dg_db_brastermode = 9;
    dg_db_colours.min_image = 10;
    dg_db_colours.max_image = 19;
    resize(8, 8);
  }
  // Some tests turn top_down on, so it is put back before the base fixture closes down.
  void TearDown() override {
    dg_db_rastermode.top_down = false;
    KernelTest::TearDown();
  }
  // Also clears every cell, which is why tests call it with the same size between cases.
  void resize(int w, int h) {
    width = w;
    height = h;
    cells.assign(static_cast<std::size_t>(w * h), 0);
  }
  // Cell (column, stored row), both 1-based.
  int at(int c, int r) const { return cells[static_cast<std::size_t>((r - 1) * width + (c - 1))]; }
  // Lists written cells row by row from stored row 1, columns rising within a row. Expected lists
  // must use the same order.
  std::vector<Cell> written() const {
    std::vector<Cell> out;
    for (int r = 1; r <= height; ++r)
      for (int c = 1; c <= width; ++c)
        if (at(c, r) != 0) out.emplace_back(c, r);
    return out;
  }
  // First and last written column of a stored row (0, 0 when none).
  Cell span(int r) const {
    int first = 0, last = 0;
    for (int c = 1; c <= width; ++c)
      if (at(c, r) != 0) {
        // Columns start at 1, so 0 can stand for "none found yet". Gaps between the first and last
        // column are not noticed.
        if (first == 0) first = c;
        last = c;
      }
    return {first, last};
  }
  int width = 0, height = 0;
  // One byte per cell, row after row, handed to the raster routines together with width and
  // height.
  std::vector<std::uint8_t> cells;
};

TEST_F(RasterCells, SegmentsWalkTheirCells) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    std::vector<Cell> cells;
  };
  // A coordinate v falls in cell trunc(v) + 1, so -0.5 gives cell 1 and -1.5 gives cell 0, which
  // is outside. In the first case y is about 0.83 at x = 1.5 and 1.17 at x = 2.5, so columns 2 and
  // 3 lie in rows 1 and 2. The far end 1.0e30 does not fit an int, so it has to be cut before
  // conversion.
  const Case cases[] = {
      {"x-major, both ends", 0.5f, 0.5f, 3.5f, 1.5f, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"both ends in one cell", 2.2f, 2.2f, 2.8f, 2.9f, {{3, 3}}},
      {"-0.5 truncates into column 1", -0.5f, 0.5f, -0.5f, 0.5f, {{1, 1}}},
      {"-1.5 is outside", -1.5f, 0.5f, -1.5f, 0.5f, {}},
      {"a far end is cut, its cells inside kept", 0.5f, 0.5f, 1.0e30f, 0.5f,
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
  };
  for (const Case& c : cases) {
    resize(8, 8);
    const float x[2] = {c.x1, c.x2}, y[2] = {c.y1, c.y2};
    dg_ras_pl(2, x, y, width, height, cells.data(), status);
    EXPECT_EQ(written(), c.cells) << c.name;
    for (const Cell& w : written()) EXPECT_EQ(at(w.first, w.second), 7) << c.name;
  }
  const float one[1] = {0};
  dg_ras_pl(1, one, one, width, height, cells.data(), status);
  EXPECT_EQ(status, 130017);
}

// Each row is filled along one scan line through its middle: row 3 is scanned at y = 2.5. The
// cells between the leftmost and rightmost crossing get the fill byte.
TEST_F(RasterCells, PolygonsFillFromTheirLeftmostToRightmostCrossing) {
  const float rx[4] = {2, 5, 5, 2}, ry[4] = {2, 2, 4, 4};
  dg_ras_fa(4, rx, ry, width, height, cells.data(), status);
  ASSERT_EQ(status, st_good_value);
  // Scan lines 2.5 and 3.5; columns trunc(2 + 0.5) + 1 .. trunc(5 + 0.5) + 1.
  EXPECT_EQ(span(2), Cell(0, 0));
  // The left side at 2 gives trunc(2.5) + 1 = 3 and the right side at 5 gives trunc(5.5) + 1 = 6.
  EXPECT_EQ(span(3), Cell(3, 6));
  EXPECT_EQ(span(4), Cell(3, 6));
  EXPECT_EQ(span(5), Cell(0, 0));
  EXPECT_EQ(at(4, 3), 9);

  // A flat-bottomed triangle: its first scanned row is the one whose scan
  // line lies half a cell above the bottom edge.
  resize(8, 8);
  const float tx[3] = {1, 7, 4}, ty[3] = {1.5f, 1.5f, 5};
  dg_ras_fa(3, tx, ty, width, height, cells.data(), status);
  EXPECT_EQ(span(2), Cell(0, 0));
  // Crossing 1.86 gives trunc(2.36) + 1 = 3 and crossing 6.14 gives trunc(6.64) + 1 = 7. Row 2
  // would be scanned at 1.5, on the bottom edge itself, and stays empty.
  EXPECT_EQ(span(3), Cell(3, 7)) << "scan line 2.5 meets the sides at 1.86 and 6.14";
  EXPECT_EQ(span(5), Cell(5, 5)) << "scan line 4.5 at 3.57 and 4.43";

  // 19 vertices fill; 20 are refused.
  std::vector<float> px(20), py(20);
  // Points on a circle of radius 3 round (4, 4), 0.3 radians apart. Even the twentieth, at 5.7
  // radians, stops short of a full turn, so the outline does not cross itself.
  for (int k = 0; k < 20; ++k) {
    px[static_cast<std::size_t>(k)] = 4 + 3 * std::cos(0.3f * static_cast<float>(k));
    py[static_cast<std::size_t>(k)] = 4 + 3 * std::sin(0.3f * static_cast<float>(k));
  }
  resize(8, 8);
  dg_ras_fa(19, px.data(), py.data(), width, height, cells.data(), status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_FALSE(written().empty());
  // Clearing first makes the emptiness check below speak for the refused call alone.
  resize(8, 8);
  dg_ras_fa(20, px.data(), py.data(), width, height, cells.data(), status);
  EXPECT_EQ(status, 130009);
  EXPECT_TRUE(written().empty());
  status = st_good_value;
  dg_ras_fa(2, px.data(), py.data(), width, height, cells.data(), status);
  EXPECT_EQ(status, 130017);
}

TEST_F(RasterCells, TriangleSpans) {
  struct Case {
    const char* name;
    int v[6];
    std::vector<Cell> spans;  // from the lowest row up
  };
  // An edge cell belongs to the row nearest to the edge at that column. On the long edge from (2,
  // 1) to (14, 6), column 10 has y = 1 + 8 * 5 / 12 = 4.33 and belongs to row 4, while column 11
  // at 4.75 belongs to row 5; so row 4 ends at 10. With all vertices in one row the span runs from
  // the smallest to the largest x.
  const Case cases[] = {
      {"one row", {4, 10, 2, 10, 5, 10}, {{2, 5}}},
      {"middle vertex left of the long edge",
       {2, 1, 1, 4, 14, 6},
       {{2, 3}, {2, 5}, {1, 7}, {1, 10}, {5, 12}, {11, 14}}},
  };
  for (const Case& c : cases) {
    int xl = 0, yl = 0, xm = 0, ym = 0, xh = 0, yh = 0;
    // The vertices must be sorted into lowest, middle and highest before the limits are computed.
    // Entry 0 of the tables then belongs to the lowest row.
    dg_ras_ordery(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], xl, yl, xm, ym, xh, yh);
    int left[16] = {}, right[16] = {};
    dg_ras_trixlimits(xl, yl, xm, ym, xh, yh, 16, left, right, status);
    ASSERT_EQ(status, st_good_value) << c.name;
    for (std::size_t k = 0; k < c.spans.size(); ++k)
      EXPECT_EQ(Cell(left[k], right[k]), c.spans[k]) << c.name << " row " << yl + int(k);
  }
  int xl = 0, yl = 0, xm = 0, ym = 0, xh = 0, yh = 0;
  // The edge from (10, 1) to (1, 3) is flatter than it is steep and puts several cells in one row:
  // column 8 has y = 1.44 and stays in row 1, column 7 at 1.67 moves to row 2.
  dg_ras_ordery(10, 1, 1, 3, 4, 7, xl, yl, xm, ym, xh, yh);
  int left[8] = {}, right[8] = {};
  dg_ras_trixlimits(xl, yl, xm, ym, xh, yh, 8, left, right, status);
  EXPECT_EQ(Cell(left[0], right[0]), Cell(8, 10)) << "leftmost cells of the flat edge";
  EXPECT_EQ(Cell(left[6], right[6]), Cell(4, 4));

  // These tables hold two entries although 4096 is passed as their size. Rows 1 to 4097 are one
  // too many, and the refusal has to come before any entry is written.
  int big_left[2] = {-5, -5}, big_right[2] = {-5, -5};
  dg_ras_trixlimits(1, 1, 2, 2000, 3, 4097, 4096, big_left, big_right, status);
  EXPECT_EQ(status, 130037);
  EXPECT_EQ(big_left[0], -5) << "tables untouched";
  status = st_good_value;
  // The same limit through the filling routine: 0.5 and 4096.5 fall in rows 1 and 4097. The
  // triangle is refused whole, even though the raster has just 8 rows and most of it would lie
  // outside.
  dg_ras_triangle(0.5f, 0.5f, 1.5f, 0.5f, 1.0f, 4096.5f, width, height, cells.data(), status);
  EXPECT_EQ(status, 130037);
  EXPECT_TRUE(written().empty());
}

// The corners fall in cells (2, 2), (6, 2) and (4, 5). With rows stored top-down, row r goes to
// stored row height + 1 - r.
TEST_F(RasterCells, TrianglesFillTheirRowsTopDownOrNot) {
  resize(8, 8);
  dg_ras_triangle(1.5f, 1.5f, 5.5f, 1.5f, 3.5f, 4.5f, width, height, cells.data(), status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(span(2), Cell(2, 6));
  EXPECT_EQ(span(5), Cell(4, 4));
  resize(8, 8);
  dg_db_rastermode.top_down = true;
  dg_ras_triangle(1.5f, 1.5f, 5.5f, 1.5f, 3.5f, 4.5f, width, height, cells.data(), status);
  EXPECT_EQ(span(7), Cell(2, 6)) << "row 2 stored as row 7";
  EXPECT_EQ(span(4), Cell(4, 4)) << "row 5 stored as row 4";
}

TEST_F(RasterCells, ProjectedImageCells) {
  // A 3 x 2 region from element (2, 1) of a 4 x 2 image, onto the rectangle
  // (1, 1)..(4, 3) of raster coordinates.
  const float image[8] = {0, 1, 2, 3, 10, 11, 12, 13};
  // Marks element (3, 1). It has no effect while the mask flag is false, as in the first call.
  const bool mask[8] = {false, false, true, false, false, false, false, false};
  // The arguments run: mask flag, lower and upper limit, four corners in order round the
  // rectangle, array size, first and last element of the region, then the data, the mask and its
  // colour.
  dg_ras_3dmimage(false, 0, 20, 1, 1, 4, 1, 4, 3, 1, 3, 4, 2, 2, 1, 4, 2, image, mask, 3, width,
                  height, cells.data(), status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(span(1), Cell(0, 0));
  // Corner x values 1 and 4 fall in columns 2 and 5, and both are painted. The two image rows fill
  // raster rows 2 and 3; row 4, where the upper corners fall, is not painted.
  EXPECT_EQ(span(2), Cell(2, 5));
  EXPECT_EQ(span(3), Cell(2, 5));
  EXPECT_EQ(span(4), Cell(0, 0));
  // Index 10 + nint(v * 10 / 20): columns show elements 2, 3, 4 and 4 again.
  const int row2[4] = {10 + 1, 10 + 1, 10 + 2, 10 + 2};  // 0.5 -> 1, 1 -> 1, 1.5 -> 2
  for (int c = 2; c <= 5; ++c) EXPECT_EQ(at(c, 2), row2[c - 2]) << "column " << c;
  // The ten image colours 10 to 19 are spread over the range of 20, and halves round up here: 5.5
  // gives 6, and 13 in the last column gives 6.5 and then 7.
  EXPECT_EQ(at(2, 3), 10 + 6) << "row 3 shows image row 2 (11 -> 5.5 -> 6)";
  EXPECT_EQ(at(5, 3), 10 + 7);

  // The mask colour only with the mask flag.
  resize(8, 8);
  dg_ras_3dmimage(true, 0, 20, 1, 1, 4, 1, 4, 3, 1, 3, 4, 2, 2, 1, 4, 2, image, mask, 3, width,
                  height, cells.data(), status);
  // Column 3 shows the masked element (3, 1) and gets the mask colour 3; its unmasked neighbour
  // keeps its image colour.
  EXPECT_EQ(at(3, 2), 3);
  EXPECT_EQ(at(2, 2), 11);

  // Values beyond the limits take the end colours; equal limits count as a
  // range of 1.
  resize(8, 8);
  // Both limits are 1, so the real range would be 0 and could not be divided by. The region now
  // starts at element 1, giving the values 0, 1 and 2 in the first row.
  dg_ras_3dmimage(false, 1, 1, 1, 1, 4, 1, 4, 3, 1, 3, 4, 2, 1, 1, 3, 2, image, mask, 3, width,
                  height, cells.data(), status);
  EXPECT_EQ(at(2, 2), 10) << "below the lower limit";
  EXPECT_EQ(at(3, 2), 10) << "at the lower limit";
  EXPECT_EQ(at(4, 2), 19) << "(2 - 1) x 10 clamped to the last";

  // A NaN element takes the first image colour.
  resize(8, 8);
  // Converting a NaN to an integer is undefined in C++, so it has to be caught before the colour
  // index is formed. The value 20 sits at the upper limit: 10 + 10 is 20, cut to 19.
  const float nan_image[4] = {std::nanf(""), 20, 0, 20};
  dg_ras_3dmimage(false, 0, 20, 1, 1, 3, 1, 3, 3, 1, 3, 2, 2, 1, 1, 2, 2, nan_image, mask, 3,
                  width, height, cells.data(), status);
  EXPECT_EQ(at(2, 2), 10);
  EXPECT_EQ(at(3, 2), 19);

  // Two corners at one point paint nothing.
  resize(8, 8);
  // The first two corners coincide, which leaves the rectangle without a width. This counts as
  // nothing to draw, not as an error.
  dg_ras_3dmimage(false, 0, 20, 1, 1, 1, 1, 4, 3, 1, 3, 4, 2, 1, 1, 3, 2, image, mask, 3, width,
                  height, cells.data(), status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_TRUE(written().empty());

  // Rows stored top-down: raster row 2 is stored as row height - 1.
  resize(8, 8);
  dg_db_rastermode.top_down = true;
  dg_ras_3dmimage(false, 0, 20, 1, 1, 4, 1, 4, 3, 1, 3, 4, 2, 2, 1, 4, 2, image, mask, 3, width,
                  height, cells.data(), status);
  EXPECT_EQ(span(7), Cell(2, 5));
  EXPECT_EQ(span(2), Cell(0, 0));
}

TEST_F(RasterCells, ProjectedImageChecks) {
  const float image[4] = {0, 1, 2, 3};
  const bool mask[4] = {};
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, xstr, ystr, xend, yend, w, expected;
  };
  // Each case breaks one rule with the others kept: array sizes of at least 1, region start not
  // beyond its end, region end inside the array. A raster width of 0 shares the status of a bad
  // column count.
  const Case cases[] = {
      {"xmaxdat 0", 0, 2, 1, 1, 1, 1, 8, 130001},
      {"raster width 0", 2, 2, 1, 1, 1, 1, 0, 130001},
      {"ymaxdat 0", 2, 0, 1, 1, 1, 1, 8, 130002},
      {"columns reversed", 2, 2, 2, 1, 1, 1, 8, 130005},
      {"rows beyond the array", 2, 2, 1, 1, 2, 3, 8, 130006},
  };
  for (const Case& c : cases) {
    status = st_good_value;
    dg_ras_3dmimage(false, 0, 1, 1, 1, 4, 1, 4, 3, 1, 3, c.xmaxdat, c.ymaxdat, c.xstr, c.ystr,
                    c.xend, c.yend, image, mask, 1, c.w, 8, cells.data(), status);
    EXPECT_EQ(status, c.expected) << c.name;
  }
}

TEST_F(RasterCells, WrittenBox) {
  resize(6, 5);
  int b = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Index (row - 1) * width + (column - 1), so this is row 3, column 4. All corners are 0, which
  // makes 0 the background, and the box grows from (4, 3) to (3, 2)..(5, 4).
  cells[static_cast<std::size_t>(2 * 6 + 3)] = 4;  // cell (4, 3)
  dg_bmaxsetregion(6, 5, 1, 1, 6, 5, cells.data(), b, x1, y1, x2, y2, status);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({3, 2, 5, 4}))
      << "the picture and one cell of margin";
  cells.assign(cells.size(), 0);
  // Indices 0, 5, 24 and 29 are the four corners of the 6 x 5 raster. With no value to take as
  // background, the whole region has to be kept.
  cells[0] = 1;
  cells[5] = 2;
  cells[24] = 3;
  cells[29] = 4;
  dg_bmaxsetregion(6, 5, 1, 1, 6, 5, cells.data(), b, x1, y1, x2, y2, status);
  EXPECT_EQ(b, -1) << "four different corners: no background";
  EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({1, 1, 6, 5}));
  cells.assign(cells.size(), 0);
  dg_bmaxsetregion(6, 5, 1, 1, 6, 5, cells.data(), b, x1, y1, x2, y2, status);
  EXPECT_TRUE(x1 > x2 || y1 > y2) << "all background: no box";
  // The region asks for column 7 of a raster 6 wide.
  dg_bmaxsetregion(6, 5, 1, 1, 7, 5, cells.data(), b, x1, y1, x2, y2, status);
  EXPECT_EQ(status, 20005);
}

// Raster mode through the kernel, with recording workstations.
using RasterMode = KernelTest;

TEST_F(RasterMode, SizeFromTheActiveWorkstations) {
  struct Case {
    const char* name;
    std::vector<int> types;
    int width, height, size;
    bool top_down;
  };
  // size is the larger of width and height. The last case shows that the two workstations are not
  // combined: width, height and row order all come from the later slot.
  const Case cases[] = {
      {"X11 window", {11}, 500, 707, 707, true},
      {"PostScript portrait", {21}, 672, 950, 950, false},
      {"PostScript landscape", {22}, 950, 672, 950, false},
      {"both: the later slot decides", {11, 21}, 672, 950, 950, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh kernel, otherwise workstations of the previous case would
    // still be active and take part in the choice.
    reset_kernel();
    int id = 1;
    for (int type : c.types) open_active(id++, type);
    dg_set_rastermode(true, status);
    ASSERT_EQ(status, st_good_value) << c.name;
    const DgDbRastermode& r = dg_db_rastermode;
    EXPECT_TRUE(r.raster_mode) << c.name;
    EXPECT_EQ(r.width, c.width) << c.name;
    EXPECT_EQ(r.height, c.height) << c.name;
    EXPECT_EQ(r.size, c.size) << c.name;
    EXPECT_EQ(r.top_down, c.top_down) << c.name;
    dg_set_rastermode(false, status);
    EXPECT_FALSE(r.raster_mode);
  }
}

TEST_F(RasterMode, WarningsWhenAlreadyOnOrOff) {
  open_active(1, 11);
  // Switching to the state already in force prints a warning and leaves the status good.
  EXPECT_EQ(capture_stdout([&] { dg_set_rastermode(false, status); }),
            "WARNING: Raster mode is not enabled\n");
  dg_set_rastermode(true, status);
  EXPECT_EQ(capture_stdout([&] { dg_set_rastermode(true, status); }),
            "WARNING: Raster mode is already enabled\n");
  EXPECT_EQ(status, st_good_value);
  dg_set_rastermode(false, status);
}

TEST_F(RasterMode, NoActiveWorkstationGivesNoRaster) {
  // The size is kept between uses of raster mode, so one left by an earlier test would hide the
  // failure. It is set to zero to make sure there is none.
  dg_db_rastermode.width = dg_db_rastermode.height = 0;  // as at program start
  const std::string out = capture_stdout([&] { dg_set_rastermode(true, status); });
  EXPECT_NE(out.find("WARNING: Dynamic memory allocation has failed. The internal graphics"),
            std::string::npos)
      << out;
  EXPECT_EQ(status, st_good_value);
  // The status is good although no raster exists, so a caller has to look at the flag to learn
  // whether raster mode is on.
  EXPECT_FALSE(dg_db_rastermode.raster_mode);
}

TEST_F(RasterMode, TheBoxGoesOutAndTheColoursComeBack) {
  open_active(1, 11);
  // A small raster of 40 x 30 = 1200 cells, the number read back below.
  raster_width = 40;
  raster_height = 30;
  dg_linecolour(3, status);
  dg_fillcolour(4, status);
  dg_set_rastermode(true, status);
  ASSERT_TRUE(dg_db_rastermode.raster_mode);
  for (std::uint8_t v : std::vector<std::uint8_t>(dg_db_prastermode, dg_db_prastermode + 1200))
    ASSERT_EQ(v, 0) << "the raster starts cleared";
  // Colours set while the raster is on reach only the raster.
  dg_linecolour(5, status);
  dg_fillcolour(6, status);
  EXPECT_EQ(dg_db_brastermode, 6);
  // The fill byte written directly (as the surface does) is set again by
  // the kernel's colour even when that colour has not changed.
  dg_db_brastermode = 9;
  dg_fillcolour(6, status);
  EXPECT_EQ(dg_db_brastermode, 6);
  // A fill in the middle of the page: the box round it, and the page filled
  // with the corner colour.
  dg_datawindow(0, 0, 1, 1, status);
  dg_viewport(0, 0, 1, 1, status);
  const float x[4] = {0.3f, 0.4f, 0.4f, 0.3f}, y[4] = {0.3f, 0.3f, 0.4f, 0.4f};
  dg_fillarea(4, x, y, status);
  // Leaves only what the transfer itself sends.
  device_log.clear();
  dg_set_rastermode(false, status);
  ASSERT_EQ(status, st_good_value);
  const std::vector<std::string> expected_tail = {"10 linecolour 5", "10 fillcolour 6"};
  ASSERT_GE(device_log.size(), 4u);
  // The third line from the end is the transform, followed by the two colours. The transfer draws
  // with settings of its own, so the kernel's have to be sent again afterwards, with the values 5
  // and 6 set while the raster was on.
  EXPECT_EQ(Log(device_log.end() - 3, device_log.end() - 0)[0].substr(0, 13), "10 transform ");
  EXPECT_EQ(Log(device_log.end() - 2, device_log.end()), expected_tail)
      << "the workstation gets the kernel's colours again";
  // The page fill and the image are looked for anywhere in the log, so their number and order are
  // left open. The page fill must be a workstation call, since the test's own fill went into the
  // raster.
  bool page_fill = false, box_sent = false;
  for (const std::string& line : device_log) {
    page_fill = page_fill || line == "10 fillarea 4";
    box_sent = box_sent || line.rfind("10 raster ", 0) == 0;
  }
  EXPECT_TRUE(page_fill);
  EXPECT_TRUE(box_sent);
  // Puts back the window size that SizeFromTheActiveWorkstations expects from an X11 workstation.
  raster_width = 500;
  raster_height = 707;
}

// Nothing is drawn between switching on and off, so the raster is all background and the written
// box is empty.
TEST_F(RasterMode, AnEmptyRasterSendsNoImage) {
  open_active(1, 11);
  raster_width = 20;
  raster_height = 10;
  dg_set_rastermode(true, status);
  device_log.clear();
  dg_set_rastermode(false, status);
  EXPECT_EQ(status, st_good_value);
  // rfind with position 0 can only match at the start, so this rejects lines beginning with "10
  // raster" and lets other calls of the transfer pass.
  for (const std::string& line : device_log) EXPECT_NE(line.rfind("10 raster", 0), 0u) << line;
  raster_width = 500;
  raster_height = 707;
}

}  // namespace
