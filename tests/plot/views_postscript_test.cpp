// Contour plots, pixel-value views, 3-D line views and shaded surfaces
// written to PostScript render in Ghostscript, with ink where each view
// draws.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "plot/colours.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/view_3d.h"
#include "tests/graphics/postscript_fixture.h"
#include "tests/support/capture.h"

namespace {

// Draws one round peak as contours, as written pixel values, as 3-D lines and as a shaded surface,
// each into a PostScript file. The fixture opens the file, puts the settings at their defaults and
// fills the data; a test then draws, checks the shared status and has rendered_colours turn the
// page into a set of colours. The checks rest on which colours occur, not on where they lie.
class ViewsPostScript : public PostScriptTest {
 protected:
  void SetUp() override {
    PostScriptTest::SetUp();
    open_postscript(21);
    dg_def_colours(status);
    gs_def_colours(status);
    gs_def_lutchoice(status);
    gs_colours(status);
    gs_def_attributes(status);
    gs_def_imagescale(status);
    gs_def_pixellimits(status);
    gs_def_maskcolour(status);
    gs_def_3dview(status);
    ASSERT_EQ(status, st_good_value);
    // Pixel i of row j is at j * n + i. The peak is centred on 15.5, between two pixels, so the
    // highest value stored is not 100 but 100 * exp(-0.5 / 60) = 99.2, in the four pixels around
    // the centre.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i)
        data[static_cast<std::size_t>(j * n + i)] =
            100.0f * std::exp(-(std::pow(static_cast<float>(i) - 15.5f, 2.0f) +
                                std::pow(static_cast<float>(j) - 15.5f, 2.0f)) /
                              60.0f);
    for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
  }
  // Renders the page; the colours seen within the drawn graph page position.
  std::set<int> rendered_colours(std::string& messages) {
    dg_update(2, 0, status);
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns a set.
    EXPECT_TRUE(file->render(messages)) << messages;
    const RenderedPage page = file->first_page();
    std::set<int> colours;
    for (int y = 100; y < page.height - 100; y += 3)
      for (int x = 60; x < page.width - 60; x += 3) {
        const Rgb8 c = page.at_point(x, y);
        // Packed as 0xRRGGBB, so black is 0 and white 0xffffff, the numbers the tests look up.
        colours.insert((c.r << 16) | (c.g << 8) | c.b);
      }
    return colours;
  }
  static constexpr int n = 32;
  std::vector<float> data = std::vector<float>(n * n);
  float axis[n];
};

TEST_F(ViewsPostScript, ContourPlot) {
  gs_2dcontour(n, n, data.data(), axis, axis, 1, 1, n, n, "Contours", "X", "Y", "", status);
  ASSERT_EQ(status, st_good_value);
  std::string messages;
  const std::set<int> colours = rendered_colours(messages);
  EXPECT_TRUE(colours.count(0)) << "black lines";
  EXPECT_TRUE(colours.count(0xffffff)) << "on the white page";
}

TEST_F(ViewsPostScript, PixelValueView) {
  // Eight units each way for the eight pixels 12 to 19, so a pixel is one unit wide.
  gs_set_idr(0.5f, 0.5f, 8.5f, 8.5f, status);
  dg_datawindow(0.5f, 0.5f, 8.5f, 8.5f, status);
  dg_viewport(0.1f, 0.2f, 0.6f, 0.7f, status);
  float lo = 0, hi = 0;
  gs_2dcellarray(n, n, data.data(), 12, 12, 19, 19, 0, lo, hi, status);
  ASSERT_EQ(status, st_good_value);
  bool numbers = false;
  // PostScript writes strings in parentheses, so the opening one ties the match to the start of a
  // written text and keeps out coordinates that hold the same digits.
  for (const std::string& line : body()) numbers = numbers || line.find("(99.") != std::string::npos;
  EXPECT_TRUE(numbers) << "the values next to the peak (99.2) are written";
  std::string messages;
  EXPECT_GT(rendered_colours(messages).size(), 10u);
}

TEST_F(ViewsPostScript, LineView) {
  capture_stdout([&] {
    gs_3dlines(true, n, n, data.data(), axis, axis, 1, 1, n, n, "Lines", "X", "Y", "Z", status);
  });
  ASSERT_EQ(status, st_good_value);
  std::string messages;
  EXPECT_TRUE(rendered_colours(messages).count(0));
}

TEST_F(ViewsPostScript, SurfaceIsOneImage) {
  const float h = 16.0f;
  // h is half the data's width of 32. The limits of 1.5 * h are -24 and 24, and h / 100 = 0.16
  // takes a value of 100 to 16, which is h again.
  gs_set_3dview(-16, -16, 0, 0.6f, 0.5f, 30 * h, -1.5f * h, -1.5f * h, 1.5f * h, 1.5f * h,
                h / 100.0f, status);
  gs_set_3daxes(true, true, true, status);
  gs_3dsurface(n, n, data.data(), axis, axis, 1, 1, n, n, "Surface", "", "", "", status);
  ASSERT_EQ(status, st_good_value);
  std::string messages;
  EXPECT_GT(rendered_colours(messages).size(), 30u) << "height colours";
}

}  // namespace
