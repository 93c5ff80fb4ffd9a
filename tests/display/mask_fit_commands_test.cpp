// The mask commands of the keyboard fit menu, called as the menu calls
// them: the terminal threshold, the counts, the colour and the transfer to
// the memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/mask_fit_commands.h"
#include "display/mask_tools.h"
#include "plot/colours.h"
#include "plot/image_display.h"
#include "services/status.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"
#include "tests/support/status_helpers.h"

namespace {

// The mask is kept as bytes because std::vector<bool> has no array of bool to pass on. The sizes
// stand beside the vectors, so a test can give a false size without touching the storage.
struct Arrays {
  int xmax, ymax;
  std::vector<float> data, x_axis, y_axis;
  std::vector<char> mask;
  Arrays(int x, int y)
      : xmax(x), ymax(y), data(static_cast<std::size_t>(x) * y, 0.0f), x_axis(x), y_axis(y),
        mask(static_cast<std::size_t>(x) * y, 0) {
    // The axes run 10, 12, 14 and -5, -4.5, -4, so in the sizes used here no value equals the -1
    // that Memory starts with.
    for (int i = 0; i < x; ++i) x_axis[i] = 10.0f + 2.0f * i;
    for (int j = 0; j < y; ++j) y_axis[j] = -5.0f + 0.5f * j;
  }
  bool* m() { return reinterpret_cast<bool*>(mask.data()); }
  // Takes one-based column and row, columns running fastest: in a 4 wide array (2, 3) is byte (3 -
  // 1) * 4 + 2 - 1 = 9.
  void set(int i, int j) { mask[static_cast<std::size_t>(j - 1) * xmax + i - 1] = 1; }
};

std::string stats(Arrays& a, int xs, int ys, int xe, int ye, int& status) {
  return capture_stdout([&] { vso_maskstats(a.xmax, a.ymax, xs, ys, xe, ye, a.m(), status); });
}

TEST(MaskStatistics, CountsTheRegionAndPrintsThePercentage) {
  struct Case {
    const char* name;
    int xs, ys, xe, ye;
    std::vector<std::pair<int, int>> masked;
    std::vector<std::string> expect;
  };
  // The percentage is of the region, not of the arrays: from 3, 3 to 4, 4 there are four elements,
  // and of the three masked only (4, 4) lies inside, hence 25.
  const Case cases[] = {
      {"nothing masked", 1, 1, 4, 4, {},
       {"INFO: Total number of elements in active data region =       16",
        "      Number of masked elements =        0",
        "      Number of unmasked elements =       16",
        "      Percentage of masked elements =  0.00000000"}},
      {"one in sixteen", 1, 1, 4, 4, {{2, 3}},
       {"      Number of masked elements =        1",
        "      Percentage of masked elements =  6.25000000"}},
      {"a region masked whole prints its hundred per cent", 2, 2, 3, 3,
       {{2, 2}, {3, 2}, {2, 3}, {3, 3}},
       {"INFO: Total number of elements in active data region =        4",
        "      Number of unmasked elements =        0",
        "      Percentage of masked elements = 100.00000000"}},
      {"elements outside the region are not counted", 3, 3, 4, 4, {{1, 1}, {2, 2}, {4, 4}},
       {"      Number of masked elements =        1",
        "      Percentage of masked elements = 25.00000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrays a(4, 4);
    for (auto [i, j] : c.masked) a.set(i, j);
    int status = good_status();
    const std::string out = stats(a, c.xs, c.ys, c.xe, c.ye, status);
    EXPECT_EQ(status, st_good_value);
    // The added newline makes the line end where the expected text does, so further digits would
    // not pass.
    for (const std::string& line : c.expect) EXPECT_NE(out.find(line + "\n"), std::string::npos) << out;
    // Asterisks are the Fortran sign of a number too wide for its field; the hundred per cent
    // case, with three digits before the point, is the one that tests the width.
    EXPECT_EQ(out.find("****"), std::string::npos) << out;
  }
}

TEST(MaskStatistics, ThresholdMaskingOfTheFitMenuThenTheCounts) {
  // Through the terminal prompts, as the fit menu asks them.
  const std::string out = with_piped_stdin("YES\n0.5\n", [] {
    Arrays a(4, 4);
    // Offset 9 is element (2, 3), the only one not below the threshold: the 15 zeros are less than
    // 0.5 and get masked, and 15 of 16 is 93.75 per cent.
    a.data[2 * 4 + 1] = 1.0f;
    int status = good_status();
    vso_maskthreshold(false, 4, 4, 1, 1, 4, 4, a.data.data(), a.m(), status);
    // Takes the mask and the status that the threshold command left, so a failure there would show
    // in the last line printed.
    vso_maskstats(4, 4, 1, 1, 4, 4, a.m(), status);
    std::printf("element (2, 3) masked: %d, status good: %d\n", a.mask[9], status == st_good_value);
  });
  const std::vector<std::string> expect = {
      "WARNING: This option used to also \"un-mask\" elements; this behaviour",
      "LESS THAN COMPARISON",
      "DECISION THRESHOLD DATA VALUE",
      "INFO: Total number of elements in active data region =       16",
      "      Number of masked elements =       15",
      "      Number of unmasked elements =        1",
      "      Percentage of masked elements = 93.75000000",
      "element (2, 3) masked: 0, status good: 1"};
  // Each search starts from the previous match, so the texts must appear in this order: the
  // warning, the two prompts, then the counts.
  std::size_t at = 0;
  for (const std::string& line : expect) {
    at = out.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << out;
  }
}

TEST(MaskStatistics, RegionFaultsAreRefused) {
  struct Case {
    const char* name;
    int xmax, ymax, xs, ys, xe, ye;
    int code;
  };
  // Columns and rows have codes of their own, and so have the X and Y limits; an end beyond the
  // data and an end before the start share one code.
  const Case cases[] = {
      {"no columns", 0, 4, 1, 1, 1, 1, 110001}, {"no rows", 4, 0, 1, 1, 1, 1, 110002},
      {"X end beyond", 4, 4, 1, 1, 5, 4, 110005}, {"X end before start", 4, 4, 3, 1, 2, 4, 110005},
      {"Y end beyond", 4, 4, 1, 1, 4, 5, 110006}, {"Y end before start", 4, 4, 1, 3, 4, 2, 110006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arrays stay 4 by 4 whatever sizes the case passes on.
    Arrays a(4, 4);
    int status = good_status();
    const std::string out = capture_stdout(
        [&] { vso_maskstats(c.xmax, c.ymax, c.xs, c.ys, c.xe, c.ye, a.m(), status); });
    EXPECT_EQ(status, c.code);
    // A refused region must not print a result either.
    EXPECT_EQ(out.find("Percentage"), std::string::npos);
  }
}

// Filled with values the transfer would not write: "old", 7, -3 and -1. Whatever still holds them
// afterwards was left alone.
struct Memory {
  std::vector<float> data, x_axis, y_axis;
  std::string title = "old", xlabel = "old", ylabel = "old", zlabel = "old";
  int xs = 7, ys = 7, xe = 7, ye = 7, xnum = 7, ynum = 7;
  Memory(int x, int y) : data(static_cast<std::size_t>(x) * y, -3.0f), x_axis(x, -1.0f), y_axis(y, -1.0f) {}
};

// Passes four fixed texts. The title "Image" and the label "Counts" are replaced by the mask's
// own, while the two axis labels are taken over.
void transfer(Arrays& a, int xnum, int ynum, Memory& m, int& status) {
  vso_maskmemory("Image", "X label", "Y label", "Counts", a.xmax, a.ymax, xnum, ynum,
                 a.x_axis.data(), a.y_axis.data(), a.m(), m.title, m.xlabel, m.ylabel, m.zlabel,
                 m.xs, m.ys, m.xe, m.ye, m.xnum, m.ynum, m.x_axis.data(), m.y_axis.data(),
                 m.data.data(), status);
}

TEST(MaskTransfer, TheDefinedMaskBecomesAnImageOfOnesAndZeros) {
  Arrays a(6, 5);
  a.set(1, 1);
  a.set(4, 3);
  a.set(6, 5);  // beyond the defined size
  Memory m(6, 5);
  int status = good_status();
  transfer(a, 5, 4, m, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(m.title, "Data Mask");
  EXPECT_EQ(m.xlabel, "X label");
  EXPECT_EQ(m.ylabel, "Y label");
  EXPECT_EQ(m.zlabel, "(1.0 equals masked element)");
  // The region becomes the whole defined size, 5 by 4, not the 6 by 5 of the arrays.
  EXPECT_EQ((std::vector<int>{m.xs, m.ys, m.xe, m.ye, m.xnum, m.ynum}),
            (std::vector<int>{1, 1, 5, 4, 5, 4}));
  for (int j = 1; j <= 5; ++j)
    for (int i = 1; i <= 6; ++i) {
      // The rows keep the stride of the arrays, 6, although only 5 columns are defined; a packed
      // copy would put (4, 3) in the wrong place.
      const float v = m.data[static_cast<std::size_t>(j - 1) * 6 + i - 1];
      if (i > 5 || j > 4)
        EXPECT_EQ(v, -3.0f) << i << ", " << j;
      else
        EXPECT_EQ(v, (i == 1 && j == 1) || (i == 4 && j == 3) ? 1.0f : 0.0f) << i << ", " << j;
    }
  // The axes are copied for the defined elements only; the sixth column and the fifth row keep
  // their -1.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.x_axis[i], a.x_axis[i]);
  EXPECT_EQ(m.x_axis[5], -1.0f);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(m.y_axis[j], a.y_axis[j]);
  EXPECT_EQ(m.y_axis[4], -1.0f);
}

TEST(MaskTransfer, FaultsChangeNothing) {
  struct Case {
    const char* name;
    int xmax, ymax, xnum, ynum, code;
  };
  const Case cases[] = {{"no columns", 0, 5, 1, 1, 110001},
                        {"no rows", 6, 0, 1, 1, 110002},
                        {"defined X beyond the arrays", 6, 5, 7, 4, 110005},
                        {"defined Y beyond the arrays", 6, 5, 5, 6, 110006}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrays a(6, 5);
    // Only the sizes passed on are changed; the vectors keep their 6 by 5 elements.
    a.xmax = c.xmax;
    a.ymax = c.ymax;
    Memory m(6, 5);
    int status = good_status();
    transfer(a, c.xnum, c.ynum, m, status);
    EXPECT_EQ(status, c.code);
    // The title, a count and the first value stand for the three kinds of output: texts, numbers
    // and arrays.
    EXPECT_EQ(m.title, "old");
    EXPECT_EQ(m.xnum, 7);
    EXPECT_EQ(m.data[0], -3.0f);
  }
}

TEST(MaskColour, TheAnswerBecomesTheMaskColour) {
  // Two answers for two calls: the colour, then a pair of backslashes, which the prompt takes as a
  // user escape.
  const std::string out = with_piped_stdin("GREEN\n\\\\\n", [] {
    int status = good_status();
    int green = 0;
    bool found = false;
    // Looks up the colour's number by name, so the test does not depend on its place in the table;
    // found is checked below so that a failed look-up cannot pass as a match.
    gs_give_colour("GREEN", found, green, status);
    vso_maskcolour(status);
    int colour = 0;
    gs_inq_maskcolour(colour, status);
    std::printf("green taken: %d\n", colour == green && found);
    // An escape keeps it.
    vso_maskcolour(status);
    // Remembered before st_def_system resets the status, which is done so that the inquiry after
    // it starts from a good one.
    const bool escaped = status == st_escape_value;
    st_def_system(status);
    gs_inq_maskcolour(colour, status);
    std::printf("escape kept it: %d\n", escaped && colour == green);
  });
  EXPECT_NE(out.find("COLOUR FOR MASKED OFF ELEMENTS"), std::string::npos) << out;
  EXPECT_NE(out.find("green taken: 1"), std::string::npos) << out;
  EXPECT_NE(out.find("escape kept it: 1"), std::string::npos) << out;
}

}  // namespace
