#include "maths/least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "maths/levenberg_marquardt.h"
#include "maths/region_check.h"
#include "tests/support/capture.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// What a model function saw, through caller argument 1.
struct Calls {
  int count = 0;
  std::vector<std::vector<float>> parameters;
  int terminate_at = 0;   // call number that asks to stop (0: never)
  int bad_status_at = 0;  // call number that sets the status bad (0: never)
};

void record(void* argument, int npar, const float* p, int& termination, int& status) {
  auto* calls = static_cast<Calls*>(argument);
  termination = 0;
  if (!calls) return;
  ++calls->count;
  calls->parameters.emplace_back(p, p + npar);
  if (calls->count == calls->terminate_at) termination = 1;
  if (calls->count == calls->bad_status_at) status = 20099;
}

// Element (x, y) of the model array for data element (x, y).
float& model_at(float* model, int xmaxmod, bool in_data_pixels, int xstrelm, int ystrelm, int x,
                int y) {
  if (in_data_pixels) return model[ma_index(xmaxmod, x, y)];
  return model[ma_index(xmaxmod, x - xstrelm + 1, y - ystrelm + 1)];
}

// A model function filling the region from a formula of the element.
template <float (*value)(const float* p, int x, int y)>
void region_model(bool, int, int, const float*, const bool*, int xstrelm, int ystrelm, int xendelm,
                  int yendelm, void* argument1, void*, void*, void*, int npar, const float* p,
                  int xmaxmod, int, bool in_data_pixels, int& termination, float* model,
                  int& status) {
  record(argument1, npar, p, termination, status);
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x)
      model_at(model, xmaxmod, in_data_pixels, xstrelm, ystrelm, x, y) = value(p, x, y);
}

// 1-D Gaussian along X on a flat background: p = height, centre, sigma,
// background (the same on every row).
float gaussian(const float* p, float x) {
  const float u = (x - p[1]) / p[2];
  return p[0] * std::exp(-0.5f * u * u) + p[3];
}
float gaussian_at(const float* p, int x, int) { return gaussian(p, static_cast<float>(x) - 0.5f); }
constexpr model_function gaussian_model = region_model<gaussian_at>;

// 2-D quadratic surface: p0 + p1 x + p2 y + p3 x^2 + p4 x y + p5 y^2.
float quadratic(const float* p, float x, float y) {
  return p[0] + p[1] * x + p[2] * y + p[3] * x * x + p[4] * x * y + p[5] * y * y;
}
float quadratic_at(const float* p, int x, int y) {
  return quadratic(p, static_cast<float>(x), static_cast<float>(y));
}
constexpr model_function quadratic_model = region_model<quadratic_at>;

// A fit with the drivers' usual controls; the arrays are the caller's.
struct Fit {
  int info_level = 0;
  model_function function = gaussian_model;
  bool mask_flag = false, weight_flag = false, data_flag = true;
  int xmaxdat = 1, ymaxdat = 1;
  std::vector<float> data, weights;
  std::vector<char> mask_bytes;
  int xs = 1, ys = 1, xe = 1, ye = 1;
  int scaling_mode = 1, max_fun_calls = 300;
  float tolerance = 1e-5f, factor = 100.0f, difference_step = 5e-7f;
  void* argument1 = nullptr;
  std::vector<int> constraints;
  std::vector<float> scales, parameters;
  int xmaxmod = 0, ymaxmod = 0;
  bool in_data_pixels = true;
  std::vector<float> model;
  int result = -1234, evaluations = -1;
  float sum_squares = -1;
  bool own_units = false;  // ma_modelfit_own_units rather than ma_modelfit

  void run(int& status) {
    if (xmaxmod == 0) xmaxmod = xmaxdat;
    if (ymaxmod == 0) ymaxmod = ymaxdat;
    model.assign(static_cast<std::size_t>(xmaxmod) * ymaxmod, 0.0f);
    if (mask_bytes.empty()) mask_bytes.assign(data.size(), 0);
    if (weights.empty()) weights.assign(data.size(), 1.0f);
    (own_units ? ma_modelfit_own_units : ma_modelfit)(
                info_level, function, mask_flag, weight_flag, data_flag, xmaxdat, ymaxdat,
                data.data(), reinterpret_cast<const bool*>(mask_bytes.data()), weights.data(), xs,
                ys, xe, ye, scaling_mode, max_fun_calls, tolerance, factor, difference_step,
                argument1, nullptr, nullptr, nullptr, static_cast<int>(parameters.size()),
                constraints.data(), scales.data(), xmaxmod, ymaxmod, in_data_pixels,
                parameters.data(), model.data(), result, evaluations, sum_squares, status);
  }
};

