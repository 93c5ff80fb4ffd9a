// Flat field from a flood image: the detector lit by a small source at the
// sample position. Each pixel of the region is multiplied by a factor of its
// distance from the source axis that removes the source's angular emission
// I(theta) (a fitted scan), the 1 / cos^3 fall-off of a point source on a
// flat detector, and optionally the extra absorption of oblique rays:
//   P = s^3 * ((1 - (1 - a)^s) / a) / (I(theta) / I(0)),  s = 1 / cos(theta)
// (without the absorption term for a <= 1e-6).
#pragma once

// "FLAT-FIELD CORRECTION": reads the emission scan, fits it, asks the
// centre, distance, pixel sizes (metres, replaced by the answers) and
// absorption, and corrects the region in place. The centre, distance and
// absorption are kept for the run. An escape, a failed read or fit, or an
// emission fitted as not above zero leaves the data unchanged.
void vso_flatfield(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* x_axis, const float* y_axis, float& x_pixel_size,
                   float& y_pixel_size, float* data, int& status);

// The radial profile P(0..n) at whole-pixel radii (X pixels of size
// x_pixel_size, distance in metres); `emission` the series of the given
// order over xmin..xmax in degrees. Returns false, the profile undefined,
// when the fitted emission is not above zero at zero angle or at a radius.
bool vso_calprofile(float distance, float x_pixel_size, float absorption, float xmin,
                    float xmax, int max_order, int order, const float* emission, int n,
                    float* profile, int& status);

// Multiplies each pixel of the region by P(k), k its distance from the
// centre (pixel coordinates) in X pixels rounded to the nearest, held to n.
void vso_calflatfield(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, float x_centre, float y_centre, float x_pixel_size,
                      float y_pixel_size, int n, const float* profile, float* data, int& status);

// The profile length for the region: the largest distance, in X pixels, of
// a region corner pixel centre from the centre, truncated, plus 1.
int vso_profile_length(int xstrelm, int ystrelm, int xendelm, int yendelm, float x_centre,
                       float y_centre, float x_pixel_size, float y_pixel_size);
