// The per-pixel geometry and sharing shared by the powder scans: a pixel
// offset from the beam centre goes to its equivalent radius, its radial
// extent in bin units and its bins. Accumulation is per row block so that
// blocks run on several cores and are added in a fixed order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel_terms.h"
#include "diffraction/integration/scan_request.h"

namespace powder_detail {

inline constexpr float pi = vso_pi;

// One call's set-up of a powder scan, worked out once from the geometry
// record and the scan request: the terms of the tilt (c, s the cosine and
// sine of minus the tilt rotation), the pixel disc radius r_p, the bin step
// and, for an equal-radial scan, the width of every pixel's extent in bins.
struct RadialFrame {
  float c = 1.0f, s = 0.0f, cos2_tilt = 1.0f, sin_tilt = 0.0f;
  float distance = 0.1f;
  float pixel_radius = 0.0f;  // r_p
  float step = 1.0f;
  float radial_width = 0.0f;  // w_r = 2 r_p / step, equal-radial scans
  bool equal_angle = true;
  bool polarisation = false;
  float polarisation_factor = 0.0f;
  int max_bins = 0;

  float equivalent_radius(float dx, float dy) const {
    float xt, yt;
    vso_tilt_plane(c, s, dx, dy, xt, yt);
    return distance * std::sqrt(vso_radius_ratio_squared(xt, yt, cos2_tilt, sin_tilt, distance));
  }
};

// The frame of a scan of `bins` bins of width `step` (radians of 2-theta
// for a 2-theta request, else metres) from the geometry's tilt and distance,
// the given pixel sizes (the data's, or a distortion function's corrected
// grid) and the request's scan type and polarisation.
inline RadialFrame radial_frame(const VsoGeometry& g, float x_pixel_size, float y_pixel_size,
                                const VsoScanRequest& scan, float step, int bins) {
  RadialFrame f;
  f.c = std::cos(-g.tilt_rotation);
  f.s = std::sin(-g.tilt_rotation);
  f.cos2_tilt = std::cos(g.tilt_angle) * std::cos(g.tilt_angle);
  f.sin_tilt = std::sin(g.tilt_angle);
  f.distance = g.distance;
  f.pixel_radius = vso_pixel_disc_radius(x_pixel_size, y_pixel_size);
  f.step = step;
  f.radial_width = 2.0f * f.pixel_radius / step;
  f.equal_angle = scan.scan_type == 1;
  f.polarisation = scan.polarisation;
  f.polarisation_factor = scan.polarisation_factor;
  f.max_bins = bins;
  return f;
}

// Sums of one block of rows.
struct BinSums {
  std::vector<double> value, weight, square;
  float min_factor = 1.7e38f;
  int highest = 0;
  explicit BinSums(int bins)
      : value(static_cast<std::size_t>(bins), 0.0),
        weight(static_cast<std::size_t>(bins), 0.0),
        square(static_cast<std::size_t>(bins), 0.0) {}
  void clear() {
    std::fill(value.begin(), value.end(), 0.0);
    std::fill(weight.begin(), weight.end(), 0.0);
    std::fill(square.begin(), square.end(), 0.0);
    min_factor = 1.7e38f;
    highest = 0;
  }
};

// Shares one pixel of intensity `intensity` at offset (dx, dy) metres.
inline void bin_pixel(const RadialFrame& g, float dx, float dy, float intensity,
                      BinSums& sums) {
  const float r = g.equivalent_radius(dx, dy);
  float lo, hi, w;
  if (g.equal_angle) {
    lo = std::atan2(r - g.pixel_radius, g.distance) / g.step;
    hi = std::atan2(r + g.pixel_radius, g.distance) / g.step;
    w = hi - lo;
  } else {
    lo = (r - g.pixel_radius) / g.step;
    hi = (r + g.pixel_radius) / g.step;
    w = g.radial_width;
  }
  // A pixel edge-on to the beam or at infinity has no finite place.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(w > 0.0f)) return;
  if (lo >= static_cast<float>(g.max_bins) + 1.0f) {
    sums.highest = std::max(sums.highest, g.max_bins + 1);
    return;
  }
  const float lo_t = std::max(lo, -2.0f);
  const float hi_t = std::min(hi, static_cast<float>(g.max_bins) + 1.0f);
  const int first = static_cast<int>(lo_t) + 1;
  const int last = static_cast<int>(hi_t) + 1;
  sums.highest = std::max(sums.highest, last);
  const int b0 = std::max(1, first), b1 = std::min(last, g.max_bins);
  if (b0 > b1) return;

  float value = intensity;
  if (g.polarisation && (std::fabs(dx) > 1.0e-6f || std::fabs(dy) > 1.0e-6f)) {
    const float phi = std::atan2(dy, dx);
    const float d2 = g.distance * g.distance;
    const float p = vso_polarisation_divisor(vso_cos2_two_theta(d2, r), std::cos(2.0f * phi),
                                             g.polarisation_factor);
    sums.min_factor = std::min(sums.min_factor, p);
    value /= p;
  }
  const float inverse_w = 1.0f / w;
  for (int b = b0; b <= b1; ++b) {
    const float f = vso_bin_part(b, first, last, lo, hi, inverse_w);
    const std::size_t i = static_cast<std::size_t>(b - 1);
    sums.value[i] += static_cast<double>(value) * f;
    sums.weight[i] += f;
    sums.square[i] += static_cast<double>(f) * value * value;
  }
}

// Adds the first `used` block sums in block order into `total`.
inline void add_sums(const std::vector<BinSums>& blocks, int used, BinSums& total) {
  for (int k = 0; k < used; ++k) {
    const BinSums& b = blocks[static_cast<std::size_t>(k)];
    for (std::size_t i = 0; i < total.value.size(); ++i) {
      total.value[i] += b.value[i];
      total.weight[i] += b.weight[i];
      total.square[i] += b.square[i];
    }
    total.min_factor = std::min(total.min_factor, b.min_factor);
    total.highest = std::max(total.highest, b.highest);
  }
}

// Mean, scatter variance and weight of bins 1..N, and the bin centres.
inline void normalise(const RadialFrame& g, const BinSums& total, bool variances_wanted,
                      int& num_bins, float* x_values, float* values, float* variances,
                      float* weights) {
  num_bins = std::min(total.highest, g.max_bins);
  for (int b = 1; b <= num_bins; ++b) {
    const std::size_t i = static_cast<std::size_t>(b - 1);
    const double w = total.weight[i];
    double mean = 0.0, variance = 0.0;
    if (w > 1.0) {
      mean = total.value[i] / w;
      variance = std::max(0.0, (total.square[i] - w * mean * mean) / (w - 1.0));
    } else if (w > 0.01) {
      mean = total.value[i] / w;
      variance = mean;
    }
    values[i] = static_cast<float>(mean);
    if (variances_wanted) variances[i] = static_cast<float>(variance);
    weights[i] = static_cast<float>(w);
    const float centre = g.step * static_cast<float>(b) - g.step * 0.5f;
    x_values[i] = g.equal_angle ? centre * 180.0f / pi : centre * 1000.0f;
  }
}

// The checks of the powder scans, in their order: the region (110001 /
// 110002 with max_bins as an X size, 110005 / 110006), a scan type other
// than radial or 2-theta (110017), a pixel size, the distance or the bin
// step not above 0 (110014). True, with the status set, when refused.
bool powder_scan_refused(std::string_view position, const VsoScanRequest& scan,
                         float x_pixel_size, float y_pixel_size, float distance, int xmaxdat,
                         int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                         int max_bins, int& status);

// Values and weights of bins 1..max_bins (and variances, when wanted) set
// to 0 before a scan.
void clear_scan(const VsoScanRequest& scan, int max_bins, float* values, float* variances,
                float* weights);

inline constexpr int progress_rows = 300;

// Runs row(y, sums) for the rows first_row..last_row in blocks on several
// cores and adds the block sums into `total` in a fixed order, so the sums do
// not depend on the thread count. Every 300th row counted from count_from
// writes the progress line, the percentage of total_rows.
// `scratch` holds the block sums between calls.
void bin_rows(int first_row, int last_row, int count_from, int total_rows, int bins,
              const std::function<void(int, BinSums&)>& row, std::vector<BinSums>& scratch,
              BinSums& total, int& status);

// The blank line and the polarisation minimum line (F7.4; asterisks when the
// value does not fit).
void write_minimum_factor(float minimum, int& status);

}  // namespace powder_detail
