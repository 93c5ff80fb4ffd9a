// The 2-D least-squares driver on synthetic images made here, with no
// interface and no setting: known parameters recovered, their standard
// errors against a Jacobian of the test's own, the derived integral, the
// budget of evaluations, the weighting by standard deviations, a model of
// fixed values, the geometry taken from the record, and the fits it
// refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fitting/fit_driver.h"
#include "fitting/fit_model.h"
#include "services/settings_store.h"
#include "tests/e2e/harness.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

constexpr int N = 40;

struct Data {
  std::vector<float> x, y, values, variances, model;
  std::unique_ptr<bool[]> mask;
  Data() : x(N), y(N), values(N * N), variances(N * N, 1.0f), model(N * N, -7.0f) {
    mask = std::make_unique<bool[]>(N * N);
    for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
  }
  // The current data over the whole of it.
  VsoDataSet set(bool with_variances) {
    VsoDataSet c;
    c.xmaxdat = c.xnumdat = c.xendelm = N;
    c.ymaxdat = c.ynumdat = c.yendelm = N;
    c.data = values.data();
    c.variances = with_variances ? variances.data() : nullptr;
    c.variances_exist = with_variances;
    c.mask = mask.get();
    c.x_axis = x.data();
    c.y_axis = y.data();
    c.x_pixel_size = c.y_pixel_size = 1e-4f;
    c.defined = true;
    return c;
  }
};

// Pixels of 100 microns, 0.315 m from the sample.
VsoGeometry fd_geometry() {
  VsoGeometry g;
  g.x_pixel_size = g.y_pixel_size = 1e-4f;
  g.distance = 0.315f;
  g.wavelength = 1.0e-10f;
  return g;
}

// Height 10 at (18.3, 21.6), widths 2 and 3, angle 0.3, on a level of 2.
Data gaussian_image() {
  Data d;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double dx = i + 0.5 - 18.3, dy = j + 0.5 - 21.6, a = 0.3;
      const double u = (dx * std::cos(a) + dy * std::sin(a)) / 2.0;
      const double v = (dy * std::cos(a) - dx * std::sin(a)) / 3.0;
      d.values[j * N + i] = static_cast<float>(2.0 + 10.0 * std::exp(-0.5 * (u * u + v * v)));
    }
  return d;
}

void add(VsoFitModel& m, int type, int feature, std::vector<float> values, std::vector<float> scales) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    const auto i = static_cast<std::size_t>(m.total_params++);
    m.values[i] = values[k];
    m.scales[i] = scales[k];
    m.descriptions[i] = static_cast<int>(k + 1) * 10000 + type * 100 + feature;
    m.names[i] = "P" + std::to_string(i + 1);
  }
}

// A background constant (Chebyshev orders 0, 0) and one Gaussian started
// off the truth.
VsoFitModel start_model() {
  VsoFitModel m;
  add(m, vso_type_chebyshev, 1, {4.0f}, {0.1f});
  add(m, vso_type_gaussian, 2, {17.5f, 22.5f, 8.0f, 2.5f, 2.5f, 0.2f},
      {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.01f});
  VsoFitShape& b = m.shape;
  b.number_features = 2;
  b.x_order = b.y_order = 0;
  b.x_min_poly = b.y_min_poly = 0.5f;
  b.x_max_poly = b.y_max_poly = N - 0.5f;
  return m;
}

struct Fit {
  int status = good_status();
  VsoFitOutcome outcome;
  std::string out;
};

Fit fit(Data& d, VsoFitModel& m, bool variances = true,
        const VsoGeometry& geometry = fd_geometry()) {
  Fit f;
  const VsoDataSet current = d.set(variances);
  f.out = capture_stdout(
      [&] { vso_lsqvenso(geometry, current, m, d.model.data(), f.outcome, f.status); });
  return f;
}

