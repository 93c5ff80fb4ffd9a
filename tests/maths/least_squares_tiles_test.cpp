// The tiled road of the least-squares engine against the dense road on a
// model of its own (a level and round Gaussians that each reach only their
// box, the changes told as the boxes of the parts that moved): the same
// fitted values within the tolerance, whether the columns are held or
// formed band by band; the result codes before any evaluation; pixels that
// are not finite; and the standard errors of the fitted point against
// closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "maths/least_squares.h"
#include "maths/region_check.h"
#include "tests/support/capture.h"

namespace {

constexpr int lt_n = 40;

int lt_good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

// p[0] a level; then per Gaussian height, x, y, sigma. A Gaussian reaches
// the elements within 4 sigma of its centre in X and Y, and nothing else.
struct LtModel {
  std::vector<float> last;  // the parameters of the last call
  std::vector<ma_model_box> changed;
  int calls = 0;
  int band_calls = 0;  // on a band of rows, into an array of its own
};

float lt_value(const float* p, int npar, int x, int y) {
  float v = p[0];
  for (int k = 1; k + 3 < npar + 1; k += 4) {
    const float dx = x - 0.5f - p[k + 1], dy = y - 0.5f - p[k + 2], reach = 4.0f * p[k + 3];
    if (std::fabs(dx) <= reach && std::fabs(dy) <= reach)
      v += p[k] * std::exp(-0.5f * (dx * dx + dy * dy) / (p[k + 3] * p[k + 3]));
  }
  return v;
}

ma_model_box lt_box(const float* p, int k) {
  const float reach = 4.0f * std::fabs(p[k + 3]);
  return {static_cast<int>(std::floor(p[k + 1] - reach)), static_cast<int>(std::floor(p[k + 2] - reach)),
          static_cast<int>(std::ceil(p[k + 1] + reach)) + 1,
          static_cast<int>(std::ceil(p[k + 2] + reach)) + 1};
}

void lt_function(bool, int, int, const float*, const bool*, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, void* argument1, void*, void*, void*, int npar, const float* p,
                 int xmaxmod, int, bool in_data_pixels, int& termination, float* model, int&) {
  termination = 0;
  auto* m = static_cast<LtModel*>(argument1);
  ++m->calls;
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::ptrdiff_t i = in_data_pixels ? ma_index(xmaxmod, x, y)
                                              : ma_index(xmaxmod, x - xstrelm + 1, y - ystrelm + 1);
      model[i] = lt_value(p, npar, x, y);
    }
  // The parts that differ from the last call on the model array (a band
  // of rows goes to an array of its own): their old and new boxes.
  if (!in_data_pixels) {
    ++m->band_calls;
    return;
  }
  m->changed.clear();
  const bool first = m->last.size() != static_cast<std::size_t>(npar);
  if (first || m->last[0] != p[0]) {
    m->changed.push_back({1, 1, 1 << 20, 1 << 20});
  } else {
    for (int k = 1; k + 3 < npar + 1; k += 4)
      if (!std::equal(p + k, p + k + 4, m->last.begin() + k)) {
        m->changed.push_back(lt_box(m->last.data(), k));
        m->changed.push_back(lt_box(p, k));
      }
  }
  m->last.assign(p, p + npar);
}

void lt_changes(void* argument1, std::vector<ma_model_box>& boxes) {
  boxes = static_cast<LtModel*>(argument1)->changed;
}

