// venso under a virtual X server driven as a user does: the array-size
// form at start-up answered by clicks and typed keys, and a macro recorded
// into a file named in the file selection tool.
#include "tests/gui/x_server_session.h"

#include <future>
#include <string>

#include "tests/e2e/harness.h"

namespace {

constexpr unsigned long blue = 0x0000ff, yellow = 0xffff00, white = 0xffffff;

// The top menu over the lower half of the page, the page above it white.
bool top_menu(XSession& x) {
  return x.pixel(5, 497) == blue && x.pixel(30, 500) == yellow && x.pixel(5, 200) == white;
}

// The form of n variables on the portrait page (the message region is the
// whole page): the centre of variable button i and of control button k.
struct FormPage {
  int n;
  float w = 0.7071f, h = 1.0f, gx = 0.7071f / 150.0f, gy = 1.0f / 150.0f;
  int variable_column() const { return page_column(0.75f * w + gx + (0.25f * w - 2 * gx) / 2); }
  int variable_row(int i) const {
    const float y1 = 0.15f * h + gy, y2 = 0.75f * h - gy, r = (y2 - y1) / static_cast<float>(n);
    return page_row(y2 - (static_cast<float>(i) - 0.5f) * r);
  }
  int control_column(int k) const {
    const float x1 = gx, cw = (w - 2 * gx) / 5.0f;
    return page_column(x1 + (static_cast<float>(k) - 0.5f) * cw);
  }
  int control_row() const { return page_row((0.8f * h + 0.85f * h - gy) / 2.0f); }
  // A point on the buttons of a value box in the form's input strip.
  int box_button_column() const { return page_column(gx + 0.925f * (w - 2 * gx)); }
  int box_button_row() const { return page_row(gy + 0.15f * h - (0.15f * h - gy) / 6.0f); }
};

TEST(FormsOnScreen, TheArraySizeFormTakesClicksAndTypedKeys) {
  XSession x;
  if (!x.ready()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  VensoRun run;
  run.args = {};
  run.input = "";  // the keyboard loop ends the run at the end of its input
  run.env["DISPLAY"] = x.name();
  run.timeout = std::chrono::seconds(240);
  auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
  const FormPage form{4};
  // The form fills the page in blue, with yellow buttons.
  ASSERT_TRUE(XSession::wait_until([&] {
    return x.pixel(1, 350) == blue &&
           x.pixel(form.variable_column(), form.variable_row(1)) == yellow;
  })) << "the form is drawn";
  x.click(form.variable_column(), form.variable_row(1));  // "X-DIMENSION"
  ASSERT_TRUE(XSession::wait_until(
      [&] { return x.pixel(form.box_button_column(), form.box_button_row()) == yellow; }))
      << "the value box in the input strip";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int k = 0; k < 6; ++k) x.key("BackSpace");
  x.type("300");
  x.key("Return");
  ASSERT_TRUE(XSession::wait_until(
      [&] { return x.pixel(form.box_button_column(), form.box_button_row()) != yellow; }))
      << "the value box goes";
  x.click(form.control_column(1), form.control_row());  // "O.K."
  // The top menu then waits: its "KEYBOARD INTERFACE" goes to the keyboard
  // loop, which ends the run at the end of its (empty) input.
  ASSERT_TRUE(XSession::wait_until([&] { return top_menu(x); })) << "the top menu";
  x.click(250, 497);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(240)), std::future_status::ready);
  VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::string settings = r.file("~/.venso.def");
  const std::size_t key = settings.find("DIM1_DATA");
  ASSERT_NE(key, std::string::npos) << settings;
  EXPECT_NE(settings.substr(key, 40).find("300"), std::string::npos) << settings;
}

TEST(FormsOnScreen, AMacroIsRecordedIntoATypedFileName) {
  XSession x;
  if (!x.ready()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  VensoRun run;
  run.args = {"-dim20x20"};
  run.input = "";  // the keyboard loop ends the run at the end of its input
  run.files["data.txt"] = "x\n";
  run.env["DISPLAY"] = x.name();
  run.timeout = std::chrono::seconds(240);
  auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
  ASSERT_TRUE(XSession::wait_until([&] { return top_menu(x); })) << "the top menu";
  // "MACROS / LOG FILE" is the seventh button of the top menu.
  x.click(250, page_row(0.5f - 7.5f * 0.03125f));
  // Its menu: three columns of three buttons along the bottom of the page.
  const float mw = 0.7071f / 3.0f, mh = 0.15f / 4.0f;
  const auto menu_item = [&](int column, int row) {
    x.click(page_column((static_cast<float>(column) - 0.5f) * mw),
            page_row(0.15f - static_cast<float>(1 + row) * mh + mh / 2.0f));
  };
  // Its title band is blue where the top menu has a button.
  const auto macros_menu = [&] {
    return x.pixel(30, page_row(0.13f)) == blue &&
           x.pixel(page_column(1.5f * mw), page_row(0.15f - 1.5f * mh)) == yellow;
  };
  ASSERT_TRUE(XSession::wait_until(macros_menu)) << "the macros menu";
  menu_item(2, 1);  // "CREATE MACRO"
  // "STORE MACRO IN: venso.mac": NO opens the file selection tool.
  // Its two columns of buttons cover the gap between the menu's first two.
  ASSERT_TRUE(XSession::wait_until([&] { return x.pixel(166, page_row(0.025f)) == yellow; }))
      << "the yes/no box";
  x.click(page_column(0.75f * 0.7071f), page_row(0.025f));
  // The file list holds data.txt: yellow on the blue tool.
  ASSERT_TRUE(XSession::wait_until([&] { return x.pixel(450, 300) == yellow; }))
      << "the file selection tool";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int k = 0; k < 12; ++k) x.key("BackSpace");
  x.type("rec.mac");
  x.key("Return");
  ASSERT_TRUE(XSession::wait_until([&] { return x.pixel(450, 300) != yellow; }))
      << "the tool closes";
  ASSERT_TRUE(XSession::wait_until(macros_menu)) << "the macros menu again";
  menu_item(2, 2);  // "STOP MACRO"
  menu_item(1, 1);  // "EXIT"
  ASSERT_TRUE(XSession::wait_until([&] { return top_menu(x); })) << "the top menu";
  x.click(250, 497);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(240)), std::future_status::ready);
  VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.exists("rec.mac")) << r.out;
  const std::string macro = r.file("rec.mac");
  EXPECT_NE(macro.find("BEGINNING OF GUI MACRO FILE"), std::string::npos) << macro;
  EXPECT_NE(macro.find("END OF IO MACRO FILE"), std::string::npos) << macro;
}

}  // namespace
