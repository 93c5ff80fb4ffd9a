// The style setters by colour number and the shapes, drawn on a device
// that keeps every point list the kernel hands it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/attributes.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "plot/colours.h"
#include "plot/plot_state.h"
#include "plot/styled_shapes.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

// Draws styles, shapes and text boxes on an opened window and checks the status, the point lists
// and the other kernel calls that result. The device under test is the recording device with three
// entries exchanged: point lists go through keep() into the global shapes, while the remaining
// calls leave lines in device_log, which calls() reads back. Both stores grow until they are
// cleared, so a test empties them before it counts what a single call produced. The fixture maps
// colour number n to device index 100 + n, which makes a translated colour easy to tell from a raw
// one.
struct Shape {
  std::string kind;
  std::vector<float> x, y;
};
// At namespace scope because the device entries are plain function pointers and have no object to
// write to. It outlives a test, hence the clear in SetUp().
std::vector<Shape> shapes;

// One function is generated for each kind, all with the signature of a device entry, so the stored
// Shape knows which entry was called.
template <const char* Kind>
int keep(int n, const float* x, const float* y, int&) {
  // Copies n points out of the caller's arrays; the Shape stays valid when those arrays are used
  // again for the next figure.
  shapes.push_back({Kind, std::vector<float>(x, x + n), std::vector<float>(y, y + n)});
  return 0;
}
// Named arrays are needed here, since a string literal cannot be a template argument.
constexpr char polyline[] = "polyline", fillarea[] = "fillarea", polymarker[] = "polymarker";

// The device is built at the first call and is static, so the pointer given to dg_replace_device()
// stays valid for the rest of the program.
const DgDevice& keeping_device() {
  static const DgDevice device = [] {
    // Starts from the recording device, so entries not replaced below still write to device_log.
    // The three replaced ones write no line there, and calls() therefore shows no point lists.
    DgDevice d = recording_device<dg_class_x11>();
    d.polyline = keep<polyline>;
    d.fillarea = keep<fillarea>;
    d.polymarker = keep<polymarker>;
    return d;
  }();
  return device;
}

constexpr float pi = 3.14159265f;

struct Primitives : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    dg_replace_device(dg_class_x11, &keeping_device());
    open_active(1, 11);
    // Colour number n at device index 100 + n.
    for (int n = 1; n <= 15; ++n) gs_db_colours.index[static_cast<std::size_t>(n - 1)] = 100 + n;
    // Drops whatever opening the window may have drawn, so a test starts counting from zero.
    shapes.clear();
  }
  // Kernel calls other than the point lists.
  std::vector<std::string> calls() const {
    // Keeps the log lines that start with "10 " and cuts off these three characters: "10 linestyle
    // 2" becomes "linestyle 2".
    std::vector<std::string> out;
    for (const std::string& line : device_log)
      if (line.rfind("10 ", 0) == 0) out.push_back(line.substr(3));
    return out;
  }
};

TEST_F(Primitives, StyleSettersHandTheKernelTheDeviceColour) {
  gs_linestyle(2, 1.5f, 3, status);
  gs_fillstyle(1, 5, status);
  gs_markerstyle(4, 2.0f, 7, status);
  gs_textstyle(1, 12, 0.02f, 1, 0, 0, 1, 1, 0, 1, status);
  ASSERT_EQ(status, st_good_value);
  const std::vector<std::string> c = calls();
  // Checks that each call was made, at any place in the log; their order is left open. Colours 3,
  // 5, 7 and 12 must arrive as 103, 105, 107 and 112.
  for (const char* call : {"linestyle 2", "linewidth 1.5", "linecolour 103", "fillcolour 105",
                           "markertype 4", "markerscale 2", "markercolour 107", "textcolour 112"})
    EXPECT_NE(std::find(c.begin(), c.end(), call), c.end()) << call;
}

