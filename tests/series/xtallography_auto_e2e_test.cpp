// Automatic input of "ON-LINE CRYSTALLOGRAPHY" with the graphics window on
// a virtual X server: a macro reads the first file of a series and starts
// automatic input with the peak search and a 5-second alarm; the test then
// writes the next files while the program runs, one of them slowly in
// pieces, and waits for the alarm.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

// Xlib after GoogleTest: its macros clash with gtest names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

std::string auto_spots_image() {
  return own_format_image(128, "auto", [](double x, double y) {
    const auto spot = [](double dx, double dy) {
      return 1000.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
    };
    return 100.0 + spot(x - 40.3, y - 50.7) + spot(x - 90.6, y - 70.2);
  });
}

std::string auto_read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t auto_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pure red pixels in venso's window (the colour of good-peak crosses), -1
// when the window cannot be read.
long auto_red_pixels(const std::string& display_name) {
  Display* d = XOpenDisplay(display_name.c_str());
  if (d == nullptr) return -1;
  long count = -1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) != 0) {
    for (unsigned int k = 0; k < n && count < 0; ++k) {
      char* name = nullptr;
      if (XFetchName(d, children[k], &name) == 0 || name == nullptr) continue;
      const bool venso = std::string(name) == "VENSO GRAPHICS WINDOW";
      XFree(name);
      if (!venso) continue;
      XWindowAttributes a{};
      XGetWindowAttributes(d, children[k], &a);
      XImage* image = XGetImage(d, children[k], 0, 0, static_cast<unsigned>(a.width),
                                static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
      if (image == nullptr) continue;
      count = 0;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) count += (XGetPixel(image, x, y) & 0xffffff) == 0xff0000;
      XDestroyImage(image);
    }
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(d);
  return count;
}

// venso in its own directory with the output in a file, ended by the test.
class AutoVenso {
 public:
  AutoVenso(const fs::path& dir, const std::string& display) : out_(dir / "out.txt") {
    fs::create_directories(dir / "home");
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      setsid();
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("HOME", (dir / "home").c_str(), 1);
      setenv("DISPLAY", display.c_str(), 1);
      execl(venso_binary(), venso_binary(), "-key", "-dim128x128", "-macm.mac",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~AutoVenso() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string out() const { return auto_read(out_); }
  // Waits until the output holds `what` at least `times` times.
  bool wait_for(const std::string& what, std::size_t times, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (auto_count(out(), what) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  fs::path out_;
  pid_t pid_ = -1;
};

TEST(XtallographyAutoInput, FollowsAGrowingSeriesReadsOnlyCompleteFilesAndRingsTheAlarm) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  char pattern[] = "/tmp/venso_xtal_auto_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const std::string image = auto_spots_image();
  { std::ofstream(dir / "run_001.vso", std::ios::binary) << image; }
  {
    std::ofstream macro(dir / "m.mac");
    macro << "GUI\nON-LINE CRYSTALLOGRAPHY\nINPUT\n" << (dir / "run_001.vso").string()
          << "\nAUTO INPUT\nYES\n5\nYES\n";
  }
  const std::string found = "INFO: Number of peaks found =      2";
  {
    AutoVenso venso(dir, server.name());
    ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                               std::chrono::seconds(60)))
        << venso.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long red_before = auto_red_pixels(server.name());

    // The second file arrives in pieces, more slowly than the program looks.
    {
      std::ofstream slow(dir / "run_002.vso", std::ios::binary);
      const std::size_t pieces = 8, step = image.size() / pieces + 1;
      for (std::size_t at = 0; at < image.size(); at += step) {
        slow.write(image.data() + at, static_cast<std::streamsize>(std::min(step, image.size() - at)));
        slow.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
      }
    }
    ASSERT_TRUE(venso.wait_for(found, 1, std::chrono::seconds(20))) << venso.out();
    // The new image is drawn with its peaks as red crosses.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const long red_after = auto_red_pixels(server.name());
    EXPECT_GE(red_before, 0);
    EXPECT_GT(red_after, red_before) << red_before;
    { std::ofstream(dir / "run_003.vso", std::ios::binary) << image; }
    ASSERT_TRUE(venso.wait_for(found, 2, std::chrono::seconds(20))) << venso.out();
    const auto third = std::chrono::steady_clock::now();
    ASSERT_TRUE(venso.wait_for("\a\n", 20, std::chrono::seconds(30))) << venso.out();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - third).count();
    // More than 5 whole seconds after the last input (less the time the
    // output took to be seen).
    EXPECT_GT(waited, 4.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string out = venso.out();
    // Each file read once, whole, and searched; the alarm once.
    EXPECT_EQ(auto_count(out, found), 2u) << out;
    EXPECT_EQ(auto_count(out, "INFO: Data smoothed or copied"), 2u) << out;
    EXPECT_EQ(auto_count(out, "\a"), 20u) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
