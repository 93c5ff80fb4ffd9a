/*
 * Adds Gaussian peaks to a rectangular region of a two-dimensional array, on top of the values
 * already there. Two routines draw a peak with two widths along rotated axes, one placing elements
 * by axis values and the other by pixel position; both check their arguments, limit the elements
 * to a square round the centre and share one summing loop. The polar routine draws a peak with a
 * radial and an angular width about a separate centre: it boxes the annular sector, leaves out the
 * empty middle and hands up to four rectangles to ma_2gpgcl, which does the summing.
 */
#include "maths/peaks_2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "maths/pixel_limits.h"
#include "maths/plane_geometry.h"
#include "maths/profiles_1d.h"
#include "maths/region_check.h"
#include "services/pi.h"

namespace {

constexpr float two_pi = vso_two_pi;
constexpr float pi_below = vso_pi;

// exp(-0.5 k / 20), k = 0..720: the Gaussian of the squared normalised
// distance r^2 from 0 to 36.
const std::array<float, 721>& polar_table() {
  // Filled on the first call and shared by later ones; entry 40, for instance, stands for r^2 = 2
  // and holds exp(-1), about 0.368.
  static const std::array<float, 721> table = [] {
    std::array<float, 721> t{};
    for (int k = 0; k <= 720; ++k)
      t[k] = static_cast<float>(
          std::exp(static_cast<double>(static_cast<float>(k) / 20.0f * -0.5f)));
    return t;
  }();
  return table;
}

float rounded(double v) { return static_cast<float>(v); }

// As ma_2gpgcl uses them: 0 takes the nearest table entry, 1 interpolates between two entries, 9
// evaluates the exponential itself.
bool peak_mode(int mode) { return mode == 0 || mode == 1 || mode == 9; }

// Element range [first, last] of pixel coordinates low..high within the
// region's start..end: the element holding each limit.
void element_range(float low, float high, int start, int end, int& first, int& last) {
  // Element i covers pixel coordinates i - 1 to i, so a limit of 2.3 falls in element 3. A range
  // wholly beyond the region's end gives first > last, and the callers' loops then do nothing.
  first = std::max(start, ma_truncate(low) + 1);
  last = std::min(end, ma_truncate(high) + 1);
}

// Direction of the first width and the half side of the bounding square.
struct RotatedFrame {
  float c1, s1, half;
};

RotatedFrame rotated_frame(float angle, float sigma1, float sigma2, float cutoff) {
  return {rounded(std::cos(static_cast<double>(angle))),
          rounded(std::sin(static_cast<double>(angle))), cutoff * std::max(sigma1, sigma2)};
}

// The rotated Gaussian over an element box, with X(i) and Y(j) the
// coordinates of element centres.
template <typename XAt, typename YAt>
void add_rotated(int xmaxdat, int x1, int y1, int x2, int y2, XAt x_at, YAt y_at,
                 float intensity, float xcentre, float ycentre, float sigma1, float sigma2,
                 const RotatedFrame& f, float cutoff, int mode, float* array, int& status) {
  const float c1 = f.c1, s1 = f.s1;
  for (int j = y1; j <= y2; ++j) {
    const float dy = y_at(j) - ycentre;
    float* row = array + ma_index(xmaxdat, 1, j);
    for (int i = x1; i <= x2; ++i) {
      // The offset is turned into the peak's own axes and measured in widths. At angle 0 (c1 = 1,
      // s1 = 0) u is |dx| / sigma1 and v is |dy| / sigma2. The cutoff applies to u and v
      // separately, so the area filled is a rotated rectangle, not an ellipse.
      const float dx = x_at(i) - xcentre;
      const float u = std::fabs(dx * c1 + dy * s1) / sigma1;
      const float v = std::fabs(c1 * dy - dx * s1) / sigma2;
      if (std::max(u, v) <= cutoff)
        row[i - 1] += intensity * ma_gaussian(u, mode, status) * ma_gaussian(v, mode, status);
    }
  }
}

// Argument checks shared by the rotated Gaussians.
bool rotated_ok(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                int xendelm, int yendelm, float sigma1, float sigma2, float cutoff, int mode,
                int& status) {
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return false;
  // Widths of 0 are refused here because add_rotated divides by them; ma_2dpolargau instead takes
  // a zero width as nothing to draw.
  if (sigma1 <= 0.0f || sigma2 <= 0.0f || cutoff <= 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return false;
  }
  if (!peak_mode(mode)) {
    ma_fail(ma_bad_xinteger, position, status);
    return false;
  }
  return true;
}

// Pixel coordinate of a data coordinate on the first n axis values.
float to_pixel(int dimension, int n, const float* axis, float value, int& status) {
  float p = 0.0f;
  // Callers pass the region's end as n, so axis values beyond the region are not offered to the
  // search.
  ma_dc2pixc(dimension, n, axis, value, p, status);
  return p;
}

}  // namespace

