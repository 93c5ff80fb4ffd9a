// venso started with a display opens its graphics window, and closes it at
// the end of the run. Each test starts its own virtual X server on a free
// display and looks at the window from a connection of its own while venso
// pauses. GoogleTest comes before Xlib, whose macros (None, Bool) would clash.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

class GraphicsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    XSetErrorHandler(ignore_x_errors);
    server = std::make_unique<VirtualServer>();
    if (server->name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
    // This connection keeps the server from resetting between clients.
    for (int attempt = 0; attempt < 50 && display == nullptr; ++attempt) {
      display = XOpenDisplay(server->name().c_str());
      if (display == nullptr) usleep(100000);
    }
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
    server.reset();
  }

  // Runs venso with the words while it pauses for `pause` seconds, and
  // returns what the window looked like meanwhile.
  SeenWindow run_and_look(const std::vector<std::string>& words, const std::string& input,
                          VensoResult& result) {
    VensoRun run;
    run.args = words;
    run.input = input;
    run.env["DISPLAY"] = server->name();
    auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
    SeenWindow seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!seen.found && std::chrono::steady_clock::now() < until &&
           finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
      seen = look_for(display, "VENSO GRAPHICS WINDOW");
    result = finished.get();
    return seen;
  }

  std::unique_ptr<VirtualServer> server;
  Display* display = nullptr;
};

const std::string pause_then_exit = "SLEEP\n3\nEXIT\nYES\n";

TEST_F(GraphicsWindow, OpensWithItsNamesAndClosesAtTheEnd) {
  VensoResult r;
  const SeenWindow seen = run_and_look({"-key", "-dim20x20"}, pause_then_exit, r);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(seen.found) << r.out;
  EXPECT_EQ(seen.width, 500);
  EXPECT_EQ(seen.height, 707);
  EXPECT_EQ(seen.res_name, "VENSO/ZELOPIN Graphics");
  EXPECT_EQ(seen.res_class, "Basicwin");
  EXPECT_EQ(seen.icon_name, "DG X-11");
  EXPECT_NE(r.out.find("NOTE: Display uses 'TrueColor' colour mapping with 24 bits."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("exited by user command"), std::string::npos) << r.out;
  XSync(display, False);
  EXPECT_FALSE(look_for(display, "VENSO GRAPHICS WINDOW").found) << "closed at the end of the run";
}

TEST_F(GraphicsWindow, OptionsOfTheWindow) {
  struct Case {
    const char* name;
    std::vector<std::string> words;
    int width, height;
    bool warned;
  };
  const Case cases[] = {
      {"landscape", {"-key", "-dim20x20", "LAND"}, 707, 500, false},
      {"colours joined to the option", {"-key", "-dim20x20", "-COL64"}, 500, 707, false},
      {"colours after an equals sign", {"-key", "-dim20x20", "-COLOURS=128"}, 500, 707, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoResult r;
    const SeenWindow seen = run_and_look(c.words, pause_then_exit, r);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    ASSERT_TRUE(seen.found) << r.out;
    EXPECT_EQ(seen.width, c.width);
    EXPECT_EQ(seen.height, c.height);
    EXPECT_EQ(r.out.find("WARNING: Bad command line option") != std::string::npos, c.warned)
        << r.out;
  }
}

TEST_F(GraphicsWindow, MenusAnswerFromTheCommandStreamWhileTheWindowIsOpen) {
  VensoResult r;
  const SeenWindow seen = run_and_look({"-dim20x20", "-com"}, "KEYB\nSLEEP\n3\n", r);
  EXPECT_TRUE(seen.found) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.out.find("MENU CHOICE (GRAPHICAL INPUT)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ENTER COMMAND"), std::string::npos) << r.out;
}

TEST_F(GraphicsWindow, TopMenuComesUpAndAClickChoosesTheKeyboard) {
  VensoRun run;
  run.args = {"-dim20x20"};
  run.env["DISPLAY"] = server->name();
  auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
  // The top menu fills the lower half of the portrait page: one title line
  // and 15 buttons in a column, "KEYBOARD INTERFACE" the sixth, its middle
  // at page height 0.296875, that is window row 497.
  SeenWindow seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const unsigned long blue = 0x0000ff, yellow = 0xffff00;
  // The menu is drawn piece by piece, so look until the whole of it is there.
  bool region = false, face = false, page = false;
  int frame = 0, title = 0;
  while (std::chrono::steady_clock::now() < until) {
    seen = look_for(display, "VENSO GRAPHICS WINDOW");
    if (seen.found) {
      region = pixel(display, seen.id, 5, 497) == blue;
      face = pixel(display, seen.id, 30, 500) == yellow;
      page = pixel(display, seen.id, 5, 200) == 0xffffffu;
      frame = 0;
      for (int row = 480; row < 520; ++row) frame += pixel(display, seen.id, 30, row) == 0;
      title = 0;
      for (int row = 354; row < 376; ++row)
        for (int column = 100; column < 400; ++column)
          title += pixel(display, seen.id, column, row) == 0xffffffu;
      if (region && face && page && frame >= 2 && title > 20) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(region) << "the menu region";
  EXPECT_TRUE(face) << "a button face";
  EXPECT_TRUE(page) << "the page above the menu";
  EXPECT_GE(frame, 2) << "black button outlines above and below";
  EXPECT_GT(title, 20) << "the title is written in white on the blue region";
  click(display, 250, 497);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(40)), std::future_status::ready);
  VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("ENTER COMMAND"), std::string::npos) << r.out;
}

