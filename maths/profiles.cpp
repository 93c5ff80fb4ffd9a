/*
 * Samples an image along lines and arcs, bins it by distance from a centre and projects a
 * four-sided strip onto one of its sides. Both slices check their arguments, fix the number of
 * points with cut and let sample write the values. The radial profile gathers sums and weights per
 * bin and forms means and variances at the end. The projection asks a MaProjectionStrip for rows,
 * then for pixels, then for bins, and divides by the weights last.
 */
#include "maths/profiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "maths/region_check.h"
#include "services/pi.h"
#include "services/terminal_output.h"

namespace {

constexpr float two_pi = vso_two_pi;
constexpr float half_pi = std::bit_cast<float>(0x3FC90FDAu);  // 1.5707963

// Pixel number of a position, held to 1 .. limit.
int pixel_of(double p, int limit) {
  // The negated test sends a NaN to pixel 1, so the cast does not meet it. A position on a
  // boundary belongs to the next pixel (2.0 gives 3), except p = limit, which stays in the last.
  if (!(p >= 1.0)) return 1;
  if (!(p < limit)) return limit;
  return static_cast<int>(p) + 1;
}

// A row or column number held to lo .. hi.
int within(double v, int lo, int hi) {
  // The range is settled before the cast, since a double that does not fit an int cannot be
  // converted. A NaN gives lo.
  if (!(v > lo)) return lo;
  if (!(v < hi)) return hi;
  return static_cast<int>(v);
}

// Common checks of the two slices.
bool slice_args_ok(const char* position, int xmaxdat, int ymaxdat, int max_points, float xs,
                   float ys, float xe, float ye, int& status) {
  // The range tests state what must hold and are then negated, so a NaN end is refused too. Ends
  // exactly on 0 or on the array size pass.
  if (st_bad(position, status)) return false;
  int value = 0;
  if (xmaxdat < 1 || max_points < 1)
    value = ma_bad_xdim;
  else if (ymaxdat < 1)
    value = ma_bad_ydim;
  else if (!(xs >= 0.0f && xs <= xmaxdat && xe >= 0.0f && xe <= xmaxdat))
    value = ma_bad_xreal;
  else if (!(ys >= 0.0f && ys <= ymaxdat && ye >= 0.0f && ye <= ymaxdat))
    value = ma_bad_yreal;
  if (value == 0) return true;
  ma_fail(value, position, status);
  return false;
}

// Number of points of a profile of `wanted` points cut to max_points.
int cut(double wanted, int max_points, bool& truncated) {
  // Compared in double, so a count too large for an int is cut before the cast.
  truncated = wanted > max_points;
  return truncated ? max_points : static_cast<int>(wanted);
}

// Writes point k (from 0) of a slice: the pixel under (px, py).
void sample(int xmaxdat, int ymaxdat, const float* data, const float* variances,
            bool errors_wanted, int k, double px, double py, float* axis, float* profile,
            float* errors) {
  // pixel_of holds the lookup to the array, so a point of an arc that strays past an edge repeats
  // the edge pixel.
  const std::ptrdiff_t i = ma_index(xmaxdat, pixel_of(px, xmaxdat), pixel_of(py, ymaxdat));
  axis[k] = static_cast<float>(k) + 0.5f;
  profile[k] = data[i];
  if (errors_wanted) errors[k] = std::sqrt(variances[i]);
}

}  // namespace

void ma_slice(int xmaxdat, int ymaxdat, const float* data, const float* variances, float x_start,
              float y_start, float x_end, float y_end, int /*unused*/, bool errors_wanted,
              int max_points, bool& truncated, int& num_points, float* axis, float* profile,
              float* errors, int& status) {
  if (!slice_args_ok("Subroutine MA_SLICE V0.1", xmaxdat, ymaxdat, max_points, x_start, y_start,
                     x_end, y_end, status))
    return;
  const double dx = static_cast<double>(x_end) - x_start, dy = static_cast<double>(y_end) - y_start;
  const double length = std::hypot(dx, dy);
  num_points = cut(std::trunc(length), max_points, truncated);
  if (num_points == 0) return;
  // From (0, 0) to (3, 4) the length is 5 and the step (0.6, 0.8): five points, the first at (0.3,
  // 0.4), the last at (2.7, 3.6). A zero length has returned above, before this division.
  const double ux = dx / length, uy = dy / length;
  for (int k = 0; k < num_points; ++k)
    sample(xmaxdat, ymaxdat, data, variances, errors_wanted, k, x_start + (k + 0.5) * ux,
           y_start + (k + 0.5) * uy, axis, profile, errors);
}

