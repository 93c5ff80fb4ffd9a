// The widgets of the window driven by a user's real clicks and key presses
// (XTest) on a virtual X server of the test's own: a menu printed to
// PostScript by a click beside its buttons, a value box cancelled by a
// click, a file name typed into a value box, a recorded menu click that a
// macro replays, and the message window's scroll bar and SAVE.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

constexpr unsigned long blue = 0x0000ff, yellow = 0xffff00, white = 0xffffff;
// The top menu in the lower half of the portrait page: the region's
// background at its left edge, and the middle of "KEYBOARD INTERFACE".
constexpr int menu_background_column = 5, keyboard_column = 250, keyboard_row = 497,
              exit_row = 696;
// The value box in the GUI region at the bottom of the window: its edit
// area, and the buttons of its right-hand strip.
constexpr int box_column = 200, box_row = 650, strip_column = 462, cancel_row = 619,
              ok_row = 695;

// The pixels of the first page of a PostScript file rendered by
// Ghostscript at 36 dots an inch; empty when it could not be rendered.
struct Render {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  std::string messages;
};

Render render_postscript(const std::string& ps_text) {
  Render page;
  char name[] = "/tmp/venso_gui_ps_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return page;
  close(fd);
  const std::string ps = name, png = ps + ".png", log = ps + ".log";
  std::ofstream(ps) << ps_text;
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -sOutputFile=" +
                              png + " " + ps + " > " + log + " 2>&1";
  const int code = std::system(command.c_str());
  std::ifstream in(log);
  page.messages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (code == 0 && png_image_begin_read_from_file(&image, png.c_str())) {
    image.format = PNG_FORMAT_RGB;
    page.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, page.rgb.data(), 0, nullptr)) {
      page.width = static_cast<int>(image.width);
      page.height = static_cast<int>(image.height);
    } else {
      page.rgb.clear();
    }
  }
  std::remove(ps.c_str());
  std::remove(png.c_str());
  std::remove(log.c_str());
  return page;
}

