// The PostScript file as a printer receives it: header, prologue, page
// set-up, the initial graphics state, page ends and clears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/attributes.h"
#include "graphics/image_output.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/postscript/postscript_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "tests/graphics/postscript_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using PostScriptPages = PostScriptTest;

// Lines from..to (0-based, inclusive) of a file.
Lines slice(const Lines& lines, std::size_t from, std::size_t to) {
  // A range that does not fit gives an empty list, so a file that is too short fails the
  // comparison instead of being read past its end.
  if (to >= lines.size() || from > to) return {};
  return Lines(lines.begin() + static_cast<std::ptrdiff_t>(from),
               lines.begin() + static_cast<std::ptrdiff_t>(to) + 1);
}

// Gives the position of the first equal line, or the number of lines when there is none; slice
// turns that into an empty list.
std::size_t index_of(const Lines& lines, const std::string& line) {
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k] == line) return k;
  return lines.size();
}

TEST_F(PostScriptPages, ColourPortraitFileFromHeaderToPageEnd) {
  open_postscript(21);
  ASSERT_EQ(status, st_good_value);
  dg_update(2, 0, status);
  // The closing line is written here and not by the kernel, so the file must be finished before
  // its last line can be compared.
  file->finish();
  const Lines lines = file->lines();
  // 14 lines of header and variables, 82 of operators and 22 from the scaling to the closing line.
  ASSERT_EQ(lines.size(), 118u);
  // The sizes follow from the longer side of the page region, 230 to 8100 inclusive or 7871 units
  // of 0.1 point. They agree with truncated fractions of it: 7871 / 100 gives the dash 78, 7871 /
  // 250 the gap 31 and 7871 / 150 the marker size 52.
  EXPECT_EQ(slice(lines, 0, 13),
            (Lines{"%!PS-Adobe-2.0", "%%BoundingBox: 18 23 569 810",
                   "%%Creator: Produced by the \"Daro Graphics\" system",
                   "%%Title: \"Daro Graphics\" V1.5 PostScript Output", " ",
                   "% Definition of variables",
                   "/pl_r 0 def /pl_g 0 def /pl_b 0 def /pl_w    5 def /pl_t 0 def",
                   "/pm_r 0 def /pm_g 0 def /pm_b 0 def /pm_t 5 def /pm_s   52 def/pm_w    5 def",
                   "1 setlinejoin /dash  78 def /dot   10 def /gap   31 def",
                   "/fa_r 1 def /fa_g 1 def /fa_b 1 def",
                   "/tx_r 0 def /tx_g 0 def /tx_b 0 def /tx_h 0 def /tx_v 0 def",
                   "/tx_a 0 def /c_a 1 def /s_a 0 def", " ", "% Definition of functions"}));
  // 82 operator lines, then the first page.
  EXPECT_EQ(lines[14], "/pc {  /pl_b exch def /pl_g exch def /pl_r exch def} def");
  EXPECT_EQ(lines[95], "closepath clip} def");
  // The kernel's initial attributes: style 1, colours of indices 1 and 2
  // (black: the named colours stand above them), unit widths, marker type 2,
  // font 1, the default text height while none is set, no alignment or angle.
  EXPECT_EQ(slice(lines, 96, 117),
            (Lines{"0.1 0.1 scale", " 131 1 tf", "% End of prologue", " ",
                   "% Define current graphics state", "1 pt", "0 0 0 pc", "5 pw", "0 0 0 fc",
                   "2 mt", "0 0 0 mc", "52 ms", "5 mw", "131 1 tf", "131 1 tf", "0 0 0 tc",
                   "0 0 ta", "0 td", " ", "showpage", "0.1 0.1 scale",
                   "% End of PostScript file"}));
}

TEST_F(PostScriptPages, InverseLinesOfTheWindowStartTheFileBlack) {
  dg_linecolour(-1, status);  // drawing by inversion, which only X11 has
  open_postscript(21);
  const Lines state = file->lines_after("% Define current graphics state");
  ASSERT_GT(state.size(), 2u);
  // The line type comes first in the initial state, so the line colour is the second line.
  EXPECT_EQ(state[1], "0 0 0 pc");
  EXPECT_EQ(status, st_good_value);
}

