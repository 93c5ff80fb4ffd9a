// The median filter: the sorted window for every element, and for the
// elements whose window is the whole box, when it is small, exchange
// networks along the row.
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "maths/filter_checks.h"
#include "maths/filters.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

// Inserts one column of the window, rows y1..y2, into the sorted window.
// The sort, the merge and the removal below choose by value without
// branching: their comparisons are unpredictable, and mispredictions would
// dominate the cost.
void insert_column(const float* input, int xmaxdat, int column, int y1, int y2, float* buffer,
                   float* values, int* columns, int& count) {
  const int m = y2 - y1 + 1;
  // Insertion of each value v into the sorted buffer by min and max: the
  // element j becomes max(min(old j, v), old j - 1).
  buffer[0] = input[ma_index(xmaxdat, column, y1)];
  for (int k = 1; k < m; ++k) {
    const float v = input[ma_index(xmaxdat, column, y1 + k)];
    buffer[k] = std::max(buffer[k - 1], v);
    for (int j = k - 1; j >= 1; --j) buffer[j] = std::max(std::min(buffer[j], v), buffer[j - 1]);
    buffer[0] = std::min(buffer[0], v);
  }
  // Merge from the top end, so that the lists need no second buffer; the
  // entries below the last one taken from the column stay where they are.
  int i = count - 1, j = m - 1, k = count + m - 1;
  while (i >= 0 && j >= 0) {
    const float a = values[i], b = buffer[j];
    const int from_list = a > b;
    values[k] = std::max(b, a);
    columns[k] = column ^ ((columns[i] ^ column) & -from_list);
    i -= from_list;
    j -= 1 - from_list;
    --k;
  }
  for (; j >= 0; --j, --k) {
    values[k] = buffer[j];
    columns[k] = column;
  }
  count += m;
}

// Removes every entry of one column from the sorted window.
void remove_column(int column, float* values, int* columns, int& count) {
  int k = 0;
  for (int i = 0; i < count; ++i) {
    values[k] = values[i];
    columns[k] = columns[i];
    k += columns[i] != column;
  }
  count = k;
}

// The box of the median filter with its half-widths.
struct MedianBox {
  int nx, ny, lx, rx, ly, ry;
};

// The caller's work space of the sorted window.
struct SortedWindow {
  float* column_buffer;
  float* values;
  int* columns;
};

// Medians of the elements x1..x2 of one row by the sorted window: the
// window rows y1..y2, columns cut to xstrelm..xendelm, changed column by
// column from x1 on.
void window_medians(const float* input, int xmaxdat, int xstrelm, int xendelm, int y1, int y2,
                    int x1, int x2, const MedianBox& box, const SortedWindow& w, float* out) {
  if (x1 > x2) return;
  int count = 0;
  for (int c = std::max(xstrelm, x1 - box.lx); c <= std::min(xendelm, x1 + box.rx - 1); ++c)
    insert_column(input, xmaxdat, c, y1, y2, w.column_buffer, w.values, w.columns, count);
  for (int x = x1; x <= x2; ++x) {
    if (x - box.lx - 1 >= xstrelm) remove_column(x - box.lx - 1, w.values, w.columns, count);
    if (x + box.rx <= xendelm)
      insert_column(input, xmaxdat, x + box.rx, y1, y2, w.column_buffer, w.values, w.columns,
                    count);
    const int h = count / 2;
    out[x - 1] = count % 2 == 1 ? w.values[h] : 0.5f * (w.values[h - 1] + w.values[h]);
  }
}

// Windows of up to this many values are also filtered by a network, for
// this many neighbouring elements at a time (the lanes stay in the first
// level cache).
constexpr int network_limit = 256;
constexpr int network_chunk = 32;

// A list of compare-exchange pairs of fixed capacity, for the networks
// worked out when compiling.
template <int Capacity>
struct PairList {
  std::pair<int, int> items[Capacity] = {};
  int count = 0;
  constexpr void push_back(std::pair<int, int> p) { items[count++] = p; }
  constexpr int size() const { return count; }
  constexpr const std::pair<int, int>& operator[](int k) const { return items[k]; }
};

// Compare-exchange pairs that bring the middle value of n values (both
// middle values of an even n) to its place: Batcher's odd-even merge sort
// for any n, pruned to the exchanges the middle depends on. `all` takes
// the whole sort, `kept` the network.
template <typename List>
constexpr void build_median_network(int n, List& all, List& kept) {
  for (int p = 1; p < n; p <<= 1)
    for (int k = p; k >= 1; k >>= 1)
      for (int j = k % p; j + k < n; j += 2 * k)
        for (int i = 0; i < std::min(k, n - j - k); ++i)
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) all.push_back({i + j, i + j + k});
  bool needed[network_limit] = {};
  needed[n / 2] = true;
  if (n % 2 == 0) needed[n / 2 - 1] = true;
  List reversed;
  for (int q = static_cast<int>(all.size()) - 1; q >= 0; --q) {
    const auto [a, b] = all[q];
    if (!needed[a] && !needed[b]) continue;
    reversed.push_back(all[q]);
    needed[a] = needed[b] = true;
  }
  for (int q = static_cast<int>(reversed.size()) - 1; q >= 0; --q) kept.push_back(reversed[q]);
}

