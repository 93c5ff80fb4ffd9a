// Menus drawn on a recording device: where the buttons go for each layout,
// the refusals, the mapping of clicks, and the choice with its echo.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "plot/colours.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Drives the menu routines on a recording device and checks them through the record they leave.
// gs_menu writes the boxes of the buttons it draws to the global gs_drawn_menu; the layout tests
// read those boxes, and the click tests aim points at them for gs_cal_menuchoice and
// gs_inp_menuchoice. The choice tests script the pointer through scripted_type, scripted_x and
// scripted_y, and feed typed answers through a piped standard input. A menu has to be drawn before
// a point can be aimed at it. io_dbdb, gs_doc_control and the scripted values are shared state, so
// the order of assignments within a test matters.
const std::vector<std::string> five = {"ONE", "TWO", "THREE", "FOUR", "FIVE"};
const std::vector<std::string> two_titles = {"TITLE A", "TITLE B"};

// Gives a test an open device, default graphics and colours, and an empty gs_drawn_menu, so that a
// box found there was recorded by the test's own call.
struct Menus : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
    gs_drawn_menu = {};
  }
  // Row and column of item i (from 1), from its recorded box.
  std::pair<int, int> cell(int i, float x1, float y2, float w, float h) const {
    // The truncation relies on the buttons being a little smaller than their cells. A button's top
    // lies 0.05 of a row below the top of its cell, so row 2 gives 1.05 + 1 = 2.05 and truncates
    // to 2. Without that inset, rounding could drop an exact 2.0 to row 1. The column works the
    // same way from the left edges.
    const GsDrawnMenu& m = gs_drawn_menu;
    return {static_cast<int>((y2 - m.by2[i - 1]) / h + 1.0f),
            static_cast<int>((m.bx1[i - 1] - x1) / w + 1.0f)};
  }
};

TEST_F(Menus, ButtonsOfAColumnUnderTwoTitles) {
  gs_set_menulayout(0, 1, 40, 20, status);
  gs_menu(two_titles, five, 0.0f, 0.0f, 0.7f, 0.7f, status);
  ASSERT_EQ(status, st_good_value);
  const GsDrawnMenu& m = gs_drawn_menu;
  const float h = 0.1f;  // seven rows of equal height
  EXPECT_EQ(m.num_items, 5);
  EXPECT_EQ(m.num_titles, 2);
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    // The two titles take the first two rows, so item 1 is in the third: its cell starts at 0.7 -
    // 3 * 0.1 = 0.4, and its button runs from 0.405 to 0.495.
    const float cell_y = 0.7f - static_cast<float>(2 + i) * h;
    EXPECT_NEAR(m.by1[i - 1], cell_y + 0.05f * h, 1e-6);
    EXPECT_NEAR(m.by2[i - 1], cell_y + 0.95f * h, 1e-6);
    EXPECT_NEAR(m.bx1[i - 1], 0.014f, 1e-6);
    EXPECT_NEAR(m.bx2[i - 1], 0.686f, 1e-6);
  }
  EXPECT_NEAR(m.depth, std::min(0.07f, 0.01f), 1e-7);
}

// Five items in two columns need three rows and leave the cell at row 3, column 2 empty. Order 0
// goes across before going down, so item 2 is at (1, 2); order 1 goes down first, so item 2 is at
// (2, 1) and item 4 starts the second column.
TEST_F(Menus, FillOrderByRowsOrByColumns) {
  struct Case {
    int fill_order;
    std::vector<std::pair<int, int>> cells;  // row, column of items 1..5
  };
  const Case cases[] = {
      {0, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}}},
      {1, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill_order);
    gs_set_menulayout(c.fill_order, 2, 40, 20, status);
    gs_menu({}, five, 0.0f, 0.0f, 0.6f, 0.3f, status);
    ASSERT_EQ(status, st_good_value);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(cell(i, 0.0f, 0.3f, 0.3f, 0.1f), c.cells[i - 1]) << i;
  }
  // Without titles the first row starts at the top edge.
  EXPECT_NEAR(gs_drawn_menu.by2[0], 0.3f - 0.005f, 1e-6);
}

TEST_F(Menus, TextHeightFollowsTheMeasuredTestText) {
  // The factor falls in steps as the measured width grows, and 0.063 and 0.0631 stand on the two
  // sides of one step. The height is the smaller of a row limit, 0.7 * 0.2 = 0.14, and a width
  // limit, where 31 is one more than the 30 given to the layout. The width limit decides in these
  // cases: 0.31 * 1.5 / 31 = 0.015 for the first and 0.011 for the last.
  struct Case {
    float test_width, factor;
  };
  for (const Case& c : {Case{0.063f, 1.5f}, Case{0.0631f, 1.4f}, Case{0.09f, 1.25f}, Case{0.2f, 1.1f}}) {
    gs_doc_control.test_width = c.test_width;
    gs_set_menulayout(0, 1, 40, 30, status);
    gs_menu({}, five, 0.0f, 0.0f, 0.31f, 1.0f, status);
    EXPECT_NEAR(gs_drawn_menu.text_height, std::min(0.7f * 0.2f, 0.31f * c.factor / 31.0f), 1e-6)
        << c.test_width;
  }
}

