// "FIND PEAKS": the measurement of every peak of a calibration grid image,
// from three start clicks to the peak distortions.
#pragma once

#include <string>

// Takes the three clicks on the middle `display_size` pixels of the region,
// asks the search parameters (kept for the run; the first defaults follow
// the format of the last image read), measures the starting peaks, walks the
// grid, brings it into grid order, asks the grid spacing (microns, in and
// out), optionally corrects the mask vignetting, and computes the peak
// distortions and the pixel sizes (metres).
//
// grid_result: 0 the grid was found, 1 the peak arrays are too small, 2
// peaks are missing from the central cross. An escape during the clicks
// returns with a good status and changes nothing at all: the arrays are
// reset to missing peaks only when the walk starts.
void vso_calibrate2dgrid(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                         int yendelm, const float* data, const float* x_axis, const float* y_axis,
                         const std::string& title, const std::string& xlabel,
                         const std::string& ylabel, const std::string& zlabel, int display_size,
                         int max_xpeaks, int max_ypeaks, float& grid_spacing, float& x_pixel_size,
                         float& y_pixel_size, int& grid_result, int& num_found, int& nx, int& ny,
                         float* x_peaks, float* y_peaks, float* x_distortions,
                         float* y_distortions, int& status);

// The side of the square peak templates for a peak width sigma (pixels) on
// a grid of s sub-pixels per pixel (s = 1 for the pixel template): the odd
// number at or just above 6 s sigma, at least 3. Formed in 64 bits so that
// no answer can wrap.
long long vso_template_size(float sigma, int subpixels);

// The largest template side a search accepts.
inline constexpr long long vso_max_template = 1001;
