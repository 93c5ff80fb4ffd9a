// Circle and ellipse fits through the least-squares engine; the model
// functions return the residuals themselves (a length per point).
#include "diffraction/beam_centre/circle_fits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "services/geometry_record.h"
#include "maths/least_squares.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float half_pi = 1.5707963f;
constexpr float undetermined = -1.7e38f;

// The settings both fits give the engine.
struct FitOutcome {
  int fit_result = 0;
  float sum_squares = 0.0f;  // at the returned parameters
};

FitOutcome run_fit(model_function function, const VsoCirclePoints& points, int npar,
                   float* parameters, const float* scales, int& status) {
  FitOutcome out;
  const int n = points.n;
  void* argument1 = const_cast<VsoCirclePoints*>(&points);
  std::vector<float> model(static_cast<std::size_t>(n));
  const std::vector<int> constraints(static_cast<std::size_t>(npar), 0);
  int calls = 0;
  ma_modelfit(0, function, false, false, false, n, 1, nullptr, nullptr, nullptr, 1, 1, n, 1, 1,
              100, 1e-5f, 100.0f, 5e-7f, argument1, nullptr, nullptr, nullptr, npar,
              constraints.data(), scales, n, 1, false, parameters, model.data(), out.fit_result,
              calls, out.sum_squares, status);
  // The engine's last evaluation may be a trial it refused: the sum is taken
  // again at the parameters it returns.
  if (status != st_good_value) return out;
  int termination = 0;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, argument1, nullptr, nullptr, nullptr, npar,
           parameters, n, 1, false, termination, model.data(), status);
  float sum = 0.0f;
  for (const float r : model) sum += r * r;
  out.sum_squares = sum;
  return out;
}

// The points a model function was handed as argument1, when they hold
// elements xstrelm..xendelm; else null, the call refused.
const VsoCirclePoints* fit_points(const void* argument1, int xstrelm, int xendelm,
                                  const char* position, int& termination, int& status) {
  const auto* points = static_cast<const VsoCirclePoints*>(argument1);
  if (points != nullptr && points->x != nullptr && points->y != nullptr && xstrelm >= 1 &&
      xendelm <= points->n)
    return points;
  termination = 1;
  st_set(vso_bad_state, position, status);
  return nullptr;
}

}  // namespace

void vso_funcircle(bool, int, int, const float*, const bool*, int xstrelm, int, int xendelm, int,
                   void* argument1, void*, void*, void*, int, const float* p, int, int, bool,
                   int& termination, float* model, int& status) {
  const VsoCirclePoints* points =
      fit_points(argument1, xstrelm, xendelm, "Subroutine VSO_FUNCIRCLE", termination, status);
  if (points == nullptr) return;
  const VsoCirclePoints& c = *points;
  for (int i = xstrelm; i <= xendelm; ++i) {
    const float dx = c.x[i - 1] - p[0];
    const float dy = c.y[i - 1] - p[1];
    model[i - xstrelm] = std::sqrt(dx * dx + dy * dy) - p[2];
  }
  termination = 0;
}

void vso_funellipse(bool, int, int, const float*, const bool*, int xstrelm, int, int xendelm, int,
                    void* argument1, void*, void*, void*, int, const float* p, int, int, bool,
                    int& termination, float* model, int& status) {
  const VsoCirclePoints* points =
      fit_points(argument1, xstrelm, xendelm, "Subroutine VSO_FUNELLIPSE", termination, status);
  if (points == nullptr) return;
  const VsoCirclePoints& c = *points;
  const float co = std::cos(-p[4]);
  const float si = std::sin(-p[4]);
  // A trial step may take a semi-axis through zero: the quotients are held
  // finite so that the engine sees a large residual, never a NaN.
  constexpr float least_axis = 1e-20f;
  const float a = std::copysign(std::max(std::fabs(p[2]), least_axis), p[2]);
  const float b = std::copysign(std::max(std::fabs(p[3]), least_axis), p[3]);
  for (int i = xstrelm; i <= xendelm; ++i) {
    const float dx = c.x[i - 1] - p[0];
    const float dy = c.y[i - 1] - p[1];
    const float u = co * dx - si * dy;
    const float v = si * dx + co * dy;
    model[i - xstrelm] = a * (std::hypot(u / a, v / b) - 1.0f);
  }
  termination = 0;
}