void ma_arcslice(int xmaxdat, int ymaxdat, const float* data, const float* variances,
                 float x_start, float y_start, float x_middle, float y_middle, float x_end,
                 float y_end, float x_centre, float y_centre, int /*unused*/, bool errors_wanted,
                 int max_points, bool& truncated, int& num_points, float* axis, float* profile,
                 float* errors, int& status) {
  constexpr char position[] = "Subroutine MA_ARCSLICE V0.1";
  if (!slice_args_ok(position, xmaxdat, ymaxdat, max_points, x_start, y_start, x_end, y_end,
                     status))
    return;
  const float radius = std::hypot(x_start - x_centre, y_start - y_centre);
  if (radius < 1e-36f || std::hypot(x_end - x_centre, y_end - y_centre) < 1e-36f)
    return ma_fail(ma_other, position, status);
  const float a_start = std::atan2(y_start - y_centre, x_start - x_centre);
  // The middle point just chooses the way round. Angles count anticlockwise from the start; d3 is
  // folded to above 0, so an end equal to the start means a full circle.
  float d2 = std::atan2(y_middle - y_centre, x_middle - x_centre) - a_start;
  float d3 = std::atan2(y_end - y_centre, x_end - x_centre) - a_start;
  if (d2 < 0.0f) d2 += two_pi;
  if (d3 <= 0.0f) d3 += two_pi;
  // With the end half a turn away d3 is 3.14: a middle at a quarter turn (d2 = 1.57) gives
  // anticlockwise, one at three quarters (4.71) clockwise.
  const bool anticlockwise = d2 < d3;
  const float sweep = anticlockwise ? d3 : two_pi - d3;
  num_points = cut(std::round(radius * sweep) + 1.0f, max_points, truncated);

  // One-pixel chords turning by 1/R, the first one half a step off the
  // tangent at the start.
  const double turn = (anticlockwise ? 1.0 : -1.0) / radius;
  // The tangent is a quarter turn from the radius, and a chord leans from it by half the angle it
  // spans, about 0.5 / radius for a one-pixel step.
  double direction = a_start + (anticlockwise ? 1.0 : -1.0) * (half_pi + 0.5 / radius);
  double px = x_start, py = y_start;
  for (int k = 0; k < num_points; ++k) {
    sample(xmaxdat, ymaxdat, data, variances, errors_wanted, k, px, py, axis, profile, errors);
    // Moving after the sample puts the first value at the start itself; turning after the move
    // keeps the half-step lean for the first chord.
    px += std::cos(direction);
    py += std::sin(direction);
    direction += turn;
  }
}

