// 1-D profiles of a 2-D image: slices along lines and arcs, radial profiles
// about a centre, and projections of a strip onto one of its sides.
//
// Positions are pixel coordinates: pixel (x, y) covers x - 1 to x and y - 1
// to y, and a position p lies in pixel (whole part of p) + 1. A profile is
// written into caller arrays of max_points values; the number written is
// returned, with a truncation flag when the profile had to be cut.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

// Values of the pixels under points one pixel apart along the line from
// (x_start, y_start) to (x_end, y_end), the first half a pixel from the
// start; the number of points is the length truncated. Axis values are
// k - 0.5; errors, when wanted, are the roots of the pixels' variances.
// Checks: xmaxdat or max_points below 1 (20001), ymaxdat (20002), an X end
// outside 0 .. xmaxdat (20021), a Y end outside 0 .. ymaxdat (20022).
void ma_slice(int xmaxdat, int ymaxdat, const float* data, const float* variances, float x_start,
              float y_start, float x_end, float y_end, int unused, bool errors_wanted,
              int max_points, bool& truncated, int& num_points, float* axis, float* profile,
              float* errors, int& status);

// The same along the arc about (x_centre, y_centre) from the start through
// the middle point to the end: R x sweep (rounded) + 1 points, the first at
// the start, each next one pixel on along a chord that turns by 1/R per
// step. Pixels are looked up within the array at both ends. Besides the
// checks of ma_slice, an end closer than 1e-36 to the centre gives 29999.
void ma_arcslice(int xmaxdat, int ymaxdat, const float* data, const float* variances,
                 float x_start, float y_start, float x_middle, float y_middle, float x_end,
                 float y_end, float x_centre, float y_centre, int unused, bool errors_wanted,
                 int max_points, bool& truncated, int& num_points, float* axis, float* profile,
                 float* errors, int& status);

// Radial profile over the unmasked pixels of the region about
// (x_centre, y_centre) in data coordinates, bins of bin_width data units.
// Method 0 puts each pixel whole into its nearest bin, method 1 shares it
// linearly between the two nearest. Per bin with weight w, sum S and sum of
// squares Q: w > 1 gives the mean m = S / w and the variance
// (Q - w m^2) / (w - 1) (at least 0); 0.01 < w <= 1 gives S / w for both;
// smaller weights give 0. Axis value of bin b: (b - 0.5) x bin_width.
// Checks: xmaxdat or num_bins below 1 (20001), ymaxdat (20002), the region
// (20005, 20006), a method other than 0 or 1 (20017).
void ma_radial(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const float* x_axis, const float* y_axis, const float* data, const bool* mask,
               bool variances_wanted, float x_centre, float y_centre, float bin_width,
               int method, int num_bins, float* radial_axis, float* profile, float* variances,
               float* weights, int& status);

// Projection of the strip with corners (x_corners, y_corners)[0..3] (element
// 4 repeats corner 1) onto its side from corner 1 to corner 2: every pixel
// of the region whose centre lies inside is treated as a disc of the mean
// pixel area and shared over the bins its disc covers along the axis, by the
// foot of its perpendicular. Bins are bin_width long in the unit of the
// pixel sizes; the profile is the weighted mean, axis values b - 0.5. When
// wanted, value^2 x share is added onto variance_sums (not cleared). Checks:
// xmaxdat or max_bins below 1 (20001), ymaxdat (20002), the region (20005,
// 20006), corners 1 and 2 equal, a bin width or a mean pixel size not above
// 0 (20021). The array after the data is not read.
void ma_projection(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, const float* unused_array, float x_pixel_size,
                   float y_pixel_size, const float* x_corners, const float* y_corners,
                   int unused, bool variances_wanted, float bin_width, int max_bins,
                   bool& truncated, int& num_bins, float* axis, float* profile,
                   float* variance_sums, float* weights, int& status);

// The strip of a projection, described once for the projection of the
// values and that of their variances, so that every pixel meets the same
// bins in both: its sides (corner k to corner k + 1, those of no length
// left out), the rows and the pixels whose centres lie inside, and the bins
// along the axis from corner 1 to corner 2 that each pixel's disc covers.
struct MaProjectionStrip {
  MaProjectionStrip(const float* x_corners, const float* y_corners, float x_pixel_size,
                    float y_pixel_size, float bin_width);

  // The rows of ystrelm..yendelm the strip reaches.
  void rows(int ystrelm, int yendelm, int& first_row, int& last_row) const;
  // The pixels of row y whose centres lie inside, held to xstrelm..xendelm
  // (first above last when none); false when the row's centre line meets no
  // side.
  bool span(int y, int xstrelm, int xendelm, int& first, int& last) const;
  // share(b, w) for every bin b (1..num_bins) the disc of pixel (x, y)
  // covers, w its share of the disc. The foot of the perpendicular from the
  // pixel centre p lies |t| length from corner 1, with
  // t = ((p - C1) . (C2 - C1)) / |C2 - C1|^2; the disc spans d - rho to
  // d + rho along the axis, d = |t| length.
  template <typename Share>
  void shares(int x, int y, int num_bins, Share share) const;

  struct Side {
    double x1, y1, x2, y2, slope, intercept;
    bool vertical;
  };
  std::array<Side, 4> sides{};
  int num_sides = 0;
  double ymin = 0.0, ymax = 0.0;
  double x1 = 0.0, y1 = 0.0;               // corner 1
  double ax = 0.0, ay = 0.0, axis2 = 0.0;  // C2 - C1 in pixels, and its square length
  double length = 0.0;                     // |C2 - C1| in the unit of the pixel sizes
  double rho = 0.0;                        // radius of the disc of the mean pixel area
  double bin_width = 0.0, diameter = 0.0;  // the disc's diameter in bins
};

template <typename Share>
void MaProjectionStrip::shares(int x, int y, int num_bins, Share share) const {
  const double t = ((x - 0.5 - x1) * ax + (y - 0.5 - y1) * ay) / axis2;
  const double d = std::fabs(t) * length;
  const double blo = (d - rho) / bin_width, bhi = (d + rho) / bin_width;
  const double b1 = std::trunc(blo) + 1.0, b2 = std::trunc(bhi) + 1.0;
  for (double b = std::max(b1, 1.0); b <= std::min<double>(b2, num_bins); b += 1.0) {
    double w = 1.0 / diameter;
    if (b == b1)
      w = (b - blo) / diameter;
    else if (b == b2)
      w = (bhi - (b - 1.0)) / diameter;
    share(static_cast<int>(b), std::min(w, 1.0));
  }
}
