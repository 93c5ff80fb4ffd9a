/*
 * Checks how the data window and viewport map data to page coordinates and back, and how that
 * mapping reaches the raster scales and the devices. The tests set rectangles through the kernel
 * calls, then read the shared dg_db_transform and dg_db_rastermode or the lines in device_log.
 * Several clear the log after opening workstations, so that only the calls under test are counted.
 * Refused rectangles, and calls on a closed system, must leave the stored transform as it was.
 */
#include "graphics/transform.h"

#include <gtest/gtest.h>

#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

using Transform = KernelTest;

// Counts the log lines that begin with entry. Searching backwards from position 0 can match only
// at the start of a line, so "10 transform" does not count a line of class 20.
int count_of(const std::string& entry) {
  int n = 0;
  for (const std::string& line : device_log)
    if (line.rfind(entry, 0) == 0) ++n;
  return n;
}

TEST_F(Transform, MapsDataOntoThePageAndBack) {
  dg_datawindow(10, 20, 110, 220, status);
  dg_viewport(0.1f, 0.2f, 0.6f, 0.7f, status);
  // Along x: 0.1 + (60 - 10) * 0.5 / 100; along y: 0.2 + (120 - 20) * 0.5 / 200.
  EXPECT_NEAR(dg_wc2pc(true, 60, status), 0.35f, 1e-6);
  EXPECT_NEAR(dg_wc2pc(false, 120, status), 0.45f, 1e-6);
  EXPECT_NEAR(dg_pc2wc(true, 0.35f, status), 60.0f, 1e-4);
  EXPECT_NEAR(dg_pc2wc(false, 0.45f, status), 120.0f, 1e-4);
  // Outside the window maps outside the viewport.
  EXPECT_NEAR(dg_wc2pc(true, -90, status), -0.4f, 1e-6);
  // The scales are page units per data unit: 0.5 / 100 = 0.005 along x and 0.5 / 200 = 0.0025
  // along y.
  float xs = 0, ys = 0;
  dg_inq_scaling(xs, ys, status);
  EXPECT_NEAR(xs, 0.005f, 1e-8);
  EXPECT_NEAR(ys, 0.0025f, 1e-8);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(Transform, RasterScalesFollowTheTransform) {
  // The window equals the default viewport, so a data unit is a page unit and both scales are the
  // plain 707 raster units per page unit.
  dg_datawindow(0, 0, 0.7071f, 1, status);
  EXPECT_FLOAT_EQ(dg_db_rastermode.x_scale, 707.0f);
  EXPECT_FLOAT_EQ(dg_db_rastermode.y_scale, 707.0f);
  EXPECT_FLOAT_EQ(dg_db_rastermode.x_offset, 0.0f);
  EXPECT_FLOAT_EQ(dg_db_rastermode.y_offset, 0.0f);
  dg_datawindow(10, 20, 110, 220, status);
  dg_viewport(0.1f, 0.2f, 0.6f, 0.7f, status);
  // x scale 707 * 0.5 / 100, offset 707 * 0.1 - 10 * scale: data 60 lands on
  // 707 times its page coordinate 0.35.
  EXPECT_NEAR(dg_db_rastermode.x_scale, 3.535f, 1e-5);
  EXPECT_NEAR(dg_db_rastermode.x_offset, 35.35f, 1e-4);
  EXPECT_NEAR(dg_db_rastermode.x_offset + 60 * dg_db_rastermode.x_scale, 707 * 0.35f, 1e-3);
  // Along y the scale is 707 * 0.5 / 200 = 1.7675 and the offset 707 * 0.2 - 20 * 1.7675 = 106.05,
  // so data 120 lands on 318.15, which is 707 * 0.45.
  EXPECT_NEAR(dg_db_rastermode.y_offset + 120 * dg_db_rastermode.y_scale, 707 * 0.45f, 1e-3);
}

TEST_F(Transform, DegenerateRectanglesAreRefused) {
  // An empty x range of the data window is the one refusal in this test that also writes to the
  // output; the cases below only set the status.
  auto lines = capture_stdout_lines([&] { dg_datawindow(1, 0, 1, 5, status); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ERROR: DG_DATAWINDOW:");
  EXPECT_EQ(lines[1].rfind("       x_min_wc, x_max_wc = ", 0), 0u);
  EXPECT_EQ(status, 130013);
  EXPECT_FLOAT_EQ(dg_db_transform.wx2, 0.7071f);

  struct Case {
    const char* name;
    void (*set)(float, float, float, float, int&);
    float x1, y1, x2, y2;
    int expected;
  };
  // Covers both empty ranges (5 to 5) and reversed ones (0.5 to 0.2). An x range gives 130013 and
  // a y range 130014, whichever rectangle is set.
  const Case cases[] = {
      {"window y", dg_datawindow, 0, 5, 1, 5, 130014},
      {"viewport x", dg_viewport, 0.5f, 0, 0.2f, 1, 130013},
      {"viewport y", dg_viewport, 0, 1, 0.5f, 0.5f, 130014},
      {"clip x", dg_clipwindow, 2, 0, 2, 1, 130013},
      {"clip y", dg_clipwindow, 0, 3, 1, 2, 130014},
  };
  for (const Case& c : cases) {
    // A fresh status for each case, since the member already holds the error from the first call.
    int s = st_good_value;
    lines = capture_stdout_lines([&] { c.set(c.x1, c.y1, c.x2, c.y2, s); });
    EXPECT_TRUE(lines.empty()) << c.name;
    EXPECT_EQ(s, c.expected) << c.name;
  }
  const DgDbTransform& t = dg_db_transform;
  EXPECT_FLOAT_EQ(t.wy2, 1.0f);
  EXPECT_FLOAT_EQ(t.vx2, 0.7071f);
  EXPECT_FLOAT_EQ(t.cx2, 0.7071f);
}

TEST_F(Transform, UnityTransformSavesAndRestoresExactly) {
  dg_open_wk(1, 0, 11, status);
  dg_open_wk(2, 17, 21, status);
  dg_activate_wk(1, status);
  dg_datawindow(-3.5f, 2, 17.25f, 9, status);
  dg_viewport(0.05f, 0.1f, 0.65f, 0.9f, status);
  // Drops the lines logged while opening and setting up, so the counts below cover the two unity
  // calls alone.
  device_log.clear();
  dg_unitytransform(true, status);
  EXPECT_FLOAT_EQ(dg_wc2pc(true, 0.3f, status), 0.3f);
  EXPECT_FLOAT_EQ(dg_wc2pc(false, 0.8f, status), 0.8f);
  dg_unitytransform(false, status);
  const DgDbTransform& t = dg_db_transform;
  // Compared exactly, not within a tolerance: the old rectangles must come back bit for bit.
  EXPECT_EQ(t.wx1, -3.5f);
  EXPECT_EQ(t.wy2, 9.0f);
  EXPECT_EQ(t.vx1, 0.05f);
  EXPECT_EQ(t.vy2, 0.9f);
  // Four changes, each to both workstations, the inactive one included.
  EXPECT_EQ(count_of("10 transform"), 4);
  EXPECT_EQ(count_of("20 transform"), 4);
  EXPECT_EQ(device_log.back(), "20 transform -3.5 2 17.25 9 0.0500000007 0.100000001 0.649999976 0.899999976");
  EXPECT_EQ(status, st_good_value);
  // Nothing is saved any more, so a second restore is an error.
  dg_unitytransform(false, status);
  EXPECT_EQ(status, 131007);
}

TEST_F(Transform, ClipWindowTakesEffectAtTheNextClip) {
  open_active(1, 11);
  dg_open_wk(2, 17, 21, status);
  device_log.clear();
  // Only stores the rectangle; no device hears of it until dg_clip sends it.
  dg_clipwindow(1, 2, 3, 4, status);
  EXPECT_TRUE(device_log.empty());
  dg_clip(true, status);
  // One line although two workstations are open: the PostScript one was never activated, and
  // clipping goes to active ones only.
  ASSERT_EQ(device_log.size(), 1u);
  EXPECT_EQ(device_log[0], "10 clip 1 1 2 3 4");
  // From here the X11 entries return 1, which dg_clip turns into status 130001 with its own name
  // as the position.
  failing_classes = {dg_class_x11};
  dg_clip(false, status);
  EXPECT_EQ(status, 130001);
  EXPECT_EQ(st_inq_position().substr(0, 21), "Function DG_CLIP V0.1");
}

TEST_F(Transform, ClosedSystemLeavesTheTransform) {
  // The fixture opens the system, so it has to be closed here before the calls can meet a closed
  // one.
  dg_close(status);
  auto lines = capture_stdout_lines([&] { dg_datawindow(0, 0, 2, 2, status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: Daro Graphics system is not open (DG_OPEN_WK)");
  lines = capture_stdout_lines([&] { dg_wc2pc(true, 1, status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: Daro Graphics system is not open (DG_WC2PC)");
  EXPECT_FLOAT_EQ(dg_db_transform.wx2, 0.7071f);
  // The closed system is reported by message alone; the status stays good.
  EXPECT_EQ(status, st_good_value);
}

}  // namespace
