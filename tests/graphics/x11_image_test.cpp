// Images in the X11 window, read back with XGetImage and compared pixel by
// pixel with the sampling and scaling computed here independently.
#include "tests/graphics/x11_fixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"

namespace {

class X11Images : public X11Window {
 protected:
  // The pixel value a colour index is drawn with: the index itself on a
  // colour-map display, its 8-bit components in the visual's masks on a
  // true-colour one.
  unsigned long pixel_of_index(int index) const {
    const DgX11Db& s = dg_x11_db;
    if (!s.true_colour) return static_cast<unsigned long>(index);
    const float* rgb = &dg_db_colours.rgb[static_cast<std::size_t>(3 * index)];
    const Visual* v = s.display_visual;
    auto place = [](float level, unsigned long mask) {
      int shift = 0;
      while (((mask >> shift) & 1ul) == 0) ++shift;
      return (static_cast<unsigned long>(level * 255.0f) << shift) & mask;
    };
    return place(rgb[0], v->red_mask) | place(rgb[1], v->green_mask) | place(rgb[2], v->blue_mask);
  }

  // Checks every pixel of the image rectangle (x1, y1) .. (x2, y2) in window
  // pixels of the fixture's transform against the element each shows:
  // W = X2 - X1 + 1 columns, H = P2 - P1 - 1 rows from row 707 - P2, pixel
  // (i, j) showing element (trunc((i + 0.5) nx / W), ny - 1 - trunc((j +
  // 0.5) ny / H)) of the region, whose colour index `index_of` gives.
  void expect_image(int x1, int y1, int x2, int y2, int nx, int ny,
                    const std::function<int(int, int)>& index_of) {
    const int w = x2 - x1 + 1, h = y2 - y1 - 1, top = 707 - y2;
    const WindowSnapshot block(x1, top, w, h);
    ASSERT_TRUE(block.ok());
    int wrong = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const int column = static_cast<int>((i + 0.5) * nx / w);
        const int row = ny - 1 - static_cast<int>((j + 0.5) * ny / h);
        const unsigned long expected = pixel_of_index(index_of(column, row));
        if (block.pixel(x1 + i, top + j) != expected && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << i << ", " << j << " shows element " << column << ", " << row;
      }
    EXPECT_EQ(wrong, 0);
    // The rows and columns around stay white.
    EXPECT_EQ(colour_at(x1 - 1, top + h / 2), white);
    EXPECT_EQ(colour_at(x2 + 1, top + h / 2), white);
    EXPECT_EQ(colour_at(x1 + w / 2, top - 1), white);
    EXPECT_EQ(colour_at(x1 + w / 2, top + h), white);
  }

