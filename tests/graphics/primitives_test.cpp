/*
 * Checks how the kernel's attribute and drawing calls are validated, stored and passed on to the
 * active workstations. Most tests open workstations whose devices record each call in device_log,
 * then compare that log with the expected calls; log lines begin with 10 for workstation 1 and 20
 * for workstation 2. Attribute calls also update the kernel's own tables, which are checked
 * separately because they change even when nothing is sent. The log is cleared between steps so
 * that a comparison sees only the calls just made. One test swaps in the real PostScript device to
 * check a warning of the driver itself.
 */
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/attributes.h"
#include "graphics/transform.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/graphics/postscript_fixture.h"
#include "tests/support/capture.h"

namespace {

using Primitives = KernelTest;
using Log = std::vector<std::string>;

// Shared points for the drawing calls; the count passed to each call decides how many of the three
// are used.
const float xs[3] = {0.1f, 0.2f, 0.3f};
const float ys[3] = {0.1f, 0.4f, 0.2f};

// A setter compares the new value with the stored one and sends it only on a difference. That
// covers values equal to the initial ones, such as alignment 0 0, which never reach a device.
TEST_F(Primitives, EachAttributeIsSentOnceWhenItChanges) {
  open_active(1, 11);
  open_active(2, 21);
  dg_linecolour(5, status);
  dg_linecolour(5, status);
  EXPECT_EQ(device_log, (Log{"10 linecolour 5", "20 linecolour 5"}));
  device_log.clear();
  dg_textalignment(0, 0, status);
  dg_textalignment(2, 0, status);
  dg_textalignment(2, 0, status);
  EXPECT_EQ(device_log, (Log{"10 textalignment 2 0", "20 textalignment 2 0"}));
  device_log.clear();
  dg_markertype(2, status);  // the initial value
  dg_linewidth(1.0f, status);
  EXPECT_TRUE(device_log.empty());
}

TEST_F(Primitives, RasterModeKeepsLineAndFillColours) {
  open_active(1, 11);
  // The flag is set by hand, so no raster is allocated and clearing it below triggers no transfer
  // that would add lines to the log.
  dg_db_rastermode.raster_mode = true;
  dg_linecolour(5, status);
  dg_fillcolour(200, status);
  EXPECT_EQ(dg_db_rastermode.line_colour, 5);
  EXPECT_EQ(dg_db_rastermode.fill_colour, 200);
  EXPECT_EQ(dg_db_brastermode, 200);
  dg_markercolour(7, status);  // markers are drawn on the workstations as usual
  dg_db_rastermode.raster_mode = false;
  // Colour 5 was already stored while the flag was on, so this call sees no change and sends
  // nothing. The marker colour is the only line left.
  dg_linecolour(5, status);
  EXPECT_EQ(device_log, Log{"10 markercolour 7"});
}

TEST_F(Primitives, OutOfRangeValuesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(int&)> set;
    int expected;
    const char* output;
  };
  // Some setters print the refused value as well as setting the status, with differing field
  // widths, so the output is compared exactly. The kernel accepts a fill area of two points, as a
  // later test shows, and refuses one.
  const Case cases[] = {
      {"line colour 256", [](int& s) { dg_linecolour(256, s); }, 130017, ""},
      {"line colour -2", [](int& s) { dg_linecolour(-2, s); }, 130017, ""},
      {"marker colour 0", [](int& s) { dg_markercolour(0, s); }, 130017, ""},
      {"line style 5", [](int& s) { dg_linestyle(5, s); }, 130017, ""},
      {"marker type 6", [](int& s) { dg_markertype(6, s); }, 130017, ""},
      {"fill colour 256", [](int& s) { dg_fillcolour(256, s); }, 130017,
       "Error: colour_index =        256\n"},
      {"text colour -1", [](int& s) { dg_textcolour(-1, s); }, 130017, "colour_index =     -1\n"},
      {"text font 3", [](int& s) { dg_textfont(3, s); }, 130017, "font_index =      3\n"},
      {"text height 0", [](int& s) { dg_textheight(0, s); }, 130021, ""},
      {"polyline of 1 point", [](int& s) { dg_polyline(1, xs, ys, s); }, 130017, ""},
      {"fill area of 1 point", [](int& s) { dg_fillarea(1, xs, ys, s); }, 130017, ""},
      {"no markers", [](int& s) { dg_polymarker(0, xs, ys, s); }, 130017, ""},
  };
  open_active(1, 11);
  for (const Case& c : cases) {
    int s = st_good_value;
    EXPECT_EQ(capture_stdout([&] { c.set(s); }), c.output) << c.name;
    EXPECT_EQ(s, c.expected) << c.name;
  }
  // A refused value must neither reach a device nor replace the stored one: line colour and font
  // are still 1.
  EXPECT_TRUE(device_log.empty());
  EXPECT_EQ(dg_db_rastermode.line_colour, 1);
  EXPECT_EQ(dg_db_textatts.font, 1);
}