void ma_radial(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const float* x_axis, const float* y_axis, const float* data, const bool* mask,
               bool variances_wanted, float x_centre, float y_centre, float bin_width,
               int method, int num_bins, float* radial_axis, float* profile, float* variances,
               float* weights, int& status) {
  constexpr char position[] = "Subroutine MA_RADIAL V0.5";
  if (st_bad(position, status)) return;
  int value = 0;
  if (num_bins < 1)
    value = ma_bad_xdim;
  else if (const int code = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm))
    value = st_mod_ma + code;
  else if (method != 0 && method != 1)
    value = ma_bad_xinteger;
  if (value != 0) return ma_fail(value, position, status);

  // Sums in double: the variance is a difference of large sums.
  const auto n = static_cast<std::size_t>(num_bins);
  std::vector<double> sum(n + 1, 0.0), squares(n + 1, 0.0), weight(n + 1, 0.0);
  // In units of bins. It keeps the bin number of method 0 in range: with 10 bins r stays below
  // 9.5, rounds to 9 at most and lands in bin 10.
  const double outer = num_bins - 0.5;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const std::ptrdiff_t row = ma_index(xmaxdat, 1, y);
    const double dy = static_cast<double>(y_centre) - y_axis[y - 1];
    for (int x = xstrelm; x <= xendelm; ++x) {
      if (ma_masked(mask, row + x - 1)) continue;
      const double dx = static_cast<double>(x_centre) - x_axis[x - 1];
      const double r = std::sqrt(dx * dx + dy * dy) / bin_width;
      if (!(r < outer)) continue;
      const double v = data[row + x - 1];
      // Bins are counted from 1; element 0 collects what falls below bin 1.
      auto add = [&](std::size_t b, double share) {
        sum[b] += v * share;
        weight[b] += share;
        squares[b] += v * v * share;
      };
      if (method == 0) {
        add(static_cast<std::size_t>(std::round(r)) + 1, 1.0);
      } else {
        // Bin b sits at b - 0.5 on the axis, so r = 2.25 lies between bins 2 (1.5) and 3 (2.5): p
        // = 2.75, k = 2 and f = 0.75 give bin 3 a share of 0.75 and bin 2 the other 0.25. For r
        // below 0.5 that other share goes to element 0 and is not written out.
        const double p = r + 0.5;
        const auto k = static_cast<std::size_t>(p);
        const double f = p - static_cast<double>(k);
        add(k + 1, f);
        add(k, 1.0 - f);
      }
    }
  }
  for (std::size_t b = 1; b <= n; ++b) {
    const double w = weight[b];
    double mean = 0.0, variance = 0.0;
    // Values 2 and 4 of weight 1 give mean 3, squares 20 and variance (20 - 18) / 1 = 2. The max
    // removes a small negative left by rounding.
    if (w > 1.0) {
      mean = sum[b] / w;
      variance = std::max(0.0, (squares[b] - w * mean * mean) / (w - 1.0));
    } else if (w > 0.01) {
      mean = variance = sum[b] / w;
    }
    profile[b - 1] = static_cast<float>(mean);
    if (variances_wanted) variances[b - 1] = static_cast<float>(variance);
    weights[b - 1] = static_cast<float>(w);
    radial_axis[b - 1] = (static_cast<float>(b) - 0.5f) * bin_width;
  }
}

// Nothing is refused here. Equal corners 1 and 2 leave axis2 at 0, and shares divides by axis2 and
// the bin width, so the caller must check both before calling it.
MaProjectionStrip::MaProjectionStrip(const float* x_corners, const float* y_corners,
                                     float x_pixel_size, float y_pixel_size, float width) {
  const float* xk = x_corners;
  const float* yk = y_corners;
  for (int k = 0; k < 4; ++k) {
    const double xa = xk[k], ya = yk[k], xb = xk[k + 1], yb = yk[k + 1];
    if (xa == xb && ya == yb) continue;
    Side side{xa, ya, xb, yb, 0.0, 0.0, xa == xb};
    if (!side.vertical) {
      side.slope = (yb - ya) / (xb - xa);
      side.intercept = ya - side.slope * xa;
    }
    sides[static_cast<std::size_t>(num_sides++)] = side;
  }
  ymin = *std::min_element(yk, yk + 4);
  ymax = *std::max_element(yk, yk + 4);
  x1 = xk[0];
  y1 = yk[0];
  ax = static_cast<double>(xk[1]) - xk[0];
  ay = static_cast<double>(yk[1]) - yk[0];
  axis2 = ax * ax + ay * ay;
  length = std::hypot(ax * x_pixel_size, ay * y_pixel_size);
  // 0.5641896 is 1 / sqrt(pi), so pi rho^2 is the square of the mean pixel size.
  rho = ((x_pixel_size + y_pixel_size) * 0.5f) * 0.5641896f;
  bin_width = width;
  diameter = 2.0 * rho / width;
}

void MaProjectionStrip::rows(int ystrelm, int yendelm, int& first_row, int& last_row) const {
  // The limits may be a row too wide, and span turns such rows away: ymin = 2.3 gives row 2,
  // though its centre is at 1.5. The bounds one outside the region leave first_row above last_row
  // when the strip misses it.
  first_row = within(std::trunc(ymin), ystrelm, yendelm + 1);
  last_row = within(std::trunc(ymax) + 1.0, ystrelm - 1, yendelm);
}

