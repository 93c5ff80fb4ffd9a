// An image drawn into a PostScript file renders in Ghostscript with the
// picture inside its numbered frame and the colour bar under it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "plot/colour_bar.h"
#include "plot/colours.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "tests/graphics/postscript_fixture.h"

namespace {

class ImagePostScript : public PostScriptTest {
 protected:
  void SetUp() override {
    PostScriptTest::SetUp();
    open_postscript(21);
    dg_def_colours(status);
    gs_def_colours(status);
    gs_set_lutchoice(3, 256, status);  // grey-scale: brightness follows the value
    gs_colours(status);
    gs_def_attributes(status);
    gs_def_imagescale(status);
    gs_def_maskcolour(status);
    ASSERT_EQ(status, st_good_value);
  }
  // A page position in points from the page's lower left corner.
  static double point_x(float page) { return 18.0 + 787.1 * page; }
  static double point_y(float page) { return 23.0 + 787.1 * page; }
  static int brightness(const Rgb8& c) { return (c.r + c.g + c.b) / 3; }
};

TEST_F(ImagePostScript, TheImageFillsItsFrame) {
  // A ramp along x: dark on the left of the frame, light on the right.
  constexpr int n = 64;
  std::vector<float> data(n * n), x_axis(n), y_axis(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) data[static_cast<std::size_t>(y * n + x)] = static_cast<float>(x);
  for (int i = 0; i < n; ++i) x_axis[static_cast<std::size_t>(i)] = y_axis[static_cast<std::size_t>(i)] = static_cast<float>(i) + 0.5f;
  gs_plot(n, n, data.data(), x_axis.data(), y_axis.data(), 1, 1, n, n, "Ramp", "Columns", "Rows",
          "Intensity", status);
  ASSERT_EQ(status, st_good_value);
  dg_update(2, 0, status);

  const std::vector<std::string> lines = body();
  bool numbered = false, titled = false;
  for (const std::string& line : lines) {
    numbered = numbered || line == "(60)";
    titled = titled || line == "(Ramp)";
  }
  EXPECT_TRUE(numbered) << "the axes are numbered";
  EXPECT_TRUE(titled);

  std::string messages;
  ASSERT_TRUE(file->render(messages)) << messages;
  const RenderedPage page = file->first_page();
  ASSERT_GT(page.width, 0);
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dgpp(px1, py1, px2, py2, status);
  const float cy = (py1 + py2) / 2.0f, w = px2 - px1;
  const Rgb8 left = page.at_point(point_x(px1 + 0.1f * w), point_y(cy));
  const Rgb8 middle = page.at_point(point_x(px1 + 0.5f * w), point_y(cy));
  const Rgb8 right = page.at_point(point_x(px1 + 0.9f * w), point_y(cy));
  EXPECT_LT(brightness(left), brightness(middle));
  EXPECT_LT(brightness(middle), brightness(right));
  EXPECT_GT(brightness(middle), 60);
  EXPECT_LT(brightness(middle), 200);
  const Rgb8 above = page.at_point(point_x(px1 + 0.5f * w), point_y(py2 + 0.042f));
  EXPECT_EQ(brightness(above), 255) << "white page between the numbers and the title";
  // The bar under the frame runs the same ramp.
  bool drawn = false;
  float b[4];
  gs_inq_dlutpc(drawn, b[0], b[1], b[2], b[3], status);
  ASSERT_TRUE(drawn);
  const float by = (b[1] + b[3]) / 2.0f;
  EXPECT_LT(brightness(page.at_point(point_x(b[0] + 0.1f * (b[2] - b[0])), point_y(by))),
            brightness(page.at_point(point_x(b[0] + 0.9f * (b[2] - b[0])), point_y(by))));
}

}  // namespace