void ma_2dgaussian(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* xaxis, const float* yaxis, float intensity, float xcentre,
                   float ycentre, float sigma1, float sigma2, float angle, float cutoff,
                   int mode, float* array, int& status) {
  if (!rotated_ok("Subroutine MA_2DGAUSSIAN V0.3", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                  yendelm, sigma1, sigma2, cutoff, mode, status))
    return;
  const RotatedFrame f = rotated_frame(angle, sigma1, sigma2, cutoff);
  int x1, x2, y1, y2;
  // The lower coordinate supplies the first element, so the axis values are expected to rise with
  // the index.
  element_range(to_pixel(xmaxdat, xendelm, xaxis, xcentre - f.half, status),
                to_pixel(xmaxdat, xendelm, xaxis, xcentre + f.half, status), xstrelm, xendelm, x1,
                x2);
  element_range(to_pixel(ymaxdat, yendelm, yaxis, ycentre - f.half, status),
                to_pixel(ymaxdat, yendelm, yaxis, ycentre + f.half, status), ystrelm, yendelm, y1,
                y2);
  add_rotated(
      xmaxdat, x1, y1, x2, y2, [xaxis](int i) { return xaxis[i - 1]; },
      [yaxis](int j) { return yaxis[j - 1]; }, intensity, xcentre, ycentre, sigma1, sigma2, f,
      cutoff, mode, array, status);
}

