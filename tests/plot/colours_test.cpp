// Colour tables stretched over the image colour indices, the named colours
// and their dialogues.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/colour_table.h"
#include "graphics/kernel_state.h"
#include "plot/colours.h"
#include "plot/plot_state.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/support/piped_stdin.h"

namespace {

using Table = std::array<float, 3 * 256>;

// Two control colours, black then white, each stored as red, green and blue in turn.
const float grey_points[6] = {0, 0, 0, 1, 1, 1};

// Every test starts with a table full of -1, which is no colour intensity, so entries the code did
// not write can be told from black. The tests on grey scales read red alone, as the three parts
// are equal there.
struct ColourTables : KernelTest {
  void SetUp() override {
    KernelTest::SetUp();
    table.fill(-1.0f);
  }
  float red(int index) const { return table[static_cast<std::size_t>(3 * index)]; }
  Table table;
};

// For indices 127 and 128, j is 128 and 129, which give 127.5 and 128.496. Both round to level
// 128, so the two entries are equal.
TEST_F(ColourTables, GreyScaleOverTheWholeRange) {
  gs_cal_colourtable(2, 2, grey_points, 0, 255, 256, 256, table.data(), status);
  ASSERT_EQ(status, st_good_value);
  // Index j - 1 takes level nint(j / 256 * 255): the first index is one step
  // above black, and one level serves two neighbours near the middle.
  EXPECT_NEAR(red(0), 1.0f / 255.0f, 1e-7);
  EXPECT_FLOAT_EQ(red(255), 1.0f);
  EXPECT_FLOAT_EQ(red(127), red(128));
  EXPECT_NEAR(red(126), 127.0f / 255.0f, 1e-6);
  EXPECT_NEAR(red(129), 129.0f / 255.0f, 1e-6);
  // 256 entries with one equal pair leave 255 different values. Level 0 is the one that is never
  // reached, so pure black is missing at full resolution.
  int distinct = 1;
  for (int i = 1; i < 256; ++i) distinct += red(i) != red(i - 1);
  EXPECT_EQ(distinct, 255);
}

TEST_F(ColourTables, LevelsGiveBandsOfEqualColour) {
  struct Case {
    const char* name;
    int first, last, levels;
    std::vector<float> expected;  // red of first..last
  };
  // The level is nint(j / n * (levels - 1)), with j counted from 1 over n indices. For three
  // levels over five indices that is 0.4, 0.8, 1.2, 1.6 and 2.0, rounded to 0, 1, 1, 2, 2, hence
  // red 0, 0.5, 0.5, 1, 1. A single index has j = n and therefore takes the last colour.
  const Case cases[] = {
      {"two levels: below one half black", 10, 17, 2, {0, 0, 0, 1, 1, 1, 1, 1}},
      {"one level: all the first colour", 0, 3, 1, {0, 0, 0, 0}},
      {"no levels: all the first colour", 0, 3, 0, {0, 0, 0, 0}},
      {"three levels over five", 0, 4, 3, {0, 0.5f, 0.5f, 1, 1}},
      {"one index", 7, 7, 256, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.fill(-1.0f);
    int s = st_good_value;
    gs_cal_colourtable(2, 2, grey_points, c.first, c.last, c.levels, 256, table.data(), s);
    ASSERT_EQ(s, st_good_value);
    for (int i = c.first; i <= c.last; ++i)
      EXPECT_FLOAT_EQ(red(i), c.expected[static_cast<std::size_t>(i - c.first)]) << i;
    // A range starting at 0 has no entry before it, and reading one would go outside the table.
    if (c.first > 0) {
      EXPECT_EQ(red(c.first - 1), -1.0f) << "outside the range untouched";
    }
  }
}

TEST_F(ColourTables, RefusedArgumentsLeaveTheTable) {
  struct Case {
    const char* name;
    int max_points, num_points, first, last, expected;
  };
  // The last case ends at 256 while the table has 256 entries, so its highest valid index is 255.
  const Case cases[] = {
      {"no room for points", 0, 0, 0, 9, 140001},
      {"no points", 2, 0, 0, 9, 140005},
      {"more points than room", 2, 3, 0, 9, 140005},
      {"range decreasing", 2, 2, 9, 0, 140013},
      {"range past the table", 2, 2, 250, 256, 140006},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s = st_good_value;
    gs_cal_colourtable(c.max_points, c.num_points, grey_points, c.first, c.last, 10, 256,
                       table.data(), s);
    EXPECT_EQ(s, c.expected);
    // All 768 values must still be -1, which shows that the arguments are checked before anything
    // is written.
    for (float v : table) ASSERT_EQ(v, -1.0f);
  }
}

// A choice is only stored by gs_set_lutchoice, and gs_colours then computes the table and loads it
// into the kernel. Choice 0 means the table already in use, loaded again.
TEST_F(ColourTables, ChosenTableReachesTheKernelAndChoiceZeroReloadsIt) {
  open_active(1, 11);
  dg_db_colours.min_image = 20;
  dg_db_colours.max_image = 29;
  gs_set_lutchoice(4, 10, status);  // inverse grey-scale
  gs_colours(status);
  ASSERT_EQ(status, st_good_value);
  const auto kernel_red = [](int i) { return dg_db_colours.rgb[static_cast<std::size_t>(3 * i)]; };
  EXPECT_FLOAT_EQ(kernel_red(29), 0.0f);
  // Ten levels over ten indices put the first index at nint(0.9) = 1, so the inverse scale starts
  // at 1 - 1/9 = 8/9 and not at white.
  EXPECT_FLOAT_EQ(kernel_red(20), 8.0f / 9.0f);
  // Overwriting the kernel's colours makes the reload visible. Without this the old values would
  // pass the checks below even if choice 0 did nothing.
  dg_db_colours.rgb.fill(0.5f);
  gs_set_lutchoice(0, 10, status);
  gs_colours(status);
  EXPECT_FLOAT_EQ(kernel_red(29), 0.0f);
  EXPECT_FLOAT_EQ(kernel_red(20), 8.0f / 9.0f);
  EXPECT_FLOAT_EQ(kernel_red(19), 0.5f) << "only the image range is loaded";

  int choice = 0, levels = 0;
  gs_def_lutchoice(status);
  gs_inq_lutchoice(choice, levels, status);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(levels, 10);
  // The tables are numbered 1 to 11. A choice beyond them is refused and the earlier one stays in
  // force.
  gs_set_lutchoice(12, 5, status);
  EXPECT_EQ(status, 140017);
  status = st_good_value;
  gs_inq_lutchoice(choice, levels, status);
  EXPECT_EQ(choice, 2);
}

TEST_F(ColourTables, EveryTableEndsOnItsLastControlColour) {
  // Upside down is geographical reversed: its last index is black; the
  // repeating table's 63 points end on white.
  struct Case {
    int choice;
    float red, green, blue;
  };
  const Case ends[] = {{1, 1, 0, 0}, {2, 1, 1, 1},  {3, 1, 1, 1}, {4, 0, 0, 0},
                       {5, 1, 1, 1}, {6, 1, 1, 1},  {7, 1, 1, 1}, {8, 1, 1, 1},
                       {9, 1, 1, 1}, {10, 0, 0, 0}, {11, 1, 1, 1}};
  dg_db_colours.min_image = 0;
  dg_db_colours.max_image = 255;
  for (const Case& c : ends) {
    // Choices count from 1 and the list of names from 0.
    SCOPED_TRACE(gs_lut_names()[static_cast<std::size_t>(c.choice - 1)]);
    gs_set_lutchoice(c.choice, 256, status);
    gs_colours(status);
    ASSERT_EQ(status, st_good_value);
    // With 256 levels over 256 indices, index 255 takes level 255, which is exactly the last
    // control colour.
    const float* e = &dg_db_colours.rgb[3 * 255];
    EXPECT_NEAR(e[0], c.red, 1e-6);
    EXPECT_NEAR(e[1], c.green, 1e-6);
    EXPECT_NEAR(e[2], c.blue, 1e-6);
  }
}

// Names match in either case and with blanks after them, but not with blanks in front or cut
// short. Numbers and names must also convert back into each other for all 15 colours.
TEST(NamedColours, NamesAndNumbers) {
  struct Case {
    const char* name;
    bool found;
    int number;
  };
  const Case cases[] = {
      {"violet", true, 12},     {"BLACK", true, 1},    {"White", true, 2},
      {"(0 index)", true, 13},  {"(1 INDEX)", true, 14}, {"INVERSE", true, 15},
      {"GREY  ", true, 10},     {" RED", false, 0},    {"BL", false, 0},
      {"PURPLE", false, 0},     {"", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int s = st_good_value, number = 0;
    // Starting from the opposite answer makes sure that found is really set by the call.
    bool found = !c.found;
    gs_give_colour(c.name, found, number, s);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(number, c.number);
  }
  const char* given[] = {"BLACK", "WHITE",  "RED",  "GREEN",  "BLUE",      "YELLOW",    "MAGENTA",
                         "CYAN",  "ORANGE", "GREY", "BROWN", "VIOLET", "(0 INDEX)", "(1 INDEX)",
                         "INVERSE"};
  for (int n = 1; n <= 15; ++n) {
    int s = st_good_value, back = 0;
    bool found = false;
    std::string name;
    gs_give_colourname(n, found, name, s);
    EXPECT_TRUE(found);
    EXPECT_EQ(name, given[n - 1]);
    gs_give_colour(name, found, back, s);
    EXPECT_EQ(back, n);
  }
  // A number outside 1 to 15 only clears found. The name passed in keeps its old value, so a
  // caller has to look at found first.
  for (int n : {0, 16, -1}) {
    int s = st_good_value;
    bool found = true;
    std::string name = "unchanged";
    gs_give_colourname(n, found, name, s);
    EXPECT_FALSE(found) << n;
    EXPECT_EQ(name, "unchanged");
  }
}

TEST_F(ColourTables, NamedColoursFindTheNearestDeviceColours) {
  // The kernel's drawing colours stand at the lowest indices in the order
  // black, white, red, green, blue, yellow, magenta, cyan: the first eight
  // colour numbers find them there. Orange, grey, brown and violet take the
  // nearest grey of the image range.
  dg_db_colours.min_index = 0;
  dg_db_colours.max_index = 255;
  dg_db_colours.min_image = 8;
  dg_db_colours.max_image = 255;
  // The order matters: the drawing colours and then the greys have to be in the kernel before
  // gs_def_colours searches it for the nearest ones.
  dg_def_colours(status);
  gs_set_lutchoice(3, 248, status);
  gs_colours(status);
  gs_def_colours(status);
  ASSERT_EQ(status, st_good_value);
  // The nearest allocated colour by 0.3 |dr| + 0.59 |dg| + 0.11 |db|, the
  // lowest index on a tie, searched here directly.
  const auto nearest = [](float r, float g, float b) {
    int best = 0;
    float best_distance = 1e30f;
    for (int i = 0; i <= 255; ++i) {
      const float* e = &dg_db_colours.rgb[static_cast<std::size_t>(3 * i)];
      const float d = 0.3f * std::fabs(e[0] - r) + 0.59f * std::fabs(e[1] - g) +
                      0.11f * std::fabs(e[2] - b);
      // The strict comparison keeps the first of several equally near colours, which is the lowest
      // index.
      if (d < best_distance) {
        best_distance = d;
        best = i;
      }
    }
    return best;
  };
  const float rgb[12][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0},        {0, 1, 0},
                            {0, 0, 1}, {1, 1, 0}, {1, 0, 1},        {0, 1, 1},
                            {1, 0.749f, 0}, {0.5f, 0.5f, 0.5f}, {0.639f, 0.349f, 0},
                            {0.8666f, 0.235f, 1}};
  for (int n = 1; n <= 8; ++n)
    EXPECT_EQ(gs_db_colours.index[static_cast<std::size_t>(n - 1)], n - 1) << n;
  for (int n = 9; n <= 12; ++n)
    EXPECT_EQ(gs_db_colours.index[static_cast<std::size_t>(n - 1)],
              nearest(rgb[n - 1][0], rgb[n - 1][1], rgb[n - 1][2]))
        << n;
  // Element 9 belongs to colour number 10, grey. The indices below 8 hold the drawing colours, so
  // a grey must come from the image range.
  EXPECT_GE(gs_db_colours.index[9], 8) << "grey is found among the image greys";
  // Only the last three values are read. The two index colours stand for indices 0 and 1
  // themselves and INVERSE is marked by -1, so none of them is searched for.
  const int expected[15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, -1};
  for (int n = 13; n <= 15; ++n)
    EXPECT_EQ(gs_db_colours.index[static_cast<std::size_t>(n - 1)], expected[n - 1]) << n;
}

// The four input lines serve three calls. The first takes violet, the empty line keeps the 12
// already set, and the third call refuses PURPLE, asks again and takes red. The refusal is handled
// inside the dialogue, so status is still good afterwards.
TEST(ColourDialogues, ColourByNameFromTheInput) {
  const std::string out = with_piped_stdin("violet\n\nPURPLE\nred\n", [] {
    int s = st_good_value;
    int colour = 3;
    gs_inp_colour("LINE COLOUR", true, colour, s);
    std::printf("first %d\n", colour);
    gs_inp_colour("LINE COLOUR", true, colour, s);
    std::printf("kept %d\n", colour);
    gs_inp_colour("LINE COLOUR", false, colour, s);
    std::printf("after refusal %d %d\n", colour, s == st_good_value);
  });
  EXPECT_NE(out.find("first 12"), std::string::npos) << out;
  EXPECT_NE(out.find("kept 12"), std::string::npos) << out;
  EXPECT_NE(out.find("does not correspond"), std::string::npos) << out;
  EXPECT_NE(out.find("after refusal 3 1"), std::string::npos) << out;
}

// A table may be named by part of its name: temp selects number 8. The answer 300 is not accepted
// as a number of levels, and the next line, 4, is used in its place.
TEST(ColourDialogues, TableAndLevelsFromTheInput) {
  const std::string out = with_piped_stdin("temp\n300\n4\n", [] {
    int s = st_good_value;
    dg_open(0, s);
    dg_db_colours.min_image = 0;
    dg_db_colours.max_image = 99;
    gs_set_lutchoice(2, 100, s);
    gs_inp_lut(s);
    int choice = 0, levels = 0;
    gs_inq_lutchoice(choice, levels, s);
    std::printf("table %d levels %d status %d\n", choice, levels, s == st_good_value);
  });
  EXPECT_NE(out.find("COLOUR SCHEME"), std::string::npos) << out;
  EXPECT_NE(out.find("NUMBER OF LEVELS"), std::string::npos) << out;
  EXPECT_NE(out.find("table 8 levels 4 status 1"), std::string::npos) << out;
}

}  // namespace
