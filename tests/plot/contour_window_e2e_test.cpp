// "CONTOUR PLOT" draws the current data in venso's window as black contour
// rings inside the frame an image would get, without a colour bar. The test
// starts its own virtual X server and reads the window back while venso
// pauses.
#include "tests/plot/window_picture.h"

#include <string>
#include <vector>

namespace {

using namespace window_picture;
using ContourWindow = WindowPicture;

TEST_F(ContourWindow, RingsOfAPeakInTheImageFrame) {
  VensoResult r;
  const Picture p = run_and_read(
      "CREATE DATA\n100\n60\nGAUSSIAN\n50\n30\n1000\n0\n20\n10\nCONTOUR PLOT\nSLEEP\n4\n"
      "EXIT\nYES\n",
      r);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  ASSERT_EQ(p.width, 500) << r.out;
  EXPECT_LE(colours_of(p).size(), 3u) << "black lines on the white page: no image, no bar";

  const std::vector<int> rows = axis_rows(p);
  ASSERT_GE(rows.size(), 2u);
  std::vector<int> axis_columns;
  for (int column = 0; column < p.width; ++column) {
    int black = 0;
    for (int row = 0; row < p.height; ++row) black += p.at(column, row) == 0;
    if (black > p.height / 4) axis_columns.push_back(column);
  }
  ASSERT_GE(axis_columns.size(), 2u);
  const int top = rows.front(), bottom = rows.back();
  const int left = axis_columns.front(), right = axis_columns.back();
  // The frame of a 100 x 60 image with square pixels.
  EXPECT_NEAR(static_cast<double>(bottom - top) / (right - left), 0.6, 0.03);
  // Across the middle the line meets the ten rings on each side of the
  // peak: many separate black runs.
  const int middle = (top + bottom) / 2;
  int runs = 0;
  for (int column = left + 3; column < right - 3; ++column)
    runs += p.at(column, middle) == 0 && p.at(column - 1, middle) != 0;
  EXPECT_GE(runs, 12) << "rings on both sides of the peak";
  // Nothing under the frame but its numbers and label: no bar.
  int ink = 0;
  for (int row = bottom + 70; row < p.height; ++row)
    for (int column = left; column <= right; ++column) ink += p.at(column, row) == 0;
  EXPECT_LT(ink, 200);
}

}  // namespace
