// The median filter: the sorted window for every element, and for the
// elements whose window is the whole box, when it is small, exchange
// networks along the row; for the 5 x 5 box, columns sorted once for the
// five windows that share them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  static constexpr int capacity = Capacity;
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
// The comparators of `all` that the values at positions first..last
// depend on.
template <typename List>
constexpr void keep_outputs(int first, int last, const List& all, List& kept) {
  bool needed[network_limit] = {};
  for (int k = first; k <= last; ++k) needed[k] = true;
  List reversed;
  for (int q = static_cast<int>(all.size()) - 1; q >= 0; --q) {
    const auto [a, b] = all[q];
    if (!needed[a] && !needed[b]) continue;
    reversed.push_back(all[q]);
    needed[a] = needed[b] = true;
  }
  for (int q = static_cast<int>(reversed.size()) - 1; q >= 0; --q) kept.push_back(reversed[q]);
}

template <typename List>
constexpr void build_median_network(int n, List& all, List& kept) {
  for (int p = 1; p < n; p <<= 1)
    for (int k = p; k >= 1; k >>= 1)
      for (int j = k % p; j + k < n; j += 2 * k)
        for (int i = 0; i < std::min(k, n - j - k); ++i)
          if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) all.push_back({i + j, i + j + k});
  keep_outputs(n % 2 == 0 ? n / 2 - 1 : n / 2, n / 2, all, kept);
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

// The 5 x 5 box from sorted columns. Each column of five values is sorted
// once, each two neighbouring sorted columns merged once (every pair serves
// two windows), and the middle of each window found from the pair on its
// left, its middle column and the pair on its right: three sorted runs,
// which spare most of the exchanges of the whole network. Any exchange
// network that leaves the middle value in its place gives that value, so
// the bits are those of the whole network wherever the values are ordered
// one way only: a row whose windows hold a NaN, or a negative zero (equal
// to a positive one but not the same bits), keeps the whole network.

// Drops the comparators of `net` that exchange nothing when its inputs come
// as sorted runs of the given lengths, one after another: by the 0-1
// principle it is enough to try every run of zeros then ones in each.
template <typename List>
constexpr void drop_idle(List& net, const int* runs, int count) {
  bool used[List::capacity] = {};
  int zeros[8] = {};
  for (bool more = true; more;) {
    std::uint32_t bits = 0;
    for (int k = 0, at = 0; k < count; ++k)
      for (int i = 0; i < runs[k]; ++i, ++at)
        if (i >= zeros[k]) bits |= std::uint32_t{1} << at;
    for (int q = 0; q < net.size(); ++q) {
      const auto [a, b] = net[q];
      if (((bits >> a) & 1u) > ((bits >> b) & 1u)) {
        used[q] = true;
        bits ^= (std::uint32_t{1} << a) | (std::uint32_t{1} << b);
      }
    }
    int k = 0;
    while (k < count && ++zeros[k] > runs[k]) zeros[k++] = 0;
    more = k < count;
  }
  List kept;
  for (int q = 0; q < net.size(); ++q)
    if (used[q]) kept.push_back(net[q]);
  net = kept;
}

// Batcher's network on N values that come as sorted runs of the lengths
// `runs`, less the comparators idle on such runs and those the values at
// positions first..last do not depend on.
template <int N, int Runs>
constexpr PairList<4 * N * N> runs_network(const int (&runs)[Runs], int first, int last) {
  PairList<4 * N * N> all, kept;
  build_median_network(N, all, kept);
  drop_idle(all, runs, Runs);
  kept = {};
  keep_outputs(first, last, all, kept);
  return kept;
}

template <typename T>
[[gnu::always_inline]] MA_UNCHECKED inline void exchange(T& low, T& high) {
  const T u = low, w = high;
  low = w < u ? w : u;
  high = u < w ? w : u;
}

