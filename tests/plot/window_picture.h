// venso's window read back while it pauses: each test starts its own
// virtual X server, runs venso on it and reads the window once a frame of
// axes is drawn. GoogleTest comes before Xlib, whose macros (None, Bool)
// would clash.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/virtual_server.h"

namespace window_picture {

// venso's window can go while it is looked at.
inline int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

inline Window find_window(Display* d, const char* title) {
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

inline Picture read_window(Display* d, Window w) {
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
inline std::vector<int> axis_rows(const Picture& p) {
  std::vector<int> rows;
  for (int row = 0; row < p.height; ++row) {
    int black = 0;
    for (int column = 0; column < p.width; ++column) black += p.at(column, row) == 0;
    if (black > p.width / 2) rows.push_back(row);
  }
  return rows;
}

inline std::set<unsigned long> colours_of(const Picture& p) {
  return std::set<unsigned long>(p.rgb.begin(), p.rgb.end());
}

class WindowPicture : public ::testing::Test {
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
  Picture run_and_read(const std::string& input, VensoResult& result,
                       const std::vector<std::string>& args = {"-key", "-dim100x60"}) {
    VensoRun run;
    run.args = args;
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

}  // namespace window_picture
