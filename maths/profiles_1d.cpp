/*
 * Adds Gaussian, Lorentzian, Voigt, exponential decay and cosine curves to a range of a caller's
 * array, sampled at element centres. The values are added to what the array holds, so several
 * curves can be laid over one another and the caller clears it first if needed. The Gaussian and
 * Lorentzian read tables built once on first use, or evaluate the formula in mode 9. The Voigt
 * curve goes through ma_werf and hands over to one of those two when the other width is
 * negligible.
 */
#include "maths/profiles_1d.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "maths/pixel_limits.h"
#include "maths/region_check.h"
#include "services/pi.h"

namespace {

// pi as the single-precision constant one unit below the nearest value.
constexpr float pi_below = vso_pi;

// exp(-0.5 (k/50)^2), k = 0..250: the Gaussian to 5 standard deviations.
const std::array<float, 251>& gaussian_table() {
  static const std::array<float, 251> table = [] {
    std::array<float, 251> t{};
    for (int k = 0; k <= 250; ++k) {
      const float q = static_cast<float>(k) / 50.0f;
      t[k] = static_cast<float>(std::exp(static_cast<double>(q * q * -0.5f)));
    }
    return t;
  }();
  return table;
}

// 1 / (1 + (k/50)^2), k = 0..750: the Lorentzian to 15 half widths.
const std::array<float, 751>& lorentzian_table() {
  static const std::array<float, 751> table = [] {
    std::array<float, 751> t{};
    for (int k = 0; k <= 750; ++k) {
      const float kf = static_cast<float>(k);
      // The formula scaled by 50^2, so numerator and denominator are whole numbers a float holds
      // exactly; k = 50, one half width, gives 0.5.
      t[k] = 2500.0f / (2500.0f + kf * kf);
    }
    return t;
  }();
  return table;
}

// Value of a table with 50 entries per unit at the distance d (0 <= d and
// 50 d below the last index): nearest entry (mode 0) or linear (mode 1).
template <std::size_t N>
float table_value(const std::array<float, N>& t, float d, int mode) {
  // For d = 1.25, 50 d is 62.5: mode 0 takes entry 63, mode 1 the average of entries 62 and 63.
  if (mode == 0) return t[static_cast<std::size_t>(50.0f * d + 0.5f)];
  const float s = 50.0f * d;
  const std::size_t k = static_cast<std::size_t>(s);
  // Keeps t[k + 1] inside the table should s reach the last index.
  if (k + 1 >= N) return t[N - 1];
  const float f = s - static_cast<float>(k);
  return (1.0f - f) * t[k] + f * t[k + 1];
}

// 0 takes the nearest table entry, 1 interpolates, 9 evaluates the formula without a table.
bool profile_mode(int mode) { return mode == 0 || mode == 1 || mode == 9; }

// Common opening of the profile routines: status, dimension and X region.
bool profile_ok(const char* position, int xmaxdat, int xstrelm, int xendelm, int& status) {
  // The array is checked as an image of one row.
  return ma_region_ok(position, xmaxdat, 1, xstrelm, 1, xendelm, 1, status);
}

// Pixel coordinate of the centre of element i.
inline float centre_of(int i) { return static_cast<float>(i) - 0.5f; }

float rounded_exp(float exponent) {
  return static_cast<float>(std::exp(static_cast<double>(exponent)));
}

}  // namespace

// Returns -1 when the status was bad on entry and 0 after a fault of its own. Table modes give 0
// from 5 standard deviations on, and for a NaN, which could not be an index; mode 9 has no such
// limit.
float ma_gaussian(float distance, int mode, int& status) {
  static constexpr const char* position = "Function Ma_gaussian V0.2";
  if (st_bad(position, status)) return -1.0f;
  if (distance < 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return 0.0f;
  }
  if (!profile_mode(mode)) {
    ma_fail(ma_bad_xinteger, position, status);
    return 0.0f;
  }
  if (mode == 9) return rounded_exp(-distance * distance * 0.5f);
  const auto& table = gaussian_table();
  if (!(distance < 5.0f)) return 0.0f;
  return table_value(table, distance, mode);
}

