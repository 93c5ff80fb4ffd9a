// The plotting state groups: their defaults, the setters' refusals (which
// store nothing), and the multi-setters that write across groups.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "plot/annotations.h"
#include "plot/colours.h"
#include "plot/curve_styles.h"
#include "plot/plot_settings.h"
#include "services/status.h"

namespace {

using Values = std::vector<double>;

// Gives a status to start from: st_def_system runs on a good value and whatever it leaves is
// returned. The tests call this again after each expected refusal, because a setter entered with a
// bad status does nothing and would hide the next result.
int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// Every field of the groups, read through the inquiries; logicals as 0 or 1.
struct Group {
  // Shown through SCOPED_TRACE when a value differs, so a failure names the group and not only its
  // position in the list.
  const char* name;
  // Takes no argument, so a reader for a numbered curve, label or arrow has its number fixed
  // inside the lambda that is stored here.
  std::function<Values()> read;
};

// Makes a captureless lambda around an inquiry that returns four values of one type T, float or
// bool. The four start at zero and the status is dropped, so the result is defined even if the
// inquiry writes nothing.
#define READ4(CALL, T)                   \
  [] {                                   \
    T a{}, b{}, c{}, d{};                \
    int s = st_good_value;               \
    CALL(a, b, c, d, s);                 \
    return Values{double(a), double(b), double(c), double(d)}; \
  }

// Shared by the title and the two axis labels, whose inquiries have the same signature and are
// passed in as function pointers. Tests pick fields by position: 1 is the font and 2 the colour.
Values text_style(void (*inq)(bool&, int&, int&, float&, float&, float&, int&)) {
  bool draw = false;
  int font = 0, colour = 0, s = st_good_value;
  float h = 0, w = 0, sp = 0;
  inq(draw, font, colour, h, w, sp, s);
  // The casts are needed because a braced list refuses the narrowing from bool or int to double.
  // The floats widen to double exactly and go in as they are.
  return {double(draw), double(font), double(colour), h, w, sp};
}

// Serves both the horizontal and the vertical axes. Position 1 of the result is the line width and
// 2 the colour, which the publication and one-colour tests rely on.
Values axes_style(void (*inq)(int&, float&, int&, float&, float&, int&, int&)) {
  int type = 0, colour = 0, n = 0, s = st_good_value;
  float w = 0, large = 0, small = 0;
  inq(type, w, colour, large, small, n, s);
  return {double(type), w, double(colour), large, small, double(n)};
}

// Reads the style of the numbers along an axis, ten values for x or y alike. The colour is at
// position 2, as in text_style, and the field width and fraction digits follow the spacing at 6
// and 7.
Values axis_enum(void (*inq)(bool&, int&, int&, float&, float&, float&, int&, int&, bool&, bool&,
                             int&)) {
  bool draw = false, shorten = false, constant = false;
  int font = 0, colour = 0, field = 0, fraction = 0, s = st_good_value;
  float h = 0, w = 0, sp = 0;
  inq(draw, font, colour, h, w, sp, field, fraction, shorten, constant, s);
  return {double(draw), double(font), double(colour), h, w, sp, double(field), double(fraction),
          double(shorten), double(constant)};
}

// Used for the coarse and fine grids in both directions. The result is line type, width, colour,
// so the colour is again at position 2.
Values grid_line(void (*inq)(int&, float&, int&, int&)) {
  int type = 0, colour = 0, s = st_good_value;
  float w = 0;
  inq(type, w, colour, s);
  return {double(type), w, double(colour)};
}

// Puts the automatic flag first, then the first tick, the interval and the count; the untouched
// state reads 1, 0, 1, 10.
Values ticks(void (*inq)(bool&, float&, float&, int&, int&)) {
  bool automatic = false;
  float first = 0, interval = 0;
  int n = 0, s = st_good_value;
  inq(automatic, first, interval, n, s);
  return {double(automatic), first, interval, double(n)};
}

// Joins five inquiries about curve n into one row of 18 values, so a setter that disturbs another
// part of the same curve is noticed. Tests index this row: colours are at 4 (marker), 8 (marker
// fill), 10 (line) and 16 (error box), widths at 6, 11 and 17. Inserting a field means renumbering
// those indices and the expected rows.
Values curve(int n) {
  bool line = false, markers = false, errors = false, fill = false, closed = false;
  int type = 0, colour = 0, fill_colour = 0, line_type = 0, line_colour = 0, interpolation = 0;
  int box = 0, box_line = 0, box_colour = 0, s = st_good_value;
  float size = 0, marker_width = 0, line_width = 0, box_width = 0;
  // One status runs through all five inquiries and is then dropped; callers judge the values
  // alone.
  gs_inq_curvestyle(n, line, markers, errors, s);
  gs_inq_curvemarkers(n, type, colour, size, s);
  gs_inq_curvesoftmarkers(n, marker_width, fill, fill_colour, s);
  gs_inq_curveline(n, line_type, line_colour, line_width, closed, interpolation, s);
  gs_inq_curveerrors(n, box, box_line, box_colour, box_width, s);
  return {double(line), double(markers), double(errors), double(type), double(colour), size,
          marker_width, double(fill), double(fill_colour), double(line_type),
          double(line_colour), line_width, double(closed), double(interpolation), double(box),
          double(box_line), double(box_colour), box_width};
}

// The two corners keep the order of the inquiry, x1, y1, x2, y2, between the output flag and the
// frame flag.
Values key() {
  bool output = false, frame = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int s = st_good_value;
  gs_inq_key(output, x1, y1, x2, y2, frame, s);
  return {double(output), x1, y1, x2, y2, double(frame)};
}

// Font is at 0, text colour at 1, frame width at 6 and frame colour at 7; the publication and
// one-colour tests read these positions.
Values key_style() {
  int font = 0, colour = 0, type = 0, frame_colour = 0, s = st_good_value;
  float h = 0, w = 0, sp = 0, fw = 0;
  gs_inq_keystyle(font, colour, h, w, sp, type, fw, frame_colour, s);
  return {double(font), double(colour), h, w, sp, double(type), fw, double(frame_colour)};
}

// Output flag and position come before the font here, so the colour is at 4 and not at 2 as in
// text_style.
Values atext_style() {
  bool output = false;
  float x = 0, y = 0, h = 0, w = 0, sp = 0, ls = 0;
  int font = 0, colour = 0, s = st_good_value;
  gs_inq_atextstyle(output, x, y, font, colour, h, w, sp, ls, s);
  return {double(output), x, y, double(font), double(colour), h, w, sp, ls};
}

// Values holds only numbers, so the text is represented by its length. An unset label gives 256,
// since the inquiry returns the text padded with blanks; the characters themselves are checked in
// AcceptedValuesComeBack.
Values label(int k) {
  bool data = false;
  float x = 0, y = 0;
  std::string text;
  int n = 0, s = st_good_value;
  gs_inq_alabel(k, data, x, y, text, n, s);
  return {double(data), x, y, double(n), double(text.size())};
}

// Font first and colour second, with no draw flag in front, so the positions are one lower than in
// text_style.
Values label_style(int k) {
  int font = 0, colour = 0, s = st_good_value;
  float h = 0, w = 0, sp = 0, angle = 0;
  gs_inq_alabelstyle(k, font, colour, h, w, sp, angle, s);
  return {double(font), double(colour), h, w, sp, angle};
}

// Head position comes before tail position, and the last value is the number of arrows in use, not
// a property of arrow k.
Values arrow(int k) {
  bool data = false;
  float hx = 0, hy = 0, tx = 0, ty = 0;
  int n = 0, s = st_good_value;
  gs_inq_arrow(k, data, hx, hy, tx, ty, n, s);
  return {double(data), hx, hy, tx, ty, double(n)};
}

// Two colours are in this row: the line's at 2 and the head fill's at 6. The line width is at 1.
Values arrow_style(int k) {
  int type = 0, colour = 0, head = 0, fill = 0, s = st_good_value;
  float w = 0, hl = 0, hw = 0;
  gs_inq_arrowstyle(k, type, w, colour, head, hl, hw, fill, s);
  return {double(type), w, double(colour), double(head), hl, hw, double(fill)};
}

// Not an entry of groups(), so read_all() does not include it and the refusal test has to compare
// it separately.
Values lut() {
  int choice = 0, levels = 0, s = st_good_value;
  gs_inq_lutchoice(choice, levels, s);
  return {double(choice), double(levels)};
}

// The order matters: DefaultsOfEveryGroup pairs entry i with row i of its expected table, so an
// entry added, removed or moved here needs the same change there. Curves, labels and arrows are
// sampled by a few numbers instead of being read in full.
const std::vector<Group>& groups() {
  // Built once on the first call and kept for the whole run, so the returned reference stays valid
  // for callers.
  static const std::vector<Group> g = {
      {"gpp", READ4(gs_inq_gpp, float)},
      {"dgpp", READ4(gs_inq_dgpp, float)},
      {"ddr", READ4(gs_inq_ddr, float)},
      {"autoddr", READ4(gs_inq_autoddr, bool)},
      {"dddr", READ4(gs_inq_dddr, float)},
      {"dataloglin", [] { bool x{}, y{}; int s = st_good_value; gs_inq_dataloglin(x, y, s); return Values{double(x), double(y)}; }},
      {"axesloglin", [] { bool x{}, y{}; int s = st_good_value; gs_inq_axesloglin(x, y, s); return Values{double(x), double(y)}; }},
      {"errorbars", [] { bool x{}, y{}; int s = st_good_value; gs_inq_errorbars(x, y, s); return Values{double(x), double(y)}; }},
      {"background", [] { bool f{}; int c{}, s = st_good_value; gs_inq_background(f, c, s); return Values{double(f), double(c)}; }},
      {"graphlayout", [] { float a{}, b{}, c{}, d{}, e{}; int s = st_good_value; gs_inq_graphlayout(a, b, c, d, e, s); return Values{a, b, c, d, e}; }},
      {"titlestyle", [] { return text_style(gs_inq_titlestyle); }},
      {"xlabelstyle", [] { return text_style(gs_inq_xlabelstyle); }},
      {"ylabelstyle", [] { return text_style(gs_inq_ylabelstyle); }},
      {"ylabelorientation", [] { int o{}, s = st_good_value; gs_inq_ylabelorientation(o, s); return Values{double(o)}; }},
      {"haxesstyle", [] { return axes_style(gs_inq_haxesstyle); }},
      {"vaxesstyle", [] { return axes_style(gs_inq_vaxesstyle); }},
      {"axesstyle", [] { int x{}, y{}, s = st_good_value; gs_inq_axesstyle(x, y, s); return Values{double(x), double(y)}; }},
      {"framestyle", READ4(gs_inq_framestyle, bool)},
      {"xlticks", [] { return ticks(gs_inq_xlticks); }},
      {"ylticks", [] { return ticks(gs_inq_ylticks); }},
      {"xaxisenum", [] { return axis_enum(gs_inq_xaxisenum); }},
      {"yaxisenum", [] { return axis_enum(gs_inq_yaxisenum); }},
      {"grid", READ4(gs_inq_grid, bool)},
      {"hcoarsegrid", [] { return grid_line(gs_inq_hcoarsegrid); }},
      {"vcoarsegrid", [] { return grid_line(gs_inq_vcoarsegrid); }},
      {"hfinegrid", [] { return grid_line(gs_inq_hfinegrid); }},
      {"vfinegrid", [] { return grid_line(gs_inq_vfinegrid); }},
      {"curve 1", [] { return curve(1); }},
      {"curve 13", [] { return curve(13); }},
      {"curve 40", [] { return curve(40); }},
      {"key", key},
      {"keystyle", key_style},
      {"atextstyle", atext_style},
      {"label 3", [] { return label(3); }},
      {"label style 40", [] { return label_style(40); }},
      {"arrow 1", [] { return arrow(1); }},
      {"arrow style 2", [] { return arrow_style(2); }},
  };
  return g;
}

// Takes a snapshot of the entries in groups(). Two snapshots can be compared with ==, which is
// exact: a value nobody wrote reads back as the same double.
std::vector<Values> read_all() {
  std::vector<Values> all;
  for (const Group& g : groups()) all.push_back(g.read());
  return all;
}

// The plotting state is reached through free functions and outlives a test, so each test starts by
// putting the defaults back. Without this, one test's colours or widths would reach the next.
class PlotState : public ::testing::Test {
 protected:
  // The status has to be good before gs_def_attributes is called with it. If the assertion fails,
  // GoogleTest skips the test body, so no test runs on half-set defaults.
  void SetUp() override {
    status = good();
    gs_def_attributes(status);
    ASSERT_EQ(status, st_good_value);
  }
  // Passed by reference through a test's successive calls, so an error from one call stays visible
  // until the test checks it or assigns good() again.
  int status = st_good_value;
};

TEST_F(PlotState, DefaultsOfEveryGroup) {
  // One row per entry of groups(), in that order. The default page position is square: 0.6071067 -
  // 0.1 and 0.9 - 0.3928933 are both 0.5071067. For curve 40 the marker rule gives 2 + 39 mod 12 =
  // 5, and the error box 39 mod 3 = 0.
  const std::vector<Values> expected = {
      {0.1, 0.3928933, 0.6071067, 0.9},
      {0.1, 0.3928933, 0.6071067, 0.9},
      {0, 0, 1, 1},
      {1, 1, 1, 1},
      {0, 0, 1, 1},
      {1, 1},
      {1, 1},
      {1, 1},
      {1, 2},
      {0.015, 0.015, 0.05, 0.05, 0.05},
      {1, 1, 1, 1, 1, 0},
      {1, 1, 1, 1, 1, 0},
      {1, 1, 1, 1, 1, 0},
      {1},
      {1, 1, 1, 0.01, 0.005, 9},
      {1, 1, 1, 0.01, 0.005, 9},
      {0, 0},
      {0, 1, 0, 1},
      {1, 0, 1, 10},
      {1, 0, 1, 10},
      {1, 1, 1, 1, 1, 0, 5, 2, 1, 1},
      {1, 1, 1, 1, 1, 0, 5, 2, 1, 1},
      {0, 0, 0, 0},
      {4, 1, 1},
      {4, 1, 1},
      {3, 1, 1},
      {3, 1, 1},
      // Curves: marker type 2 + (n - 1) mod 12, error box (n - 1) mod 3.
      {1, 0, 1, 2, 1, 1, 1, 0, 2, 1, 1, 1, 0, 0, 0, 1, 1, 1},
      {1, 0, 1, 2, 1, 1, 1, 0, 2, 1, 1, 1, 0, 0, 0, 1, 1, 1},
      {1, 0, 1, 5, 1, 1, 1, 0, 2, 1, 1, 1, 0, 0, 0, 1, 1, 1},
      {0, 0.1, 0.05, 0.6071067, 0.2928933, 1},
      {1, 1, 1, 1, 0, 1, 1, 1},
      {1, 0.1, 0.2928933, 1, 1, 1, 1, 0, 1.8},
      {1, 0, 0, 0, 256},
      {1, 1, 1, 1, 0, 0},
      {1, 0, 0, 0, 0, 0},
      {1, 1, 1, 0, 1, 1, 1},
  };
  const std::vector<Values> got = read_all();
  // Both size checks are assertions because the loops index the two tables together; going on
  // after a mismatch would read past the end of the shorter one.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(groups()[i].name);
    ASSERT_EQ(got[i].size(), expected[i].size());
    // A tolerance is needed since the state holds floats: 0.1f widened to double is about
    // 0.1000000015, not the 0.1 written in the table.
    for (std::size_t k = 0; k < got[i].size(); ++k) EXPECT_NEAR(got[i][k], expected[i][k], 1e-6) << k;
  }
}

