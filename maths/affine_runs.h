// Where the pixels of a region land under an affine map (ma_affine): the
// bounding box of one pixel's image and the pixels of a row whose images
// reach a window. Shared by the area and sub-pixel re-binning.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "maths/rotate_rebin.h"

// Bounding box of one input pixel's image, from the image of its first corner.
struct MaPixelImageBox {
  double xmin, xmax, ymin, ymax;
};

inline MaPixelImageBox ma_pixel_image_box(const ma_affine& map) {
  return {std::min({0.0, map.xx, map.yx, map.xx + map.yx}),
          std::max({0.0, map.xx, map.yx, map.xx + map.yx}),
          std::min({0.0, map.xy, map.yy, map.xy + map.yy}),
          std::max({0.0, map.xy, map.yy, map.xy + map.yy})};
}

// Narrows first .. last (pixel numbers from 0 along a row) to the pixels i
// whose value base + i step lies within lo .. hi; empty (last below first)
// when none does or a value is not a number.
inline void ma_clip_run(double base, double step, double lo, double hi, int& first, int& last) {
  if (step == 0.0) {
    if (!(base >= lo && base <= hi)) last = first - 1;
    return;
  }
  double a = (lo - base) / step, b = (hi - base) / step;
  if (step < 0.0) std::swap(a, b);
  if (!(a <= last && b >= first)) {
    last = first - 1;
    return;
  }
  if (a > first) first = static_cast<int>(std::ceil(a));
  if (b < last) last = static_cast<int>(std::floor(b));
}
