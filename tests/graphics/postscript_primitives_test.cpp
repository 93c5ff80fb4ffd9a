// PostScript primitives and attributes as the lines they write.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "graphics/transform.h"
#include "tests/graphics/postscript_fixture.h"
#include "tests/support/capture.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture that opens one PostScript workstation and lets a test see just the lines a single call
// adds to the output file. Under the point transform the expected lines below show device x = data
// x + 180 and device y = data y + 230, so data point (2, 1) is written as 182 231.
class PostScriptLines : public PostScriptTest {
 protected:
  void SetUp() override {
    PostScriptTest::SetUp();
    // The workstation is opened before the point transform is chosen. A fatal assertion in SetUp
    // keeps the test body from running, so no test compares lines after a failed start.
    open_postscript(device_type());
    use_point_transform();
    ASSERT_EQ(status, st_good_value);
  }
  // Virtual so that a derived fixture can run the same SetUp on another device type. The call
  // happens in SetUp, after construction, so the override is the one used.
  virtual int device_type() const { return 21; }
  // What a call writes, with the status it leaves.
  Lines written(const std::function<void(int&)>& call, int& result) {
    // Whatever the file already holds, from opening or from earlier calls, is counted here and cut
    // off below. A test can therefore call this repeatedly without clearing anything.
    const std::size_t before = file->lines().size();
    // The caller's old status is overwritten, so an earlier failure cannot leak into this call.
    result = st_good_value;
    call(result);
    const Lines all = file->lines();
    return Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
};

// Returns n values start, start + step, start + 2 * step and so on. A step of 0 gives a constant
// coordinate; whole values of this size are exact in a float, so the expected device numbers are
// exact too.
std::vector<float> ramp(int n, float start, float step) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = start + step * static_cast<float>(k);
  return v;
}