TEST_F(Menus, RefusalsLeaveTheRecord) {
  gs_menu({}, five, 0.0f, 0.0f, 0.5f, 0.5f, status);
  // The record kept here has 5 items and x2 = 0.5. The refused gs_menu calls ask for 101 items or
  // for an x2 of 0.4 or 1, so a refusal that came after the record was overwritten would show.
  const GsDrawnMenu before = gs_drawn_menu;
  const std::vector<std::string> too_many_items(101, "X"), too_many_titles(11, "T");
  struct Case {
    const char* name;
    std::function<void(int&)> call;
    int expected;
  };
  const Case cases[] = {
      {"101 items", [&](int& s) { gs_menu({}, too_many_items, 0, 0, 1, 1, s); }, 140005},
      {"11 titles", [&](int& s) { gs_fmenu(too_many_titles, five, s); }, 140005},
      {"choice among 101 items", [&](int& s) {
         int type = 0;
         std::string choice;
         float x = 0, y = 0;
         gs_inp_menuchoice(too_many_items, 2, type, choice, x, y, s);
       }, 140005},
      {"x decreasing", [](int& s) { gs_menu({}, five, 0.5f, 0, 0.4f, 1, s); }, 140013},
      {"y decreasing", [](int& s) { gs_menu({}, five, 0, 0.5f, 1, 0.4f, s); }, 140014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_log.clear();
    // A fresh status for each case keeps one refusal from being taken for the next.
    int s = st_good_value;
    c.call(s);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(gs_drawn_menu.num_items, before.num_items);
    EXPECT_EQ(gs_drawn_menu.x2, before.x2);
  }
  int s = st_good_value;
  gs_menu({}, five, 0.2f, 0.0f, 0.2f, 0.5f, s);
  EXPECT_EQ(s, 140013) << "a region of no width has no room for its first button";
}

TEST_F(Menus, DrawingKeepsTheCallersTransform) {
  dg_datawindow(10, 20, 30, 40, status);
  dg_viewport(0.1f, 0.2f, 0.5f, 0.6f, status);
  gs_menu(two_titles, five, 0, 0, 0.7f, 0.5f, status);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  dg_inq_datawindow(x1, y1, x2, y2, status);
  // The comparison is exact: the caller must get back the same window and viewport values, not
  // ones recomputed to within rounding. The viewport checked below obeys the same rule.
  EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{10, 20, 30, 40}));
  dg_inq_viewport(x1, y1, x2, y2, status);
  EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{0.1f, 0.2f, 0.5f, 0.6f}));
}

TEST_F(Menus, ClicksMapToTheFirstButtonHoldingThem) {
  gs_set_menulayout(0, 2, 40, 20, status);
  gs_menu({}, five, 0.0f, 0.0f, 0.6f, 0.3f, status);
  const GsDrawnMenu& m = gs_drawn_menu;
  struct Case {
    const char* name;
    float x, y;
    bool in_region;
    int item;
  };
  const Case cases[] = {
      {"middle of item 4", (m.bx1[3] + m.bx2[3]) / 2, (m.by1[3] + m.by2[3]) / 2, true, 4},
      {"left edge of item 1", m.bx1[0], m.by1[0], true, 1},
      {"between buttons", 0.3f, 0.25f, true, 0},
      {"outside the region", 0.65f, 0.1f, false, 0},
      {"region corner", 0.0f, 0.0f, true, 0},
  };
  // The recorded boxes are in page coordinates, so the points taken from them are only comparable
  // while the unity transform is on.
  dg_unitytransform(true, status);
  for (const Case& c : cases) {
    // Both results start with a wrong value, so a call that left them unset would fail the checks.
    bool in_region = !c.in_region;
    int item = -1;
    gs_cal_menuchoice(c.x, c.y, in_region, item, status);
    EXPECT_EQ(in_region, c.in_region) << c.name;
    EXPECT_EQ(item, c.item) << c.name;
  }
  dg_unitytransform(false, status);
}

