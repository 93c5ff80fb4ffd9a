#include "maths/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "maths/filter_convolution.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

constexpr int bad_yinteger = st_mod_ma + st_argcode(st_kind_integer, 2);   // 20018
constexpr int bad_xexternal = st_mod_ma + st_argcode(st_kind_external, 1);  // 20037

// Low and high half-widths of a box of n elements.
constexpr int low_half(int n) { return (n - 1) / 2; }
constexpr int high_half(int n) { return n / 2; }

// Entry checks of the filters on an input and an output array: the status
// (a bad one recorded at `entry`), every X dimension (`other_x_bad` adds the
// filter's own), every Y dimension, then the region against both arrays.
// Faults are recorded at `position`.
bool filter_ok(std::string_view entry, std::string_view position, int xmaxdat, int ymaxdat,
               int xmaxout, int ymaxout, bool other_x_bad, bool other_y_bad, int xstrelm,
               int ystrelm, int xendelm, int yendelm, int& status) {
  if (st_bad(entry, status)) return false;
  int code =
      ma_region_code2(xmaxdat, ymaxdat, xmaxout, ymaxout, xstrelm, ystrelm, xendelm, yendelm);
  if (code == 1 || other_x_bad)
    code = 1;
  else if (code == 2 || other_y_bad)
    code = 2;
  if (code == 0) return true;
  ma_fail(st_mod_ma + code, position, status);
  return false;
}

// The box sizes of a filter: below 1 gives 20017 (X) or 20018 (Y).
bool boxes_ok(std::string_view position, int xbox, int ybox, int& status) {
  if (xbox < 1) {
    ma_fail(ma_bad_integer, position, status);
    return false;
  }
  if (ybox < 1) {
    ma_fail(bad_yinteger, position, status);
    return false;
  }
  return true;
}

// Four reals as one value: the element-wise operations compile to vector
// instructions wherever the target has them.
using float4 = float __attribute__((vector_size(16)));

