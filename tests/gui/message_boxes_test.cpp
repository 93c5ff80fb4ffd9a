// Prompt boxes and warnings drawn on a recording device.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/attributes.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

// Checks prompt boxes and warnings by the entries their drawing leaves in device_log. The fixture
// opens a device, fixes the measured text width and then clears the log, so that count and
// last_text_height see only what a test itself draws. gs_draw_warning returns the corners of its
// O.K. button, which a test can aim the scripted pointer at before gs_fwarning waits for a click.
// io_dbdb outlives a test, so TearDown takes inmacro back; left set, it would keep later warnings
// from waiting.
struct MessageBoxes : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    gs_doc_control.test_width = 0.05f;
    ASSERT_EQ(status, st_good_value);
    device_log.clear();
  }
  void TearDown() override {
    io_dbdb.inmacro = false;
    KernelTest::TearDown();
  }
  // Counts the entries that begin with the given name. A name that also begins another one needs
  // its trailing blank: "text " leaves out the "textheight" entries.
  int count(const std::string& entry) const {
    int n = 0;
    for (const std::string& line : device_log) n += line.rfind("10 " + entry, 0) == 0;
    return n;
  }
  // Searches from the end, because the last height set is the one the text was drawn with. The
  // prefix is 14 characters long and the number follows it. The -1 for no entry matches no
  // expected height.
  float last_text_height() const {
    for (auto it = device_log.rbegin(); it != device_log.rend(); ++it)
      if (it->rfind("10 textheight ", 0) == 0) return std::stof(it->substr(14));
    return -1.0f;
  }
};

TEST_F(MessageBoxes, PromptRefusesAnEmptyRectangle) {
  const std::vector<std::string> lines = {"line"};
  gs_prompt(false, lines, 0.2f, 0.0f, 0.2f, 1.0f, status);
  EXPECT_EQ(status, 140013);
  // status is carried from call to call, so it is reset to let the second check see its own
  // refusal.
  status = st_good_value;
  gs_prompt(true, lines, 0.0f, 0.5f, 1.0f, 0.4f, status);
  EXPECT_EQ(status, 140014);
  EXPECT_EQ(count("polyline"), 0);
}

TEST_F(MessageBoxes, PromptSizesItsTextByTheLongestLine) {
  // The height is the smaller of a row limit and a width limit, and the cases reach both. Two
  // lines give rows of 0.15 and a row limit of 0.12. Blank lines have a width limit of 1.7 * 0.6 /
  // 3 = 0.34, so 0.12 wins; 20 characters count as 22 and give about 0.046, which wins.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    float expected;  // text height in page units, 0 for none drawn
  };
  // A panel 0.6 wide and 0.3 high: line height 0.3 / N, factor 1.7 for the
  // measured width 0.05.
  const Case cases[] = {
      {"no lines: the box alone", {}, 0.0f},
      {"blank lines sized as three characters", {"   ", ""}, std::min(0.8f * 0.15f, 1.7f * 0.6f / 3)},
      {"longest line of 20", {std::string(20, 'x'), "short"}, std::min(0.8f * 0.15f, 1.7f * 0.6f / 22)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_log.clear();
    dg_textheight(0.5f, status);
    gs_prompt(false, c.lines, 0.1f, 0.1f, 0.7f, 0.4f, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(count("fillarea"), 1) << "the panel";
    EXPECT_EQ(count("text "), static_cast<int>(c.lines.size()));
    if (c.expected > 0.0f) {
      EXPECT_NEAR(last_text_height(), c.expected, 1e-5);
    }
  }
}

TEST_F(MessageBoxes, WarningOKStandsAtTheRightOrAtTheBottomRight) {
  const std::vector<std::string> lines = {"Something is wrong"};
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // A wide, low box has its button at the right, here from x = 0.619 to 0.693. The square box
  // below has it in the bottom right corner, starting at 0.488 and reaching up to 0.06.
  gs_draw_warning(0.0f, 0.0f, 0.7071f, 0.15f, lines, x1, y1, x2, y2, status);
  EXPECT_NEAR(x1, 0.7071f - 0.7071f / 8, 1e-6);
  EXPECT_NEAR(x2, 0.7071f - 0.7071f / 50, 1e-6);
  EXPECT_NEAR(y1, 0.005f, 1e-6);
  gs_draw_warning(0.0f, 0.0f, 0.6f, 0.6f, lines, x1, y1, x2, y2, status);
  EXPECT_NEAR(x1, 0.6f - 0.012f - 0.1f, 1e-6);
  EXPECT_NEAR(y2, 0.06f, 1e-6);
  ASSERT_EQ(status, st_good_value);
}

TEST_F(MessageBoxes, WarningFromAMacroIsLoggedAndDoesNotWait) {
  std::string log = "message_boxes_test.log";
  int result = 0;
  io_open_asciifile(false, "WRITE", io_unit_log, log, result, status);
  ASSERT_EQ(result, 0);
  io_dbdb.log_open = true;
  io_dbdb.inmacro = true;
  scripted_type = 0;  // a click that would not end the wait
  const std::vector<std::string> lines = {"First line   ", "second"};
  const std::string out = capture_stdout([&] { gs_fwarning(lines, status); });
  // The flag goes down before the unit is closed, so that nothing is logged to a closed unit.
  io_dbdb.log_open = false;
  io_close_unit(io_unit_log);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(count("coordinate"), 0) << "no pointer input is read";
  // The box's lines are told on the terminal too.
  EXPECT_EQ(out, "WARNING: First line\n         second\n");
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            " \nWARNING: GUI WARNING MESSAGE\nFirst line\nsecond\n"
            "WARNING: END OF GUI WARNING MESSAGE\n \n");
  std::remove(log.c_str());
}

TEST_F(MessageBoxes, WarningEndsOnAClickInsideItsOK) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const std::vector<std::string> lines = {"Click O.K."};
  // gs_fwarning takes no region, so this region must be the one it draws in; otherwise the click
  // would miss the button.
  gs_draw_warning(0.0f, 0.0f, 0.7071f, 0.15f, lines, x1, y1, x2, y2, status);
  scripted_type = 0;
  scripted_x = (x1 + x2) / 2;
  scripted_y = (y1 + y2) / 2;
  device_log.clear();
  gs_fwarning(lines, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(count("coordinate"), 1);
}

// A plain TEST without the fixture, so no device is opened here. The line already starts with
// "WARNING:" and must not get a second prefix. The prompt's rectangle has no width, which is
// refused with 140013 when graphics are open.
TEST(MessageBoxesWithoutWindow, WarningGoesToTheTerminal) {
  int s = st_good_value;
  const std::vector<std::string> lines = {"WARNING: no window"};
  const std::string out = capture_stdout([&] { gs_fwarning(lines, s); });
  EXPECT_EQ(out, "WARNING: no window\n");
  gs_prompt(false, lines, 0, 0, 0, 0, s);
  EXPECT_EQ(s, st_good_value) << "a prompt without graphics draws nothing and refuses nothing";
}

}  // namespace