  int low() const { return dg_db_colours.min_image; }
  int colours() const { return dg_db_colours.max_image - dg_db_colours.min_image + 1; }
};

// A ramp of 10 x 3 elements: value column + 10 * row (0-based).
std::vector<float> ramp_image() {
  std::vector<float> v(30);
  for (int k = 0; k < 30; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(k % 10 + 10 * (k / 10));
  return v;
}

TEST_F(X11Images, LinearRampThroughTheColourTable) {
  const std::vector<float> image = ramp_image();
  dg_realcellarray(100, 300, 199, 400, 10, 3, 1, 1, 10, 3, image.data(), 0, 29, status);
  ASSERT_EQ(status, st_good_value);
  const int n = colours(), first = low();
  expect_image(100, 300, 199, 400, 10, 3, [&](int c, int r) {
    const double v = c + 10 * r;
    return std::min(first + static_cast<int>(v * n / 29.0 + 0.5), first + n - 1);
  });
}

TEST_F(X11Images, LogarithmicRampThroughTheColourTable) {
  // 2 x 10^(0.4 k): none near a threshold.
  std::vector<float> image(10);
  for (int k = 0; k < 10; ++k) image[static_cast<std::size_t>(k)] = 2.0f * std::pow(10.0f, 0.4f * k);
  dg_set_logzscaling(true, status);
  dg_realcellarray(50, 500, 249, 560, 10, 1, 1, 1, 10, 1, image.data(), 1, 10000, status);
  dg_set_logzscaling(false, status);
  ASSERT_EQ(status, st_good_value);
  const int n = colours(), first = low();
  expect_image(50, 500, 249, 560, 10, 1, [&](int c, int) {
    // Thresholds 10^(4 k / (n - 1)): the last one not above the value.
    const double k = std::floor((std::log10(2.0) + 0.4 * c) / 4.0 * (n - 1));
    return std::min(first + static_cast<int>(k), first + n - 1);
  });
}

TEST_F(X11Images, MaskedAndUndefinedElements) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float image[4] = {nan, 1, 2, 3};
  const bool mask[4] = {false, false, true, false};
  dg_rmaskcellarray(true, 300, 100, 339, 141, 4, 1, 1, 1, 4, 1, image, mask, 0, 3, named(2),
                    status);
  ASSERT_EQ(status, st_good_value);
  const int n = colours(), first = low();
  expect_image(300, 100, 339, 141, 4, 1, [&](int c, int) {
    if (c == 0) return first;     // not a number
    if (c == 2) return named(2);  // masked
    return std::min(first + static_cast<int>(c * n / 3.0 + 0.5), first + n - 1);
  });
}

TEST_F(X11Images, ColourIndexCellsAndPartlyVisibleImages) {
  const int cells[6] = {named(2), named(3), named(4), named(5), named(6), named(7)};
  dg_cellarray(20, 20, 79, 60, 3, 2, 1, 1, 3, 2, cells, status);
  expect_image(20, 20, 79, 60, 3, 2, [&](int c, int r) { return cells[c + 3 * r]; });
  // An image reaching beyond the window's left edge shows its visible part.
  dg_clear(status);
  dg_cellarray(-50, 200, 149, 260, 3, 2, 1, 1, 2, 1, cells, status);
  EXPECT_EQ(colour_at(0, 707 - 230), (Rgb8{255, 0, 0}));
  EXPECT_EQ(colour_at(49, 707 - 230), (Rgb8{255, 0, 0}));
  EXPECT_EQ(colour_at(50, 707 - 230), (Rgb8{0, 255, 0}));
  EXPECT_EQ(colour_at(149, 707 - 230), (Rgb8{0, 255, 0}));
  EXPECT_EQ(status, st_good_value);
}

TEST_F(X11Images, RefusedLogarithmicRangeDrawsNothing) {
  const float image[2] = {1, 2};
  dg_x11_zscaling(1);
  int result = 0;
  const auto lines = capture_stdout_lines([&] {
    dg_x11_rmca(0, 100, 100, 200, 200, 2, 1, 1, 1, 2, 1, image, nullptr, 0, 2, 0, result);
  });
  dg_x11_zscaling(0);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: Log Scaling range unacceptable");
  EXPECT_EQ(lines[1], "       minimum = 0.000000, maximum = 2.000000");
  EXPECT_EQ(marked_in(100, 500, 200, 610), 0);
}

TEST_F(X11Images, RasterCellsCopiedToTheWindow) {
  const std::uint8_t raster[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> cells(raster, raster + 12);
  cells[5] = static_cast<std::uint8_t>(named(2));  // column 2, row 2 (1-based) of 4 x 3
  cells[6] = static_cast<std::uint8_t>(named(4));
  int result = 0;
  dg_x11_bca(10, 20, 4, 3, 2, 2, 2, 1, cells.data(), result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(colour_at(10, 20), (Rgb8{255, 0, 0}));
  EXPECT_EQ(colour_at(11, 20), (Rgb8{0, 0, 255}));
  EXPECT_EQ(colour_at(12, 20), white);
  EXPECT_EQ(colour_at(10, 21), white);
}

}  // namespace
