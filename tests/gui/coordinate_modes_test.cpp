// Points given with the menu of CANCEL, HELP, KEYBOARD and the one-click /
// two-click switch, on a recording device whose pointer answers a script of
// clicks in page coordinates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/transform.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/gui_kept.h"
#include "gui/menus.h"
#include "plot/colours.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

const std::string help[1] = {"help"};
// Pixels along x and along y. It sizes the axis array as well as the n * n data.
constexpr int n = 30;

// Each test queues clicks with script(), calls input() and checks the points, the status and the
// device log. Unlike a single repeated click, the queue gives every request its own answer, so the
// order of the events is the order in which the input asks.
struct Modes : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    data.assign(n * n, 1.0f);
    // Pixel i + 1 has the axis value i + 1, so expected coordinates can be read as pixel numbers.
    for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    show();
    ASSERT_EQ(status, st_good_value);
  }
  void TearDown() override {
    scripted_queue = false;
    KernelTest::TearDown();
  }
  // Pixels centred at 1..30 shown on the page 0.1..0.6 by 0.3..0.8.
  void show() {
    // The window runs half a pixel beyond the first and last centres, so that the edge pixels show
    // in full.
    gs_set_dddr(0.5f, 0.5f, 30.5f, 30.5f, status);
    gs_set_dgpp(0.1f, 0.3f, 0.6f, 0.8f, status);
    dg_datawindow(0.5f, 0.5f, 30.5f, 30.5f, status);
    dg_viewport(0.1f, 0.3f, 0.6f, 0.8f, status);
  }
  // Turns a data value into the page position to click, by the numbers set in show(). page_x(12)
  // is 0.1 + 0.5 * 11.5 / 30, about 0.2917. Change both places together.
  static float page_x(float data_x) { return 0.1f + 0.5f * (data_x - 0.5f) / 30.0f; }
  static float page_y(float data_y) { return 0.3f + 0.5f * (data_y - 0.5f) / 30.0f; }
  // The centre of item k (0-based) of the input's menu of `items` items.
  ScriptedEvent item(int items, int k) {
    static const std::string texts[4] = {"CANCEL", "HELP", "KEYBOARD", "TWO CLICK"};
    int s = st_good_value;
    int order = 0, columns = 0, tw = 0, iw = 0;
    gs_inq_menulayout(order, columns, tw, iw, s);
    gs_set_menulayout(1, 1, 12, 9, s);
    gs_menu({}, io_lines(texts, static_cast<std::size_t>(items)), 0.6f, 0.0f, 0.7f, 0.1f, s);
    // The caller's layout is put back, so that the menu drawn here leaves no changed setting for
    // the input under test.
    gs_set_menulayout(order, columns, tw, iw, s);
    const auto u = static_cast<std::size_t>(k);
    const GsDrawnMenu& m = gs_drawn_menu;
    ScriptedEvent e{0, (m.bx1[u] + m.bx2[u]) / 2.0f, (m.by1[u] + m.by2[u]) / 2.0f, ""};
    // Sets the graph's window and viewport again after the menu, since the clicks are worked out
    // for them.
    show();
    return e;
  }
  static ScriptedEvent click(float page_x, float page_y) { return {0, page_x, page_y, ""}; }
  // Replaces events left from an earlier call and empties the log. Arguments are evaluated first,
  // so a menu drawn by item() is cleared too and later counts cover only the input under test.
  void script(std::vector<ScriptedEvent> events) {
    scripted_events.assign(events.begin(), events.end());
    scripted_queue = true;
    device_log.clear();
  }
  // Calls the input for pixels 1..xend by 1..yend, with the prompt box at 0..0.7 by 0..0.1 of the
  // page. num is the number wanted on entry, 0 for an open number, and the number taken on return.
  // The result goes to the fixture's status.
  void input(int xend, int yend, bool spyglass, bool join, int max, int& num, float* x, float* y) {
    gs_inps_coordinates(false, spyglass, n, n, 1, 1, xend, yend, data.data(), nullptr,
                        axis, axis, "", "", "", "", 0.0f, 0.0f, 0.7f, 0.1f,
                        "POINTS", help, join, max, num, x, y, status);
  }
  int count(const std::string& entry) const {
    int c = 0;
    for (const std::string& line : device_log) c += line.rfind("10 " + entry, 0) == 0;
    return c;
  }
  std::vector<float> data;
  float axis[n];
};

TEST_F(Modes, OneClickPointsAndTheSnappingBand) {
  struct Case {
    const char* name;
    std::vector<ScriptedEvent> clicks;
    float x;
  };
  // The graph is 0.5 of the page wide, so 0.005 is 1 % and 0.015 is 3 %. The last case needs a
  // second click, because the first gives no point.
  const Case cases[] = {
      {"inside", {click(page_x(12), page_y(7))}, 12},
      {"1 % of the width left of the range: on the edge", {click(0.1f - 0.005f, page_y(7))}, 0.5f},
      {"3 % left is passed over", {click(0.1f - 0.015f, page_y(7)), click(page_x(4), page_y(7))}, 4},
  };
  for (const Case& c : cases) {
    script(c.clicks);
    int num = 1;
    float x = 0, y = 0;
    input(n, n, false, false, 1, num, &x, &y);
    ASSERT_EQ(status, st_good_value) << c.name;
    EXPECT_EQ(num, 1) << c.name;
    EXPECT_NEAR(x, c.x, 1e-3) << c.name;
    EXPECT_NEAR(y, 7, 1e-3) << c.name;
  }
}

