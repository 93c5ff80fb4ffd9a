// PostScript images: the image prologue, the colour table, the cell-array
// line and the cells, with the scaling of real images and the thinning of
// large ones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "tests/graphics/postscript_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class PostScriptImages : public PostScriptTest {
 protected:
  void SetUp() override {
    PostScriptTest::SetUp();
    open_postscript(device_type());
    use_point_transform();
    // An image range starting at the lowest allocated index.
    dg_set_imagerange(41, 250, status);
    ASSERT_EQ(status, st_good_value);
  }
  virtual int device_type() const { return 21; }
  // The lines from the last cell-array line on.
  Lines from_cell_array() const {
    const Lines all = body();
    for (std::size_t k = all.size(); k-- > 0;)
      if (all[k].ends_with(" ca")) return Lines(all.begin() + static_cast<std::ptrdiff_t>(k), all.end());
    return {};
  }
  // The cells written for a real row image of the given values.
  std::string real_cells(const std::vector<float>& values, float minimum, float maximum) {
    const int n = static_cast<int>(values.size());
    const std::size_t before = file->lines().size();
    dg_ps_rmca(false, 556, 1574, 2782, 6296, n, 1, 1, 1, n, 1, values.data(), nullptr, minimum,
               maximum, 1, status);
    const Lines all = file->lines();
    return all.size() > before ? all.back() : "";
  }
};

// Rows 11 21 31 41 / 12 22 32 42 / 13 23 33 43 (first row lowest).
const int indices[12] = {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43};

TEST_F(PostScriptImages, ColourIndexRegionWithItsPrologueAndTable) {
  dg_ps_ca(556, 1574, 2782, 6296, 4, 3, 1, 1, 4, 3, indices, status);
  ASSERT_EQ(status, st_good_value);
  const Lines lines = body();
  ASSERT_GT(lines.size(), 40u);
  // The image prologue, once: the page clear kept, the table and its lookup,
  // then the six-operand ca.
  EXPECT_EQ(lines[0], "/pg_clear /ca load def  % Page clear");
  EXPECT_EQ(lines[1], "/colourtable 768 string def");
  EXPECT_EQ(lines[17], "% Definition of \"ca\" operator");
  EXPECT_EQ(lines[26], "false 3 colorimage grestore} def");
  EXPECT_EQ(lines[27], "ct");
  // 256 entries in 20 lines, 19 of 78 characters and one of 54.
  for (int k = 28; k < 47; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 78u) << k;
  EXPECT_EQ(lines[47].size(), 54u);
  // Index 41 (the lowest allocated) is black, 42 white, 43 red.
  EXPECT_EQ(lines[31].substr(12, 18), "000000FFFFFFFF0000");
  EXPECT_EQ(lines[48], "pop pop  % Remove status return from stack");
  EXPECT_EQ(lines[49], "/pixel_string     4 string def  % String to hold line of pixels");
  EXPECT_EQ(lines[50], "/rgb_string    12 string def  % String to hold line of rgb values");
  EXPECT_EQ(from_cell_array(), (Lines{"   736  1804  2962  6526    4    3 ca",
                                      "0B151F290C16202A0D17212B"}));

  // A second image writes no prologue: only its table, strings, line, cells.
  const std::size_t before = file->lines().size();
  dg_ps_ca(556, 1574, 2782, 6296, 4, 3, 1, 1, 4, 3, indices, status);
  const Lines second = file->lines();
  EXPECT_EQ(second[before], "ct");
  EXPECT_EQ(second.size() - before, 1u + 20u + 1u + 2u + 1u + 1u);
}

TEST_F(PostScriptImages, LargeRegionsAreAveragedInBlocks) {
  dg_set_resolution(2, status);
  dg_ps_ca(556, 1574, 2782, 6296, 4, 3, 1, 1, 4, 3, indices, status);
  // Blocks of 2 x 2, one row of two cells: 16.5 and 36.5 round to 17, 37.
  EXPECT_EQ(from_cell_array(), (Lines{"   736  1804  2962  6526    2    1 ca", "1125"}));
  dg_set_resolution(600, status);
  // 1000 across gives blocks of 2 (500 cells); 601 also gives 2 (300 cells).
  for (const auto& [n, cells] : {std::pair{1000, 500}, std::pair{601, 300}}) {
    const std::vector<int> row(static_cast<std::size_t>(n), 60);
    dg_ps_ca(556, 1574, 2782, 6296, n, 1, 1, 1, n, 1, row.data(), status);
    const Lines lines = from_cell_array();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "   736  1804  2962  6526" + ps_field(cells, 5) + "    1 ca");
    // Rows run on across lines of 39 cells.
    EXPECT_EQ(lines.size(), 1u + static_cast<std::size_t>((cells + 38) / 39));
    std::string full_line;
    for (int k = 0; k < 39; ++k) full_line += "3C";
    EXPECT_EQ(lines[1], full_line);
  }
}

TEST_F(PostScriptImages, RealImagesScaleLinearly) {
  const std::string cells = real_cells({11, 21, 100, 120, -5, 0}, 0, 100);
  // 11 -> 64, 21 -> 85, 100 and above -> 250, below -> 41.
  EXPECT_EQ(cells, "4055FAFA2929");
  EXPECT_EQ(from_cell_array()[0], "  736 1804 2962 6526    6    1 ca");
  // Not a number takes the first image colour.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(real_cells({nan, 20}, 0, 100), "2953");
  EXPECT_EQ(status, st_good_value);
}