int count_colour(const Render& page, unsigned char r, unsigned char g, unsigned char b) {
  int n = 0;
  for (std::size_t k = 0; k + 2 < page.rgb.size(); k += 3)
    n += page.rgb[k] == r && page.rgb[k + 1] == g && page.rgb[k + 2] == b;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class GuiPointer : public XSessionTest {
 protected:
  std::future<VensoResult> start(const std::vector<std::string>& args, const std::string& input,
                                 const std::map<std::string, std::string>& files = {}) {
    VensoRun run;
    run.args = args;
    run.input = input;
    run.files = files;
    run.env["DISPLAY"] = server->name();
    return std::async(std::launch::async, [run] { return run_venso(run); });
  }
  bool menu_shown() {
    return wait_for_pixel(menu_background_column, keyboard_row,
                          [](unsigned long p) { return p == blue; });
  }
  // Waits for the top menu to come back and leaves it by its last button:
  // "EXIT MENU" goes back to the keyboard, whose input has ended; "EXIT
  // VENSO" asks first, and "YES" (lower left in the question's box) ends.
  void exit_by_clicks(std::future<VensoResult>& run) {
    settle_from({});
    ASSERT_TRUE(menu_shown());
    click(display, keyboard_column, exit_row);
    if (run.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return;
    click(display, 125, 690);
  }
  bool value_box_shown() {
    return wait_for_pixel(strip_column, ok_row, [](unsigned long p) { return p == yellow; }) &&
           wait_for_pixel(box_column, box_row, [](unsigned long p) { return p == white; });
  }
};

TEST_F(GuiPointer, AMenuClickedBesideItsButtonsIsPrinted) {
  auto finished = start({"-dim20x20", "-DMENU"}, "");
  ASSERT_TRUE(menu_shown());
  click(display, menu_background_column, keyboard_row);
  ASSERT_TRUE(value_box_shown()) << "the file name is asked in a value box";
  const std::string asked = window_bytes();
  type_line(display, "menu.ps");
  // The menu is drawn again once printed; then the keyboard is chosen.
  settle_from(asked);
  ASSERT_TRUE(menu_shown());
  click(display, keyboard_column, keyboard_row);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("INFO: Writing graphics file: Please wait"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ENTER COMMAND"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("menu.ps")) << r.out;
  const std::string ps = r.file("menu.ps");
  EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0", 0), 0u) << ps.substr(0, 60);
  const std::vector<std::string> lines = lines_of(ps);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "% End of PostScript file");
  const Render page = render_postscript(ps);
  ASSERT_GT(page.width, 0) << page.messages;
  EXPECT_EQ(page.messages.find("Error"), std::string::npos) << page.messages;
  // The menu's blue region and yellow buttons are on the page.
  EXPECT_GT(count_colour(page, 0, 0, 255), 500);
  EXPECT_GT(count_colour(page, 255, 255, 0), 500);
}

TEST_F(GuiPointer, AValueBoxCancelledByAClickIsLogged) {
  auto finished = start({"-dim20x20", "-com"},
                        "KEYB\nOPEN LOG\n\nQUESTION\nINTEGER VALUE\nHow many?\nYES\nYES\n5\nYES\n"
                        "1\n10\nfirst help\n\\\\\n#N\nCLOSE LOG\nLIST VARIABLES\n");
  ASSERT_TRUE(value_box_shown());
  click(display, strip_column, cancel_row);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("ENTER DEFAULT VALUE FOR INTEGER"), std::string::npos)
      << "the cancel reached the question as a user escape\n" << r.out;
  EXPECT_EQ(r.out.find("#N i = 5"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("venso.log")) << r.out;
  const std::string log = r.file("venso.log");
  EXPECT_NE(log.find("GRAPHICAL PROMPT: How many? (Range: 1 to 10)\nGRAPHICAL INPUT: <CANCEL>\n"),
            std::string::npos)
      << log;
}

TEST_F(GuiPointer, TextTypedIntoAValueBoxIsTaken) {
  auto finished = start({"-dim20x20", "-com"},
                        "KEYB\nQUESTION\nINTEGER VALUE\nHow many?\nYES\nYES\n5\nYES\n1\n10\n"
                        "first help\n\\\\\n#N\nLIST VARIABLES\n");
  ASSERT_TRUE(value_box_shown());
  // The box offers "5": it is rubbed out and 8 typed, with the pointer in
  // the window (keys go to the window under it).
  XTestFakeMotionEvent(display, 0, box_column, box_row, 0);
  const KeyCode back = XKeysymToKeycode(display, XK_BackSpace);
  XTestFakeKeyEvent(display, back, True, 0);
  XTestFakeKeyEvent(display, back, False, 0);
  XFlush(display);
  type_line(display, "8");
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("#N i = 8"), std::string::npos) << r.out;
}

TEST_F(GuiPointer, AClickedMenuChoiceIsRecordedAndReplays) {
  // From the keyboard, a macro is recorded while the top menu is entered
  // and "KEYBOARD INTERFACE" clicked in it.
  auto finished = start({"-key", "-dim20x20"}, "OPEN LOG\n\nSTART MACRO\nm.mac\nGUI\nSTOP MACRO\n"
                                               "CLOSE LOG\nEXIT\n");
  ASSERT_TRUE(menu_shown());
  click(display, keyboard_column, keyboard_row);
  // The keyboard's EXIT leads to the top menu: "EXIT VENSO" (the last of
  // its 15 buttons) and "YES" (lower left in the question's box) end it.
  // The recording has its lines from the keyboard and the click.
  exit_by_clicks(finished);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.exists("m.mac")) << r.out;
  const std::string macro = r.file("m.mac");
  const std::vector<std::string> lines = lines_of(macro);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "KEYBOARD INTERFACE"), 1) << macro;
  EXPECT_NE(macro.find("GUI\nKEYBOARD INTERFACE\n"), std::string::npos) << macro;
  ASSERT_TRUE(r.exists("venso.log")) << r.out;
  EXPECT_NE(r.file("venso.log").find("GRAPHICAL MENU: KEYBOARD INTERFACE"), std::string::npos)
      << r.file("venso.log");

  // The replay answers the same menu from the macro, with no click.
  auto replayed = start({"-key", "-dim20x20", "-macm.mac"}, "EXIT\n", {{"m.mac", macro}});
  exit_by_clicks(replayed);
  ASSERT_EQ(replayed.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult again = replayed.get();
  EXPECT_EQ(again.exit_code, 0) << again.out;
  EXPECT_FALSE(again.timed_out);
  EXPECT_NE(again.out.find("MENU CHOICE (GRAPHICAL INPUT)"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("KEYBOARD INTERFACE"), std::string::npos) << again.out;
}

TEST_F(GuiPointer, HelpTextScrollsAndIsSavedFromTheMessageWindow) {
  // The top menu's HELP from the command stream; the window's commands are
  // typed: SAVE with a name, then O.K.
  auto finished = start({"-dim20x20", "-com"}, "HELP\nSAVE\nhelp_out.txt\nO.K.\nKEYB\n");
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("ENTER COMMAND:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TEXT FILE NAME"), std::string::npos) << r.out;
  ASSERT_TRUE(r.exists("help_out.txt")) << r.out;
  const std::vector<std::string> lines = lines_of(r.file("help_out.txt"));
  EXPECT_GT(lines.size(), 50u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "END OF HELP TEXT"), lines.end());
}

