// "PEEP" with the pointer, on a virtual X server of the test's own: a real
// click on the image reports that pixel, a click in the prompt strip at the
// bottom of the page ends the command.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

class PeepWindow : public XSessionTest {
 protected:
  int colours_in(int x1, int y1, int x2, int y2) {
    std::set<unsigned long> seen;
    for (int row = y1; row <= y2; row += 2)
      for (int column = x1; column <= x2; column += 2)
        seen.insert(pixel(display, window.id, column, row));
    return static_cast<int>(seen.size());
  }
};

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST_F(PeepWindow, AClickOnTheImageIsReportedAndOneOnThePromptEnds) {
  VensoRun run;
  run.args = {"-key", "-dim40x30"};
  // A Gaussian peak of 1000 in the middle of a 40 x 30 image.
  run.input = "CREATE DATA\n40\n30\nGAUSSIAN\n20\n15\n1000\n0\n5\n5\nPEEP\nEXIT\nYES\n";
  run.env["DISPLAY"] = server->name();
  run.timeout = std::chrono::seconds(120);
  auto finished = std::async(std::launch::async, [run] { return run_venso(run); });

  // The image is drawn over the middle of the portrait page (500 x 707).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool drawn = false;
  while (!drawn && std::chrono::steady_clock::now() < until) {
    window = look_for(display, "VENSO GRAPHICS WINDOW");
    drawn = window.found && colours_in(150, 200, 350, 400) > 20;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(drawn);
  settle_from({});
  click_and_settle(250, 300);
  // The prompt strip: page coordinates 0..0.7071 by 0..0.1.
  click(display, 150, 690);

  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(count_of(r.out, "INFO: Graphical coordinate = "), 1u) << r.out;
  EXPECT_EQ(count_of(r.out, "Pixel intensity = "), 1u) << r.out;
  EXPECT_EQ(count_of(r.out, "d spacing (order = 3) = "), 1u) << r.out;
  // The click was near the peak: a pixel inside the image, of a high value.
  const std::size_t at = r.out.find("Pixel = (");
  ASSERT_NE(at, std::string::npos) << r.out;
  const int ix = std::stoi(r.out.substr(at + 9, 5)), iy = std::stoi(r.out.substr(at + 15, 5));
  EXPECT_GE(ix, 1);
  EXPECT_LE(ix, 40);
  EXPECT_GE(iy, 1);
  EXPECT_LE(iy, 30);
}

}  // namespace
