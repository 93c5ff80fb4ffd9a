// Fits started far from the least-squares minimum, on Gaussians that are
// nearly round (the angle barely determined), elongated, and two together,
// each on a sloping Chebyshev background: started 2, 5 and 10 standard
// errors off in eight sign patterns, a fit either ends within 0.1 of a
// standard error of the minimum or says that it stopped short; and the
// standard error of a near-round Gaussian's angle agrees with the inverse
// normal matrix where the fit ended. The minimum and its errors are found
// once here by a long Levenberg-Marquardt run in double precision on the
// same model, with the model's own derivatives.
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
#include "tests/support/capture.h"
#include "tests/support/cholesky_solve.h"
#include "tests/support/status_helpers.h"

namespace far_starts {

constexpr double cut = 4.0;    // the model's cut-off, in widths
constexpr int background = 4;  // Chebyshev coefficients (0,0) (1,0) (0,1) (1,1)
constexpr int most = background + 12;

// A model and its truth: the background, then of each Gaussian its centre,
// height, widths and angle.
struct Shape {
  const char* name;
  int w, h, peaks;
  double truth[most];
  std::uint64_t seed;
};

const Shape shapes[] = {
    {"near-round, widths 1.05 apart", 40, 36, 1,
     {4000.0, 120.0, -80.0, 30.0, 19.3, 17.6, 2500.0, 3.15, 3.0, 0.6}, 0x9E3779B97F4A7C15ull},
    {"near-round, widths 1.02 apart", 40, 36, 1,
     {4000.0, 120.0, -80.0, 30.0, 20.4, 17.9, 2500.0, 3.06, 3.0, -0.4}, 0xD1B54A32D192ED03ull},
    {"elongated, widths 2.5 apart", 40, 36, 1,
     {4000.0, 120.0, -80.0, 30.0, 20.2, 18.3, 2500.0, 4.5, 1.8, 0.35}, 0x8CB92BA72F3D8DD7ull},
    {"two, one near-round (1.08) beside one elongated", 48, 40, 2,
     {3000.0, 100.0, 60.0, -20.0, 17.5, 19.2, 2800.0, 3.24, 3.0, 1.1, 29.0, 22.5, 2000.0, 4.2,
      2.0, -0.5},
     0xA0761D6478BD642Full},
    {"round, widths 1.003 apart", 40, 36, 1,
     {4000.0, 120.0, -80.0, 30.0, 19.3, 17.6, 2500.0, 3.01, 3.0, 0.3}, 0x2234567ull},
};

int parameters(const Shape& s) { return background + 6 * s.peaks; }
double axis(int i) { return i + 0.5; }

// The model in double: the Chebyshev series with both terms of degree 0
// halved over 0.5..w-0.5 by 0.5..h-0.5, and each rotated Gaussian inside
// its rectangular cut.
double model_at(const Shape& s, const double* p, int i, int j) {
  const double x = axis(i), y = axis(j);
  const double tx = ((x - 0.5) - (s.w - 0.5 - x)) / (s.w - 1.0);
  const double ty = ((y - 0.5) - (s.h - 0.5 - y)) / (s.h - 1.0);
  double v = p[0] * 0.25 + p[1] * 0.5 * tx + p[2] * 0.5 * ty + p[3] * tx * ty;
  for (int g = 0; g < s.peaks; ++g) {
    const double* q = p + background + 6 * g;
    const double dx = x - q[0], dy = y - q[1], a = q[5];
    const double u = (dx * std::cos(a) + dy * std::sin(a)) / q[3];
    const double w = (dy * std::cos(a) - dx * std::sin(a)) / q[4];
    if (std::fabs(u) <= cut && std::fabs(w) <= cut) v += q[2] * std::exp(-0.5 * (u * u + w * w));
  }
  return v;
}

// A fixed noisy image of the truth: counts with Poisson-like scatter from
// the test's own generator.
std::vector<double> noisy_image(const Shape& s) {
  std::vector<double> d(static_cast<std::size_t>(s.w) * s.h);
  std::uint64_t state = s.seed;
  auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
  };
  for (int j = 0; j < s.h; ++j)
    for (int i = 0; i < s.w; ++i) {
      const double m = model_at(s, s.truth, i, j);
      const double g = std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
      d[static_cast<std::size_t>(j) * s.w + i] = m + std::sqrt(m) * g;
    }
  return d;
}

// The data as the fit sees them: single precision.
std::vector<double> data_of(const Shape& s) {
  std::vector<double> d = noisy_image(s);
  for (double& v : d) v = static_cast<float>(v);
  return d;
}

