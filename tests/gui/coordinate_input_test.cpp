// Coordinates by clicks and typed, the region inputs and the clicked-value
// box, on a recording device whose pointer answers a scripted click.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/transform.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/progress_bar.h"
#include "gui/region_input.h"
#include "plot/colours.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

// A file that can't be opened gives an empty string, so the comparison in the test fails instead
// of the reading.
std::string read_all(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string help[1] = {"help"};

// Every test starts from one open device and a graph filling the page, so page x 0.5 is data x 50
// and page y 0.5 is data y 5. Tests set scripted_x and scripted_y in page units, and the same
// click answers each request for a point until they are changed.
struct Coordinates : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    open_active(1, 11);
    gs_def_graphics(status);
    gs_def_colours(status);
    ASSERT_EQ(status, st_good_value);
    // A graph of 0..100 by 0..10 on the whole page.
    gs_set_dddr(0.0f, 0.0f, 100.0f, 10.0f, status);
    // The plot settings and the dg_ window and viewport get the same numbers. Change them
    // together, since the expected data values rest on both.
    gs_set_dgpp(0.0f, 0.0f, 1.0f, 1.0f, status);
    dg_datawindow(0.0f, 0.0f, 100.0f, 10.0f, status);
    dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
    ASSERT_EQ(status, st_good_value);
  }
  // Counts device_log lines that begin with "10 " and the entry. rfind with position 0 is a prefix
  // test, so the trailing blank in "text " keeps longer names out of the count.
  int count(const std::string& entry) const {
    int n = 0;
    for (const std::string& line : device_log) n += line.rfind("10 " + entry, 0) == 0;
    return n;
  }
};

