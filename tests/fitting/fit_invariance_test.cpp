// The same fit whatever the units: a Gaussian peak on a sloping Chebyshev
// background, as the model builder makes it, fitted to one noisy image
// multiplied by 1e-6, 1 and 1e6, with an offset added, and with three sets
// of scale factors. Each row is checked against the least-squares minimum
// and its standard errors found once here by a long Levenberg-Marquardt
// run in double precision on the same model; the values, the errors and
// the words must not depend on the row. Beside it: starts far from the
// minimum, and a Gaussian on a region of one row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fitting/fit_driver.h"
#include "fitting/fit_model.h"
#include "fitting/model_entry.h"
#include "maths/least_squares.h"
#include "tests/support/capture.h"
#include "tests/support/cholesky_solve.h"
#include "tests/support/status_helpers.h"

namespace {

constexpr int W = 48, H = 44;
constexpr int np = 10;  // four background coefficients, six of the Gaussian
constexpr double cut = 4.0;  // the model's cut-off, in widths

// The truth at scale 1: background coefficients (0,0) (1,0) (0,1) (1,1),
// then centre, height, widths, angle.
constexpr double truth[np] = {4000.0, 120.0, -80.0, 30.0, 21.3, 23.6, 3000.0, 3.1, 2.2, 0.45};

double axis(int i) { return i + 0.5; }

// The model in double: the Chebyshev series with both terms of degree 0
// halved over 0.5..W-0.5 by 0.5..H-0.5, and the rotated Gaussian inside
// its rectangular cut.
double model_at(const double* p, int i, int j) {
  const double x = axis(i), y = axis(j);
  const double tx = ((x - 0.5) - (W - 0.5 - x)) / (W - 1.0);
  const double ty = ((y - 0.5) - (H - 0.5 - y)) / (H - 1.0);
  double v = p[0] * 0.25 + p[1] * 0.5 * tx + p[2] * 0.5 * ty + p[3] * tx * ty;
  const double dx = x - p[4], dy = y - p[5], a = p[9];
  const double u = (dx * std::cos(a) + dy * std::sin(a)) / p[7];
  const double w = (dy * std::cos(a) - dx * std::sin(a)) / p[8];
  if (std::fabs(u) <= cut && std::fabs(w) <= cut) v += p[6] * std::exp(-0.5 * (u * u + w * w));
  return v;
}

// A fixed noisy image of the truth: counts with Poisson-like scatter from
// the test's own generator.
std::vector<double> base_image() {
  std::vector<double> d(static_cast<std::size_t>(W) * H);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  };
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const double m = model_at(truth, i, j);
      const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
      d[static_cast<std::size_t>(j) * W + i] = m + std::sqrt(m) * g;
    }
  return d;
}

struct Reference {
  std::vector<double> values, errors;
  double sum = 0.0;
};

// Sum of squares of (model - data) at p.
double sum_at(const std::vector<double>& data, const double* p) {
  double s = 0.0;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const double r = model_at(p, i, j) - data[static_cast<std::size_t>(j) * W + i];
      s += r * r;
    }
  return s;
}

// J^T J and J^T r by central differences in double.
void normal_equations(const std::vector<double>& data, const double* p, std::vector<double>& a,
                      std::vector<double>& g) {
  const std::size_t m = static_cast<std::size_t>(W) * H;
  std::vector<double> jac(m * np), r(m);
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i)
      r[static_cast<std::size_t>(j) * W + i] =
          model_at(p, i, j) - data[static_cast<std::size_t>(j) * W + i];
  for (int k = 0; k < np; ++k) {
    double q[np];
    std::copy(p, p + np, q);
    const double h = 1e-6 * std::max(std::fabs(p[k]), 1.0);
    for (int j = 0; j < H; ++j)
      for (int i = 0; i < W; ++i) {
        q[k] = p[k] + h;
        const double up = model_at(q, i, j);
        q[k] = p[k] - h;
        jac[k * m + static_cast<std::size_t>(j) * W + i] = (up - model_at(q, i, j)) / (2.0 * h);
      }
  }
  a.assign(np * np, 0.0);
  g.assign(np, 0.0);
  for (int k = 0; k < np; ++k) {
    for (std::size_t e = 0; e < m; ++e) g[k] += jac[k * m + e] * r[e];
    for (int l = 0; l < np; ++l)
      for (std::size_t e = 0; e < m; ++e) a[k * np + l] += jac[k * m + e] * jac[l * m + e];
  }
}