TEST_F(Primitives, StyleSettersRefuseWhatNoTableHolds) {
  struct Case {
    const char* name;
    std::function<void(int&)> call;
    int expected;
  };
  // Colour numbers run from 1 to 15, so 0 and 16 are the nearest values outside. The third row has
  // both a bad width and a bad colour: its 140021 shows that the width is examined before the
  // colour.
  const Case cases[] = {
      {"line colour 0", [](int& s) { gs_linestyle(1, 1, 0, s); }, 140017},
      {"line colour 16", [](int& s) { gs_linestyle(1, 1, 16, s); }, 140017},
      {"line width 0 before colour", [](int& s) { gs_linestyle(1, 0, 16, s); }, 140021},
      {"fill style 5", [](int& s) { gs_fillstyle(5, 1, s); }, 140017},
      {"fill colour -1", [](int& s) { gs_fillstyle(1, -1, s); }, 140017},
      {"marker size 0", [](int& s) { gs_markerstyle(2, 0, 1, s); }, 140021},
      {"marker colour 99", [](int& s) { gs_markerstyle(2, 1, 99, s); }, 140017},
      {"text colour -1", [](int& s) { gs_textstyle(1, -1, 0.02f, 1, 0, 0, 1, 1, 0, 1, s); }, 140017},
      {"text colour 16", [](int& s) { gs_textstyle(1, 16, 0.02f, 1, 0, 0, 1, 1, 0, 1, s); }, 140017},
      {"mark of size 0", [](int& s) { gs_mark(0.5f, 0.5f, 0.0f, s); }, 140021},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_log.clear();
    // A fresh status for each case, so the error expected from one row cannot be mistaken for the
    // result of the next.
    int s = st_good_value;
    c.call(s);
    EXPECT_EQ(s, c.expected);
    EXPECT_TRUE(calls().empty()) << "nothing reaches the kernel";
    EXPECT_TRUE(shapes.empty());
  }
}

TEST_F(Primitives, TextHeightNotAboveZeroIsReported) {
  const std::vector<std::string> out =
      capture_stdout_lines([&] { gs_textstyle(1, 1, 0.0f, 1, 0, 0, 1, 1, 0, 1, status); });
  EXPECT_EQ(status, 140021);
  // Must stop the test when nothing was printed, because out[0] would then read past the end.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], "ERROR: GS_TEXTSTYLE: char_height =      0.000");
}

TEST_F(Primitives, TextAngleFromTheUpVector) {
  struct Case {
    float up_x, up_y, angle;
  };
  // The angles follow atan2(up_y, up_x) less 90 degrees, not brought back into a half turn: (-1,
  // -1) gives -135 - 90 = -225, not 135. The zero vector has no direction and must give 0, where
  // the formula would give -90.
  const Case cases[] = {{0, 1, 0}, {0, 0, 0}, {1, 0, -90}, {-1, 0, 90}, {-1, -1, -225}};
  for (const Case& c : cases) {
    int s = st_good_value;
    dg_textangle(12.5f, s);  // something else first, so the new angle is sent
    device_log.clear();
    gs_textstyle(1, 1, 0.02f, 1, 0, 0, 1, 1, c.up_x, c.up_y, s);
    const std::vector<std::string> sent = calls();
    ASSERT_FALSE(sent.empty());
    // The angle is expected as the last call sent; the 10 characters of "textangle " are cut off
    // before the number is read.
    const std::string last = sent.back();
    ASSERT_EQ(last.rfind("textangle ", 0), 0u) << last;
    EXPECT_NEAR(std::stof(last.substr(10)), c.angle, 1e-3) << c.up_x << " " << c.up_y;
  }
}

