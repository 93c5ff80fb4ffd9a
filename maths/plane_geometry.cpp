#include "maths/plane_geometry.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "maths/region_check.h"
#include "services/pi.h"
#include "services/terminal_output.h"

namespace {

// One unit below the single-precision value nearest to pi, and pi/2, 2 pi.
constexpr float pi = vso_pi;
constexpr float half_pi = std::bit_cast<float>(0x3FC90FDAu);  // 1.5707963
constexpr float two_pi = vso_two_pi;

constexpr float same_line = 0.0001f;  // slopes and intercepts this close are equal
// A third point whose sine of angle from the chord's line is below this is
// taken as collinear: the circle would be larger than 10^6 chord lengths.
constexpr double collinear_sine = 1.0e-6;

float root(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

float length(float x, float y) { return root(x * x + y * y); }

bool vertical(float slope) { return slope >= ma_big || slope <= -ma_big; }

// The foot of the perpendicular from P onto the line through points 1, 2,
// found as the crossing with the line through P and P moved by the first
// line's direction turned a quarter turn anticlockwise.
void perpendicular_foot(float x1, float y1, float x2, float y2, float xp, float yp, int& result,
                        float& x, float& y, int& status) {
  ma_intersect(x1, y1, x2, y2, xp, yp, xp - (y2 - y1), yp + (x2 - x1), result, x, y, status);
}

}  // namespace

void ma_dc2pixc(int /*axis_dimension*/, int n, const float* axis, float data_coordinate,
                float& pixel_coordinate, int& status) {
  if (st_bad("Subroutine MA_DC2PIXC V0.3", status)) return;
  const float d = data_coordinate;
  const float first = axis[0], last = axis[n - 1];
  float lo = first - 0.5f, hi = first + 0.5f;
  if (n > 1) {
    lo = first - 0.5f * (axis[1] - first);
    hi = last + 0.5f * (last - axis[n - 2]);
  }
  if (d <= lo) {
    pixel_coordinate = 0.0f;
  } else if (d >= hi) {
    pixel_coordinate = static_cast<float>(n);
  } else if (d <= first) {
    pixel_coordinate = 0.5f * (d - lo) / (first - lo);
  } else if (d >= last) {
    pixel_coordinate = static_cast<float>(n) - 0.5f + 0.5f * (d - last) / (hi - last);
  } else {
    // The first k from 2 with axis(k) >= d; a bisection finds the same k on
    // increasing values and keeps per-pixel callers linear.
    const int k = static_cast<int>(std::lower_bound(axis + 1, axis + n, d) - axis) + 1;
    const float below = axis[k - 2], above = axis[k - 1];
    pixel_coordinate = static_cast<float>(k - 1) - 0.5f + (d - below) / (above - below);
  }
}

void ma_pc2dc(int /*axis_dimension*/, int n, const float* axis, float pixel_coordinate,
              float& data_coordinate, int& status) {
  if (st_bad("Subroutine MA_PC2DC V0.1", status)) return;
  const float shifted = pixel_coordinate + 0.5f;
  // Compared before the truncation, so that no value overflows the integer.
  if (!(shifted >= 1.0f)) {
    data_coordinate = axis[0];
  } else if (shifted >= static_cast<float>(n)) {
    data_coordinate = axis[n - 1];
  } else {
    const int i = static_cast<int>(shifted);
    const float f = shifted - static_cast<float>(i);
    data_coordinate = (1.0f - f) * axis[i - 1] + f * axis[i];
  }
}

void ma_slope(float x1, float y1, float x2, float y2, int& line_flag, float& slope,
              float& intercept, int& status) {
  if (st_bad("Subroutine  MA_SLOPE V0.2", status)) return;
  line_flag = 1;
  if (x1 != x2) {
    slope = (y2 - y1) / (x2 - x1);
    intercept = y1 - x1 * slope;
  } else if (y1 != y2) {
    slope = y2 > y1 ? ma_big : -ma_big;
    intercept = x1;
  } else {
    line_flag = 0;
    slope = ma_big;
    intercept = ma_big;
  }
}

void ma_intersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  int& result, float& x, float& y, int& status) {
  if (st_bad("Subroutine  MA_INTERSECT V0.1", status)) return;
  int flag1 = 0, flag2 = 0;
  float slope1 = 0, intercept1 = 0, slope2 = 0, intercept2 = 0;
  ma_slope(x1, y1, x2, y2, flag1, slope1, intercept1, status);
  ma_slope(x3, y3, x4, y4, flag2, slope2, intercept2, status);
  if (flag1 == 0 || flag2 == 0) {
    result = -1;
    return;
  }
  const bool vertical1 = vertical(slope1), vertical2 = vertical(slope2);
  if (vertical1 && vertical2) {
    result = std::fabs(x1 - x3) <= same_line ? 1 : 2;
  } else if (vertical1) {
    x = x1;
    y = slope2 * x1 + intercept2;
    result = 0;
  } else if (vertical2) {
    x = x3;
    y = slope1 * x3 + intercept1;
    result = 0;
  } else if (std::fabs(slope1 - slope2) > same_line) {
    x = (intercept2 - intercept1) / (slope1 - slope2);
    y = slope1 * x + intercept1;
    result = 0;
  } else {
    result = std::fabs(intercept1 - intercept2) <= same_line ? 1 : 2;
  }
}