TEST_F(PostScriptLines, PolylinesMarkersFillAreas) {
  struct Case {
    const char* name;
    std::vector<float> x, y;
    // The polyline, marker and fill area routines share this signature, which lets one table drive
    // all three.
    void (*routine)(int, const float*, const float*, int&);
    Lines expected;
  };
  // Two-point horizontal and vertical lines take a short form that doesn't depend on the direction
  // drawn: (5, 1) to (2, 1) has length 3 and left end 2 + 180 = 182, hence "3 182 231 hl". Equal
  // points count as horizontal with length 0. Longer polylines and markers are listed from the
  // last point back, fill areas from the first point on.
  const Case cases[] = {
      {"horizontal: length, left end, y", {5, 2}, {1, 1}, dg_ps_pl, {"3 182 231 hl"}},
      {"two equal points", {7, 7}, {3, 3}, dg_ps_pl, {"0 187 233 hl"}},
      {"vertical: length, x, lower end", {4, 4}, {9, 2}, dg_ps_pl, {"7 184 232 vl"}},
      {"oblique: last point first", {1, 2}, {3, 5}, dg_ps_pl, {"182 235 181 233 2 pl"}},
      {"closed triangle drops its last point", {0, 10, 0, 0}, {0, 0, 10, 0}, dg_ps_pl,
       {"180 240 190 230 180 230 3 cl"}},
      {"fill area first to last", {0, 10, 0}, {0, 0, 10}, dg_ps_fa, {"180 230 190 230 180 240 3 fa"}},
      {"markers last first", {1, 2, 3}, {4, 5, 6}, dg_ps_pm, {"183 236 182 235 181 234 3 pm"}},
      {"negative device coordinates", {-300, -200}, {-400, -400}, dg_ps_pl, {"100 -120 -170 hl"}},
  };
  for (const Case& c : cases) {
    int s = st_good_value;
    const Lines lines = written(
        [&](int& st) { c.routine(static_cast<int>(c.x.size()), c.x.data(), c.y.data(), st); }, s);
    EXPECT_EQ(s, st_good_value) << c.name;
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

TEST_F(PostScriptLines, LongRunsArePackedAndCutIntoPieces) {
  // Points of device coordinates 1180.., 1230..: nine characters a pair, so
  // seven pairs fill a line (a pair ending beyond column 68 closes it).
  const std::vector<float> x = ramp(450, 1000, 1), y = ramp(450, 1000, 1);
  int s = st_good_value;
  Lines lines = written([&](int& st) { dg_ps_pl(450, x.data(), y.data(), st); }, s);
  // Pieces of points 1-200, 200-399 and 399-450, each last point first.
  std::vector<std::string> closers;
  // A line ending in the operator closes one piece, so counting these lines counts the pieces. The
  // 80-column limit is checked on the way, for packed lines and closers alike.
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.size() >= 3 && line.compare(line.size() - 3, 3, " pl") == 0) closers.push_back(line);
  }
  ASSERT_EQ(closers.size(), 3u);
  // The first piece ends at point 200, whose data value is 1199: 1199 + 180 = 1379 and 1199 + 230
  // = 1429. Seven pairs and six blanks make 69 characters.
  EXPECT_EQ(lines[0], "1379 1429 1378 1428 1377 1427 1376 1426 1375 1425 1374 1424 1373 1423");
  EXPECT_TRUE(closers[0].ends_with(" 200 pl")) << closers[0];
  // Neighbouring polyline pieces repeat their common point so that the drawn line has no gap: 200
  // + 200 + 52 is 450 plus the two repeated points.
  EXPECT_TRUE(closers[2].ends_with(" 52 pl")) << closers[2];
  // The second piece starts at point 399 (last first) and ends at point 200.
  const std::size_t second = static_cast<std::size_t>(
      std::find(lines.begin(), lines.end(), closers[0]) - lines.begin() + 1);
  // Point 399 has data value 1398, so it is written as 1578 1628.
  EXPECT_EQ(lines[second].substr(0, 9), "1578 1628");

  // Markers in pieces of 200, 200 and 50 that share no point.
  lines = written([&](int& st) { dg_ps_pm(450, x.data(), y.data(), st); }, s);
  closers.clear();
  for (const std::string& line : lines)
    if (line.size() >= 3 && line.compare(line.size() - 3, 3, " pm") == 0) closers.push_back(line);
  // Nothing has to join two markers, and a repeated point would be drawn twice. The counts
  // therefore add up to exactly 450.
  ASSERT_EQ(closers.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 9), "1379 1429");
  EXPECT_TRUE(closers[2].ends_with(" 50 pm")) << closers[2];

  // A closed polyline of 201 points is written open, in two pieces.
  std::vector<float> cx = ramp(201, 1000, 1), cy = ramp(201, 1000, 0);
  // Making the last x equal to the first closes the polyline, since all y values are 1000.
  cx.back() = cx.front();
  lines = written([&](int& st) { dg_ps_pl(201, cx.data(), cy.data(), st); }, s);
  ASSERT_FALSE(lines.empty());
  // The second piece holds points 200 and 201: the closing point 1000 becomes 1180 and comes
  // first, then 1199 becomes 1379. It stays a "pl" although it is a horizontal pair, and no "cl"
  // appears because a piece alone is not closed.
  EXPECT_EQ(lines.back(), "1180 1230 1379 1230 2 pl");
  // A fill area of 300 points is one run.
  const std::vector<float> fx = ramp(300, 0, 1), fy = ramp(300, 0, 0);
  lines = written([&](int& st) { dg_ps_fa(300, fx.data(), fy.data(), st); }, s);
  ASSERT_FALSE(lines.empty());
  // Filling separate pieces would give a different shape, so the count of 300 stands in one
  // closing line.
  EXPECT_TRUE(lines.back().ends_with(" 300 fa")) << lines.back();
  EXPECT_EQ(s, st_good_value);
}