TEST_F(Menus, PointerChoiceAndItsEcho) {
  gs_menu({}, five, 0.0f, 0.0f, 0.5f, 0.5f, status);
  const GsDrawnMenu& m = gs_drawn_menu;
  const float cx = (m.bx1[1] + m.bx2[1]) / 2, cy = (m.by1[1] + m.by2[1]) / 2;
  // The piped line is for the one typed choice near the end; the earlier choices come from the
  // scripted pointer. Results are printed inside the lambda and searched for afterwards in the
  // captured output.
  const std::string out = with_piped_stdin("fi\n", [&] {
    int s = st_good_value;
    std::string log = "menu_choice_test.log";
    int result = 0;
    io_open_asciifile(false, "WRITE", io_unit_log, log, result, s);
    io_dbdb.log_open = result == 0;
    // A click in the middle of button 2, in page coordinates.
    scripted_type = 0;
    scripted_x = cx;
    scripted_y = cy;
    int type = 0;
    float x = 0, y = 0;
    std::string choice = "default";
    dg_unitytransform(true, s);
    gs_inp_menuchoice(five, 2, type, choice, x, y, s);
    std::printf("pointer %d [%s] %d\n", type, choice.c_str(), s == st_good_value);
    // Between the buttons, mode 2 gives the click back, in the data
    // coordinates of the transform in force (the choice left the one of the
    // last graph drawn: put the page back).
    dg_datawindow(0, 0, 1, 1, s);
    dg_viewport(0, 0, 1, 1, s);
    // This is in the margin just inside the region's right edge at 0.5, at the height of button 2.
    // With window and viewport both 0 to 1, data and page coordinates agree, so x must come back
    // as 0.499.
    scripted_x = 0.499f;
    gs_inp_menuchoice(five, 2, type, choice, x, y, s);
    std::printf("beside %d [%s] %.3f\n", type, choice.c_str(), x);
    // The type that comes back is not the device's own: a scripted 1 is returned as 2, while the
    // -1 below stays -1. A click gave 1 on a button and 0 beside one.
    scripted_type = 1;
    gs_inp_menuchoice(five, 2, type, choice, x, y, s);
    std::printf("changed %d\n", type);
    scripted_type = -1;
    gs_inp_menuchoice(five, 10, type, choice, x, y, s);
    std::printf("polled %d [%s]\n", type, choice.c_str());
    // Typed from the command stream: matched by abbreviation, not echoed.
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    // A value other than the expected one shows that the typed line replaces it. "fi" is enough to
    // tell FIVE from FOUR.
    choice = "ONE";
    gs_inp_menuchoice(five, 2, type, choice, x, y, s);
    std::printf("typed %d [%s]\n", type, choice.c_str());
    // The log is closed before it is read back, so that all of its text is in the file. Printing
    // it puts the log within reach of the searches below.
    io_close_unit(io_unit_log);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::printf("log {%s}\n", text.str().c_str());
    std::remove(log.c_str());
  });
  EXPECT_NE(out.find("pointer 1 [TWO] 1"), std::string::npos) << out;
  EXPECT_NE(out.find("beside 0 [] 0.499"), std::string::npos) << out;
  EXPECT_NE(out.find("changed 2"), std::string::npos) << out;
  EXPECT_NE(out.find("polled -1 []"), std::string::npos) << out;
  EXPECT_NE(out.find("MENU CHOICE (GRAPHICAL INPUT)"), std::string::npos) << out;
  EXPECT_NE(out.find("typed 1 [FIVE]"), std::string::npos) << out;
  const std::size_t echo = out.find("GRAPHICAL MENU: ");
  // The label "GRAPHICAL MENU: " has 16 characters and "TWO" with its newline 4, hence 20. The
  // newline in the comparison proves that nothing follows the name.
  EXPECT_EQ(out.substr(echo, 20), "GRAPHICAL MENU: TWO\n") << out;
  EXPECT_EQ(out.find("GRAPHICAL MENU: ", echo + 1), std::string::npos)
      << "only the pointer choice is echoed\n" << out;
}

TEST_F(Menus, OnlyThisCallsPointerChoiceIsRecordedInTheMacro) {
  gs_menu({}, five, 0.0f, 0.0f, 0.5f, 0.5f, status);
  const GsDrawnMenu& m = gs_drawn_menu;
  const float cx = (m.bx1[1] + m.bx2[1]) / 2, cy = (m.by1[1] + m.by2[1]) / 2;
  // The process number keeps test processes running at the same time from sharing a file.
  const std::string macro = ::testing::TempDir() + "menu_choice_record_" + std::to_string(getpid()) + ".mac";
  with_piped_stdin("fi\n", [&] {
    int s = st_good_value;
    std::string name = macro;
    int result = 1;
    io_open_asciifile(false, "WRITE", io_unit_outmacro, name, result, s);
    io_dbdb.outmacro_open = result == 0;
    scripted_type = 0;
    scripted_x = cx;
    scripted_y = cy;
    int type = 0;
    float x = 0, y = 0;
    std::string choice;
    dg_unitytransform(true, s);
    gs_inp_menuchoice(five, 2, type, choice, x, y, s);
    // The next choice is typed: the input layer records the typed line; the
    // earlier click must not be echoed again.
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    // type, choice, x and y still hold the results of the click, and the macro file is still open.
    // A second "TWO" in the file would mean that the old choice was written again.
    gs_inp_menuchoice(five, 2, type, choice, x, y, s);
    io_close_unit(io_unit_outmacro);
  });
  std::ifstream in(macro);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::remove(macro.c_str());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "TWO");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "TWO"), 1);
  EXPECT_LE(lines.size(), 2u) << "the click, then at most the typed line";
}

}  // namespace
