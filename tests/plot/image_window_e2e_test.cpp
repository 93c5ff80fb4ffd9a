// venso draws the current data in its window: the image inside a frame of
// black axes, and the colour bar under it. Each test starts its own virtual
// X server and reads the window back while venso pauses.
#include "tests/plot/window_picture.h"

#include <string>
#include <vector>

namespace {

using namespace window_picture;
using ImageWindow = WindowPicture;

TEST_F(ImageWindow, TheCurrentDataIsDrawnWithFrameAndColourBar) {
  const char* commands[] = {"PLOT DATA", "IMAGE"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    // "IMAGE" is a menu: from the command stream it is left at once.
    const bool menu = std::string(command) == "IMAGE";
    const std::string input = std::string("CREATE DATA\n100\n60\nGAUSSIAN\n50\n30\n1000\n0\n20\n10\n") +
                              command + (menu ? "\nEXIT" : "") + "\nSLEEP\n4\nEXIT\nYES\n";
    VensoResult r;
    const Picture p = run_and_read(input, r,
                                   menu ? std::vector<std::string>{"-key", "-dim100x60", "-com"}
                                        : std::vector<std::string>{"-key", "-dim100x60"});
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    ASSERT_EQ(p.width, 500) << r.out;

    // The axis lines: long runs of black across and down the window.
    const std::vector<int> rows = axis_rows(p);
    std::vector<int> axis_columns;
    for (int column = 0; column < p.width; ++column) {
      int black = 0;
      for (int row = 0; row < p.height; ++row) black += p.at(column, row) == 0;
      if (black > p.height / 4 && black < p.height / 2) axis_columns.push_back(column);
    }
    ASSERT_GE(rows.size(), 4u) << "bottom and top axes and the bar's two edges";
    ASSERT_GE(axis_columns.size(), 2u) << "left and right axes";
    const int top = rows[0], left = axis_columns.front(), right = axis_columns.back();
    int bottom = top;
    for (int row : rows)
      if (row - top < 300 && row > bottom + 1) bottom = row;
    ASSERT_GT(bottom - top, 100) << "the frame";
    // 100 x 60 pixels kept square.
    EXPECT_NEAR(static_cast<double>(bottom - top) / (right - left), 0.6, 0.03);
    // Inside the frame: the peak in the middle stands out of the image's
    // background, and a row across it runs through many colours.
    const int middle_row = (top + bottom) / 2, middle_column = (left + right) / 2;
    EXPECT_NE(p.at(middle_column, middle_row), p.at(left + 3, bottom - 3));
    std::set<unsigned long> image_colours;
    for (int column = left + 2; column < right - 1; ++column)
      image_colours.insert(p.at(column, middle_row));
    EXPECT_GT(image_colours.size(), 30u);
    // Ticks and numbers under the bottom axis.
    int ink = 0;
    for (int row = bottom + 2; row < bottom + 25; ++row)
      for (int column = left; column <= right; ++column) ink += p.at(column, row) == 0;
    EXPECT_GT(ink, 50) << "ticks and numbers of the bottom axis";
    // The colour bar under the frame: between its two edges every image
    // colour from the first to the last.
    const int bar_top = rows[rows.size() - 2], bar_bottom = rows.back();
    EXPECT_GT(bar_top, bottom + 50);
    std::set<unsigned long> bar_colours;
    for (int column = left + 2; column < right - 1; ++column)
      bar_colours.insert(p.at(column, (bar_top + bar_bottom) / 2));
    EXPECT_GT(bar_colours.size(), 50u) << "many colours along the bar";
  }
}

TEST_F(ImageWindow, OneRowOfDataIsDrawnAsAGraph) {
  VensoResult r;
  const Picture p = run_and_read("CREATE DATA\n100\n1\nPLOT DATA\nSLEEP\n4\nEXIT\nYES\n", r);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  ASSERT_EQ(p.width, 500) << r.out;
  // The frame's bottom and top axes and the flat curve of zeros between.
  const std::vector<int> rows = axis_rows(p);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NEAR(rows[1], (rows[0] + rows[2]) / 2, 2) << "0 in the middle of the range";
  EXPECT_LE(colours_of(p).size(), 3u) << "black lines on the white page, no image or bar";
}

}  // namespace
