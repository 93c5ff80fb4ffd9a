// The per-pixel terms the re-binning commands have in common: the kernel
// of cake and scan integration, the powder scans (plain, tilted and
// distortion-corrected) and R/THETA, and the powder images simulated from a
// scan. Each is single precision in one fixed order of operations, so every
// caller gets the bits it always had.
//
// What the callers do not share is the 2-theta and the azimuth of a pixel:
// the cake kernel takes its arctangents along the row in double and works
// cos 2phi from the offsets, while the scans, R/THETA and the simulation take
// the single-precision library arctangents (and cos(2 phi) from the
// azimuth), and their results are defined by those roundings.
#pragma once

#include <algorithm>
#include <string_view>

#include "services/status.h"

// 1 / sqrt(pi): the radius of the disc of an average pixel's area is
// ((Sx + Sy) / 2) / sqrt(pi).
inline constexpr float vso_inverse_root_pi = 0.564189612865448f;

inline float vso_pixel_disc_radius(float x_pixel_size, float y_pixel_size) {
  return ((x_pixel_size + y_pixel_size) * 0.5f) * vso_inverse_root_pi;
}

// The offset (dx, dy) turned into the tilt plane by the cosine and sine of
// minus the tilt rotation.
inline void vso_tilt_plane(float c, float s, float dx, float dy, float& xr, float& yr) {
  xr = c * dx - s * dy;
  yr = s * dx + c * dy;
}

// (R / D)^2 of an offset in the tilt plane: R = D sqrt of this is the
// equivalent radius on an untilted detector, tan 2theta = R / D.
inline float vso_radius_ratio_squared(float xr, float yr, float cos2_tilt, float sin_tilt,
                                      float distance) {
  const float den = distance + xr * sin_tilt;
  return (cos2_tilt * xr * xr + yr * yr) / (den * den);
}

// The same with the tilt's cosine taken twice after the square,
// (xr^2 cos T cos T + yr^2) / den^2, as the simulated powder images have it.
inline float vso_radius_ratio_squared_cosine_after(float xr, float yr, float cos_tilt,
                                                   float sin_tilt, float distance) {
  const float den = distance + xr * sin_tilt;
  return (xr * xr * cos_tilt * cos_tilt + yr * yr) / (den * den);
}

// The part of bin k (1-based, covering [k - 1, k) in bin units) of an extent
// [s, e] whose bins run first..last (trunc + 1 of its ends, unclamped), r
// the reciprocal of its width: the first test wins when first = last.
inline float vso_bin_part(int k, int first, int last, float s, float e, float r) {
  if (k == first) return std::min(1.0f, (static_cast<float>(k) - s) * r);
  if (k == last) return std::min(1.0f, (e - static_cast<float>(k - 1)) * r);
  return std::min(1.0f, r);
}

// The same by dividing by the width w, as R/THETA's results have it.
inline float vso_bin_part_of_width(int k, int first, int last, float s, float e, float w) {
  float f;
  if (k == first) {
    f = (static_cast<float>(k) - s) / w;
  } else if (k == last) {
    f = (e - static_cast<float>(k - 1)) / w;
  } else {
    f = 1.0f / w;
  }
  return std::min(1.0f, f);
}

// cos^2 2theta of a pixel at equivalent radius R, d2 = D^2.
inline float vso_cos2_two_theta(float d2, float radius) { return d2 / (d2 + radius * radius); }

// The polarisation divisor p = 0.5 (1 + cos^2 2theta - P cos 2phi sin^2 2theta).
inline float vso_polarisation_divisor(float cos2, float cos_2phi, float factor) {
  return 0.5f * (1.0f + cos2 - factor * cos_2phi * (1.0f - cos2));
}

// The flat-detector (partial powder Lorentz) factor 1 / cos^3 2theta.
inline float vso_flat_lorentz(float cos_2theta) {
  return 1.0f / (cos_2theta * cos_2theta * cos_2theta);
}

// The entry checks of the re-binning routines, in their order: the least of
// the X sizes (the data's and the results') not above 0 gives 110001, of
// the Y sizes 110002; a region not within 1..xmaxdat (1..ymaxdat) or
// reversed 110005 (110006). True, with the status set, when refused.
inline bool vso_rebin_region_refused(std::string_view position, int x_sizes_least,
                                     int y_sizes_least, int xmaxdat, int ymaxdat, int xstrelm,
                                     int ystrelm, int xendelm, int yendelm, int& status) {
  int fault = 0;
  if (x_sizes_least <= 0) {
    fault = vso_bad_xdim;
  } else if (y_sizes_least <= 0) {
    fault = vso_bad_ydim;
  } else if (xstrelm < 1 || xendelm < xstrelm || xendelm > xmaxdat) {
    fault = vso_bad_xregion;
  } else if (ystrelm < 1 || yendelm < ystrelm || yendelm > ymaxdat) {
    fault = vso_bad_yregion;
  }
  if (fault != 0) st_set(fault, position, status);
  return fault != 0;
}
