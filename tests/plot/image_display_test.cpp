// Images of 2-D data: the plot entries, intensity ranges by scaling mode,
// square pixels, the colour bar and the state left behind.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "plot/colour_bar.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "tests/plot/drawing_fixture.h"
#include "tests/support/capture.h"

namespace {

// An image of nx x ny values with pixel centres at 0.5, 1.5, ...
struct Image {
  // Values are stored row by row with x running fastest, the layout the plot entries are given
  // together with nx and ny.
  int nx, ny;
  std::vector<float> data, x_axis, y_axis;
  // A plain bool array, because the plot entry takes a pointer to bool and a vector of bool cannot
  // supply one. The empty parentheses in the constructor set it to false throughout.
  std::unique_ptr<bool[]> mask;
  Image(int x, int y, float value = 0.0f)
      : nx(x), ny(y), data(static_cast<std::size_t>(x * y), value),
        mask(new bool[static_cast<std::size_t>(x * y)]()) {
    // Centres half a unit in make the pixel edges whole numbers: 20 columns have centres 0.5 to
    // 19.5 and cover 0 to 20.
    for (int i = 0; i < x; ++i) x_axis.push_back(static_cast<float>(i) + 0.5f);
    for (int j = 0; j < y; ++j) y_axis.push_back(static_cast<float>(j) + 0.5f);
  }
  // Columns and rows count from 1, as in the plot calls. With nx = 20, at(3, 2) is element 1 * 20
  // + 3 - 1 = 22. The indices are not checked.
  float& at(int x, int y) { return data[static_cast<std::size_t>((y - 1) * nx + x - 1)]; }
  // Without a region the whole image is drawn: a negative end stands for the last column or row.
  // An end of 0 is passed on unchanged.
  void draw(int& status, int xs = 1, int ys = 1, int xe = -1, int ye = -1) {
    gs_mplot(true, nx, ny, data.data(), mask.get(), x_axis.data(), y_axis.data(), xs, ys,
             xe < 0 ? nx : xe, ye < 0 ? ny : ye, "Title", "Columns", "Rows", "Intensity", status);
  }
};

class Images : public Drawing {
 protected:
  // Finds the first image kept since the last clear_kept, or null if there is none. The pointer
  // goes into the kept_cells vector, so it must not be used after another drawing or a clear.
  const KeptCells* image_cells() const {
    for (const KeptCells& c : kept_cells)
      if (c.image) return &c;
    return nullptr;
  }
  // The same search for the colour bar, which arrives as colour indices instead of real values;
  // the pointer has the same short life.
  const KeptCells* bar_cells() const {
    for (const KeptCells& c : kept_cells)
      if (!c.image) return &c;
    return nullptr;
  }
};

TEST_F(Images, RegionChecksOfTheEntries) {
  Image im(10, 8);
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, xs, ys, xe, ye;
    int code;
  };
  const Case cases[] = {
      {"no columns declared", 0, 8, 1, 1, 2, 2, 140001},
      {"no rows declared", 10, 0, 1, 1, 2, 2, 140002},
      {"x end beyond the array", 10, 8, 1, 1, 11, 8, 140005},
      {"x start after x end", 10, 8, 5, 1, 4, 8, 140005},
      {"y start below 1", 10, 8, 1, 0, 10, 8, 140006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its error code here, so each call starts from a good status.
    status = st_good_value;
    gs_plot(c.xmaxdat, c.ymaxdat, im.data.data(), im.x_axis.data(), im.y_axis.data(), c.xs, c.ys,
            c.xe, c.ye, "", "", "", "", status);
    EXPECT_EQ(status, c.code);
    EXPECT_TRUE(kept_cells.empty());
  }
  status = st_good_value;
  // Columns 3 to 3 form a valid region of the array, yet the image entry refuses it; gs_mplot
  // draws such a region as a graph instead, as the last test shows.
  gs_2dimage(10, 8, im.data.data(), im.x_axis.data(), im.y_axis.data(), 3, 1, 3, 8, "", "", "",
             "", status);
  EXPECT_EQ(status, 140005) << "an image needs two columns";
  status = st_good_value;
  gs_2dimage(10, 8, im.data.data(), im.x_axis.data(), im.y_axis.data(), 1, 4, 10, 4, "", "", "",
             "", status);
  EXPECT_EQ(status, 140006) << "and two rows";
}

TEST_F(Images, AutomaticRangeIsDrawnAndKept) {
  Image im(20, 10);
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 20; ++x) im.at(x, y) = static_cast<float>(x + 100 * y);
  // Only columns 3 to 18 and rows 2 to 9 count towards the range: the lowest value is 3 + 200 =
  // 203 and the highest 18 + 900 = 918. The whole array would give 101 and 1020.
  im.draw(status, 3, 2, 18, 9);
  ASSERT_EQ(status, st_good_value);
  const KeptCells* cells = image_cells();
  ASSERT_NE(cells, nullptr);
  EXPECT_FLOAT_EQ(cells->lower, 203.0f);
  EXPECT_FLOAT_EQ(cells->upper, 918.0f);
  // Both ends of the region belong to it: 18 - 3 + 1 = 16 columns and 9 - 2 + 1 = 8 rows.
  EXPECT_EQ(cells->region.nx, 16);
  EXPECT_EQ(cells->region.ny, 8);
  EXPECT_EQ(cells->mask_colour, 103) << "RED";
  // The region reaches half a pixel beyond the outermost centres.
  EXPECT_FLOAT_EQ(cells->region.x1, 2.0f);
  EXPECT_FLOAT_EQ(cells->region.x2, 18.0f);
  EXPECT_FLOAT_EQ(cells->region.y1, 1.0f);
  EXPECT_FLOAT_EQ(cells->region.y2, 9.0f);
  int mode = -1;
  float minimum = 0, maximum = 0;
  gs_inq_imagescale(mode, minimum, maximum, status);
  // The mode stays automatic although the range found while drawing has been stored beside it.
  EXPECT_EQ(mode, 0);
  EXPECT_FLOAT_EQ(minimum, 203.0f);
  EXPECT_FLOAT_EQ(maximum, 918.0f);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_idr(x1, y1, x2, y2, status);
  EXPECT_FLOAT_EQ(x1, 2.0f);
  EXPECT_FLOAT_EQ(y2, 9.0f);
}