TEST_F(PostScriptImages, RealImagesScaleLogarithmically) {
  dg_set_logzscaling(true, status);
  // 1 and below -> 41, 2 -> 61, 10 -> 110, 100 -> 180, 999 -> 249, 1000 -> 250.
  EXPECT_EQ(real_cells({0.5f, 1, 2, 10, 100, 999, 1000, 2000}, 1, 1000), "29293D6EB4F9FAFA");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(real_cells({nan}, 1, 1000), "29");
  // A refused range writes nothing of the image.
  const std::size_t before = file->lines().size();
  const float v[1] = {1};
  for (const auto& [lo, hi] : {std::pair{-1.0f, 10.0f}, std::pair{5.0f, 5.0f}}) {
    int s = st_good_value;
    dg_ps_rmca(false, 0, 0, 10, 10, 1, 1, 1, 1, 1, 1, v, nullptr, lo, hi, 1, s);
    EXPECT_EQ(s, 131004);
  }
  EXPECT_EQ(file->lines().size(), before);
  dg_set_logzscaling(false, status);
}

TEST_F(PostScriptImages, MaskedBlocksTakeTheMaskColour) {
  const float image[4] = {10, 20, 30, 20};
  const bool mask[4] = {false, true, false, false};
  dg_set_resolution(1, status);  // the four elements in one block
  dg_ps_rmca(true, 556, 1574, 2782, 6296, 2, 2, 1, 1, 2, 2, image, mask, 0, 100, 200, status);
  EXPECT_EQ(from_cell_array().back(), "C8");
  dg_ps_rmca(false, 556, 1574, 2782, 6296, 2, 2, 1, 1, 2, 2, image, mask, 0, 100, 200, status);
  EXPECT_EQ(from_cell_array().back(), "53");  // the average 20: 41 + 42
  dg_set_resolution(600, status);
}

TEST_F(PostScriptImages, RasterBytesAreWrittenWhole) {
  const std::uint8_t raster[6] = {0, 1, 200, 41, 42, 255};
  dg_ps_bca(556, 1574, 2782, 6296, 3, 2, 1, 1, 3, 2, raster, status);
  EXPECT_EQ(from_cell_array(), (Lines{"   736  1804  2962  6526    3    2 ca", "0001C8292AFF"}));
  const float image[1] = {0};
  for (const auto& call : {+[](int& s) { dg_ps_ca(0, 0, 1, 1, 0, 1, 1, 1, 1, 1, indices, s); },
                           +[](int& s) { dg_ps_bca(0, 0, 1, 1, 0, 1, 1, 1, 1, 1, nullptr, s); }}) {
    int s = st_good_value;
    call(s);
    EXPECT_EQ(s, 130001);
  }
  int s = st_good_value;
  dg_ps_rmca(false, 0, 0, 1, 1, -1, 1, 1, 1, 1, 1, image, nullptr, 0, 1, 1, s);
  EXPECT_EQ(s, 130001);
}

TEST_F(PostScriptImages, ImagesRenderInTheirColours) {
  // Red and blue cells side by side over 100 x 50 points from (100, 300).
  const int cells[2] = {43, 45};
  dg_cellarray(820, 2770, 1820, 3270, 2, 1, 1, 1, 2, 1, cells, status);
  // A real ramp in the image colours above them: white at its right end.
  const float ramp[4] = {0, 1, 2, 3};
  dg_realcellarray(820, 3770, 1820, 4270, 4, 1, 1, 1, 4, 1, ramp, 0, 3, status);
  dg_update(2, 0, status);
  ASSERT_EQ(status, st_good_value);
  std::string messages;
  ASSERT_TRUE(file->render(messages)) << messages;
  const RenderedPage page = file->first_page();
  ASSERT_EQ(page.width, 595);
  EXPECT_EQ(page.at_point(125, 325), (Rgb8{255, 0, 0}));
  EXPECT_EQ(page.at_point(175, 325), (Rgb8{0, 0, 255}));
  EXPECT_EQ(page.at_point(190, 425), (Rgb8{255, 255, 255}));
  EXPECT_EQ(page.at_point(90, 325), (Rgb8{255, 255, 255}));
}

class PostScriptGreyImages : public PostScriptImages {
 protected:
  int device_type() const override { return 23; }
};

TEST_F(PostScriptGreyImages, CellsAreGreyLevels) {
  const std::uint8_t raster[3] = {41, 42, 43};  // black, white, red
  dg_ps_bca(556, 1574, 2782, 6296, 3, 1, 1, 1, 3, 1, raster, status);
  const Lines lines = body();
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[1], "% Definition of \"ca\" operator");
  EXPECT_EQ(lines[6], "{currentfile pixel_string readhexstring pop} % Input line of pixels");
  EXPECT_EQ(lines[7], "image grestore} def");
  EXPECT_EQ(lines[8], "/pixel_string     3 string def  % String to hold line of pixels");
  // Red: trunc(0.5 * 255) = 127.
  EXPECT_EQ(from_cell_array(), (Lines{"   736  1804  2962  6526    3    1 ca", "00FF7F"}));
  dg_update(2, 0, status);
  std::string messages;
  ASSERT_TRUE(file->render(messages)) << messages;
  // Drawn over 73.6 to 296.2 points across: black, white, mid grey.
  const RenderedPage page = file->first_page();
  EXPECT_EQ(page.at_point(100, 400), (Rgb8{0, 0, 0}));
  EXPECT_EQ(page.at_point(185, 400), (Rgb8{255, 255, 255}));
  EXPECT_EQ(page.at_point(260, 400), (Rgb8{127, 127, 127}));
}

}  // namespace
