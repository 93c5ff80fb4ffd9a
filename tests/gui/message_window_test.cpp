// The message window drawn on a recording device: its layout, the scroll
// bar, the scroll arithmetic, and the typed SAVE and O.K. with the log copy.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "gui/messages.h"
#include "plot/colours.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

// Checks the message window from its layout up to a whole typed session. The fixture's draw calls
// gs_draw_message directly and returns the layout, while gs_drawn_scrollbar records whether a
// scroll bar was drawn and where its elements are. gs_scrolled_top and gs_cal_scrollbar are tested
// by themselves, as the arithmetic and the click mapping of that bar. The last tests run
// gs_message with inmacro and stdin_commands set, so that its commands come from piped input, and
// compare the saved file, the log and the transform left behind.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct MessageWindow : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    gs_doc_control.test_width = 0.05f;
    ASSERT_EQ(status, st_good_value);
    gs_drawn_scrollbar = {};
  }
  // Draws the window in the default region under the unity transform.
  GsMessageLayout draw(const std::vector<std::string>& lines, int top = 1) {
    GsMessageLayout layout;
    // Cleared before drawing, because a window without a bar must leave the record without
    // elements; one from an earlier draw would be taken for its own.
    gs_drawn_scrollbar = {};
    // Window and viewport are both set to 0 to 1, so that the region given below is in page units.
    dg_datawindow(0, 0, 1, 1, status);
    dg_viewport(0, 0, 1, 1, status);
    gs_draw_message(lines, top, 0.0f, 0.0f, 0.7071f, 1.0f, layout, status);
    return layout;
  }
};

TEST_F(MessageWindow, AutomaticSizeFromTheLongestLine) {
  // A one-character text is a third of the panel high with lines 0.4 of
  // the panel apart: two fit.
  const GsMessageLayout one = draw({"x"});
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(one.lines_per_page, 2);
  // The panel's corners are stored as x1, y1, x2, y2. Both draws use the same region, so this
  // width also serves the longer text.
  const float panel_w = one.panel[2] - one.panel[0];
  const GsMessageLayout wide = draw({std::string(100, 'w')});
  // The 100 characters count as 102. Lines are 1.2 character heights apart and only whole lines
  // count, so the quotient is truncated, as the 2.5 lines of the one-character text became 2.
  const float height = panel_w * 2.6f / 102.0f;
  EXPECT_EQ(wide.lines_per_page,
            static_cast<int>((wide.panel[3] - wide.panel[1]) / (1.2f * height)));
  // The buttons stand at the bottom right, "SAVE" left of "O.K.".
  EXPECT_LT(wide.save[2], wide.ok[0]);
  EXPECT_NEAR(wide.ok[2], 0.7071f - 0.007071f, 1e-5);
}

TEST_F(MessageWindow, ScrollBarOnlyWhenTheLinesDoNotFit) {
  // Lines of one length, so that the character height stays the same.
  const auto same_length = [](int n) { return std::vector<std::string>(n, std::string(40, 'a')); };
  const GsMessageLayout probe = draw(same_length(3));
  const int p = probe.lines_per_page;
  // With p above 2 the three lines of the probe fit, so p was counted for a window without a
  // scroll bar. The cases below then stand exactly at the limit: p lines fit and p + 1 do not.
  ASSERT_GT(p, 2);
  struct Case {
    int n;
    bool bar;
  };
  for (const Case& c : {Case{0, false}, Case{p, false}, Case{p + 1, true}}) {
    draw(same_length(c.n));
    // A drawn bar has six elements; after the reset in draw, a window without one has none.
    EXPECT_EQ(gs_drawn_scrollbar.num_elements == 6, c.bar) << c.n;
  }
}

TEST_F(MessageWindow, ScrollElementsMoveTheTopLine) {
  // The last useful top line is n - per_page + 1, here 25 - 10 + 1 = 16. A page step is per_page -
  // 2, which keeps two lines in view: from 1 it goes to 9, and from 12 it would reach 20 but stops
  // at 16. A page of two therefore has a step of 0. With 4 lines in a page of 10 the formula gives
  // -5, and the result is held at 1.
  struct Case {
    const char* name;
    int element, top, per_page, n, expected;
  };
  const Case cases[] = {
      {"to the end", 1, 1, 10, 25, 16},
      {"one page on", 2, 1, 10, 25, 9},
      {"page on stops at the end", 2, 12, 10, 25, 16},
      {"one line on at the end stays", 3, 16, 10, 25, 16},
      {"one line back", 4, 5, 10, 25, 4},
      {"one line back at the start stays", 4, 1, 10, 25, 1},
      {"one page back", 5, 12, 10, 25, 4},
      {"to the start", 6, 12, 10, 25, 1},
      {"a page of two does not move", 2, 3, 2, 25, 3},
      {"more room than lines: never below 1", 1, 1, 10, 4, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gs_scrolled_top(c.element, c.top, c.per_page, c.n), c.expected) << c.name;
}

TEST_F(MessageWindow, ScrollBarElementsAndTheirLocation) {
  gs_scrollbar(0.6f, 0.1f, 0.65f, 0.7f, true, status);
  ASSERT_EQ(status, st_good_value);
  const GsDrawnScrollbar& b = gs_drawn_scrollbar;
  // Six elements have only five gaps between them, so one gap is added to the height before
  // dividing. The gap is 0.6 / 150 = 0.004 and the step 0.604 / 6, about 0.1007; the sixth element
  // then ends exactly at the top, 0.7. Elements are numbered from the bottom.
  const float g = 0.6f / 150.0f, p = (0.6f + g) / 6.0f;
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(b.ey1[i], 0.1f + static_cast<float>(i) * p, 1e-6);
    EXPECT_NEAR(b.ey2[i], 0.1f + static_cast<float>(i + 1) * p - g, 1e-6);
  }
  struct Case {
    const char* name;
    float x, y;
    bool in_bar;
    int element;
  };
  const Case cases[] = {
      {"bottom element", 0.62f, 0.11f, true, 1},
      {"top edge of the bar", 0.62f, 0.7f, true, 6},
      {"in a gap", 0.62f, 0.1f + p - g / 2, true, 0},
      {"beside the bar", 0.5f, 0.3f, false, 0},
  };
  for (const Case& c : cases) {
    bool in_bar = !c.in_bar;
    int element = -1;
    gs_cal_scrollbar(c.x, c.y, in_bar, element, status);
    EXPECT_EQ(in_bar, c.in_bar) << c.name;
    EXPECT_EQ(element, c.element) << c.name;
  }
  int s = st_good_value;
  // A bar of no width is refused like one with decreasing x, and the refusal holds for either
  // value of the flag.
  gs_scrollbar(0.6f, 0.1f, 0.6f, 0.7f, true, s);
  EXPECT_EQ(s, 140013);
  s = st_good_value;
  gs_scrollbar(0.6f, 0.7f, 0.65f, 0.1f, false, s);
  EXPECT_EQ(s, 140014);
}

