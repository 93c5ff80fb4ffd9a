// The row fits of the multiple 1-D fit on synthetic rows made here: known
// peaks recovered row by row, the vectors they fill (names, X-axis units,
// samples), evolution over a drifting peak, the fits refused before any
// row is touched, the weighting and the threaded road.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fitting/koft_model.h"
#include "fitting/koft_row_fit.h"
#include "services/row_blocks.h"
#include "tests/support/capture.h"
#include "tests/support/status_helpers.h"

namespace {

constexpr int kr_nx = 120;
constexpr int kr_ny = 12;

// Program arrays of a small run and its vectors store.
struct KoftArrays {
  std::vector<float> data, variances, x, y, mdata, mx, my;
  std::unique_ptr<bool[]> mask;
  VsoDataSet current, memory;
  int max_values = 500, max_vectors = 50, num_vectors = 0;
  std::array<int, 50> first{}, last{};
  std::array<std::string, 50> names{};
  std::vector<float> values;
  VsoKoftVectors vectors;
  VsoKoftResults results;
  std::string graphics_type = "image";

  // Arrays of kr_ny rows, or of `rows` when there are more.
  KoftArrays(int rows = kr_ny, float x0 = 0.5f, float step = 1.0f)
      : data(kr_nx * std::max(rows, kr_ny), 0.0f), variances(data.size(), 1.0f), x(kr_nx),
        y(std::max(rows, kr_ny)), mdata(data.size(), -9.0f), mx(kr_nx), my(y.size()),
        values(500 * 50, -1.0f) {
    const int ny = static_cast<int>(y.size());
    mask = std::make_unique<bool[]>(data.size());
    for (int i = 0; i < kr_nx; ++i) x[i] = x0 + step * static_cast<float>(i);
    for (int j = 0; j < ny; ++j) y[j] = static_cast<float>(j) + 0.5f;
    for (VsoDataSet* s : {&current, &memory}) {
      s->xmaxdat = kr_nx;
      s->ymaxdat = ny;
      s->mask = mask.get();
    }
    current.data = data.data();
    current.x_axis = x.data();
    current.y_axis = y.data();
    current.xnumdat = kr_nx;
    current.ynumdat = rows;
    current.xendelm = kr_nx;
    current.yendelm = rows;
    current.defined = true;
    memory.data = mdata.data();
    memory.x_axis = mx.data();
    memory.y_axis = my.data();
    first.fill(501);
    last.fill(0);
    vectors = {max_values, max_vectors, &num_vectors, first, last, values.data(), names};
  }
  float& at(int x1, int y1) { return data[(y1 - 1) * kr_nx + (x1 - 1)]; }
  float vector(int k, int row) const { return values[(k - 1) * 500 + (row - 1)]; }
};

// Row r holds height h(r) at centre c(r) with standard deviation w(r), on
// a level of 2.
struct KoftTruth {
  double centre, height, sigma;
};
void koft_fill(KoftArrays& a, int rows, KoftTruth (*truth)(int)) {
  for (int r = 1; r <= rows; ++r) {
    const KoftTruth t = truth(r);
    for (int i = 1; i <= kr_nx; ++i) {
      const double d = (i - 0.5 - t.centre) / t.sigma;
      a.at(i, r) = static_cast<float>(2.0 + t.height * std::exp(-0.5 * d * d));
    }
  }
}

// One feature on a constant background (order 0), started from `v` with the
// scale factors `s` and the level `level`, initialised on `row`.
VsoKoftModel koft_one_feature_model(int type, const float* v, const float* s, float level,
                                    int row) {
  VsoKoftModel m;
  EXPECT_TRUE(vso_koft_append_feature(m, type, v, s));
  const float c[1] = {level}, cs[1] = {0.1f};
  EXPECT_TRUE(vso_koft_append_polynomial(m, 0, c, cs));
  m.defined = true;
  m.initialisation_row = row;
  VsoKoftBlock& b = m.block;
  b.num_features = m.num_features;
  b.polynomial_order = 0;
  b.polynomial_xmin = 0.0f;
  b.polynomial_xmax = 1.0f;
  return m;
}

// A constant background (order 0) and one Gaussian started off the truth.
VsoKoftModel koft_start_model(float centre, float height, float sigma) {
  const float v[3] = {centre, height, sigma}, s[3] = {1.0f, std::sqrt(height), 0.5f};
  return koft_one_feature_model(vso_koft_gaussian, v, s, 3.0f, 2);
}

KoftTruth three_rows(int r) { return {40.0 + 5.0 * r, 20.0 + 10.0 * r, 2.5 + 0.5 * r}; }

void koft_optimise(KoftArrays& a, VsoKoftModel& m, const VsoKoftSettings& settings, int& status) {
  vso_koftoptimise(false, m, settings, a.current, a.memory, a.vectors, a.results, a.graphics_type,
                   status);
}

TEST(KoftRowFit, ThreeRowsGiveTheirOwnPeaksAndVectors) {
  KoftArrays a(3, 10.0f, 0.5f);  // X = 10.0, 10.5, ...
  koft_fill(a, 3, three_rows);
  VsoKoftModel m = koft_start_model(46.0f, 25.0f, 2.8f);
  int status = good_status();
  const auto lines = capture_stdout_lines([&] { koft_optimise(a, m, {}, status); });
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(a.num_vectors, 6);  // 4 parameters, the integral and the row flag
  const std::string names[6] = {"GAU 1 POS", "GAU 1 MAX", "GAU 1  SD",
                                "POL    0",  "GAU 1 INT", "ROW FAILED"};
  for (int k = 1; k <= 6; ++k) {
    const std::string& want = names[k - 1];
    EXPECT_EQ(a.names[k - 1].substr(0, want.size()), want);
    EXPECT_EQ(a.names[k - 1].find_first_not_of(' ', want.size()), std::string::npos);
    EXPECT_EQ(a.names[k - 1].size(), 80u);
    EXPECT_EQ(a.first[k - 1], 1);
    EXPECT_EQ(a.last[k - 1], 3);
  }
  for (int r = 1; r <= 3; ++r) {
    const KoftTruth t = three_rows(r);
    // Centre in X-axis units, width times the step; the stored constant is
    // the level itself (c0 halved).
    EXPECT_NEAR(a.vector(1, r), 10.0 + 0.5 * (t.centre - 0.5), 1e-3) << r;
    EXPECT_NEAR(a.vector(2, r), t.height, 1e-2) << r;
    EXPECT_NEAR(a.vector(3, r), 0.5 * t.sigma, 1e-3) << r;
    EXPECT_NEAR(a.vector(4, r), 2.0, 1e-3) << r;
    EXPECT_NEAR(a.vector(5, r), t.height * 0.5 * t.sigma * 2.50663, 1e-2 * t.height) << r;
    EXPECT_EQ(a.vector(6, r), 0.0f) << r;
  }
  // The memory holds the model rows with the data's frame.
  EXPECT_TRUE(a.memory.defined);
  EXPECT_EQ(a.memory.yendelm, 3);
  EXPECT_NEAR(a.mdata[2 * kr_nx + 59], a.at(60, 3), 1e-3);
  EXPECT_EQ(a.mdata[3 * kr_nx], -9.0f);  // row 4 was not in the region
  EXPECT_EQ(a.mx[5], a.x[5]);
  // The last row fitted is row 1 (the downward pass), shown in the lines.
  ASSERT_EQ(a.results.lines.size(), 3u + 4u + 1u);
  EXPECT_EQ(a.results.lines[0], "FITTED PARAMETERS");
  EXPECT_EQ(a.results.lines[3].substr(0, 10), "GAU 1 POS ");
  int info_lines = 0;
  for (const std::string& l : lines)
    if (l.rfind("INFO: Number of function calls = ", 0) == 0) ++info_lines;
  EXPECT_EQ(info_lines, 3);
  EXPECT_TRUE(a.results.defined);
}

KoftTruth drifting(int r) { return {20.0 + 2.5 * r, 30.0, 2.0}; }

TEST(KoftRowFit, EvolutionFollowsADriftingPeak) {
  for (const bool evolve : {true, false}) {
    KoftArrays a(kr_ny);
    koft_fill(a, kr_ny, drifting);
    VsoKoftModel m = koft_start_model(25.5f, 25.0f, 2.2f);  // row 2 is at 25
    VsoKoftSettings settings;
    settings.evolution = evolve;
    int status = good_status();
    capture_stdout([&] { koft_optimise(a, m, settings, status); });
    ASSERT_EQ(status, st_good_value);
    // Rows next to the initialisation row are found either way.
    EXPECT_NEAR(a.vector(1, 1), drifting(1).centre, 1e-2) << evolve;
    EXPECT_NEAR(a.vector(1, 3), drifting(3).centre, 1e-2) << evolve;
    const double far = a.vector(1, kr_ny);
    if (evolve) {
      EXPECT_NEAR(far, drifting(kr_ny).centre, 1e-2);
      // The initialisation row's fit became the start set.
      EXPECT_NEAR(m.initial[0], drifting(2).centre, 1e-2);
    } else {
      EXPECT_GT(std::fabs(far - drifting(kr_ny).centre), 5.0);
      EXPECT_EQ(m.initial[0], 25.5f);
    }
  }
}

TEST(KoftRowFit, RefusedFitsTouchNothing) {
  struct Case {
    const char* name;
    int max_values, max_vectors;
    bool zero_scale;
    const char* warning;
  };
  const Case cases[] = {
      {"rows beyond the vectors' samples", 2, 50, false, "More rows than the vectors can hold"},
      {"more parameters than vectors", 500, 4, false, "More parameters and results than vectors"},
      {"a free parameter of scale 0", 500, 50, true, "has a scale of 0"},
  };
  for (const Case& c : cases) {
    KoftArrays a(3);
    koft_fill(a, 3, three_rows);
    a.vectors.max_values = c.max_values;
    a.vectors.max_vectors = c.max_vectors;
    VsoKoftModel m = koft_start_model(46.0f, 25.0f, 2.8f);
    if (c.zero_scale) m.scales[1] = 0.0f;
    int status = good_status();
    const std::string out = capture_stdout([&] { koft_optimise(a, m, {}, status); });
    EXPECT_EQ(status, st_good_value) << c.name;
    EXPECT_NE(out.find(c.warning), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(out.find("INFO: Number of function calls"), std::string::npos) << c.name;
    EXPECT_EQ(a.num_vectors, 0) << c.name;
    for (float v : a.values) ASSERT_EQ(v, -1.0f) << c.name;
    for (float v : a.mdata) ASSERT_EQ(v, -9.0f) << c.name;
    EXPECT_FALSE(a.memory.defined) << c.name;
  }
  // A fixed parameter of scale 0 is no obstacle.
  KoftArrays a(3);
  koft_fill(a, 3, three_rows);
  VsoKoftModel m = koft_start_model(46.0f, 25.0f, 2.8f);
  m.scales[2] = 0.0f;
  m.constraints[2] = true;
  int status = good_status();
  capture_stdout([&] { koft_optimise(a, m, {}, status); });
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(a.num_vectors, 6);
  EXPECT_FLOAT_EQ(a.vector(3, 1), 2.8f);  // held at its start (step 1)
}

TEST(KoftRowFit, BadRegionsGiveTheirStatus) {
  struct Case {
    const char* name;
    int xstrelm, xendelm, ystrelm, yendelm, code;
  };
  const Case cases[] = {
      {"reversed X", 50, 40, 1, 3, st_mod_vso + 5},
      {"X beyond the array", 1, kr_nx + 1, 1, 3, st_mod_vso + 5},
      {"Y beyond the array", 1, kr_nx, 1, kr_ny + 1, st_mod_vso + 6},
  };
  for (const Case& c : cases) {
    KoftArrays a(3);
    a.current.xstrelm = c.xstrelm;
    a.current.xendelm = c.xendelm;
    a.current.ystrelm = c.ystrelm;
    a.current.yendelm = c.yendelm;
    VsoKoftModel m = koft_start_model(46.0f, 25.0f, 2.8f);
    int status = good_status();
    koft_optimise(a, m, {}, status);
    EXPECT_EQ(status, c.code) << c.name;
    EXPECT_EQ(a.num_vectors, 0) << c.name;
  }
}

TEST(KoftRowFit, WeightsAreOneOverSigmaAndZeroVariancesTakeNoPart) {
  KoftArrays a(3);
  koft_fill(a, 3, three_rows);
  a.current.variances = a.variances.data();
  a.current.variances_exist = true;
  // A wild point with zero variance, and large variances elsewhere.
  a.at(30, 1) = 500.0f;
  a.variances[29] = 0.0f;
  for (int i = 1; i <= kr_nx; ++i) a.variances[kr_nx + i - 1] = 4.0f;
  VsoKoftModel m = koft_start_model(46.0f, 25.0f, 2.8f);
  VsoKoftSettings settings;
  settings.weighted = true;
  settings.evolution = false;
  int status = good_status();
  std::string out = capture_stdout([&] { koft_optimise(a, m, settings, status); });
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(a.vector(1, 1), three_rows(1).centre, 1e-2);
  EXPECT_NEAR(a.vector(4, 1), 2.0, 1e-2);  // the wild point did not pull the level
  // Row 2 with sigma 2 everywhere: the sum of squares is a quarter of the
  // unweighted one; a perfect fit gives close to 0 either way, so check the
  // fit is sound and finite.
  EXPECT_TRUE(std::isfinite(a.vector(2, 2)));
  EXPECT_EQ(out.find("nan"), std::string::npos);
}

TEST(KoftRowFit, UniformVariancesScaleTheSumOfSquaresByOneOverTheVariance) {
  // Weights are 1/sigma: a variance of 4 everywhere divides each residual
  // by 2 and the sum of squares by 4 (not 16), at the same fitted values.
  KoftArrays a(1);
  koft_fill(a, 1, three_rows);
  for (int i = 1; i <= kr_nx; ++i) a.at(i, 1) += (i % 3 == 0 ? 0.3f : (i % 3 == 1 ? -0.2f : -0.1f));
  std::vector<float> variances(kr_nx, 4.0f), sigma(kr_nx);
  VsoKoftModel m = koft_start_model(46.0f, 25.0f, 2.8f);
  const std::vector<int> fixed(m.num_params, 0);
  VsoKoftFitOutcome plain, weighted;
  std::array<float, vso_koft_max_parameters> p1 = m.initial, p2 = m.initial;
  std::vector<float> row(kr_nx);
  int status = good_status();
  vso_koft_fit_row(m, m.block, fixed.data(), 0, false, 11.5f, kr_nx, a.x.data(),
                   a.data.data(), nullptr, a.mask.get(), 1, kr_nx, p1.data(), row.data(),
                   sigma.data(), plain, status);
  vso_koft_fit_row(m, m.block, fixed.data(), 0, true, 11.5f, kr_nx, a.x.data(),
                   a.data.data(), variances.data(), a.mask.get(), 1, kr_nx, p2.data(), row.data(),
                   sigma.data(), weighted, status);
  ASSERT_EQ(status, st_good_value);
  ASSERT_LT(plain.fit_result, 1);
  ASSERT_LT(weighted.fit_result, 1);
  EXPECT_NEAR(weighted.sum_squares, plain.sum_squares / 4.0f, 0.01f * plain.sum_squares);
  for (int j = 0; j < m.num_params; ++j) EXPECT_NEAR(p1[j], p2[j], 1e-3f) << j;
}

TEST(KoftRowFit, ThreadCountDoesNotChangeTheResults) {
  KoftArrays a(kr_ny);
  koft_fill(a, kr_ny, drifting);
  VsoKoftModel m = koft_start_model(25.5f, 25.0f, 2.2f);
  std::vector<float> serial, parallel;
  std::vector<VsoKoftFitOutcome> o1, o2;
  std::vector<float> model1, model2;
  int status = good_status();
  set_row_block_threads(1);
  vso_koft_fit_rows(m, m.block, 0, false, 11.5f, a.current, a.mdata.data(), 1, kr_nx,
                    1, kr_ny, serial, o1, status);
  model1 = a.mdata;
  set_row_block_threads(4);
  vso_koft_fit_rows(m, m.block, 0, false, 11.5f, a.current, a.mdata.data(), 1, kr_nx,
                    1, kr_ny, parallel, o2, status);
  model2 = a.mdata;
  set_row_block_threads(0);
  ASSERT_EQ(status, st_good_value);
  EXPECT_EQ(serial, parallel);
  EXPECT_EQ(model1, model2);
  for (std::size_t k = 0; k < o1.size(); ++k) {
    EXPECT_EQ(o1[k].num_calls, o2[k].num_calls);
    EXPECT_EQ(o1[k].sum_squares, o2[k].sum_squares);
  }
}

TEST(KoftRowFit, RowsFittedOneByOneOrAtOnceAgree) {
  // Without evolution the rows are fitted at once; with progress output
  // (info level 1) one at a time. Both give the same vectors and model.
  std::vector<float> values[2], model[2];
  for (int level = 0; level <= 1; ++level) {
    KoftArrays a(kr_ny);
    koft_fill(a, kr_ny, drifting);
    VsoKoftModel m = koft_start_model(25.5f, 25.0f, 2.2f);
    VsoKoftSettings settings;
    settings.evolution = false;
    settings.info_level = level;
    settings.display_frequency = 0;  // taken as every row, never a division by 0
    int status = good_status();
    capture_stdout([&] { koft_optimise(a, m, settings, status); });
    ASSERT_EQ(status, st_good_value);
    values[level] = a.values;
    model[level] = a.mdata;
  }
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(model[0], model[1]);
}

TEST(KoftRowFit, RowTitles) {
  struct Case {
    const char* title;
    int row;
    std::string expected;
  };
  const Case cases[] = {
      {"scans   ", 7, "scans: Row 7             "},
      {"", 12, ": Row 12            "},
  };
  for (const Case& c : cases) EXPECT_EQ(vso_koft_row_title(c.title, c.row), c.expected) << c.title;
  EXPECT_EQ(vso_koft_row_title(std::string(200, 'a'), 1).size(), 132u);
}

TEST(KoftRowFit, DerivedResultsOfEachPeakType) {
  VsoKoftModel m;
  const float g[3] = {1, 4, 2}, l[3] = {1, 4, 2}, v[4] = {1, 4, 2, 1.5f}, s[4] = {1, 1, 1, 1};
  vso_koft_append_feature(m, vso_koft_gaussian, g, s);
  vso_koft_append_feature(m, vso_koft_lorentzian, l, s);
  vso_koft_append_feature(m, vso_koft_voigtian, v, s);
  vso_koft_append_feature(m, vso_koft_exp_decay, g, s);
  const float out[13] = {1, 4, 2, 1, 4, 2, 1, 4, 0, 1.5f, 1, 4, 2};
  float results[10] = {};
  ASSERT_EQ(vso_koft_derived(m, out, results), 4);
  EXPECT_NEAR(results[0], 4 * 2 * 2.50663, 1e-4);
  EXPECT_NEAR(results[1], 4 * 2 * 3.1415925, 1e-4);
  // A Voigtian of zero standard deviation integrates as its Lorentzian.
  EXPECT_NEAR(results[2], 4 * 1.5 * 3.1415925, 1e-4);
  EXPECT_NEAR(results[3], 3.0, 1e-3);  // FWHM 2 x 1.5
}

}  // namespace

namespace {

// The engine's message of a row that stopped short, or any other of its
// warnings: not the row's own, nor the list of the rows not fitted.
bool kr_engine_warning(const std::string& line) {
  return line.rfind("WARNING: ", 0) == 0 &&
         line.find("Problem fitting the model to the data of row") == std::string::npos &&
         line.rfind("WARNING: Rows not fitted ", 0) != 0;
}

TEST(KoftRowFit, TheEnginesMessagesComeWithTheirRowWhateverTheThreads) {
  // No evolution and a budget of 8 evaluations: the rows far from the
  // start peak stop short, each with the engine's message. Fitted at once
  // on 1 and on 4 threads, the terminal shows the same lines, each message
  // just before the warning of its own row.
  std::vector<std::string> lines[2];
  const int threads[2] = {1, 4};
  for (int t = 0; t < 2; ++t) {
    KoftArrays a(kr_ny);
    koft_fill(a, kr_ny, drifting);
    VsoKoftModel m = koft_start_model(25.5f, 25.0f, 2.2f);
    VsoKoftSettings settings;
    settings.evolution = false;
    settings.iters_per_param = 2.0f;
    int status = good_status();
    set_row_block_threads(threads[t]);
    lines[t] = capture_stdout_lines([&] { koft_optimise(a, m, settings, status); });
    set_row_block_threads(0);
    ASSERT_EQ(status, st_good_value);
  }
  EXPECT_EQ(lines[0], lines[1]);
  int failed = 0;
  for (std::size_t i = 0; i < lines[1].size(); ++i) {
    const std::string& line = lines[1][i];
    if (line.rfind("WARNING: Problem fitting the model to the data of row ", 0) == 0) {
      ++failed;
      ASSERT_GT(i, 0u);
      EXPECT_TRUE(kr_engine_warning(lines[1][i - 1])) << line << " after " << lines[1][i - 1];
    } else if (kr_engine_warning(line)) {
      ASSERT_LT(i + 1, lines[1].size());
      EXPECT_EQ(lines[1][i + 1].rfind("WARNING: Problem fitting the model to the data of row ", 0),
                0u)
          << line;
    }
  }
  EXPECT_GE(failed, 2);
}

TEST(KoftRowFit, ARowWhoseStartModelIsNotFiniteFails) {
  // An infinite start height: the model is infinite at the peak and not a
  // number where the Gaussian underflows. Every row fails, none gives
  // results.
  for (const bool evolve : {false, true}) {
    SCOPED_TRACE(evolve ? "one row at a time" : "rows at once");
    KoftArrays a(3);
    koft_fill(a, 3, three_rows);
    VsoKoftModel m = koft_start_model(46.0f, std::numeric_limits<float>::infinity(), 2.8f);
    m.scales[1] = 1.0f;
    VsoKoftSettings settings;
    settings.evolution = evolve;
    int status = good_status();
    const std::string out = capture_stdout([&] { koft_optimise(a, m, settings, status); });
    ASSERT_EQ(status, st_good_value);
    for (int r = 1; r <= 3; ++r)
      EXPECT_NE(out.find("WARNING: Problem fitting the model to the data of row " +
                         std::to_string(r)),
                std::string::npos)
          << out;
    EXPECT_FALSE(a.results.defined) << out;
  }
}

}  // namespace

namespace {

// Rows of a peak on a level of 30 with counting scatter (the test's own
// generator), and rows 4 to 10 of the level alone.
bool kr_gap(int row) { return row >= 4 && row <= 10; }

void koft_noisy_rows(KoftArrays& a) {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  };
  for (int r = 1; r <= kr_ny; ++r)
    for (int i = 1; i <= kr_nx; ++i) {
      const double d = (i - 0.5 - (60.0 + 0.2 * r)) / 3.0;
      const double mean = 30.0 + (kr_gap(r) ? 0.0 : 150.0 * std::exp(-0.5 * d * d));
      const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
      a.at(i, r) = static_cast<float>(mean + std::sqrt(mean) * g);
    }
}

TEST(KoftRowFit, RowsWithoutTheirPeakFailAndTheRowsAfterThemStartFromTheLastGoodRow) {
  // At the default budget, and at one where a fit of the noise converges
  // to a blob of it.
  struct Case {
    float budget;
    bool evolution;
  };
  const Case cases[] = {{11.5f, true}, {11.5f, false}, {40.0f, true}, {40.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.budget) + (c.evolution ? " evolution" : " from the start"));
    KoftArrays a;
    koft_noisy_rows(a);
    VsoKoftModel m = koft_start_model(58.0f, 120.0f, 3.5f);
    m.initial[3] = 40.0f;  // the level, started off it
    VsoKoftSettings settings;
    settings.iters_per_param = c.budget;
    settings.evolution = c.evolution;
    int status = good_status();
    const std::string out = capture_stdout([&] { koft_optimise(a, m, settings, status); });
    ASSERT_EQ(status, st_good_value) << out;
    const int flag = m.num_params + m.num_results + 1;
    for (int r = 1; r <= kr_ny; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const std::string warning =
          "WARNING: Problem fitting the model to the data of row " + std::to_string(r) + "\n";
      EXPECT_EQ(out.find(warning) != std::string::npos, kr_gap(r)) << out;
      EXPECT_EQ(a.vector(flag, r), kr_gap(r) ? 1.0f : 0.0f);
      if (!kr_gap(r)) {
        EXPECT_NEAR(a.vector(1, r), 60.0 + 0.2 * r, 0.5);
      }
    }
    EXPECT_NE(out.find("WARNING: Rows not fitted (7 of 12): 4 to 10\n"), std::string::npos) << out;
    // Where a fit of the noise converged, the row is named for its peak.
    if (c.budget > 20.0f) {
      EXPECT_NE(out.find("GAU 1 has a height below 3 times its error: no peak in the row\n"),
                std::string::npos)
          << out;
    }
  }
}

