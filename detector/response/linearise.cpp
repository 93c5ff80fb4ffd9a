// Intensity linearisation.
#include "detector/response/linearise.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "detector/response/polynomial_fit.h"
#include "formats/dialogues/format_readers.h"
#include "maths/chebyshev.h"
#include "maths/region_arithmetic.h"
#include "maths/region_extremes.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {
// Rescales pixel intensities through a calibration table of raw and linear values. vso_clinearise
// reads the table, sorts it, turns it into ratios against log10 of the raw value and has
// vso_polynomial fit them; vso_linearise_region then applies the series row by row, using
// series_at for pixels within the fitted range and straight lines outside it. Pixels are written
// only after the fit has been accepted, so an earlier failure leaves the region as it was.
constexpr int max_table = 500;
constexpr int max_order = 50;

// The series at n abscissae as ma_cal_polynomial evaluates it (xbar held to
// -1..+1, Clenshaw's recurrence), the same operations in the same order, but
// with the recurrence run across the points so that they go in step.
void series_at(float lmin, float lmax, int order, const float* c, int n, const float* l,
               float* xbar, float* b, float* b1, float* values) {
  // A divisor, so lmax must exceed lmin; vso_polynomial ensures this by refusing a table that
  // spans no range.
  const float span = lmax - lmin;
  // Maps lmin..lmax onto -1..+1: with limits 1 and 5, an abscissa of 2 gives (1 - 3) / 4 = -0.5.
  // The clamp absorbs rounding at the ends.
  for (int m = 0; m < n; ++m)
    xbar[m] = std::clamp(((l[m] - lmin) - (lmax - l[m])) / span, -1.0f, 1.0f);
  if (order == 0) {
    for (int m = 0; m < n; ++m) values[m] = c[0] / 2.0f;
    return;
  }
  std::fill(b, b + n, 0.0f);
  std::fill(b1, b1 + n, 0.0f);
  // Runs from the highest coefficient down, with b and b1 holding the two previous terms for each
  // point. For order 1 the single pass leaves b = c[1] and b1 = 0, so the sum below is c[0] / 2 +
  // xbar * c[1].
  for (int j = order; j >= 1; --j) {
    const float cj = c[j];
    for (int m = 0; m < n; ++m) {
      const float t = 2.0f * xbar[m] * b[m] - b1[m] + cj;
      b1[m] = b[m];
      b[m] = t;
    }
  }
  for (int m = 0; m < n; ++m) values[m] = c[0] / 2.0f + xbar[m] * b[m] - b1[m];
}
}  // namespace

void vso_linearise_region(float lmin, float lmax, int coefficient_dimension, int order,
                          const float* coefficients, int xmaxdat, int, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_LINEARISE_REGION V0.1";
  if (st_bad(position, status)) return;
  // The ratios at the two ends are needed once, to anchor the straight lines used beyond the
  // table.
  const float ends[2] = {lmin, lmax};
  float ratios[2] = {0.0f, 0.0f};
  ma_cal_polynomial(false, lmin, lmax, coefficient_dimension, order, coefficients, 2, 2, ends,
                    ratios, status);
  if (status != st_good_value) return;
  const float rmin = std::pow(10.0f, lmin), rmax = std::pow(10.0f, lmax);
  // With rmin = 10 and a ratio of 1.2 there, low is 12, and a pixel of 7 becomes 12 + (7 - 10) =
  // 9.
  const float low = rmin * ratios[0], high = rmax * ratios[1];

  const int width = xendelm - xstrelm + 1;
  // The row size is scaled up because each row is worked on together with six scratch arrays of
  // the same length.
  const int block = row_block_rows(static_cast<std::size_t>(width) * sizeof(float) * 8);
  // Each row is one series evaluation over its in-range pixels.
  for_row_blocks(ystrelm, yendelm, block, [&](int y0, int y1) {
    const std::size_t w = static_cast<std::size_t>(width);
    // Allocated inside the block function so that no two blocks share scratch space.
    std::vector<float> logs(w), fitted(w), xbar(w), b(w), b1(w);
    std::vector<int> where(w);
    for (int y = y0; y <= y1; ++y) {
      float* row = data + static_cast<std::size_t>(y - 1) * xmaxdat + (xstrelm - 1);
      int inside = 0;
      for (int i = 0; i < width; ++i) {
        const float v = row[i];
        // The floor keeps the logarithm defined for zero and negative pixels. The branches below
        // still use the unfloored v, so negative values keep their spacing.
        const float l = std::log10(std::max(v, 1.0e-10f));
        if (l <= lmin) {
          row[i] = low + (v - rmin);
        } else if (l > lmax) {
          row[i] = high + (v - rmax);
        } else {
          // In-range pixels are packed together so that the series runs over contiguous values,
          // and where remembers the column each came from. If none are in range, the loops that
          // follow do nothing.
          logs[static_cast<std::size_t>(inside)] = l;
          where[static_cast<std::size_t>(inside++)] = i;
        }
      }
      series_at(lmin, lmax, order, coefficients, inside, logs.data(), xbar.data(), b.data(),
                b1.data(), fitted.data());
      for (int k = 0; k < inside; ++k)
        row[where[static_cast<std::size_t>(k)]] *= fitted[static_cast<std::size_t>(k)];
    }
  });
}

void vso_clinearise(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, float* data, int& status) {
  static constexpr const char* position = "Subroutine VSO_CLINEARISE V0.3";
  if (st_bad(position, status)) return;
  std::vector<float> raw, linear, weights, table, residuals, coefficients;
  try {
    raw.resize(max_table);
    linear.resize(max_table);
    weights.resize(max_table);
    table.resize(static_cast<std::size_t>(max_order + 1) * (max_order + 1));
    residuals.resize(max_order + 1);
    coefficients.resize(max_order + 1);
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, position, status);
  }
  int num_points = 0;

  io_write("INFO: To linearise the data it is necessary to give the name of a file", status);
  io_write("      which contains values of the raw intensity values together with", status);
  io_write("      corresponding values on the required (linearised) scale. The raw", status);
  io_write("      intensity values correspond the X-coordinates and the corresponding", status);
  io_write("      linearised intensities the Y-coordinates.", status);
  std::string file_name;
  fio_in_freeformat("Enter name of file containing non-linear and linear intensities values",
                    max_table, num_points, raw.data(), linear.data(), file_name, status);
  if (status != st_good_value) return;
  // Sorting on the raw values is enough, because taking logarithms keeps their order, and the fit
  // needs ascending abscissae.
  ma_sort(max_table, num_points, raw.data(), linear.data(), status);
  if (num_points >= 1) {
    // The division must come before the logarithm, which overwrites raw in place. A pair (100,
    // 120) becomes ratio 1.2 at abscissa 2. An empty table skips both steps and is refused by
    // vso_polynomial.
    ma_rdivide(max_table, 1, 1, 1, num_points, 1, raw.data(), max_table, 1, linear.data(),
               status);
    ma_logarithm(max_table, 1, 1, 1, num_points, 1, raw.data(), status);
  }
  // Stops a table that failed in the division or logarithm from reaching the fit.
  if (status != st_good_value) return;

  float lmin = 0.0f, lmax = 0.0f;
  int order = 0;
  vso_polynomial(0, max_table, num_points, raw.data(), linear.data(), max_order, weights.data(),
                 table.data(), residuals.data(), lmin, lmax, order, coefficients.data(), status);
  if (status != st_good_value) return;
  vso_linearise_region(lmin, lmax, max_order + 1, order, coefficients.data(), xmaxdat, ymaxdat,
                       xstrelm, ystrelm, xendelm, yendelm, data, status);
}
