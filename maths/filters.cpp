#include "maths/filters.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "maths/region_check.h"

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

// Running row sums of the top-hat over G rows at once. Each row's sum is a
// chain of dependent additions; interleaving G independent chains keeps the
// adders busy, so the sweep runs at the speed of the loads. sums[r] holds the
// column sums of row r's window (n columns), out[r] receives the box sums.
template <int G>
void sweep_rows(const float* const* sums, float* const* out, int n, int lx, int rx) {
  float v[G];
  const int first_end = std::min(n - 1, rx);
  for (int r = 0; r < G; ++r) {
    float s = 0.0f;
    for (int i = 0; i <= first_end; ++i) s += sums[r][i];
    v[r] = s;
    out[r][0] = s;
  }
  for (int x = 1; x < n; ++x) {
    const int drop = x - lx - 1, add = x + rx;
    if (drop >= 0 && add < n) {
      for (int r = 0; r < G; ++r) {
        v[r] = v[r] - sums[r][drop] + sums[r][add];
        out[r][x] = v[r];
      }
    } else if (drop >= 0) {
      for (int r = 0; r < G; ++r) {
        v[r] -= sums[r][drop];
        out[r][x] = v[r];
      }
    } else if (add < n) {
      for (int r = 0; r < G; ++r) {
        v[r] += sums[r][add];
        out[r][x] = v[r];
      }
    } else {
      for (int r = 0; r < G; ++r) out[r][x] = v[r];
    }
  }
}

// Divides each box sum of a row by the number of elements of its window.
void average_row(float* out, int n, int lx, int rx, int rows) {
  auto divide = [&](int x) {
    const int columns = std::min(n - 1, x + rx) - std::max(0, x - lx) + 1;
    out[x] = out[x] / static_cast<float>(rows * columns);
  };
  const int full_first = lx, full_last = n - 1 - rx;
  if (full_first > full_last) {
    for (int x = 0; x < n; ++x) divide(x);
    return;
  }
  for (int x = 0; x < full_first; ++x) divide(x);
  const float whole = static_cast<float>(rows * (lx + rx + 1));
  for (int x = full_first; x <= full_last; ++x) out[x] = out[x] / whole;
  for (int x = full_last + 1; x < n; ++x) divide(x);
}

// Adds (sign +1) or subtracts (-1) one input row of the region to the sums.
void add_row(float* sums, const float* row, int n, float sign) {
  if (sign > 0.0f)
    for (int i = 0; i < n; ++i) sums[i] += row[i];
  else
    for (int i = 0; i < n; ++i) sums[i] -= row[i];
}

// Inserts one column of the window, rows y1..y2, into the sorted window.
void insert_column(const float* input, int xmaxdat, int column, int y1, int y2, float* buffer,
                   float* values, int* columns, int& count) {
  const int m = y2 - y1 + 1;
  for (int k = 0; k < m; ++k) {
    const float v = input[ma_index(xmaxdat, column, y1 + k)];
    int j = k;
    for (; j > 0 && buffer[j - 1] > v; --j) buffer[j] = buffer[j - 1];
    buffer[j] = v;
  }
  // Merge from the top end, so that the lists need no second buffer.
  int i = count - 1, j = m - 1, k = count + m - 1;
  while (j >= 0) {
    if (i >= 0 && values[i] > buffer[j]) {
      values[k] = values[i];
      columns[k] = columns[i];
      --i;
    } else {
      values[k] = buffer[j];
      columns[k] = column;
      --j;
    }
    --k;
  }
  count += m;
}

