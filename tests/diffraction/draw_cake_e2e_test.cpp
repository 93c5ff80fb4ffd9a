// "DRAW CAKE" seen in venso's window on a virtual X server of the test's
// own: the window is read back between commands (venso waits in a shell
// command until the test has looked), and the pixels each command changed
// show where the outline went.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

struct Snapshot {
  int width = 0, height = 0;
  std::vector<unsigned long> pixels;
};

// The window's pixels that differ between two snapshots: their number and
// bounding box.
struct Change {
  int count = 0;
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
  double centre_x() const { return 0.5 * (x1 + x2); }
  double centre_y() const { return 0.5 * (y1 + y2); }
  int box_width() const { return x2 - x1 + 1; }
};

Change changed(const Snapshot& before, const Snapshot& after) {
  Change c;
  if (before.width != after.width || before.height != after.height) return c;
  for (int row = 0; row < before.height; ++row)
    for (int column = 0; column < before.width; ++column) {
      const std::size_t k = static_cast<std::size_t>(row) * before.width + column;
      if (before.pixels[k] == after.pixels[k]) continue;
      ++c.count;
      c.x1 = std::min(c.x1, column);
      c.x2 = std::max(c.x2, column);
      c.y1 = std::min(c.y1, row);
      c.y2 = std::max(c.y2, row);
    }
  return c;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

class DrawCakeWindow : public XSessionTest {
 protected:
  // A 60 x 60 image drawn, then DRAW CAKE `draws` times with the given keys
  // in the defaults file; the window as it was after the image and after
  // each DRAW CAKE.
  std::vector<Snapshot> run_cake(const std::string& keys, VensoResult& result, int draws = 2) {
    // A short path: a command line is read in 80 characters.
    char dir_template[] = "/tmp/cakeXXXXXX";
    if (mkdtemp(dir_template) == nullptr) return {};
    const std::string dir = dir_template;
    std::ofstream(dir + "/wait") << "touch " << dir << "/stop$1\nwhile [ ! -f " << dir
                                 << "/go$1 ]; do sleep 0.05; done\n";
    auto stop = [&](int n) { return "$sh " + dir + "/wait " + std::to_string(n) + "\n"; };
    VensoRun run;
    run.args = {"-key", "-dim60x60", "-com"};
    run.home_files[".venso.def"] =
        "DATABASE DEFAULT VALUES FILE\n!!! DO NOT ALTER YOURSELF !!!\n"
        "X_PIXEL_SIZE\n1.0E-04\nY_PIXEL_SIZE\n1.0E-04\n" + keys;
    run.input = "CREATE DATA\n60\n60\nPLOT DATA\n" + stop(0);
    for (int n = 1; n <= draws; ++n) run.input += "DRAW CAKE\n" + stop(n);
    run.input += "EXIT\nYES\n";
    run.env["DISPLAY"] = server->name();
    run.timeout = std::chrono::seconds(120);
    auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
    std::vector<Snapshot> shots;
    for (int n = 0; n <= draws; ++n) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
      const std::string s = dir + "/stop" + std::to_string(n);
      while (!file_exists(s) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!file_exists(s)) break;
      shots.push_back(drawn(shots.empty() ? nullptr : &shots.back()));
      std::ofstream(dir + "/go" + std::to_string(n)) << "go\n";
    }
    result = finished.get();
    std::filesystem::remove_all(dir);
    return shots;
  }

  // The window once venso's drawing for this stop has reached the server:
  // it differs from the window at the stop before (at the first, it shows
  // more than one colour) and two looks in a row agree. A stop that draws
  // nothing new is taken as it is after `most`.
  Snapshot drawn(const Snapshot* before,
                 std::chrono::milliseconds most = std::chrono::seconds(3)) {
    const auto until = std::chrono::steady_clock::now() + most;
    Snapshot last;
    for (;;) {
      Snapshot now = snapshot();
      const bool shown =
          now.width > 0 &&
          (before == nullptr
               ? std::any_of(now.pixels.begin(), now.pixels.end(),
                             [&](unsigned long p) { return p != now.pixels.front(); })
               : now.pixels != before->pixels);
      const bool steady = shown && now.width == last.width && now.pixels == last.pixels;
      if (steady || std::chrono::steady_clock::now() >= until) return now;
      last = std::move(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  Snapshot snapshot() {
    Snapshot s;
    window = look_for(display, "VENSO GRAPHICS WINDOW");
    if (!window.found) return s;
    XImage* image =
        XGetImage(display, window.id, 0, 0, static_cast<unsigned>(window.width),
                  static_cast<unsigned>(window.height), AllPlanes, ZPixmap);
    if (image == nullptr) return s;
    s.width = window.width;
    s.height = window.height;
    s.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
    for (int row = 0; row < s.height; ++row)
      for (int column = 0; column < s.width; ++column)
        s.pixels[static_cast<std::size_t>(row) * s.width + column] =
            XGetPixel(image, column, row) & 0xffffff;
    XDestroyImage(image);
    return s;
  }
};

std::string cake_keys(float x_beam, float y_beam, float outer) {
  return "CAKE_START_AZIMUTH\n0.0\nCAKE_END_AZIMUTH\n6.2831855\nCAKE_INNER_LIMIT\n0.0\n"
         "CAKE_OUTER_LIMIT\n" + std::to_string(outer) + "\nX_BEAM_CENTRE\n" +
         std::to_string(x_beam) + "\nY_BEAM_CENTRE\n" + std::to_string(y_beam) + "\n";
}

// A whole circle of 1 mm (10 pixels) about the middle, the same of 2 mm, and
// the first moved 10 pixels to the left: each outline where its keys say.
// The outline is drawn in the inverse colour and not erased first, so the
// second command of a run takes the first one's lines away again.
TEST_F(DrawCakeWindow, TheOutlineFollowsTheKeys) {
  VensoResult r;
  const std::vector<Snapshot> small = run_cake(cake_keys(30.0f, 30.0f, 1.0e-3f), r);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  ASSERT_EQ(small.size(), 3u) << r.out;
  const Change first = changed(small[0], small[1]);
  ASSERT_GT(first.count, 40) << "the outline drawn";
  // Drawn again, the outline is gone; the beam-centre mark, a cross of
  // two colours rather than an inverse drawing, stays in the middle.
  const Change again = changed(small[0], small[2]);
  EXPECT_LT(again.box_width(), first.box_width() / 2) << again.x1 << " " << again.x2;
  EXPECT_LT(again.y2 - again.y1 + 1, first.box_width() / 2) << again.y1 << " " << again.y2;
  EXPECT_NEAR(again.centre_x(), first.centre_x(), 2.0);
  EXPECT_NEAR(again.centre_y(), first.centre_y(), 2.0);
  // Window pixels per data pixel, from the circle's 20-pixel diameter.
  const double scale = first.box_width() / 20.0;
  EXPECT_GT(scale, 2.0);
  EXPECT_NEAR(first.box_width(), first.y2 - first.y1 + 1, 3.0) << "a circle";

  const std::vector<Snapshot> large = run_cake(cake_keys(30.0f, 30.0f, 2.0e-3f), r);
  ASSERT_EQ(large.size(), 3u) << r.out;
  const Change wide = changed(large[0], large[1]);
  EXPECT_NEAR(wide.box_width(), 2.0 * first.box_width(), 4.0);
  EXPECT_NEAR(wide.centre_x(), first.centre_x(), 2.0);
  EXPECT_NEAR(wide.centre_y(), first.centre_y(), 2.0);

  const std::vector<Snapshot> moved = run_cake(cake_keys(20.0f, 30.0f, 1.0e-3f), r);
  ASSERT_EQ(moved.size(), 3u) << r.out;
  const Change left = changed(moved[0], moved[1]);
  EXPECT_NEAR(left.box_width(), first.box_width(), 2.0);
  EXPECT_NEAR(left.centre_x(), first.centre_x() - 10.0 * scale, 2.0);
  EXPECT_NEAR(left.centre_y(), first.centre_y(), 2.0);

  // No keys at all: every value 0.0, so only the beam-centre mark at the
  // data origin, the image's bottom left corner, can show. (Drawn once: a
  // second mark would draw nothing new to wait for.)
  const std::vector<Snapshot> none = run_cake("", r, 1);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  ASSERT_EQ(none.size(), 2u) << r.out;
  const Change mark = changed(none[0], none[1]);
  ASSERT_GT(mark.count, 0) << "the mark";
  EXPECT_LT(mark.box_width(), 12 * scale);
  EXPECT_NEAR(mark.x1, first.centre_x() - 30.0 * scale, 3.0);
  EXPECT_NEAR(mark.y2, first.centre_y() + 30.0 * scale, 3.0);
}

}  // namespace
