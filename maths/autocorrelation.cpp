/*
 * Computes a circular autocorrelation in place by way of the spectrum: a forward real FFT, the
 * stored harmonics replaced by their squared moduli, and the inverse transform, which by the
 * Wiener-Khinchin theorem gives the correlation sums. Both transforms work with the same two
 * tables and the same ready flag, so the forward one has to come first.
 */
#include "maths/autocorrelation.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "maths/fft_2d.h"
#include "maths/region_check.h"
#include "services/memory.h"

namespace {

// A table from io_malloc, released on every path whatever the status.
struct Table {
  float* p = nullptr;
  Table(std::int64_t reals, int& status) { io_malloc(reals * 4, p, status); }
  ~Table() {
    if (p == nullptr) return;
    // A status of its own, so the release neither depends on nor alters the caller's.
    int s = st_good_value;
    io_free(p, s);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;
};

float& at(float* data, int xmaxdat, int x, int y) { return data[ma_index(xmaxdat, x, y)]; }

}  // namespace

void ma_autocorrelation(bool centre, int xmaxdat, int ymaxdat, int nx, int ny, int nrows,
                        float* data, int& status) {
  constexpr char position[] = "Subroutine MA_AUTOCORRELATION V0.3";
  if (!ma_fft2d_args_ok(position, xmaxdat, ymaxdat, nx, ny, nullptr, status)) return;

  {
    const Table x_table(2 * std::int64_t{nx}, status);
    if (status != st_good_value) return;
    const Table y_table(2 * std::int64_t{ny}, status);
    if (status != st_good_value) return;
    bool ready = false;
    ma_2dfrfft(xmaxdat, ymaxdat, nx, ny, nrows, true, ready, x_table.p, y_table.p, data, status);
    if (status != st_good_value) return;

    // |G|^2 of every stored harmonic with zero imaginary parts; the four
    // real entries are squared on their own.
    const int h = ny / 2 + 1;
    if (nx == 1) {
      data[0] *= data[0];
    } else {
      // Saved before the loop because these pairs hold two separate real values, not a real and an
      // imaginary part: 3 and 4 must become 9 and 16, where the loop makes 25 and 0.
      const float u1 = at(data, xmaxdat, 1, 1), u2 = at(data, xmaxdat, 2, 1);
      const float u3 = at(data, xmaxdat, 1, h), u4 = at(data, xmaxdat, 2, h);
      for (int y = 1; y <= ny; ++y) {
        float* line = data + ma_index(xmaxdat, 1, y);
        for (int k = 0; k < nx; k += 2) {
          line[k] = line[k] * line[k] + line[k + 1] * line[k + 1];
          line[k + 1] = 0.0f;
        }
      }
      at(data, xmaxdat, 1, 1) = u1 * u1;
      at(data, xmaxdat, 2, 1) = u2 * u2;
      at(data, xmaxdat, 1, h) = u3 * u3;
      at(data, xmaxdat, 2, h) = u4 * u4;
    }
    ma_2dihfft(xmaxdat, ymaxdat, nx, ny, true, ready, x_table.p, y_table.p, data, status);
    if (status != st_good_value) return;
  }

  if (!centre) return;
  const int hx = nx / 2, hy = ny / 2;
  if (ny == 1) {
    // With one row hy is 0 and the quadrant loop would do nothing, so the X halves are exchanged
    // here.
    std::swap_ranges(data, data + hx, data + hx);
    return;
  }
  for (int j = 1; j <= hy; ++j) {
    // Quadrants change places diagonally: for nx = ny = 8, element (1, 1) goes to (5, 5) and (5,
    // 1) to (1, 5).
    std::swap_ranges(&at(data, xmaxdat, 1, j), &at(data, xmaxdat, 1, j) + hx,
                     &at(data, xmaxdat, hx + 1, j + hy));
    std::swap_ranges(&at(data, xmaxdat, hx + 1, j), &at(data, xmaxdat, hx + 1, j) + (nx - hx),
                     &at(data, xmaxdat, 1, j + hy));
  }
}