// Refused calls must leave the file unchanged, set a status and record the routine that refused.
// The clip limits are covered here as well as the point counts.
TEST_F(PostScriptLines, TooFewPointsWriteNothing) {
  const float x[2] = {1, 2}, y[2] = {1, 2};
  struct Case {
    const char* name;
    std::function<void(int&)> call;
    int expected;
    const char* position;
  };
  // Polylines need two points, markers one and fill areas three. Clip limits must rise strictly,
  // so x from 5 to 5 is refused like 5 to 4, and they are checked even when clipping is being
  // switched off.
  const Case cases[] = {
      {"polyline of 1", [&](int& s) { dg_ps_pl(1, x, y, s); }, 130017, "Function DG_PS_PL V0.4"},
      {"markers of 0", [&](int& s) { dg_ps_pm(0, x, y, s); }, 130017, "Function DG_PS_PM V0.2"},
      {"fill area of 2", [&](int& s) { dg_ps_fa(2, x, y, s); }, 130017, "Function DG_PS_FA V0.1"},
      {"clip x2 not above x1", [&](int& s) { dg_ps_clip(true, 5, 1, 5, 9, s); }, 130013,
       "Function DG_PS_CLIP V0.1"},
      {"clip off still checks", [&](int& s) { dg_ps_clip(false, 5, 1, 4, 9, s); }, 130013,
       "Function DG_PS_CLIP V0.1"},
      {"clip y2 not above y1", [&](int& s) { dg_ps_clip(true, 1, 9, 5, 9, s); }, 130014,
       "Function DG_PS_CLIP V0.1"},
  };
  for (const Case& c : cases) {
    int s = st_good_value;
    st_def_system(s);
    EXPECT_TRUE(written(c.call, s).empty()) << c.name;
    EXPECT_EQ(s, c.expected) << c.name;
    // Only the beginning of the recorded position is compared, so text following the version does
    // not matter.
    EXPECT_EQ(st_inq_position().substr(0, std::string(c.position).size()), c.position) << c.name;
  }
}

TEST_F(PostScriptLines, TextIsEscapedAndContinued) {
  struct Case {
    const char* name;
    std::string text;
    Lines expected;
  };
  const std::string hundred(100, 'x');
  // Brackets and backslashes get a backslash, and text that is empty once trailing blanks are
  // dropped writes no line at all. A string is broken after 76 characters with a backslash, which
  // PostScript ignores together with the line end: 100 characters split into 76 and 24, and 77
  // into 76 and 1.
  const Case cases[] = {
      {"escapes", "a(b)\\c", {"(a\\(b\\)\\\\c)", "190 250 tx"}},
      {"blanks only", "    ", {}},
      {"leading blanks count, trailing do not", "  ab  ", {"(  ab)", "190 250 tx"}},
      {"continued after 76 characters",
       hundred,
       {"(" + std::string(76, 'x') + "\\", std::string(24, 'x') + ")", "190 250 tx"}},
      {"closing bracket alone after a full line",
       std::string(77, 'y'),
       {"(" + std::string(76, 'y') + "\\", "y)", "190 250 tx"}},
  };
  for (const Case& c : cases) {
    int s = st_good_value;
    EXPECT_EQ(written([&](int& st) { dg_ps_text(10, 20, c.text, st); }, s), c.expected) << c.name;
    EXPECT_EQ(s, st_good_value) << c.name;
  }
  const Lines clip = written(
      [](int& st) {
        // Clip limits are truncated, not rounded: 10.7 + 180 = 190.7 gives 190, and 100.9 + 180 =
        // 280.9 gives 280. Switching clipping off writes no limits.
        dg_ps_clip(true, 10.7f, 20.2f, 100.9f, 200.5f, st);
        dg_ps_clip(false, 10, 20, 100, 200, st);
      },
      status);
  EXPECT_EQ(clip, (Lines{"190 250 280 430 cp", "initclip"}));
}

