// Adopting a new window size. The window keeps the shape of its page
// (portrait or landscape, sides in the ratio 1.414214); the transform, pixel
// line widths and font follow the new size.
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_state.h"

namespace {

constexpr double page_ratio = 1.414214;
constexpr int resize_wait_ms = 2000;

// Waits, for a bounded time, for the window's next configure notification;
// other events stay queued for the input routines.
bool wait_for_configure(XEvent& event) {
  DgX11Db& s = dg_x11_db;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(resize_wait_ms);
  for (;;) {
    if (XCheckTypedWindowEvent(s.display, s.win, ConfigureNotify, &event)) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd connection{ConnectionNumber(s.display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
  }
}

}  // namespace

void Dg_x11_resize(int width, int height) {
  DgX11Db& s = dg_x11_db;
  s.x_pixels = std::max(width, 1);
  s.y_pixels = std::max(height, 1);
  const double w = s.x_pixels, h = s.y_pixels;
  int wanted_width = s.x_pixels, wanted_height = s.y_pixels;
  if (s.format == 1) {
    if (h / w > page_ratio) wanted_height = static_cast<int>(w * page_ratio + 0.5);
    else if (h / w < page_ratio) wanted_width = static_cast<int>(h / page_ratio + 0.5);
  } else if (s.format == 2) {
    if (w / h > page_ratio) wanted_width = static_cast<int>(h * page_ratio + 0.5);
    else if (w / h < page_ratio) wanted_height = static_cast<int>(w / page_ratio + 0.5);
  }
  if (s.display != nullptr && (wanted_width != s.x_pixels || wanted_height != s.y_pixels)) {
    XResizeWindow(s.display, s.win, static_cast<unsigned>(wanted_width),
                  static_cast<unsigned>(wanted_height));
    XEvent event;
    if (wait_for_configure(event)) {
      s.x_pixels = std::max(event.xconfigure.width, 1);
      s.y_pixels = std::max(event.xconfigure.height, 1);
    } else {
      // No answer in time (the window may already have had that size): the
      // server tells the size the window has.
      Window root;
      int x = 0, y = 0;
      unsigned w = 0, h = 0, border = 0, depth = 0;
      if (XGetGeometry(s.display, s.win, &root, &x, &y, &w, &h, &border, &depth)) {
        s.x_pixels = std::max(static_cast<int>(w), 1);
        s.y_pixels = std::max(static_cast<int>(h), 1);
      }
    }
  }
  s.max_pixels = std::max(s.x_pixels, s.y_pixels);
  Dg_x11_settransform();
  if (s.display == nullptr) return;
  XGCValues v{};
  v.line_width = dg_x11_pixel_width(s.line_width);
  XChangeGC(s.display, s.gc_polyline, GCLineWidth, &v);
  v.line_width = dg_x11_pixel_width(s.marker_width);
  XChangeGC(s.display, s.gc_marker, GCLineWidth, &v);
  Dg_x11_loadfont(s.font_height);
  if (s.font_info != nullptr) {
    XSetFont(s.display, s.gc_text, s.font_info->fid);
    XSetFont(s.display, s.gc_cursor, s.font_info->fid);
    s.load_font = 0;
  }
}
