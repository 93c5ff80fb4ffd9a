// An X11 workstation opened by the kernel on a real (virtual) display for a
// test, with helpers that read the window's pixels back. Tests skip without
// DISPLAY. GoogleTest comes before Xlib, whose macros (None, Bool) would clash.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/attributes.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_state.h"
#include "services/status.h"
#include "tests/graphics/rgb8.h"
#include "tests/support/capture.h"

inline constexpr Rgb8 white{255, 255, 255}, black{0, 0, 0};

// Depth and class of the server's default visual.
struct ServerVisual {
  int depth = 0;
  int c_class = -1;
};

inline ServerVisual visual_of(Display* d) {
  return {DefaultDepth(d, DefaultScreen(d)), DefaultVisual(d, DefaultScreen(d))->c_class};
}

// A connection held for the length of a test. A virtual server resets when
// its last client leaves and refuses connections meanwhile; with this one
// open it does not reset while the test opens and closes its windows.
class ServerConnection {
 public:
  ServerConnection() {
    for (int attempt = 0; attempt < 50 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(nullptr);
      if (display_ == nullptr) usleep(100000);
    }
  }
  ~ServerConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_ = nullptr;
};

// Test processes that share a display take turns: windows of one opened at
// the same place as another's would hide its pixels and take its pointer
// and key input. The lock file lies in the build tree, so that only the
// processes of one build meet there.
class ServerLock {
 public:
  ServerLock() {
    std::string name = VENSO_X11_LOCK_DIR "/x11_test";
    if (const char* display = std::getenv("DISPLAY"))
      for (const char* c = display; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    fd_ = open((name + ".lock").c_str(), O_CREAT | O_RDWR, 0666);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~ServerLock() {
    if (fd_ >= 0) close(fd_);
  }
  ServerLock(const ServerLock&) = delete;
  ServerLock& operator=(const ServerLock&) = delete;

 private:
  int fd_ = -1;
};

inline bool supported(const ServerVisual& v) {
  return (v.c_class == PseudoColor && v.depth == 8) || (v.c_class == TrueColor && v.depth == 24) ||
         v.depth == 32;
}

inline int component(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1ul) == 0) ++shift;
  const unsigned long top = mask >> shift;
  return static_cast<int>(((pixel & mask) >> shift) * 255 / top);
}

// A block of the window read back in one request.
class WindowSnapshot {
 public:
  WindowSnapshot(int x, int y, int width, int height) : x_(x), y_(y), width_(width), height_(height) {
    const DgX11Db& s = dg_x11_db;
    dg_x11_update();
    image_ = XGetImage(s.display, s.win, x, y, static_cast<unsigned>(width),
                       static_cast<unsigned>(height), AllPlanes, ZPixmap);
  }
  ~WindowSnapshot() {
    if (image_ != nullptr) XDestroyImage(image_);
  }
  WindowSnapshot(const WindowSnapshot&) = delete;
  WindowSnapshot& operator=(const WindowSnapshot&) = delete;
  bool ok() const { return image_ != nullptr; }
  // The pixel at a window position inside the block.
  unsigned long pixel(int column, int row) const { return XGetPixel(image_, column - x_, row - y_); }
  // Pixels that differ from another snapshot of the same size (-1 when
  // either could not be read).
  int differences(const WindowSnapshot& other) const {
    if (!ok() || !other.ok()) return -1;
    int n = 0;
    for (int j = 0; j < height_; ++j)
      for (int i = 0; i < width_; ++i)
        if (XGetPixel(image_, i, j) != XGetPixel(other.image_, i, j)) ++n;
    return n;
  }

 private:
  int x_, y_, width_, height_;
  XImage* image_ = nullptr;
};

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    lock = std::make_unique<ServerLock>();
    server = std::make_unique<ServerConnection>();
    ASSERT_NE(server->get(), nullptr) << "the X display accepts no connection";
    visual = visual_of(server->get());
    if (!supported(visual)) GTEST_SKIP() << "the server's visual is refused (see X11Refusal)";
    st_def_system(status);
    dg_open(0, status);
    open_output = capture_stdout_lines([&] { dg_open_wk(1, 0, 11, status); });
    ASSERT_EQ(status, st_good_value);
    dg_activate_wk(1, status);
    // One data unit per pixel: column = trunc(x), row = trunc(707 - y).
    dg_datawindow(0, 0, 707, 707, status);
    dg_viewport(0, 0, 1, 1, status);
    dg_clear(status);
  }
  void TearDown() override {
    int s = st_good_value;
    if (dg_db_system.count > 0) dg_close_wk(1, s);
    if (dg_db_system.open == 1) dg_close(s);
  }

  static float at_column(int column) { return static_cast<float>(column) + 0.5f; }
  static float at_row(int row) { return 707.0f - static_cast<float>(row) - 0.5f; }
  int named(int offset) const { return dg_db_colours.min_index + offset; }

  unsigned long pixel_at(int column, int row) const {
    const DgX11Db& x = dg_x11_db;
    dg_x11_update();
    XImage* image = XGetImage(x.display, x.win, column, row, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
  }

  Rgb8 colour_at(int column, int row) const {
    const DgX11Db& x = dg_x11_db;
    const unsigned long pixel = pixel_at(column, row);
    if (x.true_colour) {
      const Visual* v = x.display_visual;
      return {component(pixel, v->red_mask), component(pixel, v->green_mask),
              component(pixel, v->blue_mask)};
    }
    XColor c{};
    c.pixel = pixel;
    XQueryColor(x.display, x.colour_map, &c);
    return {c.red >> 8, c.green >> 8, c.blue >> 8};
  }

  // Pixels of a box that are not white.
  int marked_in(int x1, int y1, int x2, int y2) const {
    const DgX11Db& x = dg_x11_db;
    dg_x11_update();
    XImage* image = XGetImage(x.display, x.win, x1, y1, static_cast<unsigned>(x2 - x1 + 1),
                              static_cast<unsigned>(y2 - y1 + 1), AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int n = 0;
    const unsigned long white_pixel = WhitePixel(x.display, x.screen_num);
    for (int j = 0; j <= y2 - y1; ++j)
      for (int i = 0; i <= x2 - x1; ++i)
        if (XGetPixel(image, i, j) != white_pixel) ++n;
    XDestroyImage(image);
    return n;
  }

  void fill_box(int colour, int x1, int y1, int x2, int y2) {
    const float x[4] = {at_column(x1), at_column(x2), at_column(x2), at_column(x1)};
    const float y[4] = {at_row(y1), at_row(y1), at_row(y2), at_row(y2)};
    dg_fillcolour(colour, status);
    dg_fillarea(4, x, y, status);
  }

  std::unique_ptr<ServerLock> lock;
  std::unique_ptr<ServerConnection> server;
  ServerVisual visual;
  std::vector<std::string> open_output;
  int status = st_good_value;
};
