// "DISPLAY DISTORTION" and "FALSE PEAK" with venso's graphics window open
// on a virtual X server: the distortion is drawn over what was shown, and
// the false peak is made as without the window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/detector/grid_fixtures.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/gui/x_session.h"

namespace {

std::string vso_bytes(int width, int height, const std::vector<float>& values) {
  std::vector<float> x(width), y(height);
  for (int i = 0; i < width; ++i) x[i] = i + 0.5f;
  for (int j = 0; j < height; ++j) y[j] = j + 0.5f;
  const std::string name =
      ::testing::TempDir() + "display_gui_image_" + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, width, height, 1, 1, width, height, x.data(), y.data(),
                       values.data(), nullptr, "grid image", "X", "Y", "Z", false, 1e-4f, 1e-4f,
                       retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::remove(name.c_str());
  return s.str();
}

// Every pixel of the window, 0xRRGGBB, row by row; empty when unread.
std::vector<unsigned long> window_pixels(Display* d, Window w, int width, int height) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return pixels;
}

class DistortionDisplay : public XSessionTest {};

TEST_F(DistortionDisplay, DrawnInTheWindow) {
  GridImage g;
  g.width = g.height = 100;
  g.columns = g.rows = 4;
  g.origin = 20.5f;
  g.shift = [](float x, float y, float& dx, float& dy) {
    dx = 0.02f * (x - 40.5f) * (y - 40.5f) / 20.0f;
    dy = 0.01f * (x - 40.5f);
  };
  const std::string dir = ::testing::TempDir() + "display_gui_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string before = dir + "/before", after = dir + "/after";
  // At each marker venso waits (a minute at most) until the picture has been
  // read and the marker's ".go" file is there. A script, for a command line
  // is read in 80 characters.
  std::ofstream(dir + "/hold") << "touch " << dir << "/$1\ni=0\nwhile [ ! -e " << dir
                               << "/$1.go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n";
  const auto hold = [&](const char* marker) {
    return "$sh " + dir + "/hold " + marker + "\n";
  };

  VensoRun run;
  run.args = {"-key", "-dim100x100", "-com"};
  run.env["DISPLAY"] = server->name();
  run.files["grid.vso"] = vso_bytes(100, 100, g.values());
  run.timeout = std::chrono::seconds(120);
  run.input = "INPUT DATA\n\ngrid.vso\nCALIBRATION\n"
              "FIND PEAKS\n1\n40.5\n40.5\n1\n60.5\n40.5\n1\n40.5\n60.5\n\n\n\n\n\n5000\nNO\n"
              "\n\n\n\n\n" +
              hold("before") + "DISPLAY DISTORTION\nYES\n" + hold("after") +
              "FALSE PEAK\n1\n40.5\n40.5\n1\n20.5\n40.5\n1\n95.5\n95.5\n"
              "EXIT\nNO\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";

  std::vector<unsigned long> shown_before, shown_after;
  std::thread watcher([&] {
    auto grab = [&](const std::string& marker, std::vector<unsigned long>& pixels) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
      while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Venso is held at the marker, so the picture changes only while the
      // server is still drawing what it was sent: read it until two looks agree.
      const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      bool same = false;
      while (!same && std::chrono::steady_clock::now() < settled) {
        const SeenWindow w = look_for(display, "VENSO GRAPHICS WINDOW");
        std::vector<unsigned long> seen;
        if (w.found) seen = window_pixels(display, w.id, w.width, w.height);
        same = !seen.empty() && seen == pixels;
        pixels = std::move(seen);
        if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      std::ofstream(marker + ".go") << "go\n";
    };
    grab(before, shown_before);
    grab(after, shown_after);
  });
  VensoResult r = run_venso(run);
  watcher.join();
  std::filesystem::remove_all(dir);

  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"INFO: Number of grid peaks (X/Y) =      4     4 (      16)",
                                  "DISPLAY X-DISTORTION", "ENTER COMMAND [EXIT]",
                                  "ENTER COMMAND [FALSE PEAK]"}),
            4u)
      << r.out;
  EXPECT_EQ(r.out.find("RESET \"status\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Graphics system is turned off"), std::string::npos) << r.out;

  ASSERT_FALSE(shown_before.empty());
  ASSERT_EQ(shown_after.size(), shown_before.size());
  std::size_t changed = 0;
  std::set<unsigned long> colours(shown_after.begin(), shown_after.end());
  for (std::size_t k = 0; k < shown_after.size(); ++k) changed += shown_after[k] != shown_before[k];
  std::printf("window pixels changed by the display: %zu of %zu, %zu colours\n", changed,
              shown_after.size(), colours.size());
  // A new picture, a false-colour image with its colour bar.
  EXPECT_GT(changed, shown_after.size() / 20);
  EXPECT_GT(colours.size(), 8u);

  // The false peak: the spot at (40.5, 40.5) copied 20 pixels right of it,
  // less the background, over a square of side 21.
  ASSERT_TRUE(r.exists("out.vso")) << r.out;
  OwnedSet s(100, 100);
  int status = st_good_value;
  ASSERT_EQ(read_venso(r.path("out.vso"), s.set, status), 0);
  const std::vector<float>& data = s.data;
  const std::vector<float> in = g.values();
  EXPECT_GT(data[40 * 100 + 60] - in[40 * 100 + 60], 500.0f);   // element (61, 41)
  EXPECT_EQ(data[40 * 100 + 20], in[40 * 100 + 20]);            // outside the square
}

}  // namespace
