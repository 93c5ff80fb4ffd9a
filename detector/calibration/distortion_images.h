// The grid calibration as images: the peak distortions shown or put in the
// memory (one element per grid peak), the fit residuals at the peaks, and a
// distortion spline evaluated at every pixel of the region of interest.
// Each asks first for the component: YES for X, NO for Y, the last answer
// being the next default. An escape there changes nothing.
#pragma once

#include "detector/spline/distortion_function.h"
#include "maths/bicubic_spline.h"
#include "services/data_set.h"

// Draws one distortion component over 1..nx by 1..ny, axes at i - 0.5;
// without the graphics window it only says so. Faults: max_xpeaks,
// max_ypeaks below 1 110001, 110002.
void vso_display2ddistortion(int max_xpeaks, int max_ypeaks, int nx, int ny,
                             const float* x_distortions, const float* y_distortions,
                             int& status);

// Pixel-centre axes: x_axis(i) = i - 0.5, y_axis(j) = j - 0.5.
void vso_display1(int nx, int ny, float* x_axis, float* y_axis);

// One distortion component into the memory values (1..nx by 1..ny), with
// its axes at i - 0.5, size, region, title and labels. A memory smaller
// than the grid is refused before anything is written (20005, 20006).
void vso_dist2mem(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_distortions,
                  const float* y_distortions, VsoDataSet& memory, int& status);

// Spline value minus measured distortion of one component at every found
// peak, 0.0 at a missing one, into the memory (1..nx by 1..ny, axes 1..n,
// region and title). A memory smaller than the grid is refused first
// (20005, 20006).
void vso_residuals(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                   const float* y_peaks, const float* x_distortions, const float* y_distortions,
                   const bicubic_spline& x_spline, const bicubic_spline& y_spline,
                   VsoDataSet& memory, int& status);

// One distortion spline at every pixel of the current region of interest
// that lies within the valid region, into the memory; the pixels of the
// region outside the valid region are set to 0.0 (a warning names them).
// The memory takes the current region, axes and the title. Faults: array
// dimensions 110001, 110002; the region 110005, 110006; a region wholly
// outside the valid region 110005 or 110006 with nothing changed.
void vso_cal_distortion(const VsoDistortionFunction& function, const VsoDataSet& current,
                        VsoDataSet& memory, int& status);

// The spline at (x_axis(i), y_axis(j)) into values(i, j) over
// first_x..last_x by first_y..last_y, in one grid evaluation, then a timing
// line. Faults: dimensions 110001, 110002; the rectangle empty or beyond the
// arrays 110005, 110006.
void vso_cal2_distortion(int first_x, int first_y, int last_x, int last_y,
                         const bicubic_spline& spline, int xmaxdat, int ymaxdat,
                         const float* x_axis, const float* y_axis, float* values, int& status);
