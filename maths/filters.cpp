#include "maths/filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "maths/filter_checks.h"
#include "maths/filter_convolution.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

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

}  // namespace


void ma_tophatcon(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int xbox, int ybox, bool average, int xmaxout,
                  int ymaxout, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_TOPHATCON V0.2";
  if (!ma_filter_ok(position, position, xmaxdat, ymaxdat, xmaxout, ymaxout, false, false, xstrelm,
                 ystrelm, xendelm, yendelm, status) ||
      !ma_boxes_ok(position, xbox, ybox, status))
    return;
  std::vector<float> work(static_cast<std::size_t>(xendelm));
  ma_tophat2con(xmaxdat, ymaxdat, input, xstrelm, ystrelm, xendelm, yendelm, xbox, ybox, average,
                xendelm, xmaxout, ymaxout, work.data(), output, status);
}

void ma_tophat2con(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int xbox, int ybox, bool average, int work_length,
                   int xmaxout, int ymaxout, float* work, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_TOPHAT2CON V0.2";
  if (!ma_filter_ok(position, position, xmaxdat, ymaxdat, xmaxout, ymaxout, false, false, xstrelm,
                 ystrelm, xendelm, yendelm, status) ||
      !ma_boxes_ok(position, xbox, ybox, status))
    return;
  if (xendelm > work_length) {
    ma_fail(ma_bad_xexternal, position, status);
    return;
  }
  const int n = xendelm - xstrelm + 1;
  const int lx = ma_box_low(xbox), rx = ma_box_high(xbox);
  const int ly = ma_box_low(ybox), ry = ma_box_high(ybox);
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

void ma_sconvolution(int xmaxdat, int ymaxdat, const float* input, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, int xmaxkernel, int ymaxkernel, int kx, int ky,
                     const float* kernel, int xmaxout, int ymaxout, float* output, int& status) {
  static constexpr const char* position = "Subroutine MA_SCONVOLUTION V0.1";
  if (!ma_filter_ok(position, position, xmaxdat, ymaxdat, xmaxout, ymaxout, xmaxkernel < 1,
                 ymaxkernel < 1, xstrelm, ystrelm, xendelm, yendelm, status) ||
      !ma_boxes_ok(position, kx, ky, status))
    return;
  // Sizes beyond the kernel array would read past it.
  if (kx > xmaxkernel) {
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  if (ky > ymaxkernel) {
    ma_fail(ma_bad_yinteger, position, status);
    return;
  }
  const MaConvolution c{input, xmaxdat, xstrelm, ystrelm, xendelm, yendelm,
                        kernel, xmaxkernel, kx,      ky,      ma_box_low(kx), ma_box_low(ky)};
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
  if (!ma_filter_ok(position, position, xmaxdat, ymaxdat, xmaxdat, ymaxdat, profile_dimension < 1,
                 false, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  if ((mode != 0 && mode != 1) || number_values < 1 || number_values > profile_dimension) {
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  if (!(step > 0.0f)) {
    ma_fail(ma_bad_xreal, position, status);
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