TEST_F(PostScriptLines, AttributesWriteOneLineEach) {
  struct Case {
    const char* name;
    std::function<void(int&)> call;
    Lines expected;
    int status;
  };
  const int good = st_good_value;
  // Refused values write nothing and give 130021. Widths scale by 5, so 1 gives 5 and 0.1 ends at
  // 0. Angles go to the nearest degree with halves away from zero: 89.5 gives 90, -0.5 gives -1.
  // Colour components keep four decimals without trailing zeros and must lie in 0 to 1.
  const Case cases[] = {
      {"style 0 is solid", [](int& s) { dg_ps_linestyle(0, s); }, {"0 pt"}, good},
      {"style 5", [](int& s) { dg_ps_linestyle(5, s); }, {}, 130021},
      {"width 1", [](int& s) { dg_ps_linewidth(1.0f, s); }, {"5 pw"}, good},
      {"width 0.1 is the thinnest", [](int& s) { dg_ps_linewidth(0.1f, s); }, {"0 pw"}, good},
      {"width 0", [](int& s) { dg_ps_linewidth(0.0f, s); }, {}, 130021},
      {"marker width 2", [](int& s) { dg_ps_markerwidth(2.0f, s); }, {"10 mw"}, good},
      {"marker size 1", [](int& s) { dg_ps_markerscale(1.0f, s); }, {"52 ms"}, good},
      {"marker size -1", [](int& s) { dg_ps_markerscale(-1.0f, s); }, {}, 130021},
      {"marker type 6", [](int& s) { dg_ps_markertype(6, s); }, {}, 130021},
      {"marker type 4", [](int& s) { dg_ps_markertype(4, s); }, {"4 mt"}, good},
      {"text height 1", [](int& s) { dg_ps_textheight(1.0f, s); }, {"7871 1 tf"}, good},
      {"text height 1.0001", [](int& s) { dg_ps_textheight(1.0001f, s); }, {}, 130021},
      {"angle 89.5", [](int& s) { dg_ps_textangle(89.5f, s); }, {"90 td"}, good},
      {"angle -0.5", [](int& s) { dg_ps_textangle(-0.5f, s); }, {"-1 td"}, good},
      {"angle -0.4", [](int& s) { dg_ps_textangle(-0.4f, s); }, {"0 td"}, good},
      {"alignment unchecked", [](int& s) { dg_ps_textalignment(7, -1, s); }, {"7 -1 ta"}, good},
      {"colour", [](int& s) { dg_ps_linecolour(0, 0.5f, 1, s); }, {"0 0.5 1 pc"}, good},
      {"thirds", [](int& s) { dg_ps_fillcolour(1.0f / 3, 2.0f / 3, 0, s); }, {"0.3333 0.6667 0 fc"},
       good},
      {"marker colour", [](int& s) { dg_ps_markercolour(1, 0, 0, s); }, {"1 0 0 mc"}, good},
      {"text colour", [](int& s) { dg_ps_textcolour(0, 0.39f, 0, s); }, {"0 0.39 0 tc"}, good},
      {"component below 0", [](int& s) { dg_ps_textcolour(-0.0001f, 0, 0, s); }, {}, 130021},
      {"component above 1", [](int& s) { dg_ps_linecolour(0, 1.0001f, 0, s); }, {}, 130021},
  };
  for (const Case& c : cases) {
    // All cases run on the same open workstation, so accepted attributes stay in force; the font
    // size checked after the loop is the one set by "text height 1".
    int s = st_good_value;
    EXPECT_EQ(written(c.call, s), c.expected) << c.name;
    EXPECT_EQ(s, c.status) << c.name;
  }
  // A height that rounds to no size warns and keeps the size in force.
  int s = st_good_value;
  Lines lines;
  // Height 1 corresponds to size 7871, so 0.00005 gives about 0.39, which rounds to 0.
  EXPECT_EQ(capture_stdout([&] { lines = written([](int& st) { dg_ps_textheight(0.00005f, st); }, s); }),
            "WARNING: Attempt to set zero or negative height text characters\n");
  EXPECT_TRUE(lines.empty());
  // The printed text says warning, but the call still leaves a bad status.
  EXPECT_EQ(s, 139999);
  EXPECT_EQ(dg_db_textatts.ps_font_size, 7871);
  // The font line takes the size last written.
  EXPECT_EQ(written([](int& st) { dg_ps_textfont(2, st); }, s = st_good_value),
            (Lines{"7871 2 tf"}));
}

// Runs the inherited SetUp with device type 23, where colour calls write one grey level instead of
// three components.
class PostScriptGreyLines : public PostScriptLines {
 protected:
  int device_type() const override { return 23; }
};

TEST_F(PostScriptGreyLines, ColoursBecomeGreyLevels) {
  struct Case {
    float r, g, b;
    const char* line;
  };
  // The grey level is 0.5 r + 0.39 g + 0.11 b; the weights add up to 1, so white stays 1. For (0,
  // 0.5, 1) that is 0.195 + 0.11 = 0.305.
  const Case cases[] = {{1, 1, 1, "1 pc"}, {1, 0, 0, "0.5 pc"}, {0, 1, 0, "0.39 pc"},
                        {0, 0, 1, "0.11 pc"}, {0, 0.5f, 1, "0.305 pc"}};
  for (const Case& c : cases) {
    int s = st_good_value;
    EXPECT_EQ(written([&](int& st) { dg_ps_linecolour(c.r, c.g, c.b, st); }, s), Lines{c.line});
  }
}

}  // namespace