TEST_F(PostScriptPages, GreyLandscapeTurnsEveryPage) {
  open_postscript(24);
  dg_update(2, 0, status);
  dg_update(2, 0, status);
  const Lines lines = file->lines();
  ASSERT_GT(lines.size(), 20u);
  // The same positions as in the colour file, but each colour is one grey variable instead of
  // three, and so pc below takes a single operand.
  EXPECT_EQ(slice(lines, 6, 11),
            (Lines{"/pl_g 0 def /pl_w    5 def /pl_t 0 def",
                   "/pm_g 0 def /pm_t 5 def /pm_s   52 def/pm_w    5 def",
                   "1 setlinejoin /dash  78 def /dot   10 def /gap   31 def", "/fa_g 1 def",
                   "/tx_g 0 def /tx_h 0 def /tx_v 0 def", "/tx_a 0 def /c_a 1 def /s_a 0 def"}));
  EXPECT_EQ(lines[14], "/pc {/pl_g exch def} def");
  EXPECT_EQ(lines[36], "pl_w setlinewidth pl_g setgray l_type stroke} bind def");
  // The scaling line comes back after every showpage; the first match is the one in the prologue.
  const std::size_t setup = index_of(lines, "0.1 0.1 scale");
  EXPECT_EQ(slice(lines, setup, setup + 3),
            (Lines{"0.1 0.1 scale", " 131 1 tf", "5871 0 translate 90 rotate", "% End of prologue"}));
  // showpage resets the graphics state, so the scaling and the turn have to be written again after
  // each page. The shift is the sum of the region's x limits plus one: 180 + 5690 + 1 = 5871.
  EXPECT_EQ(file->lines_after(" "),
            (Lines{"showpage", "0.1 0.1 scale", "5871 0 translate 90 rotate", "showpage",
                   "0.1 0.1 scale", "5871 0 translate 90 rotate"}));
  // Grey levels: the kernel's colours are black.
  EXPECT_EQ(lines[index_of(lines, "% Define current graphics state") + 2], "0 pc");
}

TEST_F(PostScriptPages, KeptRegionScalesThePrologue) {
  struct Case {
    const char* name;
    int x_min, y_min, x_max, y_max;
    Lines variables;  // lines 7 and 9 of the prologue
    std::string font_line, rotation;
  };
  // The limits are inclusive: 200 to 3199 is 3000 units, the longer side, which gives the dash
  // 3000 / 100 = 30 and the font size 3000 / 60 = 50. The shift of the turned page is 100 + 1099 +
  // 1 = 1200, and in the second case 4000 + 5999 + 1 = 10000.
  const Case cases[] = {
      {"region of S = 3000", 100, 200, 1099, 3199,
       {"/pl_g 0 def /pl_w    2 def /pl_t 0 def",
        "1 setlinejoin /dash  30 def /dot    4 def /gap   12 def"},
       "  50 1 tf", "1200 0 translate 90 rotate"},
      // A number too wide for its four columns is written whole.
      {"translation of five digits", 4000, 0, 5999, 1999,
       {"/pl_g 0 def /pl_w    1 def /pl_t 0 def",
        "1 setlinejoin /dash  20 def /dot    2 def /gap    8 def"},
       "  33 1 tf", " 10000 0 translate 90 rotate"},
  };
  use_real_device(dg_class_postscript);
  for (const Case& c : cases) {
    // A local file and not the fixture's, so TearDown does not render it. Its destructor frees
    // unit 17 for the next case.
    PostScriptFile f(17);
    ASSERT_TRUE(f.is_open());
    dg_ps_region.x_min = c.x_min;
    dg_ps_region.y_min = c.y_min;
    dg_ps_region.x_max = c.x_max;
    dg_ps_region.y_max = c.y_max;
    int s = st_good_value;
    // The driver is called directly, so the prologue is worked out from the region stored just
    // above. The expected lines are those of a grey, turned page.
    dg_ps_open(17, 1, 1, 0, s);
    EXPECT_EQ(s, st_good_value) << c.name;
    const Lines lines = f.lines();
    ASSERT_GT(lines.size(), 100u) << c.name;
    EXPECT_EQ((Lines{lines[6], lines[8]}), c.variables) << c.name;
    const std::size_t setup = index_of(lines, "0.1 0.1 scale");
    EXPECT_EQ(slice(lines, setup + 1, setup + 2), (Lines{c.font_line, c.rotation})) << c.name;
    f.finish();
  }
}