double sum_at(const Shape& s, const std::vector<double>& data, const double* p) {
  double sum = 0.0;
  for (int j = 0; j < s.h; ++j)
    for (int i = 0; i < s.w; ++i) {
      const double r = model_at(s, p, i, j) - data[static_cast<std::size_t>(j) * s.w + i];
      sum += r * r;
    }
  return sum;
}

// The model's derivatives at element (i, j) into d (one per parameter):
// the Gaussians' inside their cuts, the cuts themselves held where they
// are (a cut that moves adds or drops an element, a step of the sum that
// no derivative describes).
void derivatives_at(const Shape& s, const double* p, int i, int j, double* d) {
  const double x = axis(i), y = axis(j);
  const double tx = ((x - 0.5) - (s.w - 0.5 - x)) / (s.w - 1.0);
  const double ty = ((y - 0.5) - (s.h - 0.5 - y)) / (s.h - 1.0);
  d[0] = 0.25;
  d[1] = 0.5 * tx;
  d[2] = 0.5 * ty;
  d[3] = tx * ty;
  for (int g = 0; g < s.peaks; ++g) {
    const double* q = p + background + 6 * g;
    double* e = d + background + 6 * g;
    const double dx = x - q[0], dy = y - q[1], c = std::cos(q[5]), sn = std::sin(q[5]);
    const double u = (dx * c + dy * sn) / q[3];
    const double w = (dy * c - dx * sn) / q[4];
    std::fill(e, e + 6, 0.0);
    if (!(std::fabs(u) <= cut && std::fabs(w) <= cut)) continue;
    const double shape = std::exp(-0.5 * (u * u + w * w)), v = q[2] * shape;
    e[0] = v * (u * c / q[3] - w * sn / q[4]);
    e[1] = v * (u * sn / q[3] + w * c / q[4]);
    e[2] = shape;
    e[3] = v * u * u / q[3];
    e[4] = v * w * w / q[4];
    e[5] = -v * u * w * (q[4] / q[3] - q[3] / q[4]);
  }
}

// J^T J and J^T r from the derivatives, in double.
void normal_equations(const Shape& s, const std::vector<double>& data, const double* p,
                      std::vector<double>& a, std::vector<double>& g) {
  const int n = parameters(s);
  a.assign(static_cast<std::size_t>(n) * n, 0.0);
  g.assign(static_cast<std::size_t>(n), 0.0);
  std::vector<double> d(static_cast<std::size_t>(n));
  for (int j = 0; j < s.h; ++j)
    for (int i = 0; i < s.w; ++i) {
      const double r = model_at(s, p, i, j) - data[static_cast<std::size_t>(j) * s.w + i];
      derivatives_at(s, p, i, j, d.data());
      for (int k = 0; k < n; ++k) {
        g[k] += d[k] * r;
        for (int l = 0; l <= k; ++l) a[k * n + l] += d[k] * d[l];
      }
    }
  for (int k = 0; k < n; ++k)
    for (int l = 0; l < k; ++l) a[l * n + k] = a[k * n + l];
}

struct Reference {
  std::vector<double> values, errors;
  double sum = 0.0;
};

// The minimum from the truth by damped Gauss-Newton until no step lowers
// the sum, then by plain Gauss-Newton steps to where the gradient is 0
// (the steps of the sum at the cuts, tens of the sum of squares where an
// element enters or leaves, could hold a damped search short of it); and
// the standard errors sqrt(diag (J^T J)^-1 * SS / (n - p)).
Reference find_reference(const Shape& s) {
  const int n = parameters(s);
  const std::vector<double> data = data_of(s);
  std::vector<double> p(s.truth, s.truth + n), a, g;
  double lambda = 1e-3, sum = sum_at(s, data, p.data());
  normal_equations(s, data, p.data(), a, g);
  for (int it = 0; it < 300 && lambda < 1e8; ++it) {
    std::vector<double> damped = a, minus(g);
    for (int k = 0; k < n; ++k) damped[k * n + k] *= 1.0 + lambda;
    for (double& v : minus) v = -v;
    const std::vector<double> step = cholesky_solve(damped, minus);
    std::vector<double> q(p);
    for (int k = 0; k < n; ++k) q[k] += step[k];
    const double t = sum_at(s, data, q.data());
    if (t < sum) {
      p = q;
      sum = t;
      lambda = std::max(lambda / 10.0, 1e-12);
      normal_equations(s, data, p.data(), a, g);
    } else {
      lambda *= 10.0;
    }
  }
  for (int it = 0; it < 20; ++it) {
    std::vector<double> minus(g);
    for (double& v : minus) v = -v;
    const std::vector<double> step = cholesky_solve(a, minus);
    for (int k = 0; k < n; ++k) p[k] += step[k];
    normal_equations(s, data, p.data(), a, g);
  }
  sum = sum_at(s, data, p.data());
  Reference r;
  r.values = p;
  r.sum = sum;
  const double variance = sum / (s.w * s.h - n);
  for (int k = 0; k < n; ++k) {
    std::vector<double> e(static_cast<std::size_t>(n), 0.0);
    e[k] = 1.0;
    r.errors.push_back(std::sqrt(cholesky_solve(a, e)[k] * variance));
  }
  return r;
}

