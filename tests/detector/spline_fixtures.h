// Distortion functions for the detector tests.
#pragma once

#include <cmath>
#include <functional>

#include "detector/spline/distortion_function.h"

// A clamped cubic spline over 0..w x 0..h with the given interior knots per
// direction, coefficients from f(i, j) (i, j from 0).
inline bicubic_spline test_spline(float w, float h, int interior,
                                  const std::function<float(int, int)>& f) {
  bicubic_spline s;
  auto knots = [&](float end) {
    std::vector<float> t(4, 0.0f);
    for (int k = 1; k <= interior; ++k) t.push_back(end * k / (interior + 1));
    for (int k = 0; k < 4; ++k) t.push_back(end);
    return t;
  };
  s.tx = knots(w);
  s.ty = knots(h);
  s.nx = static_cast<int>(s.tx.size());
  s.ny = static_cast<int>(s.ty.size());
  for (int i = 0; i < s.nx - 4; ++i)
    for (int j = 0; j < s.ny - 4; ++j) s.c.push_back(f(i, j));
  return s;
}

// A clamped B-spline with equal coefficients c is the constant c.
inline bicubic_spline constant_spline(float w, float h, float c) {
  return test_spline(w, h, 0, [c](int, int) { return c; });
}

inline VsoDistortionFunction constant_function(float w, float h, float dx, float dy) {
  VsoDistortionFunction f;
  f.x_max = w;
  f.y_max = h;
  f.grid_spacing = 5000.0f;
  f.x_pixel_size = f.y_pixel_size = 1.0e-4f;
  f.x_distortion = constant_spline(w, h, dx);
  f.y_distortion = constant_spline(w, h, dy);
  return f;
}

// A smooth distortion of up to about `amplitude` pixels, as a detector has.
inline VsoDistortionFunction smooth_function(float w, float h, float amplitude, int interior) {
  VsoDistortionFunction f = constant_function(w, h, 0.0f, 0.0f);
  f.x_distortion = test_spline(w, h, interior, [amplitude](int i, int j) {
    return amplitude * std::sin(0.7f * i + 0.3f) * std::cos(0.4f * j);
  });
  f.y_distortion = test_spline(w, h, interior, [amplitude](int i, int j) {
    return 0.8f * amplitude * std::cos(0.5f * i) * std::sin(0.6f * j + 0.2f);
  });
  return f;
}
