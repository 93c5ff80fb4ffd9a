// Peak distortions and their inversion.
#include "detector/calibration/peak_distortions.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "detector/calibration/grid_peaks.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Estimates pixel sizes and grid rotation from a table of peak centres, offers them as defaults to
// the user, and turns the answers into the shift of each found peak from an ideal lattice. The
// table is read through a small view that hides the indexing; for each row or column the outermost
// usable pair of peaks gives one spacing and one angle, and these are gathered in running sums.
// Pixel sizes and distortions are written only after the last answer. The final function applies
// distortions to the peaks and reverses them, so the distortions must have been calculated first.
constexpr float pi = 3.141593f;
constexpr float degrees = 180.0f / pi;

// Count, sum and sum of squares of a set of values.
struct Sums {
  int n = 0;
  float sum = 0.0f, squares = 0.0f;
  void add(float v) {
    ++n;
    sum += v;
    squares += v * v;
  }
  // Adding the three totals gives the same result as adding each value again, so a merged set
  // weights every row and column equally.
  Sums& operator+=(const Sums& o) {
    n += o.n;
    sum += o.sum;
    squares += o.squares;
    return *this;
  }
  // Needs n of at least 1; the callers test the count first.
  float mean() const { return sum / static_cast<float>(n); }
  // Sample standard deviation with n - 1, so it needs two values or more. Values 9, 10, 11 have
  // squares 302 and mean 10, giving (302 - 300) / 2 = 1. Rounding can push the variance of nearly
  // equal values just below zero, hence the test before the root.
  float sigma() const {
    const float m = mean();
    const float variance = (squares - static_cast<float>(n) * m * m) / static_cast<float>(n - 1);
    return variance > 0.0f ? std::sqrt(variance) : 0.0f;
  }
};

// A view that does not own its arrays, with hole numbers from 1 and m as the allocated row length.
// Only the X array marks a missing peak, so coordinates have a meaning only where found is true.
struct Peaks {
  int m;
  const float* x;
  const float* y;
  bool found(int i, int j) const { return vso_peak_found(x[vso_peak_index(m, i, j)]); }
  float xc(int i, int j) const { return x[vso_peak_index(m, i, j)]; }
  float yc(int i, int j) const { return y[vso_peak_index(m, i, j)]; }
  float distance(int i1, int j1, int i2, int j2) const {
    const float dx = xc(i2, j2) - xc(i1, j1), dy = yc(i2, j2) - yc(i1, j1);
    return std::sqrt(dx * dx + dy * dy);
  }
};

// The end peaks of a row (along X) or a column: the first sought at 1 then
// 2, the last at n then n - 1; it counts when first < last.
bool ends(const Peaks& p, bool along_x, int line, int n, int& first, int& last) {
  auto found = [&](int k) { return along_x ? p.found(k, line) : p.found(line, k); };
  // Only two candidates are tried at each end, so a line with both missing is left out. With n = 2
  // and only peak 1 found, first and last are both 1 and the line does not count.
  first = found(1) ? 1 : (n >= 2 && found(2)) ? 2 : 0;
  last = found(n) ? n : (n >= 2 && found(n - 1)) ? n - 1 : 0;
  return first > 0 && last > 0 && first < last;
}

// Per-hole spacings of the counted rows (along_x) or columns.
Sums spacings(const Peaks& p, bool along_x, int nx, int ny) {
  Sums s;
  const int lines = along_x ? ny : nx, n = along_x ? nx : ny;
  for (int line = 1; line <= lines; ++line) {
    int first = 0, last = 0;
    if (!ends(p, along_x, line, n, first, last)) continue;
    const float d = along_x ? p.distance(first, line, last, line) : p.distance(line, first, line, last);
    // Divides by the number of gaps, so lines that start or stop one hole short stay comparable:
    // holes 2 to 10 at 80 pixels give 80 / 8 = 10 pixels per gap.
    s.add(d / static_cast<float>(last - first));
  }
  return s;
}

std::string fixed(float value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}

// "INFO: <what> = size +- spread microns" for a set of spacings; false
// (with a warning) when there are none.
bool report_size(const char* what, const Sums& s, float spacing, float& size, int& status) {
  if (s.n == 0) {
    io_write(std::string("WARNING: No pairs of peaks for the ") + what, status);
    return false;
  }
  const float m = s.mean();
  // Known spacing over measured spacing: 1000 microns over 10 pixels is 100 microns per pixel.
  // Without any values this is not reached and the caller's size stays as it was.
  size = spacing / m;
  // The relative spread of the spacings carries over to the size: a sigma of 0.1 on 10 pixels
  // gives 1 on 100 microns. A single value has no spread, so the size itself is printed instead.
  const float spread = s.n > 1 ? size * s.sigma() / m : size;
  io_write(std::string("INFO: ") + what + " = " + fixed(size, 12, 4) + " +- " +
               fixed(spread, 10, 4) + " microns",
           status);
  return true;
}

