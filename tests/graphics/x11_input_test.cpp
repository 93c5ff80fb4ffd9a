// Graphical input from the X11 window: clicks, pointer motion and keys are
// sent with the XTest extension from the test's own connection, as a user's
// would arrive, and read back through the kernel's input routines.
#include "tests/graphics/x11_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/window_control.h"

namespace {

class X11Input : public X11Window {
 protected:
  void SetUp() override {
    X11Window::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Display* d = server->get();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
    XSetInputFocus(d, dg_x11_db.win, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    // The window changes of the opening are taken in first.
    for (int k = 0; k < 10; ++k)
      if (!dg_inp_resize(1, status)) break;
    start_watchdog();
  }
  void TearDown() override {
    if (watchdog.joinable()) {
      watchdog.request_stop();
      watchdog.join();
    }
    EXPECT_FALSE(rescued) << "an input call waited for events that never came";
    X11Window::TearDown();
  }

  // An input call that waits for events that went astray would wait for
  // ever: after 20 seconds clicks are sent to the window itself until the
  // test ends, and the test fails.
  void start_watchdog() {
    const Window win = dg_x11_db.win;
    watchdog = std::jthread([this, win](std::stop_token stop) {
      ServerConnection own;
      const auto start = std::chrono::steady_clock::now();
      while (!stop.stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (std::chrono::steady_clock::now() - start < std::chrono::seconds(20) || own.get() == nullptr)
          continue;
        rescued = true;
        XEvent e{};
        e.xbutton.type = ButtonPress;
        e.xbutton.window = win;
        e.xbutton.button = 1;
        XSendEvent(own.get(), win, True, ButtonPressMask, &e);
        XSync(own.get(), False);
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
      }
    });
  }
  std::jthread watchdog;
  std::atomic<bool> rescued{false};

  // Sends events from a connection of its own (tests that run the pointer
  // from a second thread use it there).
  struct Sender {
    Display* d;
    void move(int column, int row) const {
      Window child;
      int rx = 0, ry = 0;
      XTranslateCoordinates(d, dg_x11_db.win, DefaultRootWindow(d), column, row, &rx, &ry, &child);
      XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, 0);
      XSync(d, False);
    }
    void click(int column, int row) const {
      move(column, row);
      XTestFakeButtonEvent(d, 1, True, 0);
      XTestFakeButtonEvent(d, 1, False, 0);
      XSync(d, False);
    }
    void keys(const std::vector<KeySym>& symbols) const {
      for (KeySym k : symbols) {
        const KeyCode code = XKeysymToKeycode(d, k);
        XTestFakeKeyEvent(d, code, True, 0);
        XTestFakeKeyEvent(d, code, False, 0);
      }
      XSync(d, False);
    }
    void text(const std::string& typed) const {
      std::vector<KeySym> symbols;
      for (char c : typed) symbols.push_back(c == ' ' ? XK_space : static_cast<KeySym>(c));
      keys(symbols);
    }
  };
  Sender sender() const { return {server->get()}; }

