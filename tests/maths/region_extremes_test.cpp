/*
 * Checks the routines for extremes, mean, saturation count, sorting and digit extraction on small
 * inputs whose results can be worked out by hand. Region routines take the two array sizes, the
 * data, then the region as first X, first Y, last X, last Y, counted from 1. The status is passed
 * in and out: a test begins with one from good() and takes a fresh one after a provoked fault,
 * because a bad status on entry can stop the next routine from working.
 */
#include "maths/region_extremes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "maths/region_check.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// 4 x 3 array; the region X 2..3, Y 2..3 holds 7, -2, 5, 9; the values
// outside it are larger and smaller than any inside.
const std::vector<float> grid = {100, 100, 100, 100,  //
                                 -50, 7,   -2,  100,  //
                                 -50, 5,   9,   -50};

TEST(Extremes, RegionOnly) {
  int s = good();
  float lo = 0, hi = 0, mean = 0, one = 0;
  ma_rminmax(4, 3, grid.data(), 2, 2, 3, 3, lo, hi, s);
  EXPECT_EQ(lo, -2.0f);
  EXPECT_EQ(hi, 9.0f);
  ma_rmax(4, 3, grid.data(), 2, 2, 3, 3, one, s);
  EXPECT_EQ(one, 9.0f);
  ma_rmin(4, 3, grid.data(), 2, 2, 3, 3, one, s);
  EXPECT_EQ(one, -2.0f);
  ma_rmean(4, 3, grid.data(), 2, 2, 3, 3, mean, s);
  // The sum 7 - 2 + 5 + 9 is 19 over four elements; 4.75 is exact in float, so no tolerance is
  // needed.
  EXPECT_EQ(mean, 19.0f / 4.0f);
  EXPECT_EQ(s, st_good_value);
}

TEST(Extremes, OneElementAndConstantRegion) {
  const std::vector<float> fives(6, 5.0f);
  float lo = 0, hi = 0;
  int s = good();
  ma_rminmax(3, 2, fives.data(), 1, 1, 3, 2, lo, hi, s);
  EXPECT_EQ(lo, 5.0f);
  EXPECT_EQ(hi, 5.0f);
  // First and last element are both (3, 2), the -2 of the second row, so both extremes must come
  // from that single value.
  ma_rminmax(4, 3, grid.data(), 3, 2, 3, 2, lo, hi, s);
  EXPECT_EQ(lo, -2.0f);
  EXPECT_EQ(hi, -2.0f);
}

TEST(Extremes, StartValuesWinBeyondThem) {
  const std::vector<float> low(3, -3.0e38f), high(3, 3.0e38f);
  float v = 0;
  int s = good();
  // The search for the maximum starts at -1.7e38. The elements, -3.0e38, are finite but lie below
  // it, so the start value itself comes back; the minimum behaves likewise from 1.7e38.
  ma_rmax(3, 1, low.data(), 1, 1, 3, 1, v, s);
  EXPECT_EQ(v, -1.7e38f);
  ma_rmin(3, 1, high.data(), 1, 1, 3, 1, v, s);
  EXPECT_EQ(v, 1.7e38f);
}

// A NaN is passed over wherever it lies (first, inside the row, last, in a
// row of its own), in rows long enough for the vector lanes and the tail.
TEST(Extremes, NaNIsPassedOverWhereverItLies) {
  const int nx = 37, ny = 3;
  std::vector<float> base(nx * ny);
  // 7 and 50 share no factor, so 50 successive elements take the values -20 to 29 once each. Among
  // 111 elements both extremes occur at least twice, and a NaN put on one of them, as at place 0,
  // leaves the expected pair unchanged.
  for (int i = 0; i < nx * ny; ++i) base[i] = static_cast<float>((i * 7) % 50) - 20.0f;
  const float nan = std::nanf("");
  const int places[] = {0, 5, 16, nx - 1, nx, nx * ny - 1};
  for (const int place : places) {
    std::vector<float> a = base;
    a[place] = nan;
    float expect_lo = 1e30f, expect_hi = -1e30f;
    for (int i = 0; i < nx * ny; ++i)
      if (i != place) {
        expect_lo = std::min(expect_lo, a[i]);
        expect_hi = std::max(expect_hi, a[i]);
      }
    int s = good();
    float lo = 0, hi = 0, one = 0;
    ma_rminmax(nx, ny, a.data(), 1, 1, nx, ny, lo, hi, s);
    EXPECT_EQ(lo, expect_lo) << "NaN at " << place;
    EXPECT_EQ(hi, expect_hi) << "NaN at " << place;
    ma_rmax(nx, ny, a.data(), 1, 1, nx, ny, one, s);
    EXPECT_EQ(one, expect_hi) << "NaN at " << place;
    ma_rmin(nx, ny, a.data(), 1, 1, nx, ny, one, s);
    EXPECT_EQ(one, expect_lo) << "NaN at " << place;
  }
}

