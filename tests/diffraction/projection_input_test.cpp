// The projection region input answered at the terminal: the corners of the
// region from the line ends (or one end mirrored through a centre) and the
// two limit points, a refused region defined again, and an input too short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/projection_input.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

// Drives vso_inp_projection with piped answers and compares the corners it returns. Each case runs
// inside with_piped_stdin, which hands back the printed text, so the result goes out as one
// bracketed line of a status word and five points, and the test looks for the expected line in
// that text. An empty list of corners stands for an input that ends in escape.
struct Case {
  const char* name;
  bool centre_given;
  std::string input;
  std::vector<float> x, y;  // C1..C4, pixel coordinates; empty: escape
};

TEST(ProjectionInput, CornersFromTheLineAndTheLimits) {
  // In the first case the line lies at x = 5 from y = 5 to 25, and the limits at x = 2 and 9 set
  // the sides. In the second, the end (40, 30) mirrored through (30, 30) gives (20, 30), and the
  // limits set y = 27 and 34.
  const Case cases[] = {
      {"two ends of a vertical line, limits either side", false,
       "2\n5\n5\n5\n25\n2\n2\n10\n9\n12\nYES\n", {2, 2, 9, 9}, {5, 25, 25, 5}},
      {"one end mirrored through the centre", true, "1\n40\n30\n2\n35\n27\n35\n34\nYES\n",
       {20, 40, 40, 20}, {27, 27, 34, 34}},
      {"a refused region is defined again", false,
       "2\n5\n5\n5\n25\n2\n2\n10\n9\n12\nNO\n2\n10\n10\n30\n10\n2\n12\n8\n14\n13\nYES\n",
       {10, 30, 30, 10}, {8, 8, 13, 13}},
      {"one limit point defines no region", false, "2\n5\n5\n5\n25\n1\n2\n10\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.input, [&] {
      std::vector<float> axis(64), data(64 * 64, 0.0f);
      for (int i = 0; i < 64; ++i) axis[i] = i + 0.5f;
      float cx[6] = {}, cy[6] = {};
      int status = st_good_value;
      st_def_system(status);
      VsoDataSet shown;
      shown.data = data.data();
      shown.x_axis = shown.y_axis = axis.data();
      shown.xmaxdat = shown.ymaxdat = shown.xnumdat = shown.ynumdat = 64;
      shown.xendelm = shown.yendelm = 64;
      shown.title = "t";
      shown.xlabel = "x";
      shown.ylabel = "y";
      shown.zlabel = "z";
      vso_inp_projection(shown,
                         {.centre_given = c.centre_given, .x_centre = 30.0f, .y_centre = 30.0f}, cx,
                         cy, status);
      std::printf("[%s", status == st_good_value ? "good" : status == st_escape_value ? "escape" : "bad");
      for (int k = 0; k < 5; ++k) std::printf(" %g,%g", cx[k], cy[k]);
      std::printf("]\n");
    });
    std::string expected = c.x.empty() ? "[escape" : "[good";
    if (!c.x.empty()) {
      char corner[40];
      // The fifth point repeats the first and closes the outline, hence the index modulo 4.
      for (int k = 0; k < 5; ++k) {
        std::snprintf(corner, sizeof corner, " %g,%g", c.x[k % 4], c.y[k % 4]);
        expected += corner;
      }
      expected += "]";
    }
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

}  // namespace
