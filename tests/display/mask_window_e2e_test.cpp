// The MASK menu in venso's window on a virtual X server of the test's own,
// with real XTest clicks: a peak clicked on the image is drawn in the mask
// colour, and INVERT MASK turns the rest of the image to it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

constexpr unsigned long blue = 0x0000ff, red = 0xff0000;

// Window positions on the portrait page: the top menu's "SAXS / GISAXS"
// and "EXIT MENU", the SAXS interface's "MASK" and "EXIT", and the MASK
// menu's buttons, its image and its prompt box.
constexpr int saxs_x = 250, saxs_y = 633, exit_menu_y = 700;
constexpr int mask_x = 315, mask_y = 666;
constexpr int peaks5_x = 315, peaks5_y = 637;
constexpr int invert_x = 190, invert_y = 701;
constexpr int exit_x = 65, mask_exit_y = 616, saxs_exit_y = 613;
constexpr int peak_x = 140, peak_y = 150;
constexpr int prompt_x = 200, prompt_y = 660;

class MaskWindow : public XSessionTest {
 protected:
  std::future<VensoResult> start(const std::string& input) {
    VensoRun run;
    run.args = {"-key", "-dim20x20"};
    run.input = input;
    run.env["DISPLAY"] = server->name();
    run.timeout = std::chrono::seconds(120);
    return std::async(std::launch::async, [run] { return run_venso(run); });
  }
  // Pixels in the mask colour over the image, sampled every other pixel.
  int red_in_image() {
    window = look_for(display, "VENSO GRAPHICS WINDOW");
    if (!window.found) return -1;
    int n = 0;
    for (int row = 70; row <= 450; row += 2)
      for (int column = 62; column <= 445; column += 2)
        n += pixel(display, window.id, column, row) == red;
    return n;
  }
  bool wait_until(const std::function<bool()>& condition, int seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  void press(int x, int y) { click_and_settle(x, y); }
};

TEST_F(MaskWindow, ClickedPeakAndInvertedMaskAreDrawnInTheMaskColour) {
  auto finished = start("CREATE DATA\n20\n20\nSET PIXEL VALUE\n10\n10\n5.0\nGUI\nEXIT\nYES\n");
  ASSERT_TRUE(wait_for_pixel(5, 497, [](unsigned long p) { return p == blue; }));
  settle_from({}, std::chrono::seconds(1));
  press(saxs_x, saxs_y);
  press(mask_x, mask_y);
  EXPECT_EQ(red_in_image(), 0);

  press(peaks5_x, peaks5_y);
  press(peak_x, peak_y);
  press(prompt_x, prompt_y);
  // A disc of 21 of the 400 elements.
  int disc = 0;
  EXPECT_TRUE(wait_until([&] { return (disc = red_in_image()) > 0; }));

  press(invert_x, invert_y);
  int inverted = 0;
  EXPECT_TRUE(wait_until([&] { return (inverted = red_in_image()) > 10 * disc; }));
  if (disc > 0) {
    const double ratio = static_cast<double>(inverted) / disc;
    EXPECT_GT(ratio, 379.0 / 21.0 * 0.85) << disc << " " << inverted;
    EXPECT_LT(ratio, 379.0 / 21.0 * 1.15) << disc << " " << inverted;
  }

  press(exit_x, mask_exit_y);
  press(exit_x, saxs_exit_y);
  ASSERT_TRUE(wait_for_pixel(5, 497, [](unsigned long p) { return p == blue; }));
  click(display, saxs_x, exit_menu_y);
  const VensoResult r = finished.get();
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

}  // namespace
