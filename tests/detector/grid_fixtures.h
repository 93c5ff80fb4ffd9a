// Synthetic calibration-grid images: a lattice of Gaussian spots on a flat
// background, optionally moved by a smooth shift field.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

struct GridImage {
  int width = 0, height = 0;
  int columns = 21, rows = 21;      // spots
  float origin = 30.5f;             // centre of spot (1, 1), pixel coordinates
  float spacing = 20.0f;            // pixels
  float sigma = 2.63f;              // pixels
  float height_value = 1000.0f;
  float background = 10.0f;
  // Shift of the spot whose ideal centre is (x, y), in pixels.
  std::function<void(float x, float y, float& dx, float& dy)> shift;
  // Spots (i, j), from 1, that are left out.
  std::vector<std::pair<int, int>> missing;

  float ideal_x(int i) const { return origin + spacing * static_cast<float>(i - 1); }
  float ideal_y(int j) const { return origin + spacing * static_cast<float>(j - 1); }
  void centre(int i, int j, double& x, double& y) const {
    float dx = 0.0f, dy = 0.0f;
    if (shift) shift(ideal_x(i), ideal_y(j), dx, dy);
    x = ideal_x(i) + dx;
    y = ideal_y(j) + dy;
  }

  // Values at the pixel centres (pixel k at k - 0.5), X fastest.
  std::vector<float> values() const {
    std::vector<float> v(static_cast<std::size_t>(width) * height, background);
    const double reach = 6.0 * sigma;
    for (int j = 1; j <= rows; ++j)
      for (int i = 1; i <= columns; ++i) {
        if (std::find(missing.begin(), missing.end(), std::make_pair(i, j)) != missing.end())
          continue;
        double cx = 0, cy = 0;
        centre(i, j, cx, cy);
        const int x1 = std::max(1, static_cast<int>(cx - reach));
        const int x2 = std::min(width, static_cast<int>(cx + reach) + 1);
        const int y1 = std::max(1, static_cast<int>(cy - reach));
        const int y2 = std::min(height, static_cast<int>(cy + reach) + 1);
        for (int y = y1; y <= y2; ++y)
          for (int x = x1; x <= x2; ++x) {
            const double dx = x - 0.5 - cx, dy = y - 0.5 - cy;
            v[static_cast<std::size_t>(y - 1) * width + (x - 1)] += static_cast<float>(
                height_value * std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma)));
          }
      }
    return v;
  }
};
