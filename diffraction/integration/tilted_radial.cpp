#include "diffraction/integration/tilted_radial.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "diffraction/integration/radial_binning.h"
#include "services/status.h"
#include "services/terminal_output.h"

using namespace powder_detail;

namespace {

constexpr int bad_step = vso_bad_yrelation;

}  // namespace

void vso_tiltradial(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, const bool* mask, bool variances_wanted, float x_beam,
                    float y_beam, float tilt_rotation, float tilt_angle, float x_pixel_size,
                    float y_pixel_size, float sample_distance, bool polarisation,
                    float polarisation_factor, bool equal_angle, float bin_step, int max_bins,
                    int& num_bins, float* x_values, float* values, float* variances,
                    float* weights, int& status) {
  static constexpr const char* position = "Subroutine VSO_TILTRADIAL V0.10";
  if (st_bad(position, status)) return;
  if (vso_rebin_region_refused(position, std::min(xmaxdat, max_bins), ymaxdat, xmaxdat, ymaxdat,
                               xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  if (!(x_pixel_size > 0.0f) || !(y_pixel_size > 0.0f) || !(sample_distance > 0.0f) ||
      !(bin_step > 0.0f))
    return st_set(bad_step, position, status);

  const RadialGeometry g(tilt_rotation, tilt_angle, x_pixel_size, y_pixel_size, sample_distance,
                         equal_angle, bin_step, polarisation, polarisation_factor, max_bins);
  const std::size_t m = static_cast<std::size_t>(max_bins);
  std::fill(values, values + m, 0.0f);
  std::fill(weights, weights + m, 0.0f);
  if (variances_wanted) std::fill(variances, variances + m, 0.0f);
  io_write("INFO: Starting to re-bin 2-D data to a 1-D profile, this can take some", status);
  io_write("      time for large arrays.", status);

  const std::size_t width = static_cast<std::size_t>(xmaxdat);
  BinSums total(max_bins);
  std::vector<BinSums> scratch;
  bin_rows(
      ystrelm, yendelm, ystrelm, yendelm - ystrelm + 1, max_bins,
      [&](int y, BinSums& sums) {
        const std::size_t row = static_cast<std::size_t>(y - 1) * width;
        const float dy = y_pixel_size * (static_cast<float>(y) - 0.5f - y_beam);
        for (int x = xstrelm; x <= xendelm; ++x) {
          const std::size_t i = row + static_cast<std::size_t>(x - 1);
          if (mask[i]) continue;
          const float dx = x_pixel_size * (static_cast<float>(x) - 0.5f - x_beam);
          bin_pixel(g, dx, dy, data[i], sums);
        }
      },
      scratch, total, status);
  if (polarisation) {
    write_minimum_factor(total.min_factor, status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  normalise(g, total, variances_wanted, num_bins, x_values, values, variances, weights);
}

void vso_lorentz(int lorentz_type, bool variances_wanted, int array_length, int num_points,
                 const float* x_values, float* values, float* variances, int& status) {
  static constexpr const char* position = "Subroutine VSO_LORENTZ V0.2";
  if (st_bad(position, status)) return;
  if (array_length <= 0) return st_set(vso_bad_xdim, position, status);
  if (num_points <= 0 || num_points > array_length) return st_set(vso_bad_xregion, position, status);
  if (lorentz_type != 1) return;
  for (int i = 0; i < num_points; ++i) {
    const float f = vso_flat_lorentz(std::cos(x_values[i] * pi / 180.0f));
    values[i] *= f;
    if (variances_wanted) variances[i] *= f * f;
  }
}