TEST_F(MessageWindow, TypedSaveWritesTheTextAndTheLogHoldsIt) {
  const std::string dir = ::testing::TempDir();
  const std::string saved = dir + "message_window_saved.txt";
  const std::string log = dir + "message_window.log";
  // The piped lines answer the prompts in order: a command, the file name, then the command that
  // leaves the window.
  const std::string out = with_piped_stdin("SAVE\n" + saved + "\nok\nO.K.\n", [&] {
    int s = st_good_value;
    std::string log_name = log;
    // Starts non-zero, so that log_open is set only when the open call itself reports 0.
    int result = 1;
    io_open_asciifile(false, "WRITE", io_unit_log, log_name, result, s);
    io_dbdb.log_open = result == 0;
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    const std::vector<std::string> lines = {"first line   ", "", "third"};
    gs_message(lines, s);
    io_close_unit(io_unit_log);
    io_dbdb.log_open = false;
    std::printf("status %d\n", s == st_good_value);
  });
  EXPECT_NE(out.find("status 1"), std::string::npos) << out;
  EXPECT_NE(out.find("ENTER COMMAND:"), std::string::npos) << out;
  EXPECT_NE(out.find("TEXT FILE NAME"), std::string::npos) << out;
  EXPECT_NE(out.find("[help.txt]"), std::string::npos) << "the first default name\n" << out;
  // Trailing blanks are cut from a line, and an empty line is written as a single blank. The log
  // below holds the same text between its two notes; only its beginning is compared, as more may
  // follow.
  EXPECT_EQ(read_all(saved), "first line\n \nthird\n");
  EXPECT_EQ(read_all(log).rfind(
                "(NOTE: Graphical user interface controlled text output of the following text)\n"
                "first line\n \nthird\n(NOTE: End of GUI controlled text output)\n",
                0),
            0u)
      << read_all(log);
  std::remove(saved.c_str());
  std::remove(log.c_str());
}

TEST_F(MessageWindow, AFailedSaveWarns) {
  // The directory in the name does not exist, so the file cannot be opened. The failure is told as
  // a warning and status stays good.
  const std::string out = with_piped_stdin("SAVE\n/no/such/dir/t.txt\nO.K.\n", [&] {
    int s = st_good_value;
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    const std::vector<std::string> lines = {"text"};
    gs_message(lines, s);
    std::printf("status %d\n", s == st_good_value);
  });
  EXPECT_NE(out.find("status 1"), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: The text file could not be opened"), std::string::npos) << out;
}

TEST_F(MessageWindow, RestoresTheTransformOfTheLastGraph) {
  const std::string out = with_piped_stdin("O.K.\n", [&] {
    int s = st_good_value;
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    // This window is set only to be lost: gs_message does not keep the caller's transform, as
    // gs_menu does, but leaves the one reported by gs_inq_dddr.
    dg_datawindow(5, 6, 7, 8, s);
    const std::vector<std::string> lines = {"text"};
    gs_message(lines, s);
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    dg_inq_datawindow(x1, y1, x2, y2, s);
    float d1 = 0, e1 = 0, d2 = 0, e2 = 0;
    gs_inq_dddr(d1, e1, d2, e2, s);
    std::printf("window %g %g %g %g\n", x1, y1, x2, y2);
    // Printed in the same format as the line before, so that the two can be compared as text;
    // equality is thus to the six digits of %g.
    std::printf("window %g %g %g %g\n", d1, e1, d2, e2);
  });
  const std::size_t first = out.find("window ");
  ASSERT_NE(first, std::string::npos) << out;
  const std::size_t second = out.find("window ", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_EQ(out.substr(first, second - first), out.substr(second, second - first)) << out;
  EXPECT_EQ(out.find("window 5 6 7 8"), std::string::npos) << out;
}

}  // namespace
