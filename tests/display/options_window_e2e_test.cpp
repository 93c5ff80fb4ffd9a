// The colour table chosen and turned from the OPTIONS menu, seen in venso's
// window on virtual X servers of both kinds: a 24-bit true-colour display,
// where the image is drawn again after each change, and an 8-bit display
// with a writable colour map, where the reloaded map shows the change. A
// macro drives the menus; when it ends the menus wait for clicks, which
// leave them.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

// An Xvfb of the given depth on a display it chooses.
class DepthServer {
 public:
  explicit DepthServer(int depth) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = "1280x1024x" + std::to_string(depth);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
             "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') name_ += c;
    close(fds[0]);
    if (!name_.empty()) name_ = ":" + name_;
  }
  ~DepthServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  DepthServer(const DepthServer&) = delete;
  DepthServer& operator=(const DepthServer&) = delete;
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

struct Rgb {
  int r = -1, g = -1, b = -1;
  bool grey() const { return r == g && g == b; }
};

// Screen positions: a corner pixel of the image (the lowest values), its
// middle (the peak), and the "EXIT" buttons of the OPTIONS menu, of the
// interface and ("EXIT MENU") of the top menu.
constexpr int corner_x = 70, corner_y = 400, peak_x = 250, peak_y = 258;
constexpr int options_exit_x = 86, options_exit_y = 616;
constexpr int interface_exit_x = 65, interface_exit_y = 616;
constexpr int top_exit_x = 250, top_exit_y = 700;
constexpr int top_title_x = 20, top_title_y = 366;

const std::string to_options =
    "CREATE DATA\n40\n30\nGAUSSIAN\n20\n15\n1000\n0\n5\n5\nGUI\nIMAGE PROCESSING (GENERAL)\n"
    "OPTIONS\n";

