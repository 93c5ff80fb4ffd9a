// The sub-pixel re-binning of ma_rrotate and ma_rreflect.
#pragma once

#include "maths/rotate_rebin.h"

// How a sub-pixel centre's mapped position p chooses its output pixel along
// each axis: `nearest`, the nearest whole number to p - 0.5 (halves away
// from zero) plus 1; `containing`, the whole part of p towards zero, plus 1
// when p >= 0.
enum class MaSubpixelRule { nearest, containing };

// Where the shares go: the output array and its region.
struct MaSubpixelTarget {
  int xmaxout, xstrout, ystrout, xendout, yendout;
  float* out;
};

// Sets the output region to 0.0, then for every input pixel (x, y) of the
// region adds its share value / (x_sub y_sub) to the output pixel of each
// of its x_sub by y_sub sub-pixels, when that lies in the output region.
// Sub-pixel (ix, iy) is at u = (x - xstrelm) + (ix + 0.5) fx, v = (y -
// ystrelm) + (iy + 0.5) fy with fx = 1 / x_sub, fy = 1 / y_sub (double),
// mapped to (ox + u xx + v yx, oy + u xy + v yy), each rounded once to
// single precision before `rule` chooses the pixel. Every output pixel
// takes its shares in the order of the plain loop (Y outer, then X,
// sub-rows, sub-columns), so the sums are that loop's bits whatever the
// number of threads. No check.
void ma_subpixel_rebin(const float* array, int xmaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const ma_affine& map, int x_sub, int y_sub,
                       MaSubpixelRule rule, const MaSubpixelTarget& target);