void ma_1dgaussian(int xmaxdat, int xstrelm, int xendelm, float intensity, float centre,
                   float sigma, float cutoff, int mode, float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_1DGAUSSIAN V0.1";
  if (!profile_ok(position, xmaxdat, xstrelm, xendelm, status)) return;
  if (sigma <= 0.0f || cutoff <= 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  if (!profile_mode(mode)) {
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  const int lo = ma_truncate(centre - sigma * cutoff);
  const int hi = ma_truncate(centre + sigma * cutoff);
  // One is added because element i covers i - 1 to i. A curve outside the region leaves first
  // above last and adds nothing. In the table modes a cutoff above 5 has no further effect, since
  // ma_gaussian gives 0 there.
  const int first = std::max(xstrelm, lo), last = std::min(xendelm, hi + 1);
  for (int i = first; i <= last; ++i) {
    const float d = std::fabs(centre_of(i) - centre) / sigma;
    array[i - 1] += intensity * ma_gaussian(d, mode, status);
  }
}

void ma_1dlorentzian(int xmaxdat, int xstrelm, int xendelm, float intensity, float centre,
                     float hwhm, int mode, float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_1DLORENTZIAN V0.1";
  if (!profile_ok(position, xmaxdat, xstrelm, xendelm, status)) return;
  if (hwhm <= 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  if (!profile_mode(mode)) {
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  if (mode == 9) {
    const float w2 = hwhm * hwhm;
    for (int i = xstrelm; i <= xendelm; ++i) {
      const float dx = centre_of(i) - centre;
      array[i - 1] += intensity * w2 / (w2 + dx * dx);
    }
    return;
  }
  const auto& table = lorentzian_table();
  for (int i = xstrelm; i <= xendelm; ++i) {
    const float d = std::fabs(centre_of(i) - centre) / hwhm;
    // The table ends here, where the curve is still 1 / 226 of its height, so the table modes
    // leave a small step that mode 9 does not have.
    if (!(d < 15.0f)) continue;
    array[i - 1] += intensity * table_value(table, d, mode);
  }
}

void ma_1dvoigtian(int xmaxdat, int xstrelm, int xendelm, float intensity, float centre,
                   float sigma, float gamma, int /*mode*/, float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_1DVOIGTIAN V0.1";
  if (!profile_ok(position, xmaxdat, xstrelm, xendelm, status)) return;
  if (sigma < 0.0f || gamma < 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  // Tested first, so with both widths 0 the Lorentzian call refuses the zero half width and sets
  // the status.
  if (sigma < 1.0e-10f) {
    ma_1dlorentzian(xmaxdat, xstrelm, xendelm, intensity, centre, gamma, 1, array, status);
    return;
  }
  if (gamma < 1.0e-10f) {
    ma_1dgaussian(xmaxdat, xstrelm, xendelm, intensity, centre, sigma, 5.0f, 1, array, status);
    return;
  }
  const float s = 1.4142135f * sigma;
  const float y = gamma / s;
  const float a = 1.0f / s;
  double re = 0.0, im = 0.0;
  // The value at the centre is the peak; dividing by it makes intensity the height of the curve,
  // not its area.
  ma_werf(0.0, y, re, im, status);
  const float scale = intensity / static_cast<float>(re);
  for (int i = xstrelm; i <= xendelm; ++i) {
    const float x = (centre_of(i) - centre) * a;
    ma_werf(x, y, re, im, status);
    array[i - 1] += scale * static_cast<float>(re);
  }
}

void ma_1dexpdecay(int xmaxdat, int xstrelm, int xendelm, float amplitude, float start,
                   float half_life, int /*mode*/, float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_1DEXPDECAY V0.1";
  if (!profile_ok(position, xmaxdat, xstrelm, xendelm, status)) return;
  if (half_life <= 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  const float ln2 = static_cast<float>(std::log(2.0));
  // At start the value is amplitude, one half_life later half of it. Elements before start are
  // filled too and grow backwards, to twice amplitude one half_life earlier.
  for (int i = xstrelm; i <= xendelm; ++i)
    array[i - 1] += amplitude * rounded_exp(-(centre_of(i) - start) * ln2 / half_life);
}

void ma_1dsinusoidal(int xmaxdat, int xstrelm, int xendelm, float amplitude, float crest,
                     float period, int /*mode*/, float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_1DSINUSOIDAL V0.1";
  if (!profile_ok(position, xmaxdat, xstrelm, xendelm, status)) return;
  if (period <= 0.0f) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  for (int i = xstrelm; i <= xendelm; ++i) {
    // With period 8 the phase is pi / 2 two elements past the crest, where the curve crosses 0,
    // and pi four past it, at -amplitude.
    const float phase = 2.0f * (centre_of(i) - crest) * pi_below / period;
    array[i - 1] += amplitude * static_cast<float>(std::cos(static_cast<double>(phase)));
  }
}

// Complex error function w(x + iy) from a continued fraction run backwards, joined near the origin
// by a series in h2. It works on the sizes of x and y; the real part is even in x and the
// imaginary part odd, so the sign of x is put back at the end.
void ma_werf(double x_in, double y_in, double& real_part, double& imaginary_part,
             int& /*status*/) {
  const double x = std::fabs(x_in), y = std::fabs(y_in);
  double h = 0.0, h2 = 0.0, lambda = 0.0;
  int capn = 0, nu = 8;
  bool b = true;
  if (y < 4.29 && x < 5.33) {
    // s falls from 1 at the origin to near 0 at the edge of this area, and the work with it: at
    // the origin h = 1.6, capn = 29 and nu = 30. The x limit keeps the root real, as 5.33^2 is
    // just below 28.41. Outside, h stays 0 and nine passes of the fraction suffice.
    const double s = (1.0 - y / 4.29) * std::sqrt(1.0 - x * x / 28.41);
    h = 1.6 * s;
    h2 = 2.0 * h;
    capn = 6 + static_cast<int>(23.0 * s);
    nu = 9 + static_cast<int>(21.0 * s);
    lambda = std::pow(h2, capn);
    b = lambda == 0.0;
  }
  double r1 = 0.0, r2 = 0.0, s1 = 0.0, s2 = 0.0;
  for (int n = nu; n >= 0; --n) {
    const double np1 = n + 1;
    double t1 = y + h + np1 * r1;
    const double t2 = x - np1 * r2;
    const double c = 0.5 / (t1 * t1 + t2 * t2);
    r1 = c * t1;
    r2 = c * t2;
    // lambda is h2^n in pass n: it starts at h2^capn and the division brings it down to 1 for n =
    // 0. The passes above capn just settle r1 and r2.
    if (h > 0.0 && n <= capn) {
      t1 = lambda + s1;
      s1 = r1 * t1 - r2 * s2;
      s2 = r2 * t1 + r1 * s2;
      lambda /= h2;
    }
  }
  // Without the series, or when h2^capn has underflowed to 0, the fraction itself is the result.
  if (b) {
    s1 = r1;
    s2 = r2;
  }
  // 2 / sqrt(pi) as the single-precision constant.
  const double two_over_root_pi = 1.1283792f;
  // On the real axis the real part is exp(-x^2) in closed form.
  real_part = y == 0.0 ? std::exp(-x * x) : two_over_root_pi * s1;
  imaginary_part = two_over_root_pi * s2;
  if (x_in < 0.0) imaginary_part = -imaginary_part;
}