class ColourRoads : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    XSetErrorHandler(ignore_x_errors);
    server = std::make_unique<DepthServer>(GetParam());
    if (server->name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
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

  // The colour shown at a screen position, through the colour map of
  // venso's window (the device map on the 8-bit server).
  Rgb colour_at(int x, int y) {
    Rgb out;
    const SeenWindow w = look_for(display, "VENSO GRAPHICS WINDOW");
    if (!w.found) return out;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, w.id, &a)) return out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    XColor c{};
    c.pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XQueryColor(display, a.colormap, &c);
    out.r = c.red >> 8;
    out.g = c.green >> 8;
    out.b = c.blue >> 8;
    return out;
  }

  // Runs the macro, waits until the OPTIONS menu is back on the screen with
  // the picture settled (the macro pauses there), reads the two image
  // pixels; the macro then leaves the menus itself, since a start-up macro
  // that ran out inside them would end the run.
  // `within` leaves the menu the steps end in, back to OPTIONS, before the
  // pause.
  VensoResult run(const std::string& macro, Rgb& corner, Rgb& peak,
                  const std::string& within = "") {
    VensoRun r;
    r.args = {"-key", "-dim40x30", "-macm.mac"};
    r.files["m.mac"] =
        to_options + macro + within + "%SLEEP 8\nEXIT\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    r.input = "";
    r.env["DISPLAY"] = server->name();
    r.timeout = std::chrono::seconds(120);
    auto finished = std::async(std::launch::async, [r] { return run_venso(r); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool menu = false;
    while (!menu && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const Rgb button = colour_at(options_exit_x, options_exit_y);
      menu = button.r > 200 && button.g > 200 && button.b < 60;  // yellow
    }
    EXPECT_TRUE(menu) << "the OPTIONS menu after the macro";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    corner = colour_at(corner_x, corner_y);
    peak = colour_at(peak_x, peak_y);
    return finished.get();
  }

  // The top menu's blue title band is where the interface shows its image.
  bool top_menu_shown() {
    const Rgb band = colour_at(top_title_x, top_title_y);
    return band.r < 60 && band.g < 60 && band.b > 200;
  }

  // The pixels of venso's whole window (empty while there is none).
  std::string window_bytes() {
    const SeenWindow w = look_for(display, "VENSO GRAPHICS WINDOW");
    if (!w.found || w.width < 1 || w.height < 1) return {};
    XImage* image = XGetImage(display, w.id, 0, 0, static_cast<unsigned>(w.width),
                              static_cast<unsigned>(w.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::string bytes(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
  }
  // A click, then the wait until the next menu is drawn: the window has
  // changed and then stayed the same for a moment, two seconds at most.
  void click_and_settle(int column, int row) {
    const std::string before = window_bytes();
    click(display, column, row);
    const auto start = std::chrono::steady_clock::now();
    std::string last = before;
    bool changed = false;
    auto since = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string now = window_bytes();
      if (now != last) {
        changed = true;
        last = std::move(now);
        since = std::chrono::steady_clock::now();
      } else if (changed && std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(300)) {
        return;
      }
    }
  }

  std::unique_ptr<DepthServer> server;
  Display* display = nullptr;
};

std::string key_value(const std::string& defaults, const std::string& key) {
  const std::size_t at = defaults.find("\n" + key + "\n");
  if (at == std::string::npos) return "";
  const std::size_t start = at + key.size() + 2;
  return defaults.substr(start, defaults.find('\n', start) - start);
}

TEST_P(ColourRoads, TheChosenTableShowsAndIsStored) {
  Rgb corner, peak;
  const VensoResult r = run("COLOURS\nGREY-SCALE\nEXIT\n", corner, peak);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(corner.grey() && corner.r < 20) << corner.r << " " << corner.g << " " << corner.b;
  EXPECT_TRUE(peak.grey() && peak.r > 200) << peak.r << " " << peak.g << " " << peak.b;
  EXPECT_EQ(key_value(r.file("~/.venso.def"), "COLOUR_TABLE").substr(0, 10), "GREY-SCALE");
}

TEST_P(ColourRoads, LeavingAtOnceStoresTheTableInUse) {
  Rgb corner, peak;
  const VensoResult r = run("COLOURS\nEXIT\n", corner, peak);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(key_value(r.file("~/.venso.def"), "COLOUR_TABLE").substr(0, 12), "GEOGRAPHICAL");
}

struct RotationCase {
  const char* name;
  std::string steps;
  bool turned;  // the lowest values no longer black
};

TEST_P(ColourRoads, RotationShowsAndDefaultTakesItBack) {
  const std::string grey = "COLOURS\nGREY-SCALE\nEXIT\n";
  const RotationCase cases[] = {
      {"turned by 50", grey + "ROTATE LUT\n+ 50\n", true},
      {"there and back", grey + "ROTATE LUT\n+100\n-100\n", false},
      {"default after two steps", grey + "ROTATE LUT\n+ 10\n+ 10\nDEFAULT\nDEFAULT\n", false},
      // A table built again carries no rotation for DEFAULT to take back.
      {"default after a new table",
       grey + "ROTATE LUT\n+ 50\nEXIT\n" + grey + "ROTATE LUT\nDEFAULT\n", false},
      {"default after a table chosen by keyboard",
       grey + "ROTATE LUT\n+ 50\nEXIT\nEXIT\nEXIT\nEXIT MENU\nCOLOUR TABLE\nGREY-SCALE\n\n"
              "GUI\nIMAGE PROCESSING (GENERAL)\nOPTIONS\nROTATE LUT\nDEFAULT\n",
       false},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rgb corner, peak;
    const VensoResult r = run(c.steps, corner, peak, "EXIT\n");
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(corner.grey());
    if (c.turned) {
      EXPECT_GT(corner.r, 100) << corner.r;
    } else {
      EXPECT_LT(corner.r, 20) << corner.r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ColourRoads, ::testing::Values(24, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Depth" + std::to_string(info.param);
                         });

}  // namespace

namespace {

// Button positions (away from their texts) of the top menu's "IMAGE
// PROCESSING (GENERAL)" and "EXIT MENU", the interface's "MATHS" and
// "EXIT", and the MATHS menu's "NORMALISE" and "EXIT".
constexpr int ip_item_x = 30, ip_item_y = 480;
constexpr int menu_exit_x = 30, menu_exit_y = 700;
constexpr int maths_x = 392, maths_y = 652;
constexpr int ip_exit_x = 15, ip_exit_y = 612;
constexpr int normalise_x = 265, normalise_y = 666;
constexpr int maths_exit_x = 15, maths_exit_y = 614;

const std::string peak_image = "CREATE DATA\n40\n30\nGAUSSIAN\n20\n15\n1000\n0\n5\n5\n";

class RecordedClicks : public XSessionTest {
 protected:
  std::future<VensoResult> start(const std::string& input,
                                 const std::map<std::string, std::string>& files = {}) {
    VensoRun run;
    run.args = {"-key", "-dim40x30"};
    run.input = input;
    run.files = files;
    run.env["DISPLAY"] = server->name();
    run.timeout = std::chrono::seconds(120);
    return std::async(std::launch::async, [run] { return run_venso(run); });
  }
  bool yellow_at(int x, int y) {
    return wait_for_pixel(x, y, [](unsigned long p) { return p == 0xffff00; });
  }
};

TEST_F(RecordedClicks, AMacroRecordedWhileClickingReplaysToTheSameFile) {
  auto recording = start(peak_image + "START MACRO\nrec.mac\nGUI\nSTOP MACRO\n"
                                      "OUTPUT DATA\n\nout.vso\nEXIT\nYES\n");
  ASSERT_TRUE(yellow_at(ip_item_x, ip_item_y)) << "the top menu";
  settle_from({}, std::chrono::seconds(1));
  const std::pair<int, int> road[] = {{ip_item_x, ip_item_y},       {maths_x, maths_y},
                                      {normalise_x, normalise_y},   {maths_exit_x, maths_exit_y},
                                      {ip_exit_x, ip_exit_y},
                                      {menu_exit_x, menu_exit_y}};
  for (const auto& [x, y] : road) {
    ASSERT_TRUE(yellow_at(x, y)) << x << "," << y;
    click_and_settle(x, y);
  }
  const VensoResult first = recording.get();
  ASSERT_EQ(first.exit_code, 0) << first.out;
  ASSERT_TRUE(first.exists("rec.mac")) << first.out;
  const std::string macro = first.file("rec.mac");
  EXPECT_NE(macro.find("IMAGE PROCESSING (GENERAL)\nMATHS\nNORMALISE\nEXIT\n"), std::string::npos)
      << macro;
  ASSERT_TRUE(first.exists("out.vso")) << first.out;

  auto replay = start(peak_image + "MACRO\nrec.mac\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n",
                      {{"rec.mac", macro}});
  const VensoResult second = replay.get();
  ASSERT_EQ(second.exit_code, 0) << second.out;
  EXPECT_FALSE(second.timed_out);
  ASSERT_TRUE(second.exists("out.vso")) << second.out;
  EXPECT_EQ(second.file("out.vso"), first.file("out.vso"));
  // The replay went through the normalisation: the peak is now 1.
  EXPECT_NE(second.out.find("NORMALISE"), std::string::npos) << second.out;
}

}  // namespace