TEST_F(PlotState, DefaultsSetWhatTheCurveKeyAndTextInquiriesGive) {
  std::string label;
  gs_inq_keylabel(7, label, status);
  // The label is nine characters, "Curve", three blanks and the digit, and blanks fill it to 256.
  // The padding belongs to the value, so a comparison with the bare text would fail.
  EXPECT_EQ(label, "Curve   7" + std::string(256 - 9, ' '));
  // One past the last curve, 40, and refused with the same code that the setters give for a curve
  // number out of range.
  gs_inq_keylabel(41, label, status);
  EXPECT_EQ(status, 140017);
  status = good();
  std::array<std::string, 10> lines;
  // Starts at -1 so that the 0 expected below must have been written by the inquiry.
  int n = -1;
  gs_inq_atext(10, n, lines, status);
  EXPECT_EQ(n, 0);
  // Asking for no lines at all is an error with its own code, 140001, whereas having no lines to
  // return, as just above, is not.
  gs_inq_atext(0, n, lines, status);
  EXPECT_EQ(status, 140001);
  status = good();
  int maximum = 0;
  gs_inq_maxcurves(maximum, status);
  EXPECT_EQ(maximum, 40);
}

// A setter call refused: its status, and nothing of any group changed.
struct Refusal {
  const char* name;
  // Takes the status by reference, so the code the setter leaves can be compared with expected
  // after the call.
  std::function<void(int&)> call;
  int expected;
};