TEST_F(PostScriptPages, TransformRefusesLimitsThatDoNotIncrease) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2, vx1, vy1, vx2, vy2;
    int expected;
  };
  // In the first case both windows are degenerate, and the x code shows that x is checked before
  // y. The last two give the same code for a bad viewport and a bad window in y.
  const Case cases[] = {
      {"x window degenerate (tested first)", 1, 1, 1, 1, 0, 0, 1, 1, 130013},
      {"x viewport reversed", 0, 0, 1, 1, 0.5f, 0, 0.4f, 1, 130013},
      {"y viewport reversed", 0, 0, 1, 1, 0, 0.6f, 1, 0.5f, 130014},
      {"y window degenerate", 0, 2, 1, 2, 0, 0, 1, 1, 130014},
  };
  dg_ps_region = DgPsRegion{};
  // A valid transform first, so that the refused calls have known values to leave alone.
  dg_ps_transform(0, 0, 1, 1, 0, 0, 1, 1, status);
  const DgPsRegion kept = dg_ps_region;
  for (const Case& c : cases) {
    int s = st_good_value;
    dg_ps_transform(c.x1, c.y1, c.x2, c.y2, c.vx1, c.vy1, c.vx2, c.vy2, s);
    EXPECT_EQ(s, c.expected) << c.name;
    // One value of each axis is compared, so a refusal in y after x had already been stored would
    // show.
    EXPECT_EQ(dg_ps_region.x_scale, kept.x_scale) << c.name;
    EXPECT_EQ(dg_ps_region.y_offset, kept.y_offset) << c.name;
  }
  // Window 10..110 by 20..220 on the viewport 0.1..0.6 by 0.2..0.7.
  dg_ps_transform(10, 20, 110, 220, 0.1f, 0.2f, 0.6f, 0.7f, status);
  // Both axes use 7871 units for a full viewport. Here x_scale is 39.355 and x_offset is 180 +
  // 787.1 - 393.55 = 573.55, so the window edge 10 lands on 967.1, the viewport edge 0.1.
  EXPECT_FLOAT_EQ(dg_ps_region.x_scale, 0.5f * 7871.0f / 100.0f);
  EXPECT_FLOAT_EQ(dg_ps_region.y_scale, 7871.0f * 0.5f / 200.0f);
  EXPECT_FLOAT_EQ(dg_ps_region.x_offset, 180.0f + 0.1f * 7871.0f - 10.0f * dg_ps_region.x_scale);
}

// The kernel's values that PostScript would refuse are written sensibly: the
// file never stops.
TEST_F(PostScriptPages, ValuesTheKernelTakesNeverStopTheFile) {
  open_postscript(21);
  dg_linewidth(0.0f, status);
  dg_markerscale(-2.0f, status);
  dg_markerwidth(0.0f, status);
  dg_datawindow(0, 0, 1, 1, status);
  dg_viewport(0, 0, 1, 1, status);
  dg_textheight(3.0f, status);  // taller than the page
  const float x[2] = {0.1f, 0.3f}, y[2] = {0.1f, 0.4f};
  dg_fillarea(2, x, y, status);
  dg_polyline(2, x, y, status);
  EXPECT_EQ(status, st_good_value);
  // The negative marker scale becomes 0 and the text height is held to 7871, the region's longer
  // side. The point (0.1, 0.1) is truncated to 180 + 787 = 967 and 230 + 787 = 1017. A fill of two
  // points gets its second point twice to make three, and the polyline is written from its last
  // point to its first.
  EXPECT_EQ(body(), (Lines{"0 pw", "0 ms", "0 mw", "7871 1 tf", "967 1017 2541 3378 2541 3378 3 fa",
                           "2541 3378 967 1017 2 pl"}));
}