void ma_perintersect(float x1, float y1, float x2, float y2, float xp, float yp, float& x_foot,
                     float& y_foot, int& status) {
  if (st_bad("Subroutine  MA_PERINTERSECT V0.1", status)) return;
  int result = 0;
  float x = 0, y = 0;
  perpendicular_foot(x1, y1, x2, y2, xp, yp, result, x, y, status);
  if (result != 0) {
    io_write("PANIC: This should not be possible", status);
    return;
  }
  x_foot = x;
  y_foot = y;
}

void ma_reflect(float x1, float y1, float x2, float y2, float xp, float yp, float& x_image,
                float& y_image, int& status) {
  static constexpr const char* position = "Subroutine MA_REFLECT V0.1";
  if (st_bad(position, status)) return;
  if (x1 == x2 && y1 == y2) {
    ma_fail(ma_bad_xreal, position, status);
    return;
  }
  int result = 0;
  float x = 0, y = 0;
  perpendicular_foot(x1, y1, x2, y2, xp, yp, result, x, y, status);
  if (result != 0) return;
  x_image = 2.0f * x - xp;
  y_image = 2.0f * y - yp;
}

void ma_pointvector(float x1, float y1, float x2, float y2, float xp, float yp, int& side,
                    int& status) {
  if (st_bad("Subroutine  MA_POINTVECTOR V0.1", status)) return;
  int flag = 0;
  float slope = 0, intercept = 0;
  ma_slope(x1, y1, x2, y2, flag, slope, intercept, status);
  if (flag == 0) {
    side = -999;
    return;
  }
  if (std::fabs(slope) < 1.6e38f) {
    const float yl = slope * xp + intercept;
    if (std::fabs(yp - yl) < 1.0e-6f) {
      side = 0;
      return;
    }
    const int above = yp > yl ? -1 : 1;  // seen travelling towards increasing X
    side = x1 < x2 ? above : -above;
  } else if (slope > 0.0f) {
    side = xp < x1 ? -1 : (xp > x1 ? 1 : 0);
  } else {
    side = xp > x1 ? -1 : (xp < x1 ? 1 : 0);
  }
}

void ma_clockwise(float x1, float y1, float x2, float y2, float x3, float y3, int& return_state,
                  int& direction, int& status) {
  if (st_bad("Subroutine MA_CLOCKWISE V0.1", status)) return;
  return_state = 0;
  const float l1 = length(x2 - x1, y2 - y1), l2 = length(x3 - x2, y3 - y2);
  if (!(l1 > 0.0f) || !(l2 > 0.0f)) {
    return_state = 1;  // a leg of length zero has no direction
    return;
  }
  auto heading = [](float dx, float dy) {
    float a = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    return a < 0.0f ? a + two_pi : a;
  };
  const float a = heading((x2 - x1) / l1, (y2 - y1) / l1);
  const float b = heading((x3 - x2) / l2, (y3 - y2) / l2);
  float turn = b - a;
  if (turn < 0.0f) turn += two_pi;
  if (turn > 1.0e-6f && turn < 3.1415915f)
    direction = -1;
  else if (turn > 3.1415935f)
    direction = 1;
  else
    direction = 0;  // collinear: straight on or back
}

void ma_cal_angvectors(float x1, float y1, float x2, float y2, int& return_state, float& angle,
                       int& status) {
  if (st_bad("Subroutine MA_CAL_ANGVECTORS V0.2", status)) return;
  const float l1 = length(x1, y1), l2 = length(x2, y2);
  if (l1 < 1.0e-36f) {
    return_state = 1;
    return;
  }
  if (l2 < 1.0e-36f) {
    return_state = 2;
    return;
  }
  return_state = 0;
  // Rounding can carry the cosine of (anti)parallel vectors just past 1.
  const float cosine = std::clamp((x1 / l1) * (x2 / l2) + (y1 / l1) * (y2 / l2), -1.0f, 1.0f);
  angle = static_cast<float>(std::acos(static_cast<double>(cosine)));
}

