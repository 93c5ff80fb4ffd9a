/*
 * Exercises routines that work on a rectangular region of one or two arrays, checking element
 * values, the status code and the recorded position. The refusal rules are table driven: small
 * adapters give routines with different argument lists one call shape, so the same faulty regions
 * run through them all. Later tests take the arithmetic, flips, moves, transposes and variances
 * one by one, comparing results with values worked out by hand or by element index. The status
 * passes by reference from call to call, and a bad one turns the next call into a no-op, so it is
 * set good again after an expected fault.
 */
#include "maths/region_arithmetic.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "tests/support/capture.h"

namespace {

// Returns whatever status st_def_system leaves, so a setup that failed would show up in the
// caller's status check.
int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// The cast to unsigned char matters because toupper is undefined for a negative char value.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Trailing blanks are cut so that callers can compare with plain text. For an all-blank position
// find_last_not_of gives npos, npos + 1 wraps to 0, and the result is an empty string.
std::string position() {
  std::string p = st_inq_position();
  return p.substr(0, p.find_last_not_of(' ') + 1);
}

// A filled array whose every element differs, to see what a routine touched.
std::vector<float> ramp(int nx, int ny, float start = 1.0f) {
  // One factor is widened first, so the product is formed in size_t rather than int.
  std::vector<float> a(static_cast<std::size_t>(nx) * ny);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = start + static_cast<float>(i);
  return a;
}

// Dimensions of the array, then the region's first and last elements. Coordinates count from 1 and
// both ends belong to the region, so xs = xe = 2 is one column.
struct Region {
  int xmax, ymax, xs, ys, xe, ye;
};

struct RegionCase {
  const char* name;
  Region r;
  int expected;  // status after the call
};

// The order of the tests is part of the contract: dimensions before region, X before Y. With
// dimensions 0 x 0 and region 1..1 the region is out of range too, yet 20001 must win over 20005.
const RegionCase one_array_cases[] = {
    {"whole array", {4, 3, 1, 1, 4, 3}, st_good_value},
    {"one element", {4, 3, 2, 2, 2, 2}, st_good_value},
    {"both dimensions bad: X first", {0, 0, 1, 1, 1, 1}, 20001},
    {"Y dimension bad", {4, 0, 1, 1, 1, 1}, 20002},
    {"X end past dimension", {4, 3, 1, 1, 5, 3}, 20005},
    {"Y end past dimension", {4, 3, 1, 1, 4, 4}, 20006},
    {"X start below 1", {4, 3, 0, 1, 4, 3}, 20005},
    {"Y start below 1", {4, 3, 1, 0, 4, 3}, 20006},
    {"X start above end", {4, 3, 3, 1, 2, 3}, 20005},
    {"Y start above end", {4, 3, 1, 3, 4, 2}, 20006},
    {"X and Y regions bad: X first", {4, 3, 1, 1, 5, 4}, 20005},
};

// Every one-array routine, called on a region with its own argument list.
using OneArrayCall = std::function<void(const Region&, float*, int&)>;
// The name is more than a label: in upper case it forms the position text expected after a fault,
// so it has to match the routine.
struct Member {
  const char* name;
  OneArrayCall call;
};

std::vector<Member> one_array_members() {
  return {
      {"ma_rvalue", [](const Region& r, float* a,
                       int& s) { ma_rvalue(r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, 0.0f, a, s); }},
      {"ma_rcmult", [](const Region& r, float* a,
                       int& s) { ma_rcmult(r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, 2.0f, a, s); }},
      {"ma_rcadd", [](const Region& r, float* a,
                      int& s) { ma_rcadd(r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, 2.0f, a, s); }},
      {"ma_logarithm", [](const Region& r, float* a,
                          int& s) { ma_logarithm(r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, a, s); }},
      {"ma_power",
       [](const Region& r, float* a, int& s) {
         // 77 is a marker, unlike the codes 0, 1 and 2 that the Power test expects. Finding it
         // intact after a fault shows that the problem code was not written.
         int problem = 77;
         ma_power(r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, 3.0f, a, problem, s);
         if (s != st_good_value) {
           EXPECT_EQ(problem, 77) << "problem code changed on a fault";
         }
       }},
      {"ma_threshold",
       [](const Region& r, float* a, int& s) {
         // Both bounds are in use and in order (2 below 3), so the call cannot raise 20013 and
         // hide the region code under test.
         ma_threshold(r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, true, true, 2.0f, 3.0f, a, s);
       }},
      {"ma_rflip", [](const Region& r, float* a,
                      int& s) { ma_rflip(true, r.xmax, r.ymax, r.xs, r.ys, r.xe, r.ye, a, s); }},
  };
}

TEST(RegionCheck, OneArrayCodesAreTheSameForEveryMember) {
  for (const Member& m : one_array_members()) {
    for (const RegionCase& c : one_array_cases) {
      // The 36 elements are more than the 4 x 3 array the cases describe, so a write one column or
      // row past its end still lands in the vector and shows up against the saved copy.
      std::vector<float> a = ramp(6, 6);
      const std::vector<float> before = a;
      int s = good();
      // A region fault can print its limits, as the RValue test shows, so output is captured to
      // keep it out of the test log.
      capture_stdout([&] { m.call(c.r, a.data(), s); });
      EXPECT_EQ(s, c.expected) << m.name << ": " << c.name;
      if (c.expected != st_good_value) {
        EXPECT_EQ(a, before) << m.name << ": " << c.name << " changed the array";
        EXPECT_EQ(position(), "Subroutine " + upper(m.name) + " V0.1") << c.name;
      }
    }
  }
}

TEST(RegionCheck, PositionNamesTheRoutine) {
  float a[4] = {};
  int s = good();
  ma_rcadd(2, 2, 1, 1, 3, 2, 1.0f, a, s);
  EXPECT_EQ(position(), "Subroutine MA_RCADD V0.1");
}

// The region is valid, so only the status test on entry can stop the work. It must come before the
// position is recorded as well, or the text saved here would be replaced and the place of the
// first fault lost.
TEST(RegionCheck, BadStatusOnEntryChangesNothing) {
  std::vector<float> a = ramp(3, 3);
  const std::vector<float> before = a;
  int s = good();
  st_save("Subroutine EARLIER V1.0");
  s = 20005;
  for (const Member& m : one_array_members()) {
    m.call({3, 3, 1, 1, 3, 3}, a.data(), s);
    EXPECT_EQ(s, 20005) << m.name;
  }
  float b[9] = {};
  // Had the sum been done, b[0] would be 1, the first value of the ramp.
  ma_radd(3, 3, 1, 1, 3, 3, a.data(), 3, 3, b, s);
  EXPECT_EQ(a, before);
  EXPECT_EQ(b[0], 0.0f);
  EXPECT_EQ(position(), "Subroutine EARLIER V1.0");
}

// Dimensions of array 1, then of array 2, then one region that applies to both and must fit inside
// each.
struct TwoArrayCase {
  const char* name;
  int x1, y1, x2, y2, xs, ys, xe, ye;
  int expected;
};

TEST(RegionCheck, TwoArrayCodes) {
  // In the second case y1 and x2 are both 0, and the expected 20001 shows that both X dimensions
  // are tested before either Y. In the fourth, X end 4 fits array 1 (5 wide) but not array 2 (3
  // wide), which gives 20005.
  const TwoArrayCase cases[] = {
      {"inside both", 5, 4, 3, 2, 1, 1, 3, 2, st_good_value},
      {"second X dimension tested before first Y", 5, 0, 0, 2, 1, 1, 1, 1, 20001},
      {"Y dimension of array 2", 5, 4, 3, 0, 1, 1, 1, 1, 20002},
      {"X end inside array 1 only", 5, 4, 3, 4, 1, 1, 4, 2, 20005},
      {"Y end inside array 1 only", 5, 4, 5, 2, 1, 1, 3, 3, 20006},
      {"X start below 1", 5, 4, 5, 4, 0, 1, 3, 2, 20005},
      {"Y start below 1", 5, 4, 5, 4, 1, -2, 3, 2, 20006},
  };
  using TwoArrayCall =
      std::function<void(const TwoArrayCase&, float*, float*, float*, float*, int&)>;
  // The shared signature carries two data and two variance arrays; adapters for routines without
  // variances ignore the extra two. ma_rcopy takes array 1 ahead of the region, unlike the others.
  const std::pair<const char*, TwoArrayCall> members[] = {
      {"ma_radd", [](const TwoArrayCase& c, float* a, float*, float* b, float*,
                     int& s) { ma_radd(c.x1, c.y1, c.xs, c.ys, c.xe, c.ye, a, c.x2, c.y2, b, s); }},
      {"ma_rsubtract",
       [](const TwoArrayCase& c, float* a, float*, float* b, float*, int& s) {
         ma_rsubtract(c.x1, c.y1, c.xs, c.ys, c.xe, c.ye, a, c.x2, c.y2, b, s);
       }},
      {"ma_rmultiply",
       [](const TwoArrayCase& c, float* a, float*, float* b, float*, int& s) {
         ma_rmultiply(c.x1, c.y1, c.xs, c.ys, c.xe, c.ye, a, c.x2, c.y2, b, s);
       }},
      {"ma_rdivide",
       [](const TwoArrayCase& c, float* a, float*, float* b, float*, int& s) {
         ma_rdivide(c.x1, c.y1, c.xs, c.ys, c.xe, c.ye, a, c.x2, c.y2, b, s);
       }},
      {"ma_rvarmult",
       [](const TwoArrayCase& c, float* a, float* va, float* b, float* vb, int& s) {
         ma_rvarmult(c.x1, c.y1, c.xs, c.ys, c.xe, c.ye, a, va, c.x2, c.y2, b, vb, s);
       }},
      {"ma_waverage",
       [](const TwoArrayCase& c, float* a, float* va, float* b, float* vb, int& s) {
         ma_waverage(c.x1, c.y1, c.xs, c.ys, c.xe, c.ye, a, va, c.x2, c.y2, b, vb, s);
       }},
      {"ma_rcopy",
       [](const TwoArrayCase& c, float* a, float*, float* b, float*, int& s) {
         ma_rcopy(c.x1, c.y1, a, c.xs, c.ys, c.xe, c.ye, c.x2, c.y2, b, s);
       }},
  };
  for (const auto& [name, call] : members) {
    for (const TwoArrayCase& c : cases) {
      // Ramps starting at 1 hold no zero, so ma_rdivide does not raise its warning 21003 in the
      // good case.
      std::vector<float> a = ramp(6, 6), va = ramp(6, 6), b = ramp(6, 6, 100.0f),
                         vb = ramp(6, 6, 200.0f);
      const std::vector<float> b0 = b, vb0 = vb;
      int s = good();
      call(c, a.data(), va.data(), b.data(), vb.data(), s);
      EXPECT_EQ(s, c.expected) << name << ": " << c.name;
      if (c.expected != st_good_value) {
        EXPECT_EQ(b, b0) << name << ": " << c.name;
        EXPECT_EQ(vb, vb0) << name << ": " << c.name;
      }
    }
  }
}

TEST(RValue, RegionFaultWritesTheLimits) {
  float a[6] = {};
  int s = good();
  // The line gives start, end and dimension in that order: end 4 lies past dimension 3. The second
  // call has start 2 above end 1 and reports through the same form of line.
  auto lines = capture_stdout_lines([&] { ma_rvalue(3, 2, 2, 1, 4, 2, 1.0f, a, s); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "x_start_element, x_end_element, x_max =        2       4       3");
  EXPECT_EQ(s, 20005);
  s = good();
  lines = capture_stdout_lines([&] { ma_rvalue(3, 2, 1, 2, 3, 1, 1.0f, a, s); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "y_start_element, y_end_element, y_max =        2       1       2");
  EXPECT_EQ(s, 20006);
}

TEST(RValue, SetsOnlyTheRegion) {
  std::vector<float> a = ramp(5, 4);
  int s = good();
  ma_rvalue(5, 4, 2, 2, 4, 3, -1.5f, a.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 5; ++x) {
      const float v = a[ma_index(5, x, y)];
      const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 3;
      // The ramp starts at 1, so an untouched element equals its index plus 1 and no saved copy is
      // needed. Element (1,1) has index 0 and keeps 1; (2,2) has index 6 and becomes -1.5.
      EXPECT_EQ(v, inside ? -1.5f : static_cast<float>(ma_index(5, x, y) + 1)) << x << "," << y;
    }
}

TEST(L1Value, SetsMaskBytes) {
  bool mask[6] = {false, false, false, false, false, false};
  int s = good();
  ma_l1value(3, 2, 2, 1, 3, 2, true, mask, s);
  EXPECT_EQ(s, st_good_value);
  // X runs fastest, so the mask reads as two rows of three. The region covers X 2..3 in both rows,
  // leaving indices 0 and 3 false.
  const bool expected[6] = {false, true, true, false, true, true};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(mask[i], expected[i]) << i;
}

TEST(L1Value, ClearsUndefinedBytesWithoutReadingThem) {
  // 190 is not a valid bool representation and reading it as one would be undefined, so the result
  // is inspected through unsigned char.
  unsigned char bytes[4] = {190, 190, 190, 190};  // as a fresh allocation may hold
  int s = good();
  ma_l1value(2, 2, 1, 1, 2, 2, false, reinterpret_cast<bool*>(bytes), s);
  EXPECT_EQ(s, st_good_value);
  for (unsigned char b : bytes) EXPECT_EQ(b, 0);
}

// Arrays of X dimensions 100 and 512 combine element (x, y) with (x, y).
TEST(TwoArrays, DifferentDimensionsCombineByElement) {
  // The differing widths expose any routine that uses one index for both arrays. Element (3,2) is
  // at index 102 in array 1 and 514 in array 2, so the sum there is 514.5 + 103 = 617.5.
  const int x1 = 100, y1 = 4, x2 = 512, y2 = 3;
  std::vector<float> a = ramp(x1, y1), b = ramp(x2, y2, 0.5f);
  const std::vector<float> b0 = b;
  int s = good();
  ma_radd(x1, y1, 3, 2, 98, 3, a.data(), x2, y2, b.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (int y = 1; y <= y2; ++y)
    for (int x = 1; x <= x2; ++x) {
      const float old = b0[ma_index(x2, x, y)];
      const bool inside = x >= 3 && x <= 98 && y >= 2 && y <= 3;
      const float want = inside ? old + a[ma_index(x1, x, y)] : old;
      ASSERT_EQ(b[ma_index(x2, x, y)], want) << x << "," << y;
    }
}

// The rule takes the old array 2 value first, although the call takes array 1 first; swapping them
// would reverse subtraction and division.
struct CombineCase {
  const char* name;
  std::function<void(const float*, float*, int&)> call;
  std::function<float(float, float)> element;  // new a2 from (a2, a1)
};

TEST(TwoArrays, ElementRules) {
  const CombineCase cases[] = {
      {"subtract: array 1 from array 2",
       [](const float* a, float* b, int& s) { ma_rsubtract(3, 2, 1, 1, 3, 2, a, 3, 2, b, s); },
       [](float a2, float a1) { return a2 - a1; }},
      {"multiply",
       [](const float* a, float* b, int& s) { ma_rmultiply(3, 2, 1, 1, 3, 2, a, 3, 2, b, s); },
       [](float a2, float a1) { return a2 * a1; }},
      {"divide: array 2 by array 1",
       [](const float* a, float* b, int& s) { ma_rdivide(3, 2, 1, 1, 3, 2, a, 3, 2, b, s); },
       [](float a2, float a1) { return a2 / a1; }},
      {"copy", [](const float* a, float* b, int& s) { ma_rcopy(3, 2, a, 1, 1, 3, 2, 3, 2, b, s); },
       [](float, float a1) { return a1; }},
  };
  // No element is zero, so the division case stays free of the zero-divisor warning and the status
  // must remain good.
  const std::vector<float> a = {1.5f, -2.0f, 3.0f, 7.0f, 0.25f, -9.0f};
  for (const CombineCase& c : cases) {
    std::vector<float> b = {10.0f, 11.0f, -12.0f, 13.0f, 14.0f, 15.0f};
    const std::vector<float> b0 = b;
    int s = good();
    c.call(a.data(), b.data(), s);
    EXPECT_EQ(s, st_good_value) << c.name;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b[i], c.element(b0[i], a[i])) << c.name << " " << i;
  }
}

// 21003 is a warning, not a refusal: the zero divisor at index 2 gets a fixed large negative
// value, and the elements after it are still divided, 4 / 5 = 0.8 and 5 / 8 = 0.625.
TEST(Divide, ZeroDivisorFinishesTheRegionAndWarns) {
  std::vector<float> a = {2.0f, 4.0f, 0.0f, 5.0f, 8.0f};
  std::vector<float> b = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  int s = good();
  ma_rdivide(5, 1, 1, 1, 5, 1, a.data(), 5, 1, b.data(), s);
  EXPECT_EQ(s, 21003);
  EXPECT_EQ(position(), "Subroutine MA_RDIVIDE V0.1");
  EXPECT_EQ(b, (std::vector<float>{0.5f, 0.5f, -1.7014117e38f, 0.8f, 0.625f}));
  // Pins the exact bit pattern: sign set, exponent field 253, fraction all ones, which is -(2 -
  // 2^-23) * 2^126, one step short of -2^127.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(b[2]), 0xFEFFFFFFu);
}

TEST(Logarithm, Values) {
  struct Case {
    const char* name;
    float in, out;
    bool warns;
  };
  // The logarithm is to base 10 and the floor is inclusive: 1.0e-37 itself becomes -38 with a
  // warning, while 1.1e-37 gives its true value, about -36.96.
  const Case cases[] = {
      {"one", 1.0f, 0.0f, false},
      {"hundred", 100.0f, 2.0f, false},
      {"just above the floor", 1.1e-37f, static_cast<float>(std::log10(1.1e-37)), false},
      {"the floor", 1.0e-37f, -38.0f, true},
      {"zero", 0.0f, -38.0f, true},
      {"negative", -5.0f, -38.0f, true},
  };
  for (const Case& c : cases) {
    float a[3] = {10.0f, c.in, 1000.0f};
    int s = good();
    ma_logarithm(3, 1, 1, 1, 3, 1, a, s);
    EXPECT_EQ(s, c.warns ? 21004 : st_good_value) << c.name;
    EXPECT_FLOAT_EQ(a[1], c.out) << c.name;
    EXPECT_EQ(a[0], 1.0f) << c.name << ": the rest of the region is processed";
    EXPECT_EQ(a[2], 3.0f) << c.name;
  }
}

TEST(Power, SpecialCasesAndProblemCodes) {
  struct Case {
    const char* name;
    float power;
    std::vector<float> in, out;
    int problem;
  };
  // Numeric trouble is reported through the problem code while the status stays good. Code 1 marks
  // the root of a negative, set to 0; code 2 the reciprocal of zero, set to 1.7e38. A negative
  // base is no problem for power 3, where -2 gives -8.
  const Case cases[] = {
      {"power 1 changes nothing", 1.0f, {-3.0f, 0.0f, 2.5f}, {-3.0f, 0.0f, 2.5f}, 0},
      {"square", 2.0f, {-3.0f, 0.0f, 2.5f}, {9.0f, 0.0f, 6.25f}, 0},
      {"root of a negative is 0", 0.5f, {-4.0f, 0.0f, 2.25f}, {0.0f, 0.0f, 1.5f}, 1},
      {"power 0 turns zeros into 1", 0.0f, {-4.0f, 0.0f, 2.25f}, {1.0f, 1.0f, 1.0f}, 0},
      {"reciprocal of zero", -1.0f, {-4.0f, 0.0f, 2.0f}, {-0.25f, 1.7e38f, 0.5f}, 2},
      {"general power", 3.0f, {-2.0f, 0.0f, 1.5f}, {-8.0f, 0.0f, 3.375f}, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> a = c.in;
    // Starts at a value no case expects, so a routine that forgot to write 0 on success would be
    // caught.
    int problem = 99;
    int s = good();
    ma_power(3, 1, 1, 1, 3, 1, c.power, a.data(), problem, s);
    EXPECT_EQ(s, st_good_value) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
    EXPECT_EQ(a, c.out) << c.name;
  }
}

// A lower bound above the upper one is refused only when both are in use. Equal bounds are allowed
// and flatten the region to that value.
TEST(Threshold, Bounds) {
  std::vector<float> a = {1.0f, 3.0f, 4.0f, 6.0f};
  int s = good();
  ma_threshold(4, 1, 1, 1, 4, 1, true, true, 5.0f, 3.0f, a.data(), s);
  EXPECT_EQ(s, 20013);
  EXPECT_EQ(a, (std::vector<float>{1.0f, 3.0f, 4.0f, 6.0f}));
  // Without a fresh status the 20013 from the refused call would make the next one do nothing.
  s = good();
  ma_threshold(4, 1, 1, 1, 4, 1, true, true, 3.0f, 3.0f, a.data(), s);
  EXPECT_EQ(a, (std::vector<float>{3.0f, 3.0f, 3.0f, 3.0f}));
  a = {1.0f, 3.0f, 4.0f, 6.0f};
  // The lower bound is switched off, so its 9.0 neither conflicts with the upper 3.5 nor changes
  // any element.
  ma_threshold(4, 1, 1, 1, 4, 1, false, true, 9.0f, 3.5f, a.data(), s);
  EXPECT_EQ(a, (std::vector<float>{1.0f, 3.0f, 3.5f, 3.5f}));
  a = {1.0f, 3.0f, 4.0f, 6.0f};
  ma_threshold(4, 1, 1, 1, 4, 1, true, false, 3.5f, -9.0f, a.data(), s);
  EXPECT_EQ(a, (std::vector<float>{3.5f, 3.5f, 4.0f, 6.0f}));
  EXPECT_EQ(s, st_good_value);
}

TEST(Flip, LeftRightAndUpDown) {
  // 5 x 4 array, region X 2..4 (odd width), Y 1..3 (odd height).
  std::vector<float> a = ramp(5, 4);
  const std::vector<float> a0 = a;
  int s = good();
  ma_rflip(true, 5, 4, 2, 1, 4, 3, a.data(), s);
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 5; ++x) {
      const bool inside = x >= 2 && x <= 4 && y <= 3;
      // Mirroring X 2..4 takes each value from 2 + 4 - x: 2 and 4 swap, and the middle column 3
      // stays.
      const int from_x = inside ? 6 - x : x;
      EXPECT_EQ(a[ma_index(5, x, y)], a0[ma_index(5, from_x, y)]) << x << "," << y;
    }
  // Undoing the first flip also puts the array back to a0, which the up-down check below compares
  // against.
  ma_rflip(true, 5, 4, 2, 1, 4, 3, a.data(), s);
  EXPECT_EQ(a, a0) << "twice restores";
  ma_rflip(false, 5, 4, 2, 1, 4, 3, a.data(), s);
  for (int y = 1; y <= 4; ++y)
    for (int x = 1; x <= 5; ++x) {
      const bool inside = x >= 2 && x <= 4 && y <= 3;
      const int from_y = inside ? 4 - y : y;
      EXPECT_EQ(a[ma_index(5, x, y)], a0[ma_index(5, x, from_y)]) << x << "," << y;
    }
  EXPECT_EQ(s, st_good_value);
}

TEST(Move, DestinationLimits) {
  struct Case {
    const char* name;
    int xstart2, ystart2, expected;
  };
  // Region 3 x 2 of array 1 into array 2 of 6 x 4.
  const Case cases[] = {
      {"last element on the last element", 4, 3, st_good_value},
      {"one more in X", 5, 3, 20009},
      {"one more in Y", 4, 4, 20010},
      {"X start below 1", 0, 1, 20009},
      {"Y start below 1", 1, 0, 20010},
  };
  // The block is 3 x 2, so its last element lands at start + 2 in X and start + 1 in Y. Start
  // (4,3) ends at (6,4), exactly the corner of array 2; start X 5 would end at 7 and gives 20009.
  for (const Case& c : cases) {
    std::vector<float> a = ramp(5, 5), b(24, 0.0f);
    int s = good();
    ma_rmove(5, 5, a.data(), 2, 3, 4, 4, 6, 4, c.xstart2, c.ystart2, b.data(), s);
    EXPECT_EQ(s, c.expected) << c.name;
    if (s != st_good_value) {
      EXPECT_EQ(b, std::vector<float>(24, 0.0f)) << c.name;
      continue;
    }
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(b[ma_index(6, c.xstart2 + x, c.ystart2 + y)], a[ma_index(5, 2 + x, 3 + y)]);
  }
  // The region is tested against array 1 only.
  std::vector<float> a = ramp(5, 5), b(4, 0.0f);
  int s = good();
  ma_rmove(5, 5, a.data(), 1, 1, 2, 2, 2, 2, 1, 1, b.data(), s);
  EXPECT_EQ(s, st_good_value);
  // X end 6 passes the stated 8 x 2 destination but not the 5-wide source. The refusal must come
  // before any write, since b holds only 4 elements.
  ma_rmove(5, 5, a.data(), 1, 1, 6, 1, 8, 2, 1, 1, b.data(), s);
  EXPECT_EQ(s, 20005);
}

TEST(Move, WithinOneArray) {
  // A move to an earlier place copies the block exactly.
  std::vector<float> a = ramp(6, 4);
  const std::vector<float> a0 = a;
  int s = good();
  // Source and destination overlap. Each value moves 2 left and 1 up, 8 places lower in memory, so
  // in ascending order a source element is read before it is overwritten.
  ma_rmove(6, 4, a.data(), 3, 2, 5, 4, 6, 4, 1, 1, a.data(), s);
  EXPECT_EQ(s, st_good_value);
  for (int y = 1; y <= 3; ++y)
    for (int x = 1; x <= 3; ++x)
      EXPECT_EQ(a[ma_index(6, x, y)], a0[ma_index(6, x + 2, y + 1)]) << x << "," << y;
  // A move one place to the right inside a row repeats the first value, as
  // an element-by-element copy in visiting order does.
  std::vector<float> row = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
  // Element 2 takes the 1, element 3 then reads that new 1, and so on. A copy that allowed for
  // overlap, as memmove does, would give 1, 1, 2, 3, 4 instead.
  ma_rmove(5, 1, row.data(), 1, 1, 4, 1, 5, 1, 2, 1, row.data(), s);
  EXPECT_EQ(row, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(Transpose, OutputRegionAndValues) {
  std::vector<float> a = ramp(4, 8), b(7 * 5, 0.0f);
  int xs = 0, ys = 0, xe = 0, ye = 0;
  int s = good();
  // Coordinates swap: element (2,5) of array 1 goes to (5,2) of array 2 rather than to its corner.
  // Region X 2..4, Y 5..6 therefore comes back as X 5..6, Y 2..4.
  ma_rtranspose(4, 8, a.data(), 2, 5, 4, 6, 7, 5, b.data(), xs, ys, xe, ye, s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_EQ(xs, 5);
  EXPECT_EQ(ys, 2);
  EXPECT_EQ(xe, 6);
  EXPECT_EQ(ye, 4);
  for (int y = 1; y <= 5; ++y)
    for (int x = 1; x <= 7; ++x) {
      const bool inside = x >= 5 && x <= 6 && y >= 2 && y <= 4;
      EXPECT_EQ(b[ma_index(7, x, y)], inside ? a[ma_index(4, y, x)] : 0.0f) << x << "," << y;
    }
  // Transposed region past array 2: 20038, output region unchanged.
  xs = ys = xe = ye = -1;
  // Array 2 is now described as 5 x 5, and the transposed X end of 6 no longer fits.
  ma_rtranspose(4, 8, a.data(), 2, 5, 4, 6, 5, 5, b.data(), xs, ys, xe, ye, s);
  EXPECT_EQ(s, 20038);
  EXPECT_EQ(xs, -1);
}

TEST(Transpose, LargerThanOneTile) {
  const int nx = 70, ny = 45;
  std::vector<float> a = ramp(nx, ny), b(static_cast<std::size_t>(ny) * nx, 0.0f);
  int xs, ys, xe, ye;
  int s = good();
  // The destination dimensions are the source's swapped, 45 x 70. All 3150 elements are compared
  // below, so a mistake at the edge of a block would show.
  ma_rtranspose(nx, ny, a.data(), 1, 1, nx, ny, ny, nx, b.data(), xs, ys, xe, ye, s);
  ASSERT_EQ(s, st_good_value);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) ASSERT_EQ(b[ma_index(ny, y, x)], a[ma_index(nx, x, y)]);
}

TEST(Variances, ProductAndWeightedMean) {
  // var(d1 * d2) = d1^2 var2 + d2^2 var1; data 2 unchanged.
  float d1[2] = {2.0f, 3.0f}, v1[2] = {0.5f, 1.0f}, d2[2] = {4.0f, -1.0f}, v2[2] = {0.25f, 2.0f};
  int s = good();
  ma_rvarmult(2, 1, 1, 1, 2, 1, d1, v1, 2, 1, d2, v2, s);
  // 4 * 0.25 + 16 * 0.5 = 9. The formula needs the data as they were before multiplication, so
  // with the same arrays ma_rvarmult has to run before ma_rmultiply replaces d2 by the product.
  EXPECT_EQ(v2[0], 4.0f * 0.25f + 16.0f * 0.5f);
  EXPECT_EQ(v2[1], 9.0f * 2.0f + 1.0f * 1.0f);
  EXPECT_EQ(d2[0], 4.0f);

  float a[2] = {10.0f, 10.0f}, va[2] = {1.0f, 0.0f}, b[2] = {20.0f, 20.0f}, vb[2] = {3.0f, 0.0f};
  // Weights are the inverse variances, and results replace array 2 and its variances. For the
  // first pair the mean is (10/1 + 20/3) / (1 + 1/3) = 12.5 and the variance 1 / (1 + 1/3) = 0.75.
  // Two zero variances have no such weights, hence the plain mean 15 with variance 0.
  ma_waverage(2, 1, 1, 1, 2, 1, a, va, 2, 1, b, vb, s);
  EXPECT_EQ(s, st_good_value);
  EXPECT_FLOAT_EQ(b[0], 12.5f);
  EXPECT_FLOAT_EQ(vb[0], 0.75f);
  EXPECT_EQ(b[1], 15.0f) << "both variances 0: plain mean";
  EXPECT_EQ(vb[1], 0.0f);
}

}  // namespace