TEST(FitDriver, RecoversAKnownGaussianAndItsIntegral) {
  Data d = gaussian_image();
  VsoFitModel m = start_model();
  const Fit f = fit(d, m);
  ASSERT_EQ(f.status, st_good_value) << f.out;
  ASSERT_TRUE(f.outcome.made());
  EXPECT_NE(f.out.find("INFO: Number of function calls = "), std::string::npos);
  EXPECT_NE(f.out.find("INFO: Sum of squares = "), std::string::npos);
  // The background coefficient counts a quarter (two halved sums).
  EXPECT_NEAR(m.values[0] / 4.0f, 2.0f, 1e-3f);
  const float expected[] = {18.3f, 21.6f, 10.0f, 2.0f, 3.0f, 0.3f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(m.values[k + 1], expected[k], 2e-3f) << k;
  ASSERT_EQ(m.number_results, 1);
  EXPECT_NEAR(m.result_values[0], 2.0 * M_PI * 10.0 * 2.0 * 3.0, 0.1);
  // The model image of the fit is left over the region.
  EXPECT_NEAR(d.model[21 * N + 18], d.values[21 * N + 18], 1e-3f);
}

TEST(FitDriver, TheBudgetIsTheParametersTimesTheIterations) {
  struct Case {
    const char* name;
    float iterations;
    bool fitted;
    int most_calls;
    const char* warning;
  };
  // 7 parameters: 1.0 allows 7 evaluations (the engine stops at the end of
  // the iteration that passes them); 0.05 rounds to 0, refused with a
  // warning and the status good.
  const Case cases[] = {
      {"seven evaluations", 1.0f, true, 7 + 7 + 1,
       "WARNING: Too many calls to the calculating function"},
      {"a budget of nothing", 0.05f, false, 0,
       "WARNING: The iterations per parameter allow no evaluation: the fit is not made"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data d = gaussian_image();
    VsoFitModel m = start_model();
    m.iters_per_param = c.iterations;
    const Fit f = fit(d, m);
    EXPECT_EQ(f.status, st_good_value) << f.out;
    EXPECT_EQ(f.outcome.made(), c.fitted);
    EXPECT_LE(f.outcome.evaluations, c.most_calls);
    EXPECT_NE(f.out.find(c.warning), std::string::npos) << f.out;
    EXPECT_EQ(f.out.find("WARNING: Problem fitting the model to the data") != std::string::npos,
              c.fitted)
        << f.out;
  }
}

TEST(FitDriver, AModelOfFixedValuesIsEvaluatedNotFitted) {
  Data d = gaussian_image();
  VsoFitModel m = start_model();
  for (int i = 0; i < m.total_params; ++i) m.constraints[static_cast<std::size_t>(i)] = true;
  const VsoFitModel before = m;
  const Fit f = fit(d, m);
  EXPECT_EQ(f.status, st_good_value);
  EXPECT_TRUE(f.outcome.made());
  EXPECT_EQ(f.outcome.evaluations, 0);
  EXPECT_EQ(f.out.find("WARNING: Problem fitting"), std::string::npos) << f.out;
  EXPECT_EQ(m.values, before.values);
  EXPECT_EQ(m.number_results, 1);  // of the start values
  for (float e : f.outcome.errors) EXPECT_EQ(e, 0.0f);
  // The model image of the values: the level 1 (4 / 4) and the peak of
  // height 8 at (17.5, 22.5).
  EXPECT_NEAR(d.model[0], 1.0f, 1e-5f);
  EXPECT_NEAR(d.model[22 * N + 17], 9.0f, 1e-4f);
}

TEST(FitDriver, AZeroScaleOfAVariedParameterIsRefusedBeforeTheEngine) {
  Data d = gaussian_image();
  VsoFitModel m = start_model();
  m.scales[3] = 0.0f;
  const VsoFitModel before = m;
  const Fit f = fit(d, m);
  EXPECT_EQ(f.status, st_good_value);
  EXPECT_FALSE(f.outcome.made());
  EXPECT_EQ(f.outcome.evaluations, 0);
  EXPECT_NE(f.out.find("WARNING: Parameter 4 is varied with a scale factor of 0"),
            std::string::npos)
      << f.out;
  EXPECT_EQ(m.values, before.values);
  // Held fixed, the same parameter may keep its scale of 0.
  m.constraints[3] = true;
  EXPECT_TRUE(fit(d, m).outcome.made());
}

// The sum of squares the driver reports.
double reported_sum(const std::string& out) {
  const std::string key = "INFO: Sum of squares = ";
  const std::size_t at = out.rfind(key);
  return at == std::string::npos ? -1.0 : std::stod(out.substr(at + key.size()));
}

TEST(FitDriver, WeightsAreOneOverTheStandardDeviation) {
  // Noise-free data with a fixed offset: the residuals are known, 0.5.
  Data d = gaussian_image();
  for (float& v : d.values) v += 0.5f;
  for (float& v : d.variances) v = 4.0f;  // sigma 2
  d.variances[5] = 0.0f;                  // no part in the fit, no division by 0
  VsoFitModel m = start_model();
  for (int i = 0; i < m.total_params; ++i) m.constraints[static_cast<std::size_t>(i)] = true;
  m.constraints[1] = false;  // only the X centre varies; it stays
  m.values[0] = 8.0f;        // level 2
  m.values[1] = 18.3f;
  m.values[2] = 21.6f;
  m.values[3] = 10.0f;
  m.values[4] = 2.0f;
  m.values[5] = 3.0f;
  m.values[6] = 0.3f;
  m.apply_weights = true;
  const Fit weighted = fit(d, m);
  ASSERT_EQ(weighted.status, st_good_value) << weighted.out;
  // (N*N - 1) residuals of 0.5 / 2.
  EXPECT_NEAR(reported_sum(weighted.out), (N * N - 1) * 0.0625, 0.5) << weighted.out;
  // Without variance arrays the fit is made unweighted, and says so.
  const Fit plain = fit(d, m, false);
  EXPECT_NE(plain.out.find("WARNING: No variance arrays exist"), std::string::npos);
  EXPECT_NEAR(reported_sum(plain.out), N * N * 0.25, 2.0) << plain.out;
}

TEST(FitDriver, AFeatureAtItsFloorIsNamedAndTheFitIsNotMade) {
  // The level varied, the feature's part at its floor held: the feature
  // adds nothing; the model, the results and the model array stay as they
  // were, and the results text shows what was reached with no integral.
  struct Case {
    const char* name;
    int type;
    std::vector<float> values;
    std::size_t floor;  // the part held at its floor
    float at;
    const char* said;
  };
  const Case cases[] = {
      {"a Gaussian's height", vso_type_gaussian, {18.3f, 21.6f, 10.0f, 2.0f, 3.0f, 0.3f}, 2,
       -5.0f, "WARNING: GAU 1 has height <= 0: it is not in the fitted model"},
      {"a Gaussian's width at the floor itself", vso_type_gaussian,
       {18.3f, 21.6f, 10.0f, 2.0f, 3.0f, 0.3f}, 4, vso_least_gaussian,
       "WARNING: GAU 1 has width <= 0: it is not in the fitted model"},
      {"a polar Gaussian's radial width", vso_type_polar,
       {20.0f, 8.0f, 20.0f, 24.0f, 10.0f, 2.0f, 0.1f}, 5, 0.0f,
       "WARNING: PGa 1 has width <= 0: it is not in the fitted model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data d = gaussian_image();
    VsoFitModel m;
    add(m, vso_type_chebyshev, 1, {4.0f}, {0.1f});
    std::vector<float> values = c.values;
    values[c.floor] = c.at;
    add(m, c.type, 2, values, std::vector<float>(values.size(), 0.1f));
    for (std::size_t k = 1; k < static_cast<std::size_t>(m.total_params); ++k) m.constraints[k] = true;
    m.shape.number_features = 2;
    m.shape.x_min_poly = m.shape.y_min_poly = 0.5f;
    m.shape.x_max_poly = m.shape.y_max_poly = N - 0.5f;
    m.number_results = 1;
    m.result_values[0] = 123.0f;
    const VsoFitModel before = m;
    const Fit f = fit(d, m);
    ASSERT_EQ(f.status, st_good_value) << f.out;
    EXPECT_EQ(f.outcome.end, VsoFitEnd::vanished);
    EXPECT_FALSE(f.outcome.made());
    EXPECT_EQ(find_in_order(f.out, {"WARNING: Problem fitting the model to the data", c.said,
                                    "WARNING: A feature of the model vanished: the fit is not made"}),
              3u)
        << f.out;
    EXPECT_EQ(m.values, before.values);
    EXPECT_EQ(m.result_values[0], 123.0f);
    for (float v : d.model) ASSERT_EQ(v, -7.0f);
    ASSERT_FALSE(f.outcome.results.empty());
    EXPECT_EQ(f.outcome.results[0], "VALUES REACHED BY A FIT THAT FAILED: NOT IN THE MODEL");
    // The feature's integral (its result unnamed here), and the error of
    // the level, which was fitted.
    EXPECT_EQ(f.outcome.results.back(), std::string(12, ' ') + "undefined");
    EXPECT_EQ(f.outcome.results[5].find("undefined"), std::string::npos) << f.outcome.results[5];
  }
}

TEST(FitDriver, ChebyshevBackgroundAloneHasNoResults) {
  Data d;
  for (float& v : d.values) v = 3.25f;
  VsoFitModel m;
  add(m, vso_type_chebyshev, 1, {1.0f, 0.5f, 0.5f, 0.0f}, {0.1f, 0.1f, 0.1f, 0.1f});
  VsoFitShape& b = m.shape;
  b.number_features = 1;
  b.x_order = b.y_order = 1;
  b.x_min_poly = b.y_min_poly = 0.5f;
  b.x_max_poly = b.y_max_poly = N - 0.5f;
  const Fit f = fit(d, m);
  ASSERT_EQ(f.status, st_good_value) << f.out;
  EXPECT_EQ(m.number_results, 0);
  EXPECT_NEAR(m.values[0], 4.0f * 3.25f, 1e-3f);
  for (int k = 1; k < 4; ++k) EXPECT_NEAR(m.values[k], 0.0f, 1e-3f);
}

}  // namespace

namespace {

TEST(FitDriver, RowlineResultsAreNamedByOrderWithErrorsOfZero) {
  Data d;
  VsoFitModel m;
  // Orders -3..3 about (20, 8), the row-line centre at (20, 24).
  std::vector<float> p = {-3.0f, 3.0f, 20.0f, 8.0f, 20.0f, 24.0f, 0.0f, 0.002f, 0.0f, 1.0f,
                          0.8f, 0.05f};
  for (int n = -3; n <= 3; ++n) p.push_back(5.0f + n);
  add(m, vso_type_rowline, 1, p, std::vector<float>(p.size(), 0.1f));
  for (int k = 0; k < vso_max_results; ++k) m.result_errors[static_cast<std::size_t>(k)] = 9.0f;
  m.shape.number_features = 1;
  int status = good_status();
  vso_fit_results(fd_geometry(), 1, 1, N, N, d.x.data(), d.y.data(), m, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_EQ(m.number_results, 7);
  EXPECT_EQ(m.result_names[0], "ROW 1I -3 ");
  EXPECT_EQ(m.result_names[3], "ROW 1I  0 ");
  EXPECT_EQ(m.result_names[6], "ROW 1I  3 ");
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(m.result_errors[static_cast<std::size_t>(k)], 0.0f);
    // Intensity 5 + n of a peak well inside: about 2 pi h sr sa r.
    EXPECT_GT(m.result_values[static_cast<std::size_t>(k)], 0.0f);
  }
  EXPECT_LT(m.result_values[0], m.result_values[6]);
}

}  // namespace

namespace {

// A repeatable deviate in -0.5..0.5.
double fd_noise(int i, int j) {
  unsigned h = static_cast<unsigned>(i) * 73856093u ^ static_cast<unsigned>(j) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xffff) / 65536.0 - 0.5;
}

// The test's own model of a level and a rotated Gaussian, in double.
double fd_model(const std::vector<double>& p, double x, double y) {
  const double dx = x - p[1], dy = y - p[2], c = std::cos(p[6]), s = std::sin(p[6]);
  const double u = (dx * c + dy * s) / p[4], v = (dy * c - dx * s) / p[5];
  const double peak = std::max(std::fabs(u), std::fabs(v)) <= 4.0
                          ? p[3] * std::exp(-0.5 * (u * u + v * v))
                          : 0.0;
  return p[0] / 4.0 + peak;
}

TEST(FitDriver, StandardErrorsAgreeWithAJacobianOfTheTestsOwn) {
  // Noise of amplitude 0.3 on the peak: the errors are
  // sqrt(diag((J^T J)^-1) SS / (n - p)), J by central differences of the
  // test's own model at the fitted values, in double.
  Data d = gaussian_image();
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) d.values[j * N + i] += static_cast<float>(0.6 * fd_noise(i, j));
  VsoFitModel m = start_model();
  const Fit f = fit(d, m);
  ASSERT_EQ(f.status, st_good_value) << f.out;
  ASSERT_TRUE(f.outcome.made());
  const int p = 7;
  std::vector<double> at(m.values.begin(), m.values.begin() + p);
  std::vector<double> jtj(p * p, 0.0);
  double ss = 0.0;
  for (int j = 0; j < N; ++j)
    for (int i = 0; i < N; ++i) {
      const double x = i + 0.5, y = j + 0.5;
      const double r = fd_model(at, x, y) - d.values[j * N + i];
      ss += r * r;
      double g[7];
      for (int k = 0; k < p; ++k) {
        std::vector<double> up = at, down = at;
        const double h = 1e-5 * (std::fabs(at[k]) + 1.0);
        up[k] += h;
        down[k] -= h;
        g[k] = (fd_model(up, x, y) - fd_model(down, x, y)) / (2.0 * h);
      }
      for (int a = 0; a < p; ++a)
        for (int b = 0; b < p; ++b) jtj[a * p + b] += g[a] * g[b];
    }
  // The inverse by Gauss-Jordan elimination.
  std::vector<double> inv(p * p, 0.0);
  for (int k = 0; k < p; ++k) inv[k * p + k] = 1.0;
  for (int c = 0; c < p; ++c) {
    const double pivot = jtj[c * p + c];
    for (int k = 0; k < p; ++k) {
      jtj[c * p + k] /= pivot;
      inv[c * p + k] /= pivot;
    }
    for (int r = 0; r < p; ++r) {
      if (r == c) continue;
      const double factor = jtj[r * p + c];
      for (int k = 0; k < p; ++k) {
        jtj[r * p + k] -= factor * jtj[c * p + k];
        inv[r * p + k] -= factor * inv[c * p + k];
      }
    }
  }
  EXPECT_NEAR(f.outcome.sum_squares, ss, 1e-3 * ss);
  for (int k = 0; k < p; ++k) {
    const double want = std::sqrt(inv[k * p + k] * ss / (N * N - p));
    EXPECT_NEAR(f.outcome.errors[k], want, 0.02 * want) << "parameter " << k + 1;
  }
}

TEST(FitDriver, TheRowlineTakesTheDistanceOfTheRecordNotOfTheKeys) {
  // A key of another distance is no part of the fit: the model image is
  // the row-line of the record's geometry.
  io_database = IoDatabase{};
  int result = 0, status = good_status();
  io_set_rkeyvalue("SAMPLE_DISTANCE", 0.05f, result, status);
  Data d;
  VsoFitModel m;
  std::vector<float> p = {1.0f, 1.0f, 20.0f, 6.0f, 20.0f, 26.0f, 0.2f, 0.002f, 0.0f, 0.5f,
                          0.8f, 0.05f, 12.0f};
  add(m, vso_type_rowline, 1, p, std::vector<float>(p.size(), 0.1f));
  m.shape.number_features = 1;
  for (int i = 0; i < m.total_params; ++i) m.constraints[static_cast<std::size_t>(i)] = true;
  const Fit f = fit(d, m);
  ASSERT_EQ(f.status, st_good_value) << f.out;
  ASSERT_TRUE(f.outcome.made());
  std::vector<float> want(N * N, 0.0f), intensities(201, 0.0f);
  intensities[101] = 12.0f;
  int s = good_status();
  vso_rowline(fd_geometry(), N, N, 1, 1, N, N, 1, 100, 1, 1, 20.0f, 6.0f, 20.0f, 26.0f, 0.2f,
              0.002f, 0.0f, 0.5f, 0.8f, 0.05f, intensities.data(), d.x.data(), d.y.data(),
              want.data(), s);
  ASSERT_EQ(s, st_good_value);
  double total = 0.0;
  for (int k = 0; k < N * N; ++k) {
    ASSERT_NEAR(d.model[k], want[k], 1e-5f) << k;
    total += want[k];
  }
  EXPECT_GT(total, 1.0);
  io_database = IoDatabase{};
}

}  // namespace

