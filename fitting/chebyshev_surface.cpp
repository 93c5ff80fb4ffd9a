/*
 * Fits a Chebyshev surface to the unmasked part of a region and writes its values over the region
 * into a second array. The region is checked first, then the two orders are asked, the points are
 * packed row by row and handed to the least-squares routine, and the resulting coefficients are
 * evaluated. The normalisation ranges that the fit returns must go unchanged into the evaluation,
 * since the coefficients only have meaning relative to them.
 */
#include "fitting/chebyshev_surface.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "maths/chebyshev.h"
#include "maths/region_check.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Passes only when 1 <= start <= end <= dimension holds on both axes, which the sizes and indices
// computed by the callers depend on. The first failed test sets the status, and a status already
// bad on entry also gives false.
bool region_ok(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
               int xendelm, int yendelm, int& status) {
  if (st_bad(position, status)) return false;
  if (xmaxdat < 1) st_set(vso_bad_xdim, position, status);
  else if (ymaxdat < 1) st_set(vso_bad_ydim, position, status);
  else if (xendelm > xmaxdat || xendelm < xstrelm || xstrelm < 1) st_set(vso_bad_xregion, position, status);
  else if (yendelm > ymaxdat || yendelm < ystrelm || ystrelm < 1) st_set(vso_bad_yregion, position, status);
  return status == st_good_value;
}

}  // namespace

void vso_subfitcheby(int xmaxdat, int, int xstrelm, int ystrelm, int xendelm, int yendelm,
                     const float* data, const float* x_axis, const float* y_axis,
                     const bool* mask, int point_capacity, int row_capacity, int& rows,
                     int* points_per_row, float* x_positions, float* y_rows, float* values) {
  // Points of successive rows lie end to end, so points_per_row is the only record of where a row
  // ends.
  rows = 0;
  int points = 0;
  for (int y = ystrelm; y <= yendelm && rows < row_capacity; ++y) {
    int count = 0;
    for (int x = xstrelm; x <= xendelm && points < point_capacity; ++x) {
      const std::ptrdiff_t i = ma_index(xmaxdat, x, y);
      if (mask != nullptr && mask[i]) continue;
      x_positions[points] = x_axis[x - 1];
      values[points] = data[i];
      ++points;
      ++count;
    }
    // A wholly masked row leaves no entry. With three columns and the first of two rows masked,
    // rows is 1, points_per_row[0] is 3 and y_rows[0] belongs to the second row.
    if (count > 0) {
      points_per_row[rows] = count;
      y_rows[rows] = y_axis[y - 1];
      ++rows;
    }
  }
}

void vso_fitchebyshev(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, const float* data, const float* x_axis, const float* y_axis,
                      const bool* mask, int x_capacity, int y_capacity, int x_order, int y_order,
                      int& result, float& xmin, float& ymin, float& xmax, float& ymax,
                      float* coefficients, int& status) {
  if (!region_ok("Subroutine VSO_FITCHEBYSHEV V0.3", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, status))
    return;
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  // The full region size bounds the unmasked count, so the capacities passed below never cut the
  // gathering short.
  const std::size_t points = static_cast<std::size_t>(nx) * ny;
  std::vector<int> counts(static_cast<std::size_t>(ny) + 1);
  std::vector<float> xs(points), ys(static_cast<std::size_t>(ny)), values(points);
  int rows = 0;
  vso_subfitcheby(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, x_axis, y_axis,
                  mask, static_cast<int>(points), ny, rows, counts.data(), xs.data(), ys.data(),
                  values.data());
  ma_2dchebyshev(false, 0, ny, rows, counts.data(), ys.data(), static_cast<int>(points),
                 xs.data(), values.data(), nullptr, x_capacity, y_capacity, x_order, y_order,
                 result, xmin, ymin, xmax, ymax, coefficients, status);
}

void vso_chebyshev(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, const float* x_axis, const float* y_axis, const bool* mask,
                   float* memory, bool& done, int& status) {
  done = false;
  if (!region_ok("Subroutine VSO_CHEBYSHEV V0.4", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, status))
    return;
  int kx = 1, ky = 1;
  const std::string bounds[1] = {"Must be within specified bounds"};
  const std::string xhelp[1] = {"Order of polynomial function in X-direction"};
  // The starting order is lowered to fit the prompt's range: five columns allow 0 to 4, a single
  // column only 0.
  kx = std::min(kx, xendelm - xstrelm);
  io_inpi(true, 0, xendelm - xstrelm, true, "POLYNOMIAL X ORDER", xhelp, bounds, kx, status);
  const std::string yhelp[1] = {"Order of polynomial function in Y-direction"};
  ky = std::min(ky, yendelm - ystrelm);
  io_inpi(true, 0, yendelm - ystrelm, true, "POLYNOMIAL Y ORDER", yhelp, bounds, ky, status);
  if (status != st_good_value) return;
  // Packed without spare room, so fit and evaluation must both get ky + 1 as the Y capacity. For
  // kx = 2, ky = 1 the last coefficient, c(1, 2), sits at 1 + 2 * 2 = 5 of 6.
  std::vector<float> coefficients(static_cast<std::size_t>(kx + 1) * (ky + 1));
  int result = 1;
  float xmin = 0.0f, ymin = 0.0f, xmax = 0.0f, ymax = 0.0f;
  vso_fitchebyshev(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, x_axis, y_axis,
                   mask, kx + 1, ky + 1, kx, ky, result, xmin, ymin, xmax, ymax,
                   coefficients.data(), status);
  if (status != st_good_value) return;
  if (result == 0) io_write("INFO: 2-D Chebyshev polynomial coefficients calculated", status);
  const int ny = yendelm - ystrelm + 1;
  std::vector<float> column_work(static_cast<std::size_t>(kx + 1) * ny), row_work(static_cast<std::size_t>(kx + 1));
  // Evaluated into a copy first: a refused evaluation leaves the memory.
  std::vector<float> surface(static_cast<std::size_t>(xmaxdat) * yendelm);
  ma_cal_2dchebyshev(false, xmin, ymin, xmax, ymax, kx + 1, ky + 1, coefficients.data(), kx, ky,
                     xmaxdat, yendelm, xstrelm, ystrelm, xendelm, yendelm, kx + 1, ny, x_axis,
                     y_axis, surface.data(), column_work.data(), row_work.data(), status);
  if (status != st_good_value) return;
  double sum = 0.0;
  std::int64_t count = 0;
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::ptrdiff_t i = ma_index(xmaxdat, x, y);
      // Masked elements receive the surface too but stay out of the residual. `memory` must not
      // overlap `data`, which is read after this write.
      memory[i] = surface[static_cast<std::size_t>(i)];
      if (mask != nullptr && mask[i]) continue;
      const double r = static_cast<double>(data[i]) - memory[i];
      sum += r * r;
      ++count;
    }
  done = true;
  // Residuals 3 and 4 give sqrt(25 / 2), about 3.54; with no unmasked element the result is 0
  // instead of a division by zero.
  const float rms = count > 0 ? static_cast<float>(std::sqrt(sum / static_cast<double>(count))) : 0.0f;
  io_write("INFO: RMS residual = " + fio_field_g(rms, 14, 5, false), status);
}