void report_rotation(const std::string& head, const Sums& s, bool two_lines, int& status) {
  if (s.n == 0) {
    // Cuts the closing " = " from the heading, so every heading passed in must end with those
    // three characters.
    io_write("WARNING: No rows or columns for the " + head.substr(0, head.size() - 3), status);
    return;
  }
  const float mean = s.mean() * degrees;
  const float sigma = (s.n > 1 ? s.sigma() : s.mean()) * degrees;
  const std::string values = fixed(mean, 12, 6) + " +- " + fixed(sigma, 10, 4) + " degrees";
  if (two_lines) {
    io_write("INFO: " + head, status);
    io_write("INFO: " + values, status);
  } else {
    io_write("INFO: " + head + values, status);
  }
}

}  // namespace

void vso_2ddistortion(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                      const float* y_peaks, float grid_spacing, float& x_pixel_size,
                      float& y_pixel_size, float* x_distortions, float* y_distortions,
                      int& status) {
  if (st_bad("Subroutine VSO_2DDISTORTION V0.9", status)) return;
  // Returns without a message and with all results unchanged when the table is empty or larger
  // than its arrays.
  if (nx < 1 || ny < 1 || nx > max_xpeaks || ny > max_ypeaks) return;
  const Peaks p{max_xpeaks, x_peaks, y_peaks};
  const float spacing = grid_spacing;

  // Estimates in microns; an axis with no counted pairs keeps its size.
  float px = x_pixel_size * 1.0e6f, py = y_pixel_size * 1.0e6f;
  const Sums rows = spacings(p, true, nx, ny), columns = spacings(p, false, nx, ny);
  report_size("Average pixel size in X-direction", rows, spacing, px, status);
  report_size("Average pixel size in Y-direction", columns, spacing, py, status);
  // The combined size is only reported; the defaults further down come from the separate X and Y
  // estimates.
  Sums both = rows;
  both += columns;
  float overall = 0.0f;
  report_size("Overall average pixel size", both, spacing, overall, status);

  float sum_x = 0.0f, sum_y = 0.0f;
  int count_x = 0, count_y = 0;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      if (!p.found(i, j)) continue;
      // The limit is tested before the neighbour is looked up, so the search never reads past the
      // last hole of a row.
      if (i < nx && p.found(i + 1, j)) {
        const float d = p.distance(i, j, i + 1, j);
        sum_x += d * d;
        ++count_x;
      }
      if (j < ny && p.found(i, j + 1)) {
        const float d = p.distance(i, j, i, j + 1);
        sum_y += d * d;
        ++count_y;
      }
    }
  if (count_x > 0) {
    // Replaces the estimate from the end peaks as the default whenever neighbouring pairs exist.
    // Distances 9 and 11 have a mean square of 101 and a root of 10.05, so 1000 microns gives
    // about 99.50.
    px = spacing / std::sqrt(sum_x / static_cast<float>(count_x));
    io_write("INFO: RMS pixel size in X-direction = " + fixed(px, 12, 4), status);
  }
  if (count_y > 0) {
    py = spacing / std::sqrt(sum_y / static_cast<float>(count_y));
    io_write("INFO: RMS pixel size in Y-direction = " + fixed(py, 12, 4), status);
  }

  Sums row_angles, column_angles;
  for (int j = 1; j <= ny; ++j) {
    int first = 0, last = 0;
    // Both differences are turned into microns before the angle is taken, since unequal pixel
    // sizes would otherwise distort it.
    if (ends(p, true, j, nx, first, last))
      row_angles.add(std::atan2((p.yc(last, j) - p.yc(first, j)) * py,
                                (p.xc(last, j) - p.xc(first, j)) * px));
  }
  for (int i = 1; i <= nx; ++i) {
    int first = 0, last = 0;
    // X is taken as first minus last because a rotation that raises the end of a row moves the end
    // of a column towards lower X. Row and column angles thus have the same sign and can be
    // averaged together.
    if (ends(p, false, i, ny, first, last))
      column_angles.add(std::atan2((p.xc(i, first) - p.xc(i, last)) * px,
                                   (p.yc(i, last) - p.yc(i, first)) * py));
  }
  report_rotation("Average rotation based on rows = ", row_angles, false, status);
  report_rotation("Average rotation based on columns = ", column_angles, false, status);
  if (row_angles.n > 0 && column_angles.n > 0) {
    const float d = std::fabs(column_angles.mean() - row_angles.mean());
    if (d > 0.6981316f && d <= 1.396263f) {
      io_write("INFO: The grid appears to be hexagonal and distortion values will be", status);
      io_write("      calculated on this assumption. (Something is very wrong if the", status);
      io_write("      grid is actually cartesian.)", status);
    }
  }
  Sums angles = row_angles;
  angles += column_angles;
  report_rotation("Average rotation (both rows and columns) = ", angles, true, status);
  double angle = angles.n > 0 ? static_cast<double>(angles.mean() * degrees) : 0.0;

  static const std::string range[] = {"Value must be within given range"};
  static const std::string x_help[] = {"Enter required pixel X-size for calculating distortion"};
  static const std::string y_help[] = {"Enter required pixel Y-size for calculating distortion"};
  static const std::string angle_help[] = {"Enter rotation angle of grid on detector"};
  static const std::string xhole_help[] = {
      "Enter number (X-direction) of hole which is considered to have zero distortion"};
  static const std::string yhole_help[] = {
      "Enter number (Y-direction) of hole which is considered to have zero distortion"};
  io_inpr(true, 0.0001f, 1000000.0f, true, "IDEAL X-PIXEL SIZE (MICRONS)", x_help, range, px,
          status);
  io_inpr(true, 0.0001f, 1000000.0f, true, "IDEAL Y-PIXEL SIZE (MICRONS)", y_help, range, py,
          status);
  io_inpd(true, -360.0, 360.0, true, "GRID ROTATION ANGLE (DEGREES)", angle_help, range, angle,
          status);
  // The middle hole is the default: 5 for nx = 9 and also for nx = 10.
  int iref = (nx + 1) / 2, jref = (ny + 1) / 2;
  io_inpi(true, 1, nx, true, "X-NUMBER OF IDEAL HOLE", xhole_help, range, iref, status);
  io_inpi(true, 1, ny, true, "Y-NUMBER OF IDEAL HOLE", yhole_help, range, jref, status);
  // The status is tested first, so an escape ends the loop, and the peak is looked up only with
  // accepted hole numbers, which the prompts keep inside the table.
  while (status == st_good_value && !p.found(iref, jref)) {
    io_write("WARNING: Specified grid position is missing from data image, please", status);
    io_write("         specify another peakposition", status);
    iref = (nx + 1) / 2;
    jref = (ny + 1) / 2;
    io_inpi(true, 1, nx, true, "X-NUMBER OF IDEAL HOLE", xhole_help, range, iref, status);
    io_inpi(true, 1, ny, true, "Y-NUMBER OF IDEAL HOLE", yhole_help, range, jref, status);
  }
  // Up to here only local copies have changed, which is why an escape leaves the caller's values
  // alone.
  if (status != st_good_value) return;

  x_pixel_size = px / 1.0e6f;
  y_pixel_size = py / 1.0e6f;
  const float t = static_cast<float>(angle) * pi / 180.0f;
  const float c = std::cos(t), s = std::sin(t);
  // Ideal distance between holes in pixels, separately for each axis: 1000 microns at 100 microns
  // per pixel is 10.
  const float kx = spacing / px, ky = spacing / py;
  const float x0 = p.xc(iref, jref), y0 = p.yc(iref, jref);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const auto k = vso_peak_index(max_xpeaks, i, j);
      if (!vso_peak_found(x_peaks[k])) {
        x_distortions[k] = y_distortions[k] = 0.0f;
        continue;
      }
      const float u = static_cast<float>(i - iref), v = static_cast<float>(j - jref);
      // The hole offset is rotated as a square lattice and then scaled per axis, so unequal pixel
      // sizes do not disturb the angle. Without rotation, a hole 2 to the right of a reference at
      // 50 belongs at 70; measured at 69.6 it gets 0.4. The reference hole itself gets 0.
      x_distortions[k] = x0 + kx * (u * c - v * s) - x_peaks[k];
      y_distortions[k] = y0 + ky * (u * s + v * c) - y_peaks[k];
    }
}

void vso_idealspace(int max_xpeaks, int, int nx, int ny, float* x_peaks, float* y_peaks,
                    float* x_distortions, float* y_distortions, int& status) {
  if (st_bad("Subroutine VSO_IDEALSPACE V0.1", status)) return;
  if (nx < 1 || ny < 1) return;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const auto k = vso_peak_index(max_xpeaks, i, j);
      // Missing peaks are skipped so that their marker in the X array is never altered.
      if (!vso_peak_found(x_peaks[k])) continue;
      // The centre must move before the sign changes. A peak at 69.6 with distortion 0.4 becomes
      // 70 with -0.4, and a second call takes it back to 69.6.
      x_peaks[k] += x_distortions[k];
      y_peaks[k] += y_distortions[k];
      x_distortions[k] = -x_distortions[k];
      y_distortions[k] = -y_distortions[k];
    }
}
