// Opening the graphics: the options of the command line, the defaults of
// the toolkit and the window's workstation, on a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/kernel_state.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/progress_bar.h"
#include "plot/annotations.h"
#include "plot/colours.h"
#include "plot/plot_settings.h"
#include "services/runtime_options.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

using Rect = std::vector<float>;

class OpenGraphics : public KernelTest {
 protected:
  void TearDown() override {
    gs_doc_control = {};
    KernelTest::TearDown();
  }
  // Opens the graphics with the words after the program name; returns what
  // was written.
  std::string open_with(std::vector<std::string> words) {
    words.insert(words.begin(), "venso");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    io_set_args(static_cast<int>(argv.size()), argv.data());
    int s = st_good_value;
    dg_close(s);  // opened again by the start of the graphics
    device_log.clear();
    const std::string out = capture_stdout([&] { gs_open_graphics(status); });
    return out;
  }
  int format() {
    int f = -1;
    gs_inq_windowformat(f, status);
    return f;
  }
  bool opened_as(int type) const {
    return std::find(device_log.begin(), device_log.end(),
                     "10 open " + std::to_string(type) + " 0") != device_log.end();
  }
  template <typename Inquiry>
  Rect rect(Inquiry inq) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    inq(x1, y1, x2, y2, status);
    return {x1, y1, x2, y2};
  }
};

TEST_F(OpenGraphics, WithoutOptionsAPortraitWindowAndTheDefaultColourCounts) {
  const std::string out = open_with({});
  ASSERT_EQ(status, st_good_value) << out;
  EXPECT_TRUE(opened_as(11));
  EXPECT_EQ(dg_db_colours.shared_cells, 108);
  EXPECT_EQ(dg_db_colours.private_size, 210);
  EXPECT_EQ(format(), 0);
  EXPECT_EQ(dg_db_system.state[0], dg_state_active);
  EXPECT_EQ(dg_db_system.id[0], 1);
  int choice = 0, levels = 0;
  gs_inq_lutchoice(choice, levels, status);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(levels, dg_db_colours.max_image - dg_db_colours.min_image + 1);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

TEST_F(OpenGraphics, DefaultsOfTheToolkitRegions) {
  open_with({});
  EXPECT_EQ(rect(gs_inq_guiregion), (Rect{0, 0, 0.7071f, 0.15f}));
  EXPECT_EQ(rect(gs_inq_menuregion), (Rect{0, 0, 0.7071f, 0.15f}));
  EXPECT_EQ(rect(gs_inq_message), (Rect{0, 0, 0.7071f, 1.0f}));
  EXPECT_EQ(rect(gs_inq_gpp), (Rect{0.1f, 0.3928933f, 0.6071067f, 0.9f}));
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int style = -1;
  gs_inq_progress(x1, y1, x2, y2, style, status);
  EXPECT_EQ((Rect{x1, y1, x2, y2, float(style)}), (Rect{0, 0, 0.7071f, 0.29f, 0}));
  int order = 0, columns = 0, title = 0, item = 0;
  gs_inq_menulayout(order, columns, title, item, status);
  EXPECT_EQ((std::vector<int>{order, columns, title, item}), (std::vector<int>{0, 1, 40, 20}));
  std::vector<int> menu_style(8);
  gs_inq_menustyle(menu_style[0], menu_style[1], menu_style[2], menu_style[3], menu_style[4],
                   menu_style[5], menu_style[6], menu_style[7], status);
  EXPECT_EQ(menu_style, (std::vector<int>{1, 5, 1, 6, 2, 1, 5, 1}));
  EXPECT_FALSE(gs_doc_control.print_forms);
  EXPECT_FALSE(gs_doc_control.print_menus);
}

TEST_F(OpenGraphics, LandscapeMovesEveryRegion) {
  const std::string out = open_with({"land", "+LAND"});
  ASSERT_EQ(status, st_good_value) << out;
  EXPECT_TRUE(opened_as(12));
  EXPECT_EQ(format(), 1);
  EXPECT_EQ(rect(gs_inq_gpp), (Rect{0.1f, 0.1f, 0.8f, 0.6571f}));
  EXPECT_EQ(rect(gs_inq_dgpp), (Rect{0.1f, 0.1f, 0.8f, 0.6571f}));
  EXPECT_EQ(rect(gs_inq_message), (Rect{0, 0, 1, 0.7071f}));
  EXPECT_EQ(rect(gs_inq_guiregion), (Rect{0, 0, 0.9f, 0.1f}));
  EXPECT_EQ(rect(gs_inq_menuregion), (Rect{0.9f, 0, 1, 0.7071f}));
  bool output = true, frame = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_key(output, x1, y1, x2, y2, frame, status);
  EXPECT_EQ((Rect{x1, y1, x2, y2}), (Rect{0.7071f, 0.1f, 0.9f, 0.6071f}));
  EXPECT_FALSE(output) << "the key keeps its flags";
  EXPECT_TRUE(frame);
}

TEST_F(OpenGraphics, OptionWords) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    int colours;   // 0: the counts 108 and 210
    bool warned;
    bool forms, menus;
    int format;
  };
  const Case cases[] = {
      {"few colours raised to 16", {"-colours8"}, 16, false, false, false, 0},
      {"many colours cut to 256", {"-COL1000"}, 256, false, false, false, 0},
      {"joined count", {"+col64"}, 64, false, false, false, 0},
      {"no count", {"-COLOURS"}, 0, true, false, false, 0},
      {"count after an equals sign", {"-COLOURS=128"}, 0, true, false, false, 0},
      {"count in the next word", {"-COL", "64"}, 0, true, false, false, 0},
      {"a longer word taken as -COL", {"-COLUMN"}, 0, true, false, false, 0},
      {"print forms, six characters count", {"-DFORMS"}, 0, false, true, false, 0},
      {"print menus", {"+dmenu"}, 0, false, false, true, 0},
      {"landscape needs the whole word", {"LANDSCAPES"}, 0, false, false, false, 0},
      {"landscape", {"-Landscape"}, 0, false, false, false, 1},
      {"words of other readers pass", {"-key", "-dim100x100", "-mac", "run.mac"}, 0, false, false, false, 0},
      {"a bad word does not stop the rest", {"-COL", "LAND", "-COL32"}, 32, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    status = st_good_value;
    KernelTest::reset_kernel();
    const std::string out = open_with(c.words);
    EXPECT_EQ(status, st_good_value) << out;
    EXPECT_EQ(out.find("WARNING: Bad command line option") != std::string::npos, c.warned) << out;
    EXPECT_EQ(dg_db_colours.shared_cells, c.colours == 0 ? 108 : c.colours);
    EXPECT_EQ(dg_db_colours.private_size, c.colours == 0 ? 210 : c.colours);
    EXPECT_EQ(gs_doc_control.print_forms, c.forms);
    EXPECT_EQ(gs_doc_control.print_menus, c.menus);
    EXPECT_EQ(format(), c.format);
    int s = st_good_value;
    gs_close_graphics(s);
  }
}