// The minimum from the truth by a long damped Gauss-Newton run, and the
// standard errors sqrt(diag (J^T J)^-1 * SS / (n - p)).
const Reference& reference() {
  static const Reference ref = [] {
    const std::vector<double> data = base_image();
    std::vector<double> p(truth, truth + np), a, g;
    double lambda = 1e-3, s = sum_at(data, p.data());
    for (int it = 0; it < 400; ++it) {
      normal_equations(data, p.data(), a, g);
      std::vector<double> damped = a;
      for (int k = 0; k < np; ++k) damped[k * np + k] *= 1.0 + lambda;
      for (double& v : g) v = -v;
      const std::vector<double> step = cholesky_solve(damped, g);
      std::vector<double> q(np);
      for (int k = 0; k < np; ++k) q[k] = p[k] + step[k];
      const double t = sum_at(data, q.data());
      if (t < s) {
        p = q;
        s = t;
        lambda = std::max(lambda / 10.0, 1e-12);
      } else {
        lambda *= 10.0;
      }
    }
    normal_equations(data, p.data(), a, g);
    Reference r;
    r.values = p;
    r.sum = s;
    const double variance = s / (W * H - np);
    for (int k = 0; k < np; ++k) {
      std::vector<double> e(np, 0.0);
      e[k] = 1.0;
      r.errors.push_back(std::sqrt(cholesky_solve(a, e)[k] * variance));
    }
    return r;
  }();
  return ref;
}

// The model as the builder makes it from a sketch of the start values:
// coefficients at [j + 40 i], the Gaussian's widths as full widths.
VsoFitModel built_model(const double* start, int& status) {
  VsoModelSketch s;
  s.polynomial = true;
  s.x_order = s.y_order = 1;
  s.x_min = s.y_min = 0.5f;
  s.x_max = W - 0.5f;
  s.y_max = H - 0.5f;
  s.coefficients[0] = static_cast<float>(start[0]);
  s.coefficients[vso_sketch_coefficients] = static_cast<float>(start[1]);
  s.coefficients[1] = static_cast<float>(start[2]);
  s.coefficients[1 + vso_sketch_coefficients] = static_cast<float>(start[3]);
  s.num_peaks = 1;
  s.kind[0] = vso_sketch_gaussian;
  s.x_centre[0] = static_cast<float>(start[4]);
  s.y_centre[0] = static_cast<float>(start[5]);
  s.intensity[0] = static_cast<float>(start[6]);
  s.width1[0] = static_cast<float>(start[7] * 2.354 / 2.0);
  s.width2[0] = static_cast<float>(start[8] * 2.354 / 2.0);
  s.angle[0] = static_cast<float>(start[9]);
  VsoFitModel m;
  vso_sketch_to_model(s, vso_max_parameters, vso_max_results, m, status);
  m.shape.number_features = 2;
  return m;
}

struct Image {
  std::vector<float> x = std::vector<float>(W), y = std::vector<float>(H);
  std::vector<float> values = std::vector<float>(static_cast<std::size_t>(W) * H);
  std::vector<float> model = std::vector<float>(static_cast<std::size_t>(W) * H, 0.0f);
  std::unique_ptr<bool[]> mask = std::make_unique<bool[]>(static_cast<std::size_t>(W) * H);
  int xstrelm = 1, xendelm = W, ystrelm = 1, yendelm = H;
  Image(double scale, double offset) {
    for (int i = 0; i < W; ++i) x[i] = static_cast<float>(axis(i));
    for (int j = 0; j < H; ++j) y[j] = static_cast<float>(axis(j));
    const std::vector<double> d = base_image();
    for (std::size_t e = 0; e < d.size(); ++e)
      values[e] = static_cast<float>(scale * d[e] + offset);
  }
  VsoDataSet set() {
    VsoDataSet c;
    c.xmaxdat = c.xnumdat = W;
    c.ymaxdat = c.ynumdat = H;
    c.xstrelm = xstrelm;
    c.xendelm = xendelm;
    c.ystrelm = ystrelm;
    c.yendelm = yendelm;
    c.data = values.data();
    c.mask = mask.get();
    c.x_axis = x.data();
    c.y_axis = y.data();
    c.x_pixel_size = c.y_pixel_size = 1e-4f;
    c.defined = true;
    return c;
  }
};