float4 load4(const float* p) {
  float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// (d0, d0 + d1, d0 + d1 + d2, d0 + d1 + d2 + d3).
float4 running4(float4 d) {
  d += float4{0.0f, d[0], d[1], d[2]};
  d += float4{0.0f, 0.0f, d[0], d[1]};
  return d;
}

// Running row sums of the top-hat for G rows: sums[r] holds the column sums
// of row r's window (n columns), out[r] receives the box sums, or with
// `average` the box sums divided by the number of elements of each window
// (rows[r] rows of the window's columns), in the same pass. Each next sum is
// the previous one less the column leaving the box plus the column entering
// it; where both exist, four steps are taken at once from the running sums
// of four differences. The G rows are independent chains, which keeps the
// adders busy.
template <int G>
void sweep_rows(const float* const* sums, float* const* out, int n, int lx, int rx, bool average,
                const int* rows) {
  float v[G], whole[G];
  for (int r = 0; r < G; ++r)
    whole[r] = average ? static_cast<float>(rows[r] * (lx + rx + 1)) : 1.0f;
  auto put = [&](int r, int x, float sum) {
    if (!average) {
      out[r][x] = sum;
      return;
    }
    const int columns = std::min(n - 1, x + rx) - std::max(0, x - lx) + 1;
    out[r][x] = sum / static_cast<float>(rows[r] * columns);
  };
  const int first_end = std::min(n - 1, rx);
  for (int r = 0; r < G; ++r) {
    float s = 0.0f;
    for (int i = 0; i <= first_end; ++i) s += sums[r][i];
    v[r] = s;
    put(r, 0, s);
  }
  auto step = [&](int x) {
    const int drop = x - lx - 1, add = x + rx;
    for (int r = 0; r < G; ++r) {
      if (drop >= 0) v[r] -= sums[r][drop];
      if (add < n) v[r] += sums[r][add];
      put(r, x, v[r]);
    }
  };
  const int both_first = lx + 1, both_last = n - 1 - rx;
  int x = 1;
  for (; x < n && x < both_first; ++x) step(x);
  // Here every window holds its full width of columns.
  for (; x + 3 <= both_last; x += 4) {
    for (int r = 0; r < G; ++r) {
      const float4 d = load4(sums[r] + x + rx) - load4(sums[r] + x - lx - 1);
      const float4 o = running4(d) + v[r];
      v[r] = o[3];
      if (average) {
        const float4 m = o / whole[r];
        std::memcpy(out[r] + x, &m, sizeof m);
      } else {
        std::memcpy(out[r] + x, &o, sizeof o);
      }
    }
  }
  for (; x < n; ++x) step(x);
}

// Column sums of the next row's window: from := from - dropped row + added
// row (either may be absent), written to `to` (which may be `from`).
void next_sums(const float* from, const float* dropped, const float* added, float* to, int n) {
  if (dropped && added)
    for (int i = 0; i < n; ++i) to[i] = from[i] - dropped[i] + added[i];
  else if (dropped)
    for (int i = 0; i < n; ++i) to[i] = from[i] - dropped[i];
  else if (added)
    for (int i = 0; i < n; ++i) to[i] = from[i] + added[i];
  else if (to != from)
    std::copy(from, from + n, to);
}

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

template <int N, std::size_t... I>
[[gnu::always_inline]] inline void exchange_all(fixed_lanes (&v)[N], std::index_sequence<I...>) {
  constexpr auto network = fixed_median_network<N>();
  auto exchange = [&v](int a, int b) {
    const fixed_lanes u = v[a], w = v[b];
    v[a] = w < u ? w : u;  // std::min(u, w)
    v[b] = u < w ? w : u;  // std::max(u, w)
  };
  (exchange(network[I].first, network[I].second), ...);
}

// Loads value k of the windows of the elements from p on, offset[k] away.
template <int N, std::size_t... K>
[[gnu::always_inline]] inline void load_all(fixed_lanes (&v)[N], const float* p,
                                            const std::ptrdiff_t* offset,
                                            std::index_sequence<K...>) {
  ((v[K] = *reinterpret_cast<const fixed_unaligned*>(p + offset[K])), ...);
}

template <int N>
[[gnu::always_inline]] inline int fixed_network_medians(const float* input, int xmaxdat, int y,
                                                        int x1, int x2, const MedianBox& box,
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
// the 25 values.
MA_CLONES_WIDE int register_medians(const float* input, int xmaxdat, int y, int x1, int x2,
                                    const MedianBox& box, float* out) {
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

void ma_tophatcon(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int xbox, int ybox, bool average, int xmaxout,
                  int ymaxout, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_TOPHATCON V0.2";
  if (!filter_ok(position, position, xmaxdat, ymaxdat, xmaxout, ymaxout, false, false, xstrelm,
                 ystrelm, xendelm, yendelm, status) ||
      !boxes_ok(position, xbox, ybox, status))
    return;
  std::vector<float> work(static_cast<std::size_t>(xendelm));
  ma_tophat2con(xmaxdat, ymaxdat, input, xstrelm, ystrelm, xendelm, yendelm, xbox, ybox, average,
                xendelm, xmaxout, ymaxout, work.data(), output, status);
}

void ma_tophat2con(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int xbox, int ybox, bool average, int work_length,
                   int xmaxout, int ymaxout, float* work, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_TOPHAT2CON V0.2";
  if (!filter_ok(position, position, xmaxdat, ymaxdat, xmaxout, ymaxout, false, false, xstrelm,
                 ystrelm, xendelm, yendelm, status) ||
      !boxes_ok(position, xbox, ybox, status))
    return;
  if (xendelm > work_length) {
    ma_fail(bad_xexternal, position, status);
    return;
  }
  const int n = xendelm - xstrelm + 1;
  const int lx = low_half(xbox), rx = high_half(xbox);
  const int ly = low_half(ybox), ry = high_half(ybox);
  auto in_row = [&](int y) { return input + ma_index(xmaxdat, xstrelm, y); };
  constexpr int group = 4;

  // Rows y0..y1 from column sums of their own: the window of row y0 - 1 is
  // summed afresh, so blocks of rows run on the row-block threads. The
  // blocks are fixed by the region and the box, and the first one starts
  // where a single sweep would, from the caller's work vector.
  auto sweep = [&](int y0, int y1, float* sums, float* lane_sums, int stride) {
    std::fill(sums, sums + n, 0.0f);
    int rows = 0;
    for (int y = std::max(ystrelm, y0 - 1 - ly); y <= std::min(yendelm, y0 - 1 + ry); ++y) {
      next_sums(sums, nullptr, in_row(y), sums, n);
      ++rows;
    }
    // Rows are swept in groups; each row of a group has its own column sums,
    // the earlier ones in lane_sums.
    for (int g0 = y0; g0 <= y1; g0 += group) {
      const int g = std::min(group, y1 - g0 + 1);
      const float* lane[group];
      float* out[group];
      int lane_rows[group];
      for (int r = 0; r < g; ++r) {
        const int y = g0 + r;
        // The last row of the group keeps its sums in `sums`, where the
        // next group starts from them.
        float* to = r == g - 1 ? sums : lane_sums + static_cast<std::ptrdiff_t>(r) * stride;
        const float* from = r == 0 ? sums : lane[r - 1];
        const bool drop = y - ly - 1 >= ystrelm, add = y + ry <= yendelm;
        next_sums(from, drop ? in_row(y - ly - 1) : nullptr, add ? in_row(y + ry) : nullptr, to, n);
        rows += static_cast<int>(add) - static_cast<int>(drop);
        lane[r] = to;
        out[r] = output + ma_index(xmaxout, xstrelm, y);
        lane_rows[r] = rows;
      }
      if (g == group)
        sweep_rows<group>(lane, out, n, lx, rx, average, lane_rows);
      else
        for (int r = 0; r < g; ++r)
          sweep_rows<1>(&lane[r], &out[r], n, lx, rx, average, &lane_rows[r]);
    }
  };
  // Padded so that the lanes of a group do not share cache sets. Blocks of
  // a multiple of the group, tall enough that summing the first window
  // costs at most about as much as the block itself.
  const int stride = n + 16;
  int block = std::max(ma_block_rows(xstrelm, xendelm, sizeof(float)), 2 * ybox);
  block = (block + group - 1) / group * group;
  for_row_blocks(ystrelm, yendelm, block, [&](int y0, int y1) {
    std::vector<float> lane_sums(static_cast<std::size_t>(group) * stride);
    float* sums = y0 == ystrelm
                      ? work + (xstrelm - 1)
                      : lane_sums.data() + static_cast<std::ptrdiff_t>(group - 1) * stride;
    sweep(y0, y1, sums, lane_sums.data(), stride);
  });
}

void ma_medfilter(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int xbox, int ybox, int list_length,
                  int column_length, int xmaxout, int ymaxout, float* column_buffer,
                  float* window_values, int* window_columns, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_MEDFILTER V0.3";
  if (!filter_ok("Subroutine MA_MEDIANFILTER V0.3", position, xmaxdat, ymaxdat, xmaxout, ymaxout,
                 list_length < 1 || column_length < 1, false, xstrelm, ystrelm, xendelm, yendelm,
                 status) ||
      !boxes_ok(position, xbox, ybox, status))
    return;
  if (static_cast<long long>(list_length) < static_cast<long long>(xbox) * ybox) {
    ma_fail(ma_bad_xregion, position, status);
    return;
  }
  if (column_length < ybox) {
    ma_fail(bad_xexternal, position, status);
    return;
  }
  const MedianBox box{xbox, ybox, low_half(xbox), high_half(xbox), low_half(ybox),
                      high_half(ybox)};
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

void ma_sconvolution(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, int xmaxkernel, int ymaxkernel, int kx, int ky,
                     const float* kernel, int xmaxout, int ymaxout, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_SCONVOLUTION V0.1";
  if (!filter_ok(position, position, xmaxdat, ymaxdat, xmaxout, ymaxout, xmaxkernel < 1,
                 ymaxkernel < 1, xstrelm, ystrelm, xendelm, yendelm, status) ||
      !boxes_ok(position, kx, ky, status))
    return;
  // Sizes beyond the kernel array would read past it.
  if (kx > xmaxkernel) {
    ma_fail(ma_bad_integer, position, status);
    return;
  }
  if (ky > ymaxkernel) {
    ma_fail(bad_yinteger, position, status);
    return;
  }
  const MaConvolution c{input, xmaxdat, xstrelm, ystrelm, xendelm, yendelm,
                        kernel, xmaxkernel, kx,      ky,      low_half(kx), low_half(ky)};
  // Rows are independent: blocks of them on the row-block threads.
  for_row_blocks(ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, sizeof(float)),
                 [&](int y0, int y1) {
                   for (int y = y0; y <= y1; ++y)
                     ma_convolve_row(c, y, output + ma_index(xmaxout, 1, y));
                 });
}

void ma_symfun(float step, int profile_dimension, int number_values, const float* profile,
               float xcentre, float ycentre, int mode, float xscale, float yscale, int xmaxdat,
               int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, float* output,
               int& status) {
  static constexpr const char* position = "Subroutine MA_SYMFUN V0.3";
  if (!filter_ok(position, position, xmaxdat, ymaxdat, xmaxdat, ymaxdat, profile_dimension < 1,
                 false, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  if ((mode != 0 && mode != 1) || number_values < 1 || number_values > profile_dimension) {
    ma_fail(ma_bad_integer, position, status);
    return;
  }
  if (!(step > 0.0f)) {
    ma_fail(ma_bad_real, position, status);
    return;
  }
  const int n = number_values;
  // Radii beyond the profile all take its last value; holding f here keeps
  // the conversion to an integer in range.
  const float f_limit = static_cast<float>(n) + 2.0f;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float dy = (ycentre - (static_cast<float>(y) - 0.5f)) * yscale;
    const float dy2 = dy * dy;
    float* out = output + ma_index(xmaxdat, 1, y);
    for (int x = xstrelm; x <= xendelm; ++x) {
      const float dx = (xcentre - (static_cast<float>(x) - 0.5f)) * xscale;
      float f = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy2))) / step;
      if (!(f < f_limit)) f = f_limit;
      const int k = static_cast<int>(f + 0.5f) + 1;
      float value;
      if (k < 2) {
        value = profile[0];
      } else if (mode == 0) {
        value = k < n ? profile[k - 1] : profile[n - 1];
      } else if (k > n) {
        value = profile[n - 1];
      } else {
        const float t = f + 0.5f - static_cast<float>(k - 1);
        value = t * profile[k - 1] + (1.0f - t) * profile[k - 2];
      }
      out[x - 1] += value;
    }
  }
}

void ma_maskgrow(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, int steps, bool* mask, bool* work, int& status) {
  if (!ma_region_ok("Subroutine MA_MASKGROW V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  // A neighbour beyond the array is not data, whatever the defined size says.
  const int xnum = std::min(xnumdat, xmaxdat), ynum = std::min(ynumdat, ymaxdat);
  for (int step = 0; step < steps; ++step) {
    for (int y = ystrelm; y <= yendelm; ++y) {
      for (int x = xstrelm; x <= xendelm; ++x) {
        const std::ptrdiff_t i = ma_index(xmaxdat, x, y);
        work[i] = ma_masked(mask, i) || (x >= 2 && ma_masked(mask, i - 1)) ||
                  (x < xnum && ma_masked(mask, i + 1)) ||
                  (y >= 2 && ma_masked(mask, i - xmaxdat)) ||
                  (y < ynum && ma_masked(mask, i + xmaxdat));
      }
    }
    for (int y = ystrelm; y <= yendelm; ++y) {
      const std::ptrdiff_t i = ma_index(xmaxdat, xstrelm, y);
      std::copy(work + i, work + i + (xendelm - xstrelm + 1), mask + i);
    }
  }
}
