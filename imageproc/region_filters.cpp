#include "imageproc/region_filters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "maths/filters.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

// A window filter over one run of rows: the input and output arrays hold
// `rows` rows of xmaxdat values; the region is xstrelm..xendelm by
// 1..rows.
using RowsFilter = void (*)(const void* context, const float* input, int rows, float* output,
                            int& status);

// Runs the filter over the region of `set` from `input` into `output` (both
// xmaxdat by ymaxdat), whose windows reach `below` rows down and `above`
// rows up. The first failure of a block is the status.
void filter_by_row_blocks(const VsoDataSet& set, const float* input, float* output, int below,
                          int above, RowsFilter filter, const void* context, int& status) {
  const int xmax = set.xmaxdat;
  const std::size_t row = static_cast<std::size_t>(xmax);
  const int block = std::max(64, 4 * (below + above));
  const int blocks = row_blocks_detail::block_count(set.ystrelm, set.yendelm, block);
  std::vector<int> statuses(static_cast<std::size_t>(blocks), st_good_value);
  for_row_blocks(set.ystrelm, set.yendelm, block, [&](int y0, int y1) {
    const int low = std::max(set.ystrelm, y0 - below);
    const int high = std::min(set.yendelm, y1 + above);
    const int rows = high - low + 1;
    // Every element the copy below reads is written by the filter first.
    const auto scratch = std::make_unique_for_overwrite<float[]>(row * static_cast<std::size_t>(rows));
    int& block_status = statuses[static_cast<std::size_t>((y0 - set.ystrelm) / block)];
    filter(context, input + static_cast<std::size_t>(low - 1) * row, rows, scratch.get(),
           block_status);
    if (block_status != st_good_value) return;
    const std::size_t width = static_cast<std::size_t>(set.xendelm - set.xstrelm + 1);
    for (int y = y0; y <= y1; ++y)
      std::memcpy(output + static_cast<std::size_t>(y - 1) * row + (set.xstrelm - 1),
                  scratch.get() + static_cast<std::size_t>(y - low) * row + (set.xstrelm - 1),
                  width * sizeof(float));
  });
  for (int s : statuses)
    if (s != st_good_value) {
      status = s;
      return;
    }
}

struct BoxContext {
  int xmaxdat, xstrelm, xendelm, xbox, ybox;
};

void box_rows(const void* context, const float* input, int rows, float* output, int& status) {
  const auto& b = *static_cast<const BoxContext*>(context);
  ma_tophatcon(b.xmaxdat, rows, input, b.xstrelm, 1, b.xendelm, rows, b.xbox, b.ybox, true,
               b.xmaxdat, rows, output, status);
}

void median_rows(const void* context, const float* input, int rows, float* output,
                 int& status) {
  const auto& b = *static_cast<const BoxContext*>(context);
  const int list = b.xbox * b.ybox;
  std::vector<float> column(static_cast<std::size_t>(b.ybox));
  std::vector<float> values(static_cast<std::size_t>(list));
  std::vector<int> columns(static_cast<std::size_t>(list));
  ma_medfilter(b.xmaxdat, rows, input, b.xstrelm, 1, b.xendelm, rows, b.xbox, b.ybox, list,
               b.ybox, b.xmaxdat, rows, column.data(), values.data(), columns.data(), output,
               status);
}

// Reach of a box of n elements below and above its element.
constexpr int reach_below(int n) { return (n - 1) / 2; }
constexpr int reach_above(int n) { return n / 2; }

}  // namespace

void vso_box_mean(const VsoDataSet& set, const float* input, int xbox, int ybox, float* output,
                  int& status) {
  if (st_bad("Subroutine VSO_BOX_MEAN V0.1", status)) return;
  const BoxContext box{set.xmaxdat, set.xstrelm, set.xendelm, xbox, ybox};
  filter_by_row_blocks(set, input, output, reach_below(ybox), reach_above(ybox), box_rows, &box,
                       status);
}

void vso_box_median(const VsoDataSet& set, const float* input, int xbox, int ybox, float* output,
                    int& status) {
  if (st_bad("Subroutine VSO_BOX_MEDIAN V0.1", status)) return;
  const BoxContext box{set.xmaxdat, set.xstrelm, set.xendelm, xbox, ybox};
  filter_by_row_blocks(set, input, output, reach_below(ybox), reach_above(ybox), median_rows,
                       &box, status);
}
