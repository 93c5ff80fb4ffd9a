// The plotting state at its defaults over a kernel whose window keeps what
// it is handed: the point lists, the texts with their positions, and the
// image and colour-bar cells with their limits.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/transform.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "tests/graphics/kernel_fixture.h"

// Stands in for the X11 window of the kernel, so that plot tests can check what was drawn without
// a display. The window's callbacks append each accepted drawing call to shared lists and return
// 0; the two fail flags make the line or index-cell callback return 1 and keep nothing. The lists
// and flags are globals because the callbacks capture nothing. The fixture swaps the device in
// before it opens the window, sets the plotting defaults and then empties the lists.
struct KeptLine {
  std::vector<float> x, y;
};
struct KeptText {
  float x, y;
  std::string text;
};
struct KeptCells {
  DgCellRegion region;
  bool image;  // false: colour indices (a colour bar)
  float lower, upper;
  int mask_colour;
  std::vector<int> indices;
};

inline std::vector<KeptLine> kept_lines;
inline std::vector<KeptText> kept_texts;
inline std::vector<KeptCells> kept_cells;
inline bool fail_cells = false;
inline bool fail_lines = false;

inline const DgDevice& keeping_window() {
  static const DgDevice device = [] {
    DgDevice d = recording_device<dg_class_x11>();
    d.polyline = [](int n, const float* x, const float* y, int&) {
      if (fail_lines) return 1;
      kept_lines.push_back({std::vector<float>(x, x + n), std::vector<float>(y, y + n)});
      return 0;
    };
    d.text = [](float x, float y, std::string_view text, int&) {
      kept_texts.push_back({x, y, std::string(text)});
      return 0;
    };
    d.realcells = [](const DgCellRegion& r, bool, const float*, const bool*, float lower,
                     float upper, int mask_colour, int&) {
      kept_cells.push_back({r, true, lower, upper, mask_colour, {}});
      return 0;
    };
    d.cells = [](const DgCellRegion& r, const int* array, int&) {
      if (fail_cells) return 1;
      // Only the first row of indices is kept, so a bar 240 cells wide gives 240 entries however
      // many rows it has.
      kept_cells.push_back({r, false, 0, 0, 0, std::vector<int>(array, array + r.nx)});
      return 0;
    };
    return d;
  }();
  return device;
}

class Drawing : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    dg_replace_device(dg_class_x11, &keeping_window());
    open_active(1, 11);
    // Plot colour n maps to device index 100 + n, so colour 3 shows up in the kept cells as 103.
    for (int n = 1; n <= 15; ++n) gs_db_colours.index[static_cast<std::size_t>(n - 1)] = 100 + n;
    dg_set_imagerange(16, 255, status);
    gs_def_attributes(status);
    gs_def_imagescale(status);
    gs_def_pixellimits(status);
    gs_def_maskcolour(status);
    ASSERT_EQ(status, st_good_value);
    clear_kept();
  }
  void TearDown() override {
    // The flags outlive the test object; left set, they would make the next test's drawing fail.
    fail_cells = false;
    fail_lines = false;
    KernelTest::TearDown();
  }
  static void clear_kept() {
    kept_lines.clear();
    kept_texts.clear();
    kept_cells.clear();
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const KeptText& t : kept_texts) out.push_back(t.text);
    return out;
  }
  // A frame of data window x1..x2 by y1..y2 on the default page position,
  // recorded as drawn.
  void frame(float x1, float y1, float x2, float y2) {
    float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
    gs_inq_gpp(px1, py1, px2, py2, status);
    gs_set_dddr(x1, y1, x2, y2, status);
    gs_set_dgpp(px1, py1, px2, py2, status);
    dg_datawindow(x1, y1, x2, y2, status);
    dg_viewport(px1, py1, px2, py2, status);
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(status, st_good_value);
  }
};