TEST(KoftRowFit, ARegionNarrowerThanTheVariedParametersFailsEveryRowWithItsReason) {
  // Four varied parameters: three elements are too few for the engine,
  // four are not.
  for (const int width : {3, 4}) {
    SCOPED_TRACE(width);
    KoftArrays a;
    koft_noisy_rows(a);
    a.current.xstrelm = 59;
    a.current.xendelm = 58 + width;
    VsoKoftModel m = koft_start_model(60.0f, 150.0f, 3.0f);
    m.initial[3] = 40.0f;
    VsoKoftSettings settings;
    int status = good_status();
    const std::string out = capture_stdout([&] { koft_optimise(a, m, settings, status); });
    ASSERT_EQ(status, st_good_value) << out;
    const bool too_few = width < 4;
    EXPECT_EQ(out.find("WARNING: Fewer data elements than varied parameters\n"
                       "WARNING: Problem fitting the model to the data of row 2\n") !=
                  std::string::npos,
              too_few)
        << out;
    const int flag = m.num_params + m.num_results + 1;
    if (too_few) {
      EXPECT_NE(out.find("WARNING: Rows not fitted (12 of 12): 1 to 12\n"), std::string::npos)
          << out;
      for (int r = 1; r <= kr_ny; ++r) EXPECT_EQ(a.vector(flag, r), 1.0f) << r;
    }
  }
}

}  // namespace