// Each call has at least one unacceptable argument and must leave its code in the status and the
// state as it was. The codes tell the cause apart: 140013 and 140014 for limits in x and y, 140017
// for a number outside its allowed set, 140021 for a size or width of zero.
TEST_F(PlotState, RefusedSettersStoreNothing) {
  // Rows with several wrong arguments fix which error is reported. A line type 5 with width 0
  // gives 140017, so the type wins over the width; a number height 0 with field 0 gives 140021, so
  // there the height wins over the field.
  const Refusal cases[] = {
      {"page position of no width", [](int& s) { gs_set_gpp(0.2f, 0.3f, 0.2f, 0.9f, s); }, 140013},
      {"page position of no height", [](int& s) { gs_set_gpp(0.1f, 0.3f, 0.5f, 0.3f, s); }, 140014},
      {"display range decreasing", [](int& s) { gs_set_ddr(2, 0, 1, 1, s); }, 140013},
      {"drawn range decreasing in y", [](int& s) { gs_set_dddr(0, 2, 1, 1, s); }, 140014},
      {"background colour 0", [](int& s) { gs_set_background(true, 0, s); }, 140017},
      {"background colour 16", [](int& s) { gs_set_background(true, 16, s); }, 140017},
      {"title height 0", [](int& s) { gs_set_titlestyle(true, 1, 1, 0.0f, 1, 0, s); }, 140021},
      {"title font 3", [](int& s) { gs_set_titlestyle(true, 3, 1, 1, 1, 0, s); }, 140017},
      {"x label font -100", [](int& s) { gs_set_xlabelstyle(true, -100, 1, 1, 1, 0, s); }, 140017},
      {"y label colour 99", [](int& s) { gs_set_ylabelstyle(true, 1, 99, 1, 1, 0, s); }, 140017},
      {"axes line type 5", [](int& s) { gs_set_haxesstyle(5, 1, 1, 0.01f, 0.005f, 9, s); }, 140017},
      {"axes line type 0", [](int& s) { gs_set_haxesstyle(0, 1, 1, 0.01f, 0.005f, 9, s); }, 140017},
      {"axes width 0", [](int& s) { gs_set_vaxesstyle(1, 0, 1, 0.01f, 0.005f, 9, s); }, 140021},
      {"axes type and width wrong", [](int& s) { gs_set_haxesstyle(5, 0, 1, 0.01f, 0.005f, 9, s); }, 140017},
      {"axes colour 0", [](int& s) { gs_set_vaxesstyle(1, 1, 0, 0.01f, 0.005f, 9, s); }, 140017},
      {"opposite y axis style 3", [](int& s) { gs_set_axesstyle(0, 3, s); }, 140018},
      {"opposite x axis style -1", [](int& s) { gs_set_axesstyle(-1, 0, s); }, 140017},
      {"numbers fraction = field", [](int& s) { gs_set_xaxisenum(true, 1, 1, 1, 1, 0, 5, 5, true, true, s); }, 140013},
      {"numbers height 0, field 0", [](int& s) { gs_set_yaxisenum(true, 1, 1, 0, 1, 0, 0, 2, true, true, s); }, 140021},
      {"numbers field 0", [](int& s) { gs_set_yaxisenum(true, 1, 1, 1, 1, 0, 0, -1, true, true, s); }, 140017},
      {"numbers font 0", [](int& s) { gs_set_xaxisenum(true, 0, 1, 1, 1, 0, 5, 2, true, true, s); }, 140017},
      {"grid line type 0", [](int& s) { gs_set_hcoarsegrid(0, 1, 1, s); }, 140017},
      {"grid width 0", [](int& s) { gs_set_vfinegrid(3, 0, 1, s); }, 140021},
      {"grid colour 16", [](int& s) { gs_set_hfinegrid(3, 1, 16, s); }, 140017},
      {"curve 41", [](int& s) { gs_set_curvemarkers(41, 2, 1, 1, s); }, 140017},
      {"curve 0 style", [](int& s) { gs_set_curvestyle(0, true, true, true, s); }, 140017},
      {"marker type 14", [](int& s) { gs_set_curvemarkers(1, 14, 1, 1, s); }, 140017},
      {"marker size 0", [](int& s) { gs_set_curvemarkers(1, 2, 1, 0, s); }, 140021},
      {"marker type, colour, size all wrong", [](int& s) { gs_set_curvemarkers(1, 14, -1, 0, s); }, 140017},
      {"marker colour 16", [](int& s) { gs_set_curvemarkers(13, 2, 16, 1, s); }, 140017},
      {"marker line width 0", [](int& s) { gs_set_curvesoftmarkers(1, 0, true, 3, s); }, 140021},
      {"marker fill colour 0", [](int& s) { gs_set_curvesoftmarkers(1, 1, true, 0, s); }, 140017},
      {"interpolation 3", [](int& s) { gs_set_curveline(1, 1, 1, 1, false, 3, s); }, 140017},
      {"curve line width 0", [](int& s) { gs_set_curveline(1, 1, 1, 0, false, 0, s); }, 140021},
      {"curve line type 0", [](int& s) { gs_set_curveline(40, 0, 1, 1, false, 0, s); }, 140017},
      {"error box type 3", [](int& s) { gs_set_curveerrors(1, 3, 1, 1, 1, s); }, 140017},
      {"error box colour 16", [](int& s) { gs_set_curveerrors(1, 0, 1, 16, 1, s); }, 140017},
      {"key of no height", [](int& s) { gs_set_key(true, 0.1f, 0.3f, 0.6f, 0.3f, true, s); }, 140014},
      {"key text width 0", [](int& s) { gs_set_keystyle(1, 1, 1, 0, 0, 1, 1, 1, s); }, 140021},
      {"key font 3", [](int& s) { gs_set_keystyle(3, 1, 1, 1, 0, 1, 1, 1, s); }, 140017},
      {"key frame width 0", [](int& s) { gs_set_keystyle(1, 1, 1, 1, 0, 1, 0, 1, s); }, 140021},
      {"annotation text colour 0", [](int& s) { gs_set_atextstyle(true, 0, 0, 1, 0, 1, 1, 0, 1.8f, s); }, 140017},
      {"41 labels in use", [](int& s) { gs_set_alabel(3, true, 1, 2, "text", 41, s); }, 140017},
      {"label 0", [](int& s) { gs_set_alabel(0, true, 1, 2, "text", 1, s); }, 140017},
      {"label 41", [](int& s) { gs_set_alabel(41, true, 1, 2, "text", 1, s); }, 140017},
      {"label style 41", [](int& s) { gs_set_alabelstyle(41, 1, 1, 1, 1, 0, 0, s); }, 140017},
      {"label height 0", [](int& s) { gs_set_alabelstyle(3, 1, 1, 0, 1, 0, 0, s); }, 140021},
      {"label font 5", [](int& s) { gs_set_alabelstyle(3, 5, 1, 1, 1, 0, 0, s); }, 140017},
      {"label colour 16", [](int& s) { gs_set_alabelstyle(40, 1, 16, 1, 1, 0, 0, s); }, 140017},
      {"arrow 41", [](int& s) { gs_set_arrow(41, true, 0, 0, 1, 1, 1, s); }, 140017},
      {"-1 arrows in use", [](int& s) { gs_set_arrow(1, true, 0, 0, 1, 1, -1, s); }, 140017},
      {"arrow head style 2", [](int& s) { gs_set_arrowstyle(2, 1, 1, 1, 2, 1, 1, 1, s); }, 140017},
      {"arrow width 0", [](int& s) { gs_set_arrowstyle(2, 1, 0, 1, 0, 1, 1, 1, s); }, 140021},
      {"arrow head fill colour 0", [](int& s) { gs_set_arrowstyle(2, 1, 1, 1, 1, 1, 1, 0, s); }, 140017},
      {"one font of 3", [](int& s) { gs_mset_font(3, s); }, 140017},
      {"one colour of 16", [](int& s) { gs_mset_colours(16, s); }, 140017},
      {"one colour of 0", [](int& s) { gs_mset_colours(0, s); }, 140017},
      {"colour table 12", [](int& s) { gs_set_lutchoice(12, 10, s); }, 140017},
  };
  // One snapshot serves all the cases, since none may change anything. If a case did store a
  // value, the cases after it would fail too, so the first failure is the one to look at.
  const std::vector<Values> before = read_all();
  const Values table_before = lut();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh status per case is essential: with the previous refusal still in it, the setter
    // would do nothing and the old code could pass for the new one.
    int s = good();
    c.call(s);
    EXPECT_EQ(s, c.expected);
    EXPECT_EQ(read_all(), before);
    EXPECT_EQ(lut(), table_before);
  }
}

