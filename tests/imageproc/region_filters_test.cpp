// The row-block filters give the same values as one pass of the kernel over
// the whole region, whatever the number of threads.
#include "imageproc/region_filters.h"

#include <gtest/gtest.h>

#include <vector>

#include "maths/filters.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

struct Region {
  int xmax = 37, ymax = 300;
  std::vector<float> in;
  VsoDataSet set;
  Region() : in(static_cast<std::size_t>(xmax) * ymax) {
    // The generator relies on unsigned wrap-around, which is well defined, and starts from a fixed
    // number, so each run filters the same data. With a 32-bit unsigned the shift keeps 12 bits,
    // giving values from 0 to 1023.75 in steps of 0.25.
    unsigned v = 7u;
    for (float& e : in) {
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 20) * 0.25f;
    }
    set.xmaxdat = xmax, set.ymaxdat = ymax;
    set.xstrelm = 3, set.ystrelm = 5, set.xendelm = 33, set.yendelm = 290;
  }
  // Input values are never negative, so a -1 left in the output marks a pixel that was not
  // written. Comparing whole arrays thus also checks that nothing outside the region 3..33 by
  // 5..290 is touched.
  std::vector<float> blank() const { return std::vector<float>(in.size(), -1.0f); }
};

TEST(RegionFilters, MedianEqualsOnePassForAnyThreadCount) {
  Region r;
  for (int box : {1, 2, 5, 8}) {
    SCOPED_TRACE(box);
    std::vector<float> reference = r.blank();
    const int list = box * box;
    std::vector<float> column(static_cast<std::size_t>(box)), values(static_cast<std::size_t>(list));
    std::vector<int> columns(static_cast<std::size_t>(list));
    int status = st_good_value;
    ma_medfilter(r.xmax, r.ymax, r.in.data(), r.set.xstrelm, r.set.ystrelm, r.set.xendelm,
                 r.set.yendelm, box, box, list, box, r.xmax, r.ymax, column.data(), values.data(),
                 columns.data(), reference.data(), status);
    ASSERT_EQ(status, st_good_value);
    for (int threads : {1, 3, 8}) {
      set_row_block_threads(threads);
      std::vector<float> out = r.blank();
      vso_box_median(r.set, r.in.data(), box, box, out.data(), status);
      ASSERT_EQ(status, st_good_value);
      // Exact equality is fair here: a median depends on the values in its window, not on how the
      // rows are divided.
      EXPECT_EQ(out, reference) << threads << " threads";
    }
  }
  // The thread count set in the loop outlives it, so it is put back to 0 for the tests that
  // follow.
  set_row_block_threads(0);
}

TEST(RegionFilters, BoxMeanMatchesOnePassAndIsTheSameForAnyThreadCount) {
  Region r;
  for (int box : {1, 4, 31}) {
    SCOPED_TRACE(box);
    std::vector<float> reference = r.blank();
    int status = st_good_value;
    ma_tophatcon(r.xmax, r.ymax, r.in.data(), r.set.xstrelm, r.set.ystrelm, r.set.xendelm,
                 r.set.yendelm, box, box, true, r.xmax, r.ymax, reference.data(), status);
    std::vector<float> serial = r.blank();
    set_row_block_threads(1);
    vso_box_mean(r.set, r.in.data(), box, box, serial.data(), status);
    ASSERT_EQ(status, st_good_value);
    // Against the single pass a small rounding difference is allowed, about 0.1 at a value of
    // 1000. Between thread counts, below, the results must agree to the last bit.
    for (std::size_t i = 0; i < serial.size(); ++i)
      ASSERT_NEAR(serial[i], reference[i], 1e-4f * (1.0f + std::abs(reference[i]))) << i;
    for (int threads : {2, 8}) {
      set_row_block_threads(threads);
      std::vector<float> out = r.blank();
      vso_box_mean(r.set, r.in.data(), box, box, out.data(), status);
      EXPECT_EQ(out, serial) << threads << " threads";
    }
  }
  set_row_block_threads(0);
}

}  // namespace
