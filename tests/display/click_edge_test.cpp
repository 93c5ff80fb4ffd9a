// A click exactly on the far corner of the drawn image: the pixel shown is
// the last one of the region, and nothing is read beyond the data array
// (the address sanitizer stops the test if it were).
#include <gtest/gtest.h>

#include <vector>

#include "display/display_commands.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "plot/colour_bar.h"
#include "plot/plot_settings.h"
#include "services/status.h"

namespace {

TEST(ClickInformation, AClickOnTheFarCornerStaysInsideTheData) {
  int status = st_good_value;
  st_def_system(status);
  gs_open_noterm(status);
  ASSERT_EQ(status, st_good_value);
  constexpr int nx = 40, ny = 30;
  // Arrays of exactly the data's size, so that one element past is outside.
  std::vector<float> data(nx * ny, 1.0f), x_axis(nx), y_axis(ny);
  std::vector<bool> unused;
  for (int i = 0; i < nx; ++i) x_axis[i] = i + 0.5f;
  for (int j = 0; j < ny; ++j) y_axis[j] = j + 0.5f;
  VsoDataSet current;
  current.data = data.data();
  current.x_axis = x_axis.data();
  current.y_axis = y_axis.data();
  current.xmaxdat = current.xnumdat = current.xendelm = nx;
  current.ymaxdat = current.ynumdat = current.yendelm = ny;
  current.defined = true;
  VsoDataSet memory;
  // The image as drawn: its data range the pixel edges 0..40 by 0..30.
  gs_set_dddr(0.0f, 0.0f, 40.0f, 30.0f, status);
  gs_set_dgpp(0.1f, 0.4f, 0.6f, 0.8f, status);
  gs_set_dlutpc(false, 0.0f, 0.0f, 0.0f, 0.0f, status);
  dg_datawindow(0.0f, 0.0f, 40.0f, 30.0f, status);
  dg_viewport(0.1f, 0.4f, 0.6f, 0.8f, status);
  struct Case {
    const char* name;
    float x, y;
  };
  const Case cases[] = {{"top right corner", 40.0f, 30.0f},
                        {"right edge", 40.0f, 12.0f},
                        {"top edge", 7.0f, 30.0f},
                        {"bottom left corner", 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool draw_data = true, draw_menu = true;
    vso_click(c.x, c.y, draw_data, draw_menu, current, memory, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_FALSE(draw_data);
    EXPECT_FALSE(draw_menu);
  }
  gs_close_graphics(status);
}

}  // namespace
