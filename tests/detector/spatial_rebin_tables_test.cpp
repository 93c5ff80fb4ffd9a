// The prepared re-binning's tables are built on the cores: built on one
// thread and on several they must be the same, record for record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "detector/spline/spatial_correction.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/detector/spline_fixtures.h"

namespace {

template <typename T>
bool same_table_bytes(const VsoSpatialTable<T>& a, const VsoSpatialTable<T>& b) {
  return a.size == b.size &&
         (a.size == 0 || std::memcmp(a.data(), b.data(), a.size * sizeof(T)) == 0);
}

template <typename T>
bool same_vector_bytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The X shares as bytes, over the slots the preparation writes: the
// columns xs..xe of each row. The other slots of a row are never written
// nor read, and hold whatever the memory held before.
bool same_x_shares(const VsoSpatialRebin& a, const VsoSpatialRebin& b) {
  if (a.x_share.size != b.x_share.size || a.xs != b.xs || a.xe != b.xe) return false;
  if (a.x_share.size == 0) return true;
  const std::size_t width = static_cast<std::size_t>(a.xmaxdat);
  const std::size_t first = static_cast<std::size_t>(a.xs - 1);
  const std::size_t bytes = static_cast<std::size_t>(a.xe - a.xs + 1) * sizeof(VsoSpatialShare);
  for (std::size_t row = 0; row < a.x_share.size; row += width)
    if (std::memcmp(a.x_share.data() + row + first, b.x_share.data() + row + first, bytes) != 0)
      return false;
  return true;
}

// Every field of two preparations, the tables compared as bytes.
void expect_same_rebin(const VsoSpatialRebin& a, const VsoSpatialRebin& b) {
  EXPECT_EQ(a.ready, b.ready);
  EXPECT_EQ(a.xmaxdat, b.xmaxdat);
  EXPECT_EQ(a.ymaxdat, b.ymaxdat);
  EXPECT_EQ(a.xendelm, b.xendelm);
  EXPECT_EQ(a.yendelm, b.yendelm);
  EXPECT_EQ(a.xs, b.xs);
  EXPECT_EQ(a.ys, b.ys);
  EXPECT_EQ(a.xe, b.xe);
  EXPECT_EQ(a.ye, b.ye);
  EXPECT_TRUE(same_vector_bytes(a.x_axis, b.x_axis));
  EXPECT_TRUE(same_vector_bytes(a.y_axis, b.y_axis));
  EXPECT_EQ(a.x_half, b.x_half);
  EXPECT_EQ(a.y_half, b.y_half);
  EXPECT_EQ(a.outside_valid, b.outside_valid);
  EXPECT_EQ(a.ignored_x, b.ignored_x);
  EXPECT_EQ(a.ignored_y, b.ignored_y);
  EXPECT_EQ(a.row_runs, b.row_runs);
  EXPECT_EQ(a.row_shares, b.row_shares);
  EXPECT_TRUE(same_table_bytes(a.runs, b.runs));
  EXPECT_TRUE(same_table_bytes(a.y_share, b.y_share));
  EXPECT_TRUE(same_x_shares(a, b));
  EXPECT_TRUE(same_vector_bytes(a.x_wide, b.x_wide));
}

struct TablesCase {
  const char* what;
  int nx, ny;
  VsoDistortionFunction function;
  int block;
  int xs, ys, xe, ye;
};

VsoDistortionFunction valid_from(VsoDistortionFunction f, float x_min, float y_min) {
  f.x_min = x_min;
  f.y_min = y_min;
  return f;
}

TEST(SpatialRebinTables, SameOnOneThreadAndOnSeveral) {
  // Many blocks and many groups of output rows, blocks side by side and
  // in order, pixels over more than two output pixels, edges and regions.
  const TablesCase cases[] = {
      {"smooth, many blocks", 180, 150, smooth_function(180, 150, 1.5f, 5), 7, 1, 1, 180, 150},
      {"short blocks", 90, 140, smooth_function(90, 140, 1.2f, 4), 2, 1, 1, 90, 140},
      {"wild: blocks in order, wide pixels, ignored ones", 80, 120,
       smooth_function(80, 120, 7.0f, 5), 4, 1, 1, 80, 120},
      {"shift across the edges", 64, 100, constant_function(64, 100, -0.6f, 1.4f), 5, 1, 1, 64,
       100},
      {"region of interest", 120, 110, smooth_function(120, 110, 1.0f, 4), 6, 4, 9, 101, 97},
      {"valid region smaller than the array", 100, 90,
       valid_from(smooth_function(100, 90, 1.0f, 4), 5.0f, 3.0f), 8, 1, 1, 100, 90},
  };
  for (const TablesCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x(c.nx), y(c.ny);
    for (int i = 0; i < c.nx; ++i) x[i] = i + 0.5f;
    for (int j = 0; j < c.ny; ++j) y[j] = j + 0.5f;
    int status = st_good_value;
    set_row_block_threads(1);
    VsoSpatialRebin serial;
    vso_prepare_spatial_rebin(c.function, c.nx, c.ny, x.data(), y.data(), c.xs, c.ys, c.xe, c.ye,
                              c.block, serial, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_TRUE(serial.ready);
    ASSERT_GT(serial.runs.size, 0u);
    for (int threads : {2, 3, 5, 8}) {
      SCOPED_TRACE(threads);
      set_row_block_threads(threads);
      VsoSpatialRebin parallel;
      vso_prepare_spatial_rebin(c.function, c.nx, c.ny, x.data(), y.data(), c.xs, c.ys, c.xe,
                                c.ye, c.block, parallel, status);
      ASSERT_EQ(status, st_good_value);
      expect_same_rebin(serial, parallel);
    }
  }
  set_row_block_threads(0);
}

}  // namespace
