// A small real image for the tests of the image transforms.
#pragma once

#include <cstddef>
#include <vector>

#include "maths/region_check.h"

struct ImageGrid {
  int nx, ny;
  std::vector<float> a;
  ImageGrid(int x, int y, float fill = 0.0f)
      : nx(x), ny(y), a(static_cast<std::size_t>(x) * y, fill) {}
  float& at(int i, int j) { return a[ma_index(nx, i, j)]; }
  float at(int i, int j) const { return a[ma_index(nx, i, j)]; }
  double sum() const {
    double s = 0;
    for (float v : a) s += v;
    return s;
  }
  // Pixel (i, j) holds i + 100 j, so that each value names its pixel.
  static ImageGrid numbered(int nx, int ny) {
    ImageGrid g(nx, ny);
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i) g.at(i, j) = static_cast<float>(i + 100 * j);
    return g;
  }
};