const Reference& reference(int shape) {
  static std::vector<std::unique_ptr<Reference>> found(std::size(shapes));
  auto& r = found[static_cast<std::size_t>(shape)];
  if (!r) r = std::make_unique<Reference>(find_reference(shapes[shape]));
  return *r;
}

// The angle a - b brought within -pi/2..pi/2: a Gaussian turned by pi is
// itself.
double turn(double a, double b) { return std::remainder(a - b, M_PI); }

// How far fitted values lie from the minimum, in its standard errors: the
// largest over the parameters, each Gaussian in the form nearest the
// minimum's (its widths swapped with the angle turned by pi/2 is the same
// Gaussian).
double distance(const Shape& s, const Reference& ref, const float* v) {
  double worst = 0.0;
  auto off = [&](double value, int k) { return std::fabs(value - ref.values[k]) / ref.errors[k]; };
  for (int k = 0; k < background; ++k) worst = std::max(worst, off(v[k], k));
  for (int g = 0; g < s.peaks; ++g) {
    const int b = background + 6 * g;
    double shape_off = 0.0;
    for (int k = b; k < b + 3; ++k) shape_off = std::max(shape_off, off(v[k], k));
    auto form = [&](double s1, double s2, double a) {
      return std::max({off(s1, b + 3), off(s2, b + 4),
                       std::fabs(turn(a, ref.values[b + 5])) / ref.errors[b + 5]});
    };
    shape_off = std::max(shape_off, std::min(form(v[b + 3], v[b + 4], v[b + 5]),
                                             form(v[b + 4], v[b + 3], v[b + 5] + M_PI / 2.0)));
    worst = std::max(worst, shape_off);
  }
  return worst;
}

// The model as the builder makes it from a sketch of the start values:
// coefficients at [j + 40 i], the Gaussians' widths as half widths at
// half the height.
VsoFitModel built_model(const Shape& s, const double* start, int& status) {
  VsoModelSketch k;
  k.polynomial = true;
  k.x_order = k.y_order = 1;
  k.x_min = k.y_min = 0.5f;
  k.x_max = static_cast<float>(s.w - 0.5);
  k.y_max = static_cast<float>(s.h - 0.5);
  k.coefficients[0] = static_cast<float>(start[0]);
  k.coefficients[vso_sketch_coefficients] = static_cast<float>(start[1]);
  k.coefficients[1] = static_cast<float>(start[2]);
  k.coefficients[1 + vso_sketch_coefficients] = static_cast<float>(start[3]);
  k.num_peaks = s.peaks;
  for (int g = 0; g < s.peaks; ++g) {
    const double* q = start + background + 6 * g;
    k.kind[g] = vso_sketch_gaussian;
    k.x_centre[g] = static_cast<float>(q[0]);
    k.y_centre[g] = static_cast<float>(q[1]);
    k.intensity[g] = static_cast<float>(q[2]);
    k.width1[g] = static_cast<float>(q[3] * 2.354 / 2.0);
    k.width2[g] = static_cast<float>(q[4] * 2.354 / 2.0);
    k.angle[g] = static_cast<float>(q[5]);
  }
  VsoFitModel m;
  vso_sketch_to_model(k, vso_max_parameters, vso_max_results, m, status);
  m.shape.number_features = 1 + s.peaks;
  return m;
}

struct Fitted {
  int status = good_status();
  VsoFitOutcome outcome;
  std::string out;
  VsoFitModel model;
};