std::vector<std::pair<int, int>> median_network(int n) {
  std::vector<std::pair<int, int>> all, kept;
  build_median_network(n, all, kept);
  return kept;
}

// The network of N values, worked out when compiling.
template <int N>
constexpr PairList<4 * N * N> fixed_median_network() {
  PairList<4 * N * N> all, kept;
  build_median_network(N, all, kept);
  return kept;
}

// Medians of the elements x1..x2 of row y, whose windows are the whole box:
// the window values of network_chunk neighbouring elements lie side by
// side in the lanes, so that every exchange is one vectorised loop along X.
MA_CLONES void network_medians(const float* input, int xmaxdat, int y, int x1, int x2,
                               const MedianBox& box,
                               const std::vector<std::pair<int, int>>& network, float* lanes,
                               float* out) {
  const int n = box.nx * box.ny, h = n / 2;
  for (int x0 = x1; x0 <= x2; x0 += network_chunk) {
    const int len = std::min(network_chunk, x2 - x0 + 1);
    for (int k = 0; k < n; ++k) {
      const float* src =
          input + ma_index(xmaxdat, x0 + k % box.nx - box.lx, y + k / box.nx - box.ly);
      std::copy_n(src, len, lanes + static_cast<std::ptrdiff_t>(k) * network_chunk);
    }
    for (const auto& [a, b] : network) {
      float* __restrict low = lanes + static_cast<std::ptrdiff_t>(a) * network_chunk;
      float* __restrict high = lanes + static_cast<std::ptrdiff_t>(b) * network_chunk;
      for (int t = 0; t < network_chunk; ++t) {
        const float u = low[t], v = high[t];
        low[t] = std::min(u, v);
        high[t] = std::max(u, v);
      }
    }
    const float* middle = lanes + static_cast<std::ptrdiff_t>(h) * network_chunk;
    if (n % 2 == 1) {
      std::copy_n(middle, len, out + (x0 - 1));
    } else {
      const float* below = middle - network_chunk;
      for (int t = 0; t < len; ++t) out[x0 - 1 + t] = 0.5f * (below[t] + middle[t]);
    }
  }
}

// Medians of the elements x1..x2 of row y by the network of a window of
// N values (the box of nx x ny), held in registers for `width` elements at
// a time: the exchanges of network_medians in the same order, the same
// min and max, so the same bits; the elements left over go to it. Returns
// the first element not done.
constexpr int fixed_width = 8;
using fixed_lanes = float __attribute__((vector_size(fixed_width * sizeof(float))));
using fixed_unaligned [[gnu::aligned(alignof(float)), gnu::may_alias]] = fixed_lanes;

// The helpers inlined into register_medians are left out of the address
// checks with it: their scoped locals would otherwise be marked out of
// scope in a frame that is never cleared on return, and a later call that
// reuses that stack would be reported.
#define MA_UNCHECKED __attribute__((no_sanitize("address")))

template <int N, std::size_t... I>
[[gnu::always_inline]] MA_UNCHECKED inline void exchange_all(fixed_lanes (&v)[N],
                                                             std::index_sequence<I...>) {
  constexpr auto network = fixed_median_network<N>();
  auto exchange = [&v](int a, int b) MA_UNCHECKED {
    const fixed_lanes u = v[a], w = v[b];
    v[a] = w < u ? w : u;  // std::min(u, w)
    v[b] = u < w ? w : u;  // std::max(u, w)
  };
  (exchange(network[I].first, network[I].second), ...);
}

// Loads value k of the windows of the elements from p on, offset[k] away.
template <int N, std::size_t... K>
[[gnu::always_inline]] MA_UNCHECKED inline void load_all(fixed_lanes (&v)[N], const float* p,
                                                         const std::ptrdiff_t* offset,
                                                         std::index_sequence<K...>) {
  ((v[K] = *reinterpret_cast<const fixed_unaligned*>(p + offset[K])), ...);
}