// Removes every entry of one column from the sorted window.
void remove_column(int column, float* values, int* columns, int& count) {
  int k = 0;
  for (int i = 0; i < count; ++i) {
    if (columns[i] == column) continue;
    values[k] = values[i];
    columns[k] = columns[i];
    ++k;
  }
  count = k;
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

  // Column sums of the current window, kept in the caller's work vector.
  float* sums = work + (xstrelm - 1);
  std::fill(sums, sums + n, 0.0f);
  int rows = 0;
  for (int y = ystrelm; y <= std::min(yendelm, ystrelm + ry - 1); ++y) {
    add_row(sums, in_row(y), n, 1.0f);
    ++rows;
  }

  // Rows are swept in groups; the earlier rows of a group keep a copy of
  // their column sums here.
  constexpr int group = 8;
  std::vector<float> copies(static_cast<std::size_t>(group - 1) * n);
  for (int y0 = ystrelm; y0 <= yendelm; y0 += group) {
    const int g = std::min(group, yendelm - y0 + 1);
    const float* lane[group];
    float* out[group];
    int lane_rows[group];
    for (int r = 0; r < g; ++r) {
      const int y = y0 + r;
      if (y - ly - 1 >= ystrelm) {
        add_row(sums, in_row(y - ly - 1), n, -1.0f);
        --rows;
      }
      if (y + ry <= yendelm) {
        add_row(sums, in_row(y + ry), n, 1.0f);
        ++rows;
      }
      if (r < g - 1) {
        float* copy = copies.data() + static_cast<std::ptrdiff_t>(r) * n;
        std::copy(sums, sums + n, copy);
        lane[r] = copy;
      } else {
        lane[r] = sums;
      }
      out[r] = output + ma_index(xmaxout, xstrelm, y);
      lane_rows[r] = rows;
    }
    if (g == group)
      sweep_rows<group>(lane, out, n, lx, rx);
    else
      for (int r = 0; r < g; ++r) sweep_rows<1>(&lane[r], &out[r], n, lx, rx);
    if (average)
      for (int r = 0; r < g; ++r) average_row(out[r], n, lx, rx, lane_rows[r]);
  }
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
  const int lx = low_half(xbox), rx = high_half(xbox);
  const int ly = low_half(ybox), ry = high_half(ybox);
  for (int y = ystrelm; y <= yendelm; ++y) {
    const int y1 = std::max(ystrelm, y - ly), y2 = std::min(yendelm, y + ry);
    int count = 0;
    for (int c = xstrelm; c <= std::min(xendelm, xstrelm + rx - 1); ++c)
      insert_column(input, xmaxdat, c, y1, y2, column_buffer, window_values, window_columns,
                    count);
    float* out = output + ma_index(xmaxout, 1, y);
    for (int x = xstrelm; x <= xendelm; ++x) {
      if (x - lx - 1 >= xstrelm) remove_column(x - lx - 1, window_values, window_columns, count);
      if (x + rx <= xendelm)
        insert_column(input, xmaxdat, x + rx, y1, y2, column_buffer, window_values,
                      window_columns, count);
      const int h = count / 2;
      out[x - 1] = count % 2 == 1 ? window_values[h]
                                  : 0.5f * (window_values[h - 1] + window_values[h]);
    }
  }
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
  const int lx = low_half(kx), ly = low_half(ky);
  // Each kernel element is applied to a whole row at a time: contiguous
  // loops along X, and every output element still sums its terms in the
  // order j, then i.
  for (int y = ystrelm; y <= yendelm; ++y) {
    float* out = output + ma_index(xmaxout, 1, y);
    std::fill(out + (xstrelm - 1), out + xendelm, 0.0f);
    for (int j = 1; j <= ky; ++j) {
      const int yy = y - ly + j - 1;
      if (yy < ystrelm || yy > yendelm) continue;
      const float* in = input + ma_index(xmaxdat, 1, yy);
      const float* krow = kernel + ma_index(xmaxkernel, 1, j);
      for (int i = 1; i <= kx; ++i) {
        const int offset = i - 1 - lx;
        const int x1 = std::max(xstrelm, xstrelm - offset);
        const int x2 = std::min(xendelm, xendelm - offset);
        const float k = krow[i - 1];
        for (int x = x1 - 1; x < x2; ++x) out[x] += k * in[x + offset];
      }
    }
  }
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
