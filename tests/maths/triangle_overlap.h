// The exact overlap of a triangle with a unit pixel, for checking the
// area re-binning kernels.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// Area (in double) of the triangle (x[k], y[k]) over the unit square
// [x0, x0 + 1] x [y0, y0 + 1], by clipping it against the four sides.
inline double triangle_square_overlap(const double (&x)[3], const double (&y)[3], double x0,
                                      double y0) {
  std::vector<std::pair<double, double>> poly = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}};
  auto side = [&](int axis, double c, bool keep_above) {
    std::vector<std::pair<double, double>> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto p = poly[i], q = poly[(i + 1) % poly.size()];
      const double a = axis == 0 ? p.first : p.second, b = axis == 0 ? q.first : q.second;
      const bool ip = keep_above ? a >= c : a <= c, iq = keep_above ? b >= c : b <= c;
      if (ip) out.push_back(p);
      if (ip != iq) {
        const double f = (c - a) / (b - a);
        out.push_back({p.first + f * (q.first - p.first), p.second + f * (q.second - p.second)});
      }
    }
    poly = out;
  };
  side(0, x0, true);
  side(0, x0 + 1, false);
  side(1, y0, true);
  side(1, y0 + 1, false);
  double a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto p = poly[i], q = poly[(i + 1) % poly.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return std::fabs(0.5 * a);
}