const float gaussian_truth[4] = {50.0f, 42.3f, 6.5f, 3.0f};

Fit gaussian_fit() {
  Fit f;
  f.xmaxdat = 100;
  f.ymaxdat = 1;
  f.xe = 100;
  f.data.resize(100);
  for (int x = 1; x <= 100; ++x) f.data[x - 1] = gaussian(gaussian_truth, x - 0.5f);
  f.parameters = {40.0f, 40.0f, 5.0f, 0.0f};
  f.constraints = {0, 0, 0, 0};
  f.scales = {1.0f, 1.0f, 1.0f, 1.0f};
  return f;
}

bool converged(int result) { return result <= 0 && result >= -3; }

TEST(ModelFit, RecoversAGaussian) {
  Fit f = gaussian_fit();
  int s = good();
  f.run(s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_TRUE(converged(f.result)) << f.result;
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(f.parameters[i], gaussian_truth[i], 1e-3 * std::fabs(gaussian_truth[i]) + 1e-3)
        << i;
  EXPECT_LT(f.sum_squares, 1e-4f);
}

// The sum of squares and the model array returned are those of the returned
// parameters, not of the last difference or refused trial: on noisy data a
// difference point's sum differs from the minimum's. A fit started at its
// own minimum ends orthogonal after a Jacobian; one under a tolerance of 0
// ends after refused trials.
TEST(ModelFit, TheSumOfSquaresAndModelReturnedAreThoseOfTheReturnedParameters) {
  struct Case {
    const char* name;
    bool own_units;
    bool in_data_pixels;
    float tolerance;
    bool from_its_minimum;
    float noise = 0.4f;
  };
  const Case cases[] = {
      {"plain, ends on a trial", false, true, 1e-5f, false},
      {"own units, ends on a trial", true, true, 1e-5f, false},
      {"plain, from its minimum", false, true, 1e-5f, true},
      {"plain, from its minimum, model from the region", false, false, 1e-5f, true},
      {"own units, from its minimum", true, true, 1e-5f, true},
      {"own units, from its minimum, model from the region", true, false, 1e-5f, true},
      {"plain, tolerance 0", false, true, 0.0f, false},
      {"own units, tolerance 0", true, true, 0.0f, false},
      {"plain, exact data", false, true, 1e-5f, false, 0.0f},
      {"own units, exact data", true, true, 1e-5f, false, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fit f = gaussian_fit();
    f.xs = 11;  // a region that starts inside the array
    for (int x = 1; x <= 100; ++x) f.data[x - 1] += c.noise * std::sin(7.3f * x);
    f.own_units = c.own_units;
    f.in_data_pixels = c.in_data_pixels;
    f.tolerance = c.tolerance;
    int s = good();
    f.run(s);
    if (c.from_its_minimum) f.run(s);
    ASSERT_EQ(s, st_good_value);
    ASSERT_TRUE(converged(f.result) || (f.result >= 4 && f.result <= 7)) << f.result;
    // The model and its sum at the returned parameters, formed as the
    // engine forms them.
    std::vector<float> expected(f.model.size(), 0.0f);
    int termination = 0;
    f.function(false, f.xmaxdat, f.ymaxdat, f.data.data(), nullptr, f.xs, f.ys, f.xe, f.ye,
               nullptr, nullptr, nullptr, nullptr, 4, f.parameters.data(), f.xmaxmod, f.ymaxmod,
               f.in_data_pixels, termination, expected.data(), s);
    float sum = 0.0f;
    int unlike = 0;
    for (int x = f.xs; x <= f.xe; ++x) {
      const float m = model_at(expected.data(), f.xmaxmod, f.in_data_pixels, f.xs, f.ys, x, 1);
      unlike += model_at(f.model.data(), f.xmaxmod, f.in_data_pixels, f.xs, f.ys, x, 1) != m;
      const float r = m - f.data[x - 1];
      sum += r * r;
    }
    EXPECT_EQ(unlike, 0) << "model elements unlike the returned parameters' model";
    EXPECT_FLOAT_EQ(f.sum_squares, sum);
  }
}

TEST(ModelFit, RecoversAQuadraticSurfaceInAnOffsetRegion) {
  // Region 11..30 x 5..16 of a 40 x 20 array; the model array holds the
  // region only; masked elements hold rubbish and must be left out.
  const float truth[6] = {2.0f, 0.5f, -1.0f, 0.01f, -0.02f, 0.03f};
  Fit f;
  f.function = quadratic_model;
  f.xmaxdat = 40;
  f.ymaxdat = 20;
  f.xs = 11, f.ys = 5, f.xe = 30, f.ye = 16;
  f.data.assign(40 * 20, 1e30f);
  f.mask_bytes.assign(40 * 20, 0);
  for (int y = 1; y <= 20; ++y)
    for (int x = 1; x <= 40; ++x) {
      const std::size_t i = static_cast<std::size_t>(ma_index(40, x, y));
      f.data[i] = quadratic(truth, static_cast<float>(x), static_cast<float>(y));
      if ((x * 7 + y * 3) % 11 == 0) {
        f.mask_bytes[i] = 1;
        f.data[i] = 1e30f;
      }
    }
  f.mask_flag = true;
  f.in_data_pixels = false;
  f.xmaxmod = 20;
  f.ymaxmod = 12;
  f.parameters = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  f.constraints = {0, 0, 0, 0, 0, 0};
  f.scales = {1.0f, 0.1f, 0.1f, 0.001f, 0.001f, 0.001f};
  int s = good();
  f.run(s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_TRUE(converged(f.result)) << f.result;
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(f.parameters[i], truth[i], 2e-3f) << i;
}

TEST(ModelFit, FixedParametersPassExactlyAndStartValueFirst) {
  Calls calls;
  Fit f = gaussian_fit();
  f.argument1 = &calls;
  f.parameters = {40.0f, 42.3f, 5.0f, 3.0f};
  f.constraints = {0, 1, 0, 3};  // centre and background fixed (lowest bit)
  int s = good();
  f.run(s);
  ASSERT_EQ(s, st_good_value);
  ASSERT_GT(calls.count, 3);
  EXPECT_EQ(calls.count, f.evaluations);
  EXPECT_EQ(calls.parameters[0], (std::vector<float>{40.0f, 42.3f, 5.0f, 3.0f}));
  for (const auto& p : calls.parameters) {
    EXPECT_EQ(p[1], 42.3f);
    EXPECT_EQ(p[3], 3.0f);
  }
  // The first Jacobian column moves parameter 0 by sqrt(5e-7) * 100 units.
  EXPECT_NEAR(calls.parameters[1][0] - 40.0f, std::sqrt(5e-7f) * 100.0f, 1e-4);
  EXPECT_EQ(calls.parameters[1][2], 5.0f);
  EXPECT_EQ(f.parameters[1], 42.3f);
  EXPECT_NEAR(f.parameters[0], 50.0f, 1e-3);
  EXPECT_NEAR(f.parameters[2], 6.5f, 1e-4);
}

TEST(ModelFit, ParameterTheModelIgnoresIsReturnedUnchanged) {
  // A fifth parameter the Gaussian model never reads.
  Fit f = gaussian_fit();
  f.parameters.push_back(7.25f);
  f.constraints.push_back(0);
  f.scales.push_back(1.0f);
  int s = good();
  f.run(s);
  EXPECT_TRUE(converged(f.result)) << f.result;
  EXPECT_EQ(f.parameters[4], 7.25f);
  EXPECT_NEAR(f.parameters[1], 42.3f, 1e-3);
}

TEST(ModelFit, ResultsWithoutEvaluation) {
  struct Case {
    const char* name;
    std::vector<int> constraints;
    bool mask_flag;
    int result;
  };
  // 4 elements, 2 of them masked.
  const Case cases[] = {
      {"all fixed", {1, 1, 1, 1}, false, ma_fit_nothing_varied},
      {"more varied than unmasked", {0, 0, 0, 1}, true, ma_fit_too_few_data},
  };
  for (const Case& c : cases) {
    Calls calls;
    Fit f;
    f.xmaxdat = 4;
    f.xe = 4;
    f.data = {1, 2, 3, 4};
    f.mask_bytes = {0, 1, 1, 0};
    f.mask_flag = c.mask_flag;
    f.argument1 = &calls;
    f.constraints = c.constraints;
    f.parameters = {1, 2, 3, 4};
    f.scales = {1, 1, 1, 1};
    f.info_level = 2;
    int s = good();
    const auto lines = capture_stdout_lines([&] { f.run(s); });
    EXPECT_EQ(s, st_good_value) << c.name;
    EXPECT_EQ(f.result, c.result) << c.name;
    EXPECT_EQ(calls.count, 0) << c.name;
    EXPECT_TRUE(lines.empty()) << c.name;
    EXPECT_EQ(f.parameters, (std::vector<float>{1, 2, 3, 4})) << c.name;
    EXPECT_EQ(f.evaluations, -1) << c.name;
  }
  // The same 4 elements without the mask flag: 3 varied parameters fit.
  Fit f = gaussian_fit();
  f.xmaxdat = 4;
  f.xe = 4;
  f.data.resize(4);
  f.constraints = {0, 0, 0, 1};
  int s = good();
  f.run(s);
  EXPECT_NE(f.result, ma_fit_too_few_data);
  EXPECT_GT(f.evaluations, 0);
}

TEST(ModelFit, ZeroWeightsTakeNoPart) {
  // Elements with weight 0 (variance 0) hold rubbish; the fit ignores them.
  Fit f = gaussian_fit();
  f.weight_flag = true;
  f.weights.assign(100, 2.0f);
  for (int x : {10, 40, 41, 77}) {
    f.weights[x] = 0.0f;
    f.data[x] = std::nanf("");
  }
  f.weights[60] = -1.0f;
  f.data[60] = 1e30f;
  int s = good();
  f.run(s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_TRUE(converged(f.result)) << f.result;
  EXPECT_FALSE(std::isnan(f.sum_squares));
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(f.parameters[i], gaussian_truth[i], 1e-3 * std::fabs(gaussian_truth[i]) + 1e-3);

  // They do not count as residuals either: 4 elements, 2 weighted 0.
  Fit g;
  g.xmaxdat = 4;
  g.xe = 4;
  g.data = {1, 2, 3, 4};
  g.weight_flag = true;
  g.weights = {1, 0, 0, 1};
  g.constraints = {0, 0, 0, 1};
  g.parameters = {1, 2, 3, 4};
  g.scales = {1, 1, 1, 1};
  s = good();
  g.run(s);
  EXPECT_EQ(g.result, ma_fit_too_few_data);
}

TEST(ModelFit, ExactStartIsOrthogonal) {
  Calls calls;
  Fit f = gaussian_fit();
  f.argument1 = &calls;
  f.parameters.assign(gaussian_truth, gaussian_truth + 4);
  int s = good();
  f.run(s);
  EXPECT_EQ(f.result, ma_fit_orthogonal);
  // The start, a difference of each parameter, and the start again for
  // the model and the sum returned.
  EXPECT_EQ(f.evaluations, 1 + 4 + 1);
  EXPECT_EQ(calls.count, 6);
  EXPECT_EQ(f.sum_squares, 0.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.parameters[i], gaussian_truth[i]);
}

// The Gaussian with element 7 of the model not a number, or infinite.
float gaussian_nan_at_7(const float* p, int x, int y) {
  return x == 7 ? std::numeric_limits<float>::quiet_NaN() : gaussian_at(p, x, y);
}
float gaussian_inf_at_7(const float* p, int x, int y) {
  return x == 7 ? std::numeric_limits<float>::infinity() : gaussian_at(p, x, y);
}

TEST(ModelFit, AStartWhoseResidualsAreNotFiniteFails) {
  struct Case {
    const char* name;
    model_function function;
    float weight_7;  // the weight of element 7
  };
  // A residual that is not finite leaves no direction to improve in: the
  // fit ends at once, as one that can improve no further, not converged.
  const Case cases[] = {
      {"a model value that is not a number", region_model<gaussian_nan_at_7>, 1.0f},
      {"an infinite model value", region_model<gaussian_inf_at_7>, 1.0f},
      {"a weight so small that the residual overflows", gaussian_model, 1e-44f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Calls calls;
    Fit f = gaussian_fit();
    f.function = c.function;
    f.argument1 = &calls;
    f.weight_flag = true;
    f.weights.assign(f.data.size(), 1.0f);
    f.weights[6] = c.weight_7;
    const std::vector<float> start = f.parameters;
    int s = good();
    const auto lines = capture_stdout_lines([&] { f.run(s); });
    EXPECT_EQ(s, st_good_value);
    EXPECT_EQ(f.result, ma_fit_no_improvement);
    EXPECT_EQ(f.evaluations, 1);
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(f.parameters, start);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "WARNING: No further improvement in solution is possible");
  }
}

// The Gaussian, not a number wherever its background is moved off 0.
float gaussian_nan_off_start(const float* p, int x, int y) {
  return p[3] != 0.0f ? std::numeric_limits<float>::quiet_NaN() : gaussian_at(p, x, y);
}

TEST(ModelFit, AJacobianThatIsNotFiniteEndsTheFitUnconverged) {
  // The start is finite but the difference of the background is not: no
  // direction to go, so the fit ends at the start saying so, rather than
  // calling residuals orthogonal to columns of not-a-number.
  Fit f = gaussian_fit();
  f.function = region_model<gaussian_nan_off_start>;
  const std::vector<float> start = f.parameters;
  int s = good();
  const auto lines = capture_stdout_lines([&] { f.run(s); });
  EXPECT_EQ(s, st_good_value);
  EXPECT_EQ(f.result, ma_fit_no_improvement);
  EXPECT_EQ(f.parameters, start);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "WARNING: No further improvement in solution is possible");
}

struct StopCase {
  const char* name;
  int terminate_at, bad_status_at, max_fun_calls;
  int result, status;
  const char* message;  // last line written, or null for none
};

TEST(ModelFit, StoppedFits) {
  const StopCase cases[] = {
      {"termination at the first evaluation", 1, 0, 300, ma_fit_terminated, st_good_value,
       "ERROR: The model function has set termination"},
      {"termination in the Jacobian", 3, 0, 300, ma_fit_terminated, st_good_value,
       "ERROR: The model function has set termination"},
      {"termination at a trial point", 6, 0, 300, ma_fit_terminated, st_good_value,
       "ERROR: The model function has set termination"},
      {"too many calls", 0, 0, 7, ma_fit_too_many_calls, st_good_value,
       "WARNING: Too many calls to the calculating function"},
      {"status set bad by the model", 0, 4, 300, ma_fit_too_many_calls, 20099, nullptr},
  };
  for (const StopCase& c : cases) {
    Calls calls;
    calls.terminate_at = c.terminate_at;
    calls.bad_status_at = c.bad_status_at;
    Fit f = gaussian_fit();
    f.argument1 = &calls;
    f.max_fun_calls = c.max_fun_calls;
    f.info_level = 1;
    int s = good();
    const auto lines = capture_stdout_lines([&] { f.run(s); });
    EXPECT_EQ(f.result, c.result) << c.name;
    EXPECT_EQ(s, c.status) << c.name;
    EXPECT_EQ(f.evaluations, calls.count) << c.name;
    if (c.message) {
      ASSERT_FALSE(lines.empty()) << c.name;
      EXPECT_EQ(lines.back(), c.message) << c.name;
    }
    for (const std::string& line : lines)
      if (c.result == ma_fit_terminated) {
        EXPECT_EQ(line.find("INFO: Average mis-fit"), std::string::npos) << c.name;
      }
    if (c.terminate_at > 0 && c.terminate_at <= 5) {
      // No step accepted yet: the start values come back in the caller's units.
      EXPECT_EQ(f.parameters, (std::vector<float>{40.0f, 40.0f, 5.0f, 0.0f})) << c.name;
    }
  }
  // The evaluation limit is tested after a trial evaluation: up to nvar over.
  Fit f = gaussian_fit();
  f.max_fun_calls = 7;
  int s = good();
  capture_stdout([&] { f.run(s); });
  EXPECT_GE(f.evaluations, 7);
  EXPECT_LE(f.evaluations, 7 + 4);
}

// A Gaussian on a level whose values are held to steps of 1/64, as a model
// tabulated or cut off at whole pixels holds them: near the minimum the sum
// of squares moves in steps, and trial steps of the tolerance's size
// change it at random.
float stepped_gaussian_at(const float* p, int x, int y) {
  return std::round(64.0f * gaussian_at(p, x, y)) / 64.0f;
}
constexpr model_function stepped_gaussian_model = region_model<stepped_gaussian_at>;

TEST(ModelFit, AModelThatMovesInStepsConvergesAtTheTolerance) {
  // Started close to the answer with the budget of a 4-parameter row fit
  // (NINT(4 x 11.5) = 46): the step bound falls to the tolerance through
  // refused steps, and that is where the fit has converged.
  for (const float offset : {-0.3f, -0.1f, 0.1f, 0.2f}) {
    SCOPED_TRACE(offset);
    Fit f = gaussian_fit();
    f.function = stepped_gaussian_model;
    for (int x = 1; x <= 100; ++x) f.data[x - 1] += 0.3f * static_cast<float>((x * 37) % 7 - 3);
    f.parameters = {50.5f, 42.3f + offset, 6.4f, 3.1f};
    f.scales = {7.0f, 1.0f, 0.5f, 0.1f};
    f.max_fun_calls = 46;
    int s = good();
    const std::string out = capture_stdout([&] { f.run(s); });
    ASSERT_EQ(s, st_good_value);
    EXPECT_TRUE(converged(f.result)) << f.result << " after " << f.evaluations << "\n" << out;
    EXPECT_NEAR(f.parameters[1], 42.3f, 0.05f);
  }
}

TEST(ModelFit, ToleranceZeroEndsShortOfIt) {
  // Data with rounding noise: an exact tolerance is never met.
  Fit f = gaussian_fit();
  for (int x = 0; x < 100; ++x) f.data[x] += 0.01f * static_cast<float>((x * 37) % 7 - 3);
  f.tolerance = 0.0f;
  f.max_fun_calls = 2000;
  int s = good();
  const auto lines = capture_stdout_lines([&] { f.run(s); });
  ASSERT_EQ(s, st_good_value);
  EXPECT_GE(f.result, ma_fit_too_many_calls);
  EXPECT_LE(f.result, ma_fit_orthogonal_precision);
  const char* messages[] = {
      "WARNING: Too many calls to the calculating function",
      "WARNING: 'tolerance' is too small. No further minimisation is possible",
      "WARNING: No further improvement in solution is possible",
      "WARNING: 'RESIDUALS' is orthogonal to the Jacobian (to machine precision)"};
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], messages[f.result - ma_fit_too_many_calls]);
  EXPECT_NEAR(f.parameters[1], 42.3f, 0.01f);
}

TEST(ModelFit, NoMemoryForAnImpossibleJacobian) {
  // 46341^2 residuals and 20000 varied parameters: 1.7e14 bytes of
  // Jacobian. The engine reads no data before its work memory is had.
  const int side = 46341, npar = 20000;
  Calls calls;
  std::vector<int> constraints(npar, 0);
  std::vector<float> scales(npar, 1.0f), parameters(npar, 1.0f);
  float data = 0, weight = 1, model = 0, sum = -1;
  bool mask = false;
  int result = -1234, evaluations = -1;
  int s = good();
  ma_modelfit(0, gaussian_model, false, false, false, side, side, &data, &mask, &weight, 1, 1, side,
              side, 1, 100, 1e-5f, 100.0f, 5e-7f, &calls, nullptr, nullptr, nullptr, npar,
              constraints.data(), scales.data(), side, side, true, parameters.data(), &model,
              result, evaluations, sum, s);
  EXPECT_EQ(result, ma_fit_no_memory);
  EXPECT_EQ(s, 11002);
  EXPECT_EQ(calls.count, 0);
  EXPECT_EQ(evaluations, -1);
}

TEST(ModelFit, ArgumentChecks) {
  struct Case {
    const char* name;
    int max_fun_calls, xs, ys, xe, ye, xmaxmod, ymaxmod;
    bool in_data_pixels;
    int status;
    const char* line;
  };
  const Case cases[] = {
      {"no evaluations allowed", 0, 11, 5, 20, 5, 10, 1, false, 20017,
       "max_fun_calls =          0"},
      {"region-sized model", 100, 11, 5, 20, 5, 10, 1, false, st_good_value, nullptr},
      {"model one short in X", 100, 11, 5, 20, 5, 9, 1, false, 20005, "xmaxmod =          9"},
      {"model one short in Y", 100, 11, 5, 20, 6, 10, 1, false, 20006, nullptr},
      {"data-pixel model needs the ends", 100, 11, 5, 20, 5, 19, 5, true, 20005,
       "xmaxmod =         19"},
      {"data-pixel model Y", 100, 11, 5, 20, 5, 20, 4, true, 20006, nullptr},
      {"data-pixel model large enough", 100, 11, 5, 20, 5, 20, 5, true, st_good_value, nullptr},
      {"region outside the data", 100, 11, 5, 31, 5, 40, 5, true, 20005, nullptr},
  };
  for (const Case& c : cases) {
    Fit f = gaussian_fit();
    f.xmaxdat = 30;
    f.ymaxdat = 6;
    f.data.assign(30 * 6, 1.0f);
    f.xs = c.xs, f.ys = c.ys, f.xe = c.xe, f.ye = c.ye;
    f.xmaxmod = c.xmaxmod;
    f.ymaxmod = c.ymaxmod;
    f.in_data_pixels = c.in_data_pixels;
    f.max_fun_calls = c.max_fun_calls;
    f.constraints = {0, 1, 1, 1};
    int s = good();
    const auto lines = capture_stdout_lines([&] { f.run(s); });
    EXPECT_EQ(s, c.status) << c.name;
    if (c.line) {
      ASSERT_EQ(lines.size(), 1u) << c.name;
      EXPECT_EQ(lines[0], c.line) << c.name;
    }
    if (c.status != st_good_value) {
      EXPECT_EQ(f.result, -1234) << c.name;
    }
  }
}

TEST(ModelFit, ProgressLines) {
  auto run = [](int level) {
    Fit f = gaussian_fit();
    f.info_level = level;
    int s = good();
    return capture_stdout_lines([&] { f.run(s); });
  };
  EXPECT_TRUE(run(0).empty());

  const auto one = run(1);
  ASSERT_GE(one.size(), 3u);
  EXPECT_EQ(one[0], "INFO: Iteration =      1");
  EXPECT_EQ(one[1].substr(0, 42), "INFO: Iteration =      2 Sum of squares = ");
  EXPECT_EQ(one[1].size(), 42u + 14u - 4u);  // G14.7 ends in four blanks, trimmed
  EXPECT_EQ(one.back().rfind("INFO: Average mis-fit per element = ", 0), 0u);

  const auto two = run(2);
  ASSERT_GE(two.size(), 3u);
  EXPECT_EQ(two[0].rfind("INFO: Sum of squares = ", 0), 0u);
  EXPECT_EQ(two[1], "INFO: Iteration =      1");
  // Four Jacobian columns and a trial point, then the accepted step.
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(two[i].rfind("INFO: Sum of squares = ", 0), 0u) << i;
  EXPECT_EQ(two[7], "INFO: Iteration =      2");
}

// Residuals delivered by the model itself (data flag false): a line through
// points held by the caller, one residual per point.
struct Points {
  std::vector<float> x, y;
};

void line_residuals(bool, int, int, const float*, const bool*, int xstrelm, int, int xendelm, int,
                    void* argument1, void*, void*, void*, int, const float* p, int, int, bool,
                    int& termination, float* model, int&) {
  const auto* points = static_cast<const Points*>(argument1);
  termination = 0;
  for (int i = xstrelm; i <= xendelm; ++i)
    model[i - 1] = p[0] + p[1] * points->x[i - 1] - points->y[i - 1];
}

TEST(ModelFit, ResidualsFromTheModel) {
  Points points;
  for (int i = 0; i < 12; ++i) {
    points.x.push_back(static_cast<float>(i) * 0.5f);
    points.y.push_back(1.25f - 0.75f * points.x.back());
  }
  float parameters[2] = {0.0f, 0.0f}, scales[2] = {1.0f, 1.0f};
  int constraints[2] = {0, 0};
  std::vector<float> model(12);
  int result = 0, evaluations = 0;
  float sum = 0;
  int s = good();
  ma_modelfit(0, line_residuals, false, false, false, 12, 1, nullptr, nullptr, nullptr, 1, 1, 12, 1,
              1, 100, 1e-5f, 100.0f, 5e-7f, &points, nullptr, nullptr, nullptr, 2, constraints,
              scales, 12, 1, true, parameters, model.data(), result, evaluations, sum, s);
  ASSERT_EQ(s, st_good_value);
  EXPECT_TRUE(converged(result)) << result;
  EXPECT_NEAR(parameters[0], 1.25f, 1e-4);
  EXPECT_NEAR(parameters[1], -0.75f, 1e-4);
}

TEST(ModelFit, FixedScalingModeTwo) {
  Fit f = gaussian_fit();
  f.scaling_mode = 2;
  f.scales = {5.0f, 1.0f, 0.5f, 1.0f};
  int s = good();
  f.run(s);
  EXPECT_TRUE(converged(f.result)) << f.result;
  EXPECT_NEAR(f.parameters[1], 42.3f, 1e-3);
  EXPECT_NEAR(f.parameters[2], 6.5f, 1e-3);
}

// A model of known values, to see the residual rules.
float known_at(const float* p, int x, int y) { return p[0] + 10.0f * x + y; }
constexpr model_function constant_model = region_model<known_at>;

TEST(ModelResid, ResidualRules) {
  // 3 x 2 region of a 4 x 3 array starting at (2, 2); element (3, 2) masked.
  std::vector<float> data(12), weights(12, 2.0f);
  for (int i = 0; i < 12; ++i) data[i] = static_cast<float>(i);
  std::vector<char> mask(12, 0);
  mask[ma_index(4, 3, 2)] = 1;
  struct Case {
    const char* name;
    bool data_flag, weight_flag;
    float (*rule)(float m, float d, float w);
  };
  const Case cases[] = {
      {"model minus data", true, false, [](float m, float d, float) { return m - d; }},
      {"weighted", true, true, [](float m, float d, float w) { return (m - d) / w; }},
      {"residuals from the model", false, false, [](float m, float, float) { return m; }},
      {"weighted model residuals", false, true, [](float m, float, float w) { return m / w; }},
  };
  for (const Case& c : cases) {
    ma_fit_problem fit;
    fit.function = constant_model;
    fit.mask_flag = true;
    fit.weight_flag = c.weight_flag;
    fit.data_flag = c.data_flag;
    fit.xmaxdat = 4, fit.ymaxdat = 3;
    fit.data = data.data();
    fit.mask = reinterpret_cast<const bool*>(mask.data());
    fit.weights = weights.data();
    fit.xstrelm = 2, fit.ystrelm = 2, fit.xendelm = 4, fit.yendelm = 3;
    fit.npar = 1;
    const int constraints[1] = {0};
    const float scales[1] = {2.0f};
    fit.constraints = constraints;
    fit.parameter_scales = scales;
    fit.xmaxmod = 3, fit.ymaxmod = 2;
    fit.nvar = 1;
    fit.ndata = ma_count_residuals(fit);
    ASSERT_EQ(fit.ndata, 5);
    float parameters[1] = {101.0f};  // normalised: 1 unit = 2.0 from the start value 0.5
    const float start[1] = {0.5f};
    std::vector<float> model(6), residuals(5);
    int termination = -1;
    float sum = -1;
    int s = good();
    ma_modelresid(fit, parameters, start, termination, model.data(), residuals.data(), sum, s);
    EXPECT_EQ(parameters[0], 101.0f) << "back in normalised units";
    std::vector<float> expected;
    float expected_sum = 0;
    for (int y = 2; y <= 3; ++y)
      for (int x = 2; x <= 4; ++x) {
        if (x == 3 && y == 2) continue;
        const float m = 2.5f + 10.0f * x + y;
        const float r = c.rule(m, data[ma_index(4, x, y)], 2.0f);
        expected.push_back(r);
        expected_sum += r * r;
      }
    EXPECT_EQ(residuals, expected) << c.name;
    EXPECT_EQ(sum, expected_sum) << c.name;
  }
}

TEST(EuclideanNorm, ScaledComponents) {
  struct Case {
    const char* name;
    std::vector<float> x;
    float norm;
  };
  const Case cases[] = {
      {"intermediate", {3.0f, 4.0f}, 5.0f},
      {"large, beyond the square's range", {3e20f, 4e20f}, 5e20f},
      {"small, below the square's range", {3e-25f, 4e-25f}, 5e-25f},
      {"mixed", {3e20f, 4e20f, 1.0f, 1e-30f}, 5e20f},
      {"zero", {0.0f, 0.0f}, 0.0f},
  };
  for (const Case& c : cases) {
    float norm = -1;
    int s = good();
    ma_euclideannorm(static_cast<int>(c.x.size()), static_cast<int>(c.x.size()), c.x.data(), norm,
                     s);
    EXPECT_FLOAT_EQ(norm, c.norm) << c.name;
  }
  const float x[2] = {1, 2};
  float norm = -1;
  int s = good();
  ma_euclideannorm(0, 1, x, norm, s);
  EXPECT_EQ(s, 20001);
  s = good();
  ma_euclideannorm(2, 3, x, norm, s);
  EXPECT_EQ(s, 20005);
  s = good();
  ma_euclideannorm(2, 0, x, norm, s);
  EXPECT_EQ(s, 20005);
  EXPECT_EQ(norm, -1);
}

TEST(FormatG14, FixedAndExponentForms) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "  0.000000    "},    {1.5f, "  1.500000    "},   {123.4567f, "  123.4567    "},
      {0.1f, " 0.1000000    "},    {-0.25f, "-0.2500000    "}, {9999999.0f, "  9999999.    "},
      {0.05f, " 0.5000000E-01"},   {1.0e7f, " 0.1000000E+08"}, {-2.5e-5f, "-0.2500000E-04"},
      {1.7e38f, " 0.1700000E+39"},
  };
  for (const Case& c : cases) EXPECT_EQ(ma_format_g14(c.value), c.text) << c.value;
}

}  // namespace