TEST_F(Primitives, EllipseVerticesLieOnTheEllipseFromTheLeftClockwise) {
  const int n = 36;
  gs_ellipse(2.0f, -1.0f, 3.0f, 0.5f, true, true, n, status);
  ASSERT_EQ(status, st_good_value);
  // Fill and outline were both asked for: the fill comes first with n points, the outline second
  // with the first point repeated to close it.
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].kind, "fillarea");
  EXPECT_EQ(shapes[0].x.size(), std::size_t(n));
  EXPECT_EQ(shapes[1].kind, "polyline");
  ASSERT_EQ(shapes[1].x.size(), std::size_t(n + 1));
  for (int i = 0; i <= n; ++i) {
    // Starts at pi and falls by one full turn. Point 0 is the left end (-1, -1), and point 9, a
    // quarter of the way, is the top at (2, -0.5).
    const float t = pi - 2.0f * pi * static_cast<float>(i) / n;
    EXPECT_NEAR(shapes[1].x[i], 2.0f + 3.0f * std::cos(t), 2e-4) << i;
    EXPECT_NEAR(shapes[1].y[i], -1.0f + 0.5f * std::sin(t), 2e-4) << i;
  }
}

TEST_F(Primitives, FourPointCircleIsASquareOnItsCorners) {
  gs_ellipse(0, 0, 1, 1, true, false, 4, status);
  ASSERT_EQ(shapes.size(), 1u);
  // The fifth point repeats the first; the order left, top, right, bottom is the clockwise one.
  const float x[5] = {-1, 0, 1, 0, -1}, y[5] = {0, 1, 0, -1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(shapes[0].x[i], x[i], 1e-5) << i;
    EXPECT_NEAR(shapes[0].y[i], y[i], 1e-5) << i;
  }
}

TEST_F(Primitives, RotatedEllipseTurnsAboutItsCentre) {
  const int n = 12;
  const float a = pi / 6.0f;
  // The flags false, true ask for the fill without the outline, so a single list of n points is
  // kept, without a closing one.
  gs_rellipse(1, 1, 2, 1, a, false, true, n, status);
  ASSERT_EQ(shapes.size(), 1u);
  for (int i = 0; i < n; ++i) {
    const float t = pi - 2.0f * pi * static_cast<float>(i) / n;
    // The point on the unturned ellipse, relative to the centre; the two checks below turn it by a
    // and then add the centre. Point 0 is (-2, 0) here and ends at (1 - 1.732, 1 - 1) = (-0.732,
    // 0).
    const float ex = 2.0f * std::cos(t), ey = std::sin(t);
    EXPECT_NEAR(shapes[0].x[i], 1.0f + ex * std::cos(a) - ey * std::sin(a), 2e-4) << i;
    EXPECT_NEAR(shapes[0].y[i], 1.0f + ex * std::sin(a) + ey * std::cos(a), 2e-4) << i;
  }
}

