// A virtual X server of one test, and what a user does and sees there:
// finding venso's window, reading a pixel, clicking, typing keys.
// GoogleTest comes before Xlib, whose macros (None, Bool) would clash.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/virtual_server.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

class XSession {
 public:
  XSession() {
    if (server_.name().empty()) return;
    XSetErrorHandler(ignore_errors);
    for (int attempt = 0; attempt < 50 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(server_.name().c_str());
      if (display_ == nullptr) usleep(100000);
    }
  }
  ~XSession() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ready() const { return display_ != nullptr; }
  const std::string& name() const { return server_.name(); }

  // venso's window, 0 while there is none.
  Window window() {
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned int n = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n) == 0)
      return 0;
    for (unsigned int i = 0; i < n && found == 0; ++i) {
      char* title = nullptr;
      if (XFetchName(display_, children[i], &title) == 0 || title == nullptr) continue;
      // The window is named for the program once the array sizes are set;
      // until then (the size form) it has the graphics system's name.
      const std::string name = title;
      if (name == "VENSO GRAPHICS WINDOW" || name == "Daro Graphics X-11 Window")
        found = children[i];
      XFree(title);
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The colour of a window pixel as 0xRRGGBB (~0 when it cannot be read).
  unsigned long pixel(int column, int row) {
    const Window w = window();
    if (w == 0) return ~0ul;
    XImage* image = XGetImage(display_, w, column, row, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
  }

  // Waits until the condition holds (true) or the time is up (false).
  static bool wait_until(const std::function<bool()>& condition, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A press and release of the first button at a window position (the
  // window sits at the top left of the screen).
  void click(int column, int row) {
    XTestFakeMotionEvent(display_, 0, column, row, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // Key presses of lower-case letters, digits, "." and "/", and of named
  // keys ("BackSpace", "Return", "Tab").
  void key(const char* keysym_name) {
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym_name));
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XFlush(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  void type(const std::string& text) {
    for (char c : text) {
      const std::string name = c == '.' ? "period" : c == '/' ? "slash" : std::string(1, c);
      key(name.c_str());
    }
  }

 private:
  static int ignore_errors(Display*, XErrorEvent*) { return 0; }
  VirtualServer server_;  // outlives the connection: members go after the body
  Display* display_ = nullptr;
};

// Page coordinates of the portrait page (0.7071 by 1) as window pixels.
inline int page_column(float x) { return static_cast<int>(x / 0.7071f * 500.0f); }
inline int page_row(float y) { return static_cast<int>((1.0f - y) * 707.0f); }