VsoGeometry geometry() {
  VsoGeometry g;
  g.x_pixel_size = g.y_pixel_size = 1e-4f;
  g.distance = 0.2f;
  return g;
}

struct Fitted {
  int status = good_status();
  VsoFitOutcome outcome;
  std::string out;
  VsoFitModel model;
};

Fitted fit(Image& image, VsoFitModel m) {
  Fitted f;
  const VsoDataSet current = image.set();
  f.out = capture_stdout(
      [&] { vso_lsqvenso(geometry(), current, m, image.model.data(), f.outcome, f.status); });
  f.model = m;
  return f;
}

// The start of the table's fits: the peak half a width off, its height
// and widths 15 % off, the background level 3 % off and its slopes 0.
constexpr double table_start[np] = {4120.0, 0.0, 0.0, 0.0, 21.9, 23.1, 2550.0, 3.6, 1.9, 0.3};

struct Row {
  const char* name;
  double scale, offset;
  int scales;  // 0 the builder's, 1 all times 1000, 2 alternately times 1e-3 and 1e3
};

const Row scale_rows[] = {
    {"data x 1", 1.0, 0.0, 0},          {"data x 1e-6", 1e-6, 0.0, 0},
    {"data x 1e6", 1e6, 0.0, 0},        {"data + 1e4", 1.0, 1e4, 0},
    {"scale factors x 1000", 1.0, 0.0, 1}, {"scale factors mixed", 1.0, 0.0, 2},
    {"data x 1e-6, scale factors mixed", 1e-6, 0.0, 2},
};

// A value of the truth, the reference or the start in the row's units: the
// coefficient (0,0) counts a quarter, so an offset adds four times it.
double in_units(const Row& row, const double* p, int k) {
  if (k == 0) return row.scale * p[0] + 4.0 * row.offset;
  return (k >= 1 && k <= 3) || k == 6 ? row.scale * p[k] : p[k];
}

// A reference error in the row's units (an offset moves no error).
double error_in_units(const Row& row, const double* e, int k) {
  return k == 0 ? row.scale * e[0] : in_units(row, e, k);
}

// The model started at the table's start in the row's units, with the row's
// scale factors.
VsoFitModel row_model(const Row& row, int& status) {
  double start[np];
  for (int k = 0; k < np; ++k) start[k] = in_units(row, table_start, k);
  VsoFitModel m = built_model(start, status);
  for (int k = 0; k < m.total_params; ++k) {
    if (row.scales == 1) m.scales[k] *= 1000.0f;
    if (row.scales == 2) m.scales[k] *= k % 2 == 0 ? 1e-3f : 1e3f;
  }
  return m;
}