// Cuts the row's centre line with the sides and takes what lies between the outermost cuts. This
// describes a convex strip; an indentation would be filled.
bool MaProjectionStrip::span(int y, int xstrelm, int xendelm, int& first, int& last) const {
  const double yc = y - 0.5;
  double lo = 0.0, hi = 0.0;
  bool crossed = false;
  auto cross = [&](double x) {
    lo = crossed ? std::min(lo, x) : x;
    hi = crossed ? std::max(hi, x) : x;
    crossed = true;
  };
  for (int k = 0; k < num_sides; ++k) {
    const Side& s = sides[static_cast<std::size_t>(k)];
    if (yc < std::min(s.y1, s.y2) || yc > std::max(s.y1, s.y2)) continue;
    if (s.vertical) {
      cross(s.x1);
    } else if (std::fabs(s.slope) > 0.0001) {
      const double x = (yc - s.intercept) / s.slope;
      if (x >= std::min(s.x1, s.x2) && x <= std::max(s.x1, s.x2)) cross(x);
    } else if (std::fabs(yc - s.intercept) <= 0.0001) {
      // Dividing by so small a slope would place the cut badly, so a nearly level side counts just
      // when the centre line runs along it, with both ends.
      cross(s.x1);
      cross(s.x2);
    }
  }
  if (!crossed) return false;
  // A centre x - 0.5 must lie above lo and not above hi: cuts at 2.2 and 4.7 give pixels 3 to 5. A
  // centre exactly on the left cut is left out and one on the right cut kept, so strips sharing
  // that side do not both count it.
  first = within(std::trunc(lo + 0.5) + 1.0, xstrelm, xendelm + 1);
  last = within(std::floor(hi + 0.5), xstrelm - 1, xendelm);
  return true;
}

void ma_projection(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, const float* /*unused_array*/, float x_pixel_size,
                   float y_pixel_size, const float* x_corners, const float* y_corners,
                   int /*unused*/, bool variances_wanted, float bin_width, int max_bins,
                   bool& truncated, int& num_bins, float* axis, float* profile,
                   float* variance_sums, float* weights, int& status) {
  constexpr char position[] = "Subroutine MA_PROJECTION V0.4";
  if (st_bad(position, status)) return;
  const float* xk = x_corners;
  const float* yk = y_corners;
  // Built before the checks because one of them needs rho.
  const MaProjectionStrip strip(x_corners, y_corners, x_pixel_size, y_pixel_size, bin_width);
  int value = 0;
  if (max_bins < 1)
    value = ma_bad_xdim;
  else if (const int code = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm))
    value = st_mod_ma + code;
  else if ((xk[0] == xk[1] && yk[0] == yk[1]) || !(bin_width > 0.0f) || !(strip.rho > 0.0))
    value = ma_bad_xreal;
  if (value != 0) return ma_fail(value, position, status);

  // The added bin takes the remainder: length 10.5 with width 2 gives 5 + 1 bins.
  num_bins = cut(std::trunc(strip.length / bin_width) + 1.0, max_bins, truncated);
  if (truncated) {
    int s = st_good_value;
    io_write("WARNING: There is not enough room for the whole of the required", s);
    io_write("         projection. The end of the projection will be truncated.", s);
  }
  std::fill(profile, profile + num_bins, 0.0f);
  std::fill(weights, weights + num_bins, 0.0f);

  int first_row = 0, last_row = 0;
  strip.rows(ystrelm, yendelm, first_row, last_row);
  const int rows = last_row - first_row + 1;
  for (int y = first_row; y <= last_row; ++y) {
    int first = 0, last = 0;
    if (strip.span(y, xstrelm, xendelm, first, last)) {
      const float* in = data + ma_index(xmaxdat, 1, y);
      for (int x = first; x <= last; ++x) {
        const double v = in[x - 1];
        // Bins come within 1 to num_bins. What falls past a truncated end is lost from value and
        // weight alike, so the means of the kept bins do not change.
        strip.shares(x, y, num_bins, [&](int b, double share) {
          const auto i = static_cast<std::size_t>(b) - 1;
          profile[i] += static_cast<float>(v * share);
          weights[i] += static_cast<float>(share);
          if (variances_wanted) variance_sums[i] += static_cast<float>(v * v * share);
        });
      }
    }
    if (const int done = y - first_row + 1; done % 200 == 0) {
      char line[80];
      std::snprintf(line, sizeof line, "INFO: Number of rows treated = %6d (%3d%%)", done,
                    static_cast<int>(100LL * done / rows));
      int s = st_good_value;
      io_write(line, s);
    }
  }
  for (int b = 1; b <= num_bins; ++b) {
    // A bin that no disc touched keeps 0. variance_sums is left as a plain sum.
    if (weights[b - 1] > 0.0f) profile[b - 1] /= weights[b - 1];
    axis[b - 1] = static_cast<float>(b) - 0.5f;
  }
}