// Points on the page of page coordinates under the unity transform: 0.1
// point units from the region's lower left corner (18, 23 points).
double point_x(float page) { return 18.0 + 787.1 * page; }
double point_y(float page) { return 23.0 + 787.1 * page; }

// The corners run round the box, so the outline does not cross itself. The coordinates mean page
// positions only while window and viewport are both 0 to 1, and the fill colour stays set
// afterwards.
void fill_page_box(int colour, float x1, float y1, float x2, float y2, int& status) {
  const float x[4] = {x1, x2, x2, x1}, y[4] = {y1, y1, y2, y2};
  dg_fillcolour(colour, status);
  dg_fillarea(4, x, y, status);
}

TEST_F(PostScriptPages, ClearsStayClearsAfterAnImage) {
  open_postscript(21);
  // This clear comes before any image, when ca is still the page clear with four operands.
  dg_clear(status);
  dg_datawindow(0, 0, 1, 1, status);
  dg_viewport(0, 0, 1, 1, status);
  const float image[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // The first image redefines ca with six operands. Its prologue must first keep the old procedure
  // as pg_clear, or later clears would run the image operator with too few operands.
  dg_realcellarray(0.5f, 0.5f, 0.6f, 0.6f, 4, 4, 1, 1, 4, 4, image, 1, 16, status);
  const int red = dg_db_colours.min_index + 2, blue = dg_db_colours.min_index + 4;
  fill_page_box(red, 0.1f, 0.1f, 0.3f, 0.3f, status);
  dg_clear(status);
  // The blue box lies above the red one without touching it, so the red area can turn white only
  // through the clear, and blue shows that drawing goes on after it.
  fill_page_box(blue, 0.1f, 0.4f, 0.3f, 0.45f, status);
  dg_update(2, 0, status);
  EXPECT_EQ(status, st_good_value);
  const Lines lines = body();
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "180 230 5690 8100 ca");
  EXPECT_EQ(lines[1], "/pg_clear /ca load def  % Page clear");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "180 230 5690 8100 pg_clear"), lines.end());
  std::string messages;
  // Rendering also closes the file, so TearDown does not end and render it a second time.
  ASSERT_TRUE(file->render(messages)) << messages;
  const RenderedPage page = file->first_page();
  EXPECT_EQ(page.at_point(point_x(0.2f), point_y(0.2f)), (Rgb8{255, 255, 255}));
  EXPECT_EQ(page.at_point(point_x(0.2f), point_y(0.425f)), (Rgb8{0, 0, 255}));
}

TEST_F(PostScriptPages, LandscapePagesAreTurned) {
  open_postscript(22);
  dg_datawindow(0, 0, 1, 1, status);
  dg_viewport(0, 0, 1, 1, status);
  fill_page_box(dg_db_colours.min_index + 2, 0.1f, 0.1f, 0.2f, 0.2f, status);
  dg_update(2, 0, status);
  std::string messages;
  ASSERT_TRUE(file->render(messages)) << messages;
  // User space is turned about (587.1 points, 0): the box at 96.7 to 175.4
  // across and 101.7 to 180.4 up lands 406.7 to 485.4 across, 96.7 to 175.4 up.
  const RenderedPage page = file->first_page();
  // The middle of the turned box: (406.7 + 485.4) / 2 is about 446 and (96.7 + 175.4) / 2 about
  // 136.
  EXPECT_EQ(page.at_point(446, 136), (Rgb8{255, 0, 0}));
  // The middle of the box as it would lie on an unturned page; white here shows that the turn took
  // effect.
  EXPECT_EQ(page.at_point(136, 141), (Rgb8{255, 255, 255}));
}

}  // namespace