TEST_F(Primitives, TextHeightIsKeptInPageUnits) {
  open_active(1, 11);
  dg_datawindow(0, 0, 1, 100, status);
  dg_viewport(0, 0.2f, 0.5f, 0.7f, status);
  // Drops anything the window and viewport calls logged.
  device_log.clear();
  dg_textheight(10, status);  // 10 * 0.5 / 100
  EXPECT_FLOAT_EQ(dg_db_textatts.height, 0.05f);
  // The raised height is what gets stored and compared, so the second identical call is no change
  // and adds no log line.
  dg_textheight(0.01f, status);  // 5e-5, raised to 0.005
  dg_textheight(0.01f, status);
  EXPECT_FLOAT_EQ(dg_db_textatts.height, 0.005f);
  // The log prints nine significant digits, which shows the nearest float to 0.05 and 0.005.
  EXPECT_EQ(device_log, (Log{"10 textheight 0.0500000007", "10 textheight 0.00499999989"}));
}

// Workstation 2 is opened first and takes the earlier slot, so its lines come first: the order
// follows the slots, not the ids. The refused third workstation leaves no trace in the log.
TEST_F(Primitives, PrimitivesReachEveryActiveWorkstationInSlotOrder) {
  open_active(2, 21);
  open_active(1, 11);
  dg_open_wk(3, 18, 23, status);  // one PostScript only: refused
  dg_polyline(3, xs, ys, status);
  dg_fillarea(2, xs, ys, status);
  dg_polymarker(1, xs, ys, status);
  dg_text(0.5f, 0.25f, "label   ", status);
  dg_clear(status);
  EXPECT_EQ(device_log, (Log{"20 polyline 3 1", "10 polyline 3 1", "20 fillarea 2", "10 fillarea 2",
                             "20 polymarker 1", "10 polymarker 1", "20 text 0.5 0.25",
                             "10 text 0.5 0.25", "20 clear 1", "10 clear 1"}));
  device_log.clear();
  // A deactivated workstation gets no further calls, though it has not been closed.
  dg_deactivate_wk(2, status);
  dg_polyline(2, xs, ys, status);
  EXPECT_EQ(device_log, Log{"10 polyline 2 1"});
}

TEST_F(Primitives, AnX11FailureSetsTheStatusAndTheLoopGoesOn) {
  open_active(1, 11);
  open_active(2, 21);
  // Makes every X11 device call fail while PostScript calls still succeed, with X11 in the earlier
  // slot.
  failing_classes = {dg_class_x11};
  dg_polyline(2, xs, ys, status);
  EXPECT_EQ(status, 130001);
  EXPECT_EQ(st_inq_position().substr(0, 23), "Function DG_X11_PL V0.2");
  // The PostScript slot is still called, with the failed status.
  EXPECT_EQ(device_log, (Log{"10 polyline 2 1", "20 polyline 2 0"}));
  // Resetting between the steps lets each call be judged by the status and position it leaves
  // itself. Clearing reports 139999, where drawing and attributes report 130001.
  st_def_system(status);
  dg_clear(status);
  EXPECT_EQ(status, 139999);
  EXPECT_EQ(st_inq_position().substr(0, 26), "Function DG_X11_CLEAR V0.1");
  st_def_system(status);
  dg_linecolour(9, status);
  EXPECT_EQ(status, 130001);
  EXPECT_EQ(st_inq_position().substr(0, 33), "Subroutine DG_X11_LINECOLOUR V0.4");
}

// Having nothing to draw on is no error, and attributes are still stored for later use.
TEST_F(Primitives, NoWorkstationDrawsNothingQuietly) {
  const auto out = capture_stdout([&] {
    dg_polyline(3, xs, ys, status);
    dg_linecolour(7, status);
    dg_clear(status);
  });
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(device_log.empty());
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(dg_db_rastermode.line_colour, 7);
}

TEST_F(Primitives, OnlyIndexMinusOneIsInverseVideoOnPostScript) {
  // The warning comes from the driver, so the recording device would not show it.
  use_real_device(dg_class_postscript);
  const PostScriptFile file(17);
  ASSERT_TRUE(file.is_open());
  open_active(2, 21);
  EXPECT_EQ(capture_stdout([&] { dg_linecolour(0, status); }), "");
  // Index -1 is the lowest line colour the kernel accepts. The driver only warns, so the status
  // stays good and the index is stored.
  EXPECT_EQ(capture_stdout([&] { dg_linecolour(-1, status); }),
            "WARNING: The PostScript driver does not support inverse video\n");
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(dg_db_rastermode.line_colour, -1);
}

TEST_F(Primitives, TextFontInquiry) {
  int font = 0;
  dg_textfont(2, status);
  dg_inq_textfont(font, status);
  EXPECT_EQ(font, 2);
  // After closing, the inquiry prints an error naming itself instead of answering.
  dg_close(status);
  const auto lines = capture_stdout_lines([&] { dg_inq_textfont(font, status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: Daro Graphics system is not open (DG_INQ_TEXTFONT)");
}

}  // namespace