TEST_F(Modes, ARowGetsThreeItemsAndNoSpyglass) {
  script({click(page_x(5), page_y(1))});
  int num = 1;
  float x = 0, y = 0;
  // The region is one row high. The spyglass is asked for but not switched on, and the menu lacks
  // its fourth item.
  input(n, 1, true, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(gs_drawn_menu.num_items, 3);
  EXPECT_EQ(count("spyglass"), 0);

  script({click(page_x(5), page_y(5))});
  input(n, n, true, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(gs_drawn_menu.num_items, 4);
  EXPECT_NE(std::find(device_log.begin(), device_log.end(), "10 spyglass 1 21"), device_log.end());
  EXPECT_EQ(device_log.back().rfind("10 spyglass 0", 0), 0u) << "switched off at the end";
}

TEST_F(Modes, TwoPointsFollowARectangleAndJoinedPointsClose) {
  script({click(page_x(3), page_y(4)), click(page_x(9), page_y(8))});
  int num = 2;
  float x[3] = {}, y[3] = {};
  input(n, n, false, false, 3, num, x, y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(num, 2);
  EXPECT_NE(std::find_if(device_log.begin(), device_log.end(),
                         [](const std::string& l) { return l.rfind("10 rubberband 2 ", 0) == 0; }),
            device_log.end());

  // Three points, then a click on the prompt box: a closed triangle.
  script({click(page_x(3), page_y(4)), click(page_x(9), page_y(4)), click(page_x(6), page_y(9)),
          click(0.3f, 0.05f)});
  // Starts an open-ended input with joined points, so the last click has to end it.
  num = 0;
  input(n, n, false, true, 3 + 0, num, x, y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(num, 3);
  // After the first point only the joins and the closing side are lines.
  auto first = std::find_if(device_log.begin(), device_log.end(), [](const std::string& l) {
    return l.rfind("10 rubberband 1", 0) == 0;
  });
  ASSERT_NE(first, device_log.end());
  EXPECT_EQ(std::count_if(first, device_log.end(),
                          [](const std::string& l) { return l.rfind("10 polyline 2", 0) == 0; }),
            3)
      << "two joins and the closing side";
}

TEST_F(Modes, TwoClickModeLastsAndMapsBackThroughTheAxis) {
  // Switch to two clicks, click near the corner, then the middle of the
  // magnified view (pixels 1..21): pixel coordinate 10.5 is the centre of
  // pixel 11, which sits at axis value 11.
  script({item(4, 3), click(page_x(1.2f), page_y(1.3f)), click(0.05f, 0.05f)});
  int num = 1;
  float x = 0, y = 0;
  input(n, n, false, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(num, 1);
  EXPECT_NEAR(x, 11.0f, 1e-4);
  EXPECT_NEAR(y, 11.0f, 1e-4);
  EXPECT_EQ(count("realcells"), 1) << "the magnified view";

  // The next call starts in two-click mode.
  script({click(page_x(20), page_y(20)), click(0.025f, 0.075f)});
  input(n, n, false, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  // Window 10..30 (held to the region): pixel 9 + 5.25, pixel 9 + 15.75.
  EXPECT_NEAR(x, 14.75f, 1e-4);
  // 9 + 15.75 + 0.5, by the same half-pixel step as x.
  EXPECT_NEAR(y, 25.25f, 1e-4);

  // A small region holds the magnified window to it: 8 x 6 pixels.
  script({click(page_x(2), page_y(2)), click(0.05f, 0.05f)});
  input(8, 6, false, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(x, 4.5f, 1e-4);
  EXPECT_NEAR(y, 3.5f, 1e-4);

  // Back to one click for the calls that follow.
  script({item(4, 3), click(page_x(2), page_y(2))});
  input(n, n, false, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(x, 2.0f, 1e-3);
}

TEST_F(Modes, TheKeptResetGoesBackToOneClick) {
  script({item(4, 3), click(page_x(1.2f), page_y(1.3f)), click(0.05f, 0.05f)});
  int num = 1;
  float x = 0, y = 0;
  input(n, n, false, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  // The mode is still on after the input has returned, which shows that the reset below is what
  // clears it.
  EXPECT_TRUE(vso_gui_kept().two_click_mode);
  vso_gui_kept_reset();
  EXPECT_FALSE(vso_gui_kept().two_click_mode);
  // One click gives the point at once, with no magnified view.
  script({click(page_x(2), page_y(2))});
  input(n, n, false, false, 1, num, &x, &y);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(x, 2.0f, 1e-3);
  EXPECT_EQ(count("realcells"), 0);
}

TEST_F(Modes, CancelLeavesTheCountAlone) {
  // Item 0 is CANCEL. The input ends with st_escape_value, and num keeps the 2 that was asked for.
  script({item(4, 0)});
  int num = 2;
  float x[2] = {}, y[2] = {};
  input(n, n, false, false, 2, num, x, y);
  EXPECT_EQ(status, st_escape_value);
  EXPECT_EQ(num, 2);
}

TEST_F(Modes, TypedPointsAndTheirBound) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // Unlike gs_inp_fcoordinates, this input doesn't report the points completed before the text ran
  // out: after "2" alone n stays at 1, not 0.
  const Case cases[] = {
      {"a count, then x and y of each point", "2\n1.5\n2.5\n3\n4\n", "n 2 status 0 x 1.5 3"},
      {"more than the arrays hold is refused", "5\n", "n 1 status 140005 x 0 0"},
      // Input that ends part way leaves the count as it was.
      {"the second point cut short", "2\n1.5\n2.5\n", "n 1 status "},
      {"no point typed in full", "2\n", "n 1 status "},
  };
  for (const Case& c : cases) {
    const std::string out = with_piped_stdin(c.input, [&] {
      int s = st_good_value;
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      int num = 1;
      float x[2] = {0, 0}, y[2] = {0, 0};
      gs_inps_fcoordinates(false, true, n, n, 1, 1, n, n, data.data(), nullptr, axis, axis, "",
                           "", "", "", "POINTS", help, false, 2, num, x, y, s);
      // A good status prints as 0 and a refusal as its own code, so one string can hold either
      // expectation.
      std::printf("n %d status %d x %g %g\n", num, s == st_good_value ? 0 : s, x[0], x[1]);
    });
    EXPECT_NE(out.find("NUMBER OF COORDINATES (GRAPHICAL INPUT)"), std::string::npos) << out;
    EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << "\n" << out;
  }
}

TEST_F(Modes, PointerInputIsRecordedAsTypedValues) {
  // The process number in the name keeps test runs at the same time from writing to one file.
  const std::string macro = ::testing::TempDir() + "modes_" + std::to_string(getpid()) + ".mac";
  const std::string out = with_piped_stdin("", [&] {
    int s = st_good_value;
    std::string name = macro;
    int result = 1;
    io_open_asciifile(false, "WRITE", io_unit_outmacro, name, result, s);
    io_dbdb.outmacro_open = result == 0;
    script({click(page_x(3), page_y(4))});
    int num = 1;
    float x = 0, y = 0;
    // input() sets the fixture's status and not the local s, so status is what gets printed next.
    input(n, n, false, false, 1, num, &x, &y);
    std::printf("status %d recording %d\n", status == st_good_value, io_dbdb.outmacro_open);
    // The point is printed in the 14 columns the macro uses, so that the texts can be compared
    // character by character without rounding again.
    std::printf("point %14.7E\n        %14.7E\n", static_cast<double>(x), static_cast<double>(y));
    io_close_unit(io_unit_outmacro);
  });
  EXPECT_NE(out.find("status 1 recording 1"), std::string::npos) << out;
  std::ifstream in(macro);
  std::stringstream text;
  text << in.rdbuf();
  // The count, then x and y each on its own line as the point was taken.
  const std::size_t at = out.find("point ");
  ASSERT_NE(at, std::string::npos) << out;
  // Skips the 6 characters of "point " to reach x, then the 14 of x with its line end and the 8
  // blanks before y. These offsets follow the printf format above.
  const std::string x_line = out.substr(at + 6, 14), y_line = out.substr(at + 6 + 15 + 8, 14);
  EXPECT_EQ(text.str(), "           1\n" + x_line + "\n" + y_line + "\n") << out;
  EXPECT_NEAR(std::stof(x_line), 3.0f, 1e-5);
  EXPECT_NEAR(std::stof(y_line), 4.0f, 1e-5);
  std::remove(macro.c_str());
}

TEST_F(Modes, ArgumentRefusals) {
  int num = 1;
  float x = 0, y = 0;
  gs_inps_coordinates(false, false, n, n, 1, 1, n, n, data.data(), nullptr, axis, axis, "", "", "",
                      "", 0.7f, 0.0f, 0.7f, 0.1f, "P", help, false, 1, num, &x, &y, status);
  EXPECT_EQ(status, 140013);
  // Cleared before the next call, so that each check sees the code of its own refusal.
  status = st_good_value;
  gs_inps_coordinates(false, false, n, n, 1, 1, n, n, data.data(), nullptr, axis, axis, "", "", "",
                      "", 0.0f, 0.0f, 0.7f, 0.1f, "P", {}, false, 1, num, &x, &y, status);
  EXPECT_EQ(status, 140017);
  status = st_good_value;
  // Three points are wanted with a maximum of 1. x and y are single values here, so the call must
  // be refused before it stores a point.
  num = 3;
  gs_inps_coordinates(false, false, n, n, 1, 1, n, n, data.data(), nullptr, axis, axis, "", "", "",
                      "", 0.0f, 0.0f, 0.7f, 0.1f, "P", help, false, 1, num, &x, &y, status);
  EXPECT_EQ(status, 140005);
}

}  // namespace