TEST_F(Primitives, ArcRunsAnticlockwiseFromStartToEnd) {
  struct Case {
    const char* name;
    float start, end, from, sweep;
  };
  // An end that is not beyond the start calls for a full turn taken off the start. From 5.5 to 0.5
  // the arc runs from -0.783 to 0.5, a sweep of 1.283 through angle 0. Equal angles give a sweep
  // of 6.283, not an empty arc.
  const Case cases[] = {
      {"quarter", 0, pi / 2, 0, pi / 2},
      {"through angle 0", 5.5f, 0.5f, 5.5f - 6.283185f, 0.5f - (5.5f - 6.283185f)},
      {"equal angles: whole ellipse", 1.0f, 1.0f, 1.0f - 6.283185f, 6.283185f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shapes.clear();
    const int n = 20;
    gs_arcellipse(0, 0, 2, 1, c.start, c.end, true, false, n, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(shapes.size(), 1u);
    ASSERT_EQ(shapes[0].x.size(), std::size_t(n + 1));
    for (int i = 0; i <= n; ++i) {
      const float t = c.from + c.sweep * static_cast<float>(i) / n;
      EXPECT_NEAR(shapes[0].x[i], 2.0f * std::cos(t), 5e-4) << i;
      EXPECT_NEAR(shapes[0].y[i], std::sin(t), 5e-4) << i;
    }
  }
}

TEST_F(Primitives, PointCountsAndRadiiOutsideTheBuffers) {
  struct Case {
    const char* name;
    std::function<void(int&)> call;
    int expected;
    // Zero means that the call is refused and must draw nothing.
    std::size_t points;  // of the outline drawn when accepted
  };
  // An outline has one point more than its segments, so 199 gives 200 points and is the largest
  // count accepted. The status also tells which radius is negative: 140021 for x, 140022 for y.
  const Case cases[] = {
      {"arc of 199 segments", [](int& s) { gs_arcellipse(0, 0, 1, 1, 0, 1, true, false, 199, s); }, st_good_value, 200},
      {"arc of 200 segments", [](int& s) { gs_arcellipse(0, 0, 1, 1, 0, 1, true, false, 200, s); }, 140009, 0},
      {"arc of 1 segment", [](int& s) { gs_arcellipse(0, 0, 1, 1, 0, 1, true, false, 1, s); }, 140009, 0},
      {"ellipse of 199 points", [](int& s) { gs_ellipse(0, 0, 1, 1, true, false, 199, s); }, st_good_value, 200},
      {"ellipse of 200 points", [](int& s) { gs_ellipse(0, 0, 1, 1, true, false, 200, s); }, 140009, 0},
      {"ellipse of 2 points", [](int& s) { gs_ellipse(0, 0, 1, 1, true, true, 2, s); }, 140009, 0},
      {"turned ellipse of 0 points", [](int& s) { gs_rellipse(0, 0, 1, 1, 1, true, true, 0, s); }, 140009, 0},
      {"negative x radius", [](int& s) { gs_ellipse(0, 0, -1, 1, true, false, 10, s); }, 140021, 0},
      {"negative y radius", [](int& s) { gs_arcellipse(0, 0, 1, -1, 0, 1, true, false, 10, s); }, 140022, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shapes.clear();
    int s = st_good_value;
    c.call(s);
    EXPECT_EQ(s, c.expected);
    if (c.points == 0) {
      EXPECT_TRUE(shapes.empty());
    } else {
      ASSERT_EQ(shapes.size(), 1u);
      EXPECT_EQ(shapes[0].x.size(), c.points);
    }
  }
}

TEST_F(Primitives, ZeroRadiiGiveFlatFiguresWithoutNaN) {
  gs_ellipse(1, 2, 0, 3, true, true, 16, status);
  gs_arcellipse(1, 2, 0, 3, 0, pi, true, false, 16, status);
  // Flat along x before the turn; the right angle makes it a vertical line through x = 1.
  gs_rellipse(1, 2, 2, 0, pi / 2, true, false, 16, status);
  ASSERT_EQ(status, st_good_value);
  // Fill and outline of the ellipse, the arc, the turned ellipse.
  ASSERT_EQ(shapes.size(), 4u);
  // Covers the first three lists, whose x radius is zero. The turned ellipse has a zero y radius
  // and is checked on its own below.
  for (int k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < shapes[k].x.size(); ++i) {
      ASSERT_FALSE(std::isnan(shapes[k].x[i]) || std::isnan(shapes[k].y[i]));
      EXPECT_NEAR(shapes[k].x[i], 1.0f, 1e-6) << "a zero x radius keeps x at the centre";
      EXPECT_LE(std::fabs(shapes[k].y[i] - 2.0f), 3.0f + 1e-5);
    }
  // Turned by a right angle, the flat ellipse stands upright.
  for (std::size_t i = 0; i < shapes[3].x.size(); ++i) EXPECT_NEAR(shapes[3].x[i], 1.0f, 1e-5);
  // Point 8 of 16 lies halfway from 0 to pi, at pi / 2, where y = 2 + 3 = 5.
  EXPECT_NEAR(shapes[2].y[8], 5.0f, 1e-4) << "the arc reaches the top at a right angle";
  shapes.clear();
  // Zero in one radius still leaves a line to draw; zero in both leaves nothing, and this must not
  // count as an error.
  gs_ellipse(1, 2, 0, 0, true, true, 16, status);
  gs_arcellipse(1, 2, 0, 0, 0, 1, true, true, 16, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_TRUE(shapes.empty()) << "a point-sized figure draws nothing";
}

TEST_F(Primitives, ClosedShapesFillFirstThenOutline) {
  // The corners are given from high to low, and the outline keeps this direction instead of
  // sorting them.
  gs_rectangle(1, 1, 0, 0, true, true, status);
  gs_triangle(0, 0, 1, 0, 0, 1, true, false, status);
  // The kite is described by its centre and two half-diagonals: (1, 0) is mirrored to (-1, 0), and
  // (0, 2) to (0, -2). As a fill without an outline it has four points, the first not repeated.
  gs_kite(0, 0, 1, 0, 0, 2, false, true, status);
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_EQ(shapes[0].kind, "fillarea");
  EXPECT_EQ(shapes[0].x.size(), 4u);
  EXPECT_EQ(shapes[1].kind, "polyline");
  EXPECT_EQ(shapes[1].x, (std::vector<float>{1, 0, 0, 1, 1}));
  EXPECT_EQ(shapes[1].y, (std::vector<float>{1, 1, 0, 0, 1}));
  EXPECT_EQ(shapes[2].x, (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(shapes[3].x, (std::vector<float>{1, 0, -1, 0}));
  EXPECT_EQ(shapes[3].y, (std::vector<float>{0, 2, 0, -2}));
}

TEST_F(Primitives, ArrowHeadKeepsItsPageSize) {
  // The same arrow under two data windows: its head corners lie 0.01 back
  // along the shaft and 0.005 either side of it, in page units.
  for (float scale : {1.0f, 100.0f}) {
    SCOPED_TRACE(scale);
    shapes.clear();
    // The viewport is half the page in both directions, so the tip at 0.8 of the window lands at
    // 0.8 x 0.5 = 0.4 under either scale. Only a head measured in page units passes both rounds.
    dg_datawindow(0, 0, scale, scale, status);
    dg_viewport(0, 0, 0.5f, 0.5f, status);
    gs_arrow(0.8f * scale, 0.5f * scale, 0.2f * scale, 0.5f * scale, 0, 1.0f, 1.0f, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].x.size(), 2u) << "the shaft first";
    const Shape& head = shapes[1];
    // The open head is one line from corner to tip to corner, so index 1 is the tip and 0 and 2
    // are the corners.
    ASSERT_EQ(head.x.size(), 3u);
    const float tip_x = dg_wc2pc(true, head.x[1], status), tip_y = dg_wc2pc(false, head.y[1], status);
    EXPECT_NEAR(tip_x, 0.4f, 1e-5);
    for (int corner : {0, 2}) {
      EXPECT_NEAR(tip_x - dg_wc2pc(true, head.x[corner], status), 0.01f, 1e-5);
      EXPECT_NEAR(std::fabs(tip_y - dg_wc2pc(false, head.y[corner], status)), 0.005f, 1e-5);
    }
  }
  shapes.clear();
  gs_arrow(0.8f, 0.5f, 0.2f, 0.5f, 1, 2.0f, 1.0f, status);
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[1].kind, "fillarea");
  EXPECT_EQ(shapes[2].x.size(), 4u) << "the filled head is outlined and closed";
}

TEST_F(Primitives, ArrowWithoutDirectionDrawsOnlyItsShaft) {
  // Head and tail coincide, so there is no direction to lay a head along; dividing by the length
  // would bring in NaN.
  gs_arrow(0.3f, 0.3f, 0.3f, 0.3f, 1, 1.0f, 1.0f, status);
  EXPECT_EQ(status, st_good_value);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].kind, "polyline");
  for (float v : shapes[0].x) EXPECT_FALSE(std::isnan(v));
  shapes.clear();
  // Head styles end at 1. Style 2 is refused before the shaft is drawn, as the empty list below
  // shows.
  gs_arrow(0, 0, 1, 1, 2, 1, 1, status);
  EXPECT_EQ(status, 140017);
  EXPECT_EQ(recorded_position(), "Subroutine GS_ARROW V0.1");
  EXPECT_TRUE(shapes.empty());
}

TEST_F(Primitives, MarkIsAPlusUnderACross) {
  // Another type is set beforehand, so that type 2, the first one of the mark, is a real change of
  // state.
  dg_markertype(1, status);
  device_log.clear();
  gs_mark(0.5f, 0.25f, 2.0f, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].x, std::vector<float>{0.5f});
  const std::vector<std::string> c = calls();
  const std::vector<std::string> expected = {"markertype 2", "markercolour 101", "markertype 5",
                                             "markercolour 102"};
  auto at = c.begin();
  for (const std::string& e : expected) {
    // Each search begins where the last one ended, which enforces the order: type and colour of
    // the plus first, those of the cross after it.
    at = std::find(at, c.end(), e);
    EXPECT_NE(at, c.end()) << e;
  }
}

TEST_F(Primitives, TextBoxFitsItsLines) {
  dg_unitytransform(true, status);
  gs_doc_control.test_width = 0.05f;
  // The three trailing blanks must not count towards the width. With 18 characters the width
  // allows 1.7 x 0.5 / 20 = 0.0425, less than the 0.2133 allowed by the line spacing; counting the
  // blanks would give about 0.037.
  const std::vector<std::string> lines = {std::string(18, 'W') + "   ", "short"};
  gs_text(2, 2, lines, 0.1f, 0.1f, 0.6f, 0.9f, status);
  ASSERT_EQ(status, st_good_value);
  // Spacing 0.8 / 3; height min(0.8 x spacing, 1.7 x 0.5 / (18 + 2)).
  const float height = std::min(0.8f * 0.8f / 3.0f, 1.7f * 0.5f / 20.0f);
  const std::vector<std::string> c = calls();
  bool found = false;
  for (const std::string& call : c)
    if (call.rfind("textheight ", 0) == 0) {
      found = true;
      EXPECT_NEAR(std::stof(call.substr(11)), height, 1e-5);
    }
  EXPECT_TRUE(found);
  int texts = 0;
  // The blank after "text" is needed: without it "textheight" and the other text settings would be
  // counted as well.
  for (const std::string& call : c) texts += call.rfind("text ", 0) == 0;
  EXPECT_EQ(texts, 2);

  device_log.clear();
  // No lines in a box with room for two is a valid request: nothing is written and the status
  // stays good.
  gs_text(2, 0, lines, 0.1f, 0.1f, 0.6f, 0.9f, status);
  texts = 0;
  for (const std::string& call : calls()) texts += call.rfind("text ", 0) == 0;
  EXPECT_EQ(texts, 0);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(Primitives, TextBoxRefusals) {
  const std::vector<std::string> lines(3, "line");
  struct Case {
    const char* name;
    int max_lines, n;
    float x1, y1, x2, y2;
    int expected;
  };
  // The count of lines may lie between 0 and max_lines, and max_lines itself must be above zero,
  // which is why 0 of 0 is refused with a code of its own. A box whose second corner lies below
  // the first in x or y is refused too, not turned round.
  const Case cases[] = {
      {"no room for lines", 0, 0, 0, 0, 1, 1, 140001},
      {"more lines than room", 2, 3, 0, 0, 1, 1, 140005},
      {"negative lines", 2, -1, 0, 0, 1, 1, 140005},
      {"x decreasing", 3, 1, 1, 0, 0, 1, 140013},
      {"y decreasing", 3, 1, 0, 1, 1, 0, 140014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_log.clear();
    int s = st_good_value;
    gs_text(c.max_lines, c.n, lines, c.x1, c.y1, c.x2, c.y2, s);
    EXPECT_EQ(s, c.expected);
    EXPECT_TRUE(calls().empty());
  }
}

}  // namespace
