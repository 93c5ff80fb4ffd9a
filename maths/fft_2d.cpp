#include "maths/fft_2d.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "maths/fft_1d.h"
#include "maths/fft_kernels.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

using namespace ma_fft_kernels;

constexpr int not_power_x = ma_bad_xpower2;
constexpr int not_power_y = ma_bad_ypower2;
constexpr int table_interval = 16;

bool x_length_ok(int nx) { return ma_power_of_two(nx) && nx <= ma_fft_max_length; }

// Eight-point butterfly over eight whole rows, all column pairs at once:
// analysis reads z_q from row q and writes output j, twiddled, to row
// reversed8[j]; synthesis undoes it.
template <bool synthesis, bool twiddled>
[[gnu::always_inline]] inline void rows8(float* const r[8], int nx, const Twiddle* w) {
#pragma GCC ivdep
  for (int k = 0; k < nx; k += 2) {
    C z[8];
    if (!synthesis) {
      for (int q = 0; q < 8; ++q) z[q] = {r[q][k], r[q][k + 1]};
      dft8<false>(z);
      if (twiddled)
        for (int j = 1; j < 8; ++j) z[j] = w[j].apply(z[j]);
      for (int j = 0; j < 8; ++j) {
        r[reversed8[j]][k] = z[j].re;
        r[reversed8[j]][k + 1] = z[j].im;
      }
    } else {
      for (int j = 0; j < 8; ++j) z[j] = {r[reversed8[j]][k], r[reversed8[j]][k + 1]};
      if (twiddled)
        for (int j = 1; j < 8; ++j) z[j] = w[j].apply(z[j]);
      dft8<true>(z);
      for (int q = 0; q < 8; ++q) {
        r[q][k] = z[q].re;
        r[q][k + 1] = z[q].im;
      }
    }
  }
}

// The last (first, in synthesis) pass of a length 2 or 4 times a power of 8,
// without twiddles: outputs in bit-reversed slots.
template <bool synthesis>
[[gnu::always_inline]] inline void rows4(float* const r[4], int nx) {
  constexpr int slot[4] = {0, 2, 1, 3};
#pragma GCC ivdep
  for (int k = 0; k < nx; k += 2) {
    C z[4];
    for (int j = 0; j < 4; ++j) z[j] = {r[synthesis ? slot[j] : j][k], r[synthesis ? slot[j] : j][k + 1]};
    dft4<synthesis>(z);
    for (int j = 0; j < 4; ++j) {
      r[synthesis ? j : slot[j]][k] = z[j].re;
      r[synthesis ? j : slot[j]][k + 1] = z[j].im;
    }
  }
}

// One radix-8 pass of span `span` over the rows of a chunk (rows `stride`
// apart).
template <bool synthesis>
[[gnu::always_inline]] inline void radix8_rows(float* data, int stride, int pairs_width, int ny,
                                               int span, const float* table) {
  const int e = span / 8, step = ny / span;
  for (int s = 0; s < ny; s += span)
    for (int n1 = 0; n1 < e; ++n1) {
      float* r[8];
      for (int q = 0; q < 8; ++q)
        r[q] = data + static_cast<std::ptrdiff_t>(s + n1 + q * e) * stride;
      if (n1 == 0) {
        rows8<synthesis, false>(r, pairs_width, nullptr);
        continue;
      }
      Twiddle w[8];
      for (int j = 1; j < 8; ++j) {
        const std::size_t k = static_cast<std::size_t>(n1) * j * step;
        w[j] = synthesis ? Twiddle::conjugate(table[2 * k], table[2 * k + 1])
                         : Twiddle::of(table[2 * k], table[2 * k + 1]);
      }
      rows8<synthesis, true>(r, pairs_width, w);
    }
}

// The radix-2 or radix-4 pass of length `small` over the rows of a chunk.
template <bool synthesis>
[[gnu::always_inline]] inline void small_rows(float* data, int stride, int pairs_width, int ny,
                                              int small) {
  auto row = [&](int j) { return data + static_cast<std::ptrdiff_t>(j) * stride; };
  for (int s = 0; s < ny; s += small) {
    if (small == 2) {
      r2tr(pairs_width, row(s), row(s + 1));
    } else if (small == 4) {
      float* r[4] = {row(s), row(s + 1), row(s + 2), row(s + 3)};
      rows4<synthesis>(r, pairs_width);
    }
  }
}

