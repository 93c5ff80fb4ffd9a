/*
 * Gives the steps of a smooth curve: a slope at each point from its neighbours, then a cubic for
 * each interval from its end slopes, evaluated at the offset from the interval's first point.
 */
#include "maths/curve_helpers.h"

#include <cmath>

#include "maths/region_check.h"

namespace {

constexpr float tiny = 1.0e-30f;

float distance(float xa, float ya, float xb, float yb) {
  const float dx = xb - xa, dy = yb - ya;
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

}  // namespace

float ma_grad(float x1, float y1, float x2, float y2) {
  const float dx = x2 - x1;
  if (std::fabs(dx) > tiny) return (y2 - y1) / dx;
  if (y2 > y1) return ma_big;
  if (y2 < y1) return -ma_big;
  return 0.0f;
}

float ma_differ(float x1, float y1, float x2, float y2, float x3, float y3) {
  const float d1 = distance(x1, y1, x2, y2), d2 = distance(x3, y3, x2, y2);
  if (d1 > tiny && d2 > tiny) {
    // Equal legs keep a distant neighbour from dominating: (0,0), (1,0), (1,2) put this point at
    // (1,1), so the slope is 1.
    const float px = x2 + d1 * (x3 - x2) / d2, py = y2 + d1 * (y3 - y2) / d2;
    return ma_grad(x1, y1, px, py);
  }
  if (d1 > tiny) return ma_grad(x1, y1, x2, y2);
  if (d2 > tiny) return ma_grad(x2, y2, x3, y3);
  return 0.0f;
}

void ma_cubspline(float x1, float y1, float slope1, float x2, float y2, float slope2, bool& found,
                  float& a, float& b, float& c, float& d, int& status) {
  constexpr char position[] = "Subroutine MA_CUBSPLINE V0.1";
  if (st_bad(position, status)) return;
  if (std::fabs(x1 - x2) < tiny) {
    ma_fail(ma_bad_xrelation, position, status);
    return;
  }
  // Hermite form about x1: y(0) = y1, y'(0) = slope1, y(h) = y2, y'(h) = slope2.
  const double h = static_cast<double>(x2) - x1;
  found = true;
  if (std::fabs(h * h) < tiny) {
    found = false;
    return;
  }
  const double rise = static_cast<double>(y2) - y1;
  const double s1 = slope1, s2 = slope2;
  // From (0,0) with slope 0 to (2,4) with slope 4, a is 0 and b is 1.
  a = static_cast<float>((h * (s1 + s2) - 2.0 * rise) / (h * h * h));
  b = static_cast<float>((3.0 * rise - h * (2.0 * s1 + s2)) / (h * h));
  c = slope1;
  d = y1;
}

float ma_cubic(float a, float b, float c, float d, float x) {
  float value = c * x + d;
  if (b != 0.0f) value += b * x * x;
  // Skipping a zero coefficient matters when the cube overflows float: zero times infinity would
  // give NaN.
  if (a != 0.0f) value += a * static_cast<float>(static_cast<double>(x) * x * x);
  return value;
}
