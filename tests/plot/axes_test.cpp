// Axis frames: automatic ticks, tick marks, the number texts of linear and
// logarithmic axes and the power-of-ten label, and the grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plot/annotations.h"
#include "plot/axes.h"
#include "plot/graph_texts.h"
#include "plot/plot_settings.h"
#include "tests/plot/drawing_fixture.h"
#include "tests/support/capture.h"

namespace {

using Texts = std::vector<std::string>;

// Each case checks the whole chain from range to ticks. The range is written as n times a power of
// ten, n is taken to a round number, and a tenth of that is the interval: 0 to 512 has n = 5.12,
// which takes 5, so 500 / 10 = 50. The first tick is then the lowest multiple of the interval
// inside the range, and the number counts the multiples up to the maximum: 0.3 to 7.7 with
// interval 1 gives 1 to 7, seven ticks.
TEST(AutomaticTicks, FirstIntervalAndNumber) {
  struct Case {
    const char* name;
    float minimum, maximum;
    float first, interval;
    int number;
  };
  // The last two cases bracket the tolerance at the lower end. With a minimum of 0.00005 the tick
  // at 0 still counts, giving 11 ticks from 0 to 1. With 0.0002 it is dropped, so the ticks run
  // from 0.1 to 1.0 and there are 10.
  const Case cases[] = {
      {"unit range", 0.0f, 1.0f, 0.0f, 0.1f, 11},
      {"n = 7.4 takes 10", 0.3f, 7.7f, 1.0f, 1.0f, 7},
      {"n = 5.12 takes 5", 0.0f, 512.0f, 0.0f, 50.0f, 11},
      {"n = 2.0 takes 2", -1.0f, 1.0f, -1.0f, 0.2f, 11},
      {"symmetric about 0", -3.3f, 3.3f, -3.0f, 1.0f, 7},
      {"first tick within a ten-thousandth below is kept", 0.00005f, 1.00005f, 0.0f, 0.1f, 11},
      {"first tick further below moves up", 0.0002f, 1.0002f, 0.1f, 0.1f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // None of the cases expects -99, so an output that the call leaves unset fails the comparison.
    float first = -99, interval = -99;
    int number = -99;
    gs_cal_ticks(c.minimum, c.maximum, first, interval, number, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_NEAR(first, c.first, 1e-6);
    EXPECT_NEAR(interval, c.interval, 1e-6);
    EXPECT_EQ(number, c.number);
  }
  int status = st_good_value;
  float first = 0, interval = 0;
  int number = 0;
  // A range of no width has no interval to derive, so it is refused with a code of its own instead
  // of returning ticks.
  gs_cal_ticks(2.0f, 2.0f, first, interval, number, status);
  EXPECT_EQ(status, 140013);
}

class Axes : public Drawing {};

// Small ticks are clipped to the axis, while the large ticks the caller asks for are drawn
// wherever they fall. The tests count lines, so a tick lost or added at either end shows up as a
// difference of one.
TEST_F(Axes, LinearTicksStayWithinTheAxisButLargeOnesDoNot) {
  struct Case {
    const char* name;
    float first, interval;
    int number, small;
    int lines;  // axis line + large + small ticks
    int code;
  };
  // The small tick spacing is interval / (small + 1). In the third case that is 0.5 / 2 = 0.25:
  // large ticks stand at 0.25 and 0.75, small ones at 0, 0.5 and 1, the first of them before the
  // first large tick. In the fourth case the large ticks at -1 and 2 lie off the axis 0 to 1 and
  // still count.
  const Case cases[] = {
      {"nine small ticks per interval", 0.0f, 0.1f, 11, 9, 1 + 11 + 90, st_good_value},
      {"no small ticks", 0.0f, 0.1f, 11, 0, 1 + 11, st_good_value},
      {"small ticks before the first large tick", 0.25f, 0.5f, 2, 1, 1 + 2 + 3, st_good_value},
      {"user large ticks beyond the ends are drawn", -1.0f, 1.0f, 4, 0, 1 + 4, st_good_value},
      {"101 small ticks refused", 0.0f, 0.1f, 11, 101, 0, 140017},
      {"negative count refused", 0.0f, 0.1f, -1, 0, 0, 140017},
  };
  frame(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_kept();
    // The refused cases leave their code in status, so it has to be good again before the next
    // call.
    status = st_good_value;
    gs_linticks(true, 0.0f, 1.0f, 0.0f, c.first, c.interval, c.number, c.small, true, false,
                0.01f, 0.005f, status);
    EXPECT_EQ(status, c.code);
    // For a refused call the expected count is 0, which shows that the arguments are checked
    // before even the axis line is drawn.
    EXPECT_EQ(static_cast<int>(kept_lines.size()), c.lines);
  }
  // A negative tick length has a different code from a bad tick count.
  for (float length : {-0.01f}) {
    status = st_good_value;
    gs_linticks(true, 0.0f, 1.0f, 0.0f, 0.0f, 0.1f, 11, 9, true, false, length, 0.005f, status);
    EXPECT_EQ(status, 140021);
  }
}

// Start and end are powers of ten, not values. Large ticks stand at whole exponents and small ones
// at the multiples 2 to 9 between them, eight to a full decade.
TEST_F(Axes, LogarithmicTicks) {
  struct Case {
    const char* name;
    float start, end;
    int lines;
  };
  // From -0.5 to 0.5 the values run from 0.316 to 3.16. That leaves one large tick at 1 and eight
  // small ones: 0.4 to 0.9 are six, 2 and 3 the other two.
  const Case cases[] = {
      {"five decades", 0.0f, 5.0f, 1 + 6 + 5 * 8},
      {"decades cut at both ends", -0.5f, 0.5f, 1 + 1 + 8},
      {"21 decades draw no small ticks", 0.0f, 21.0f, 1 + 22},
  };
  // One frame serves all the cases, so it spans their exponents from -0.5 to 21 with room to
  // spare.
  frame(-1, -1, 22, 22);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_kept();
    gs_alogticks(true, c.start, c.end, 0.0f, true, true, 0.01f, 0.005f, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(static_cast<int>(kept_lines.size()), c.lines);
  }
}

// The format is stored by gs_set_xaxisenum and read back when gs_linaxenum writes the numbers.
// When the numbers are large or small enough to be scaled, a common power of ten is taken out of
// them and written once as a label after the last number.
TEST_F(Axes, LinearNumberTexts) {
  struct Case {
    const char* name;
    float first, interval;
    int number;
    int fraction;
    // With shorten and constant both set, the numbers share the fewest decimals that show them
    // all, so 0.5, 0.75 and 1 become 0.50, 0.75 and 1.00. With shorten alone each number drops its
    // own trailing zeros. With neither, every number has exactly the given fraction digits.
    bool shorten, constant;
    Texts expected;  // the numbers, then a multiplier label if any
  };
  // Two cases depend on rounding. At two decimals 0.125 becomes 12.5 + 0.499 = 12.999, which is
  // cut to 12 and gives 0.12, while 0.126 becomes 13.099 and gives 0.13. And 9999.95 is scaled to
  // 9.99995, which two decimals round up to 10, so the text is 10 beside *10E3.
  const Case cases[] = {
      {"constant decimals", 0.5f, 0.5f, 3, 2, true, true, {"0.5", "1.0", "1.5"}},
      {"constant, no decimals", 0.0f, 5.0f, 3, 2, true, true, {"0", "5", "10"}},
      {"constant two decimals", 0.5f, 0.25f, 3, 2, true, true, {"0.50", "0.75", "1.00"}},
      {"shortened one by one", 0.5f, 0.5f, 3, 2, true, false, {"0.5", "1", "1.5"}},
      {"fixed decimals", 0.5f, 0.5f, 2, 2, false, false, {"0.50", "1.00"}},
      {"fixed, no decimals keeps the point", 12.0f, 1.0f, 1, 0, false, false, {"12."}},
      {"cut at 0.499 of the last digit", 0.125f, 0.001f, 2, 2, false, false, {"0.12", "0.13"}},
      {"large numbers scaled", 20000.0f, 20000.0f, 5, 2, true, false,
       {"0.2", "0.4", "0.6", "0.8", "1", "*10E5"}},
      {"ten thousands", 0.0f, 10000.0f, 6, 2, true, true,
       {"0", "1", "2", "3", "4", "5", "*10E4"}},
      {"small numbers scaled", 0.0f, 0.02f, 5, 2, true, true,
       {"0", "2", "4", "6", "8", "*10E-2"}},
      {"9999.95 is scaled", 9999.95f, 1.0f, 1, 2, true, false, {"10", "*10E3"}},
      {"0.09 is scaled", 0.09f, 1.0f, 1, 2, true, false, {"9", "*10E-2"}},
      {"a single tick at 0 is not scaled", 0.0f, 0.0f, 1, 2, true, true, {"0"}},
  };
  frame(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    status = st_good_value;
    // The settings outlast a call, so each case stores its own before anything is written.
    gs_set_xaxisenum(true, 1, 1, 1.0f, 1.0f, 0.0f, 5, c.fraction, c.shorten, c.constant, status);
    clear_kept();
    gs_linaxenum(true, c.first, c.interval, c.number, -0.05f, true, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(texts(), c.expected);
  }
}

// Two coordinate systems meet here. The numbers are placed in the units of the data, at their
// ticks, but the multiplier label keeps a fixed distance from the frame on the page, whatever the
// data range.
TEST_F(Axes, NumbersStandAtTheirTicksAndTheLabelBesideTheFrame) {
  frame(0, 0, 50000, 1);
  gs_linaxenum(true, 0.0f, 10000.0f, 6, -0.05f, true, status);
  ASSERT_EQ(status, st_good_value);
  // Six numbers and one label. The check is fatal because the lines below index up to element 6.
  ASSERT_EQ(kept_texts.size(), 7u);
  for (int i = 0; i < 6; ++i) {
    // Half a unit is a hundred-thousandth of the 50000 wide axis, which leaves room for float
    // rounding only.
    EXPECT_NEAR(kept_texts[static_cast<std::size_t>(i)].x, 10000.0f * static_cast<float>(i), 0.5f);
    EXPECT_FLOAT_EQ(kept_texts[static_cast<std::size_t>(i)].y, -0.05f);
  }
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dgpp(px1, py1, px2, py2, status);
  // The label's position is converted to page coordinates before it is compared: 0.01 right of the
  // frame's right edge and 0.05 below its lower edge.
  EXPECT_NEAR(dg_wc2pc(true, kept_texts[6].x, status), px2 + 0.01f, 1e-5);
  EXPECT_NEAR(dg_wc2pc(false, kept_texts[6].y, status), py1 - 0.05f, 1e-5);
}

// A character scale too small to draw is reported on standard output and the numbers are left out,
// but status stays good. A caller that looks at status alone does not learn that the axis has no
// numbers.
TEST_F(Axes, TinyNumberHeightOnlyWarns) {
  gs_set_xaxisenum(true, 1, 1, 0.001f, 1.0f, 0.0f, 5, 2, true, true, status);
  frame(0, 0, 1, 1);
  const std::string out = capture_stdout([&] { gs_linaxenum(true, 0, 1, 2, 0, true, status); });
  EXPECT_EQ(status, st_good_value);
  EXPECT_NE(out.find("ERROR: GS_LINAXENUM: scale_factor_char=      0.001"), std::string::npos)
      << out;
  EXPECT_TRUE(kept_texts.empty());
}

// Decades are written first and the multiples 2, 3, 4 and 6 after them, so the expected texts are
// not in rising order. The multiples appear on axes of about one decade and are left out over
// five.
TEST_F(Axes, LogarithmicNumberTexts) {
  struct Case {
    const char* name;
    float start, end;
    Texts expected;  // decades first, then the multiples
  };
  // T agrees with the number of ticks on the axis. From -0.5 to 0.5 there are nine, 0.4 to 0.9 and
  // 1 to 3, and 0.3 is missing because the axis starts at 0.316. Powers from 0.01 to 10000 are
  // written out, whereas 0.001 and 100000 take the exponent form.
  const Case cases[] = {
      {"one decade, T = 10", 0.0f, 1.0f, {"1", "10", "2", "3", "4", "6"}},
      {"five decades, no multiples", 0.0f, 5.0f, {"1", "10", "100", "1000", "10000", "1.E5"}},
      {"about one decade, T = 9", -0.5f, 0.5f, {"1", "0.4", "0.6", "2", "3"}},
      {"below one", -3.0f, -2.0f, {"1.E-3", "0.01", "2.E-3", "3.E-3", "4.E-3", "6.E-3"}},
  };
  frame(-4, -4, 6, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_kept();
    gs_alogaxenum(true, 2, c.start, c.end, -0.05f, true, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(texts(), c.expected);
  }
}

// Style 1 writes the exponent itself, with a leading star when it is a multiplier. Style 2 writes
// the value, so an exponent of -2 becomes 0.01.
TEST_F(Axes, PowerOfTenTexts) {
  struct Case {
    const char* name;
    int style;
    bool multiplier;
    float exponent;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {"exponent form", 1, false, 3.0f, "10E3", st_good_value},
      {"multiplier form", 1, true, -2.0f, "*10E-2", st_good_value},
      {"a fractional exponent", 1, false, 2.5f, "10E2.5", st_good_value},
      {"value 0.01", 2, false, -2.0f, "0.01", st_good_value},
      {"value 10000", 2, false, 4.0f, "10000", st_good_value},
      {"exponent 100 refused", 1, false, 100.0f, nullptr, 140017},
      {"style 3 refused", 3, false, 1.0f, nullptr, 140017},
  };
  frame(0, 0, 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_kept();
    status = st_good_value;
    gs_expont(0.5f, 0.5f, c.style, 1, 4, c.multiplier, c.exponent, 1, 1.0f, 0.0f, 0.02f, status);
    EXPECT_EQ(status, c.code);
    // A null text stands for a refused call, which must leave no text at all.
    EXPECT_EQ(texts(), c.text == nullptr ? Texts{} : Texts{c.text});
  }
}

// Only texts are counted, as ticks and axis lines are kept separately. Style 0 numbers both axes
// of a direction, while 1 and 2 number one of them, so the count is 11 times the numbered sides.
TEST_F(Axes, FrameByAxesStyle) {
  struct Case {
    const char* name;
    int x_style, y_style;
    int numbered_sides;
  };
  // Range 0..1 gives 11 numbers a side.
  const Case cases[] = {
      {"numbered all round", 0, 0, 4},
      {"bottom and left only", 1, 1, 2},
      {"opposite axes not numbered", 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gs_set_axesstyle(c.x_style, c.y_style, status);
    frame(0, 0, 1, 1);
    clear_kept();
    gs_axisframe(status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(static_cast<int>(kept_texts.size()), 11 * c.numbered_sides);
  }
  bool automatic = false;
  float first = 0, interval = 0;
  int number = 0;
  // The automatic ticks used for the frame can be inquired afterwards, and the setting still reads
  // as automatic although it now holds actual values.
  gs_inq_xlticks(automatic, first, interval, number, status);
  EXPECT_TRUE(automatic);
  EXPECT_NEAR(interval, 0.1f, 1e-6);
  EXPECT_EQ(number, 11);
}

// The kept lines carry no mark of which axis they belong to, so the bottom ticks are picked out by
// their geometry.
TEST_F(Axes, DefaultTicksPointOutOfTheFrame) {
  frame(0, 0, 1, 1);
  gs_axisframe(status);
  ASSERT_EQ(status, st_good_value);
  // Every tick of the bottom axis reaches below y = 0 and none above.
  int below = 0, above = 0;
  for (const KeptLine& l : kept_lines) {
    // Ticks of the left and right axes are horizontal and drop out here. Those of the top axis
    // pass, but touch y = 1 and so add to neither count.
    if (l.x.size() != 2 || l.x[0] != l.x[1]) continue;
    const float low = std::min(l.y[0], l.y[1]), high = std::max(l.y[0], l.y[1]);
    if (high - low > 0.1f) continue;  // an axis line
    if (std::fabs(high) < 1e-6f) ++below;
    if (std::fabs(low) < 1e-6f && high > 1e-6f) ++above;
  }
  EXPECT_EQ(below, 11 + 90);
  EXPECT_EQ(above, 0);
}

// Grid lines follow the ticks: 11 coarse lines, and nine fine ones in each of the ten intervals.
// The fine grid depends on the coarse one and is not drawn without it.
TEST_F(Axes, LinearGrids) {
  struct Case {
    const char* name;
    bool h_coarse, h_fine;
    int lines;
  };
  const Case cases[] = {
      {"coarse and fine", true, true, 11 + 90},
      {"coarse alone", true, false, 11},
      {"fine without coarse draws nothing", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gs_set_grid(c.h_coarse, false, c.h_fine, false, status);
    frame(0, 0, 1, 1);
    clear_kept();
    gs_grid(status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(static_cast<int>(kept_lines.size()), c.lines);
    // The vertical grids are switched off, so each line must have one y throughout. The margin of
    // 1e-6 covers the rounding of positions built up from the interval 0.1.
    for (const KeptLine& l : kept_lines) {
      EXPECT_FLOAT_EQ(l.y[0], l.y[1]) << "horizontal";
      EXPECT_GE(l.y[0], -1e-6f);
      EXPECT_LE(l.y[0], 1.0f + 1e-6f);
    }
  }
}

// The axis runs from 10^0.5 = 3.16 to 10^2.5 = 316. The coarse lines at 10 and 100 come first,
// then the fine ones in rising order: six from 4 to 9, eight from 20 to 90, then 200 and 300.
TEST_F(Axes, LogarithmicGrids) {
  frame(0.5f, 0.0f, 2.5f, 1.0f);
  gs_aloggrid(false, 0.5f, 0.0f, 2.5f, 1.0f, true, status);
  ASSERT_EQ(status, st_good_value);
  std::vector<float> at;
  // Lines are placed by exponent, so raising ten to it gives back the value that is compared.
  for (const KeptLine& l : kept_lines) at.push_back(std::pow(10.0f, l.x[0]));
  ASSERT_EQ(at.size(), 2u + 16u);
  EXPECT_NEAR(at[0], 10.0f, 1e-3);
  EXPECT_NEAR(at[1], 100.0f, 1e-2);
  const float fine[] = {4, 5, 6, 7, 8, 9, 20, 30, 40, 50, 60, 70, 80, 90, 200, 300};
  for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(at[i + 2], fine[i], fine[i] * 1e-4f);

  clear_kept();
  gs_aloggrid(false, 0.0f, 0.0f, 21.0f, 1.0f, true, status);
  EXPECT_EQ(kept_lines.size(), 22u) << "no fine lines over 21 decades";
  // Equal ends leave no range to divide and are refused, as for linear ticks.
  gs_aloggrid(false, 1.0f, 0.0f, 1.0f, 1.0f, true, status);
  EXPECT_EQ(status, 140013);
}

// The gaps are fixed on the page, so positions are converted to page coordinates before they are
// measured from the frame.
TEST_F(Axes, TitleAndLabels) {
  frame(0, 0, 1, 1);
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_gpp(px1, py1, px2, py2, status);
  gs_title("A title", status);
  // An empty label adds no text, which is why only three texts are expected below.
  gs_xlabel("", status);
  gs_xlabel("Columns", status);
  gs_set_ylabelorientation(2, status);
  gs_ylabel("Rows", status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(texts(), (Texts{"A title", "Columns", "Rows"}));
  EXPECT_NEAR(dg_wc2pc(false, kept_texts[0].y, status), py2 + 0.05f, 1e-5) << "title gap";
  EXPECT_NEAR(dg_wc2pc(false, kept_texts[1].y, status), py1 - 0.05f, 1e-5) << "x label gap";
  EXPECT_NEAR(dg_wc2pc(true, kept_texts[2].x, status), px1 - 0.05f, 1e-5) << "y label gap";

  gs_set_titlestyle(true, 1, 1, 1.0f, 1.0f, 0.0f, status);
  clear_kept();
  // Writing to the record directly puts a zero height where gs_title itself has to catch it. It
  // prints a message, draws nothing and leaves status good.
  gs_graph.title.height = 0.0f;  // as a caller of the record could leave it
  const std::string out = capture_stdout([&] { gs_title("Refused", status); });
  EXPECT_EQ(status, st_good_value);
  EXPECT_NE(out.find("ERROR: GS_TITLE: char_height =      0.000"), std::string::npos) << out;
  EXPECT_TRUE(kept_texts.empty());
}

// An arrow whose two ends coincide has no direction. It is passed over without an error, and the
// next arrow is still drawn.
TEST_F(Axes, ArrowsWithCoincidentEndsAreSkipped) {
  frame(0, 0, 1, 1);
  gs_set_arrow(1, true, 0.5f, 0.5f, 0.5f, 0.5f, 2, status);
  gs_set_arrow(2, true, 0.5f, 0.5f, 0.2f, 0.2f, 2, status);
  ASSERT_EQ(status, st_good_value);
  gs_arrows(status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_FALSE(kept_lines.empty()) << "the second arrow is drawn";
  for (const KeptLine& l : kept_lines) {
    // The extent adds up the distances of all points from the first one, so it is zero only if the
    // whole line sits on a single point.
    float extent = 0;
    for (std::size_t i = 1; i < l.x.size(); ++i)
      extent += std::fabs(l.x[i] - l.x[0]) + std::fabs(l.y[i] - l.y[0]);
    EXPECT_GT(extent, 0.0f) << "nothing drawn for the arrow of one point";
  }
}

// The label's angle is given in radians, but the device receives degrees: 1.5707963 becomes 90.
TEST_F(Axes, AnnotationLabelsRunAlongTheirAngle) {
  frame(0, 0, 1, 1);
  gs_set_alabel(1, true, 0.3f, 0.4f, "Peak", 1, status);
  gs_set_alabelstyle(1, 1, 1, 1.0f, 1.0f, 0.0f, 1.5707963f, status);
  gs_alabels(status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(kept_texts.size(), 1u);
  // Only the first four characters are compared, so blanks after the text do not matter.
  EXPECT_EQ(kept_texts[0].text.substr(0, 4), "Peak");
  EXPECT_FLOAT_EQ(kept_texts[0].x, 0.3f);
  EXPECT_FLOAT_EQ(kept_texts[0].y, 0.4f);
  float angle = 0;
  // The log may hold several angle calls, and the loop keeps the last one. The prefix is 13
  // characters long, so the number starts at position 13.
  for (const std::string& call : device_log)
    if (call.rfind("10 textangle ", 0) == 0) angle = std::stof(call.substr(13));
  EXPECT_NEAR(angle, 90.0f, 1e-3);
}

}  // namespace