// The arguments are all acceptable and differ from the defaults, so only the incoming status can
// keep these calls from changing the snapshot. The code must also come out as it went in, neither
// cleared nor replaced.
TEST_F(PlotState, SettersEnteredWithABadStatusDoNothing) {
  const std::vector<Values> before = read_all();
  int s = 140001;
  gs_set_gpp(0.2f, 0.2f, 0.4f, 0.4f, s);
  gs_set_curvestyle(1, false, true, false, s);
  gs_set_key(true, 0.1f, 0.1f, 0.2f, 0.2f, false, s);
  gs_mset_colours(3, s);
  gs_mset_publication(s);
  EXPECT_EQ(s, 140001);
  EXPECT_EQ(read_all(), before);
}

// Covers the accepting side of the limits that the refusal test probes, and what the inquiries
// return for a stored value, including padding and cutting of texts.
TEST_F(PlotState, AcceptedValuesComeBack) {
  gs_set_gpp(0.1f, 0.1f, 0.5f, 0.5f, status);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Read through the other position inquiry on purpose: setting the page position with gs_set_gpp
  // also moves the one that gs_inq_dgpp returns.
  gs_inq_dgpp(x1, y1, x2, y2, status);
  // Exact comparison works because both sides are the same floats widened to double; writing 0.1
  // without the f would fail.
  EXPECT_EQ((Values{x1, y1, x2, y2}), (Values{0.1f, 0.1f, 0.5f, 0.5f}));
  // Both x limits are 5. A display range takes this, while a page position with equal x limits is
  // refused with 140013.
  gs_set_ddr(5, 0, 5, 1, status);
  EXPECT_EQ(status, st_good_value) << "equal limits of a display range are accepted";
  gs_set_curvesoftmarkers(1, 1.5f, true, 3, status);
  float width = 0;
  bool fill = false;
  int colour = 0;
  gs_inq_curvesoftmarkers(1, width, fill, colour, status);
  EXPECT_EQ((Values{width, double(fill), double(colour)}), (Values{1.5, 1, 3}));
  gs_set_curveline(2, 4, 15, 0.5f, true, 2, status);
  EXPECT_EQ(status, st_good_value) << "interpolation 2 and any close flag are taken";
  gs_set_alabel(3, true, 1.0f, 2.0f, "peak", 3, status);
  bool data = false;
  float x = 0, y = 0;
  std::string text;
  int n = 0;
  gs_inq_alabel(3, data, x, y, text, n, status);
  // Four characters and 252 blanks make the fixed length of 256.
  EXPECT_EQ(text, "peak" + std::string(252, ' '));
  EXPECT_EQ((Values{double(data), x, y, double(n)}), (Values{1, 1, 2, 3}));
  // Label 40 is the highest number allowed, and 40 labels in use the highest count; 41 is refused
  // for either.
  gs_set_alabel(40, false, 0, 0, std::string(300, 'x'), 40, status);
  gs_inq_alabel(40, data, x, y, text, n, status);
  EXPECT_EQ(text, std::string(256, 'x')) << "a longer text is cut to 256 characters";
  EXPECT_EQ(status, st_good_value);

  // The inquiry has its own code for label 0, 140005, where the setter gives 140017; the arrow
  // inquiry below gives 140017 as well.
  gs_inq_alabel(0, data, x, y, text, n, status);
  EXPECT_EQ(status, 140005);
  status = good();
  gs_inq_arrow(0, data, x, y, x1, y1, n, status);
  EXPECT_EQ(status, 140017);
  status = good();
  // Values of -1 cannot be mistaken for a stored box type, so the last check shows that the
  // refused inquiry left its output alone.
  int box = -1, type = -1;
  gs_inq_curveerrors(0, box, type, colour, width, status);
  EXPECT_EQ(status, 140017);
  EXPECT_EQ(box, -1) << "a refused inquiry returns nothing";
}

