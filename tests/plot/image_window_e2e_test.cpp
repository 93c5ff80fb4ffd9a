// venso draws the current data in its window: the image inside a frame of
// black axes, and the colour bar under it. Each test starts its own virtual
// X server and reads the window back while venso pauses. GoogleTest comes
// before Xlib, whose macros (None, Bool) would clash.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/virtual_server.h"
#include "tests/e2e/harness.h"

namespace {


// venso's window can go while it is looked at.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

Window find_window(Display* d, const char* title) {
  Window root = 0, parent = 0, *children = nullptr, found = 0;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) == 0) return 0;
  for (unsigned int i = 0; i < n && found == 0; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) == 0 || name == nullptr) continue;
    if (std::string(name) == title) found = children[i];
    XFree(name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The window's pixels as 0xRRGGBB, read in one request.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned long> rgb;
  unsigned long at(int column, int row) const {
    return rgb[static_cast<std::size_t>(row * width + column)];
  }
};

Picture read_window(Display* d, Window w) {
  Picture p;
  XWindowAttributes a{};
  if (XGetWindowAttributes(d, w, &a) == 0) return p;
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) return p;
  p.width = a.width;
  p.height = a.height;
  for (int row = 0; row < a.height; ++row)
    for (int column = 0; column < a.width; ++column)
      p.rgb.push_back(XGetPixel(image, column, row) & 0xffffff);
  XDestroyImage(image);
  return p;
}

// Rows with a black run across half the window: axis lines, a flat curve.
std::vector<int> axis_rows(const Picture& p) {
  std::vector<int> rows;
  for (int row = 0; row < p.height; ++row) {
    int black = 0;
    for (int column = 0; column < p.width; ++column) black += p.at(column, row) == 0;
    if (black > p.width / 2) rows.push_back(row);
  }
  return rows;
}

std::set<unsigned long> colours_of(const Picture& p) {
  return std::set<unsigned long>(p.rgb.begin(), p.rgb.end());
}

class ImageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    XSetErrorHandler(ignore_x_errors);
    server = std::make_unique<VirtualServer>();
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
  // Runs venso with the input and reads its window once the frame of axes
  // is drawn.
  Picture run_and_read(const std::string& input, VensoResult& result) {
    VensoRun run;
    run.args = {"-key", "-dim100x60"};
    run.input = input;
    run.env["DISPLAY"] = server->name();
    auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
    Picture seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < until &&
           finished.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
      const Window w = find_window(display, "VENSO GRAPHICS WINDOW");
      if (w == 0) continue;
      Picture p = read_window(display, w);
      if (p.width == 500 && p.height == 707 && axis_rows(p).size() >= 2) {
        // One more look once the drawing has settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        seen = read_window(display, w);
        break;
      }
    }
    result = finished.get();
    return seen;
  }

  std::unique_ptr<VirtualServer> server;
  Display* display = nullptr;
};

TEST_F(ImageWindow, TheCurrentDataIsDrawnWithFrameAndColourBar) {
  const char* commands[] = {"PLOT DATA", "IMAGE"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const std::string input = std::string("CREATE DATA\n100\n60\nGAUSSIAN\n50\n30\n1000\n0\n20\n10\n") +
                              command + "\nSLEEP\n4\nEXIT\nYES\n";
    VensoResult r;
    const Picture p = run_and_read(input, r);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    ASSERT_EQ(p.width, 500) << r.out;

    // The axis lines: long runs of black across and down the window.
    const std::vector<int> rows = axis_rows(p);
    std::vector<int> axis_columns;
    for (int column = 0; column < p.width; ++column) {
      int black = 0;
      for (int row = 0; row < p.height; ++row) black += p.at(column, row) == 0;
      if (black > p.height / 4 && black < p.height / 2) axis_columns.push_back(column);
    }
    ASSERT_GE(rows.size(), 4u) << "bottom and top axes and the bar's two edges";
    ASSERT_GE(axis_columns.size(), 2u) << "left and right axes";
    const int top = rows[0], left = axis_columns.front(), right = axis_columns.back();
    int bottom = top;
    for (int row : rows)
      if (row - top < 300 && row > bottom + 1) bottom = row;
    ASSERT_GT(bottom - top, 100) << "the frame";
    // 100 x 60 pixels kept square.
    EXPECT_NEAR(static_cast<double>(bottom - top) / (right - left), 0.6, 0.03);
    // Inside the frame: the peak in the middle stands out of the image's
    // background, and a row across it runs through many colours.
    const int middle_row = (top + bottom) / 2, middle_column = (left + right) / 2;
    EXPECT_NE(p.at(middle_column, middle_row), p.at(left + 3, bottom - 3));
    std::set<unsigned long> image_colours;
    for (int column = left + 2; column < right - 1; ++column)
      image_colours.insert(p.at(column, middle_row));
    EXPECT_GT(image_colours.size(), 30u);
    // Ticks and numbers under the bottom axis.
    int ink = 0;
    for (int row = bottom + 2; row < bottom + 25; ++row)
      for (int column = left; column <= right; ++column) ink += p.at(column, row) == 0;
    EXPECT_GT(ink, 50) << "ticks and numbers of the bottom axis";
    // The colour bar under the frame: between its two edges every image
    // colour from the first to the last.
    const int bar_top = rows[rows.size() - 2], bar_bottom = rows.back();
    EXPECT_GT(bar_top, bottom + 50);
    std::set<unsigned long> bar_colours;
    for (int column = left + 2; column < right - 1; ++column)
      bar_colours.insert(p.at(column, (bar_top + bar_bottom) / 2));
    EXPECT_GT(bar_colours.size(), 50u) << "many colours along the bar";
  }
}

TEST_F(ImageWindow, OneRowOfDataIsDrawnAsAGraph) {
  VensoResult r;
  const Picture p = run_and_read("CREATE DATA\n100\n1\nPLOT DATA\nSLEEP\n4\nEXIT\nYES\n", r);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  ASSERT_EQ(p.width, 500) << r.out;
  // The frame's bottom and top axes and the flat curve of zeros between.
  const std::vector<int> rows = axis_rows(p);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[1], (rows[0] + rows[2]) / 2, 2) << "0 in the middle of the range";
  EXPECT_LE(colours_of(p).size(), 3u) << "black lines on the white page, no image or bar";
}

}  // namespace