// The complex transform along Y of every column pair of `data` (rows
// `stride` apart), as radix-8 passes of span NY, NY/8, .. then one radix-4
// or radix-2 pass (decimation in frequency, output in bit-reversed row
// order); synthesis runs the exact counterpart in the opposite order.
template <bool synthesis>
[[gnu::always_inline]] inline void column_chunk(float* data, int stride, int pairs_width, int ny,
                                                const float* table) {
  const int small = 1 << (log2_of(ny) % 3);  // length of the radix-2 or radix-4 pass, or 1
  if (!synthesis) {
    for (int span = ny; span > small; span /= 8)
      radix8_rows<false>(data, stride, pairs_width, ny, span, table);
    small_rows<false>(data, stride, pairs_width, ny, small);
  } else {
    small_rows<true>(data, stride, pairs_width, ny, small);
    for (int span = 8 * small; span <= ny; span *= 8)
      radix8_rows<true>(data, stride, pairs_width, ny, span, table);
  }
}

// The chunk transforms, built for AVX2 and AVX-512 too: the same operations
// on the same lanes.
MA_CLONES_WIDE void analyse_chunk(float* data, int stride, int pairs_width, int ny,
                                  const float* table) {
  column_chunk<false>(data, stride, pairs_width, ny, table);
}

MA_CLONES_WIDE void synthesise_chunk(float* data, int stride, int pairs_width, int ny,
                                     const float* table) {
  column_chunk<true>(data, stride, pairs_width, ny, table);
}

// Columns are independent: chunks of them run on the row-block threads, each
// through every pass, with the same arithmetic on each column whatever the
// chunk, so the bits never depend on the number of threads. A chunk is
// copied into a buffer of its own first: rows a power of two apart in the
// image fall in the same few cache sets and would be thrown out between
// passes. With `reversed` the copy also moves row j to row reversed(j)
// (out of the chunk in analysis, into it in synthesis).
template <bool synthesis>
void column_transform(float* data, int xmaxdat, int nx, int ny, const float* table,
                      bool reversed) {
  const int pairs_width = nx - nx % 2;  // columns in whole pairs
  if (pairs_width == 0) return;
  constexpr int chunk = 64;  // columns, so that a chunk stays in cache
  // Rows of the buffer: padded, so that they do not share cache sets either.
  constexpr int stride = chunk + 16;
  const std::uint32_t* reversal = reversed ? reversal_table(log2_of(ny)) : nullptr;
  auto image_row = [&](int j) {
    const int y = reversal != nullptr ? static_cast<int>(reversal[j]) : j;
    return data + static_cast<std::ptrdiff_t>(y) * xmaxdat;
  };
  for_row_blocks(0, (pairs_width - 1) / chunk, 1, [&](int c0, int c1) {
    std::vector<float> buffer(static_cast<std::size_t>(ny) * stride);
    for (int c = c0; c <= c1; ++c) {
      const int x0 = c * chunk, width = std::min(chunk, pairs_width - x0);
      const auto bytes = static_cast<std::size_t>(width) * sizeof(float);
      for (int j = 0; j < ny; ++j)
        std::memcpy(buffer.data() + static_cast<std::ptrdiff_t>(j) * stride,
                    (synthesis ? image_row(j) : data + static_cast<std::ptrdiff_t>(j) * xmaxdat) +
                        x0,
                    bytes);
      if (synthesis)
        synthesise_chunk(buffer.data(), stride, width, ny, table);
      else
        analyse_chunk(buffer.data(), stride, width, ny, table);
      for (int j = 0; j < ny; ++j)
        std::memcpy((synthesis ? data + static_cast<std::ptrdiff_t>(j) * xmaxdat : image_row(j)) +
                        x0,
                    buffer.data() + static_cast<std::ptrdiff_t>(j) * stride, bytes);
    }
  });
}

// Bit reversal of the rows: whole rows, or with `whole` false only columns
// 1 and 2.
void reverse_rows(float* data, int xmaxdat, int nx, int ny, bool whole) {
  const std::uint32_t* reversed = reversal_table(log2_of(ny));
  const int width = whole ? nx : std::min(nx, 2);
  for (int j = 1; j < ny; ++j) {
    const int r = static_cast<int>(reversed[j]);
    if (j < r)
      std::swap_ranges(data + static_cast<std::ptrdiff_t>(j) * xmaxdat,
                       data + static_cast<std::ptrdiff_t>(j) * xmaxdat + width,
                       data + static_cast<std::ptrdiff_t>(r) * xmaxdat);
  }
}