TEST(FitInvariance, TheSameFitAtEveryScaleOffsetAndScaleFactor) {
  const Reference& ref = reference();
  for (const Row& row : scale_rows) {
    SCOPED_TRACE(row.name);
    int status = good_status();
    VsoFitModel m = row_model(row, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(m.total_params, np);
    Image image(row.scale, row.offset);
    const Fitted f = fit(image, m);
    ASSERT_EQ(f.status, st_good_value) << f.out;
    EXPECT_EQ(f.outcome.end, VsoFitEnd::fitted) << f.out;
    EXPECT_EQ(f.out.find("WARNING"), std::string::npos) << f.out;
    for (int k = 0; k < np; ++k) {
      const double value = in_units(row, ref.values.data(), k);
      const double error = error_in_units(row, ref.errors.data(), k);
      const double off = (f.model.values[k] - value) / error;
      EXPECT_LT(std::fabs(off), 0.05) << f.model.names[k] << " " << f.model.values[k]
                                      << " against " << value << " +- " << error;
      EXPECT_NEAR(f.outcome.errors[k] / error, 1.0, 0.02)
          << f.model.names[k] << " error " << f.outcome.errors[k] << " against " << error;
    }
  }
}

// The same table on the dense road of the engine, called as `entry`: the
// values and the end must not depend on the row either.
void dense_table(decltype(&ma_modelfit) entry) {
  const Reference& ref = reference();
  for (const Row& row : scale_rows) {
    SCOPED_TRACE(row.name);
    int status = good_status();
    VsoFitModel m = row_model(row, status);
    ASSERT_EQ(status, st_good_value);
    ASSERT_EQ(m.total_params, np);
    Image image(row.scale, row.offset);
    const VsoFitEvaluation e = vso_fit_evaluation(m, geometry(), image.x.data(), image.y.data());
    std::vector<float> p(m.values.begin(), m.values.begin() + np);
    std::vector<int> constraints(np, 0);
    int result = 0, evaluations = 0;
    float ss = 0.0f;
    const std::string out = capture_stdout([&] {
      entry(0, vso_funvenso, false, false, true, W, H, image.values.data(), nullptr, nullptr, 1,
            1, W, H, 1, 40 * np, 1e-5f, 100.0f, 5e-7f, const_cast<VsoFitEvaluation*>(&e),
            nullptr, nullptr, nullptr, np, constraints.data(), m.scales.data(), W, H, true,
            p.data(), image.model.data(), result, evaluations, ss, status);
    });
    ASSERT_EQ(status, st_good_value) << out;
    EXPECT_LE(result, 0) << out;
    for (int k = 0; k < np; ++k) {
      const double value = in_units(row, ref.values.data(), k);
      const double error = error_in_units(row, ref.errors.data(), k);
      EXPECT_LT(std::fabs((p[k] - value) / error), 0.05)
          << m.names[k] << " " << p[k] << " against " << value << " +- " << error;
    }
  }
}

// The dense road with the parameters in their own units, as KOFT takes it.
TEST(FitInvariance, TheDenseRoadInOwnUnitsGivesTheSameFitAtEveryScaleOffsetAndScaleFactor) {
  dense_table(ma_modelfit_own_units);
}

// The dense road as the calibrant ring, polarisation and circle/ellipse
// fits still take it, its parameters held as their moves from the start in
// units of the scale factors. Disabled: only the rows "data x 1" and
// "data + 1e4" pass. At data x 1e6 the background slopes stay at their
// starts (their differences, 0.07 of a scale factor, are lost in the
// rounding of the model); at x 1e-6 and with other scale factors the
// values end up to 66 errors off. With ma_modelfit itself in own units
// this table passes, but its remaining callers do not hold yet:
// - the ring fits: a 60 degree arc tilted 12 degrees at 250 runs out of
//   calls and its rings are lost; a polarisation factor of 0 on flat
//   intensities comes out -1.1e-4 (the test asks 1e-4: the residuals,
//   corrected intensities less their mean, round at 1e-3, and a relative
//   difference of a factor near 0 is lost in that);
// - the ellipse fit: on 8 clicks of a quarter ring it converges to an
//   ellipse of radii 203.7 and 200.1 pixels where the old road ran out of
//   calls and the circle taken then refined; the calibrant then refuses a
//   sound image (residual too large);
// - the engine's own tests: MGH09's second start ends 0.17 % off its
//   certified b3 (the test asks 0.1 %), and a model that moves in whole
//   steps runs out of calls.
TEST(FitInvariance, DISABLED_TheDenseRoadGivesTheSameFitAtEveryScaleOffsetAndScaleFactor) {
  dense_table(ma_modelfit);
}

}  // namespace

