// The average over-sampled profile of the grid peaks.
#include "detector/calibration/hole_profile.h"

#include <new>
#include <string>
#include <vector>

#include "detector/calibration/grid_peaks.h"
#include "detector/detector_kept.h"
#include "detector/spline/distortion_function.h"
#include "maths/plane_geometry.h"
#include "maths/region_check.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Quotient rounded down: sub-pixels left of pixel 1 belong to pixel 0 and
// below, not to pixel 1.
int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

}  // namespace

// Builds the average peak in a private buffer of sums and copies it to the memory only at the end,
// so a failed allocation or coordinate conversion leaves the memory as it was. The steps are
// prompts, size check, count of found peaks, accumulation over sub-pixels, then scaling. Nothing
// is interpolated: each output element takes the value of the input pixel that covers it, and the
// finer detail comes from peaks lying at different fractions of a pixel.
void vso_learnprofile(const VsoDataSet& current, int max_xpeaks, int max_ypeaks, int nx, int ny,
                      const float* x_peaks, const float* y_peaks, VsoDataSet& memory,
                      int& status) {
  static constexpr const char* position = "Subroutine VSO_LEARNPROFILE V0.2";
  int& profile_size = vso_detector_kept().profile_size;
  int& subpixels = vso_detector_kept().profile_subpixels;
  if (st_bad(position, status)) return;
  const int xs = current.xstrelm, ys = current.ystrelm;
  const int xe = current.xendelm, ye = current.yendelm;
  if (current.xmaxdat < 1 || max_xpeaks < 1) return st_set(vso_bad_xdim, position, status);
  if (current.ymaxdat < 1 || max_ypeaks < 1) return st_set(vso_bad_ydim, position, status);
  // nx or ny of 0 is accepted here and ends later in the warning that no peak was found.
  if (xs < 1 || xs > xe || xe > current.xmaxdat || nx < 0 || nx > max_xpeaks)
    return st_set(vso_bad_xregion, position, status);
  if (ys < 1 || ys > ye || ye > current.ymaxdat || ny < 0 || ny > max_ypeaks)
    return st_set(vso_bad_yregion, position, status);

  static const std::string size_help[] = {
      "Enter size of profile to calculate in terms of input pixels",
      "(this is the number of input pixels used to calculate the profile)"};
  static const std::string sub_help[] = {
      "Enter number of resolution samples per pixel to be used to calculate",
      "the profile, e.g. 2 will produce a profile with output pixels half",
      "the size of the input pixels"};
  static const std::string range[] = {"Value must be within given range"};
  int p = profile_size, s = subpixels;
  io_inpi(true, 1, 100, true, "SIZE OF PROFILE (INPUT PIXELS)", size_help, range, p, status);
  // The size is kept before the second question is asked, so an escape there still leaves the new
  // size as the next default.
  if (status == st_good_value) profile_size = p;
  io_inpi(true, 1, 100, true, "NUMBER OF OVER-SAMPLING SUB-PIXELS", sub_help, range, s, status);
  if (status == st_good_value) subpixels = s;
  if (status == st_escape_value) return st_def_system(status);
  if (status != st_good_value) return;

  // Both factors are limited to 100 by the prompts, so n is at most 10000 and the product fits an
  // int.
  const int n = p * s;
  if (n > memory.xmaxdat || n > memory.ymaxdat) {
    io_write("WARNING: Program arrays are not big enough to calculate required profile",
             status);
    return;
  }
  int counted = 0;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i)
      counted += vso_peak_found(x_peaks[vso_peak_index(max_xpeaks, i, j)]) ? 1 : 0;
  if (counted == 0) {
    io_write("WARNING: No grid peak has been found: no profile can be calculated", status);
    return;
  }

  std::vector<double> sum;
  std::vector<int> column(static_cast<std::size_t>(n)), row(static_cast<std::size_t>(n));
  try {
    // The cast makes n * n a std::size_t product. At n = 10000 the buffer needs 800 MB of doubles,
    // so running out of memory is reported as a status.
    sum.assign(static_cast<std::size_t>(n) * n, 0.0);
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, position, status);
  }
  // Element h of the output holds the peak centre: n = 55 gives h = 28 with 27 elements on each
  // side, while an even n has one more element after h than before it.
  const int h = (n + 1) / 2;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::ptrdiff_t k = vso_peak_index(max_xpeaks, i, j);
      if (!vso_peak_found(x_peaks[k])) continue;
      float px = 0.0f, py = 0.0f;
      ma_dc2pixc(current.xmaxdat, xe, current.x_axis, x_peaks[k], px, status);
      ma_dc2pixc(current.ymaxdat, ye, current.y_axis, y_peaks[k], py, status);
      if (status != st_good_value) return;
      // Sub-pixels count from 1: px = 10.3 with s = 5 gives 51.5, cut to 51, so kx = 52, which
      // spans 10.2 to 10.4.
      const int kx = static_cast<int>(px * static_cast<float>(s)) + 1;
      const int ky = static_cast<int>(py * static_cast<float>(s)) + 1;
      // Input pixel under each output column, worked out once per peak. With kx = 52, h = 28 and s
      // = 5, c = 1 gives 24 / 5 + 1 = 5 and c = 28 gives 51 / 5 + 1 = 11.
      for (int c = 1; c <= n; ++c) column[c - 1] = floor_div(kx - h + c - 1, s) + 1;
      for (int r = 1; r <= n; ++r) row[r - 1] = floor_div(ky - h + r - 1, s) + 1;
      for (int r = 1; r <= n; ++r) {
        const int in_row = row[r - 1];
        // The maps may point outside the region or the array near an edge, so rows are tested here
        // and columns below before the data is read.
        if (in_row < ys || in_row > ye) continue;
        const float* data_row = current.data + ma_index(current.xmaxdat, 1, in_row);
        double* out = sum.data() + static_cast<std::size_t>(r - 1) * n;
        for (int c = 0; c < n; ++c) {
          const int in_column = column[c];
          if (in_column >= xs && in_column <= xe) out[c] += data_row[in_column - 1];
        }
      }
    }

  // The divisor is the number of found peaks for every element, so a pixel outside the region
  // counts as zero in the average.
  const double scale = 1.0 / counted;
  for (int r = 1; r <= n; ++r) {
    // Rows of the memory are xmaxdat apart, not n, so each one is located separately.
    float* out = memory.data + ma_index(memory.xmaxdat, 1, r);
    const double* in = sum.data() + static_cast<std::size_t>(r - 1) * n;
    for (int c = 0; c < n; ++c) out[c] = static_cast<float>(in[c] * scale);
  }
  for (int c = 1; c <= n; ++c) {
    // Axis values are the centres of output pixels, in units of sub-pixels.
    memory.x_axis[c - 1] = static_cast<float>(c) - 0.5f;
    memory.y_axis[c - 1] = static_cast<float>(c) - 0.5f;
  }
  memory.xnumdat = memory.ynumdat = n;
  memory.xstrelm = memory.ystrelm = 1;
  memory.xendelm = memory.yendelm = n;
  memory.title = "Average Peak Profile";
  memory.xlabel = "X-direction";
  memory.ylabel = "Y-direction";
  memory.zlabel = "Intensity";
  memory.defined = true;
}