namespace {

// Rows of one Lorentzian on a level with a scatter of 5 everywhere (the
// test's own generator, a seed per table row), so that the unweighted
// fit's errors are the scatter's.
constexpr double kl_level = 20.0, kl_height = 200.0, kl_centre = 60.3, kl_width = 4.0;

void koft_lorentzian_rows(KoftArrays& a, int rows, std::uint64_t seed) {
  std::uint64_t state = seed;
  auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  };
  for (int r = 1; r <= rows; ++r)
    for (int i = 1; i <= kr_nx; ++i) {
      const double d = (i - 0.5 - kl_centre) / kl_width;
      const double mean = kl_level + kl_height / (1.0 + d * d);
      const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
      a.at(i, r) = static_cast<float>(mean + 5.0 * g);
    }
}

VsoKoftModel koft_lorentzian_model(const float* start) {
  const float s[3] = {1.0f, 10.0f, 0.5f};
  return koft_one_feature_model(vso_koft_lorentzian, start, s, start[3], 1);
}

// One row fitted with the given data scale, offset and scale-factor
// multipliers, from `start` (in the row's units), at the default budget.
struct KoftScaledFit {
  std::vector<float> values;
  VsoKoftFitOutcome outcome;
  std::string out;
};
KoftScaledFit koft_scaled_fit(const std::vector<float>& row, const float* start,
                              const float* scale_times) {
  VsoKoftModel m = koft_lorentzian_model(start);
  for (int k = 0; k < m.num_params; ++k) m.scales[k] *= scale_times[k];
  KoftScaledFit f;
  f.values.assign(m.initial.begin(), m.initial.begin() + m.num_params);
  std::vector<float> x(kr_nx), model_row(kr_nx), sigma_row(kr_nx);
  for (int i = 0; i < kr_nx; ++i) x[i] = static_cast<float>(i) + 0.5f;
  std::vector<int> fixed(static_cast<std::size_t>(m.num_params), 0);
  int status = good_status();
  f.out = capture_stdout([&] {
    vso_koft_fit_row(m, m.block, fixed.data(), 0, false, 11.5f, kr_nx, x.data(), row.data(),
                     nullptr, nullptr, 1, kr_nx, f.values.data(), model_row.data(),
                     sigma_row.data(), f.outcome, status);
  });
  EXPECT_EQ(status, st_good_value);
  return f;
}

