// The projection re-binning kernel.
//
// Rows are visited only over the rectangle's bounding box, and per row only
// the columns whose pixel centres lie between the crossings of the row
// centre with the rectangle's edges. The rows are spread over the row-block
// threads; each block sums into bins of its own and the blocks are added in
// block order, so the scan is the same whatever the number of threads.
#include "diffraction/saxs/gisaxs_kernel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "maths/region_check.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

constexpr const char* position = "Subroutine VSO_CAL_GISAXS V0.6";
constexpr double pi = 3.1415925;        // the single-precision value of every angle conversion
constexpr double four_pi = 12.56637;
constexpr double half_pi = 1.5707963;

// Converts a signed distance c in the detector plane (metres) to the scan
// variable divided by the bin size. The angles follow tan 2theta = c / D.
struct ScanUnits {
  int type = 0;
  double distance = 0, bin = 1, q_scale = 0, d_scale = 0;

  double operator()(double c) const {
    switch (type) {
      case 0:
        return c / bin;
      case 1:
        return std::atan2(c, distance) * 180.0 / pi / bin;
      case 2:
        return q_scale * sin_theta(c) / bin;
      default:
        return d_scale / (2.0 * sin_theta(c)) / bin;
    }
  }
  // sin(theta) with the sign of c, from cos 2theta = D / sqrt(c^2 + D^2);
  // no cancellation for small c.
  double sin_theta(double c) const {
    const double h = std::sqrt(c * c + distance * distance);
    const double s = std::sqrt((h - distance) / (2.0 * h));
    return c < 0.0 ? -s : s;
  }
};

// Sums of one row block: data, shares and squared intensities per bin.
struct BinSums {
  std::vector<double> data, work, squares;
};

// The pixel columns of row centre yc: those whose centres i - 0.5 lie between
// the smallest and the largest crossing of the row with the edges.
bool row_columns(const float* rx, const float* ry, double yc, int xstrelm, int xendelm,
                 int& first, int& last) {
  double low = 0, high = 0;
  bool any = false;
  auto add = [&](double x) {
    if (!any) {
      low = high = x;
      any = true;
    } else {
      low = std::min(low, x);
      high = std::max(high, x);
    }
  };
  for (int e = 0; e < 4; ++e) {
    const double xa = rx[e], ya = ry[e], xb = rx[e + 1], yb = ry[e + 1];
    if (xa == xb && ya == yb) continue;
    if (yc < std::min(ya, yb) || yc > std::max(ya, yb)) continue;
    const double dy = yb - ya, dx = xb - xa;
    if (std::fabs(dy) < 1.0e-4 * std::fabs(dx)) {
      // Along the row: only a row centre on the edge meets it, at both ends.
      if (std::fabs(yc - ya) <= 1.0e-4) {
        add(xa);
        add(xb);
      }
    } else {
      add(xa + (yc - ya) * dx / dy);
    }
  }
  if (!any || !std::isfinite(low) || !std::isfinite(high)) return false;
  const double from = std::max(std::ceil(low + 0.5), static_cast<double>(xstrelm));
  const double to = std::min(std::floor(high + 0.5), static_cast<double>(xendelm));
  if (from > to) return false;
  first = static_cast<int>(from);
  last = static_cast<int>(to);
  return true;
}

}  // namespace