void vso_lsqcircle(int max_points, int n, const float* x, const float* y, float& x_centre,
                   float& y_centre, float& radius, float& position_error, int& status) {
  constexpr const char* position = "Subroutine VSO_LSQCIRCLE V0.4";
  if (st_bad(position, status)) return;
  if (max_points < 1) return st_set(vso_bad_xdim, position, status);
  if (n < 3 || n > max_points || n > vso_max_circle_points)
    return st_set(vso_bad_xregion, position, status);

  float sx = 0.0f, sy = 0.0f;
  for (int i = 0; i < n; ++i) {
    sx += x[i];
    sy += y[i];
  }
  const float x0 = sx / static_cast<float>(n);
  const float y0 = sy / static_cast<float>(n);
  float sr = 0.0f;
  for (int i = 0; i < n; ++i) sr += std::sqrt((x0 - x[i]) * (x0 - x[i]) + (y0 - y[i]) * (y0 - y[i]));
  const float r0 = sr / static_cast<float>(n);
  // Coincident points give no radius and no scale for the engine to work in.
  if (!(r0 > 0.0f) || !std::isfinite(r0)) {
    io_write("WARNING: The coordinates coincide: no circle can be fitted", status);
    return st_set(vso_bad_xregion, position, status);
  }

  const VsoCirclePoints points{x, y, n};
  float parameters[3] = {x0, y0, r0};
  const float scales[3] = {r0 / 100.0f, r0 / 100.0f, r0 / 100.0f};
  const FitOutcome fit = run_fit(vso_funcircle, points, 3, parameters, scales, status);
  if (status != st_good_value) return;
  if (fit.fit_result > 0) io_write("WARNING: Problem fitting the circle", status);
  x_centre = parameters[0];
  y_centre = parameters[1];
  radius = std::fabs(parameters[2]);
  position_error = std::sqrt(std::max(fit.sum_squares, 0.0f) / static_cast<float>(n));
}

void vso_lsqellipse(int max_points, int n, const float* x, const float* y, float& x_centre,
                    float& y_centre, float& radius_1, float& radius_2, float& angle,
                    float& position_error, int& status) {
  bool converged = false;
  vso_lsqellipse(max_points, n, x, y, x_centre, y_centre, radius_1, radius_2, angle,
                 position_error, converged, status);
}

void vso_lsqellipse(int max_points, int n, const float* x, const float* y, float& x_centre,
                    float& y_centre, float& radius_1, float& radius_2, float& angle,
                    float& position_error, bool& converged, int& status) {
  converged = false;
  constexpr const char* position = "Subroutine VSO_LSQELLIPSE V0.4";
  if (st_bad(position, status)) return;
  if (max_points < 1) return st_set(vso_bad_xdim, position, status);
  if (n < 5 || n > max_points || n > vso_max_circle_points)
    return st_set(vso_bad_xinteger, position, status);

  float xc = 0.0f, yc = 0.0f, r = 0.0f, circle_error = 0.0f;
  vso_lsqcircle(max_points, n, x, y, xc, yc, r, circle_error, status);
  if (status != st_good_value) return;

  const VsoCirclePoints points{x, y, n};
  float parameters[5] = {xc, yc, r, 0.99f * r, 0.0f};
  const float scales[5] = {r / 100.0f, r / 100.0f, r / 100.0f, r / 100.0f, 0.05f};
  const FitOutcome fit = run_fit(vso_funellipse, points, 5, parameters, scales, status);
  if (status != st_good_value) return;
  if (fit.fit_result > 0) io_write("WARNING: Problem fitting the ellipse", status);
  // Stops at the limits of single precision (results 5 to 7) are as
  // converged as the fit can be; too many calls is not.
  converged = fit.fit_result <= 0 || fit.fit_result >= ma_fit_tolerance_too_small;

  x_centre = parameters[0];
  y_centre = parameters[1];
  // The residual depends on the semi-axes only through their squares and
  // sign; the lengths are their magnitudes.
  float r1 = std::fabs(parameters[2]);
  float r2 = std::fabs(parameters[3]);
  float a = parameters[4];
  if (!(fit.sum_squares > 0.0f))
    position_error = 0.0f;
  else if (n > 5)
    position_error = std::sqrt(fit.sum_squares / static_cast<float>(n - 5));
  else
    position_error = undetermined;
  if (r2 > r1) {
    std::swap(r1, r2);
    a += half_pi;
  }
  if (std::isfinite(a)) {
    a = std::fmod(a, vso_pi);
    while (a > half_pi) a -= vso_pi;
    while (a < -half_pi) a += vso_pi;
  }
  radius_1 = r1;
  radius_2 = r2;
  angle = a;
}