struct LtProblem {
  std::vector<float> data = std::vector<float>(lt_n * lt_n);
  std::vector<float> model = std::vector<float>(lt_n * lt_n, 0.0f);
  std::vector<float> weights = std::vector<float>(lt_n * lt_n, 1.0f);
  std::vector<char> mask_bytes = std::vector<char>(lt_n * lt_n, 0);
  std::vector<float> truth, start, scales;
  std::vector<int> constraints;
  LtModel state;
  LtProblem() {
    truth = {2.0f, 10.0f, 12.3f, 14.6f, 2.1f, 7.0f, 27.2f, 25.9f, 2.6f, 5.0f, 20.5f, 31.0f, 1.8f};
    start = {1.5f, 8.0f, 12.9f, 14.0f, 2.4f, 8.0f, 26.5f, 26.4f, 2.3f, 4.0f, 20.0f, 31.6f, 2.1f};
    scales = {0.1f, 0.5f, 0.1f, 0.1f, 0.1f, 0.5f, 0.1f, 0.1f, 0.1f, 0.5f, 0.1f, 0.1f, 0.1f};
    constraints.assign(truth.size(), 0);
    for (int y = 1; y <= lt_n; ++y)
      for (int x = 1; x <= lt_n; ++x) {
        const double noise = 0.05 * std::sin(12.9898 * x + 78.233 * y);
        data[ma_index(lt_n, x, y)] =
            lt_value(truth.data(), static_cast<int>(truth.size()), x, y) + static_cast<float>(noise);
      }
  }
  ma_tiled_fit tiled() {
    ma_tiled_fit f;
    f.function = lt_function;
    f.changes = lt_changes;
    f.xmaxdat = f.ymaxdat = lt_n;
    f.data = data.data();
    f.mask = reinterpret_cast<const bool*>(mask_bytes.data());
    f.mask_flag = true;
    f.xendelm = f.yendelm = lt_n;
    f.max_fun_calls = 400;
    f.arguments = {&state, nullptr, nullptr, nullptr};
    f.npar = static_cast<int>(start.size());
    f.constraints = constraints.data();
    f.parameter_scales = scales.data();
    return f;
  }
};

struct LtOutcome {
  std::vector<float> values;
  int fit_result = 99, evaluations = 0, status = 0, band_calls = 0;
  float sum_squares = 0.0f;
  std::string out;
};

LtOutcome lt_tiled(LtProblem& p, std::int64_t column_values = 0) {
  LtOutcome o;
  o.values = p.start;
  o.status = lt_good();
  ma_tiled_fit f = p.tiled();
  f.column_values = column_values;
  p.state = LtModel{};
  o.out = capture_stdout([&] {
    ma_modelfit_tiles(f, o.values.data(), p.model.data(), o.fit_result, o.evaluations,
                      o.sum_squares, o.status);
  });
  o.band_calls = p.state.band_calls;
  return o;
}

LtOutcome lt_dense(LtProblem& p) {
  LtOutcome o;
  o.values = p.start;
  o.status = lt_good();
  p.state = LtModel{};
  o.out = capture_stdout([&] {
    ma_modelfit(0, lt_function, true, false, true, lt_n, lt_n, p.data.data(),
                reinterpret_cast<const bool*>(p.mask_bytes.data()), nullptr, 1, 1, lt_n, lt_n, 1,
                400, 1e-5f, 100.0f, 5e-7f, &p.state, nullptr, nullptr, nullptr,
                static_cast<int>(p.start.size()), p.constraints.data(), p.scales.data(), lt_n,
                lt_n, true, o.values.data(), p.model.data(), o.fit_result, o.evaluations,
                o.sum_squares, o.status);
  });
  return o;
}

