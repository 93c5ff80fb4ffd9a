// A macro recorded while a user clicks (XTest) through the powder
// interface, on a virtual X server of the test's own: TILT with its forms,
// the first ring, its band and two more rings clicked on the image and the
// solution taken from the value box; then INTEGRATE with its forms and
// OUTPUT of the scan through the format menu and the file selection. The
// macro replayed writes the same scan file again, byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/diffraction/ring_image.h"
#include "tests/e2e/harness.h"
#include "tests/gui/x_session.h"

namespace {

constexpr unsigned long yellow = 0xffff00;

// Window positions (portrait page, no window manager), on the buttons'
// faces away from their texts: the top menu's "POWDER DIFFRACTION (2-D)"
// and "EXIT MENU"; the interface's buttons; the forms' "O.K."; the
// beam-centre menu's "NO CHANGE"; the coordinate prompt's "CANCEL" and its
// box; the value box's "O.K."; the output format menu's "VENSO FORMAT" and
// the question's "NO"; the file name.
constexpr std::pair<int, int> powder_item{30, 590}, top_exit{30, 700};
constexpr std::pair<int, int> tilt_button{392, 637}, integrate_button{265, 658},
    output_button{392, 616}, exit_button{15, 616};
constexpr std::pair<int, int> form_ok{20, 131}, no_change{270, 703};
constexpr std::pair<int, int> prompt_cancel{410, 619}, prompt_box{250, 660};
constexpr std::pair<int, int> value_ok{440, 680};
constexpr std::pair<int, int> venso_format{15, 667}, answer_no{270, 694}, file_name{250, 690};

// The image drawn over data 0..400 in both directions: window column and
// row of a data position.
std::pair<int, int> on_image(double x, double y) {
  return {static_cast<int>(60.0 + x * 0.9675 + 0.5), static_cast<int>(455.0 - y * 0.97 + 0.5)};
}

const std::string geometry =
    "! VENSO Experimental Geometry Parameter File\n \nSAMPLE_DISTANCE = 0.07\n"
    "X_BEAM_CENTRE = 202.3\nY_BEAM_CENTRE = 194.6\nWAVELENGTH = 1.0e-10\n";
const std::string before = "LOAD GEOMETRY\nin.geo\nINPUT DATA\n\nrings.vso\n";

class PowderMacro : public XSessionTest {
 protected:
  std::future<VensoResult> start(const std::string& input,
                                 const std::map<std::string, std::string>& extra = {}) {
    VensoRun run;
    run.args = {"-key", "-dim400x400"};
    run.input = input;
    run.files = extra;
    run.files["rings.vso"] = ring_image_file(RingScene{}, "macro_rings_");
    run.files["in.geo"] = geometry;
    run.env["DISPLAY"] = server->name();
    run.timeout = std::chrono::seconds(240);
    return std::async(std::launch::async, [run] { return run_venso(run); });
  }
  bool yellow_at(std::pair<int, int> at) {
    return wait_for_pixel(at.first, at.second, [](unsigned long p) { return p == yellow; });
  }
  // Waits for a button to show, then clicks it and lets the program work.
  void press(std::pair<int, int> at, const char* what) {
    ASSERT_TRUE(yellow_at(at)) << what;
    click_and_settle(at.first, at.second);
  }
  void click_at(std::pair<int, int> at) {
    click_and_settle(at.first, at.second, std::chrono::milliseconds(700));
  }
};

TEST_F(PowderMacro, ClickedCalibrationAndIntegrationReplayToTheSameScan) {
  auto recording = start(before + "START MACRO\nrec.mac\nGUI\nSTOP MACRO\nEXIT\nYES\n");
  settle_from({}, std::chrono::seconds(1));
  ASSERT_NO_FATAL_FAILURE(press(powder_item, "the top menu"));
  ASSERT_NO_FATAL_FAILURE(press(tilt_button, "the powder interface"));
  ASSERT_NO_FATAL_FAILURE(press(form_ok, "the geometry form"));
  ASSERT_NO_FATAL_FAILURE(press(form_ok, "the TILT form"));
  ASSERT_NO_FATAL_FAILURE(press(no_change, "the beam-centre menu"));
  // The first ring along +Y from the start centre, the band 8 pixels out,
  // and rings 2 and 3 along -X; a click on the prompt ends the rings.
  ASSERT_TRUE(yellow_at(prompt_cancel)) << "the ring prompt";
  click_at(on_image(202.3, 280.5));
  click_at(on_image(202.3, 288.5));
  ASSERT_TRUE(yellow_at(prompt_box)) << "the prompt for the other rings";
  click_at(on_image(78.9, 194.6));
  click_at(on_image(40.7, 194.6));
  click_at(prompt_box);
  ASSERT_NO_FATAL_FAILURE(press(value_ok, "the solution's value box"));
  ASSERT_NO_FATAL_FAILURE(press(integrate_button, "the interface after TILT"));
  ASSERT_NO_FATAL_FAILURE(press(form_ok, "the geometry form"));
  ASSERT_NO_FATAL_FAILURE(press(form_ok, "the integration form"));
  ASSERT_NO_FATAL_FAILURE(press(output_button, "the interface with the scan"));
  ASSERT_NO_FATAL_FAILURE(press(venso_format, "the output formats"));
  ASSERT_NO_FATAL_FAILURE(press(answer_no, "the question on the name"));
  // The file selection offers a name derived from the input's
  // ("rings_out.vso", never the input itself): it is rubbed out and the
  // scan's typed, with the pointer over the window.
  const std::string offered = window_bytes();
  XTestFakeMotionEvent(display, 0, file_name.first, file_name.second, 0);
  const KeyCode back = XKeysymToKeycode(display, XK_BackSpace);
  for (int k = 0; k < 16; ++k) {
    XTestFakeKeyEvent(display, back, True, 0);
    XTestFakeKeyEvent(display, back, False, 0);
  }
  XFlush(display);
  type_line(display, "scan.vso");
  settle_from(offered);
  ASSERT_NO_FATAL_FAILURE(press(exit_button, "the interface after OUTPUT"));
  ASSERT_NO_FATAL_FAILURE(press(top_exit, "the top menu again"));

  ASSERT_EQ(recording.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  const VensoResult first = recording.get();
  ASSERT_EQ(first.exit_code, 0) << first.out;
  ASSERT_TRUE(first.exists("rec.mac")) << first.out;
  const std::string macro = first.file("rec.mac");
  EXPECT_NE(macro.find("POWDER DIFFRACTION (2-D)\nTILT\n"), std::string::npos) << macro;
  EXPECT_NE(macro.find("INTEGRATE\n"), std::string::npos) << macro;
  EXPECT_NE(macro.find("OUTPUT\n"), std::string::npos) << macro;
  EXPECT_NE(first.out.find("INFO: SOLUTION 2"), std::string::npos) << first.out;
  ASSERT_TRUE(first.exists("scan.vso")) << first.out;
  const std::string scan = first.file("scan.vso");
  // The file selection gives the whole path of the file: the replay writes
  // where the recording did. The file is taken away first, so that only
  // the replay can make it again.
  EXPECT_NE(macro.find(first.path("scan.vso")), std::string::npos) << macro;
  ASSERT_EQ(std::remove(first.path("scan.vso").c_str()), 0);

  auto replay = start(before + "MACRO\nrec.mac\nEXIT\nYES\n", {{"rec.mac", macro}});
  ASSERT_EQ(replay.wait_for(std::chrono::seconds(120)), std::future_status::ready);
  const VensoResult second = replay.get();
  ASSERT_EQ(second.exit_code, 0) << second.out;
  EXPECT_FALSE(second.timed_out);
  EXPECT_NE(second.out.find("INFO: SOLUTION 2"), std::string::npos) << second.out;
  ASSERT_TRUE(first.exists("scan.vso")) << second.out;
  EXPECT_EQ(first.file("scan.vso"), scan);
}

}  // namespace
