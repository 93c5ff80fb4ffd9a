/*
 * Exercises the colour table of the graphics kernel: its default colours, the nearest-colour
 * search, rotation, loading and the refusal of bad ranges. The tests change the table through the
 * dg_ calls and read the result straight from the shared dg_db_colours, while device_log shows
 * what reached the output device. A new image range is set before dg_def_colours fills it. Loading
 * and rotating must also make the device reload its colours.
 */
#include "graphics/colour_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "tests/graphics/kernel_fixture.h"
#include "tests/support/capture.h"

namespace {

using ColourTable = KernelTest;

struct Rgb {
  float r, g, b;
};

// The table is flat, three floats to an index counted from 0, so index 49 starts at element 147.
Rgb entry(int index) {
  const float* e = &dg_db_colours.rgb[static_cast<std::size_t>(3 * index)];
  return {e[0], e[1], e[2]};
}

void expect_rgb(int index, Rgb want, const char* what) {
  const Rgb got = entry(index);
  EXPECT_NEAR(got.r, want.r, 1e-6) << what << " index " << index;
  EXPECT_NEAR(got.g, want.g, 1e-6) << what << " index " << index;
  EXPECT_NEAR(got.b, want.b, 1e-6) << what << " index " << index;
}

TEST_F(ColourTable, DefaultsOverTheStandardRanges) {
  expect_rgb(41, {0, 0, 0}, "black");
  expect_rgb(42, {1, 1, 1}, "white");
  expect_rgb(43, {1, 0, 0}, "red");
  expect_rgb(47, {1, 0, 1}, "magenta");
  expect_rgb(48, {0, 1, 1}, "cyan");
  // n = 202: index 49 has p = 1 + 12/201, a mix of points 1 and 2.
  expect_rgb(49, {0, 0, 0.6f * 12.0f / 201.0f}, "first image colour");
  // By the same formula the last index has p = 1 + 12 * 201/201 = 13, the end of the ramp.
  expect_rgb(250, {1, 1, 1}, "last image colour");
  for (int i = 49; i <= 250; ++i)
    for (float v : {entry(i).r, entry(i).g, entry(i).b}) ASSERT_TRUE(v >= 0 && v <= 1) << i;
}

// A range of three does not begin at the dark end: its first two indices share point 7 and the
// last takes point 13. A range of one index gets that last colour, white.
TEST_F(ColourTable, ShortImageRanges) {
  dg_set_imagerange(100, 102, status);
  dg_def_colours(status);
  expect_rgb(100, {1, 1, 0.475f}, "point 7");
  expect_rgb(101, {1, 1, 0.475f}, "point 7");
  expect_rgb(102, {1, 1, 1}, "point 13");
  dg_set_imagerange(120, 120, status);
  dg_def_colours(status);
  expect_rgb(120, {1, 1, 1}, "single index");
}

TEST_F(ColourTable, BestColourByWeightedDistance) {
  int index = -5;
  dg_bestcolour(1, 0, 0, index, status);
  EXPECT_EQ(index, 43);
  dg_bestcolour(0, 1, 1, index, status);
  EXPECT_EQ(index, 48);
  // Grey: black and white are equally far (0.5), and so may be image
  // colours; the first index reaching the smallest distance wins.
  int expected = -1;
  // Larger than any distance possible here, so the first index is always taken as the starting
  // best.
  float best = 1.7e38f;
  for (int i = 41; i <= 250; ++i) {
    const Rgb e = entry(i);
    // The weights add up to 1, so black and white both give 0.5 * (0.3 + 0.59 + 0.11) = 0.5. The
    // strict comparison below keeps the earlier index on a tie.
    const float d = 0.3f * std::fabs(0.5f - e.r) + 0.59f * std::fabs(0.5f - e.g) +
                    0.11f * std::fabs(0.5f - e.b);
    if (d < best) {
      best = d;
      expected = i;
    }
  }
  dg_bestcolour(0.5f, 0.5f, 0.5f, index, status);
  EXPECT_EQ(index, expected);
  // A tie keeps the lower index.
  dg_db_colours.min_index = 41;
  // Only black (41) and white (42) are left to search, the two that tie for mid grey.
  dg_db_colours.max_index = 42;
  dg_bestcolour(0.5f, 0.5f, 0.5f, index, status);
  EXPECT_EQ(index, 41);
  // Nothing allocated: the caller's value stays.
  dg_db_colours.max_index = 40;
  // A maximum of 40 under a minimum of 41 makes the search range empty.
  index = 77;
  dg_bestcolour(0.5f, 0.5f, 0.5f, index, status);
  EXPECT_EQ(index, 77);
}

TEST_F(ColourTable, RotationTurnsTheImageRangeRound) {
  open_active(1, 11);
  dg_open_wk(2, 17, 21, status);
  dg_activate_wk(2, status);
  dg_set_imagerange(60, 63, status);
  const Rgb outside = entry(59);
  const Rgb a{0.1f, 0, 0}, b{0.2f, 0, 0}, c{0.3f, 0, 0}, d{0.4f, 0, 0};
  struct Case {
    int shift;
    Rgb result[4];
  };
  // A positive shift moves colours to higher indices, and the shift counts modulo the 4 entries:
  // -5 and -1000001 both act as -1, and 8 acts as 0.
  const Case cases[] = {
      {1, {d, a, b, c}}, {-5, {b, c, d, a}}, {0, {a, b, c, d}}, {8, {a, b, c, d}}, {-1000001, {b, c, d, a}},
  };
  for (const Case& k : cases) {
    std::array<float, 768> table{};
    const Rgb start[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
      table[static_cast<std::size_t>(3 * (60 + i))] = start[i].r;
    }
    dg_colours(256, 60, 63, table.data(), status);
    // Loading the table logs a reload of its own, which must not be counted as the rotation's.
    device_log.clear();
    dg_rotatelut(k.shift, status);
    for (int i = 0; i < 4; ++i) expect_rgb(60 + i, k.result[i], "rotated");
    // Workstation 2 is active too, yet exactly one reload is expected for each rotation, even when
    // the shift changes nothing.
    ASSERT_EQ(device_log.size(), 1u) << k.shift;
    EXPECT_EQ(device_log[0], "10 load_colours");
  }
  expect_rgb(59, outside, "outside the range");
  EXPECT_EQ(status, st_good_value);
}

TEST_F(ColourTable, LoadingCopiesTheRangeAndReloadsX11) {
  open_active(1, 11);
  std::array<float, 768> table{};
  // The period of 7 does not divide by 3, so neighbouring indices get different colours and a copy
  // that is off by one index is noticed.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<float>(i % 7) / 7.0f;
  const Rgb before = entry(99);
  dg_colours(256, 100, 120, table.data(), status);
  EXPECT_EQ(status, st_good_value);
  // The caller's table is addressed by colour index, not from the start of the range: index 100
  // comes from elements 300 to 302.
  for (int i = 100; i <= 120; ++i)
    expect_rgb(i, {table[3 * i], table[3 * i + 1], table[3 * i + 2]}, "copied");
  expect_rgb(99, before, "left alone");
  EXPECT_EQ(device_log, std::vector<std::string>{"10 load_colours"});
}

TEST_F(ColourTable, LoadingRefusesBadRanges) {
  std::array<float, 768> table{};
  table.fill(0.5f);
  struct Case {
    const char* name;
    int entries, first, last, expected;
  };
  // Zero entries has a status of its own, although its range is outside the table too. A table of
  // 100 entries ends at index 99, so a last index of 100 is refused even though it is below 255.
  const Case cases[] = {
      {"no entries", 0, 0, 10, 130002},
      {"reversed", 256, 10, 9, 130017},
      {"negative first", 256, -1, 9, 130017},
      {"beyond 255", 256, 250, 256, 130017},
      {"beyond the caller's table", 100, 90, 100, 130017},
  };
  const auto saved = dg_db_colours.rgb;
  for (const Case& c : cases) {
    int s = st_good_value;
    dg_colours(c.entries, c.first, c.last, table.data(), s);
    EXPECT_EQ(s, c.expected) << c.name;
  }
  // Compared after all the cases, so no refusal may have copied even part of its range.
  EXPECT_EQ(dg_db_colours.rgb, saved);
}

TEST_F(ColourTable, RangeAndLogFlagNeedTheSystemOpen) {
  dg_set_imagerange(60, 70, status);
  dg_set_logzscaling(true, status);
  int first = 0, last = 0;
  bool log_scaling = false;
  dg_inq_imagerange(first, last, status);
  dg_inq_logzscaling(log_scaling, status);
  EXPECT_EQ(first, 60);
  EXPECT_EQ(last, 70);
  EXPECT_TRUE(log_scaling);
  dg_close(status);
  // With the system closed the call prints one error, and the range 1 to 2 must not replace the
  // stored 60 to 70.
  const auto lines = capture_stdout_lines([&] { dg_set_imagerange(1, 2, status); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ERROR: Daro Graphics system is not open (DG_SET_IMAGERANGE)");
  EXPECT_EQ(dg_db_colours.min_image, 60);
  EXPECT_EQ(dg_db_colours.max_image, 70);
}

}  // namespace
