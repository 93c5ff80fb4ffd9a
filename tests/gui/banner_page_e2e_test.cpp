// "BANNER" draws the banner page in venso's window: the orange title box
// with the name, the yellow triangle under it and the white page around,
// laid out for the window's orientation.
#include "tests/gui/x_server_session.h"

#include <future>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

constexpr unsigned long orange = 0xffbf00, yellow = 0xffff00, white = 0xffffff;

struct Spot {
  const char* what;
  float x, y;  // page coordinates
  unsigned long colour;
};

TEST(BannerPage, TitleBoxTriangleAndPageInEitherOrientation) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    float width, height;  // of the page
    std::vector<Spot> spots;
  };
  const Case cases[] = {
      {"portrait", {"-key", "-dim10x10"}, 0.7071f, 1.0f,
       {{"title box", 0.35f, 0.8f, orange},
        {"title box inside its margin", 0.019f, 0.605f, orange},
        {"triangle", 0.35f, 0.45f, yellow},
        {"page beside the triangle", 0.02f, 0.3f, white},
        {"page below the title box", 0.35f, 0.5945f, white}}},
      {"landscape", {"-key", "-dim10x10", "LAND"}, 1.0f, 0.7071f,
       {{"title box", 0.5f, 0.6f, orange},
        {"triangle", 0.5f, 0.3f, yellow},
        {"page beside the triangle", 0.05f, 0.2f, white}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XSession x;
    if (!x.ready()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
    VensoRun run;
    run.args = c.args;
    run.input = "BANNER\nSLEEP\n3\nEXIT\nYES\n";
    run.env["DISPLAY"] = x.name();
    auto finished = std::async(std::launch::async, [run] { return run_venso(run); });
    const int columns = c.width > c.height ? 707 : 500, rows = c.width > c.height ? 500 : 707;
    auto at = [&](const Spot& s) {
      return x.pixel(static_cast<int>(s.x / c.width * static_cast<float>(columns)),
                     static_cast<int>((c.height - s.y) / c.height * static_cast<float>(rows)));
    };
    // The whole page is there once its last part, the triangle, is.
    std::vector<unsigned long> seen(c.spots.size());
    const bool drawn = XSession::wait_until([&] {
      for (std::size_t i = 0; i < seen.size(); ++i) seen[i] = at(c.spots[i]);
      for (std::size_t i = 0; i < seen.size(); ++i)
        if (seen[i] != c.spots[i].colour) return false;
      return true;
    });
    for (std::size_t i = 0; i < seen.size(); ++i)
      EXPECT_EQ(seen[i], c.spots[i].colour) << c.spots[i].what;
    const VensoResult r = finished.get();
    EXPECT_TRUE(drawn) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
  }
}

}  // namespace
