// 2-D peak shapes added into a region of a real array: a rotated elliptical
// Gaussian placed in data or in pixel coordinates, and a Gaussian elliptical
// in polar coordinates about a centre, which follows a powder ring.
//
// Intensities are peak heights; angles are radians anticlockwise from +X.
// Axis values hold the data coordinate of each pixel centre (increasing).
// Each shape is evaluated only inside the bounding box of its cut-off and
// added to what the array holds. The region check of maths/region_check.h
// applies (20001, 20002, 20005, 20006); modes are 0, 1 or 9 as for the 1-D
// profiles (others: 20017).
#pragma once

// Adds intensity * g(u) * g(v) with u = |dx cos a + dy sin a| / sigma1 and
// v = |dy cos a - dx sin a| / sigma2 (dx, dy from the centre to the element's
// axis values) where max(u, v) <= cutoff: a rectangular cut in the rotated
// frame. sigma1, sigma2 or cutoff not above 0: 20021.
void ma_2dgaussian(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* xaxis, const float* yaxis, float intensity, float xcentre,
                   float ycentre, float sigma1, float sigma2, float angle, float cutoff,
                   int mode, float* array, int& status);

// ma_2dgaussian with the centre and widths in pixel coordinates (element i
// at i - 0.5).
void ma_2gaussian(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float intensity, float xcentre, float ycentre, float sigma1, float sigma2,
                  float angle, float cutoff, int mode, float* array, int& status);

// Adds intensity * exp(-r^2 / 2), r^2 = ((d - R) / sigma_r)^2 +
// (dphi / sigma_phi)^2, about the polar centre: R and phi0 are the radius
// and azimuth of the peak, d and dphi (wrapped into -pi..pi) those of the
// element; within r <= min(cutoff, 6). The bounding box of the annular
// sector holds every axis direction inside the angular range; the whole
// elements inside the inner radius are skipped. A negative width: 20021; a
// width of exactly 0 adds nothing.
void ma_2dpolargau(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* xaxis, const float* yaxis, float intensity, float xpeak,
                   float ypeak, float xcentre, float ycentre, float sigma_radial,
                   float sigma_angular, float cutoff, int mode, float* array, int& status);

// The polar Gaussian over one sub-region, with R, phi0 and the cut-off
// (at most 6) already formed; no checks. Called by ma_2dpolargau.
void ma_2gpgcl(int xmaxdat, int ymaxdat, const float* xaxis, const float* yaxis, int xstart,
               int ystart, int xend, int yend, float intensity, float radius, float azimuth,
               float xcentre, float ycentre, float sigma_radial, float sigma_angular,
               float cutoff, int mode, float* array);
