// A macro recorded while a user clicks (XTest) through the 2-D fitting
// interface on a virtual X server of the test's own: INPUT through the file
// selection, INITIALISE with a Gaussian of three clicks on the image,
// OPTIMISE, and RESULTS saved from the message window. The macro replayed
// writes the same results file again, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <string>
#include <utility>

#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"
#include "tests/support/own_format_image.h"

namespace {

constexpr unsigned long fit2d_yellow = 0xffff00;

// Window positions (portrait page, no window manager), on the buttons'
// faces away from their texts: the top menu's "2-D FITTING" and "EXIT
// MENU"; the interface's buttons; the peak-type menu's; the coordinate
// prompt's "CANCEL"; the message window's "SAVE" and "O.K."; the text-file
// prompt's "CANCEL"; the file name of the file selection.
constexpr std::pair<int, int> fitting_item{30, 435}, top_exit{30, 700};
constexpr std::pair<int, int> exit_button{15, 616}, input_button{140, 616},
    initialise_button{140, 659}, optimise_button{140, 680}, results_button{140, 701};
constexpr std::pair<int, int> peaks_exit{15, 645}, gaussian_button{15, 672};
constexpr std::pair<int, int> prompt_cancel{410, 619};
constexpr std::pair<int, int> message_save{370, 690}, message_ok{438, 690};
constexpr std::pair<int, int> name_cancel{438, 612}, file_name{250, 690};

// The image drawn over data 0..64 in both directions: window column and
// row of a data position.
std::pair<int, int> fit2d_on_image(double x, double y) {
  return {static_cast<int>(57.0 + x * 6.0625 + 0.5), static_cast<int>(450.0 - y * 6.0625 + 0.5)};
}

double fit2d_macro_peak(double x, double y) {
  return 100.0 * std::exp(-0.5 * ((x - 30.5) * (x - 30.5) + (y - 34.5) * (y - 34.5)) / 9.0);
}

const std::string fit2d_before = "INPUT DATA\n\nimage.vso\n";

class Fit2dMacro : public XSessionTest {
 protected:
  std::future<VensoResult> start(const std::string& input,
                                 const std::map<std::string, std::string>& extra = {}) {
    VensoRun run;
    run.args = {"-key", "-dim64x64"};
    run.input = input;
    run.files = extra;
    run.files["image.vso"] = own_format_image(64, "macro_peak", fit2d_macro_peak);
    run.env["DISPLAY"] = server->name();
    run.timeout = std::chrono::seconds(240);
    return std::async(std::launch::async, [run] { return run_venso(run); });
  }
  bool yellow_at(std::pair<int, int> at) {
    return wait_for_pixel(at.first, at.second, [](unsigned long p) { return p == fit2d_yellow; });
  }
  void press(std::pair<int, int> at, const char* what) {
    ASSERT_TRUE(yellow_at(at)) << what;
    click_and_settle(at.first, at.second);
  }
  void click_at(std::pair<int, int> at) {
    click_and_settle(at.first, at.second, std::chrono::milliseconds(700));
  }
  // Return, with the pointer over the window, takes the name offered.
  void take_offered_name() {
    const std::string offered = window_bytes();
    XTestFakeMotionEvent(display, 0, file_name.first, file_name.second, 0);
    XFlush(display);
    type_line(display, "");
    settle_from(offered);
  }
};

TEST_F(Fit2dMacro, ClickedInputModelFitAndResultsReplayToTheSameResultsFile) {
  auto recording =
      start(fit2d_before + "START MACRO\nrec.mac\nGUI\nSTOP MACRO\nEXIT\nYES\n");
  settle_from({}, std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(press(fitting_item, "the top menu"));
  ASSERT_NO_FATAL_FAILURE(press(input_button, "the interface"));
  ASSERT_TRUE(yellow_at({30, 150})) << "the file selection";
  take_offered_name();
  ASSERT_NO_FATAL_FAILURE(press(initialise_button, "the interface after INPUT"));
  ASSERT_NO_FATAL_FAILURE(press(gaussian_button, "the peak-type menu"));
  const double hwhm = 3.0 * std::sqrt(2.0 * std::log(2.0));
  ASSERT_TRUE(yellow_at(prompt_cancel)) << "the peak centre prompt";
  click_at(fit2d_on_image(30.5, 34.5));
  ASSERT_TRUE(yellow_at(prompt_cancel)) << "the first half height prompt";
  click_at(fit2d_on_image(30.5 + hwhm, 34.5));
  ASSERT_TRUE(yellow_at(prompt_cancel)) << "the second half height prompt";
  click_at(fit2d_on_image(30.5, 34.5 + hwhm));
  ASSERT_NO_FATAL_FAILURE(press(peaks_exit, "the peak-type menu again"));
  ASSERT_NO_FATAL_FAILURE(press(optimise_button, "the interface after INITIALISE"));
  ASSERT_NO_FATAL_FAILURE(press(results_button, "the interface after OPTIMISE"));
  ASSERT_NO_FATAL_FAILURE(press(message_save, "the results window"));
  ASSERT_TRUE(yellow_at(name_cancel)) << "the text file prompt";
  take_offered_name();
  ASSERT_NO_FATAL_FAILURE(press(message_ok, "the results window after SAVE"));
  ASSERT_NO_FATAL_FAILURE(press(exit_button, "the interface after RESULTS"));
  ASSERT_NO_FATAL_FAILURE(press(top_exit, "the top menu again"));

  ASSERT_EQ(recording.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult first = recording.get();
  ASSERT_EQ(first.exit_code, 0) << first.out;
  ASSERT_TRUE(first.exists("rec.mac")) << first.out;
  const std::string macro = first.file("rec.mac");
  EXPECT_NE(macro.find("2-D FITTING\nINPUT\n"), std::string::npos) << macro;
  EXPECT_NE(macro.find("INITIALISE\nGAUSSIAN\n"), std::string::npos) << macro;
  EXPECT_NE(macro.find("OPTIMISE\nRESULTS\n"), std::string::npos) << macro;
  ASSERT_TRUE(first.exists("help.txt")) << first.out;
  const std::string results = first.file("help.txt");
  EXPECT_EQ(results.rfind("PARAMETERS OF FIT\n", 0), 0u) << results;
  EXPECT_NE(results.find("GAU 1 XCe   3.05"), std::string::npos) << results;

  auto replay = start(fit2d_before + "MACRO\nrec.mac\nEXIT\nYES\n", {{"rec.mac", macro}});
  ASSERT_EQ(replay.wait_for(std::chrono::seconds(120)), std::future_status::ready);
  const VensoResult second = replay.get();
  ASSERT_EQ(second.exit_code, 0) << second.out;
  EXPECT_FALSE(second.timed_out);
  ASSERT_TRUE(second.exists("help.txt")) << second.out;
  EXPECT_EQ(second.file("help.txt"), results);
}

}  // namespace