namespace {

// The model as it stood before a fit that must change nothing, with a
// result of an earlier fit, and the memory as it was.
struct FdUnchanged {
  VsoFitModel model;
  std::vector<float> memory;
};

VsoFitModel fd_with_earlier_result(VsoFitModel m) {
  m.number_results = 1;
  m.result_values[0] = 123.0f;
  m.result_names[0] = "EARLIER";
  return m;
}

void fd_expect_unchanged(const FdUnchanged& before, const VsoFitModel& m, const Data& d,
                         const Fit& f) {
  EXPECT_FALSE(f.outcome.made()) << f.out;
  EXPECT_EQ(m.values, before.model.values);
  EXPECT_EQ(m.number_results, before.model.number_results);
  EXPECT_EQ(m.result_values, before.model.result_values);
  EXPECT_EQ(m.result_names, before.model.result_names);
  EXPECT_EQ(d.model, before.memory);
}

TEST(FitDriver, TooFewDataForTheVariedParametersIsNoFit) {
  struct Case {
    const char* name;
    int unmasked;  // pixels left unmasked, from the first
  };
  // Seven varied parameters: the engine evaluates nothing.
  const Case cases[] = {{"every pixel masked", 0}, {"fewer pixels than parameters", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data d = gaussian_image();
    for (int k = c.unmasked; k < N * N; ++k) d.mask[k] = true;
    VsoFitModel m = fd_with_earlier_result(start_model());
    const FdUnchanged before{m, d.model};
    const Fit f = fit(d, m);
    EXPECT_EQ(f.status, st_good_value) << f.out;
    EXPECT_EQ(f.outcome.evaluations, 0);
    EXPECT_NE(f.out.find("WARNING: Fewer data elements than varied parameters: the fit is not made"),
              std::string::npos)
        << f.out;
    EXPECT_EQ(f.out.find("INFO: Sum of squares"), std::string::npos) << f.out;
    fd_expect_unchanged(before, m, d, f);
  }
  // Every parameter fixed: nothing is fitted, so the data needed are none;
  // the values are evaluated and give their results.
  Data d = gaussian_image();
  for (int k = 0; k < N * N; ++k) d.mask[k] = true;
  VsoFitModel m = start_model();
  for (int i = 0; i < m.total_params; ++i) m.constraints[static_cast<std::size_t>(i)] = true;
  const Fit f = fit(d, m);
  EXPECT_EQ(f.status, st_good_value) << f.out;
  EXPECT_TRUE(f.outcome.made()) << f.out;
  EXPECT_EQ(m.number_results, 1);
}

TEST(FitDriver, AFailedFitLeavesTheModelItsResultsAndTheMemory) {
  struct Case {
    const char* name;
    void (*spoil)(VsoFitModel& m);
    bool status_good;
  };
  const Case cases[] = {
      // The background's domain empty: the model function fails at once.
      {"the model function sets the status bad",
       [](VsoFitModel& m) { m.shape.x_max_poly = m.shape.x_min_poly; }, false},
      // A peak of height 1e20 centred on a pixel, only its first width
      // varied: the residual of that pixel is finite, its square is not,
      // whatever the width, which moves all the same.
      {"the sum of squares of the last values is not finite",
       [](VsoFitModel& m) {
         for (int i = 0; i < m.total_params; ++i) m.constraints[static_cast<std::size_t>(i)] = i != 4;
         m.values[3] = 1e20f;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data d = gaussian_image();
    VsoFitModel m = fd_with_earlier_result(start_model());
    c.spoil(m);
    const FdUnchanged before{m, d.model};
    Fit f = fit(d, m);
    EXPECT_EQ(f.status == st_good_value, c.status_good) << f.out;
    EXPECT_GT(f.outcome.evaluations, 0) << f.out;
    fd_expect_unchanged(before, m, d, f);
  }
}

TEST(FitDriver, AStartModelThatIsNotFiniteFailsAtOnce) {
  // An infinite height makes the start model infinite on the peak and not
  // a number where the peak is cut off: the engine stops after the one
  // evaluation and says so.
  Data d = gaussian_image();
  VsoFitModel m = fd_with_earlier_result(start_model());
  m.values[3] = std::numeric_limits<float>::infinity();
  const FdUnchanged before{m, d.model};
  const Fit f = fit(d, m);
  EXPECT_EQ(f.status, st_good_value) << f.out;
  EXPECT_EQ(f.outcome.evaluations, 1) << f.out;
  EXPECT_NE(f.out.find("WARNING: No further improvement in solution is possible"),
            std::string::npos)
      << f.out;
  EXPECT_NE(f.out.find("WARNING: Problem fitting the model to the data"), std::string::npos)
      << f.out;
  fd_expect_unchanged(before, m, d, f);
}

}  // namespace