  // One line typed into the window through the kernel, as the toolkit asks.
  struct Typed {
    int type = -9;
    std::string text;
    float x = -1, y = -1;
  };
  Typed line_input(const std::string& initial = "", bool use_initial = false) {
    Typed t;
    t.text = initial;
    int event_wk = 0;
    dg_inp_event(1, 1, 1, "Enter a line", use_initial, 10, 10, 400, 60, t.type, event_wk, t.text,
                 t.x, t.y, status);
    EXPECT_EQ(event_wk, 1);
    return t;
  }
};

TEST_F(X11Input, ClicksComeBackInDataCoordinates) {
  sender().click(350, 100);
  int type = -9;
  float x = 0, y = 0;
  dg_inp_coordinate(1, 1, type, x, y, status);
  EXPECT_EQ(type, 0);
  EXPECT_FLOAT_EQ(x, 350.0f);  // one data unit per pixel, y counted up
  EXPECT_FLOAT_EQ(y, 607.0f);
  // The top left pixel is page position (0, y_pixels / max_pixels).
  sender().click(0, 0);
  Typed t = line_input();
  EXPECT_EQ(t.type, 0);
  EXPECT_FLOAT_EQ(t.x, 0.0f);
  EXPECT_FLOAT_EQ(t.y, 1.0f);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(X11Input, PollingWithNothingWaiting) {
  int type = -9;
  float x = 5, y = 6;
  dg_inp_coordinate(1, dg_input_poll, type, x, y, status);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(x, 5.0f);
  EXPECT_EQ(dg_x11_db.crosshair_drawn, 0);
}

TEST_F(X11Input, LinesAreEditedWithTheKeys) {
  struct Case {
    const char* name;
    std::vector<KeySym> keys;
    int type;
    std::string text;
  };
  const Case cases[] = {
      {"insert before the cursor",
       {XK_a, XK_b, XK_c, XK_Left, XK_x, XK_Return},
       2,
       "abxc"},
      {"backspace and delete remove the character before the cursor",
       {XK_a, XK_b, XK_c, XK_BackSpace, XK_Left, XK_Delete, XK_KP_Enter},
       2,
       "b"},
      {"refused moves change nothing", {XK_Left, XK_BackSpace, XK_q, XK_Right, XK_Tab}, 3, "q"},
      {"down on the typed line empties it", {XK_z, XK_Down, XK_y, XK_Return}, 2, "y"},
  };
  for (const Case& c : cases) {
    sender().keys(c.keys);
    const Typed t = line_input();
    EXPECT_EQ(t.type, c.type) << c.name;
    EXPECT_EQ(t.text, c.text) << c.name;
  }
  // Editing starts from the caller's text when asked.
  sender().keys({XK_BackSpace, XK_Return});
  EXPECT_EQ(line_input("hello", true).text, "hell");
  EXPECT_EQ(status, st_good_value);
}

TEST_F(X11Input, HistoryOfTheLinesEntered) {
  DgX11Db& s = dg_x11_db;
  s.num_history = 0;
  s.history_pointer = 0;
  // Up with an empty history only rings the bell.
  sender().keys({XK_Up, XK_Return});
  EXPECT_EQ(line_input().text, "");
  EXPECT_EQ(s.num_history, 0);
  for (const char* line : {"abc", "ab", "xyz"}) {
    sender().text(line);
    sender().keys({XK_Return});
    line_input();
  }
  // "ab" begins the entry written last ("abc") and is not stored.
  EXPECT_EQ(s.num_history, 2);
  sender().keys({XK_Up, XK_Up, XK_Return});
  EXPECT_EQ(line_input().text, "abc");
  // Down walks back to the line as typed.
  sender().keys({XK_k, XK_Up, XK_Down, XK_Return});
  EXPECT_EQ(line_input().text, "k");
  // The 41st line replaces the oldest and the pointer wraps.
  for (int k = 0; k < 40; ++k) {
    sender().text("line" + std::to_string(k));
    sender().keys({XK_Return});
    line_input();
  }
  EXPECT_EQ(s.num_history, 40);
  EXPECT_EQ(s.history_pointer, 4);
  std::vector<KeySym> up(40, XK_Up);
  up.push_back(XK_Return);
  sender().keys(up);
  EXPECT_EQ(line_input().text, "line0");
}

TEST_F(X11Input, LineInputWithoutPointerEvents) {
  // Clicks and Tab do not end it; Return ends it without a type.
  sender().click(30, 40);
  sender().keys({XK_a, XK_Tab, XK_b, XK_Return});
  int type = -9, result = 1;
  std::string text;
  dg_x11_string(1, "Name", 0, 0, 10, 10, 400, 60, type, result, text);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(type, -9);
  EXPECT_EQ(text, "ab");
  int coordinate_type = -9;
  float x = 0, y = 0;
  dg_inp_coordinate(1, dg_input_poll, coordinate_type, x, y, status);
  EXPECT_EQ(coordinate_type, -1);  // the click was taken in
}

TEST_F(X11Input, OverlongLinesAreRefused) {
  sender().text(std::string(258, 'w'));
  sender().keys({XK_Return});
  EXPECT_EQ(line_input().text, std::string(257, 'w'));
}

TEST_F(X11Input, AWaitingClickOutlastsTheResizeTest) {
  sender().click(120, 130);
  EXPECT_FALSE(dg_inp_resize(1, status));
  int type = -9;
  float x = 0, y = 0;
  dg_inp_coordinate(1, dg_input_poll, type, x, y, status);
  EXPECT_EQ(type, 0);
  EXPECT_FLOAT_EQ(x, 120.0f);
}

TEST_F(X11Input, ResizingKeepsThePageShapeAndTheEventsWaiting) {
  Display* d = server->get();
  XResizeWindow(d, dg_x11_db.win, 600, 600);
  XSync(d, False);
  sender().click(50, 60);
  EXPECT_TRUE(dg_inp_resize(1, status));
  EXPECT_EQ(dg_x11_db.x_pixels, 424);
  EXPECT_EQ(dg_x11_db.y_pixels, 600);
  Window root;
  int wx = 0, wy = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  XGetGeometry(d, dg_x11_db.win, &root, &wx, &wy, &width, &height, &border, &depth);
  EXPECT_EQ(width, 424u);
  EXPECT_EQ(height, 600u);
  // The click made meanwhile is still there.
  int type = -9;
  float x = 0, y = 0;
  dg_inp_coordinate(1, dg_input_poll, type, x, y, status);
  EXPECT_EQ(type, 0);
  // A resize the window does not answer (it has that size already) ends
  // after a bounded wait with the size the window has.
  Dg_x11_resize(600, 600);
  EXPECT_EQ(dg_x11_db.x_pixels, 424);
  EXPECT_EQ(dg_x11_db.y_pixels, 600);
}

TEST_F(X11Input, UpdateRequestEndsTheNextInput) {
  dg_set_update(1, status);
  EXPECT_TRUE(dg_inp_resize(1, status));
  dg_set_update(1, status);
  int type = -9;
  float x = 0, y = 0;
  dg_inp_coordinate(1, 1, type, x, y, status);
  EXPECT_EQ(type, 1);
  dg_set_update(1, status);
  EXPECT_EQ(line_input().type, 1);
  EXPECT_EQ(status, st_good_value);
}

// The pointer is moved from a second thread while the input call waits;
// that thread reads the window through its own connection.
TEST_F(X11Input, CrossHairAndRubberBandFollowThePointer) {
  dg_set_rubberband(1, 1, 100.5f, 706.5f - 500.0f, status);  // anchor at pixel (100, 500)
  ServerConnection watcher;
  ASSERT_NE(watcher.get(), nullptr);
  const Window win = dg_x11_db.win;
  std::atomic<bool> band_seen{false}, cross_seen{false};
  std::thread pointer([&] {
    const Sender s{watcher.get()};
    auto pixel = [&](int column, int row) {
      XImage* im = XGetImage(s.d, win, column, row, 1, 1, AllPlanes, ZPixmap);
      const unsigned long p = im != nullptr ? XGetPixel(im, 0, 0) : 0;
      if (im != nullptr) XDestroyImage(im);
      return p;
    };
    const unsigned long white_pixel = WhitePixel(s.d, DefaultScreen(s.d));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
      s.move(300 + step % 2, 400);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const int column = 300 + step % 2;
      // The cross-hair inverts its column and row; the band runs from the
      // anchor (100, 500) to the pointer.
      cross_seen = pixel(column, 100) != white_pixel && pixel(450, 400) != white_pixel;
      band_seen = pixel(200, 450) != white_pixel;
      if (cross_seen && band_seen) break;
    }
    s.click(300, 400);
  });
  int type = -9;
  float x = 0, y = 0;
  dg_inp_coordinate(1, 1, type, x, y, status);
  pointer.join();
  EXPECT_EQ(type, 0);
  EXPECT_TRUE(cross_seen);
  EXPECT_TRUE(band_seen);
  // Both are off the screen again.
  EXPECT_EQ(marked_in(0, 395, 499, 405), 0);
  EXPECT_EQ(colour_at(200, 450), white);
  dg_set_rubberband(1, 0, 0, 0, status);
}

TEST_F(X11Input, PollingReportsPointerMotion) {
  ServerConnection mover;
  ASSERT_NE(mover.get(), nullptr);
  std::atomic<bool> done{false};
  std::thread pointer([&] {
    const Sender s{mover.get()};
    for (int step = 0; !done && step < 400; ++step) {
      s.move(200 + step % 3, 200);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  int type = -9;
  float x = 0, y = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (type != -2 && std::chrono::steady_clock::now() < deadline) {
    dg_inp_coordinate(1, dg_input_poll, type, x, y, status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  done = true;
  pointer.join();
  EXPECT_EQ(type, -2);
  // The cross-hair drawn for the motion is removed before the call returns.
  EXPECT_EQ(dg_x11_db.crosshair_drawn, 0);
  EXPECT_EQ(marked_in(0, 195, 499, 205), 0);
}

// The spy-glass for a pointer on the last column and row of the image: the
// element read out is the last of the data, never one beyond it.
TEST_F(X11Input, SpyGlassAtTheImageEdgeShowsTheLastElement) {
  constexpr int nx = 20, ny = 10;
  std::vector<float> data(nx * ny);
  for (int k = 0; k < nx * ny; ++k) data[static_cast<std::size_t>(k)] = static_cast<float>(k);
  const float m = 707.0f;
  // Image over pixels 100..600 across, rows 57..457 (page y 250/707 to
  // 650/707); the spy-glass box over pixels 400..480 across, rows 606..686.
  dg_unitytransform(true, status);
  float text_width = 0;
  dg_inq_textwidth(1, "X", text_width, status);  // loads the font
  dg_fillcolour(named(5), status);                // yellow
  dg_spyglass(1, nx, ny, 1, 1, nx, ny, data.data(), 100 / m, 250 / m, 600 / m, 650 / m,
              400.5f / m, 20.5f / m, 480.5f / m, 100.5f / m, 5, 5, status);
  ASSERT_EQ(status, st_good_value);
  Dg_x11_draw_spyglass(600, 57);
  // Columns 18..20 and rows 8..10 are shown (three of five each): the
  // picture fills the lower left three fifths of the box (columns 400..448,
  // rows 639..685), the rest is the fill colour. Its lower left element is
  // the smallest shown: the first image colour.
  const int first = dg_db_colours.min_image;
  const float* rgb = &dg_db_colours.rgb[static_cast<std::size_t>(3 * first)];
  const Rgb8 first_colour{static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255),
                          static_cast<int>(rgb[2] * 255)};
  if (dg_x11_db.true_colour) EXPECT_EQ(colour_at(402, 684), first_colour);
  else EXPECT_EQ(pixel_at(402, 684), static_cast<unsigned long>(first));
  EXPECT_EQ(colour_at(470, 620), (Rgb8{255, 255, 0}));
  EXPECT_EQ(colour_at(420, 620), (Rgb8{255, 255, 0}));
  // The read-out names element (20, 10) and its value 199: it matches the
  // text drawn the same way.
  const DgX11Db& s = dg_x11_db;
  const XFontStruct* f = s.font_info;
  ASSERT_NE(f, nullptr);
  static const char widest[] = "X=99999, Y=99999, I=-9.999999e-99";
  const int box_width = XTextWidth(s.font_info, widest, static_cast<int>(sizeof widest - 1)) + 5;
  const int box_height = f->ascent + f->descent + 5;
  const WindowSnapshot readout(0, 0, box_width + 10, box_height + 2);
  XFillRectangle(s.display, s.win, s.gc_fillarea, 0, 0, static_cast<unsigned>(box_width),
                 static_cast<unsigned>(box_height));
  const char expected[] = "X=   20, Y=   10, I=199";
  XDrawString(s.display, s.win, s.gc_text, 2, f->ascent + 2, expected,
              static_cast<int>(sizeof expected - 1));
  const WindowSnapshot reference(0, 0, box_width + 10, box_height + 2);
  EXPECT_EQ(readout.differences(reference), 0);
  EXPECT_EQ(colour_at(box_width - 2, box_height - 2), (Rgb8{255, 255, 0}));
  dg_spyglass(0, nx, ny, 1, 1, nx, ny, data.data(), 0, 0, 1, 1, 0, 0, 1, 1, 5, 5, status);
  dg_unitytransform(false, status);
}

}  // namespace
