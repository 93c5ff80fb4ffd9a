// The beam-centre menu with the graphics window open on a virtual X server:
// the GUI road (set-up interface, "GEOMETRY", the button menu, the geometry
// form) and the keyboard road drawing into the window, the menu choices,
// clicks and form answers coming from the command stream.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

namespace {

// Side of the square test image in pixels. It has to agree with the -dim64x64 argument passed to
// the program, and the clicks and expected centres below are positions inside this range.
constexpr int N = 64;

std::string image_file(const std::function<double(double, double)>& f) {
  return own_format_image(N, "beam", f);
}

// Looks a value up in the settings file left by the run, where a name fills one line and its value
// the next. A name that is absent, or has no line after it, gives nullopt; std::stof throws if the
// value line does not begin with a number.
std::optional<float> key(const VensoResult& r, const std::string& name) {
  std::istringstream in(r.file("~/.venso.def"));
  for (std::string line; std::getline(in, line);) {
    if (line != name) continue;
    std::string value;
    if (!std::getline(in, value)) break;
    return std::stof(value);
  }
  return std::nullopt;
}

struct WindowCase {
  const char* name;
  std::function<double(double, double)> image;
  std::string input;  // after the image is read at the keyboard
  std::vector<std::string> expect;
  float x, y, tolerance;
};

TEST(BeamCentreWindow, MenuChoicesClicksAndFormsFromTheCommandStream) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const auto flat = [](double, double) { return 1.0; };
  const auto spot = [](double x, double y) {
    return 5.0 + 700.0 * std::exp(-0.5 * (std::pow((x - 22.6) / 2.5, 2) + std::pow((y - 41.2) / 3.0, 2)));
  };
  // The intensity varies with x alone, so the pixels can only fix the x centre of 33.6. The y of
  // 30 expected for this case has to come from the coordinates typed in its input.
  const auto streak = [](double x, double) {
    return 2.0 + 80.0 * std::exp(-0.5 * std::pow((x - 33.6) / 4.0, 2));
  };
  // In the first case the 2 announces two clicks, (10, 20) and (30, 40), whose mean is (20, 30).
  // The flat image shows that no fit is involved.
  const WindowCase cases[] = {
      {"the GUI menu: the average of two clicks, then the geometry form",
       flat,
       "GUI\nSET-UP\nGEOMETRY\nAVERAGED GRAPHICAL\n2\n10\n20\n30\n40\nO.K.\nEXIT\nEXIT MENU\n",
       {"INFO: Beam/symmetry centre (pixels) = (  20.00000    ,   30.00000    )"},
       20.0f,
       30.0f,
       1e-4f},
      {"the GUI menu: the Gaussian fit of the beam mark",
       spot,
       "GUI\nSET-UP\nGEOMETRY\n2-D GAUSSIAN FIT\n1\n24\n40\nO.K.\nEXIT\nEXIT MENU\n",
       {"INFO: X-centre = ", "INFO: Beam/symmetry centre (pixels) = ("},
       22.6f,
       41.2f,
       0.01f},
      {"the keyboard menu drawing the projection fit in the window",
       streak,
       "GEOMETRY (EXPERIMENT)\nFIT 1-D PROJECTION\n2\n8\n30\n60\n30\n2\n20\n25\n20\n35\nYES\nEXIT\n\n\n"
       "\n\n\n\n\n\n\n",
       {"X-PIXEL COORDINATE OF BEAM CENTRE", "INFO: Beam/symmetry centre (pixels) = ("},
       33.6f,
       30.0f,
       0.05f},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-dim64x64", "-key", "-com"};
    run.files["image.vso"] = image_file(c.image);
    run.input = "INPUT DATA\n\nimage.vso\n" + c.input + "EXIT\nYES\n";
    run.env["DISPLAY"] = server.name();
    run.timeout = std::chrono::seconds(180);
    VensoResult r = run_venso(run);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(find_in_order(r.out, c.expect), c.expect.size()) << r.out;
    const std::optional<float> x = key(r, "X_BEAM_CENTRE"), y = key(r, "Y_BEAM_CENTRE");
    // Both values must be present before they are dereferenced below. A failed ASSERT leaves the
    // whole test, so the remaining cases do not run.
    ASSERT_TRUE(x.has_value() && y.has_value()) << r.out << r.file("~/.venso.def");
    EXPECT_NEAR(*x, c.x, c.tolerance);
    EXPECT_NEAR(*y, c.y, c.tolerance);
  }
}

}  // namespace