// Font 1 is already the default, so the title, label 17 and the key are first given font 2;
// otherwise the font checks would pass even if gs_mset_publication left fonts alone. Widths need
// no such step, as they go from 1 to 2.
TEST_F(PlotState, PublicationStyleThickensLinesAndUsesFontOne) {
  gs_set_titlestyle(true, 2, 1, 1, 1, 0, status);
  gs_set_alabelstyle(17, 2, 1, 1, 1, 0, 0, status);
  gs_set_keystyle(2, 1, 1, 1, 0, 1, 1, 1, status);
  gs_mset_publication(status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(axes_style(gs_inq_haxesstyle)[1], 2.0);
  EXPECT_EQ(axes_style(gs_inq_vaxesstyle)[1], 2.0);
  EXPECT_EQ(text_style(gs_inq_titlestyle)[1], 1.0);
  EXPECT_EQ(label_style(17)[0], 1.0);
  EXPECT_EQ(key_style()[0], 1.0);
  EXPECT_EQ(key_style()[6], 2.0);
  EXPECT_EQ(arrow_style(40)[1], 2.0);
  // The first and the last curve stand for the range, which shows that the setter's loop reaches
  // both ends.
  for (int n : {1, 40}) {
    const Values c = curve(n);
    EXPECT_EQ(c[6], 2.0) << "marker lines of curve " << n;
    EXPECT_EQ(c[11], 2.0) << "line of curve " << n;
    EXPECT_EQ(c[17], 2.0) << "error boxes of curve " << n;
  }
}

// Colour 3 differs from the default of every field checked here, so a 3 can only come from this
// call. The background must keep its default 2, or drawing and background could end up the same
// colour.
TEST_F(PlotState, OneColourForEverythingButTheBackground) {
  gs_mset_colours(3, status);
  ASSERT_EQ(status, st_good_value);
  bool fill = false;
  int background = 0;
  gs_inq_background(fill, background, status);
  EXPECT_EQ(background, 2);
  EXPECT_EQ(text_style(gs_inq_xlabelstyle)[2], 3);
  EXPECT_EQ(axis_enum(gs_inq_yaxisenum)[2], 3);
  EXPECT_EQ(axes_style(gs_inq_haxesstyle)[2], 3);
  EXPECT_EQ(grid_line(gs_inq_vfinegrid)[2], 3);
  EXPECT_EQ(key_style()[1], 3);
  EXPECT_EQ(key_style()[7], 3);
  EXPECT_EQ(atext_style()[4], 3);
  EXPECT_EQ(label_style(40)[1], 3);
  EXPECT_EQ(arrow_style(1)[2], 3);
  EXPECT_EQ(arrow_style(1)[6], 3);
  const Values c = curve(40);
  // In order, the colours of the marker, its fill, the line and the error box, read from the last
  // curve.
  EXPECT_EQ((Values{c[4], c[8], c[10], c[16]}), (Values{3, 3, 3, 3}));
}

}  // namespace