template <typename T, int N, typename Net, std::size_t... I>
[[gnu::always_inline]] MA_UNCHECKED inline void exchange_each(T (&v)[N], const Net& net,
                                                              std::index_sequence<I...>) {
  (exchange(v[net[I].first], v[net[I].second]), ...);
}

// The networks of the sorted columns, by the runs their values come in (a
// run of one is a value in any order) and the positions wanted.
template <int N, int First, int Last, int... Runs>
struct RunsNetwork {
  static constexpr int runs[] = {Runs...};
  static constexpr auto net = runs_network<N>(runs, First, Last);
};
using SortFive = RunsNetwork<5, 0, 4, 1, 1, 1, 1, 1>;
using MergeFives = RunsNetwork<10, 0, 9, 5, 5>;
using WindowMiddle = RunsNetwork<25, 12, 12, 10, 5, 10>;
using SortFour = RunsNetwork<4, 0, 3, 1, 1, 1, 1>;
using MergeFours = RunsNetwork<8, 0, 7, 4, 4>;
using SharedMiddle = RunsNetwork<20, 7, 12, 8, 4, 8>;
using CandidatesMiddle = RunsNetwork<11, 5, 5, 6, 1, 1, 1, 1, 1>;

// Applies network Net to lanes or to single values.
template <typename Net, typename T, int N>
[[gnu::always_inline]] MA_UNCHECKED inline void apply(T (&v)[N]) {
  exchange_each(v, Net::net, std::make_index_sequence<Net::net.size()>{});
}

// Eight neighbouring values from p on, in lanes and back (by reference: a
// vector passed by value is passed differently by the baseline build).
[[gnu::always_inline]] MA_UNCHECKED inline void load_lanes(fixed_lanes& v, const float* p) {
  v = *reinterpret_cast<const fixed_unaligned*>(p);
}
[[gnu::always_inline]] MA_UNCHECKED inline void store_lanes(float* p, const fixed_lanes& v) {
  *reinterpret_cast<fixed_unaligned*>(p) = v;
}
// Eight values from p on of which only the first `left` (at least one) may
// be read: at the end of a row of the input, the lanes past it would read
// beyond the image's last row. Those lanes are zero; no median of them is
// stored.
[[gnu::always_inline]] MA_UNCHECKED inline void load_lanes_within(fixed_lanes& v, const float* p,
                                                                  int left) {
  if (left >= fixed_width) return load_lanes(v, p);
  float lanes[fixed_width] = {};
  std::copy_n(p, left, lanes);
  load_lanes(v, lanes);
}

// Scratch of sorted_column_medians for rows of up to `columns` columns
// (whole vectors of them, and one more past the end): the five ranks of
// each sorted column, then the ten of each merged pair.
struct SortedColumns {
  std::size_t stride = 0;
  std::vector<float> ranks;
  explicit SortedColumns(int columns)
      : stride(static_cast<std::size_t>((columns + 4) / fixed_width + 2) * fixed_width),
        ranks(15 * stride, 0.0f) {}
  float* rank(int r) { return ranks.data() + static_cast<std::size_t>(r) * stride; }
  float* pair(int q) { return ranks.data() + static_cast<std::size_t>(5 + q) * stride; }
};

