// The three questions about the graphics window answer differently once the
// system is closed with the window still recorded, or when workstation 1 is
// not the X11 one.
#include <gtest/gtest.h>

#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "tests/graphics/kernel_fixture.h"

namespace {

using WindowQuestions = KernelTest;

// The field order is the order in which window_answers and the table below fill the braces.
struct WindowAnswers {
  bool open, drawable, x11;
};

WindowAnswers window_answers() { return {dg_window_open(), dg_window_drawable(), dg_x11_open()}; }

// The rows show the rules: open needs a workstation 1 of either class, drawable also needs the
// system open, and x11 needs a recorded X11 workstation under any number.
TEST_F(WindowQuestions, AnswerEachStateOfTheTable) {
  struct Step {
    const char* what;
    void (*act)(int& status);
    WindowAnswers want;
  };
  // Each step starts from the state the one before left, so rows cannot be reordered or dropped
  // alone.
  const Step steps[] = {
      {"system open, no workstation", [](int&) {}, {false, false, false}},
      {"X11 as workstation 2", [](int& s) { dg_open_wk(2, 0, 11, s); }, {false, false, true}},
      {"X11 closed", [](int& s) { dg_close_wk(2, s); }, {false, false, false}},
      {"PostScript as workstation 1", [](int& s) { dg_open_wk(1, 17, 21, s); },
       {true, true, false}},
      {"PostScript closed", [](int& s) { dg_close_wk(1, s); }, {false, false, false}},
      {"X11 as workstation 1", [](int& s) { dg_open_wk(1, 0, 11, s); }, {true, true, true}},
      {"system closed, window left recorded", [](int& s) { dg_close(s); }, {true, false, true}},
  };
  for (const Step& step : steps) {
    step.act(status);
    // Stops the test at a failed step, since later rows would then start from the wrong state.
    ASSERT_EQ(status, st_good_value) << step.what;
    const WindowAnswers got = window_answers();
    EXPECT_EQ(got.open, step.want.open) << step.what;
    EXPECT_EQ(got.drawable, step.want.drawable) << step.what;
    EXPECT_EQ(got.x11, step.want.x11) << step.what;
  }
}

}  // namespace