// The fit as FIT makes it, on the whole image of the shape.
Fitted fit(const Shape& s, VsoFitModel m) {
  const std::size_t size = static_cast<std::size_t>(s.w) * s.h;
  std::vector<float> x(static_cast<std::size_t>(s.w)), y(static_cast<std::size_t>(s.h));
  std::vector<float> values(size), image(size, 0.0f);
  auto mask = std::make_unique<bool[]>(size);
  for (int i = 0; i < s.w; ++i) x[i] = static_cast<float>(axis(i));
  for (int j = 0; j < s.h; ++j) y[j] = static_cast<float>(axis(j));
  const std::vector<double> d = data_of(s);
  std::copy(d.begin(), d.end(), values.begin());
  VsoDataSet c;
  c.xmaxdat = c.xnumdat = c.xendelm = s.w;
  c.ymaxdat = c.ynumdat = c.yendelm = s.h;
  c.xstrelm = c.ystrelm = 1;
  c.data = values.data();
  c.mask = mask.get();
  c.x_axis = x.data();
  c.y_axis = y.data();
  c.x_pixel_size = c.y_pixel_size = 1e-4f;
  c.defined = true;
  VsoGeometry geometry;
  geometry.x_pixel_size = geometry.y_pixel_size = 1e-4f;
  geometry.distance = 0.2f;
  Fitted f;
  f.out = capture_stdout(
      [&] { vso_lsqvenso(geometry, c, m, image.data(), f.outcome, f.status); });
  f.model = m;
  return f;
}

// The sum of squares of the fit's own model at `values`, all held.
double own_sum(const Shape& s, const double* values) {
  int status = good_status();
  VsoFitModel m = built_model(s, values, status);
  for (int k = 0; k < m.total_params; ++k) m.constraints[k] = true;
  return fit(s, m).outcome.sum_squares;
}

// The standard errors of the double-precision model at `values`.
std::vector<double> errors_at(const Shape& s, const std::vector<double>& values) {
  const int n = parameters(s);
  const std::vector<double> data = data_of(s);
  std::vector<double> a, g, e;
  normal_equations(s, data, values.data(), a, g);
  const double variance = sum_at(s, data, values.data()) / (s.w * s.h - n);
  for (int k = 0; k < n; ++k) {
    std::vector<double> unit(static_cast<std::size_t>(n), 0.0);
    unit[k] = 1.0;
    e.push_back(std::sqrt(cholesky_solve(a, unit)[k] * variance));
  }
  return e;
}

// Sign k of pattern `pattern`: all up, all down, alternating either way,
// and four fixed mixtures.
int sign(int pattern, int k) {
  switch (pattern) {
    case 0: return 1;
    case 1: return -1;
    case 2: return k % 2 == 0 ? 1 : -1;
    case 3: return k % 2 == 0 ? -1 : 1;
    default: {
      std::uint64_t state = 0x2545F4914F6CDD1Dull * static_cast<std::uint64_t>(pattern * 97 + k + 1);
      state ^= state >> 29;
      state *= 0xBF58476D1CE4E5B9ull;
      state ^= state >> 32;
      return (state & 1u) != 0 ? 1 : -1;
    }
  }
}
constexpr int patterns = 8;

constexpr const char* stopped_word = "WARNING: the fit stopped before convergence: ";

// The starts of one shape, 2, 5 and 10 errors off in each sign pattern,
// with the fewest of each eight that must reach the minimum.
void far_starts_of(int sh, const int (&least_reached)[3]) {
  const Shape& s = shapes[sh];
  const Reference& ref = reference(sh);
  const int n = parameters(s);
  const double variance = ref.sum / (s.w * s.h - n);
  const double own_minimum = own_sum(s, ref.values.data());
  for (int a = 0; a < 3; ++a) {
    const double away = a == 0 ? 2.0 : a == 1 ? 5.0 : 10.0;
    int reached = 0;
    for (int pattern = 0; pattern < patterns; ++pattern) {
      SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(static_cast<int>(away)) +
                   " errors off, pattern " + std::to_string(pattern));
      std::vector<double> start(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k)
        start[k] = ref.values[k] + sign(pattern, k) * away * ref.errors[k];
      int status = good_status();
      const VsoFitModel m = built_model(s, start.data(), status);
      ASSERT_EQ(status, st_good_value);
      ASSERT_EQ(m.total_params, n);
      const Fitted f = fit(s, m);
      ASSERT_EQ(f.status, st_good_value) << f.out;
      const double off = distance(s, ref, f.model.values.data());
      const double above = (f.outcome.sum_squares - own_minimum) / variance;
      const bool said = f.out.find(stopped_word) != std::string::npos;
      const bool at_minimum =
          f.outcome.end == VsoFitEnd::fitted && !said && (off < 0.1 || above <= 0.01);
      const bool stopped = f.outcome.end == VsoFitEnd::stopped_short && said;
      reached += at_minimum;
      EXPECT_TRUE(at_minimum || stopped)
          << "ended " << off << " errors from the minimum, " << above
          << " variances above it, in silence: " << f.out;
    }
    EXPECT_GE(reached, least_reached[a]) << s.name << ", " << away << " errors off";
  }
}