void vso_cal_gisaxs(bool use_mask, int scan_type, float x_beam, float y_beam,
                    float sample_distance, float wavelength, float tilt_rotation,
                    float tilt_angle, bool geometrical_correction, int xmaxdat, int ymaxdat,
                    int xstrelm, int ystrelm, int xendelm, int yendelm, const float* data,
                    const bool* mask, float x_pixel_size, float y_pixel_size,
                    const float* region_x, const float* region_y, int,
                    bool variances_exist, float bin_size, int out_dim, int n, int& scratch,
                    float* axis, float* out_data, float* out_variances, float* work,
                    int& status) {
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || out_dim < 1) return st_set(ma_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(ma_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm)
    return st_set(ma_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm)
    return st_set(ma_bad_yregion, position, status);
  if (n < 1 || n > out_dim) return st_set(ma_bad_xrelation, position, status);
  if (scan_type < 0 || scan_type > 3) return st_set(ma_bad_xinteger, position, status);
  if (!(x_pixel_size > 0.0f)) return st_set(ma_bad_xreal, position, status);
  if (!(y_pixel_size > 0.0f)) return st_set(ma_bad_yreal, position, status);
  if (!(bin_size > 0.0f)) return st_set(ma_bad_zreal, position, status);
  if (!(sample_distance > 0.0f)) return st_set(ma_bad_wreal, position, status);
  if (scan_type >= 2 && !(wavelength > 0.0f)) return st_set(ma_bad_xpower2, position, status);
  scratch = 0;

  const double xs = x_pixel_size, ys = y_pixel_size, d = sample_distance;
  const double phi = std::atan2((static_cast<double>(region_y[1]) - region_y[0]) * ys,
                                (static_cast<double>(region_x[1]) - region_x[0]) * xs);
  double folded = phi;
  if (phi > half_pi)
    folded = phi - pi;
  else if (phi < -half_pi)
    folded = phi + pi;
  const double tau = static_cast<double>(tilt_angle) * std::cos(folded - tilt_rotation);
  const double cos_tau = std::cos(tau), sin_tau = std::sin(tau);
  const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  const int half = n / 2;
  const double w = (xs + ys) / 2.0;
  ScanUnits units;
  units.type = scan_type;
  units.distance = d;
  units.bin = bin_size;
  units.q_scale = four_pi / (static_cast<double>(wavelength) * 1.0e9);
  units.d_scale = static_cast<double>(wavelength) * 1.0e10;

  // Rows of the bounding box, within the region of interest.
  double ymin = region_y[0], ymax = region_y[0];
  for (int k = 1; k < 4; ++k) {
    ymin = std::min(ymin, static_cast<double>(region_y[k]));
    ymax = std::max(ymax, static_cast<double>(region_y[k]));
  }
  const auto nb = static_cast<std::size_t>(n);
  BinSums total{std::vector<double>(nb, 0.0), std::vector<double>(nb, 0.0),
                std::vector<double>(nb, 0.0)};
  if (std::isfinite(ymin) && std::isfinite(ymax)) {
    const int row_first = static_cast<int>(std::max(std::trunc(ymin), double(ystrelm)));
    const int row_last =
        static_cast<int>(std::min(std::trunc(ymax) + 1.0, static_cast<double>(yendelm)));
    const int block = row_block_rows(static_cast<std::size_t>(xendelm - xstrelm + 1) * 4);
    auto partial = [&](int y0, int y1) {
      BinSums sums{std::vector<double>(nb, 0.0), std::vector<double>(nb, 0.0),
                   std::vector<double>(nb, 0.0)};
      for (int j = y0; j <= y1; ++j) {
        const double yc = j - 0.5;
        int first = 0, last = 0;
        if (!row_columns(region_x, region_y, yc, xstrelm, xendelm, first, last)) continue;
        const double dy = (yc - y_beam) * ys;
        const std::size_t row = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
        for (int i = first; i <= last; ++i) {
          const std::size_t at = row + static_cast<std::size_t>(i - 1);
          if (use_mask && mask != nullptr && mask[at]) continue;
          const double intensity = data[at];
          const double dx = (i - 0.5 - x_beam) * xs;
          const double s = dx * cos_phi + dy * sin_phi;
          const double r = d * s * cos_tau / (d + s * sin_tau);
          const double c1 = r - w, c2 = r + w;
          // A D-spacing extent across the beam centre has no finite range.
          if (scan_type == 3 && !(c1 * c2 > 0.0)) continue;
          const double u1 = units(c1), u2 = units(c2);
          const double lo = std::min(u1, u2) + half, hi = std::max(u1, u2) + half;
          if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) continue;
          if (hi <= 0.0 || lo >= n) continue;
          const double inv_width = 1.0 / (hi - lo);
          const int kfirst = static_cast<int>(std::max(std::floor(lo), 0.0)) + 1;
          const int klast = static_cast<int>(std::min(std::ceil(hi), static_cast<double>(n)));
          for (int k = kfirst; k <= klast; ++k) {
            const double overlap = std::min(hi, double(k)) - std::max(lo, double(k - 1));
            if (!(overlap > 0.0)) continue;
            const double share = overlap * inv_width;
            const auto b = static_cast<std::size_t>(k - 1);
            sums.data[b] += intensity * share;
            sums.work[b] += share;
            sums.squares[b] += share * intensity * intensity;
          }
        }
      }
      return sums;
    };
    auto combine = [nb](BinSums all, BinSums part) {
      for (std::size_t b = 0; b < nb; ++b) {
        all.data[b] += part.data[b];
        all.work[b] += part.work[b];
        all.squares[b] += part.squares[b];
      }
      return all;
    };
    if (row_first <= row_last)
      total = reduce_row_blocks<BinSums>(row_first, row_last, block, std::move(total),
                                         std::move(partial), std::move(combine));
  }

  for (int k = 1; k <= n; ++k) {
    const auto b = static_cast<std::size_t>(k - 1);
    const double weight = total.work[b];
    out_data[b] = weight > 0.0 ? static_cast<float>(total.data[b] / weight) : 0.0f;
    work[b] = static_cast<float>(weight);
    if (variances_exist) out_variances[b] = static_cast<float>(total.squares[b]);
    const float centre = (static_cast<float>(k) - 0.5f - static_cast<float>(half)) * bin_size;
    axis[b] = scan_type == 0 ? centre * 1000.0f : centre;
  }

  if (!geometrical_correction || scan_type == 3) return;
  for (int k = 1; k <= n; ++k) {
    const auto b = static_cast<std::size_t>(k - 1);
    double two_theta = 0.0;
    if (scan_type == 0) {
      two_theta = std::atan2(axis[b] / 1000.0, d);
    } else if (scan_type == 1) {
      two_theta = axis[b] * pi / 180.0;
    } else {
      const double sine = static_cast<double>(wavelength) * axis[b] * 1.0e9 / four_pi;
      // No real scattering angle: no pixel can have reached the bin.
      if (std::fabs(sine) > 1.0) continue;
      two_theta = 2.0 * std::asin(sine);
    }
    const double c = std::cos(two_theta);
    const double c3 = c * c * c;
    // At 90 degrees a flat detector receives nothing to correct.
    if (!(std::fabs(c3) > 1.0e-12)) continue;
    out_data[b] = static_cast<float>(out_data[b] / c3);
    if (variances_exist) out_variances[b] = static_cast<float>(out_variances[b] / (c3 * c3));
  }
}