TEST(Extremes, MeanInDouble) {
  const std::vector<float> a = {1.0f, 2.0f, 4.0f};
  float mean = 0;
  int s = good();
  ma_rmean(3, 1, a.data(), 1, 1, 3, 1, mean, s);
  EXPECT_EQ(mean, static_cast<float>(7.0 / 3.0));
  // 2^24 + 1 ones beside a large value: a float sum would lose the ones.
  std::vector<float> b(1000, 1.0f);
  // From 2^24 upwards floats are 2 apart, so adding 1 rounds back to 2^24 and a float sum would
  // miss the 999 ones: 16777.216 in place of 16778.215.
  b[0] = 16777216.0f;
  ma_rmean(1000, 1, b.data(), 1, 1, 1000, 1, mean, s);
  EXPECT_EQ(mean, static_cast<float>((16777216.0 + 999.0) / 1000.0));
}

TEST(Extremes, FaultLeavesOutputs) {
  float lo = 11, hi = 12, mean = 13;
  int count = 14;
  int s = good();
  // First column 0 gives 20005. Below, last row 4 of 3 gives 20006, and a zero X size gives 20001.
  ma_rminmax(4, 3, grid.data(), 0, 1, 2, 2, lo, hi, s);
  EXPECT_EQ(s, 20005);
  s = good();
  ma_rmean(4, 3, grid.data(), 1, 1, 2, 4, mean, s);
  EXPECT_EQ(s, 20006);
  s = good();
  ma_saturated(0, 3, grid.data(), 1, 1, 2, 2, 1.0f, count, s);
  EXPECT_EQ(s, 20001);
  EXPECT_EQ(lo, 11);
  EXPECT_EQ(hi, 12);
  EXPECT_EQ(mean, 13);
  EXPECT_EQ(count, 14);
}

TEST(Saturated, EqualValuesCount) {
  const std::vector<float> a = {99.9f, 100.0f, 250.0f};
  int count = -1;
  int s = good();
  ma_saturated(3, 1, a.data(), 1, 1, 3, 1, 100.0f, count, s);
  EXPECT_EQ(count, 2);
}

TEST(Sort, CarriesCompanions) {
  struct Case {
    const char* name;
    std::vector<float> values, companions, sorted, moved;
  };
  const Case cases[] = {
      {"three", {3, 1, 2}, {30, 10, 20}, {1, 2, 3}, {10, 20, 30}},
      {"already ascending", {1, 2, 3}, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},
      {"beyond the marker value", {3e38f, 1.7e38f, -1}, {1, 2, 3}, {-1, 1.7e38f, 3e38f}, {3, 2, 1}},
      {"one value", {5}, {6}, {5}, {6}},
  };
  for (const Case& c : cases) {
    std::vector<float> v = c.values, w = c.companions;
    int s = good();
    ma_sort(10, static_cast<int>(v.size()), v.data(), w.data(), s);
    EXPECT_EQ(v, c.sorted) << c.name;
    EXPECT_EQ(w, c.moved) << c.name;
  }
  // Equal values: the first smallest is taken, so the exchanges may reorder
  // equal values among themselves.
  std::vector<float> v = {2, 1, 2, 1}, w = {1, 2, 3, 4};
  int s = good();
  // The first exchange brings the 1 at index 1 to the front: companions 2, 1, 3, 4. The second
  // swaps index 1 with index 3: companions 2, 4, 3, 1.
  ma_sort(4, 4, v.data(), w.data(), s);
  EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 2}));
  EXPECT_EQ(w, (std::vector<float>{2, 4, 3, 1}));
}

TEST(ExDigit, Digits) {
  struct Case {
    int value, digit, expected;
  };
  // Digits count from the right, starting at 1; the sign is ignored and places beyond the number
  // give 0. The smallest int has no positive counterpart in int, so its digits cannot be reached
  // by plain negation.
  const Case cases[] = {{1234, 1, 4},  {1234, 2, 3},        {1234, 5, 0},
                        {-1234, 2, 3}, {2147483647, 10, 2}, {-2147483647 - 1, 10, 2}};
  for (const Case& c : cases) {
    int s = good();
    EXPECT_EQ(ma_exdigit(c.value, c.digit, s), c.expected) << c.value << " " << c.digit;
    EXPECT_EQ(s, st_good_value);
  }
  int s = good();
  ma_exdigit(5, 11, s);
  EXPECT_EQ(s, 20017);
  s = good();
  ma_exdigit(5, 0, s);
  EXPECT_EQ(s, 20017);
  // s still holds 20017 from the call above, so -1 comes back although digit 1 of 5 exists.
  EXPECT_EQ(ma_exdigit(5, 1, s), -1) << "bad status on entry";
}

}  // namespace