TEST_F(GuiPointer, TheScrollBarOfALongTextIsClickedThroughToOK) {
  auto finished = start({"-dim20x20"}, "");
  ASSERT_TRUE(menu_shown());
  // "HELP" is the second of the 15 buttons, four rows above the sixth.
  const int help_row = keyboard_row - 88;
  click(display, keyboard_column, help_row);
  // The window fills the page: blue frame, white panel, yellow scroll bar
  // at the right edge.
  ASSERT_TRUE(wait_for_pixel(480, 350, [](unsigned long p) { return p == yellow; }))
      << "the scroll bar of a text too long for one page";
  // Element 1 (to the end) at the bottom of the bar, then O.K.
  click_and_settle(482, 600, std::chrono::milliseconds(500));
  click(display, 470, 690);
  ASSERT_TRUE(menu_shown());
  click(display, keyboard_column, keyboard_row);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
}

TEST_F(GuiPointer, AQuestionTakesAClickedCoordinate) {
  auto finished = start({"-dim20x20", "-com"},
                        "KEYB\nQUESTION\nGRAPHICAL COORDINATE\nWhere?\nclick a point\n\\\\\n#X\n#Y\n"
                        "LIST VARIABLES\n");
  // The keyboard leaves the menu under a white panel; then the prompt box,
  // framed in blue, comes up in the GUI region.
  ASSERT_TRUE(wait_for_pixel(menu_background_column, keyboard_row,
                             [](unsigned long p) { return p != blue; }));
  bool prompted = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!prompted && std::chrono::steady_clock::now() < until) {
    window = look_for(display, "VENSO GRAPHICS WINDOW");
    for (int column = 150; window.found && column < 350 && !prompted; ++column)
      prompted = pixel(display, window.id, column, 632) == 0;
    if (!prompted) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(prompted) << "the prompt written in the GUI region";
  // Nothing is displayed yet: the data range 0..1 is the page, so the
  // click at a third across and a third down is near (0.35, 0.65).
  click(display, 250, 250);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("INFO: Graphical coordinate = "), std::string::npos) << r.out;
  // The click's data coordinates reach the two variables.
  EXPECT_NE(r.out.find("#X r =  .3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("#Y r =  .6"), std::string::npos) << r.out;
}

}  // namespace