TEST_F(Images, TheTransformIsLeftOnTheImage) {
  Image im(40, 30, 1.0f);
  im.at(5, 5) = 9.0f;
  im.draw(status);
  ASSERT_EQ(status, st_good_value);
  float d[4], dd[4], v[4], dg[4];
  dg_inq_datawindow(d[0], d[1], d[2], d[3], status);
  gs_inq_dddr(dd[0], dd[1], dd[2], dd[3], status);
  dg_inq_viewport(v[0], v[1], v[2], v[3], status);
  gs_inq_dgpp(dg[0], dg[1], dg[2], dg[3], status);
  // The colour bar is drawn with a range and page position of its own. Afterwards the kernel's
  // transform and the recorded one must agree again, and the values below show that they are the
  // image's, 0 to 40 in x.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(d[i], dd[i]);
    EXPECT_FLOAT_EQ(v[i], dg[i]);
  }
  EXPECT_FLOAT_EQ(dd[0], 0.0f);
  EXPECT_FLOAT_EQ(dd[2], 40.0f);
}

TEST_F(Images, SquarePixelsShrinkTheFrameAboutItsCentre) {
  struct Case {
    const char* name;
    int nx, ny;
    bool square;
    float x1, y1, x2, y2;
  };
  // The page position is 0.5 by 0.5 with its centre at (0.35, 0.45). At 100 x 50 the height
  // becomes 0.5 * 50 / 100 = 0.25, so y runs from 0.325 to 0.575. At 25 x 100 the width becomes
  // 0.125, so x runs from 0.2875 to 0.4125.
  const Case cases[] = {
      {"wide image keeps the width", 100, 50, true, 0.1f, 0.325f, 0.6f, 0.575f},
      {"tall image keeps the height", 25, 100, true, 0.2875f, 0.2f, 0.4125f, 0.7f},
      {"without square pixels the page position", 100, 50, false, 0.1f, 0.2f, 0.6f, 0.7f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gs_set_gpp(0.1f, 0.2f, 0.6f, 0.7f, status);
    gs_set_iaspect(c.square, status);
    Image im(c.nx, c.ny, 1.0f);
    im.at(1, 1) = 2.0f;
    im.draw(status);
    ASSERT_EQ(status, st_good_value);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    gs_inq_dgpp(x1, y1, x2, y2, status);
    EXPECT_NEAR(x1, c.x1, 1e-5);
    EXPECT_NEAR(y1, c.y1, 1e-5);
    EXPECT_NEAR(x2, c.x2, 1e-5);
    EXPECT_NEAR(y2, c.y2, 1e-5);
    // The colour bar spans the wanted width whatever the frame.
    bool drawn = false;
    float b[4];
    gs_inq_dlutpc(drawn, b[0], b[1], b[2], b[3], status);
    EXPECT_TRUE(drawn);
    // For the tall image this differs from the frame, which starts at 0.2875: the bar follows the
    // page position that was asked for, not the shrunken one.
    EXPECT_FLOAT_EQ(b[0], 0.1f);
    EXPECT_FLOAT_EQ(b[2], 0.6f);
  }
}

TEST_F(Images, ColourBarUnderTheDefaultFrame) {
  Image im(16, 16);
  im.at(3, 3) = 10.0f;
  im.draw(status);
  ASSERT_EQ(status, st_good_value);
  bool drawn = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dlutpc(drawn, x1, y1, x2, y2, status);
  EXPECT_TRUE(drawn);
  EXPECT_NEAR(x1, 0.1f, 1e-6);
  EXPECT_NEAR(y1, 0.2678933f, 1e-6);
  EXPECT_NEAR(x2, 0.6071067f, 1e-6);
  EXPECT_NEAR(y2, 0.2928933f, 1e-6);
  const KeptCells* bar = bar_cells();
  ASSERT_NE(bar, nullptr);
  // One cell for each index of the image range the fixture sets, 255 - 16 + 1 = 240, from the
  // first index to the last.
  EXPECT_EQ(bar->region.nx, 240);
  EXPECT_EQ(bar->indices.front(), 16);
  EXPECT_EQ(bar->indices.back(), 255);
  // The bar's x axis is the intensity itself, here from the background's 0 to the single pixel of
  // 10.
  EXPECT_FLOAT_EQ(bar->region.x1, 0.0f);
  EXPECT_FLOAT_EQ(bar->region.x2, 10.0f);
  // The bar's own axis is numbered 0 .. 10 every 1, and its label follows.
  bool has_ten = false, has_label = false;
  for (const std::string& t : texts()) {
    has_ten = has_ten || t == "10";
    has_label = has_label || t == "Intensity";
  }
  EXPECT_TRUE(has_ten);
  EXPECT_TRUE(has_label);
}

TEST_F(Images, ColourBarSwitchedOffDrawsNothingAndKeepsTheRecord) {
  // A recognisable rectangle is recorded first. Finding it unchanged after the drawing shows that
  // a display without a bar does not overwrite the record.
  gs_set_dlutpc(true, 0.1f, 0.2f, 0.3f, 0.4f, status);
  gs_set_lut(false, false, status);
  Image im(8, 8);
  im.at(2, 2) = 3.0f;
  im.draw(status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(bar_cells(), nullptr);
  bool drawn = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dlutpc(drawn, x1, y1, x2, y2, status);
  EXPECT_TRUE(drawn);
  EXPECT_FLOAT_EQ(x1, 0.1f);
  EXPECT_FLOAT_EQ(y2, 0.4f);
}

// Works on two numbers alone and needs no window, hence no fixture.
TEST(UsableRange, AsTheColourBarShowsIt) {
  struct Case {
    const char* name;
    bool logarithmic;
    float minimum, maximum;
    float lower, upper;
  };
  // A constant linear range is widened by a tenth of its size to both sides, so 5 becomes 4.5 to
  // 5.5. A constant logarithmic one is halved and doubled, so 2 becomes 1 to 4. With a minimum of
  // 0 the logarithmic lower limit has to be made up: 0.001 below 500, but 5.0e-7, a ten-thousandth
  // of the maximum, below 0.005.
  const Case cases[] = {
      {"linear, all zero", false, 0.0f, 0.0f, -0.1f, 0.1f},
      {"linear, constant 5", false, 5.0f, 5.0f, 4.5f, 5.5f},
      {"linear, constant -5 still rises", false, -5.0f, -5.0f, -5.5f, -4.5f},
      {"linear, a range stays", false, -2.0f, 3.0f, -2.0f, 3.0f},
      {"log, nothing above 0", true, -3.0f, 0.0f, 1.0e-10f, 1.0e-9f},
      {"log, from 0 to 500", true, 0.0f, 500.0f, 0.001f, 500.0f},
      {"log, from 0 to 0.005", true, 0.0f, 0.005f, 5.0e-7f, 0.005f},
      {"log, constant 2", true, 2.0f, 2.0f, 1.0f, 4.0f},
      {"log, a positive range stays", true, 0.5f, 50.0f, 0.5f, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The call changes both limits in place, so it gets copies of the table's values.
    float lower = c.minimum, upper = c.maximum;
    gs_cal_usablerange(c.logarithmic, lower, upper);
    EXPECT_FLOAT_EQ(lower, c.lower);
    EXPECT_FLOAT_EQ(upper, c.upper);
  }
}

TEST_F(Images, AConstantNegativeImageIsShown) {
  Image im(8, 8, -5.0f);
  im.draw(status);
  ASSERT_EQ(status, st_good_value);
  const KeptCells* cells = image_cells();
  ASSERT_NE(cells, nullptr);
  // Scaling -5 by 0.9 and 1.1 would give limits that fall, -4.5 to -5.5. The margin has to be
  // taken from the magnitude, which gives -5.5 to -4.5, and the bar must show the same limits as
  // the image.
  EXPECT_LT(cells->lower, cells->upper);
  EXPECT_FLOAT_EQ(cells->lower, -5.5f);
  ASSERT_NE(bar_cells(), nullptr);
  EXPECT_FLOAT_EQ(bar_cells()->region.x1, -5.5f);
  EXPECT_FLOAT_EQ(bar_cells()->region.x2, -4.5f);
}

// A range that does not rise is corrected with a warning: frame and colour
// bar show the corrected range, no cells are drawn, and the corrected range
// is kept, so that the next display draws the cells without a warning.
TEST_F(Images, ARangeThatDoesNotRiseIsCorrectedKeptAndDrawnNextTime) {
  struct Case {
    const char* name;
    int mode;
    float minimum, maximum;
    const char* warning;
    float lower, upper;
  };
  // The image runs from 0 to 63.
  const Case cases[] = {
      {"user minimum above every value", 2, 100.0f, 1.0f,
       "WARNING: The maximum data value is less than the user input minimum", -937.0f, 63.0f},
      {"user range of one value", 1, 5.0f, 5.0f,
       "WARNING: The minimum data value is greater than the user input maximum", 5.0f, 1005.0f},
      {"user maximum below every value", 3, 0.0f, -10.0f,
       "WARNING: The minimum data value is greater than the user input maximum", 0.0f, 1000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image im(8, 8);
    for (int i = 0; i < 64; ++i) im.data[static_cast<std::size_t>(i)] = static_cast<float>(i);
    gs_set_imagescale(c.mode, c.minimum, c.maximum, status);
    // Drops the cells of the previous case, whose second display did draw an image.
    clear_kept();
    std::string out = capture_stdout([&] { im.draw(status); });
    ASSERT_EQ(status, st_good_value);
    EXPECT_NE(out.find(c.warning), std::string::npos) << out;
    EXPECT_NE(out.find("         Z-value (intensity)"), std::string::npos) << out;
    EXPECT_NE(out.find("         Use \"Z-SCALE\" to change values or scaling mode"),
              std::string::npos);
    // The bar below is still expected, so the missing image is not the result of a display that
    // stopped early; the status is good as well.
    EXPECT_EQ(image_cells(), nullptr) << "no cells with the corrected range";
    ASSERT_NE(bar_cells(), nullptr);
    EXPECT_FLOAT_EQ(bar_cells()->region.x1, c.lower);
    EXPECT_FLOAT_EQ(bar_cells()->region.x2, c.upper);
    int mode = -1;
    float minimum = 0, maximum = 0;
    gs_inq_imagescale(mode, minimum, maximum, status);
    EXPECT_EQ(mode, c.mode);
    EXPECT_FLOAT_EQ(minimum, c.lower) << "the corrected range is kept";
    EXPECT_FLOAT_EQ(maximum, c.upper);

    // Nothing is set between the two displays, so the second can only take its range from what the
    // first one stored.
    clear_kept();
    out = capture_stdout([&] { im.draw(status); });
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    const KeptCells* cells = image_cells();
    ASSERT_NE(cells, nullptr) << "the next display draws the cells";
    EXPECT_FLOAT_EQ(cells->lower, c.lower);
    EXPECT_FLOAT_EQ(cells->upper, c.upper);
  }
}

TEST_F(Images, UserRangeIsUsedAsGiven) {
  Image im(8, 8);
  im.at(4, 4) = 50.0f;
  // The data run from 0 to 50, beyond both limits, so a range taken from the data would show up at
  // once.
  gs_set_imagescale(1, 10.0f, 20.0f, status);
  im.draw(status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_NE(image_cells(), nullptr);
  EXPECT_FLOAT_EQ(image_cells()->lower, 10.0f);
  EXPECT_FLOAT_EQ(image_cells()->upper, 20.0f);
}

TEST_F(Images, AFailingColourBarPutsTheImageTransformBack) {
  Image im(20, 10);
  im.at(1, 1) = 1.0f;
  // Only the index cells fail. The image goes through the real-valued cells and succeeds, so the
  // error arises while the transform is set for the bar.
  fail_cells = true;
  im.draw(status);
  EXPECT_NE(status, st_good_value);
  float d[4], v[4];
  // The inquiries get a status of their own, because the fixture's still holds the error of the
  // drawing.
  int s = st_good_value;
  gs_inq_dddr(d[0], d[1], d[2], d[3], s);
  gs_inq_dgpp(v[0], v[1], v[2], v[3], s);
  EXPECT_FLOAT_EQ(d[0], 0.0f) << "the image's range, not the bar's";
  EXPECT_FLOAT_EQ(d[2], 20.0f);
  EXPECT_FLOAT_EQ(d[3], 10.0f);
  // Under the default frame the bar ends at about 0.293, so a lower edge above 0.3 cannot be the
  // bar's.
  EXPECT_GT(v[1], 0.3f) << "the image's page position, not the bar's";
  float w[4];
  // The kernel's own data window must be back too, not only the recorded one.
  dg_inq_datawindow(w[0], w[1], w[2], w[3], s);
  EXPECT_FLOAT_EQ(w[2], 20.0f);
}

TEST_F(Images, ScalingRangeOfOtherDrawers) {
  Image im(8, 8);
  for (int i = 0; i < 64; ++i) im.data[static_cast<std::size_t>(i)] = static_cast<float>(i);
  float minimum = 0, maximum = 0;
  // Blocks of 2 x 2 pixels are averaged before the limits are taken. The first block gives 18 / 4
  // = 4.5 and the last 234 / 4 = 58.5, not the 0 and 63 of single pixels.
  gs_cal_zrange(8, 8, im.data.data(), 1, 1, 8, 8, 2, 0, minimum, maximum, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_FLOAT_EQ(minimum, (0 + 1 + 8 + 9) / 4.0f) << "averages of 2 x 2 blocks";
  EXPECT_FLOAT_EQ(maximum, (54 + 55 + 62 + 63) / 4.0f);
  // In mode 2 the minimum is input as well as output: 100 lies above the largest value, 63, so it
  // comes back corrected by the same rule as in a display.
  minimum = 100.0f;
  const std::string out = capture_stdout(
      [&] { gs_cal_zrange(8, 8, im.data.data(), 1, 1, 8, 8, 1, 2, minimum, maximum, status); });
  EXPECT_FLOAT_EQ(minimum, 63.0f - 1000.0f);
  EXPECT_NE(out.find("WARNING: The maximum data value is less than the user input minimum"),
            std::string::npos);
  EXPECT_TRUE(kept_cells.empty()) << "draws nothing";
}

TEST_F(Images, ImageStateSetters) {
  struct Case {
    const char* name;
    // The lambdas capture nothing and so convert to this plain function pointer.
    void (*call)(int&);
    int code;
  };
  // Mode 1 refuses limits that fall but accepts equal ones; these are corrected only when an image
  // is drawn. Mode 2 accepts falling limits. The cases share the plotting state, so what an
  // accepted call stores is still there after the loop.
  const Case cases[] = {
      {"mode 5", [](int& s) { gs_set_imagescale(5, 0, 1, s); }, 140017},
      {"mode 1 downwards", [](int& s) { gs_set_imagescale(1, 2, 1, s); }, 140013},
      {"mode 2 downwards is stored", [](int& s) { gs_set_imagescale(2, 2, 1, s); }, st_good_value},
      {"mode 1 of one value", [](int& s) { gs_set_imagescale(1, 5, 5, s); }, st_good_value},
      {"display limit 4001", [](int& s) { gs_set_pixellimits(4001, 200, s); }, 140017},
      {"second limit 0", [](int& s) { gs_set_pixellimits(600, 0, s); }, 140017},
      {"largest limits", [](int& s) { gs_set_pixellimits(4000, 2000, s); }, st_good_value},
      {"idr of equal x", [](int& s) { gs_set_idr(1, 0, 1, 1, s); }, st_good_value},
      {"idr downwards in y", [](int& s) { gs_set_idr(0, 1, 1, 0, s); }, 140014},
      {"mask colour 16", [](int& s) { gs_set_maskcolour(16, s); }, 140017},
      {"bar drawn downwards", [](int& s) { gs_set_dlutpc(true, 1, 0, 0, 1, s); }, 140013},
      {"bar not drawn, any rectangle", [](int& s) { gs_set_dlutpc(false, 1, 1, -1, -1, s); },
       st_good_value},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s = st_good_value;
    (void)capture_stdout([&] { c.call(s); });
    EXPECT_EQ(s, c.code);
  }
  int limit = 0, second = 0;
  gs_inq_pixellimits(limit, second, status);
  // These are the values of the one accepted call, which sits exactly on the largest limits; 4001
  // was refused.
  EXPECT_EQ(limit, 4000);
  EXPECT_EQ(second, 2000);
  int s = st_good_value;
  // An x range running from 2 down to 1 also prints a message naming the routine and the offending
  // limits.
  const std::string out = capture_stdout([&] { gs_set_idr(2, 0, 1, 1, s); });
  EXPECT_NE(out.find("GS_SET_IDR: Bad image data region"), std::string::npos);
  EXPECT_NE(out.find("xmaxidr = "), std::string::npos);
}

TEST_F(Images, OneRowAndOneColumnBecomeGraphsAndLeaveTheAxesFlags) {
  Image im(10, 6, 2.0f);
  // The intensity becomes the y axis of the graphs, so logarithmic intensity scaling makes that
  // axis logarithmic while they are drawn.
  dg_set_logzscaling(true, status);
  // In turn row 3, column 4 and the single pixel (2, 2). The kept cells need no clearing between
  // the passes, since none of them may draw an image.
  for (auto [xs, ys, xe, ye] : {std::array{1, 3, 10, 3}, std::array{4, 1, 4, 6}, std::array{2, 2, 2, 2}}) {
    im.draw(status, xs, ys, xe, ye);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(image_cells(), nullptr) << "no image";
    bool x_linear = false, y_linear = false;
    // Asked after each pass, so a flag left behind by one graph is reported for the region that
    // caused it.
    gs_inq_axesloglin(x_linear, y_linear, status);
    EXPECT_TRUE(x_linear);
    EXPECT_TRUE(y_linear) << "the graph's logarithmic y axis is not kept";
  }
}

}  // namespace
