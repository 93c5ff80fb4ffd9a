// The part of a region of interest that a distortion spline function may
// correct: its valid region (data coordinates) turned into pixel limits and
// intersected with the region, as the spatial correction, the distortion
// images and the distortion-corrected powder scan all need it.
#pragma once

#include "detector/spline/distortion_function.h"

// The pixel limits come from the continuous pixel coordinates of the valid
// region's corners through the first xendelm X axis values (yendelm Y):
// the first pixel is trunc(p(x_min)) + 1, the last trunc(p(x_max)). Only
// the region's axis values take part, since those beyond it need not be
// defined. A limit on a pixel edge gives a whole pixel coordinate that
// single precision may leave a hair short, so the coordinates are taken
// 1.0e-3 pixel further before the truncation.
//
// Writes the warning and the valid region when the region of interest
// reaches outside, and gives the clipped region xs..xe, ys..ye (xs > xe or
// ys > ye when nothing of it is valid). Checks nothing of the region: the
// callers have done that.
void vso_spline_valid_region(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                             const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                             int xendelm, int yendelm, int& xs, int& ys, int& xe, int& ye,
                             int& status);

// The same clipped region without a message; `beyond` when the region of
// interest reaches outside the valid region.
void vso_spline_valid_limits(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                             const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                             int xendelm, int yendelm, int& xs, int& ys, int& xe, int& ye,
                             bool& beyond, int& status);

// The warning and the valid region, as `vso_spline_valid_region` writes them.
void vso_say_outside_valid(float x_min, float y_min, float x_max, float y_max, int& status);