TEST_F(GraphicsWindow, TheExitQuestionAnswersFromTheCommandStream) {
  struct Case {
    const char* name;
    std::string input;
    bool reaches_keyboard;
  };
  const Case cases[] = {
      {"NO stays in the top menu", "EXIT VENSO\nNO\nKEYB\n", true},
      {"YES ends the session", "EXIT VENSO\nYES\nKEYB\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoResult r;
    run_and_look({"-dim20x20", "-com"}, c.input, r);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.out.find("MENU CHOICE (GRAPHICAL INPUT)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ENTER COMMAND") != std::string::npos, c.reaches_keyboard) << r.out;
  }
}

// A question of the keyboard language put through the window: the number
// box offers its default, and a click on its "O.K." takes it.
TEST_F(GraphicsWindow, ANumberBoxIsDrawnAndAClickOnOKTakesTheDefault) {
  VensoRun run;
  run.args = {"-dim20x20", "-com"};
  run.input =
      "KEYB\nQUESTION\nINTEGER VALUE\nHow many?\nYES\nYES\n5\nYES\n1\n10\nfirst help\n\\\\\n#N\n"
      "LIST VARIABLES\n";
  run.env["DISPLAY"] = server->name();
  auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
  // The GUI region is the band 0 to 0.15 of the page at the bottom of the
  // 500 by 707 window: white, with the three buttons in its right-hand
  // strip, "O.K." the lowest.
  const unsigned long yellow = 0xffff00, white = 0xffffff;
  const int ok_column = 462, ok_row = 695;
  SeenWindow seen;
  bool drawn = false;
  int prompt_ink = 0, frames = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until &&
         finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    seen = look_for(display, "VENSO GRAPHICS WINDOW");
    drawn = seen.found && pixel(display, seen.id, ok_column, ok_row) == yellow &&
            pixel(display, seen.id, 200, 650) == white;
    if (!drawn) continue;
    // The box is drawn piece by piece: look until the prompt and outlines are in.
    prompt_ink = 0;
    for (int row = 600; row < 640; ++row)
      for (int column = 10; column < 200; ++column)
        prompt_ink += pixel(display, seen.id, column, row) == 0;
    frames = 0;
    for (int row = 600; row < 707; ++row) frames += pixel(display, seen.id, ok_column, row) == 0;
    if (prompt_ink > 20 && frames >= 3) break;
  }
  ASSERT_TRUE(drawn) << "the value box in the GUI region";
  EXPECT_GT(prompt_ink, 20) << "the prompt written in black above the edit line";
  EXPECT_GE(frames, 3) << "button outlines in the right-hand strip";
  click(display, ok_column, ok_row);
  ASSERT_EQ(finished.wait_for(std::chrono::seconds(40)), std::future_status::ready);
  VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("#N i = 5"), std::string::npos) << r.out;
}

// With the keyboard interface the program next waits for a typed command:
// the window's title must have reached the server before that wait, with
// nothing else drawn to carry it there.
TEST_F(GraphicsWindow, TitleReachesTheServerWhileTheKeyboardWaits) {
  char home[] = "/tmp/venso_title_XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const std::string display_name = server->name();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    close(in[0]);
    close(in[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    setenv("DISPLAY", display_name.c_str(), 1);
    setenv("HOME", home, 1);
    if (chdir(home) != 0) _exit(127);
    execl(venso_binary(), venso_binary(), "-key", "-dim20x20", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // The window appears under the graphics system's name first.
  bool seen_window = false, titled = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!titled && std::chrono::steady_clock::now() < until) {
    titled = look_for(display, "VENSO GRAPHICS WINDOW").found;
    seen_window = seen_window || titled || look_for(display, "Daro Graphics X-11 Window").found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // End of input ends the program.
  close(in[1]);
  int wstatus = 0;
  for (int k = 0; k < 100 && waitpid(pid, &wstatus, WNOHANG) == 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &wstatus, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &wstatus, 0);
  }
  std::filesystem::remove_all(home);
  EXPECT_TRUE(seen_window);
  EXPECT_TRUE(titled) << "the title stayed with the client while it waited";
}

}  // namespace
