// Least-squares circle and ellipse through 2-D points (beam centre from ring
// coordinates, start values of the ring refinements). Points and results
// share one length unit; the callers pass metres.
#pragma once

// The most points a circle or ellipse fit takes.
inline constexpr int vso_max_circle_points = 720;

// The points of one fit, as its model function reads them through the
// engine's first user argument: elements 1..n in x[0..n-1], y[0..n-1].
struct VsoCirclePoints {
  const float* x = nullptr;
  const float* y = nullptr;
  int n = 0;
};

// Centre and radius minimising the sum over the points of
// (|P_i - C| - R)^2, started from the centroid and the mean distance from
// it. position_error = sqrt(SS / n). Refuses max_points < 1 (110001), n < 3,
// n > max_points or n > 720 (110005), and points that all coincide (110005,
// with a warning). A fit that stops short warns and returns its best values.
void vso_lsqcircle(int max_points, int n, const float* x, const float* y, float& x_centre,
                   float& y_centre, float& radius, float& position_error, int& status);

// Ellipse with semi-axes radius_1 >= radius_2, the first at `angle` (radians
// from +X towards +Y, folded into -pi/2..pi/2), minimising the sum of
// (a (sqrt(u^2 / a^2 + v^2 / b^2) - 1))^2, u and v along the axes; started
// from the circle fit. position_error = sqrt(SS / (n - 5)), 0 when SS is not
// positive, -1.7e38 (undetermined) for exactly 5 points. Refuses
// max_points < 1 (110001), n < 5, n > max_points or n > 720 (110017).
void vso_lsqellipse(int max_points, int n, const float* x, const float* y, float& x_centre,
                    float& y_centre, float& radius_1, float& radius_2, float& angle,
                    float& position_error, int& status);
// The same, and whether the fit converged: false after the warning of a fit
// that ran out of calls, whose values are then only its last trial (a fit
// held up by the precision of its numbers has converged as far as it can).
void vso_lsqellipse(int max_points, int n, const float* x, const float* y, float& x_centre,
                    float& y_centre, float& radius_1, float& radius_2, float& angle,
                    float& position_error, bool& converged, int& status);

// The circle that minimises the sum over the points of
// (|P_i - C|^2 - R^2)^2, in closed form (no engine, no messages), with
// position_error = sqrt(sum (|P_i - C| - R)^2 / n). False, nothing written,
// for fewer than 3 points or points that fix no circle (coincident, on a
// line).
bool vso_closed_form_circle(int n, const float* x, const float* y, float& x_centre,
                            float& y_centre, float& radius, float& position_error);

// How well n points fix the circle (x_centre, y_centre, radius) fitted to
// them: the largest standard deviation of the centre's X, its Y and the
// radius, from the fit's normal matrix, for points whose distances from
// the circle err by point_error. Points on a short arc give a large value,
// near a line a huge one; fewer than 3 points, coincident points or a
// normal matrix that is singular give infinity.
float vso_circle_uncertainty(int n, const float* x, const float* y, float x_centre,
                             float y_centre, float radius, float point_error);

// Model functions of the two fits: residuals of points xstrelm..xendelm of
// the fit's VsoCirclePoints (argument1) for the parameters (Xc, Yc, R) and
// (Xc, Yc, a, b, angle). Without the points, or with xendelm beyond them,
// the call is refused: `termination` non-zero, the status bad, the model
// left alone.
void vso_funcircle(bool mask_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, void* argument1,
                   void* argument2, void* argument3, void* argument4, int npar,
                   const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                   int& termination, float* model, int& status);
void vso_funellipse(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                    const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    void* argument1, void* argument2, void* argument3, void* argument4, int npar,
                    const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                    int& termination, float* model, int& status);