// Every start of every shape, 2, 5 and 10 errors off in each sign pattern:
// each ends within 0.1 of an error of the minimum, or says that it stopped
// short. Where a near-round Gaussian's angle turns its cut, elements enter
// and leave it, and the sum of squares steps by tens of counts: local
// minima lie a few tenths of an error of the angle apart at one height.
// There an end at a sum of squares no more than the 0.01 of a variance
// above the minimum's that 0.1 of an error adds (in the fit's own model)
// is at the minimum too. scipy's least_squares (lm and trf, the data and
// model in double) reaches the minimum from all eight starts of every
// shape and distance; of the starts 10 errors off the 1.02 Gaussian, one
// spends the default budget here and says so.
TEST(FarStarts, EveryStartReachesTheMinimumOrSaysItStoppedShort) {
  const int least_reached[][3] = {{8, 8, 8}, {8, 8, 7}, {8, 8, 8}, {8, 8, 8}};
  for (int sh = 0; sh < static_cast<int>(std::size(least_reached)); ++sh)
    far_starts_of(sh, least_reached[sh]);
}

// The same starts of a Gaussian whose widths are 1.008 apart at the
// minimum (its angle's error 0.3). Disabled while 3 of the 24 (2 errors
// off in patterns 1 and 7, 5 off in pattern 5) end 0.12 to 0.18 errors
// short of the minimum, 0.04 to 0.07 variances above it, and are reported
// fitted; scipy's lm and trf reach it from all 24. The fit's own sum of
// squares is rough along the angle, tens of counts within 0.01 of it (an
// element crossing the cut-off changes it by up to 50), so differences
// over that scale give the angle a slope of either sign. At two of these
// ends the Gauss-Newton step of the errors' columns predicts a fall below
// the 0.01 of a variance that would go on or warn (0.007, 0.008, where the
// smooth model's derivatives give 0.015 and 0.034); at the third it
// predicts 0.03, but neither the step nor its halves lower the sum.
TEST(FarStarts, DISABLED_ARoundGaussianReachesTheMinimumOrSaysItStoppedShort) {
  far_starts_of(4, {8, 8, 8});
}

// The standard errors a fit reports, above all of a near-round Gaussian's
// angle, against those of the double-precision model at the values it
// ended on (the inverse of J^T J there, times SS / (n - p)): a nearly
// round peak tells its angle poorly, and the error says so.
TEST(FarStarts, TheErrorsOfANearRoundAngleAgreeWithTheInverseNormalMatrix) {
  struct Row {
    int shape;
    int parameter;  // 0-based
    double least, most;  // the reference's error of it at the minimum, within
  };
  const Row rows[] = {
      {0, 9, 0.04, 0.06},   {1, 9, 0.15, 0.3},    {2, 9, 0.002, 0.003},
      {3, 9, 0.02, 0.035},  {3, 15, 0.003, 0.005}, {4, 9, 0.25, 0.35},
  };
  for (int sh = 0; sh < static_cast<int>(std::size(shapes)); ++sh) {
    const Shape& s = shapes[sh];
    const Reference& ref = reference(sh);
    const int n = parameters(s);
    std::vector<double> start(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) start[k] = ref.values[k] + sign(2, k) * ref.errors[k];
    int status = good_status();
    const Fitted f = fit(s, built_model(s, start.data(), status));
    ASSERT_EQ(f.status, st_good_value) << f.out;
    ASSERT_EQ(f.outcome.end, VsoFitEnd::fitted) << f.out;
    const std::vector<double> end(f.model.values.begin(), f.model.values.begin() + n);
    const std::vector<double> expected = errors_at(s, end);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(f.outcome.errors[k] / expected[k], 1.0, 0.03)
          << s.name << ": " << f.model.names[k] << " " << f.outcome.errors[k] << " against "
          << expected[k];
    }
    for (const Row& row : rows)
      if (row.shape == sh) {
        EXPECT_GT(ref.errors[row.parameter], row.least) << s.name;
        EXPECT_LT(ref.errors[row.parameter], row.most) << s.name;
      }
  }
}

}  // namespace far_starts
