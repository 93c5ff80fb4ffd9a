// The Gauss-Newton step a fit's end is judged by (ma_fit_point with a
// step): on a straight line, whose model is linear in its parameters, the
// step from any point is the way to the least-squares minimum (of the
// varied parameters, the others held), and its predicted fall of the sum
// of squares, in variances SS / (n - p) of the point, is the fall to that
// minimum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "maths/least_squares_tiles.h"
#include "maths/region_check.h"
#include "tests/support/status_helpers.h"

namespace end_step {

constexpr int nx = 40, ny = 3;

double axis(int x) { return x - 0.5; }

// p[0] + p[1] * (x - 0.5) on every element.
void line(bool, int, int, const float*, const bool*, int xstrelm, int ystrelm, int xendelm,
          int yendelm, void*, void*, void*, void*, int, const float* p, int xmaxmod, int,
          bool in_data_pixels, int& termination, float* model, int&) {
  termination = 0;
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x)
      model[in_data_pixels ? ma_index(xmaxmod, x, y)
                           : ma_index(xmaxmod, x - xstrelm + 1, y - ystrelm + 1)] =
          static_cast<float>(p[0] + p[1] * axis(x));
}

void everywhere(void*, std::vector<ma_model_box>& boxes) {
  boxes = {ma_model_box{1, 1, 1 << 20, 1 << 20}};
}

double sum_at(const std::vector<float>& data, double a, double b) {
  double ss = 0.0;
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      const double r = a + b * axis(x) - data[ma_index(nx, x, y)];
      ss += r * r;
    }
  return ss;
}

TEST(FitEndStep, OnALineTheStepLeadsToTheMinimumAndPredictsItsFall) {
  std::vector<float> data(nx * ny), model(nx * ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x)
      data[ma_index(nx, x, y)] = static_cast<float>(
          20.0 - 0.4 * axis(x) + 0.7 * std::sin(5.3 * x + 2.1 * y));
  // The least-squares line in double, and a's best with b held.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  constexpr int n = nx * ny;
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      const double xv = axis(x), yv = data[ma_index(nx, x, y)];
      sx += xv, sy += yv, sxx += xv * xv, sxy += xv * yv;
    }
  const double b_min = (sxy - sx * sy / n) / (sxx - sx * sx / n), a_min = (sy - b_min * sx) / n;
  struct Row {
    const char* name;
    double da, db;  // the point, from the minimum
    bool b_held;
  };
  const Row rows[] = {
      {"at the minimum", 0.0, 0.0, false},
      {"the level off", 0.05, 0.0, false},
      {"the slope off", 0.0, -0.004, false},
      {"both off", -0.08, 0.006, false},
      {"both off, the slope held", -0.08, 0.006, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<float> scales = {0.1f, 0.01f};
    std::vector<int> constraints = {0, row.b_held ? 1 : 0};
    ma_tiled_fit f;
    f.function = line;
    f.changes = everywhere;
    f.xmaxdat = f.xendelm = nx;
    f.ymaxdat = f.yendelm = ny;
    f.data = data.data();
    f.max_fun_calls = 100;
    f.npar = 2;
    f.constraints = constraints.data();
    f.parameter_scales = scales.data();
    const double a = a_min + row.da, b = b_min + row.db;
    const std::vector<float> at = {static_cast<float>(a), static_cast<float>(b)};
    std::vector<float> errors(2);
    float ss = 0.0f;
    std::int64_t ndata = 0;
    ma_point_step step;
    int status = good_status();
    ma_fit_point(f, at.data(), model.data(), ss, ndata, errors.data(), status, nullptr, &step);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(step.change.size(), 2u);
    // Where the step leads: the minimum, or with b held a's best for it.
    const double a_to = row.b_held ? (sy - at[1] * sx) / n : a_min;
    const double b_to = row.b_held ? at[1] : b_min;
    EXPECT_NEAR(at[0] + step.change[0], a_to, 2e-4);
    EXPECT_NEAR(at[1] + step.change[1], b_to, 1e-5);
    if (row.b_held) {
      EXPECT_EQ(step.change[1], 0.0f);
    }
    const double varied = row.b_held ? 1.0 : 2.0;
    const double variance = sum_at(data, at[0], at[1]) / (n - varied);
    const double fall = (sum_at(data, at[0], at[1]) - sum_at(data, a_to, b_to)) / variance;
    EXPECT_NEAR(step.reduction, fall, 1e-3 + 0.01 * fall);
  }
}

}  // namespace end_step