void ma_2gaussian(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float intensity, float xcentre, float ycentre, float sigma1, float sigma2,
                  float angle, float cutoff, int mode, float* array, int& status) {
  if (!rotated_ok("Subroutine MA_2GAUSSIAN V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                  yendelm, sigma1, sigma2, cutoff, mode, status))
    return;
  const RotatedFrame f = rotated_frame(angle, sigma1, sigma2, cutoff);
  int x1, x2, y1, y2;
  element_range(xcentre - f.half, xcentre + f.half, xstrelm, xendelm, x1, x2);
  element_range(ycentre - f.half, ycentre + f.half, ystrelm, yendelm, y1, y2);
  // With no axes, element i has its centre at i - 0.5: element 3 runs from 2 to 3 and is evaluated
  // at 2.5.
  auto centre = [](int i) { return static_cast<float>(i) - 0.5f; };
  add_rotated(xmaxdat, x1, y1, x2, y2, centre, centre, intensity, xcentre, ycentre, sigma1,
              sigma2, f, cutoff, mode, array, status);
}

void ma_2dpolargau(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* xaxis, const float* yaxis, float intensity, float xpeak,
                   float ypeak, float xcentre, float ycentre, float sigma_radial,
                   float sigma_angular, float cutoff, int mode, float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_2DPOLARGAU V0.2";
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  if (sigma_radial < 0.0f || sigma_angular < 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  if (!peak_mode(mode)) {
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  // A zero width leaves the array unchanged without an error; going on would divide by it in
  // ma_2gpgcl.
  if (sigma_radial == 0.0f || sigma_angular == 0.0f) return;

  const float px = xpeak - xcentre, py = ypeak - ycentre;
  const float radius = rounded(std::sqrt(static_cast<double>(px * px + py * py)));
  // The azimuth is brought into 0 to 2 pi, which ma_2gpgcl relies on when it wraps angle
  // differences. A peak straight down in y gives -pi/2 from atan2 and becomes 3 pi/2; a peak on
  // the centre itself keeps 0.
  float azimuth = 0.0f;
  if (radius > 0.0f) {
    azimuth = rounded(std::atan2(static_cast<double>(py), static_cast<double>(px)));
    if (azimuth < 0.0f) azimuth += two_pi;
  }
  // The exponential table ends at r^2 = 36, so the cutoff may not exceed 6 widths, in mode 9 too.
  const float c = std::min(cutoff, 6.0f);
  // rmin goes negative when the peak lies close to the centre: radius 10, width 2 and c = 6 give
  // -2. The steps below cope with that, so it must not be clipped without checking them.
  const float rmin = radius - c * sigma_radial, rmax = radius + c * sigma_radial;
  float phimin = azimuth - c * sigma_angular, phimax = azimuth + c * sigma_angular;

  // Box of the annular sector: the outer radius along every axis direction
  // k pi/2 within the angular range (negative angles included), then the
  // inner and outer corners at both angular limits.
  float xlow = ma_big, ylow = ma_big, xhigh = -ma_big, yhigh = -ma_big;
  constexpr double quarter = vso_pi_d / 2.0;
  // A range of a full turn or more reaches the outer radius on all four sides, so the box is the
  // whole outer square.
  if (static_cast<double>(phimax) - phimin >= 2.0 * std::numbers::pi) {
    xhigh = xcentre + rmax;
    yhigh = ycentre + rmax;
    xlow = xcentre - rmax;
    ylow = ycentre - rmax;
  } else if (phimax >= phimin) {
    // k1 to k2 are the axis directions inside the range. For -0.5 to 0.5 radians both are 0, so
    // only xhigh is pushed out to the outer radius; the corners alone would miss that bulge.
    const int k1 = static_cast<int>(std::ceil(phimin / quarter));
    const int k2 = static_cast<int>(std::floor(phimax / quarter));
    for (int k = k1; k <= k2; ++k) {
      // The remainder of a negative k is negative in C++, so 4 is added before the second
      // remainder: k = -1 becomes 3, the direction of falling y.
      switch (((k % 4) + 4) % 4) {
        case 0: xhigh = xcentre + rmax; break;
        case 1: yhigh = ycentre + rmax; break;
        case 2: xlow = xcentre - rmax; break;
        default: ylow = ycentre - rmax; break;
      }
    }
  }
  for (float phi : {phimin, phimax}) {
    // fmod keeps the sign of its argument, hence the extra turn for negative angles.
    phi = std::fmod(phi, two_pi);
    if (phi < 0.0f) phi += two_pi;
    const float cp = rounded(std::cos(static_cast<double>(phi)));
    const float sp = rounded(std::sin(static_cast<double>(phi)));
    // A negative rmin puts its corner on the far side of the centre, so the box still takes in the
    // centre itself.
    for (const float r : {rmax, rmin}) {
      const float x = xcentre + r * cp, y = ycentre + r * sp;
      xlow = std::min(xlow, x);
      xhigh = std::max(xhigh, x);
      ylow = std::min(ylow, y);
      yhigh = std::max(yhigh, y);
    }
  }

  int xs, xe, ys, ye;
  element_range(to_pixel(xmaxdat, xendelm, xaxis, xlow, status),
                to_pixel(xmaxdat, xendelm, xaxis, xhigh, status), xstrelm, xendelm, xs, xe);
  element_range(to_pixel(ymaxdat, yendelm, yaxis, ylow, status),
                to_pixel(ymaxdat, yendelm, yaxis, yhigh, status), ystrelm, yendelm, ys, ye);
  // Whole elements of the square inscribed in the inner circle lie at r > c.
  const float h = rmin * 0.7071067f;
  // Only elements wholly inside the square count. A lower edge at pixel 2.3 lies in element 3, so
  // the first whole one is 2 + 2 = 4; an upper edge at 9.6 lies in element 10, so the last whole
  // one is 9.
  const int hx1 = ma_truncate(to_pixel(xmaxdat, xendelm, xaxis, xcentre - h, status)) + 2;
  const int hx2 = ma_truncate(to_pixel(xmaxdat, xendelm, xaxis, xcentre + h, status));
  const int hy1 = ma_truncate(to_pixel(ymaxdat, yendelm, yaxis, ycentre - h, status)) + 2;
  const int hy2 = ma_truncate(to_pixel(ymaxdat, yendelm, yaxis, ycentre + h, status));
  if (xendelm < xs || xstrelm > xe || yendelm < ys || ystrelm > ye) return;

  // Passes the limited cutoff c, not the caller's, to keep table look-ups in range.
  auto part = [&](int x1, int y1, int x2, int y2) {
    ma_2gpgcl(xmaxdat, ymaxdat, xaxis, yaxis, x1, y1, x2, y2, intensity, radius, azimuth,
              xcentre, ycentre, sigma_radial, sigma_angular, c, mode, array);
  };
  // A hole of at most one element in either direction is not worth splitting for; the whole box
  // goes in one call and the cutoff test rejects the middle.
  if (hx2 - hx1 <= 0 || hy2 - hy1 <= 0) {
    part(xs, ys, xe, ye);
    return;
  }
  // Full-width strips below and above the hole, with left and right pieces between them on rows
  // hy1 to hy2. The rectangles must not overlap, as ma_2gpgcl adds to the array and a shared
  // element would get the peak twice. With xs = 1, xe = 20, hx1 = 8 and hx2 = 13 the side pieces
  // are columns 1 to 7 and 14 to 20.
  if (ys < hy1) part(xs, ys, xe, std::min(yendelm, hy1 - 1));
  if (xs < hx1) part(xs, std::max(ys, hy1), std::min(xendelm, hx1 - 1), std::min(ye, hy2));
  if (xe > hx2) part(std::max(xstrelm, hx2 + 1), std::max(ys, hy1), xe, std::min(ye, hy2));
  if (ye > hy2) part(xs, std::max(ystrelm, hy2 + 1), xe, ye);
}

void ma_2gpgcl(int xmaxdat, int /*ymaxdat*/, const float* xaxis, const float* yaxis, int xstart,
               int ystart, int xend, int yend, float intensity, float radius, float azimuth,
               float xcentre, float ycentre, float sigma_radial, float sigma_angular,
               float cutoff, int mode, float* array) {
  // Nothing is checked here: the widths must not be zero, and the rectangle must lie within the
  // array and the axes.
  const auto& table = polar_table();
  const float c2 = cutoff * cutoff;
  for (int j = ystart; j <= yend; ++j) {
    const float dy = yaxis[j - 1] - ycentre;
    float* row = array + ma_index(xmaxdat, 1, j);
    for (int i = xstart; i <= xend; ++i) {
      const float dx = xaxis[i - 1] - xcentre;
      const float d = rounded(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
      float dphi = (d > 0.0f ? rounded(std::atan2(static_cast<double>(dy),
                                                  static_cast<double>(dx)))
                             : 0.0f) -
                   azimuth;
      // One turn is enough because atan2 gives -pi to pi and the azimuth is 0 to 2 pi. An element
      // at 0.1 with azimuth 6.0 differs by -5.9, which becomes about 0.38, the short way round.
      if (dphi > pi_below)
        dphi -= two_pi;
      else if (dphi < -pi_below)
        dphi += two_pi;
      const float a = (d - radius) / sigma_radial, b = dphi / sigma_angular;
      const float r2 = a * a + b * b;
      // Written as a negation so that an r2 that is not a number is skipped as well.
      if (!(r2 <= c2)) continue;
      float value = 0.0f;
      if (mode == 0) {
        // Adding 0.5 before the cast rounds to the nearest entry: r2 = 1.23 gives 25.1 and entry
        // 25. The cap holds r2 = 36 at entry 720.
        value = table[static_cast<int>(std::min(20.0f * r2 + 0.5f, 720.0f))];
      } else if (mode == 1) {
        const float s = std::min(20.0f * r2, 720.0f);
        const int k = static_cast<int>(s);
        // The last entry has no successor to interpolate with. Below it, r2 = 1.23 gives s = 24.6,
        // so 0.4 of entry 24 plus 0.6 of entry 25.
        if (k >= 720) {
          value = table[720];
        } else {
          const float f = s - static_cast<float>(k);
          value = (1.0f - f) * table[k] + f * table[k + 1];
        }
      } else if (mode == 9) {
        value = rounded(std::exp(static_cast<double>(-0.5f * r2)));
      }
      row[i - 1] += intensity * value;
    }
  }
}