TEST(KoftRowFit, ARowFitsTheSameAtEveryDataScaleOffsetAndScaleFactor) {
  // One noisy Lorentzian row; its minimum and errors from a long fit
  // started at the truth. Each table row multiplies the data, adds an
  // offset or multiplies the scale factors (centre, height, width, level),
  // and starts 5 errors off: the same values (scaled), errors relative to
  // them and words.
  KoftArrays a(1);
  koft_lorentzian_rows(a, 1, 0x9E3779B97F4A7C15ull);
  const std::vector<float> base(a.data.begin(), a.data.begin() + kr_nx);
  const float truth[4] = {static_cast<float>(kl_centre), static_cast<float>(kl_height),
                          static_cast<float>(kl_width), static_cast<float>(kl_level)};
  KoftScaledFit ref;
  {
    VsoKoftModel m = koft_lorentzian_model(truth);
    ref.values.assign(m.initial.begin(), m.initial.begin() + m.num_params);
    std::vector<float> model_row(kr_nx), sigma_row(kr_nx);
    std::vector<int> fixed(static_cast<std::size_t>(m.num_params), 0);
    int status = good_status();
    vso_koft_fit_row(m, m.block, fixed.data(), 0, false, 200.0f, kr_nx, a.x.data(), base.data(),
                     nullptr, nullptr, 1, kr_nx, ref.values.data(), model_row.data(),
                     sigma_row.data(), ref.outcome, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_LE(ref.outcome.fit_result, 0);
    ASSERT_EQ(ref.outcome.errors.size(), 4u);
  }
  struct Case {
    const char* name;
    double scale, offset;
    float scale_times[4];
  };
  const Case cases[] = {
      {"data x 1", 1.0, 0.0, {1, 1, 1, 1}},
      {"data x 1e-6", 1e-6, 0.0, {1, 1, 1, 1}},
      {"data x 1e6", 1e6, 0.0, {1, 1, 1, 1}},
      {"data + 1e4", 1.0, 1e4, {1, 1, 1, 1}},
      {"scale factors x 1000", 1.0, 0.0, {1000, 1000, 1000, 1000}},
      {"scale factors x 1e-3", 1.0, 0.0, {1e-3f, 1e-3f, 1e-3f, 1e-3f}},
      {"data x 1e6, scale factors mixed", 1e6, 0.0, {1e-3f, 1e3f, 1e-3f, 1e3f}},
  };
  // Height and level go with the data; the level's coefficient, of the
  // Chebyshev term of degree 0, takes twice the offset.
  auto in_units = [](const Case& c, int k, double v) {
    return k == 1 || k == 3 ? c.scale * v + (k == 3 ? 2.0 * c.offset : 0.0) : v;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> row(kr_nx);
    for (int i = 0; i < kr_nx; ++i) row[i] = static_cast<float>(c.scale * base[i] + c.offset);
    float start[4];
    for (int k = 0; k < 4; ++k)
      start[k] = static_cast<float>(in_units(c, k, ref.values[k] + 5.0 * ref.outcome.errors[k]));
    const KoftScaledFit f = koft_scaled_fit(row, start, c.scale_times);
    EXPECT_LE(f.outcome.fit_result, 0) << f.out;
    EXPECT_EQ(f.out, "");
    ASSERT_EQ(f.outcome.errors.size(), 4u) << f.out;
    for (int k = 0; k < 4; ++k) {
      const double error = (k == 1 || k == 3 ? c.scale : 1.0) * ref.outcome.errors[k];
      EXPECT_LT(std::fabs(f.values[k] - in_units(c, k, ref.values[k])) / error, 0.05)
          << k << " " << f.values[k] << " against " << in_units(c, k, ref.values[k]);
      // The errors are formed after the fit by ma_fit_point's own
      // differences, which on the offset of 1e4 move them by up to 4 %.
      EXPECT_NEAR(f.outcome.errors[k] / error, 1.0, c.offset != 0.0 ? 0.05 : 0.02) << k;
    }
  }
}

TEST(KoftRowFit, SoundLorentzianRowsStartedFiveErrorsOffFitAtTheDefaultBudget) {
  // The standard errors of one row at its minimum, from a long fit started
  // at the truth; then 256 rows, each started from the same point 5 of
  // those errors off in every parameter (a sign pattern per table row), at
  // the default budget, without evolution and with it: no row may fail.
  constexpr int rows = 256;
  const float truth[4] = {static_cast<float>(kl_centre), static_cast<float>(kl_height),
                          static_cast<float>(kl_width), static_cast<float>(kl_level)};
  std::vector<float> error(4);
  {
    KoftArrays a(rows);
    koft_lorentzian_rows(a, 1, 0x9E3779B97F4A7C15ull);
    VsoKoftModel m = koft_lorentzian_model(truth);
    std::vector<float> p(m.initial.begin(), m.initial.begin() + m.num_params);
    std::vector<float> model_row(kr_nx), sigma_row(kr_nx);
    std::vector<int> fixed(static_cast<std::size_t>(m.num_params), 0);
    VsoKoftFitOutcome o;
    int status = good_status();
    vso_koft_fit_row(m, m.block, fixed.data(), 0, false, 200.0f, kr_nx, a.x.data(),
                     a.data.data(), nullptr, a.mask.get(), 1, kr_nx, p.data(), model_row.data(),
                     sigma_row.data(), o, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(o.errors.size(), 4u);
    for (int k = 0; k < 4; ++k) {
      error[static_cast<std::size_t>(k)] = o.errors[static_cast<std::size_t>(k)];
      ASSERT_TRUE(std::isfinite(error[static_cast<std::size_t>(k)]) && error[k] > 0.0f) << k;
    }
  }
  struct Case {
    const char* name;
    float sign[4];  // centre, height, width, level
    std::uint64_t seed;
    bool evolution;
  };
  const Case cases[] = {
      {"every parameter above", {1, 1, 1, 1}, 0x2545F4914F6CDD1Dull, false},
      {"every parameter below", {-1, -1, -1, -1}, 0x9E3779B97F4A7C15ull, false},
      {"narrow and high, level below", {1, 1, -1, -1}, 0xD1B54A32D192ED03ull, false},
      {"wide and low, level above", {-1, -1, 1, 1}, 0x8CB92BA72F3D8DD7ull, false},
      {"every parameter above, each row from the last", {1, 1, 1, 1}, 0x5851F42D4C957F2Dull, true},
      {"wide and low, each row from the last", {-1, -1, 1, 1}, 0x14057B7EF767814Full, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KoftArrays a(rows);
    koft_lorentzian_rows(a, rows, c.seed);
    float start[4];
    for (int k = 0; k < 4; ++k) start[k] = truth[k] + 5.0f * c.sign[k] * error[k];
    VsoKoftModel m = koft_lorentzian_model(start);
    VsoKoftSettings settings;
    settings.evolution = c.evolution;
    ASSERT_EQ(settings.iters_per_param, 11.5f);
    int status = good_status();
    const std::string out = capture_stdout([&] { koft_optimise(a, m, settings, status); });
    ASSERT_EQ(status, st_good_value) << out;
    const int flag = m.num_params + m.num_results + 1;
    int failed = 0, far = 0;
    for (int r = 1; r <= rows; ++r) {
      failed += a.vector(flag, r) != 0.0f;
      // A fitted centre more than 5 errors from the truth is no sound fit.
      far += std::fabs(a.vector(1, r) - truth[0]) > 5.0f * error[0];
    }
    EXPECT_EQ(failed, 0) << out.substr(0, 4000);
    EXPECT_EQ(far, 0);
    EXPECT_EQ(out.find("Rows not fitted"), std::string::npos) << out.substr(0, 4000);
  }
}

}  // namespace