TEST(TiledFit, TheFittedValuesAreThoseOfTheDenseRoad) {
  struct Case {
    const char* name;
    std::int64_t column_values;
    bool bands;
  };
  // Columns held where they are not 0; none held, every one formed band
  // by band; held until their values pass 2000.
  const Case cases[] = {
      {"columns held", 0, false}, {"columns by bands", 1, true}, {"some of each", 2000, true}};
  LtProblem reference;
  const LtOutcome dense = lt_dense(reference);
  ASSERT_EQ(dense.status, st_good_value) << dense.out;
  ASSERT_LE(dense.fit_result, 0) << dense.out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LtProblem p;
    const LtOutcome tiled = lt_tiled(p, c.column_values);
    ASSERT_EQ(tiled.status, st_good_value) << tiled.out;
    EXPECT_LE(tiled.fit_result, 0) << tiled.out;
    EXPECT_EQ(tiled.band_calls > 0, c.bands) << tiled.band_calls;
    // Both converged to the tolerance: within a few optimiser units of
    // 1e-5 relative of each other, and near the truth.
    for (std::size_t k = 0; k < p.start.size(); ++k) {
      EXPECT_NEAR(tiled.values[k], dense.values[k], 1e-3f * p.scales[k] + 2e-5f * std::fabs(dense.values[k]))
          << "parameter " << k;
      EXPECT_NEAR(tiled.values[k], p.truth[k], 0.05f * (std::fabs(p.truth[k]) + 1.0f)) << k;
    }
    EXPECT_NEAR(tiled.sum_squares, dense.sum_squares, 1e-3f * dense.sum_squares);
    // A column formed whole or by bands counts one evaluation alike; the
    // roads round differently, and may take an iteration or so more.
    EXPECT_LE(tiled.evaluations, dense.evaluations * 3 / 2)
        << tiled.evaluations << " against " << dense.evaluations;
  }
}

