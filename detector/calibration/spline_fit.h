// "FIT GRID PEAKS": smoothing bicubic splines through the peak distortions,
// one for the X and one for the Y component, as functions of the measured
// peak centres.
#pragma once

#include "maths/bicubic_spline.h"

// Fits both components with s = m d^2 (m found peaks), so that d is the
// target RMS residual in pixels, over the valid region x_min..x_max by
// y_min..y_max. `fitted` is true when both fits succeeded (FITPACK code 0 or
// below); only then are the two splines replaced, otherwise both are left
// exactly as they were. max_x, max_y bound the knot counts. Faults:
// max_xpeaks, max_ypeaks below 1 110001, 110002; nx, ny outside their
// arrays 110005, 110006; no room for the work arrays the allocation status.
void vso_vensogrid(int max_xpeaks, int max_ypeaks, int nx, int ny, float d, float x_min,
                   float y_min, float x_max, float y_max, int max_x, int max_y,
                   const float* x_peaks, const float* y_peaks, const float* x_distortions,
                   const float* y_distortions, bool& fitted, bicubic_spline& x_spline,
                   bicubic_spline& y_spline, int& status);

// The point list of the fit: every found peak, Y outer and X inner, with
// weight 1. The arrays hold at least nx * ny elements; m is the count.
void vso_vensogrid2(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                    const float* y_peaks, const float* x_distortions, const float* y_distortions,
                    int& m, float* x, float* y, float* zx, float* zy, float* w);

// Reports the lowest and highest residual (spline value - measured) of each
// component over the found peaks, with the grid position of the first peak
// in scan order that has it. Same faults as vso_vensogrid.
void vso_vensotest(int max_xpeaks, int max_ypeaks, int nx, int ny, const float* x_peaks,
                   const float* y_peaks, const float* x_distortions, const float* y_distortions,
                   int max_x, int max_y, const bicubic_spline& x_spline,
                   const bicubic_spline& y_spline, int& status);
