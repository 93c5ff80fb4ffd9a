#pragma once
// What the tiled road tells of a fit's end beyond its errors.
#include <cstdint>
#include <vector>

#include "maths/least_squares.h"

// The Gauss-Newton step from a point, -(J^T J)^-1 J^T f over the
// parameters the data determine, with the J^T J and J^T f its errors are
// formed from: `change` (npar entries, the caller's units, 0 for a fixed
// or undetermined parameter) and the reduction of the sum of squares the
// linear model predicts for it, f^T J (J^T J)^-1 J^T f, in variances
// SS / (n - p). An end d variances above the minimum of its local model is
// about sqrt(d) standard errors from it.
struct ma_point_step {
  std::vector<float> change;
  double reduction = 0.0;
};

// As ma_fit_point, and with `step` (when errors are formed; otherwise its
// change all 0 and its reduction 0) the Gauss-Newton step from the point.
void ma_fit_point(const ma_tiled_fit& fit, const float* parameters, float* model,
                  float& sum_squares, std::int64_t& ndata, float* errors, int& status,
                  float* cosines, ma_point_step* step);