namespace {

// Starts 2, 5 and 10 standard errors off the minimum, each parameter to
// either side: a fit that is reported clean ends within 0.1 of a standard
// error of the minimum; one that does not says why.
TEST(FitInvariance, FarStartsReachTheMinimumOrSaySo) {
  const Reference& ref = reference();
  int reached = 0, told = 0;
  for (const double away : {2.0, 5.0, 10.0})
    for (const int pattern : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(away) + " errors off, pattern " + std::to_string(pattern));
      double start[np];
      for (int k = 0; k < np; ++k) {
        const int sign = pattern == 0 ? 1 : pattern == 1 ? (k % 2 == 0 ? 1 : -1) : (k % 3 == 0 ? -1 : 1);
        start[k] = ref.values[k] + sign * away * ref.errors[k];
      }
      int status = good_status();
      VsoFitModel m = built_model(start, status);
      Image image(1.0, 0.0);
      const Fitted f = fit(image, m);
      ASSERT_EQ(f.status, st_good_value) << f.out;
      double worst = 0.0;
      for (int k = 0; k < np; ++k)
        worst = std::max(worst, std::fabs(f.model.values[k] - ref.values[k]) / ref.errors[k]);
      if (f.outcome.end == VsoFitEnd::fitted) {
        ++reached;
        EXPECT_LT(worst, 0.1) << f.out;
      } else {
        ++told;
        EXPECT_NE(f.out.find("WARNING: "), std::string::npos) << f.out;
      }
    }
  // Most of them reach it.
  EXPECT_GE(reached, 8) << told << " said why";
}

// A fit that stops short says which test it did not meet; the table's
// fits, given their budget, say nothing.
TEST(FitInvariance, AFitThatStopsShortSaysWhichTestItDidNotMeet) {
  for (const float iterations : {1.0f, 2.0f, 11.5f}) {
    SCOPED_TRACE(iterations);
    int status = good_status();
    VsoFitModel m = built_model(table_start, status);
    m.iters_per_param = iterations;
    Image image(1.0, 0.0);
    const Fitted f = fit(image, m);
    ASSERT_EQ(f.status, st_good_value) << f.out;
    const bool short_of_it = iterations < 5.0f;
    EXPECT_EQ(f.outcome.end, short_of_it ? VsoFitEnd::stopped_short : VsoFitEnd::fitted) << f.out;
    EXPECT_EQ(f.out.find("WARNING: the fit stopped before convergence: the evaluations allowed "
                         "were spent before the sum of squares or the step met the tolerance\n") !=
                  std::string::npos,
              short_of_it)
        << f.out;
  }
}

// One row through the peak: the row tells the peak's profile along X, so
// its position, width and area there, but not how the height, the Y centre
// and the Y width share that area.
TEST(FitInvariance, AGaussianOnOneRowNamesWhatTheRowCannotSeparate) {
  struct Case {
    const char* name;
    int x0, x1, y0, y1;
    const char* named;  // nullptr: a fit
  };
  const Case cases[] = {
      {"the row through the peak", 1, W, 24, 24, "(GAU 1 2SD) is not determined"},
      {"a row beside it", 1, W, 27, 27, "(GAU 1 YCe) is not determined"},
      {"one column", 21, 21, 1, H, "(GAU 1 1SD) is not determined"},
      {"nine rows", 1, W, 20, 28, nullptr},
      {"two columns", 21, 22, 1, H, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = good_status();
    VsoFitModel m = built_model(table_start, status);
    ASSERT_EQ(status, st_good_value);
    // A level under the peak, the angle held.
    for (int k = 1; k < 4; ++k) m.constraints[k] = true;
    m.values[1] = m.values[2] = m.values[3] = 0.0f;
    m.constraints[9] = true;
    Image image(1.0, 0.0);
    image.xstrelm = c.x0;
    image.xendelm = c.x1;
    image.ystrelm = c.y0;
    image.yendelm = c.y1;
    const std::vector<float> before(m.values.begin(), m.values.end());
    const Fitted f = fit(image, m);
    ASSERT_EQ(f.status, st_good_value) << f.out;
    if (c.named == nullptr) {
      EXPECT_TRUE(f.outcome.made()) << f.out;
      EXPECT_EQ(f.out.find("is not determined"), std::string::npos) << f.out;
      continue;
    }
    EXPECT_EQ(f.outcome.end, VsoFitEnd::undetermined) << f.out;
    EXPECT_NE(f.out.find(c.named), std::string::npos) << f.out;
    EXPECT_NE(f.out.find("WARNING: The data do not determine the model: the fit is not made"),
              std::string::npos)
        << f.out;
    EXPECT_EQ(f.out.find("PARAMETERS OF FIT"), std::string::npos) << f.out;
    for (int k = 0; k < np; ++k) EXPECT_EQ(f.model.values[k], before[k]) << k;
  }
}

}  // namespace
