// The kernel's input side, seen through recording devices: conversion of
// clicks, the PostScript warnings and what the back end is asked.
#include "graphics/window_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/transform.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

using GraphicalInput = KernelTest;
using Log = std::vector<std::string>;

// The click lies in the middle of the viewport: (0.35 - 0.1) / 0.5 = 0.5 across and (0.45 - 0.2) /
// 0.5 = 0.5 up. In the data window that is 10 + 0.5 * 100 = 60 and 20 + 0.5 * 200 = 120.
TEST_F(GraphicalInput, ClicksAreConvertedToDataCoordinates) {
  open_active(1, 11);
  dg_datawindow(10, 20, 110, 220, status);
  dg_viewport(0.1f, 0.2f, 0.6f, 0.7f, status);
  scripted_x = 0.35f;
  scripted_y = 0.45f;
  struct Case {
    int type;
    float x, y;
  };
  // A click is converted; other types keep what the back end left.
  for (const Case& c : {Case{0, 60, 120}, Case{1, 0.35f, 0.45f}, Case{-2, 0.35f, 0.45f}}) {
    scripted_type = c.type;
    int type = -9;
    float x = 0, y = 0;
    dg_inp_coordinate(1, 1, type, x, y, status);
    EXPECT_EQ(type, c.type);
    EXPECT_NEAR(x, c.x, 1e-4f) << c.type;
    EXPECT_NEAR(y, c.y, 1e-4f) << c.type;
  }
  // Line input gives the click in page coordinates.
  scripted_type = 0;
  // Starting values that differ from the expected answers, so that event_wk = 1 can only come from
  // the call.
  int type = -9, event_wk = 0;
  float x = 0, y = 0;
  std::string text;
  dg_inp_event(1, 1, 1, "", false, 0, 0, 1, 1, type, event_wk, text, x, y, status);
  EXPECT_FLOAT_EQ(x, 0.35f);
  EXPECT_FLOAT_EQ(y, 0.45f);
  EXPECT_EQ(event_wk, 1);
  EXPECT_EQ(status, st_good_value);
}

// The back end must receive the prompt without trailing blanks and cut to 132 characters. The
// number logged after it is the length of the preset text, also without trailing blanks: "abc  "
// counts as 3.
TEST_F(GraphicalInput, PromptsAreTrimmedAndCut) {
  open_active(1, 11);
  scripted_type = 2;
  scripted_text = "typed";
  struct Case {
    std::string prompt, text, logged;
  };
  const std::string long_prompt(200, 'p');
  const Case cases[] = {
      {"   ", "", "10 line [] 0"},
      {long_prompt, "abc  ", "10 line [" + std::string(132, 'p') + "] 3"},
      {"NAME  ", "x", "10 line [NAME] 1"},
  };
  for (const Case& c : cases) {
    device_log.clear();
    int type = 0, event_wk = 0;
    float x = 0, y = 0;
    // The text goes both ways: it carries the preset in and is replaced by what the device
    // returns.
    std::string text = c.text;
    dg_inp_event(1, 1, 1, c.prompt, true, 0, 0, 1, 1, type, event_wk, text, x, y, status);
    EXPECT_EQ(device_log, Log{c.logged});
    EXPECT_EQ(text, "typed");
    EXPECT_EQ(type, 2);
  }
}

// Each call is answered by the kernel itself with a warning: the status stays good, and the empty
// device log at the end shows that the back end was never asked.
TEST_F(GraphicalInput, PostScriptGivesNoInput) {
  open_active(2, 21);
  struct Case {
    const char* name;
    std::function<void(int&)> call;
    const char* warning;
  };
  int type = 5, event_wk = 0;
  float x = 1, y = 2;
  std::string text = "kept";
  bool resized = true;
  // The lambdas capture the variables above by reference, so the checks after the loop see
  // whatever any of the calls did to them.
  const Case cases[] = {
      {"coordinate", [&](int& s) { dg_inp_coordinate(2, 1, type, x, y, s); },
       "WARNING: Coordinate input is not possible from a Postscript device\n"},
      {"event",
       [&](int& s) { dg_inp_event(2, 1, 1, "P", false, 0, 0, 1, 1, type, event_wk, text, x, y, s); },
       "WARNING: String input is not possible from a Postscript device\n"},
      {"resize", [&](int& s) { resized = dg_inp_resize(2, s); },
       "WARNING: Coordinate input is not possible from a Postscript device\n"},
      {"update", [](int& s) { dg_set_update(2, s); },
       "WARNING: SET UPDATE is not possible on a Postscript device\n"},
      {"rubber band", [](int& s) { dg_set_rubberband(2, 1, 0, 0, s); },
       "WARNING: Rubber-banding is not possible from a Postscript device\n"},
  };
  for (const Case& c : cases) {
    int s = st_good_value;
    EXPECT_EQ(capture_stdout([&] { c.call(s); }), c.warning) << c.name;
    EXPECT_EQ(s, st_good_value) << c.name;
  }
  EXPECT_EQ(type, 5);
  EXPECT_EQ(text, "kept");
  // Unlike type and text, which keep their values, the resize answer is set: it started as true
  // and must come back false.
  EXPECT_FALSE(resized);
  EXPECT_TRUE(device_log.empty());
}

// An unknown workstation and a failing device are reported on standard output only; the status,
// shared by all the calls, must still be good at the end.
TEST_F(GraphicalInput, UnknownIdsAndFailuresOnlyWarn) {
  open_active(1, 11);
  int type = 5;
  float x = 1, y = 2;
  EXPECT_EQ(capture_stdout([&] { dg_inp_coordinate(7, 1, type, x, y, status); }),
            "ERROR: Workstation ID is unknown (DG_INP_COORDINATE)\n");
  bool resized = true;
  // The resize query stays silent for an unknown workstation and simply answers no, where
  // coordinate input prints an error.
  EXPECT_EQ(capture_stdout([&] { resized = dg_inp_resize(7, status); }), "");
  EXPECT_FALSE(resized);
  // From here on the X-11 back end reports failure, so workstation 1 is found but its requests do
  // not succeed.
  failing_classes = {dg_class_x11};
  EXPECT_EQ(capture_stdout([&] { dg_inp_coordinate(1, 1, type, x, y, status); }),
            "WARNING: Coordinate not successfully input from X-11 workstation\n");
  EXPECT_EQ(capture_stdout([&] { dg_set_update(1, status); }),
            "WARNING: SET UPDATE wasnot successful for X-11 workstation\n");
  EXPECT_EQ(status, st_good_value);
}

TEST_F(GraphicalInput, WindowChangesRubberBandAndUpdates) {
  open_active(1, 11);
  scripted_resize = true;
  EXPECT_TRUE(dg_inp_resize(1, status));
  scripted_resize = false;
  EXPECT_FALSE(dg_inp_resize(1, status));
  dg_set_rubberband(1, 2, 0.25f, 0.5f, status);
  dg_set_update(1, status);
  // Both resize queries reach the device, including the one answered no, and the calls are logged
  // in the order they were made.
  EXPECT_EQ(device_log, (Log{"10 resized", "10 resized", "10 rubberband 2 0.25 0.5", "10 set_update"}));
}

}  // namespace