template <int N>
[[gnu::always_inline]] MA_UNCHECKED inline int fixed_network_medians(const float* input,
                                                                      int xmaxdat, int y, int x1,
                                                                      int x2, const MedianBox& box,
                                                                      float* out) {
  constexpr int count = fixed_median_network<N>().size();
  std::ptrdiff_t offset[N];
  for (int k = 0; k < N; ++k)
    offset[k] = static_cast<std::ptrdiff_t>(k / box.nx - box.ly) * xmaxdat + (k % box.nx - box.lx);
  int x0 = x1;
  for (; x0 + fixed_width - 1 <= x2; x0 += fixed_width) {
    fixed_lanes v[N];
    load_all<N>(v, input + ma_index(xmaxdat, x0, y), offset, std::make_index_sequence<N>{});
    exchange_all<N>(v, std::make_index_sequence<count>{});
    *reinterpret_cast<fixed_unaligned*>(out + (x0 - 1)) = v[N / 2];
  }
  return x0;
}

// The windows of 9 and 25 values (3 x 3 and 5 x 5 boxes) in registers;
// x1 for the others. Built for AVX-512 as well, whose 32 registers hold
// the 25 values. Left out of the address checks: where the values spill,
// every exchange would be checked, which made this the slowest function of
// the checked build to compile; its reads lie inside the box of an element
// whose window is whole, which the callers ensure.
MA_UNCHECKED MA_CLONES_WIDE int register_medians(
    const float* input, int xmaxdat, int y, int x1, int x2, const MedianBox& box, float* out) {
  switch (box.nx * box.ny) {
    case 9:
      return fixed_network_medians<9>(input, xmaxdat, y, x1, x2, box, out);
    case 25:
      return fixed_network_medians<25>(input, xmaxdat, y, x1, x2, box, out);
    default:
      return x1;
  }
}

}  // namespace

void ma_medfilter(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int xbox, int ybox, int list_length, int column_length,
                  int xmaxout, int ymaxout, float* column_buffer, float* window_values,
                  int* window_columns, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_MEDFILTER V0.3";
  if (!ma_filter_ok("Subroutine MA_MEDIANFILTER V0.3", position, xmaxdat, ymaxdat, xmaxout, ymaxout,
                    list_length < 1 || column_length < 1, false, xstrelm, ystrelm, xendelm, yendelm,
                    status) ||
      !ma_boxes_ok(position, xbox, ybox, status))
    return;
  if (static_cast<long long>(list_length) < static_cast<long long>(xbox) * ybox) {
    ma_fail(ma_bad_xregion, position, status);
    return;
  }
  if (column_length < ybox) {
    ma_fail(ma_bad_xexternal, position, status);
    return;
  }
  const MedianBox box{
      xbox, ybox, ma_box_low(xbox), ma_box_high(xbox), ma_box_low(ybox), ma_box_high(ybox)};
  // Elements whose window is the whole box go through the network when the
  // box is small enough for it to pay; the borders keep the sorted window.
  const int xi1 = xstrelm + box.lx, xi2 = xendelm - box.rx;
  const int yi1 = ystrelm + box.ly, yi2 = yendelm - box.ry;
  const int n = xbox * ybox;
  const bool use_network = n <= network_limit && xi1 <= xi2 && yi1 <= yi2;
  std::vector<std::pair<int, int>> network;
  std::vector<float> lanes;
  if (use_network) {
    network = median_network(n);
    lanes.resize(static_cast<std::size_t>(n) * network_chunk);
  }
  // Rows are independent; each block of them has its own work space (the
  // first block the caller's).
  for_row_blocks(
      ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, 4 * sizeof(float)), [&](int b0, int b1) {
        std::vector<float> own_column, own_values, own_lanes;
        std::vector<int> own_columns;
        SortedWindow window{column_buffer, window_values, window_columns};
        float* lane_space = lanes.data();
        if (b0 != ystrelm) {
          own_column.resize(static_cast<std::size_t>(ybox));
          own_values.resize(static_cast<std::size_t>(n));
          own_columns.resize(static_cast<std::size_t>(n));
          own_lanes.resize(lanes.size());
          window = {own_column.data(), own_values.data(), own_columns.data()};
          lane_space = own_lanes.data();
        }
        for (int y = b0; y <= b1; ++y) {
          const int y1 = std::max(ystrelm, y - box.ly), y2 = std::min(yendelm, y + box.ry);
          float* out = output + ma_index(xmaxout, 1, y);
          if (use_network && y >= yi1 && y <= yi2) {
            window_medians(input, xmaxdat, xstrelm, xendelm, y1, y2, xstrelm, xi1 - 1, box, window,
                           out);
            const int rest = register_medians(input, xmaxdat, y, xi1, xi2, box, out);
            network_medians(input, xmaxdat, y, rest, xi2, box, network, lane_space, out);
            window_medians(input, xmaxdat, xstrelm, xendelm, y1, y2, xi2 + 1, xendelm, box, window,
                           out);
          } else {
            window_medians(input, xmaxdat, xstrelm, xendelm, y1, y2, xstrelm, xendelm, box, window,
                           out);
          }
        }
      });
}
