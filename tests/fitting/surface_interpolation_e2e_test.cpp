// "SURFACE INTERPOLATION" at the keyboard with the graphics window open on
// a virtual X server: the points come from the command stream as the
// coordinate input takes them there, the closeness is typed, and the
// surface is read back from the memory written to a file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

constexpr int SN = 48;

double surface_plane(double x, double y) { return 2.0 + 0.1 * x + 0.05 * y; }

// The points typed: their count, then X and Y of each.
std::string surface_points(const std::vector<std::pair<double, double>>& points) {
  std::string s = std::to_string(points.size()) + "\n";
  for (const auto& [x, y] : points) s += std::to_string(x) + "\n" + std::to_string(y) + "\n";
  return s;
}

// A 4 x 4 grid of pixel centres from 10.5 to 37.5.
std::vector<std::pair<double, double>> surface_grid() {
  std::vector<std::pair<double, double>> g;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) g.emplace_back(10.5 + 9.0 * i, 10.5 + 9.0 * j);
  return g;
}

std::vector<float> surface_read(const VensoResult& r, const std::string& name) {
  if (!r.exists(name)) return {};
  OwnedSet s(SN, SN, false, -1.0f);
  int status = st_good_value;
  const int retstat = read_venso(r.path(name), s.set, status);
  if (retstat != 0 || s.set.xnumdat != SN || s.set.ynumdat != SN) return {};
  return s.data;
}

VensoResult surface_run(const VirtualServer& server, const std::string& commands) {
  VensoRun run;
  run.args = {"-dim48x48", "-key", "-com"};
  run.files["image.vso"] = own_format_image(SN, "plane", surface_plane);
  run.input = "INPUT DATA\n\nimage.vso\n" + commands + "EXIT\nYES\n";
  run.env["DISPLAY"] = server.name();
  run.timeout = std::chrono::seconds(180);
  return run_venso(run);
}

TEST(SurfaceInterpolation, SixteenPointsOnAPlaneGiveThePlaneInsideTheirBoxAndItsEdgeOutside) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const VensoResult r = surface_run(
      server, "SURFACE INTERPOLATION\n" + surface_points(surface_grid()) +
                  "0.01\nEXCHANGE\nOUTPUT DATA\n\nout.vso\nEXCHANGE\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"NOTE: The surface fitting method has been changed since",
                                  "INFO: Control passed to graphics window",
                                  "RMS CLOSENESS OF FIT",
                                  "INFO: Achieved RMS closeness of fit = "}),
            4u)
      << r.out;
  const std::vector<float> out = surface_read(r, "out.vso");
  ASSERT_EQ(out.size(), static_cast<std::size_t>(SN * SN)) << r.out;
  const auto at = [&](int i, int j) { return out[(j - 1) * SN + (i - 1)]; };
  // Inside the points' box the plane itself (a bicubic holds it exactly).
  for (int j = 12; j <= 36; j += 6)
    for (int i = 12; i <= 36; i += 6)
      EXPECT_NEAR(at(i, j), surface_plane(i - 0.5, j - 0.5), 2e-3) << i << "," << j;
  // Outside, the value on the box's nearest edge.
  EXPECT_NEAR(at(2, 20), surface_plane(10.5, 19.5), 2e-3);
  EXPECT_NEAR(at(47, 47), surface_plane(37.5, 37.5), 2e-3);
}

TEST(SurfaceInterpolation, TooFewPointsWarnAndLeaveTheMemoryUndefined) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  std::vector<std::pair<double, double>> five = surface_grid();
  five.resize(5);
  const VensoResult r =
      surface_run(server, "SURFACE INTERPOLATION\n" + surface_points(five) + "1.0\nADD\n");
  // ADD refused for want of the memory stops the command stream.
  ASSERT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"SURFIT ERROR: m is too small wrt kx and ky",
                                  "WARNING: Problem fitting coordinates: SURFIT Error status = "
                                  "    10"}),
            2u)
      << r.out;
  EXPECT_EQ(r.out.find("INFO: Achieved RMS closeness"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: No data is stored in the memory at present"), std::string::npos)
      << r.out;
}

TEST(SurfaceInterpolation, TheClosenessAnsweredIsTheNextDefault) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string points = surface_points(surface_grid());
  const VensoResult r = surface_run(server, "SURFACE INTERPOLATION\n" + points + "0.25\n" +
                                                "SURFACE INTERPOLATION\n" + points + "\n");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(find_in_order(r.out, {"RMS CLOSENESS OF FIT (Range: 0.0 to 1.700000E+38) [100",
                                  "RMS CLOSENESS OF FIT (Range: 0.0 to 1.700000E+38) [.250000]"}),
            2u)
      << r.out;
}

// A corner click averages the 2 x 2 pixels there: on a surface of 1 but 5
// at (1, 1), 16 points with that one give a surface passing near 2.
TEST(SurfaceInterpolation, ACornerClickAveragesTheTwoByTwoPixels) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  VensoRun run;
  run.args = {"-dim48x48", "-key", "-com"};
  run.files["image.vso"] = own_format_image(
      SN, "corner", [](double x, double y) { return x < 1 && y < 1 ? 5.0 : 1.0; });
  std::vector<std::pair<double, double>> g = surface_grid();
  g[0] = {0.5, 0.5};
  run.input = "INPUT DATA\n\nimage.vso\nSURFACE INTERPOLATION\n" + surface_points(g) +
              "0.0001\nEXCHANGE\nOUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  run.env["DISPLAY"] = server.name();
  run.timeout = std::chrono::seconds(180);
  const VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::vector<float> out = surface_read(r, "out.vso");
  ASSERT_EQ(out.size(), static_cast<std::size_t>(SN * SN)) << r.out;
  EXPECT_NEAR(out[0], 2.0f, 0.05f) << r.out;
}

}  // namespace
