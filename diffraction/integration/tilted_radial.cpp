/*
 * Bins the pixels of a region by equivalent radius into a one-dimensional scan and, as a separate
 * step, applies the powder Lorentz factor. vso_tiltradial refuses bad input before it clears the
 * outputs, builds one frame for all pixels, gathers the rows into total through bin_rows and has
 * normalise turn the sums into the profile. vso_lorentz works in place on finished points, so
 * calling it twice applies the factor twice.
 */
#include "diffraction/integration/tilted_radial.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "diffraction/integration/radial_binning.h"
#include "services/status.h"
#include "services/terminal_output.h"

using namespace powder_detail;

void vso_tiltradial(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                    int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, const bool* mask, int max_bins, int& num_bins,
                    float* x_values, float* values, float* variances, float* weights,
                    int& status) {
  static constexpr const char* position = "Subroutine VSO_TILTRADIAL V0.10";
  if (st_bad(position, status)) return;
  const float x_pixel_size = geometry.x_pixel_size, y_pixel_size = geometry.y_pixel_size;
  if (powder_scan_refused(position, scan, x_pixel_size, y_pixel_size, geometry.distance,
                          xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, max_bins,
                          status))
    return;

  const RadialFrame g =
      radial_frame(geometry, x_pixel_size, y_pixel_size, scan, scan.bin_step, max_bins);
  clear_scan(scan, max_bins, values, variances, weights);
  io_write("INFO: Starting to re-bin 2-D data to a 1-D profile, this can take some", status);
  io_write("      time for large arrays.", status);

  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const std::size_t width = static_cast<std::size_t>(xmaxdat);
  BinSums total(max_bins);
  std::vector<BinSums> scratch;
  // The row lambda adds only to the sums it is handed and merely reads the rest, so it does not
  // depend on which BinSums it is given.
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
  if (scan.polarisation) {
    write_minimum_factor(total.min_factor, status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  normalise(g, total, scan.variances_wanted, num_bins, x_values, values, variances, weights);
}

void vso_lorentz(int lorentz_type, bool variances_wanted, int array_length, int num_points,
                 const float* x_values, float* values, float* variances, int& status) {
  static constexpr const char* position = "Subroutine VSO_LORENTZ V0.2";
  if (st_bad(position, status)) return;
  if (array_length <= 0) return st_set(vso_bad_xdim, position, status);
  if (num_points <= 0 || num_points > array_length) return st_set(vso_bad_xregion, position, status);
  // Placed after the checks, so a bad point count is refused even when no correction is asked for.
  if (lorentz_type != 1) return;
  for (int i = 0; i < num_points; ++i) {
    // The X values must be degrees of 2-theta, not millimetres. At 60 degrees the cosine is 0.5
    // and the factor 8, so a variance grows by 64.
    const float f = vso_flat_lorentz(std::cos(x_values[i] * pi / 180.0f));
    values[i] *= f;
    if (variances_wanted) variances[i] *= f * f;
  }
}