TEST_F(OpenGraphics, OnlyTheFirstNineteenWordsAreOptions) {
  std::vector<std::string> words(18, "-key");
  words.push_back("-COL40");
  words.push_back("LAND");
  open_with(words);
  EXPECT_EQ(dg_db_colours.shared_cells, 40) << "word 19 is read";
  EXPECT_EQ(format(), 0) << "word 20 is not";
}

TEST_F(OpenGraphics, WindowFormatCodes) {
  open_with({});
  gs_set_windowformat(3, status);
  EXPECT_EQ(format(), 3);
  gs_set_windowformat(4, status);
  EXPECT_EQ(status, 140017);
  status = st_good_value;
  EXPECT_EQ(format(), 3);
  gs_set_windowformat(-1, status);
  EXPECT_EQ(status, 140017);
}

TEST_F(OpenGraphics, ClosingEndsWorkstationAndKernel) {
  open_with({});
  ASSERT_EQ(status, st_good_value);
  device_log.clear();
  gs_close_graphics(status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(dg_db_system.count, 0);
  EXPECT_EQ(dg_db_system.open, 0);
  EXPECT_NE(std::find(device_log.begin(), device_log.end(), "10 close"), device_log.end());
}

TEST_F(OpenGraphics, AWindowThatCannotOpenLeavesTheDefaultsAndTheKernel) {
  failing_classes = {};
  // A device whose window never opens, as on a display that refuses it.
  static const DgDevice refusing = [] {
    DgDevice d = recording_device<dg_class_x11>();
    d.open = [](const DgDeviceType&, int, int& s) {
      st_set(st_mod_dg + st_code_x11, "Subroutine DG_X11_OPEN V0.7", s);
      return false;
    };
    return d;
  }();
  dg_replace_device(dg_class_x11, &refusing);
  int s = st_good_value;
  gs_set_lutchoice(0, 0, s);
  open_with({"LAND"});
  EXPECT_EQ(status, st_mod_dg + st_code_x11);
  EXPECT_EQ(dg_db_system.open, 1);
  EXPECT_EQ(dg_db_system.count, 0);
  int f = -1;
  gs_inq_windowformat(f, s);
  EXPECT_EQ(f, 1);
  int choice = -1, levels = -1;
  gs_inq_lutchoice(choice, levels, s);
  EXPECT_EQ(choice, 0) << "no colour table without a window";
}

}  // namespace
