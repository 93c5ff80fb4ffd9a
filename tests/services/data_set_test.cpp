// The data-set record's helpers: the frame of a result in the memory, the
// whole-set swap, the check that a failed operation changed nothing, the
// axis values and the checks of a data set a routine is given.
#include "services/data_set.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "services/status.h"

namespace {

// A 4 x 3 set over its own blocks.
struct Blocks {
  // The vectors own the storage and set only points into them. A Blocks must therefore outlive
  // each use of its set, and a copied Blocks would still point at the blocks of the one it was
  // copied from.
  std::vector<float> data = std::vector<float>(12), variances = std::vector<float>(12);
  std::vector<float> x_axis = std::vector<float>(4), y_axis = std::vector<float>(3);
  VsoDataSet set;

  // The base tells two sets apart: with 0 the data run from 0 to 11 and the X axis from 0.5 to
  // 3.5, with 100 they run from 100 to 111 and from 100.5 to 103.5, so a value shows which set it
  // came from.
  explicit Blocks(float base) {
    for (int i = 0; i < 12; ++i) data[i] = base + static_cast<float>(i);
    for (int i = 0; i < 12; ++i) variances[i] = 0.5f * data[i];
    for (int x = 0; x < 4; ++x) x_axis[x] = base + static_cast<float>(x) + 0.5f;
    for (int y = 0; y < 3; ++y) y_axis[y] = base + static_cast<float>(y) + 0.5f;
    set.data = data.data();
    set.variances = variances.data();
    set.x_axis = x_axis.data();
    set.y_axis = y_axis.data();
    set.xmaxdat = 4, set.ymaxdat = 3;
    // The defined size, 3 x 2, is smaller than the 4 x 3 arrays. A row takes xmaxdat places, so
    // element x, y counted from 0 is at y * 4 + x: indices 0 to 2 and 4 to 6 are defined, while 3
    // and 7 to 11 lie outside.
    set.xnumdat = 3, set.ynumdat = 2;
    // Region bounds count from 1 and include their ends, so this region covers the whole defined
    // size.
    set.xstrelm = 1, set.ystrelm = 1, set.xendelm = 3, set.yendelm = 2;
    set.variances_exist = true;
    set.defined = true;
  }
};

TEST(DataSet, ResultInMemoryTakesTheFrameOfTheRegion) {
  Blocks current(0.0f), memory(100.0f);
  memory.set.defined = false;
  // A region that starts past 1 shows that the result keeps the region's place: its size is 3 x 2,
  // counted from element 1, not the 2 x 1 of the region itself.
  current.set.xstrelm = 2, current.set.xendelm = 3, current.set.ystrelm = 2,
  current.set.yendelm = 2;
  current.set.title = "filtered";
  current.set.zlabel = "Counts";
  vso_result_in_memory(current.set, memory.set);
  EXPECT_TRUE(memory.set.defined);
  EXPECT_EQ(memory.set.xnumdat, 3);  // up to the end of the region
  EXPECT_EQ(memory.set.ynumdat, 2);
  EXPECT_EQ(memory.set.xstrelm, 2);
  EXPECT_EQ(memory.set.ystrelm, 2);
  EXPECT_EQ(memory.set.xendelm, 3);
  EXPECT_EQ(memory.set.yendelm, 2);
  EXPECT_EQ(memory.set.title, "filtered");
  EXPECT_EQ(memory.set.zlabel, "Counts");
  // The axis is copied up to the region's end, elements 0 to 2, and the last of them is 0 + 2 +
  // 0.5 in the current set.
  EXPECT_EQ(memory.x_axis[2], 2.5f);
  EXPECT_EQ(memory.x_axis[3], 103.5f);  // past the defined size: untouched
  EXPECT_EQ(memory.data[0], 100.0f);    // the values are the handler's
}

// The frame only: size, region and texts; the values, axes, pixel sizes
// and the defined flag stay the receiver's.
TEST(DataSet, CopyFrameTakesSizeRegionAndTexts) {
  Blocks from(0.0f), to(100.0f);
  from.set.xnumdat = 4, from.set.ynumdat = 3;
  from.set.xstrelm = 2, from.set.ystrelm = 3, from.set.xendelm = 3, from.set.yendelm = 3;
  from.set.title = "dark";
  from.set.xlabel = "Column";
  from.set.ylabel = "Row";
  from.set.zlabel = "Counts";
  // Differs from the receiver's pixel size, so a copy would show. The 1.0e-4 expected below is
  // never set by Blocks and is what a new VsoDataSet holds.
  from.set.x_pixel_size = 5.0e-5f;
  to.set.defined = false;
  vso_copy_frame(from.set, to.set);
  EXPECT_EQ(to.set.xnumdat, 4);
  EXPECT_EQ(to.set.ynumdat, 3);
  EXPECT_EQ(to.set.xstrelm, 2);
  EXPECT_EQ(to.set.ystrelm, 3);
  EXPECT_EQ(to.set.xendelm, 3);
  EXPECT_EQ(to.set.yendelm, 3);
  EXPECT_EQ(to.set.title, "dark");
  EXPECT_EQ(to.set.xlabel, "Column");
  EXPECT_EQ(to.set.ylabel, "Row");
  EXPECT_EQ(to.set.zlabel, "Counts");
  EXPECT_FALSE(to.set.defined);
  EXPECT_EQ(to.set.x_pixel_size, 1.0e-4f);
  EXPECT_EQ(to.x_axis[0], 100.5f);
  EXPECT_EQ(to.data[0], 100.0f);
}

TEST(DataSet, SwapKeepsTheMaskAndDimensionsInPlace) {
  Blocks first(0.0f), second(100.0f);
  bool mask[12] = {};
  first.set.mask = second.set.mask = mask;
  second.set.defined = false;
  second.set.title = "second";
  second.set.xnumdat = 1;
  // The swap exchanges pointers, not values. Afterwards first.set points at the vectors owned by
  // second and the other way round, so both Blocks must live as long as either set is used.
  vso_swap_sets(first.set, second.set);
  EXPECT_EQ(first.set.data, second.data.data());
  EXPECT_EQ(second.set.variances, first.variances.data());
  EXPECT_EQ(first.set.title, "second");
  EXPECT_EQ(first.set.xnumdat, 1);
  EXPECT_FALSE(first.set.defined);
  EXPECT_TRUE(second.set.defined);
  EXPECT_EQ(first.set.mask, mask);
  EXPECT_EQ(first.set.xmaxdat, 4);
}

TEST(DataSet, ValuesTellWhetherAFailureChangedTheDefinedPart) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to a plain function pointer, which lets each row carry its
    // own change.
    void (*change)(Blocks&);
    bool unchanged;
  };
  const Case cases[] = {
      {"nothing written", [](Blocks&) {}, true},
      {"a value written", [](Blocks& b) { b.data[5] = -1.0f; }, false},
      {"a variance written", [](Blocks& b) { b.variances[0] = -1.0f; }, false},
      {"an axis value written", [](Blocks& b) { b.y_axis[1] = -1.0f; }, false},
      {"outside the defined size only", [](Blocks& b) { b.data[3] = b.data[11] = -1.0f; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blocks b(1.0f);
    // The values have to be kept as copies here, because the change writes into the very blocks
    // that the set points to.
    const VsoDataSetValues before(b.set);
    c.change(b);
    EXPECT_EQ(before.unchanged(b.set), c.unchanged);
  }
  // Compared as stored, a NaN left in place is no change.
  Blocks with_nan(1.0f);
  // Index 1 is within the defined part. A NaN is unequal to itself under ==, so a comparison by
  // value would report a change here.
  with_nan.data[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(VsoDataSetValues(with_nan.set).unchanged(with_nan.set));
  Blocks undefined(1.0f);
  // Without a defined set there are no values to vouch for, so the answer is false although
  // nothing was written.
  undefined.set.defined = false;
  EXPECT_FALSE(VsoDataSetValues(undefined.set).unchanged(undefined.set));
}

TEST(DataSet, AxisValuesArePixelCentres) {
  int status = st_good_value;
  float axis[5] = {9, 9, 9, 9, 9};
  // Four of the five places are filled, place i with 0.5 + i * 1.0, and the fifth keeps its 9.
  vso_axes(5, 4, 0.5f, 1.0f, axis, status);
  EXPECT_EQ(status, st_good_value);
  const float expected[5] = {0.5f, 1.5f, 2.5f, 3.5f, 9.0f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(axis[i], expected[i]);
  vso_axes(5, 0, 0.5f, 1.0f, axis, status);
  EXPECT_FLOAT_EQ(axis[0], 0.5f);
  vso_axes(0, 1, 0.5f, 1.0f, axis, status);
  EXPECT_EQ(status, 110001);
}

TEST(DataSet, ChecksRefuseDimensionsAndRegionEndsAtTheirBoundaries) {
  // 4 x 3 arrays, region 1..3 by 1..2 unless a row changes it; each row the
  // status each check leaves: dimensions, region ends, region starts too.
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm;
    int dimensions, region, full;
  };
  const int good = st_good_value;
  // Dimensions are checked first, so a zero dimension leaves the same status in all three columns.
  // An end may equal its start (2..2 passes) but not precede it (3..2 is refused). A start of 0
  // passes vso_region_ok, which does not test for it, and is refused by vso_full_region_ok alone.
  const Case cases[] = {
      {"a usual region", 4, 3, 1, 1, 3, 2, good, good, good},
      {"the region up to the arrays' ends", 4, 3, 1, 1, 4, 3, good, good, good},
      {"X dimension 0", 0, 3, 1, 1, 3, 2, vso_bad_xdim, vso_bad_xdim, vso_bad_xdim},
      {"Y dimension 0", 4, 0, 1, 1, 3, 2, vso_bad_ydim, vso_bad_ydim, vso_bad_ydim},
      {"X end one beyond the array", 4, 3, 1, 1, 5, 2, good, vso_bad_xregion, vso_bad_xregion},
      {"Y end one beyond the array", 4, 3, 1, 1, 3, 4, good, vso_bad_yregion, vso_bad_yregion},
      {"X end one before its start", 4, 3, 3, 1, 2, 2, good, vso_bad_xregion, vso_bad_xregion},
      {"Y end one before its start", 4, 3, 1, 2, 3, 1, good, vso_bad_yregion, vso_bad_yregion},
      {"a one-pixel region", 4, 3, 2, 2, 2, 2, good, good, good},
      {"X start 0", 4, 3, 0, 1, 3, 2, good, good, vso_bad_xregion},
      {"Y start 0", 4, 3, 1, 0, 3, 2, good, good, vso_bad_yregion},
  };
  using Check = bool (*)(std::string_view, const VsoDataSet&, int&);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Blocks b(0.0f);
    b.set.xmaxdat = c.xmaxdat, b.set.ymaxdat = c.ymaxdat;
    b.set.xstrelm = c.xstrelm, b.set.ystrelm = c.ystrelm;
    b.set.xendelm = c.xendelm, b.set.yendelm = c.yendelm;
    const std::pair<Check, int> checks[] = {{vso_dimensions_ok, c.dimensions},
                                            {vso_region_ok, c.region},
                                            {vso_full_region_ok, c.full}};
    for (const auto& [check, expected] : checks) {
      // Each check needs a fresh good status, since a bad one left by the check before would keep
      // it from doing anything.
      int status = st_good_value;
      // The return value and the status must agree: true exactly when the status is left good.
      EXPECT_EQ(check("Subroutine TEST V0.1", b.set, status), expected == good);
      EXPECT_EQ(status, expected);
    }
  }
  // A bad status on entry does no check and is kept.
  Blocks b(0.0f);
  int status = vso_bad_ydim;
  EXPECT_FALSE(vso_region_ok("Subroutine TEST V0.1", b.set, status));
  EXPECT_EQ(status, vso_bad_ydim);
}

}  // namespace