// Every `stride`-th entry of a longer table gives the table of a shorter length.
void table_from(const float* longer, int stride, int n, float* shorter) {
  for (int i = 0; i < n; ++i) {
    shorter[2 * i] = longer[2 * i * stride];
    shorter[2 * i + 1] = longer[2 * i * stride + 1];
  }
}

// The row transforms (ma_ffa8, or ma_ffs8 with `synthesis`) of rows 1 ..
// rows. The first row takes the caller's status; the checks of a row depend
// only on its length and tables, so once that row has passed the others
// cannot fail and run on the row-block threads, eight side by side where
// the rows are long enough (the same bits as one at a time).
void row_transforms(bool synthesis, int xmaxdat, int nx, int rows, bool order,
                    const float* table, float* data, int& status) {
  auto one = [&](int y, int& row_status) {
    (synthesis ? ma_ffs8 : ma_ffa8)(nx, nx, 2 * nx, table, order,
                                    data + ma_index(xmaxdat, 1, y), row_status);
  };
  if (rows < 1) return;
  one(1, status);
  if (status != st_good_value) return;
  for_row_blocks(2, rows, 16, [&](int y0, int y1) {
    int y = y0;
    if (nx >= 8) {
      std::vector<float> buffer(static_cast<std::size_t>(rows8_buffer(nx)));
      for (; y + 7 <= y1; y += 8) {
        float* eight[8];
        for (int q = 0; q < 8; ++q) eight[q] = data + ma_index(xmaxdat, 1, y + q);
        fft_rows8(synthesis, nx, table, order, eight, buffer.data());
      }
    }
    for (; y <= y1; ++y) {
      int row_status = st_good_value;
      one(y, row_status);
    }
  });
}

float& at(float* data, int xmaxdat, int x, int y) { return data[ma_index(xmaxdat, x, y)]; }

// Exchanges element (1, NY/2 + 1) with element (2, 1), then hands columns 1
// and 2 of rows l + 1 and NY + 1 - l (l = 1 .. NY/2 - 1) to op as a, b, c, d.
template <typename Op>
void pair_rows(float* data, int xmaxdat, int ny, Op op) {
  std::swap(at(data, xmaxdat, 1, ny / 2 + 1), at(data, xmaxdat, 2, 1));
  for (int l = 1; l < ny / 2; ++l)
    op(at(data, xmaxdat, 1, l + 1), at(data, xmaxdat, 2, l + 1), at(data, xmaxdat, 1, ny + 1 - l),
       at(data, xmaxdat, 2, ny + 1 - l));
}

}  // namespace

bool ma_fft2d_args_ok(std::string_view position, int xmaxdat, int ymaxdat, int nx, int ny,
                      const int* nrows, int& status) {
  if (st_bad(position, status)) return false;
  int value = 0;
  if (xmaxdat < 1)
    value = ma_bad_xdim;
  else if (ymaxdat < 1)
    value = ma_bad_ydim;
  else if (nx < 1 || nx > xmaxdat)
    value = ma_bad_xregion;
  else if (nrows != nullptr && (*nrows < 0 || *nrows > ny))
    value = ma_bad_yregion;
  else if (ny < 1 || ny > ymaxdat)
    value = ma_bad_yregion;
  else if (!ma_power_of_two(ny))
    value = not_power_y;
  else if (!x_length_ok(nx))
    value = not_power_x;
  else if (nx == 1 && ny > 1)
    value = ma_bad_xregion;
  if (value == 0) return true;
  ma_fail(value, position, status);
  return false;
}