// Sorts columns 0..columns - 1 of the R rows from `top` on (`down` apart)
// by `Sort` into rank[0..R - 1], then merges each with the next by `Merge`
// into pair[0..2R - 1]: pair c of columns c and c + 1 (lanes past the last
// pair take the scratch's spare values and are not used).
template <int R, typename Sort, typename Merge>
[[gnu::always_inline]] MA_UNCHECKED inline void sort_and_merge(const float* top,
                                                               std::ptrdiff_t down, int columns,
                                                               float* const* rank,
                                                               float* const* pair) {
  int c = 0;
  for (; c + fixed_width <= columns; c += fixed_width) {
    fixed_lanes v[R];
    for (int r = 0; r < R; ++r) load_lanes(v[r], top + r * down + c);
    apply<Sort>(v);
    for (int r = 0; r < R; ++r) store_lanes(rank[r] + c, v[r]);
  }
  for (; c < columns; ++c) {
    float v[R];
    for (int r = 0; r < R; ++r) v[r] = top[r * down + c];
    apply<Sort>(v);
    for (int r = 0; r < R; ++r) rank[r][c] = v[r];
  }
  for (c = 0; c < columns - 1; c += fixed_width) {
    fixed_lanes v[2 * R];
    for (int r = 0; r < R; ++r) {
      load_lanes(v[r], rank[r] + c);
      load_lanes(v[R + r], rank[r] + c + 1);
    }
    apply<Merge>(v);
    for (int q = 0; q < 2 * R; ++q) store_lanes(pair[q] + c, v[q]);
  }
}

// The first n lanes of v to out.
[[gnu::always_inline]] MA_UNCHECKED inline void store_first(float* out, const fixed_lanes& v,
                                                            int n) {
  if (n == fixed_width) return store_lanes(out, v);
  float lanes[fixed_width];
  store_lanes(lanes, v);
  std::copy_n(lanes, n, out);
}

// Medians of the elements x1..x2 of row y, whose 5 x 5 windows are whole.
MA_UNCHECKED MA_CLONES_WIDE void sorted_column_medians(const float* input, int xmaxdat, int y,
                                                       int x1, int x2, SortedColumns& w,
                                                       float* out) {
  // Held apart from the scratch, which the stores could otherwise change
  // as far as the compiler knows.
  float* rank[5];
  float* pair[10];
  for (int r = 0; r < 5; ++r) rank[r] = w.rank(r);
  for (int q = 0; q < 10; ++q) pair[q] = w.pair(q);
  sort_and_merge<5, SortFive, MergeFives>(input + ma_index(xmaxdat, x1 - 2, y - 2), xmaxdat,
                                          x2 - x1 + 5, rank, pair);
  // Element x (i from 0) takes pair i, column i + 2 and pair i + 3.
  for (int i = 0; i <= x2 - x1; i += fixed_width) {
    fixed_lanes v[25];
    for (int q = 0; q < 10; ++q) {
      load_lanes(v[q], pair[q] + i);
      load_lanes(v[15 + q], pair[q] + i + 3);
    }
    for (int r = 0; r < 5; ++r) load_lanes(v[10 + r], rank[r] + i + 2);
    apply<WindowMiddle>(v);
    store_first(out + (x1 - 1 + i), v[12], std::min(fixed_width, x2 - x1 - i + 1));
  }
}

// Medians of the elements x1..x2 of rows y and y + 1, whose 5 x 5 windows
// are whole. The two windows of a column share the rows y - 1 .. y + 2:
// their 20 values are sorted by columns of four and pairs of columns as
// above, and only their ranks 7 to 12 can be either middle, with the five
// values of the window's own further row (the seven values below rank 7
// and the seven above rank 12 lie on one side of the middle whatever those
// five are).
MA_UNCHECKED MA_CLONES_WIDE void shared_column_medians(const float* input, int xmaxdat, int y,
                                                       int x1, int x2, SortedColumns& w,
                                                       float* out, float* out_next) {
  const std::ptrdiff_t down = xmaxdat;
  const float* shared = input + ma_index(xmaxdat, x1 - 2, y - 1);
  const float* own[2] = {shared - down, shared + 4 * down};
  float* output[2] = {out + (x1 - 1), out_next + (x1 - 1)};
  float* rank[4];
  float* pair[8];
  for (int r = 0; r < 4; ++r) rank[r] = w.rank(r);
  for (int q = 0; q < 8; ++q) pair[q] = w.pair(q);
  const int columns = x2 - x1 + 5;  // of a window row, from x1 - 2 on
  sort_and_merge<4, SortFour, MergeFours>(shared, down, columns, rank, pair);
  for (int i = 0; i <= x2 - x1; i += fixed_width) {
    fixed_lanes v[20];
    for (int q = 0; q < 8; ++q) {
      load_lanes(v[q], pair[q] + i);
      load_lanes(v[12 + q], pair[q] + i + 3);
    }
    for (int r = 0; r < 4; ++r) load_lanes(v[8 + r], rank[r] + i + 2);
    apply<SharedMiddle>(v);
    const int n = std::min(fixed_width, x2 - x1 - i + 1);
    for (int k = 0; k < 2; ++k) {
      fixed_lanes u[11];
      for (int q = 0; q < 6; ++q) u[q] = v[7 + q];
      for (int e = 0; e < 5; ++e) load_lanes_within(u[6 + e], own[k] + i + e, columns - i - e);
      apply<CandidatesMiddle>(u);
      store_first(output[k] + i, u[5], n);
    }
  }
}