bool vso_closed_form_circle(int n, const float* x, const float* y, float& x_centre,
                            float& y_centre, float& radius, float& position_error) {
  if (n < 3) return false;
  // About the centroid, |P - C|^2 - R^2 = z + D u + E v + F with z = u^2 + v^2
  // and F = -mean(z); D and E from the 2 x 2 normal equations.
  double mx = 0.0, my = 0.0;
  for (int i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= n;
  my /= n;
  double suu = 0.0, suv = 0.0, svv = 0.0, suz = 0.0, svz = 0.0, sz = 0.0;
  for (int i = 0; i < n; ++i) {
    const double u = x[i] - mx, v = y[i] - my, z = u * u + v * v;
    suu += u * u, suv += u * v, svv += v * v;
    suz += u * z, svz += v * z, sz += z;
  }
  const double det = suu * svv - suv * suv;
  // Points on a line leave the matrix singular to within its rounding.
  if (!(det > 1.0e-12 * (suu + svv) * (suu + svv))) return false;
  const double d = -(suz * svv - svz * suv) / det, e = -(svz * suu - suz * suv) / det;
  const double a = -0.5 * d, b = -0.5 * e;
  const double r2 = a * a + b * b + sz / n;
  if (!(r2 > 0.0) || !std::isfinite(r2)) return false;
  const double r = std::sqrt(r2);
  double ss = 0.0;
  for (int i = 0; i < n; ++i) {
    const double off = std::hypot(x[i] - mx - a, y[i] - my - b) - r;
    ss += off * off;
  }
  x_centre = static_cast<float>(mx + a);
  y_centre = static_cast<float>(my + b);
  radius = static_cast<float>(r);
  position_error = static_cast<float>(std::sqrt(ss / n));
  return true;
}

float vso_circle_uncertainty(int n, const float* x, const float* y, float x_centre,
                             float y_centre, float radius, float point_error) {
  constexpr float unfixed = std::numeric_limits<float>::infinity();
  if (n < 3 || !(radius > 0.0f) || !std::isfinite(radius)) return unfixed;
  // The normal matrix of the residuals |P_i - C| - R in (Xc, Yc, R): each
  // row of the Jacobian is (-cos, -sin, -1) of the point's direction.
  double m[3][3] = {};
  for (int i = 0; i < n; ++i) {
    const double dx = double(x[i]) - x_centre, dy = double(y[i]) - y_centre;
    const double d = std::hypot(dx, dy);
    if (!(d > 0.0)) continue;
    const double row[3] = {-dx / d, -dy / d, -1.0};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) m[a][b] += row[a] * row[b];
  }
  const double cof[3] = {m[1][1] * m[2][2] - m[1][2] * m[2][1],
                         m[0][0] * m[2][2] - m[0][2] * m[2][0],
                         m[0][0] * m[1][1] - m[0][1] * m[1][0]};
  const double det = m[0][0] * cof[0] - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // The matrix holds values of order n; a determinant lost to rounding
  // against that scale means the points do not fix the circle.
  if (!(det > 1.0e-12 * double(n) * n * n)) return unfixed;
  const double most = std::max({cof[0], cof[1], cof[2]}) / det;
  if (!(most >= 0.0) || !std::isfinite(most)) return unfixed;
  return static_cast<float>(std::sqrt(most) * point_error);
}