void ma_2dfrfft(int xmaxdat, int ymaxdat, int nx, int ny, int nrows, bool order,
                bool& tables_ready, float* x_table, float* y_table, float* data, int& status) {
  if (!ma_fft2d_args_ok("Subroutine MA_2DFRFFT V0.1", xmaxdat, ymaxdat, nx, ny, &nrows, status))
    return;
  if (!tables_ready) ma_expnt(2 * xmaxdat, 2 * nx, table_interval, x_table, status);
  ma_frclfft(xmaxdat, ymaxdat, nx, nrows, order, x_table, data, status);
  if (ny > 1) {
    if (!tables_ready) {
      if (ny > nx)
        ma_expnt(2 * ymaxdat, 2 * ny, table_interval, y_table, status);
      else
        table_from(x_table, nx / ny, ny, y_table);
    }
    ma_frowfft(xmaxdat, ymaxdat, nx, ny, order, y_table, data, status);
    // Columns 1 and 2 held A + iB, A and B the transforms of the two real
    // columns: separate them through Z(NY - l) = conj A(l) + i conj B(l).
    pair_rows(data, xmaxdat, ny, [](float& a, float& b, float& c, float& d) {
      const float a0 = a, b0 = b, c0 = c, d0 = d;
      a = (a0 + c0) * 0.5f;
      b = (b0 - d0) * 0.5f;
      c = (b0 + d0) * 0.5f;
      d = (c0 - a0) * 0.5f;
    });
  }
  tables_ready = true;
}

void ma_2dihfft(int xmaxdat, int ymaxdat, int nx, int ny, bool order, bool& tables_ready,
                float* x_table, float* y_table, float* data, int& status) {
  if (!ma_fft2d_args_ok("Subroutine MA_2DIHFFT V0.1", xmaxdat, ymaxdat, nx, ny, nullptr, status))
    return;
  const float scale = static_cast<float>(nx) * static_cast<float>(ny);
  if (!tables_ready) ma_expnt(2 * ymaxdat, 2 * ny, table_interval, y_table, status);
  if (ny > 1) {
    pair_rows(data, xmaxdat, ny, [](float& a, float& b, float& c, float& d) {
      const float a0 = a, b0 = b, c0 = c, d0 = d;
      a = a0 - d0;
      b = b0 + c0;
      c = a0 + d0;
      d = c0 - b0;
    });
    ma_irowfft(xmaxdat, ymaxdat, nx, ny, order, y_table, data, status);
  }
  if (nx < 2) return;
  if (!tables_ready) {
    if (nx > ny)
      ma_expnt(2 * xmaxdat, 2 * nx, table_interval, x_table, status);
    else
      table_from(y_table, ny / nx, nx, x_table);
  }
  ma_ihclfft(xmaxdat, ymaxdat, nx, ny, order, x_table, data, status);
  for (int y = 1; y <= ny; ++y) {
    float* line = data + ma_index(xmaxdat, 1, y);
    for (int x = 0; x < nx; ++x) line[x] /= scale;
  }
  tables_ready = true;
}

void ma_frclfft(int xmaxdat, int /*ymaxdat*/, int nx, int num_rows, bool order,
                const float* x_table, float* data, int& status) {
  if (!x_length_ok(nx)) return ma_fail(not_power_x, "Subroutine MA_FRCLFFT V0.2", status);
  row_transforms(false, xmaxdat, nx, num_rows, order, x_table, data, status);
}

void ma_ihclfft(int xmaxdat, int /*ymaxdat*/, int nx, int num_rows, bool order,
                const float* x_table, float* data, int& status) {
  if (!x_length_ok(nx)) return ma_fail(not_power_x, "Subroutine MA_IHCLFFT V0.2", status);
  row_transforms(true, xmaxdat, nx, num_rows, order, x_table, data, status);
}

void ma_frowfft(int xmaxdat, int /*ymaxdat*/, int nx, int ny, bool order, const float* y_table,
                float* data, int& status) {
  if (!ma_power_of_two(ny)) return ma_fail(not_power_y, "Subroutine MA_FROWFFT V0.1", status);
  const bool fold = order && nx % 2 == 0;  // the reversal made by the copies
  column_transform<false>(data, xmaxdat, nx, ny, y_table, fold);
  if (!fold) reverse_rows(data, xmaxdat, nx, ny, order);
}

void ma_irowfft(int xmaxdat, int /*ymaxdat*/, int nx, int ny, bool order, const float* y_table,
                float* data, int& status) {
  if (!ma_power_of_two(ny)) return ma_fail(not_power_y, "Subroutine MA_IROWFFT V0.1", status);
  const bool fold = order && nx % 2 == 0;
  if (!fold) reverse_rows(data, xmaxdat, nx, ny, order);
  column_transform<true>(data, xmaxdat, nx, ny, y_table, fold);
}