void ma_cal_circentre(float x1, float y1, float x2, float y2, float x3, float y3, int& return_state,
                      float& x_centre, float& y_centre, float& radius, int& status) {
  if (st_bad("Subroutine MA_CAL_CIRCENTRE V0.1", status)) return;
  int state1 = 0, state2 = 0;
  float a1 = 0, a2 = 0;
  ma_cal_angvectors(x2 - x1, y2 - y1, x3 - x1, y3 - y1, state1, a1, status);
  ma_cal_angvectors(x1 - x2, y1 - y2, x3 - x2, y3 - y2, state2, a2, status);
  if (state1 != 0 || state2 != 0) {
    return_state = 1;
    return;
  }
  const float a3 = pi - a1 - a2;
  // The angle test alone catches only a third point between the other two
  // (and not every one of those): collinearity is tested on the cross
  // product as well, relative to the lengths of the two sides.
  const double dx2 = static_cast<double>(x2) - x1, dy2 = static_cast<double>(y2) - y1;
  const double dx3 = static_cast<double>(x3) - x1, dy3 = static_cast<double>(y3) - y1;
  const double cross = dx2 * dy3 - dy2 * dx3;
  const bool flat =
      std::fabs(cross) <= collinear_sine * std::hypot(dx2, dy2) * std::hypot(dx3, dy3);
  if (flat || std::fabs(a1 - pi) < 1.0e-10f || std::fabs(a2 - pi) < 1.0e-10f ||
      std::fabs(a3 - pi) < 1.0e-10f) {
    return_state = 2;
    return;
  }
  return_state = 0;

  // The chord opposite the chosen angle theta, which lies at the third point.
  float xs = x1, ys = y1, xe = x2, ye = y2, xt = x3, yt = y3, theta = a3;
  bool acute = false;
  if (a1 >= half_pi) {
    xs = x2, ys = y2, xe = x3, ye = y3, xt = x1, yt = y1, theta = a1;
  } else if (a2 >= half_pi) {
    xs = x1, ys = y1, xe = x3, ye = y3, xt = x2, yt = y2, theta = a2;
  } else {
    acute = a3 < half_pi;
  }
  const float chord = length(xe - xs, ye - ys);
  const float xm = xs + 0.5f * (xe - xs), ym = ys + 0.5f * (ye - ys);
  if (theta >= half_pi) theta = pi - theta;
  const float half_chord = chord * 0.5f;
  const float distance =
      std::fabs(theta - half_pi) < 1.0e-10f
          ? 0.0f
          : std::fabs(half_chord / static_cast<float>(std::tan(static_cast<double>(theta))));
  radius = half_chord / static_cast<float>(std::sin(static_cast<double>(theta)));

  // Side of the third point from the chord, as seen along the chord.
  int flag = 0;
  float slope = 0, intercept = 0;
  ma_slope(xs, ys, xe, ye, flag, slope, intercept, status);
  bool third_left;
  if (std::fabs(slope) < 1.0e30f) {
    const bool above = yt > slope * xt + intercept;
    third_left = above == (xe > xs);
  } else {
    const bool right_of_x = xt >= xs;
    third_left = ye > ys ? !right_of_x : right_of_x;
  }
  const bool centre_left = acute ? third_left : !third_left;
  const float sign = centre_left ? 1.0f : -1.0f;
  // Unit normal to the left of the chord's direction.
  const float nx = -(ye - ys) / chord, ny = (xe - xs) / chord;
  x_centre = xm + sign * distance * nx;
  y_centre = ym + sign * distance * ny;
}

void ma_linecircle(float slope, float intercept, float radius, int& crossings, float& x1, float& y1,
                   float& x2, float& y2, int& status) {
  if (st_bad("Subroutine  MA_LINECIRCLE V0.1", status)) return;
  const float a = 1.0f + slope * slope;
  const float b = 2.0f * slope * intercept;
  const float c = intercept * intercept - radius * radius;
  const float discriminant = b * b - 4.0f * a * c;
  if (discriminant > 0.0f) {
    const float s = root(discriminant);
    crossings = 2;
    x1 = (-b - s) / (2.0f * a);
    y1 = slope * x1 + intercept;
    x2 = (-b + s) / (2.0f * a);
    y2 = slope * x2 + intercept;
  } else if (discriminant == 0.0f) {
    crossings = 1;
    x1 = -b / (2.0f * a);
    y1 = slope * x1 + intercept;
  } else {
    crossings = 0;
  }
}