// Whether the columns xstrelm..xendelm of row y hold a NaN or a negative
// zero.
bool unordered_values(const float* input, int xmaxdat, int xstrelm, int xendelm, int y) {
  const float* row = input + ma_index(xmaxdat, xstrelm, y);
  std::uint32_t any = 0;
  for (int i = 0; i <= xendelm - xstrelm; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, row + i, sizeof bits);
    any |= static_cast<std::uint32_t>((bits & 0x7fffffffu) > 0x7f800000u) |
           static_cast<std::uint32_t>(bits == 0x80000000u);
  }
  return any != 0;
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
        // The 5 x 5 box by sorted columns, on rows whose windows hold only
        // values ordered one way: which input rows hold others.
        std::vector<char> unordered;
        std::unique_ptr<SortedColumns> columns;
        const int u0 = std::max(ystrelm, b0 - box.ly), u1 = std::min(yendelm, b1 + box.ry);
        if (use_network && n == 25) {
          for (int y = u0; y <= u1; ++y)
            unordered.push_back(unordered_values(input, xmaxdat, xstrelm, xendelm, y));
          columns = std::make_unique<SortedColumns>(xi2 - xi1 + 1);
        }
        const auto ordered_rows = [&](int y) {
          return columns && std::none_of(unordered.begin() + (y - box.ly - u0),
                                         unordered.begin() + (y + box.ry - u0 + 1),
                                         [](char c) { return c != 0; });
        };
        // The sorted windows of the elements of row y from x1 to x2.
        const auto window_row = [&](int y, int x1, int x2) {
          window_medians(input, xmaxdat, xstrelm, xendelm, std::max(ystrelm, y - box.ly),
                         std::min(yendelm, y + box.ry), x1, x2, box, window,
                         output + ma_index(xmaxout, 1, y));
        };
        for (int y = b0; y <= b1; ++y) {
          float* out = output + ma_index(xmaxout, 1, y);
          if (!use_network || y < yi1 || y > yi2) {
            window_row(y, xstrelm, xendelm);
            continue;
          }
          // Two rows together where the next one is whole too.
          const bool two = ordered_rows(y) && y < std::min(b1, yi2) && ordered_rows(y + 1);
          if (two)
            shared_column_medians(input, xmaxdat, y, xi1, xi2, *columns, out,
                                  output + ma_index(xmaxout, 1, y + 1));
          else if (ordered_rows(y))
            sorted_column_medians(input, xmaxdat, y, xi1, xi2, *columns, out);
          else
            network_medians(input, xmaxdat, y,
                            register_medians(input, xmaxdat, y, xi1, xi2, box, out), xi2, box,
                            network, lane_space, out);
          for (const int row : {y, y + 1}) {
            if (row == y + 1 && !two) break;
            window_row(row, xstrelm, xi1 - 1);
            window_row(row, xi2 + 1, xendelm);
          }
          if (two) ++y;
        }
      });
}
