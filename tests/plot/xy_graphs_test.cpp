// x/y graphs: their automatic range, logarithmic data, the frame they
// leave, the key, and the curve elements (markers, splines, error boxes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/annotations.h"
#include "plot/curve_styles.h"
#include "plot/curves.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "tests/plot/drawing_fixture.h"
#include "tests/support/capture.h"

namespace {

// Draws x/y graphs, markers, error boxes and splines and checks them by what the drawing fixture
// keeps: lines, texts and a log of device calls. The range asked for and the range drawn are read
// separately, since a graph may widen or take logarithms of the first for drawing and must leave
// the setting alone. Kept lines add up from call to call, so tests that count them clear them
// between drawings. The status is shared as well, and a test that provokes an error sets it back
// to good before the next call.
struct Range {
  float x1, y1, x2, y2;
};

class Graphs : public Drawing {
 protected:
  // The range as the settings hold it; after an automatic graph this is the range the graph worked
  // out.
  Range wanted() {
    Range r{};
    gs_inq_ddr(r.x1, r.y1, r.x2, r.y2, status);
    return r;
  }
  // The range the axes were really drawn with, in logarithms where the data are logarithmic.
  Range drawn() {
    Range r{};
    gs_inq_dddr(r.x1, r.y1, r.x2, r.y2, status);
    return r;
  }
  // Points 0, 1, .. n - 1 with y from the function.
  template <typename F>
  static void curve(int n, std::vector<float>& x, std::vector<float>& y, F f) {
    // Cleared first, so that vectors used before do not keep their old points in front of the new
    // ones.
    x.clear();
    y.clear();
    for (int i = 0; i < n; ++i) {
      x.push_back(static_cast<float>(i));
      y.push_back(f(static_cast<float>(i)));
    }
  }
};

void expect_range(const Range& r, float x1, float y1, float x2, float y2) {
  EXPECT_NEAR(r.x1, x1, 1e-4);
  EXPECT_NEAR(r.y1, y1, 1e-4);
  EXPECT_NEAR(r.x2, x2, 1e-4);
  EXPECT_NEAR(r.y2, y2, 1e-4);
}

TEST_F(Graphs, AutomaticRangeHasAFivePercentMargin) {
  std::vector<float> x, y;
  curve(11, x, y, [](float v) { return v; });
  gs_xysgraph(11, 1, 11, x.data(), y.data(), "Line", "X", "Y", status);
  ASSERT_EQ(status, st_good_value);
  // The data run from 0 to 10 both ways, and 5% of 10 is 0.5 on each side.
  expect_range(wanted(), -0.5f, -0.5f, 10.5f, 10.5f);
  expect_range(drawn(), -0.5f, -0.5f, 10.5f, 10.5f);
}

TEST_F(Graphs, ErrorBoxesWidenTheRange) {
  std::vector<float> x, y;
  curve(11, x, y, [](float v) { return v; });
  const std::vector<float> zero(11, 0.0f), one(11, 1.0f);
  const int str[1] = {1}, end[1] = {11};
  // Only the y errors count. With errors of 1 the y data reach from -1 to 11, an extent of 12, and
  // 5% of that is 0.6: hence -1.6 to 11.6. The x range stays as it is without errors.
  gs_set_errorbars(false, true, status);
  gs_xyegraph(11, 1, 1, str, end, x.data(), y.data(), zero.data(), zero.data(), one.data(),
              one.data(), "", "", "", status);
  ASSERT_EQ(status, st_good_value);
  expect_range(wanted(), -0.5f, -1.6f, 10.5f, 11.6f);
}

TEST_F(Graphs, RangesOfNoExtent) {
  std::vector<float> x, y;
  curve(5, x, y, [](float) { return 3.0f; });
  gs_xysgraph(5, 1, 5, x.data(), y.data(), "", "", "", status);
  ASSERT_EQ(status, st_good_value);
  const Range r = wanted();
  // Every y is 3, so 5% of the extent would be nothing; the range is opened by 0.01 to each side
  // instead.
  EXPECT_NEAR(r.y1, 2.99f, 1e-5);
  EXPECT_NEAR(r.y2, 3.01f, 1e-5);

  // A user x range of one value beside an automatic y.
  gs_set_autoddr(false, true, false, true, status);
  // The x data run from 0 to 4, all below the user's minimum of 5, which is what the warning
  // reports. The upper limit stays at 5 and the lower one is moved down by 1000, to -995.
  gs_set_ddr(5.0f, 0.0f, 5.0f, 1.0f, status);
  const std::string out =
      capture_stdout([&] { gs_xysgraph(5, 1, 5, x.data(), y.data(), "", "", "", status); });
  ASSERT_EQ(status, st_good_value);
  EXPECT_NE(out.find("WARNING: The maximum data value is less than the user input minimum\n"
                     "         X-value"),
            std::string::npos)
      << out;
  EXPECT_NEAR(wanted().x1, -995.0f, 1e-3);
  EXPECT_NEAR(wanted().x2, 5.0f, 1e-5);

  // No side automatic: the window is widened for drawing, the setting kept.
  gs_set_autoddr(false, false, false, false, status);
  // Both directions have no extent here. An axis of no length cannot be scaled, so the drawn range
  // must differ from the one set, while an inquiry still gives back what the user asked for.
  gs_set_ddr(5.0f, 2.0f, 5.0f, 2.0f, status);
  gs_xysgraph(5, 1, 5, x.data(), y.data(), "", "", "", status);
  EXPECT_EQ(status, st_good_value);
  expect_range(wanted(), 5.0f, 2.0f, 5.0f, 2.0f);
  EXPECT_LT(drawn().x1, drawn().x2);
  EXPECT_LT(drawn().y1, drawn().y2);
}

TEST_F(Graphs, LogarithmicDataDrawInDecadesAndKeepTheWantedRange) {
  std::vector<float> x, y;
  // The y values are 0, 10 and 100. Zero has no logarithm, which makes the first point the
  // interesting one.
  curve(3, x, y, [](float v) { return v == 0.0f ? 0.0f : std::pow(10.0f, v); });
  gs_set_dataloglin(true, false, status);
  gs_set_axesloglin(true, false, status);
  gs_set_autoddr(true, false, true, false, status);
  gs_set_ddr(0.0f, 0.0f, 1.0f, 100.0f, status);
  gs_xysgraph(3, 1, 3, x.data(), y.data(), "", "", "", status);
  ASSERT_EQ(status, st_good_value);
  const Range d = drawn();
  // Drawn limits are exponents: the 0 is replaced by 1e-30, giving -30, and 100 gives 2. The
  // wanted range below stays in data values, 0 to 100.
  EXPECT_NEAR(d.y1, -30.0f, 1e-4);
  EXPECT_NEAR(d.y2, 2.0f, 1e-4);
  const Range w = wanted();
  EXPECT_NEAR(w.y1, 0.0f, 1e-6);
  EXPECT_NEAR(w.y2, 100.0f, 1e-3);
  // The point of value 0 lies at log10(1e-30).
  bool at_floor = false;
  // Only a line of three points can be the curve; two-point lines such as ticks are passed over.
  // The sum y + 30 is near zero when the first point lies at -30.
  for (const KeptLine& l : kept_lines)
    if (l.x.size() == 3) at_floor = at_floor || std::fabs(l.y[0] + 30.0f) < 1e-4f;
  EXPECT_TRUE(at_floor);
}

TEST_F(Graphs, AFailedGraphLeavesTheSettingsAsTheyWere) {
  std::vector<float> x, y;
  curve(3, x, y, [](float v) { return 1.0f + v; });
  gs_set_dataloglin(true, false, status);
  gs_set_autoddr(true, false, true, false, status);
  gs_set_ddr(0.0f, 1.0f, 1.0f, 100.0f, status);
  gs_set_axesstyle(1, 0, status);
  gs_set_errorbars(true, true, status);
  // Makes line drawing fail, so the graph breaks off after it has begun to change settings for its
  // own use. Each of them must be put back on this path too.
  fail_lines = true;
  gs_xysgraph(3, 1, 3, x.data(), y.data(), "", "", "", status);
  EXPECT_NE(status, st_good_value);
  // The inquiries get a status of their own, because the shared one now holds the error.
  int s = st_good_value;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_ddr(x1, y1, x2, y2, s);
  EXPECT_NEAR(y1, 1.0f, 1e-6) << "the wanted range, not its logarithms";
  EXPECT_NEAR(y2, 100.0f, 1e-4);
  int x_style = -1, y_style = -1;
  gs_inq_axesstyle(x_style, y_style, s);
  EXPECT_EQ(x_style, 1);
  EXPECT_EQ(y_style, 0);
  bool x_errors = false, y_errors = false;
  gs_inq_errorbars(x_errors, y_errors, s);
  EXPECT_TRUE(x_errors);
  EXPECT_TRUE(y_errors);
  // Started at the opposite of what is expected below, so an inquiry that returned without writing
  // them would fail the test.
  bool xi = true, xo = false, yi = true, yo = false;
  gs_inq_framestyle(xi, xo, yi, yo, s);
  EXPECT_FALSE(xi);
  EXPECT_TRUE(xo);
}

TEST_F(Graphs, CountChecks) {
  // Room for one curve of 40 points, though the calls declare four. The count of 5 has to be
  // refused before any data are read, since the second curve would already start past the end of
  // the vectors.
  std::vector<float> x(40), y(40);
  const int str[5] = {1, 1, 1, 1, 1}, end[5] = {4, 4, 4, 4, 4};
  gs_xygraph(40, 4, 5, str, end, x.data(), y.data(), "", "", "", status);
  EXPECT_EQ(status, 140014);
  status = st_good_value;
  gs_xyegraph(40, 4, 5, str, end, x.data(), y.data(), x.data(), x.data(), x.data(), x.data(), "",
              "", "", status);
  EXPECT_EQ(status, 140006);
  status = st_good_value;
  // One past the 40 points a curve may have; the first and last point are counted from 1.
  const int bad_end[1] = {41};
  gs_xygraph(40, 1, 1, str, bad_end, x.data(), y.data(), "", "", "", status);
  EXPECT_EQ(status, 140005);
}

TEST_F(Graphs, AGraphOfNoCurvesDrawsItsFrame) {
  // With no curves there are no data to take a range from, so one is given. The arrays of one
  // element only stand in for arguments that have to be passed.
  gs_set_ddr(0.0f, 0.0f, 1.0f, 1.0f, status);
  const int none[1] = {1};
  const float nothing[1] = {0.0f};
  gs_xygraph(1, 1, 0, none, none, nothing, nothing, "Empty", "", "", status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_FALSE(kept_lines.empty()) << "axes";
  EXPECT_FALSE(kept_texts.empty()) << "numbers and title";
}

TEST_F(Graphs, FortyOneCurvesWithAKey) {
  // One curve more than the 40 key rows expected below, so the last one has no style of its own to
  // list and must still not cause an error.
  constexpr int n = 41, points = 5;
  std::vector<float> x(n * points), y(n * points);
  std::vector<int> str(n, 1), end(n, points);
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < points; ++i) {
      x[static_cast<std::size_t>(c * points + i)] = static_cast<float>(i);
      y[static_cast<std::size_t>(c * points + i)] = static_cast<float>(c + i);
    }
  gs_set_key(true, 0.1f, 0.05f, 0.6071067f, 0.2928933f, true, status);
  gs_xygraph(points, n, n, str.data(), end.data(), x.data(), y.data(), "", "", "", status);
  EXPECT_EQ(status, st_good_value);
  int labels = 0;
  // rfind with position 0 matches only at the start of the text, and the comparison adds 1 for
  // each label found.
  for (const std::string& t : texts()) labels += t.rfind("Curve ", 0) == 0;
  EXPECT_EQ(labels, 40) << "one key row per curve style";
}

TEST_F(Graphs, OneRowOfAnImageIsAGraphWithItsFrame) {
  std::vector<float> data(10 * 4, 1.0f), x_axis, y_axis;
  for (int i = 0; i < 10; ++i) x_axis.push_back(static_cast<float>(i) + 0.5f);
  for (int i = 0; i < 4; ++i) y_axis.push_back(static_cast<float>(i) + 0.5f);
  // Row 3 counted from 1 starts at index 2 * 10 = 20. It holds the squares 0 to 81, the other rows
  // a constant 1, so the graph has a shape only if the right row is taken.
  for (int i = 0; i < 10; ++i) data[static_cast<std::size_t>(20 + i)] = static_cast<float>(i * i);
  // A plain array, because std::vector<bool> packs its bits and cannot give a bool pointer. The
  // empty parentheses set all 40 to false; indices 22 and 25 are then columns 3 and 6 of the row
  // drawn.
  std::unique_ptr<bool[]> mask(new bool[40]());
  mask[22] = mask[25] = true;
  gs_mplot(true, 10, 4, data.data(), mask.get(), x_axis.data(), y_axis.data(), 1, 3, 10, 3, "Row",
           "Columns", "Rows", "Intensity", status);
  ASSERT_EQ(status, st_good_value);
  // Numbers on the bottom and left only; the ticks point into the frame.
  const Range d = drawn();
  int bottom_numbers = 0, top_numbers = 0;
  // Texts below the frame are the numbers and label of the x axis. The title is the one text
  // allowed above it.
  for (const KeptText& t : kept_texts) {
    bottom_numbers += t.y < d.y1;
    top_numbers += t.y > d.y2 && t.text != "Row";
  }
  EXPECT_GT(bottom_numbers, 3);
  EXPECT_EQ(top_numbers, 0);
  int inward = 0;
  // A tick is a vertical line of two points that starts on the bottom edge and ends less than
  // halfway up. The limit of half the height keeps the sides of the frame from being counted.
  for (const KeptLine& l : kept_lines)
    if (l.x.size() == 2 && l.x[0] == l.x[1] && std::min(l.y[0], l.y[1]) == d.y1 &&
        std::max(l.y[0], l.y[1]) < d.y1 + 0.5f * (d.y2 - d.y1))
      ++inward;
  EXPECT_GT(inward, 5);
  // Masked points marked in the mask colour; curve 1 keeps its own.
  bool red = false;
  for (const std::string& call : device_log) red = red || call == "10 linecolour 103";
  EXPECT_TRUE(red);
  int type = 0, colour = 0;
  float size = 0;
  gs_inq_curvemarkers(1, type, colour, size, status);
  EXPECT_EQ(colour, 1);
  bool x_inside = true, x_outside = false, y_inside = true, y_outside = false;
  gs_inq_framestyle(x_inside, x_outside, y_inside, y_outside, status);
  EXPECT_FALSE(x_inside) << "graphs leave outward ticks";
  EXPECT_TRUE(x_outside);
}

TEST_F(Graphs, OnePointWithItsLineOnIsOneMarker) {
  // The line is on, but a single point has no segment to draw. The curve falls back to its marker,
  // a cross made of two lines, so that the point does not vanish.
  gs_set_curvestyle(1, true, false, false, status);
  frame(0, 0, 1, 1);
  const float x[1] = {0.5f}, y[1] = {0.5f};
  gs_xycurve(1, 1, 1, x, y, x, x, x, x, 1, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(kept_lines.size(), 2u) << "curve 1's diagonal cross";
}

TEST_F(Graphs, MarkerSizesAreInPageUnits) {
  gs_set_gpp(0.1f, 0.3f, 0.6f, 0.8f, status);
  frame(0, 0, 10, 10);  // 10 data units over 0.5 page units
  gs_set_curvemarkers(1, 5, 1, 2.0f, status);
  const float x[1] = {5.0f}, y[1] = {5.0f};
  gs_markers(1, 1, 1, x, y, 1, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(kept_lines.size(), 2u) << "a plus";
  // One page unit is 10 / 0.5 = 20 data units. The marker of size 2 reaches 0.2 data units from
  // its centre, or 0.01 page units, and so spans 4.8 to 5.2.
  EXPECT_NEAR(kept_lines[0].x[0], 4.8f, 1e-5);
  EXPECT_NEAR(kept_lines[0].x[1], 5.2f, 1e-5);

  struct Case {
    float size;
    std::size_t points;
  };
  // This marker is one line whose number of points grows with its size, from 12 for a small one to
  // 199 for a large one. One more point is accepted.
  for (const Case c : {Case{0.5f, 12}, Case{30.0f, 199}}) {
    clear_kept();
    gs_set_curvemarkers(1, 4, 1, c.size, status);
    gs_markers(1, 1, 1, x, y, 1, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(kept_lines.size(), 1u);
    EXPECT_GE(kept_lines[0].x.size(), c.points);
    EXPECT_LE(kept_lines[0].x.size(), c.points + 1);
  }
}

// Plus markers of half-size 0.2 data units: one within a quarter of that
// (0.05) of the last one drawn is left out, so a dense curve is not thousands
// of overlapping markers; markers further apart are all drawn.
TEST_F(Graphs, MarkersOverlappingTheLastOneDrawnAreLeftOut) {
  gs_set_gpp(0.1f, 0.3f, 0.6f, 0.8f, status);
  frame(0, 0, 10, 10);
  gs_set_curvemarkers(1, 5, 1, 2.0f, status);
  struct Case {
    const char* name;
    float dx, dy;
    std::size_t markers;
  };
  // At steps of 0.011 the fourth point is 0.044 from the last marker and is left out, the fifth at
  // 0.055 is drawn: points 0, 5, .. 100 make 21. The last case shows that closeness in x alone
  // does not drop a marker.
  const Case cases[] = {
      {"steps of 0.011 in x", 0.011f, 0, 21},  // every fifth point
      {"steps of 0.06 in x", 0.06f, 0, 101},
      {"steps of 0.011 in y", 0, 0.011f, 21},
      {"close in x, apart in y", 0.011f, 0.06f, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_kept();
    std::vector<float> x(101), y(101);
    for (int i = 0; i < 101; ++i) {
      x[static_cast<std::size_t>(i)] = 2.0f + c.dx * static_cast<float>(i);
      y[static_cast<std::size_t>(i)] = 2.0f + c.dy * static_cast<float>(i);
    }
    gs_markers(101, 1, 101, x.data(), y.data(), 1, status);
    ASSERT_EQ(status, st_good_value);
    // A plus is two lines, so the lines kept are twice the markers.
    EXPECT_EQ(kept_lines.size(), 2 * c.markers);
  }
}

TEST_F(Graphs, ErrorBoxes) {
  frame(0, 0, 10, 10);
  const float x[2] = {2, 4}, y[2] = {3, 5}, e[2] = {0.5f, 0.5f};
  struct Case {
    const char* name;
    bool x_errors, y_errors;
    int box;
    std::size_t lines, points_each;
  };
  // For two points: a kite or rectangle is one closed line each, four corners and the first again,
  // so 5 points. A cross hair is two separate lines each. With the y errors off a kite would be
  // flat, and one horizontal line is drawn instead.
  const Case cases[] = {
      {"kite", true, true, 1, 2, 5},
      {"rectangle", true, true, 2, 2, 5},
      {"cross hair", true, true, 0, 4, 2},
      {"kite with y off: horizontal lines", true, false, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_kept();
    gs_xyerrorbars(2, 1, 2, x, y, e, e, e, e, c.x_errors, c.y_errors, c.box, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(kept_lines.size(), c.lines);
    for (const KeptLine& l : kept_lines) {
      EXPECT_EQ(l.x.size(), c.points_each);
      if (!c.y_errors) {
        EXPECT_EQ(l.y[0], l.y[1]);
      }
    }
  }
}

// The largest distance of the drawn points from the chord of two points.
float off_chord(const std::vector<KeptLine>& lines, float x1, float y1, float x2, float y2) {
  float worst = 0;
  // The cross product of the chord with the vector to a point, divided by the chord's length, is
  // the distance from the chord. For (1, 2) to (3, 5) the point (2, 4) gives |1 * 3 - 2 * 2| /
  // 3.61 = 0.28. The two ends must differ, or the length is zero.
  const float dx = x2 - x1, dy = y2 - y1, length = std::hypot(dx, dy);
  for (const KeptLine& l : lines)
    for (std::size_t i = 0; i < l.x.size(); ++i)
      worst = std::max(worst, std::fabs((l.x[i] - x1) * dy - (l.y[i] - y1) * dx) / length);
  return worst;
}

TEST_F(Graphs, SplineLines) {
  frame(-1, -1, 11, 11);
  const float x2[2] = {1, 3}, y2[2] = {2, 5};
  gs_csline(2, x2, y2, 1, 2, false, 20, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_LT(off_chord(kept_lines, 1, 2, 3, 5), 1e-4f) << "two points: a straight line";
  clear_kept();
  gs_pmline(2, x2, y2, 1, 2, false, 20, status);
  EXPECT_LT(off_chord(kept_lines, 1, 2, 3, 5), 1e-4f);

  // Through a maximum the monotonic line does not overshoot.
  clear_kept();
  const float x3[3] = {0, 1, 2}, y3[3] = {0, 1, 0};
  gs_pmline(3, x3, y3, 1, 3, false, 20, status);
  ASSERT_EQ(status, st_good_value);
  // One kept line for each pair of neighbouring points, so three points give two.
  ASSERT_EQ(kept_lines.size(), 2u);
  float highest = -1;
  for (const KeptLine& l : kept_lines)
    for (float v : l.y) highest = std::max(highest, v);
  EXPECT_NEAR(highest, 1.0f, 1e-5);
  // Each segment passes through its points, far from the origin too.
  clear_kept();
  // At 10000 neighbouring floats are about 0.001 apart, and a cubic in x itself would have terms
  // near 1e12 that swamp y values of 3 to 4. The ends must still be met within 1e-4.
  const float xf[3] = {10000.0f, 10001.0f, 10002.0f}, yf[3] = {3, 4, 3.5f};
  frame(9999, 0, 10003, 10);
  gs_csline(3, xf, yf, 1, 3, false, 20, status);
  ASSERT_EQ(kept_lines.size(), 2u);
  EXPECT_NEAR(kept_lines[0].y.front(), 3.0f, 1e-4);
  EXPECT_NEAR(kept_lines[0].y.back(), 4.0f, 1e-4);
  EXPECT_NEAR(kept_lines[1].y.back(), 3.5f, 1e-4);
}

TEST_F(Graphs, RepeatedPointsDoNotStopALine) {
  frame(-1, -1, 5, 5);
  // Points 2 and 3 coincide. Their distance of zero would be a divisor in a slope, so the pair has
  // to be skipped: four distinct points remain, with three segments.
  const float x[5] = {0, 1, 1, 2, 3}, y[5] = {0, 1, 1, 0, 2};
  for (auto line : {gs_csline, gs_pmline}) {
    clear_kept();
    line(5, x, y, 1, 5, false, 20, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(kept_lines.size(), 3u) << "one segment per distinct pair";
  }
  // The same points once more through a whole graph, where an error from the curve would show in
  // the graph's status.
  gs_set_curveline(1, 1, 1, 1.0f, false, 1, status);
  gs_set_ddr(0, 0, 1, 1, status);
  gs_xysgraph(5, 1, 5, x, y, "", "", "", status);
  EXPECT_EQ(status, st_good_value);
}

TEST_F(Graphs, SplineSegmentChecks) {
  frame(-1, -1, 5, 5);
  // Each end is given as x, y and slope, followed by the number of samples; 101 samples are
  // refused.
  gs_spline(0, 0, 1, 1, 1, 1, 101, status);
  EXPECT_EQ(status, 140009);
  status = st_good_value;
  // Both ends are the same point, so there is no chord to build the cubic on.
  gs_spline(1, 1, 0, 1, 1, 0, 20, status);
  EXPECT_EQ(status, 140013);
  status = st_good_value;
  // A vertical chord: x a cubic in y, ending where it should.
  clear_kept();
  // The slopes dy/dx of 0.5 and -0.00005 become dx/dy of 2 and -20000 when x is taken as a
  // function of y. The huge end slope swings x far out and back, which magnifies rounding; the
  // final x is therefore allowed 0.01 and the final y only 0.00001.
  gs_spline(2, 0, 0.5f, 2, 3, -0.00005f, 20, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(kept_lines.size(), 1u);
  EXPECT_NEAR(kept_lines[0].x.front(), 2.0f, 1e-4);
  EXPECT_NEAR(kept_lines[0].x.back(), 2.0f, 1e-2);
  EXPECT_NEAR(kept_lines[0].y.back(), 3.0f, 1e-5);
  // dx/dy = 2 at the start: the second sample lies to the right.
  EXPECT_GT(kept_lines[0].x[1], 2.0f);
}

}  // namespace