TEST_F(Coordinates, ClicksInsideTheRangeAndTheSnappingBand) {
  struct Case {
    const char* name;
    float click_x;  // page x of the scripted click (the page is 0..1)
    float expected_x;
  };
  // Without snapping, the outer clicks would be data x -1 and 101. They come back as 0 and 100,
  // exactly the edges of the range.
  const Case cases[] = {
      {"inside", 0.5f, 50.0f},
      {"1 % left of the range snaps to its edge", -0.01f, 0.0f},
      {"1 % right snaps to the right edge", 1.01f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted_type = 0;
    scripted_x = c.click_x;
    scripted_y = 0.5f;
    int n = 1;
    // -1 is no expected result, so a call that leaves x and y unset fails the checks below.
    float x = -1, y = -1;
    gs_inp_fcoordinates("CLICK", help, false, 1, n, &x, &y, status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(n, 1);
    EXPECT_NEAR(x, c.expected_x, 1e-3);
    EXPECT_NEAR(y, 5.0f, 1e-4);
  }
}

// Asks for exactly two points and follows them into four places: the console text, the device log,
// the macro file and the log file. Both points are 25, 5 (0.25 of 100 and 0.5 of 10) because the
// scripted click doesn't change.
TEST_F(Coordinates, TwoPointsDrawARubberRectangleAndEcho) {
  const std::string dir = ::testing::TempDir();
  const std::string macro = dir + "coordinates.mac", log = dir + "coordinates.log";
  const std::string out = with_piped_stdin("", [&] {
    int s = st_good_value;
    std::string name = macro;
    int result = 1;
    io_open_asciifile(false, "WRITE", io_unit_outmacro, name, result, s);
    // The flag is set only if the open reported 0, so a file that failed to open isn't marked as
    // ready for recording.
    io_dbdb.outmacro_open = result == 0;
    name = log;
    io_open_asciifile(false, "WRITE", io_unit_log, name, result, s);
    io_dbdb.log_open = result == 0;
    scripted_type = 0;
    scripted_x = 0.25f;
    scripted_y = 0.5f;
    int n = 2;
    float x[2] = {}, y[2] = {};
    // Drops what the set-up drew, so that the rubberband lines printed below come from this call
    // alone.
    device_log.clear();
    gs_inp_fcoordinates("CORNERS", help, false, 2, n, x, y, s);
    // What the callback prints comes back in out, where the checks can search it. Here a good
    // status prints as 1, while the typed-points test below prints it as 0.
    std::printf("n %d status %d\n", n, s == st_good_value);
    for (const std::string& line : device_log)
      if (line.rfind("10 rubberband", 0) == 0) std::printf("%s\n", line.c_str());
    // Both files are closed before read_all opens them, so that all that was written is there to
    // compare.
    io_close_unit(io_unit_outmacro);
    io_close_unit(io_unit_log);
  });
  EXPECT_NE(out.find("n 2 status 1"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Graphical coordinate = "), std::string::npos) << out;
  EXPECT_NE(out.find("10 rubberband 2 25 5"), std::string::npos) << out;
  EXPECT_NE(out.find("10 rubberband 0"), std::string::npos) << "switched off at the end\n" << out;
  // The macro holds the count in 12 columns, then x and y of each point on lines of their own, 14
  // columns wide.
  EXPECT_EQ(read_all(macro),
            "           2\n 2.5000000E+01\n 5.0000000E+00\n 2.5000000E+01\n 5.0000000E+00\n");
  const std::string logged = read_all(log);
  const std::string points = "GRAPHICAL INPUT: 2.5000000E+01 5.0000000E+00\n"
                             "GRAPHICAL INPUT: 2.5000000E+01 5.0000000E+00\n";
  // Only the tail of the log is compared, as other lines may come first. A log shorter than the
  // tail would make the unsigned subtraction wrap and substr throw, so the test stops here
  // instead.
  ASSERT_GE(logged.size(), points.size()) << logged;
  EXPECT_EQ(logged.substr(logged.size() - points.size()), points) << logged;
  std::remove(macro.c_str());
  std::remove(log.c_str());
}

TEST_F(Coordinates, OpenEndedInputFinishesOnThePromptBox) {
  // The graph in the upper half; the click falls on the prompt box in the
  // GUI region, the band at the bottom of the page.
  dg_viewport(0.0f, 0.5f, 1.0f, 1.0f, status);
  scripted_type = 0;
  scripted_x = 0.3f;
  scripted_y = 0.05f;  // page y inside the GUI region, far below the range
  // A count of 0 on entry leaves the number of points open. The first click already ends the
  // input, so the count stays 0 and the status is still good.
  int n = 0;
  float x[5] = {}, y[5] = {};
  gs_inp_fcoordinates("POINTS", help, true, 5, n, x, y, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(n, 0);
}

TEST_F(Coordinates, TypedPointsAndTheirBound) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // The arrays hold two points. Asking for 5 gives status 140005 and leaves n at the 1 passed in,
  // while -3 sets it to 0. The cut-short cases expect text that stops after "status ", so they
  // check the count and accept whatever status follows.
  const Case cases[] = {
      {"two points", "2\n1.5\n2.5\n3\n4\n", "n 2 status 0 x 1.5 3"},
      {"a count below 0 asks for none", "-3\n", "n 0 status 0 x 0 0"},
      {"more than the arrays hold is refused", "5\n", "n 1 status 140005 x 0 0"},
      // Input that ends part way keeps the points typed in full.
      {"the second point cut short", "2\n1.5\n2.5\n", "n 1 status "},
      {"no point typed in full", "2\n", "n 0 status "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.input, [&] {
      int s = st_good_value;
      // With these flags set the points are read from the piped text and not from the scripted
      // pointer.
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      int n = 1;
      float x[2] = {0, 0}, y[2] = {0, 0};
      gs_inp_fcoordinates("POINTS", help, false, 2, n, x, y, s);
      std::printf("n %d status %d x %g %g\n", n, s == st_good_value ? 0 : s, x[0], x[1]);
    });
    EXPECT_NE(out.find("NUMBER OF COORDINATES (GRAPHICAL INPUT)"), std::string::npos) << out;
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
}

TEST_F(Coordinates, ArgumentRefusals) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    int num_help, num_points, max_points, expected;
  };
  // Equal edges are refused like reversed ones: x runs from 0.5 to 0.5. In the last case 3 points
  // are wanted with a maximum of 2.
  const Case cases[] = {
      {"x order", 0.5f, 0, 0.5f, 1, 1, 1, 2, 140013},
      {"y order", 0, 0.5f, 1, 0.4f, 1, 1, 2, 140014},
      {"no help line", 0, 0, 1, 1, 0, 1, 2, 140017},
      {"more wanted than the maximum", 0, 0, 1, 1, 1, 3, 2, 140005},
  };
  for (const Case& c : cases) {
    // The status starts afresh for each case, so that one refusal can't be taken for the next.
    int s = st_good_value, n = c.num_points;
    float x[3] = {}, y[3] = {};
    gs_inp_coordinates(c.x1, c.y1, c.x2, c.y2, "P", io_lines(help, c.num_help), false,
                       c.max_points, n, x, y, s);
    EXPECT_EQ(s, c.expected) << c.name;
  }
}

TEST_F(Coordinates, PageClickReturnsPageCoordinates) {
  scripted_type = 0;
  scripted_x = 0.3f;
  scripted_y = 0.6f;
  float x = 0, y = 0;
  // The result stays in page units. In the units of the graph the same click would be 30 and 6.
  gs_inp_pc(0.0f, 0.0f, 0.7f, 0.15f, "CLICK ANYWHERE", help, x, y, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(x, 0.3f, 1e-5);
  EXPECT_NEAR(y, 0.6f, 1e-5);
}

TEST_F(Coordinates, NearestAxisElement) {
  const float v[4] = {1, 2, 3, 4};
  struct Case {
    float c;
    int n, expected;
  };
  // Element numbers count from 1. The halfway value 2.5 goes up to element 3 and 2.49 down to 2,
  // values beyond either end give the end element, and a single element is the answer whatever the
  // value.
  for (const Case& c : {Case{2.5f, 4, 3}, Case{2.49f, 4, 2}, Case{0.0f, 4, 1}, Case{9.0f, 4, 4},
                        Case{3.0f, 1, 1}}) {
    int e = 0;
    gs_cal_wctopix(c.n, v, c.c, e, status);
    EXPECT_EQ(e, c.expected) << c.c;
  }
}

TEST_F(Coordinates, UnzoomWidensOrSwitchesTheGraphRange) {
  struct Case {
    const char* name;
    int xs, ys, xe, ye, max;
    std::vector<int> expected;
  };
  // Each side moves out by half the width, at least 50, and is then held to 1..max. For 101..200
  // the half-width is 50, giving 51..250. For 10..20 it is raised to 50, so -40 becomes 1 and 20
  // becomes 70. For 400..500 the upper end 550 is cut to 512.
  const Case cases[] = {
      {"a 2-D region", 101, 101, 200, 200, 512, {51, 51, 250, 250}},
      {"half-width raised to 50", 10, 10, 20, 20, 512, {1, 1, 70, 70}},
      {"limited by the data", 400, 400, 500, 500, 512, {350, 350, 512, 512}},
  };
  for (const Case& c : cases) {
    int xs = c.xs, ys = c.ys, xe = c.xe, ye = c.ye;
    gs_inp_unzoom(c.max, c.max, xs, ys, xe, ye, status);
    EXPECT_EQ((std::vector<int>{xs, ys, xe, ye}), c.expected) << c.name;
  }
  // A single row: the automatic range first, then the widening.
  gs_set_autoddr(false, false, false, false, status);
  int xs = 100, ys = 7, xe = 200, ye = 7;
  gs_inp_unzoom(512, 512, xs, ys, xe, ye, status);
  EXPECT_EQ((std::vector<int>{xs, ys, xe, ye}), (std::vector<int>{100, 7, 200, 7}));
  bool a = false, b = false, c = false, d = false;
  gs_inq_autoddr(a, b, c, d, status);
  EXPECT_TRUE(a && b && c && d);
  // The same call now finds the automatic range on and widens: 100 - 50, 200 + 50, 7 - 50 held to
  // 1, and 7 + 50 = 57.
  gs_inp_unzoom(512, 512, xs, ys, xe, ye, status);
  EXPECT_EQ((std::vector<int>{xs, ys, xe, ye}), (std::vector<int>{50, 1, 250, 57}));
  struct Refusal {
    int mx, my, xs, ys, xe, ye, expected;
  };
  // In turn: no data in x, none in y, an x start after its end, and a y end beyond the data.
  for (const Refusal& r : {Refusal{0, 5, 1, 1, 1, 1, 110001}, Refusal{5, 0, 1, 1, 1, 1, 110002},
                           Refusal{5, 5, 3, 1, 2, 1, 110005}, Refusal{5, 5, 1, 1, 1, 6, 110006}}) {
    int s = st_good_value, x1 = r.xs, y1 = r.ys, x2 = r.xe, y2 = r.ye;
    gs_inp_unzoom(r.mx, r.my, x1, y1, x2, y2, s);
    EXPECT_EQ(s, r.expected);
    EXPECT_EQ(x1, r.xs);
  }
}

// Both clicks land on data 5, 5, which would give a range of no size. It is opened by 0.05 on each
// side, 1 % of the value, in x and y alike.
TEST_F(Coordinates, TwoClicksAtOneXOpenTheGraphRange) {
  scripted_type = 0;
  scripted_x = 0.05f;  // data x 5
  scripted_y = 0.5f;
  gs_inp_xyregion(status);
  ASSERT_EQ(status, st_good_value);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_ddr(x1, y1, x2, y2, status);
  EXPECT_NEAR(x1, 4.95f, 1e-4);
  EXPECT_NEAR(x2, 5.05f, 1e-4);
  EXPECT_NEAR(y1, 4.95f, 1e-4);
  EXPECT_NEAR(y2, 5.05f, 1e-4);
  // The flags start as true, so the check shows that the input turned all four off.
  bool a = true, b = true, c = true, d = true;
  gs_inq_autoddr(a, b, c, d, status);
  EXPECT_FALSE(a || b || c || d);
}

TEST_F(Coordinates, TwoDimensionalRegionFromTypedLimits) {
  // The first and third lines answer the x limits: 2.6 and 3.4 are both nearest to element 3. The
  // blank lines leave the y limits at 2 and 3.
  const std::string out = with_piped_stdin("2.6\n\n3.4\n\n", [&] {
    int s = st_good_value;
    io_dbdb.inmacro = io_dbdb.stdin_commands = true;
    const float xa[5] = {1, 2, 3, 4, 5}, ya[4] = {10, 20, 30, 40};
    int xs = 1, ys = 2, xe = 5, ye = 3;
    gs_inp_2dregion(5, 5, xa, 4, 4, ya, xs, ys, xe, ye, s);
    std::printf("region %d %d %d %d status %d\n", xs, ys, xe, ye, s == st_good_value);
  });
  EXPECT_NE(out.find("X-MINIMUM VALUE"), std::string::npos) << out;
  EXPECT_NE(out.find("region 3 2 3 3 status 1"), std::string::npos) << out;
}

TEST_F(Coordinates, ProgressPanelAndItsRefusal) {
  gs_progress("TITLE", 0.5f, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(count("text "), 4) << "title, percentage and both ends of the scale";
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int style = 9;
  int s = st_good_value;
  gs_set_progress(0, 0, 1, 1, 1, s);
  EXPECT_EQ(s, 140017);
  s = st_good_value;
  gs_set_progress(0.5f, 0, 0.5f, 1, 0, s);
  EXPECT_EQ(s, 140013);
  // The position is neither of those passed above, so the two refused calls changed nothing.
  gs_inq_progress(x1, y1, x2, y2, style, status);
  EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{0.0f, 0.0f, 0.7071f, 0.29f}));
}

}  // namespace
