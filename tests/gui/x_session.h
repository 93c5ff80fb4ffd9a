// A virtual X server of a test's own and what a test does with it: find
// venso's window, read its pixels back, click and type with XTest.
// GoogleTest comes before Xlib in the including file, as Xlib's macros
// (None, Bool) would clash.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/virtual_server.h"
#include <string>


struct SeenWindow {
  bool found = false;
  Window id = 0;
  int width = 0, height = 0;
  std::string res_name, res_class, icon_name;
};

// The top-level window of that name, if there is one.
inline SeenWindow look_for(Display* d, const char* title) {
  SeenWindow seen;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) == 0) return seen;
  for (unsigned int i = 0; i < n && !seen.found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) == 0 || name == nullptr) continue;
    seen.found = std::string(name) == title;
    XFree(name);
    if (!seen.found) continue;
    seen.id = children[i];
    XWindowAttributes a{};
    XGetWindowAttributes(d, children[i], &a);
    seen.width = a.width;
    seen.height = a.height;
    XClassHint hint{};
    if (XGetClassHint(d, children[i], &hint) != 0) {
      seen.res_name = hint.res_name;
      seen.res_class = hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    char* icon = nullptr;
    if (XGetIconName(d, children[i], &icon) != 0 && icon != nullptr) {
      seen.icon_name = icon;
      XFree(icon);
    }
  }
  if (children != nullptr) XFree(children);
  return seen;
}

// venso's window can go between listing it and asking for its name; the
// default handler would end the test process on that BadWindow.
inline int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// The colour of a window pixel on the 24-bit server, as 0xRRGGBB.
inline unsigned long pixel(Display* d, Window w, int column, int row) {
  XImage* image = XGetImage(d, w, column, row, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return ~0ul;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

// A real press and release of the first button at a window position.
inline void click(Display* d, int column, int row) {
  XTestFakeMotionEvent(d, 0, column, row, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XTestFakeButtonEvent(d, 1, False, 0);
  XFlush(d);
}

// A real press and release of the key of each character of the text (ASCII
// without shift), then Return.
inline void type_line(Display* d, const std::string& text) {
  for (char c : text) {
    const KeySym sym = c == '.' ? XK_period : c == '/' ? XK_slash : static_cast<KeySym>(c);
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
  }
  const KeyCode enter = XKeysymToKeycode(d, XK_Return);
  XTestFakeKeyEvent(d, enter, True, 0);
  XTestFakeKeyEvent(d, enter, False, 0);
  XFlush(d);
}


#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

// A test with its own virtual X server and a connection to it.
class XSessionTest : public ::testing::Test {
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
  // Waits (at most `seconds`) until venso's window shows what `seen` asks
  // for at the pixel (column, row); true when it did.
  bool wait_for_pixel(int column, int row, const std::function<bool(unsigned long)>& seen,
                      int seconds = 40) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      window = look_for(display, "VENSO GRAPHICS WINDOW");
      if (window.found && seen(pixel(display, window.id, column, row))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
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
  // Waits until the window no longer shows `before` and has then stayed the
  // same for a moment: venso has taken what was sent and drawn its answer.
  // At most `most`, which is all that a step showing nothing new costs. From
  // an empty `before` it waits only for the drawing to stop.
  void settle_from(const std::string& before,
                   std::chrono::milliseconds most = std::chrono::seconds(2)) {
    const auto start = std::chrono::steady_clock::now();
    const auto still = std::chrono::milliseconds(300);
    std::string last = before;
    bool changed = false;
    auto since = start;
    while (std::chrono::steady_clock::now() - start < most) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string now = window_bytes();
      if (now != last) {
        changed = true;
        last = std::move(now);
        since = std::chrono::steady_clock::now();
      } else if (changed && std::chrono::steady_clock::now() - since >= still) {
        return;
      }
    }
  }
  // A click, then the wait for its answer to be drawn.
  void click_and_settle(int column, int row,
                        std::chrono::milliseconds most = std::chrono::seconds(2)) {
    const std::string before = window_bytes();
    click(display, column, row);
    settle_from(before, most);
  }

  std::unique_ptr<VirtualServer> server;
  Display* display = nullptr;
  SeenWindow window;
};