TEST(TiledFit, NothingIsEvaluatedWhenNothingCanBeFitted) {
  struct Case {
    const char* name;
    bool all_fixed;
    bool all_masked;
    int calls;
    int result;
    int status;
  };
  const Case cases[] = {
      {"every parameter fixed", true, false, 400, ma_fit_nothing_varied, st_good_value},
      {"more parameters than residuals", false, true, 400, ma_fit_too_few_data, st_good_value},
      {"no evaluation allowed", false, false, 0, 99, ma_bad_xinteger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LtProblem p;
    if (c.all_fixed) std::fill(p.constraints.begin(), p.constraints.end(), 1);
    if (c.all_masked) std::fill(p.mask_bytes.begin(), p.mask_bytes.end(), 1);
    ma_tiled_fit f = p.tiled();
    f.max_fun_calls = c.calls;
    std::vector<float> values = p.start;
    int result = 99, evaluations = -1, status = lt_good();
    float ss = -1.0f;
    const std::string out = capture_stdout(
        [&] { ma_modelfit_tiles(f, values.data(), p.model.data(), result, evaluations, ss, status); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(p.state.calls, 0);
    EXPECT_EQ(values, p.start);
    if (c.calls == 0) {
      EXPECT_EQ(out, "max_fun_calls =          0\n");
    }
  }
}

TEST(TiledFit, PixelsThatAreNotFiniteCountAsMaskedOnBothRoads) {
  struct Case {
    const char* name;
    float value;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {{"NaN", std::numeric_limits<float>::quiet_NaN()}, {"+Inf", inf}, {"-Inf", -inf}};
  LtProblem masked;
  masked.mask_bytes[ma_index(lt_n, 13, 15)] = 1;
  masked.mask_bytes[ma_index(lt_n, 3, 38)] = 1;
  const LtOutcome want = lt_tiled(masked);
  ASSERT_EQ(want.status, st_good_value);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LtProblem p;
    p.data[ma_index(lt_n, 13, 15)] = c.value;  // on the first peak
    p.data[ma_index(lt_n, 3, 38)] = c.value;   // far from the peaks
    const LtOutcome tiled = lt_tiled(p);
    EXPECT_EQ(tiled.values, want.values);
    EXPECT_TRUE(std::isfinite(tiled.sum_squares));
    LtProblem q = p;
    const LtOutcome dense = lt_dense(q);
    ASSERT_EQ(dense.status, st_good_value);
    EXPECT_TRUE(std::isfinite(dense.sum_squares)) << dense.out;
    for (std::size_t k = 0; k < p.start.size(); ++k)
      EXPECT_NEAR(dense.values[k], want.values[k], 1e-3f * p.scales[k] + 2e-5f * std::fabs(want.values[k]));
  }
}

// A straight line a + b x along the rows: the standard errors are the
// closed forms of linear regression, sigma^2 / (n var x) for b and
// sigma^2 (1/n + mean^2 / (n var x)) for a, with sigma^2 = SS / (n - 2).
float lt_line(const float* p, int x) { return p[0] + p[1] * (x - 0.5f); }

// A model function that sets every element of the region to value(p, x).
template <float (*value)(const float*, int)>
void lt_row_function(bool, int, int, const float*, const bool*, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, void*, void*, void*, void*, int, const float* p,
                     int xmaxmod, int, bool in_data_pixels, int& termination, float* model, int&) {
  termination = 0;
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x)
      model[in_data_pixels ? ma_index(xmaxmod, x, y)
                           : ma_index(xmaxmod, x - xstrelm + 1, y - ystrelm + 1)] = value(p, x);
}
constexpr model_function lt_line_function = lt_row_function<lt_line>;

void lt_line_changes(void*, std::vector<ma_model_box>& boxes) {
  boxes = {ma_model_box{1, 1, 1 << 20, 1 << 20}};
}

// A tiled fit of the line model on nx x ny elements of the given data.
ma_tiled_fit lt_line_fit(std::vector<float>& data, int nx, int ny, std::vector<int>& constraints,
                         std::vector<float>& scales) {
  ma_tiled_fit f;
  f.function = lt_line_function;
  f.changes = lt_line_changes;
  f.xmaxdat = f.xendelm = nx;
  f.ymaxdat = f.yendelm = ny;
  f.data = data.data();
  f.max_fun_calls = 100;
  f.npar = static_cast<int>(constraints.size());
  f.constraints = constraints.data();
  f.parameter_scales = scales.data();
  return f;
}

TEST(TiledFit, StandardErrorsOfALineAreTheClosedForm) {
  constexpr int nx = 30, ny = 2;
  std::vector<float> data(nx * ny), model(nx * ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x)
      data[ma_index(nx, x, y)] = 1.5f + 0.25f * (x - 0.5f) + 0.3f * static_cast<float>(std::sin(7.1 * x + 3.3 * y));
  std::vector<float> scales = {0.1f, 0.01f};
  std::vector<int> constraints = {0, 0};
  ma_tiled_fit f = lt_line_fit(data, nx, ny, constraints, scales);
  f.max_fun_calls = 200;
  // The least-squares line in double.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const int n = nx * ny;
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      const double xv = x - 0.5, yv = data[ma_index(nx, x, y)];
      sx += xv;
      sy += yv;
      sxx += xv * xv;
      sxy += xv * yv;
    }
  const double mean = sx / n, var = sxx / n - mean * mean;
  const double b = (sxy / n - mean * sy / n) / var, a = sy / n - b * mean;
  double ss = 0.0;
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      const double r = a + b * (x - 0.5) - data[ma_index(nx, x, y)];
      ss += r * r;
    }
  const double s2 = ss / (n - 2);
  const std::vector<float> at = {static_cast<float>(a), static_cast<float>(b)};
  struct Case {
    const char* name;
    std::vector<int> fixed;
    double error_a, error_b;
  };
  const Case cases[] = {
      {"both varied", {0, 0}, std::sqrt(s2 * (1.0 / n + mean * mean / (n * var))),
       std::sqrt(s2 / (n * var))},
      // With a held, b alone: sigma^2 / sum x^2, sigma^2 = SS / (n - 1).
      {"the level held", {1, 0}, 0.0, std::sqrt(ss / (n - 1) / sxx)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constraints = c.fixed;
    std::vector<float> errors(2, -1.0f);
    float fitted_ss = 0.0f;
    std::int64_t ndata = 0;
    int status = lt_good();
    ma_fit_point(f, at.data(), model.data(), fitted_ss, ndata, errors.data(), status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(ndata, n);
    EXPECT_NEAR(fitted_ss, ss, 1e-4 * ss);
    EXPECT_NEAR(model[ma_index(nx, 7, 2)], a + b * 6.5, 1e-5);
    EXPECT_NEAR(errors[0], c.error_a, 1e-3 * c.error_a + 1e-12);
    EXPECT_NEAR(errors[1], c.error_b, 1e-3 * c.error_b);
    if (c.fixed[0] == 1) {
      EXPECT_EQ(errors[0], 0.0f);
    }
  }
}

TEST(TiledFit, ErrorsOfAnExactFitAreZeroAndOfAnUndeterminedParameterInfinite) {
  constexpr int nx = 12;
  std::vector<float> data(nx), model(nx);
  for (int x = 1; x <= nx; ++x) data[x - 1] = 1.5f + 0.25f * (x - 0.5f);
  std::vector<float> scales = {0.1f, 0.01f, 0.1f};
  std::vector<int> constraints = {0, 0, 0};
  ma_tiled_fit f;
  f.function = lt_line_function;
  f.changes = lt_line_changes;
  f.xmaxdat = f.xendelm = nx;
  f.ymaxdat = f.yendelm = 1;
  f.data = data.data();
  f.max_fun_calls = 100;
  f.npar = 3;  // the third parameter is read by nothing
  f.constraints = constraints.data();
  f.parameter_scales = scales.data();
  std::vector<float> errors(3, -1.0f);
  float ss = -1.0f;
  std::int64_t ndata = 0;
  int status = lt_good();
  const std::vector<float> exact = {1.5f, 0.25f, 7.0f};
  ma_fit_point(f, exact.data(), model.data(), ss, ndata, errors.data(), status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(ss, 0.0f);
  EXPECT_EQ(errors, std::vector<float>(3, 0.0f));
  data[3] += 0.5f;
  ma_fit_point(f, exact.data(), model.data(), ss, ndata, errors.data(), status);
  EXPECT_GT(errors[0], 0.0f);
  EXPECT_TRUE(std::isfinite(errors[0]));
  EXPECT_TRUE(std::isfinite(errors[1]));
  EXPECT_TRUE(std::isinf(errors[2]));
}

TEST(TiledFit, ErrorsAreUndefinedWithoutMoreDataThanVariedParametersEvenForAnExactFit) {
  struct Case {
    const char* name;
    int nx;
    int masked;       // elements masked from the first on
    bool undefined;   // the varied parameters' errors infinite
  };
  // The line fits any two points exactly: SS = 0 says nothing then.
  const Case cases[] = {
      {"every element masked", 6, 6, true},
      {"two elements for two varied parameters", 2, 0, true},
      {"two left unmasked of five", 5, 3, true},
      {"three elements, fitted exactly", 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> data(c.nx), model(c.nx);
    for (int x = 1; x <= c.nx; ++x) data[x - 1] = 1.5f + 0.25f * (x - 0.5f);
    std::vector<char> mask(c.nx, 0);
    std::fill(mask.begin(), mask.begin() + c.masked, 1);
    std::vector<int> constraints = {0, 0, 1};
    std::vector<float> scales = {0.1f, 0.01f, 0.1f};
    ma_tiled_fit f = lt_line_fit(data, c.nx, 1, constraints, scales);
    f.mask_flag = true;
    f.mask = reinterpret_cast<const bool*>(mask.data());
    const std::vector<float> exact = {1.5f, 0.25f, 3.0f};
    std::vector<float> errors(3, -1.0f);
    float ss = -1.0f;
    std::int64_t ndata = -1;
    int status = lt_good();
    ma_fit_point(f, exact.data(), model.data(), ss, ndata, errors.data(), status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(ndata, c.nx - c.masked);
    EXPECT_EQ(ss, 0.0f);
    const float want = c.undefined ? std::numeric_limits<float>::infinity() : 0.0f;
    EXPECT_EQ(errors[0], want);
    EXPECT_EQ(errors[1], want);
    EXPECT_EQ(errors[2], 0.0f);  // fixed
  }
}

// m = p0 k(x) + p1 k'(x) + p2 e(x): k' is k but for one element one part
// in a million larger, so that p0 and p1 are the same parameter to single
// precision; e is a thousand million times smaller than k and unlike it.
float lt_k(int x) { return 1000.0f * (1.0f + 0.5f * std::sin(0.3f * static_cast<float>(x))); }
float lt_k_twin(int x) { return x == 5 ? lt_k(x) * (1.0f + 1e-6f) : lt_k(x); }
float lt_e(int x) { return 1e-6f * std::cos(0.9f * static_cast<float>(x)); }

float lt_pair(const float* p, int x) {
  return p[0] * lt_k(x) + p[1] * lt_k_twin(x) + p[2] * lt_e(x);
}
constexpr model_function lt_pair_function = lt_row_function<lt_pair>;

TEST(TiledFit, AParameterOfSmallColumnStaysDeterminedBehindADegeneratePair) {
  constexpr int nx = 40;
  std::vector<float> data(nx), model(nx);
  for (int x = 1; x <= nx; ++x) data[x - 1] = 1e-3f * std::sin(2.1f * static_cast<float>(x));
  std::vector<int> constraints = {0, 0, 0};
  std::vector<float> scales = {1.0f, 1.0f, 1.0f};
  ma_tiled_fit f = lt_line_fit(data, nx, 1, constraints, scales);
  f.function = lt_pair_function;
  const std::vector<float> at = {0.0f, 0.0f, 0.0f};
  std::vector<float> errors(3, -1.0f);
  float ss = 0.0f;
  std::int64_t ndata = 0;
  int status = lt_good();
  ma_fit_point(f, at.data(), model.data(), ss, ndata, errors.data(), status);
  ASSERT_EQ(status, st_good_value);
  // One of the pair is determined with the other held, the other not at
  // all; p2, in units that make its column tiny, is determined: its error
  // is that of the fit of k and e alone.
  double kk = 0, ke = 0, ee = 0, sum = 0;
  for (int x = 1; x <= nx; ++x) {
    kk += double(lt_k(x)) * lt_k(x);
    ke += double(lt_k(x)) * lt_e(x);
    ee += double(lt_e(x)) * lt_e(x);
    sum += double(data[x - 1]) * data[x - 1];
  }
  const double variance = sum / (nx - 3), det = kk * ee - ke * ke;
  EXPECT_NE(std::isinf(errors[0]), std::isinf(errors[1])) << errors[0] << " " << errors[1];
  const double pair = std::sqrt(ee / det * variance), small = std::sqrt(kk / det * variance);
  EXPECT_NEAR(std::min(errors[0], errors[1]), pair, 1e-3 * pair);
  EXPECT_NEAR(errors[2], small, 1e-3 * small);
}

// m = p0 k(x) + p1 k(x) + p2: the heights of two features of one place and
// shape. At different values of p0 and p1 their difference quotients
// differ by the rounding of single precision alone, which determines
// nothing.
float lt_shared(const float* p, int x) { return p[0] * lt_k(x) + p[1] * lt_k(x) + p[2]; }
constexpr model_function lt_shared_function = lt_row_function<lt_shared>;

TEST(TiledFit, TwoParametersOfOneColumnAreNotBothDeterminedWhateverTheirValues) {
  constexpr int nx = 40;
  std::vector<float> data(nx), model(nx);
  for (int x = 1; x <= nx; ++x)
    data[x - 1] = 9.9f * lt_k(x) + 2.0f + 0.5f * std::sin(2.1f * static_cast<float>(x));
  std::vector<int> constraints = {0, 0, 0};
  std::vector<float> scales = {2.0f, 2.0f, 0.2f};
  ma_tiled_fit f = lt_line_fit(data, nx, 1, constraints, scales);
  f.function = lt_shared_function;
  for (const std::vector<float>& at : {std::vector<float>{9.0f, 0.9f, 2.0f},
                                       std::vector<float>{4.95f, 4.95f, 2.0f}}) {
    SCOPED_TRACE(at[0]);
    std::vector<float> errors(3, -1.0f);
    float ss = 0.0f;
    std::int64_t ndata = 0;
    int status = lt_good();
    ma_fit_point(f, at.data(), model.data(), ss, ndata, errors.data(), status);
    ASSERT_EQ(status, st_good_value);
    EXPECT_NE(std::isinf(errors[0]), std::isinf(errors[1])) << errors[0] << " " << errors[1];
    EXPECT_TRUE(std::isfinite(errors[2])) << errors[2];
  }
}

// The line model, asking to stop at one call of a count kept through the
// first caller argument.
struct LtStop {
  int calls = 0;
  int stop_at = 0;
};

void lt_stopping_function(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                          const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                          void* argument1, void* argument2, void* argument3, void* argument4,
                          int npar, const float* p, int xmaxmod, int ymaxmod, bool in_data_pixels,
                          int& termination, float* model, int& status) {
  lt_line_function(mask_flag, xmaxdat, ymaxdat, data, mask, xstrelm, ystrelm, xendelm, yendelm,
                   argument1, argument2, argument3, argument4, npar, p, xmaxmod, ymaxmod,
                   in_data_pixels, termination, model, status);
  auto* stop = static_cast<LtStop*>(argument1);
  termination = ++stop->calls == stop->stop_at ? 1 : 0;
}

TEST(TiledFit, ErrorsAreUndefinedWhenTheModelFunctionAsksToStop) {
  struct Case {
    const char* name;
    int stop_at;
  };
  // Calls: the point, a column per varied parameter, the point again.
  const Case cases[] = {{"at the point", 1},
                        {"at the first column", 2},
                        {"at the second column", 3},
                        {"at the point again", 4}};
  constexpr int nx = 12;
  std::vector<float> data(nx), model(nx);
  for (int x = 1; x <= nx; ++x)
    data[x - 1] = 1.5f + 0.25f * (x - 0.5f) + 0.1f * std::sin(3.0f * static_cast<float>(x));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> constraints = {0, 0, 1};
    std::vector<float> scales = {0.1f, 0.01f, 0.1f};
    ma_tiled_fit f = lt_line_fit(data, nx, 1, constraints, scales);
    f.function = lt_stopping_function;
    LtStop stop;
    stop.stop_at = c.stop_at;
    f.arguments = {&stop, nullptr, nullptr, nullptr};
    const std::vector<float> at = {1.5f, 0.25f, 3.0f};
    std::vector<float> errors(3, -1.0f);
    float ss = 0.0f;
    std::int64_t ndata = 0;
    int status = lt_good();
    ma_fit_point(f, at.data(), model.data(), ss, ndata, errors.data(), status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_TRUE(std::isinf(errors[0])) << errors[0];
    EXPECT_TRUE(std::isinf(errors[1])) << errors[1];
    EXPECT_EQ(errors[2], 0.0f);
  }
}

TEST(TiledFit, WithoutAChangesFunctionTheWholeRegionIsTakenAsChanged) {
  constexpr int nx = 20, ny = 3;
  std::vector<float> data(nx * ny), model(nx * ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x)
      data[ma_index(nx, x, y)] = 2.0f - 0.1f * (x - 0.5f) + 0.05f * std::sin(1.7f * x + y);
  std::vector<int> constraints = {0, 0};
  std::vector<float> scales = {0.1f, 0.01f};
  struct Result {
    std::vector<float> values, errors = std::vector<float>(2, -1.0f);
    int fit_result = 99, evaluations = 0, status = 0;
    float ss = 0.0f;
  };
  auto fit = [&](model_changes_function changes) {
    Result r;
    ma_tiled_fit f = lt_line_fit(data, nx, ny, constraints, scales);
    f.changes = changes;
    r.values = {1.0f, 0.0f};
    r.status = lt_good();
    capture_stdout([&] {
      ma_modelfit_tiles(f, r.values.data(), model.data(), r.fit_result, r.evaluations, r.ss,
                        r.status);
    });
    std::int64_t ndata = 0;
    ma_fit_point(f, r.values.data(), model.data(), r.ss, ndata, r.errors.data(), r.status);
    return r;
  };
  const Result told = fit(lt_line_changes);
  const Result untold = fit(nullptr);
  ASSERT_EQ(untold.status, st_good_value);
  EXPECT_LE(untold.fit_result, 0);
  EXPECT_EQ(untold.values, told.values);
  EXPECT_EQ(untold.errors, told.errors);
  EXPECT_EQ(untold.evaluations, told.evaluations);
}

// The sums of squares of the progress lines, in order.
std::vector<double> lt_progress_sums(const std::string& out) {
  std::vector<double> sums;
  const std::string label = "INFO: Sum of squares = ";
  for (std::size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1))
    sums.push_back(std::strtod(out.c_str() + at + label.size(), nullptr));
  return sums;
}

TEST(TiledFit, AColumnThatOutgrowsItsBudgetIsCountedOnce) {
  // One iteration: the start, a column per parameter, one trial. With a
  // budget of 1 every column is found too large while it is formed whole
  // and is formed again band by band: it counts once all the same, and its
  // change of the sum of squares is that of the column held whole.
  struct Case {
    const char* name;
    std::int64_t column_values;
  };
  const Case cases[] = {{"columns held", 0}, {"columns that outgrow the budget", 1}};
  std::vector<std::vector<double>> sums;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LtProblem p;
    ma_tiled_fit f = p.tiled();
    f.column_values = c.column_values;
    f.max_fun_calls = 1;
    f.info_level = 2;
    std::vector<float> values = p.start;
    int result = 99, evaluations = 0, status = lt_good();
    float ss = 0.0f;
    const std::string out = capture_stdout(
        [&] { ma_modelfit_tiles(f, values.data(), p.model.data(), result, evaluations, ss, status); });
    ASSERT_EQ(status, st_good_value);
    EXPECT_EQ(result, ma_fit_too_many_calls) << out;
    EXPECT_EQ(evaluations, f.npar + 2) << out;
    sums.push_back(lt_progress_sums(out));
    // The start's line, a line per column, the trial's.
    ASSERT_EQ(sums.back().size(), static_cast<std::size_t>(f.npar + 2)) << out;
  }
  for (std::size_t k = 0; k < sums[0].size(); ++k)
    EXPECT_NEAR(sums[1][k], sums[0][k], 1e-5 * sums[0][k]) << "line " << k;
}

TEST(TiledFit, AStartWhoseModelIsNotFiniteFails) {
  // A model value that is not a number at the start leaves no direction to
  // improve in: the fit ends at once, unchanged, as one that cannot
  // improve, not as converged.
  LtProblem p;
  ma_tiled_fit f = p.tiled();
  p.start[1] = std::numeric_limits<float>::quiet_NaN();  // the first peak's height
  std::vector<float> values = p.start;
  int result = 99, evaluations = 0, status = lt_good();
  float ss = 0.0f;
  const std::vector<std::string> lines = capture_stdout_lines(
      [&] { ma_modelfit_tiles(f, values.data(), p.model.data(), result, evaluations, ss, status); });
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(result, ma_fit_no_improvement);
  EXPECT_EQ(evaluations, 1);
  for (std::size_t k = 0; k < values.size(); ++k)
    if (k != 1) {
      EXPECT_EQ(values[k], p.start[k]) << k;
    }
  EXPECT_TRUE(std::isnan(values[1]));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "WARNING: No further improvement in solution is possible");
}

}  // namespace
