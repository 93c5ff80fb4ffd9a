// The cone residual, engine runs and error estimate of the ring fits.
#include "diffraction/calibrant/ring_residuals.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_search.h"
#include "formats/codecs/fixed_fields.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi_f = vso_pi;
constexpr float two_pi_f = vso_two_pi;

// Intensity weights sqrt(I / g) / sqrt(I1 / g), I1 the first point's; all 1
// when the reference gives no usable scale.
struct Weights {
  // While this is false, of() answers 1 for any intensity, so a weighted fit without a usable
  // reference behaves like an unweighted one.
  bool usable = false;
  double reference = 1.0;  // I1 / g
  double gain = 1.0;
  // With gain 2, a first intensity of 100 and a point of 400, the reference is 50, q is 200 and
  // the weight sqrt(200 / 50) = 2. A point whose q is not positive gets weight 0: it adds nothing
  // to the sum of squares but still counts as a point.
  double of(float intensity) const {
    if (!usable) return 1.0;
    const double q = double(intensity) / gain;
    return q > 0.0 ? std::sqrt(q / reference) : 0.0;
  }
};

// The reference is the first point of the first ring that has any, hence the break after one hit.
// If that point gives no positive finite reference, later points are not tried and the weights
// stay unusable.
Weights ring_weights(const VsoRingFitData& data) {
  Weights w;
  const float gain = data.detector_gain;
  for (int r = 0; r < data.num_rings; ++r) {
    if (data.rings->counts[r] > 0) {
      w.gain = gain;
      w.reference = double(data.rings->intensities[r][0]) / gain;
      w.usable = gain != 0.0f && std::isfinite(w.reference) && w.reference > 0.0;
      break;
    }
  }
  return w;
}

}  // namespace

const VsoRingFitData* vso_ring_fit_data(const void* argument1, const char* position,
                                        int& termination, int& status) {
  const auto* data = static_cast<const VsoRingFitData*>(argument1);
  // The cast cannot check what the pointer really refers to, so a model function must be run with
  // a VsoRingFitData as its first user argument. Only a null record or a record without rings is
  // caught here.
  if (data != nullptr && data->rings != nullptr) return data;
  termination = 1;
  st_set(vso_bad_state, position, status);
  return nullptr;
}

int vso_ring_point_count(const VsoComRings& rings, int num_rings) {
  int n = 0;
  // A negative count is taken as an empty ring, which agrees with the point loops elsewhere that
  // simply do not run for it.
  for (int r = 0; r < num_rings; ++r) n += std::max(rings.counts[r], 0);
  return n;
}

bool vso_cone_radius(double dx, double dy, double distance, double t, double cos_rho,
                     double sin_rho, double cos_tau, double sin_tau, double& radius) {
  // Turns the offset into the frame of the tilt, u along the inclination and v across it. Without
  // tilt or rotation an offset of (3, 4) gives a radicand of 16 + 9 = 25 and a radius of 5.
  const double u = dx * cos_rho + dy * sin_rho;
  const double v = -dx * sin_rho + dy * cos_rho;
  const double t2 = t * t;
  const double radicand =
      v * v + u * u * (cos_tau * cos_tau - t2 * sin_tau * sin_tau) - 2.0 * distance * t2 * sin_tau * u;
  // Written as a negated comparison so that a NaN radicand is refused too. The caller's radius is
  // left as it was.
  if (!(radicand >= 0.0)) return false;
  radius = std::sqrt(radicand);
  return true;
}

void vso_cone_residuals(const VsoRingFitData& control, const VsoConeFrame& f, const double* tans,
                        const bool* cones, int limit, float* model) {
  const VsoComRings& rings = *control.rings;
  // The sines and cosines are the same for all points of one evaluation, so they are worked out
  // once, outside the loops.
  const double cos_rho = std::cos(f.tilt_rotation), sin_rho = std::sin(f.tilt_rotation);
  const double cos_tau = std::cos(f.tilt_angle), sin_tau = std::sin(f.tilt_angle);
  const Weights weights = control.weighted ? ring_weights(control) : Weights{};
  int m = 0;
  for (int r = 0; r < control.num_rings && m < limit; ++r) {
    const double t = tans[r];
    // m advances with each point, refused ones included, so model[m] keeps matching the ring and
    // point order. vso_judge_ring_fit walks the residuals in this same order and would pair them
    // with wrong points if one were skipped.
    for (int i = 0; i < rings.counts[r] && m < limit; ++i, ++m) {
      double radius = 0.0;
      if (!cones[r] || !vso_cone_radius(rings.x[r][i] - f.x_beam, rings.y[r][i] - f.y_beam,
                                        f.distance, t, cos_rho, sin_rho, cos_tau, sin_tau,
                                        radius)) {
        // The penalty is stored without a weight, so a faint point that the model refuses costs as
        // much as a bright one.
        model[m] = vso_ring_penalty;
        continue;
      }
      // Positive when the point lies outside the cone of its ring, negative when it lies inside.
      double residual = radius - f.distance * t;
      if (control.weighted) residual *= weights.of(rings.intensities[r][i]);
      model[m] = static_cast<float>(residual);
    }
  }
}

void vso_ring_engine_run(int info_level, model_function function, const VsoRingFitData& data,
                         int n, int npar, const int* constraints, const float* scales,
                         float* parameters, float* model, int& fit_result, int& calls,
                         int& status) {
  // The engine's own sum of squares is dropped; vso_ring_fit_runs forms the sum again from
  // residuals at the returned parameters.
  float engine_sum = 0.0f;
  // The engine hands its user arguments on as they are; the model functions
  // only read through this one.
  void* argument = const_cast<VsoRingFitData*>(&data);
  ma_modelfit(info_level, function, false, false, false, n, 1, nullptr, nullptr, nullptr, 1, 1,
              n, 1, 1, 300, 1.0e-5f, 100.0f, 5.0e-7f, argument, nullptr, nullptr, nullptr, npar,
              constraints, scales, n, 1, false, parameters, model, fit_result, calls, engine_sum,
              status);
}

void vso_ring_fit_runs(int info_level, model_function function, const VsoRingFitData& data,
                       int n, int npar, const int* constraints, const float* scales,
                       float* parameters, int calls_width, double& sum,
                       std::vector<float>& model, int& status) {
  model.assign(static_cast<std::size_t>(n), 0.0f);
  int fit_result = 0, calls = 0;
  // The second run starts from the parameters the first one left in place. A positive fit_result
  // only brings a warning and the loop goes on, while a bad status ends it and leaves sum unset by
  // this function.
  for (int run = 0; run < 2 && status == st_good_value; ++run) {
    vso_ring_engine_run(info_level, function, data, n, npar, constraints, scales, parameters,
                        model.data(), fit_result, calls, status);
    if (status == st_good_value && fit_result > 0)
      io_write("WARNING: Problem fitting the powder pattern", status);
  }
  if (status != st_good_value) return;
  int termination = 0;
  // Refills model at the final parameters, so that sum and the residuals handed back belong to the
  // same point. The termination flag is not looked at here.
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, const_cast<VsoRingFitData*>(&data),
           nullptr, nullptr, nullptr, npar,
           parameters, n, 1, false, termination, model.data(), status);
  sum = 0.0;
  // Squares are added in double, since many small float residuals would lose digits in a float
  // total.
  for (const float r : model) sum += double(r) * r;
  io_write("INFO: Number of function calls = " + fio_field_i(calls, calls_width), status);
  io_write("INFO: Sum of squares = " + fio_field_g(sum, 14, 5, false), status);
}

float vso_ring_position_error(double sum, int n, int p, const VsoRingFitData& data) {
  if (!(sum > 0.0)) return 0.0f;
  // With no more points than fitted quantities, n - p is zero or negative and the quotient below
  // would have no meaning.
  if (n <= p) return vso_undetermined_error;
  double scale = 1.0;
  if (data.weighted) {
    const Weights w = ring_weights(data);
    double total = 0.0;
    for (int r = 0; r < data.num_rings; ++r)
      for (int i = 0; i < data.rings->counts[r]; ++i)
        total += w.of(data.rings->intensities[r][i]);
    const double mean = total / n;
    // The sum holds squared weighted residuals, so the mean weight is divided out squared. A sum
    // of 2.8e-7 with n - p = 7 gives 2e-4 m unweighted; a mean weight of 2 makes the scale 4 and
    // the error 1e-4 m.
    scale = mean > 0.0 ? mean * mean : 1.0;
  }
  return static_cast<float>(std::sqrt(sum / scale / (n - p)));
}

namespace {

// The residuals' derivatives by parameter j by central differences of a
// thousandth of its scale; false when the model refused a trial.
bool residual_column(model_function function, const VsoRingFitData& data, int n, int npar,
                     const float* scales, const float* parameters, int j, double* column,
                     int& status) {
  // The trials run on a copy, so the caller's parameters stay untouched, and each shift starts
  // from parameters[j] rather than from the value shifted before.
  std::vector<float> p(parameters, parameters + npar), up(static_cast<std::size_t>(n)),
      down(static_cast<std::size_t>(n));
  void* argument = const_cast<VsoRingFitData*>(&data);
  // The scale of a varied parameter must not be zero, or the step that divides the difference
  // vanishes.
  const float h = 1.0e-3f * scales[j];
  int termination = 0;
  p[j] = parameters[j] + h;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, argument, nullptr, nullptr, nullptr, npar,
           p.data(), n, 1, false, termination, up.data(), status);
  p[j] = parameters[j] - h;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, argument, nullptr, nullptr, nullptr, npar,
           p.data(), n, 1, false, termination, down.data(), status);
  if (status != st_good_value || termination != 0) return false;
  const double step = (double(parameters[j]) + h) - (double(parameters[j]) - h);
  // A point that gets the penalty in both trials has derivative 0, since the two equal values
  // cancel.
  for (int i = 0; i < n; ++i) column[i] = (double(up[i]) - down[i]) / step;
  return true;
}

// The normal matrix of m columns of n values, scaled to a unit diagonal and
// taken apart into its eigenvectors (Jacobi's rotations; it is symmetric).
// An eigenvalue lost to rounding is a combination of the columns that no
// value depends on.
class NormalMatrix {
 public:
  // Column r takes up the n values from r * n onwards. A caller must ask usable() before
  // variance() or solve(), because the constructor stops before the rotations when a column has no
  // finite positive length.
  NormalMatrix(const std::vector<double>& columns, int n, int m) : m_(m) {
    a_.assign(static_cast<std::size_t>(m) * m, 0.0);
    unit_.assign(static_cast<std::size_t>(m), 0.0);
    vectors_.assign(static_cast<std::size_t>(m) * m, 0.0);
    for (int r = 0; r < m; ++r)
      for (int c = 0; c <= r; ++c) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
          sum += columns[static_cast<std::size_t>(r) * n + i] *
                 columns[static_cast<std::size_t>(c) * n + i];
        // Only the lower half is summed and then mirrored, which makes the matrix exactly
        // symmetric, as the rotations need.
        at(a_, r, c) = at(a_, c, r) = sum;
      }
    for (int r = 0; r < m; ++r) {
      const double d = at(a_, r, r);
      if (!std::isfinite(d) || !(d > 0.0)) {
        usable_ = false;
        return;
      }
      // A column (3, 4) has the diagonal 25 and the factor 0.2, so its scaled diagonal is 25 * 0.2
      // * 0.2 = 1. This puts metres and radians on one footing, and the factors are kept to undo
      // the scaling in the results.
      unit_[static_cast<std::size_t>(r)] = 1.0 / std::sqrt(d);
    }
    for (int r = 0; r < m; ++r)
      for (int c = 0; c < m; ++c) at(a_, r, c) *= unit_[r] * unit_[c];
    // The eigenvector matrix starts as the identity and gathers each rotation applied to a_.
    for (int r = 0; r < m; ++r) at(vectors_, r, r) = 1.0;
    rotate();
  }
  bool usable() const { return usable_; }
  // The variance of parameter r for unit errors of the values; false when
  // it has a part in a lost combination.
  bool variance(int r, double& v) const {
    v = 0.0;
    for (int k = 0; k < m_; ++k) {
      const double part = at(vectors_, r, k), value = at(a_, k, k);
      // Two equal columns give the scaled matrix (1 1; 1 1) with eigenvalues 2 and 0, and both
      // parameters have a part of about 0.707 in the lost one, so both are refused. Parts up to
      // 1.0e-6 pass as rounding. After false, v holds only a partial sum and must not be used.
      if (value > lost) {
        v += part * part / value;
      } else if (std::fabs(part) > 1.0e-6) {
        return false;
      }
    }
    // The sum was formed for scaled columns; the squared factor brings it back to the parameter's
    // own units.
    v *= unit_[static_cast<std::size_t>(r)] * unit_[static_cast<std::size_t>(r)];
    return true;
  }
  // x = (J^T J)^+ b over the kept combinations; returns b^T x.
  double solve(const std::vector<double>& b, std::vector<double>& x) const {
    // b must be J^T times the residuals, in the same column order as the matrix. It is scaled by
    // unit_ on the way in and x by unit_ on the way out, so x comes back in the parameters' units.
    x.assign(static_cast<std::size_t>(m_), 0.0);
    double explained = 0.0;
    for (int k = 0; k < m_; ++k) {
      const double value = at(a_, k, k);
      // Leaving out a lost combination avoids dividing by a value near zero; x then simply has no
      // part along it.
      if (!(value > lost)) continue;
      double dot = 0.0;
      for (int r = 0; r < m_; ++r) dot += at(vectors_, r, k) * b[r] * unit_[r];
      // This is the share of the residuals' sum of squares that the combination accounts for.
      // Callers use the total as what a linear fit of these columns would remove.
      explained += dot * dot / value;
      for (int r = 0; r < m_; ++r) x[r] += at(vectors_, r, k) * dot / value * unit_[r];
    }
    return explained;
  }

 private:
  // With a unit diagonal the eigenvalues add up to the number of columns, so one fixed threshold
  // serves whatever the parameters' units are.
  static constexpr double lost = 1.0e-10;  // of the unit diagonal's scale
  double& at(std::vector<double>& v, int r, int c) { return v[static_cast<std::size_t>(r) * m_ + c]; }
  double at(const std::vector<double>& v, int r, int c) const {
    return v[static_cast<std::size_t>(r) * m_ + c];
  }
  void rotate() {
    const int m = m_;
    for (int sweep = 0; sweep < 100; ++sweep) {
      double off = 0.0;
      for (int r = 0; r < m; ++r)
        for (int c = r + 1; c < m; ++c) off += at(a_, r, c) * at(a_, r, c);
      // Ends the sweeps once the elements off the diagonal are negligible. The negated test also
      // stops on NaN, and the sweep limit bounds the work in any case.
      if (!(off > 1.0e-30 * m)) break;
      for (int p = 0; p < m; ++p)
        for (int q = p + 1; q < m; ++q) {
          const double apq = at(a_, p, q);
          if (apq == 0.0) continue;
          // Picks the smaller of the two angles that clear element (p, q), so t stays within
          // -1..1. For (1 0.5; 0.5 1), theta is 0 and t is 1, and the diagonal becomes 0.5 and
          // 1.5.
          const double theta = 0.5 * (at(a_, q, q) - at(a_, p, p)) / apq;
          const double t =
              (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
          const double cs = 1.0 / std::sqrt(t * t + 1.0), sn = t * cs;
          // Columns are turned first, then rows on the result; both passes are needed for the
          // matrix to stay symmetric and keep its eigenvalues. Each pair is read into locals
          // before either element is overwritten.
          for (int k = 0; k < m; ++k) {
            const double akp = at(a_, k, p), akq = at(a_, k, q);
            at(a_, k, p) = cs * akp - sn * akq;
            at(a_, k, q) = sn * akp + cs * akq;
          }
          for (int k = 0; k < m; ++k) {
            const double apk = at(a_, p, k), aqk = at(a_, q, k);
            at(a_, p, k) = cs * apk - sn * aqk;
            at(a_, q, k) = sn * apk + cs * aqk;
          }
          // Only columns are turned here, so column k ends up as the eigenvector that belongs to
          // the diagonal element k of a_.
          for (int k = 0; k < m; ++k) {
            const double vkp = at(vectors_, k, p), vkq = at(vectors_, k, q);
            at(vectors_, k, p) = cs * vkp - sn * vkq;
            at(vectors_, k, q) = sn * vkp + cs * vkq;
          }
        }
    }
  }

  int m_;
  bool usable_ = true;
  // After rotate() the diagonal of a_ holds the eigenvalues and its former contents are gone. Rows
  // of vectors_ and entries of unit_ stay in the order of the columns passed in.
  std::vector<double> a_, unit_, vectors_;
};

// The standard errors of the parameters `varied` from their columns (n
// values each), for values that err by sigma: +infinity for a parameter no
// value depends on or with a part in a lost combination.
void column_errors(std::vector<double>& columns, int n, std::vector<int> varied, double sigma,
                   double* errors) {
  // A parameter no residual depends on (the angle of a ring with no points)
  // is undetermined on its own; the others are judged without it.
  int m = static_cast<int>(varied.size()), kept = 0;
  // Packs the usable columns to the front of the caller's buffer and their indices to the front of
  // varied. With varied {0, 1, 4} and a zero column for 1, errors[1] becomes infinite and {0, 4}
  // remain. The buffer no longer matches the caller's own list afterwards.
  for (int c = 0; c < m; ++c) {
    const double* column = columns.data() + static_cast<std::size_t>(c) * n;
    if (std::none_of(column, column + n, [](double v) { return v != 0.0; })) {
      errors[varied[static_cast<std::size_t>(c)]] = std::numeric_limits<double>::infinity();
      continue;
    }
    if (kept != c)
      std::copy(column, column + n, columns.data() + static_cast<std::size_t>(kept) * n);
    varied[static_cast<std::size_t>(kept++)] = varied[static_cast<std::size_t>(c)];
  }
  m = kept;
  if (m == 0) return;
  // A parameter's variance is the sum over the eigenvectors of its part
  // squared over the eigenvalue. A parameter with a part in a lost
  // combination is not determined (a centre that a tilt can stand for, on
  // a short arc), while one without keeps its error (a distance that trades
  // against a ring's angle leaves the centre alone).
  const NormalMatrix normal(columns, n, m);
  for (int r = 0; r < m; ++r) {
    double variance = 0.0;
    // The matrix gives the variance for unit errors, so its root is multiplied by sigma. If the
    // matrix as a whole is unusable, all the kept parameters come out undetermined.
    errors[varied[static_cast<std::size_t>(r)]] =
        normal.usable() && normal.variance(r, variance) ? sigma * std::sqrt(variance)
                                                        : std::numeric_limits<double>::infinity();
  }
}

}  // namespace

void vso_ring_fit_errors(model_function function, const VsoRingFitData& data, int n, int npar,
                         const int* constraints, const float* scales, const float* parameters,
                         double sigma, double* errors, int& status) {
  // Held parameters are not visited again, so this zero is their answer. It is also what remains
  // in place when there is nothing to vary, no point, or a bad status.
  std::fill(errors, errors + npar, 0.0);
  std::vector<int> varied;
  for (int j = 0; j < npar; ++j)
    if ((constraints[j] & 1) == 0) varied.push_back(j);
  const int m = static_cast<int>(varied.size());
  if (m == 0 || n < 1) return;
  std::vector<double> columns(static_cast<std::size_t>(n) * m);
  for (int c = 0; c < m; ++c)
    if (!residual_column(function, data, n, npar, scales, parameters,
                         varied[static_cast<std::size_t>(c)],
                         columns.data() + static_cast<std::size_t>(c) * n, status)) {
      // A bad status leaves the zeros and the caller must look at it. A mere refusal by the model
      // marks all varied parameters undetermined, even those whose columns were already found.
      if (status != st_good_value) return;
      for (const int j : varied) errors[j] = std::numeric_limits<double>::infinity();
      return;
    }
  column_errors(columns, n, varied, sigma, errors);
}

namespace {

// Takes its argument by value because the selection reorders it.
double median_of(std::vector<double> v) {
  if (v.empty()) return 0.0;
  const std::size_t mid = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
  double m = v[mid];
  // After nth_element the lower half holds the smaller values, so its maximum is the other middle
  // one: {4, 1, 3, 2} gives 3 and 2, hence 2.5.
  if (v.size() % 2 == 0) m = 0.5 * (m + *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)));
  return m;
}

// The fewest points of a ring whose own trend is judged.
constexpr int least_judged_points = 10;
constexpr int trend_terms = 5;  // mean, first and second harmonics

// The systematic part of one ring's residuals e at azimuths phi.
VsoRingMiss ring_miss(const std::vector<double>& phi, const std::vector<double>& e,
                      double width) {
  // The defaults, with points at 0, are what each early return below hands back;
  // vso_judge_ring_fit reads that as a ring not judged.
  VsoRingMiss miss;
  const int n = static_cast<int>(e.size());
  const auto term = [&](int k, double a) {
    switch (k) {
      case 0: return 1.0;
      case 1: return std::cos(a);
      case 2: return std::sin(a);
      case 3: return std::cos(2.0 * a);
      default: return std::sin(2.0 * a);
    }
  };
  // Marks the points that take part in the fit. The trend is evaluated at all points in each
  // round, so one that was left out can come back when the next trend runs closer to it.
  std::vector<bool> in(static_cast<std::size_t>(n), true);
  std::vector<double> fitted(static_cast<std::size_t>(n), 0.0), c;
  int used = n, p = 0;
  double explained = 0.0, scatter = 0.0;
  for (int round = 0; round < 3; ++round) {
    std::vector<double> columns(static_cast<std::size_t>(trend_terms) * used);
    std::vector<double> b(trend_terms, 0.0);
    for (int k = 0; k < trend_terms; ++k) {
      int at = 0;
      for (int i = 0; i < n; ++i) {
        if (!in[i]) continue;
        const double v = term(k, phi[i]);
        // Only points taking part are packed, so a column is used long, not n, and the matrix
        // below must be given the same length.
        columns[static_cast<std::size_t>(k) * used + at++] = v;
        b[k] += v * e[i];
      }
    }
    const NormalMatrix normal(columns, used, trend_terms);
    if (!normal.usable()) return miss;
    explained = normal.solve(b, c);
    // The terms the points tell apart: on a short arc fewer than five.
    p = 0;
    for (int k = 0; k < trend_terms; ++k) {
      double v = 0.0;
      p += normal.variance(k, v) ? 1 : 0;
    }
    // Keeps at least one degree of freedom, without which the root of 2 p - 1 further down would
    // be taken of a negative number.
    p = std::max(p, 1);
    std::vector<double> deviations;
    for (int i = 0; i < n; ++i) {
      double g = 0.0;
      for (int k = 0; k < trend_terms; ++k) g += c[k] * term(k, phi[i]);
      fitted[i] = g;
      if (in[i]) deviations.push_back(std::fabs(e[i] - g));
    }
    if (used <= p) return miss;
    // The factor 1.4826 turns a median absolute deviation into a standard deviation for normal
    // errors, and the root makes up for the fitted terms. With 20 points and 5 terms it is sqrt(20
    // / 15), about 1.155, so a median of 10 micrometres becomes about 17.
    scatter = 1.4826 * median_of(deviations) * std::sqrt(double(used) / double(used - p));
    // A scatter of zero could serve neither as the limit for outlying points nor as the divisor of
    // the significance below.
    if (!(scatter > 0.0)) return miss;
    int now = 0;
    for (int i = 0; i < n; ++i) {
      in[i] = std::fabs(e[i] - fitted[i]) <= vso_outlying_scatter * scatter;
      now += in[i] ? 1 : 0;
    }
    if (now < least_judged_points) return miss;
    used = now;
  }
  miss.points = used;
  miss.scatter = scatter;
  for (int i = 0; i < n; ++i) miss.offset += in[i] ? e[i] / used : 0.0;
  double most = 0.0;
  for (int i = 0; i < n; ++i) {
    // The comparison uses magnitudes while most keeps the sign, so the report can tell a miss
    // outwards from one inwards. It is taken from the smooth trend, not from a single noisy
    // residual.
    if (!in[i] || std::fabs(fitted[i]) <= std::fabs(most)) continue;
    most = fitted[i];
    miss.azimuth = phi[i];
  }
  miss.largest = most;
  miss.trend = std::sqrt(std::max(explained, 0.0) / used);
  // The sum of squares the trend explains is chi-square with p degrees of
  // freedom for pure scatter; sqrt(2 chi^2) - sqrt(2 p - 1) is then about
  // a standard normal deviate.
  const double q = std::max(explained, 0.0) / (scatter * scatter);
  // With q = 50 and p = 5 this is sqrt(100) - sqrt(9) = 7, which is above the limit of 6.
  miss.sigmas = std::sqrt(2.0 * q) - std::sqrt(2.0 * p - 1.0);
  // Significance alone grows with the number of points, so the size of the trend has to pass as
  // well. For a width of 0.5 mm the last condition asks for at least 0.5 / 25 = 0.02 mm.
  miss.systematic = miss.sigmas > vso_systematic_sigmas && miss.trend >= miss.scatter &&
                    miss.trend >= width / vso_sampled_width_share;
  return miss;
}

}  // namespace

bool VsoFitScatter::fits() const { return !miss.systematic && !wavelength_refuted(); }

bool VsoFitScatter::wavelength_points() const {
  // A refined wavelength cannot be pointed to, since its held flag is false.
  return wavelength_held && wavelength_sigmas > vso_systematic_sigmas &&
         wavelength_removes >= scatter;
}

bool VsoFitScatter::wavelength_refuted() const {
  // Stricter than wavelength_points(): a change that stands out of the scatter but is small
  // against the ring width is pointed to without being refuted, and so does not make fits() false.
  return wavelength_points() && wavelength_removes >= width / vso_sampled_width_share;
}

bool VsoFitScatter::fixes_centre(double pixel) const {
  // An infinite error, the mark of a centre the points do not determine, fails this test without a
  // special case. The pixel size must be in metres like the error.
  return centre_error <= vso_most_centre_error * pixel;
}

bool VsoFitScatter::fixes_tilt(double pixel) const {
  return tilt_move <= vso_most_centre_error * pixel;
}

// Evaluates the residuals once, judges them ring by ring, then takes derivative columns to find
// the parameters' errors and what freeing a held wavelength would bring. With no points or a bad
// status on entry the default record comes back, in which nothing has been judged.
VsoFitScatter vso_judge_ring_fit(model_function function, const VsoRingFitData& data, int npar,
                                 const int* constraints, const float* scales,
                                 const float* parameters, const VsoRingFitRoles& roles,
                                 int& status) {
  VsoFitScatter f;
  const int n = vso_ring_point_count(*data.rings, data.num_rings);
  if (n < 1 || status != st_good_value) return f;
  std::vector<float> residuals(static_cast<std::size_t>(n));
  int termination = 0;
  function(false, n, 1, nullptr, nullptr, 1, 1, n, 1, const_cast<VsoRingFitData*>(&data), nullptr,
           nullptr, nullptr, npar, parameters, n, 1, false, termination, residuals.data(),
           status);
  if (status != st_good_value) return f;
  // Ring by ring: its scatter and what it keeps beyond it.
  double sum = 0.0, pooled = 0.0;
  int pooled_points = 0;
  std::vector<double> all_widths;
  // Runs on across the rings, because the model writes one residual per point in ring order.
  std::size_t at = 0;
  const double xc = parameters[0], yc = parameters[1];
  for (int r = 0; r < data.num_rings; ++r) {
    const int count = std::max(data.rings->counts[r], 0);
    std::vector<double> phi, e, widths;
    for (int i = 0; i < count; ++i, ++at) {
      const double v = residuals[at];
      sum += v * v;
      phi.push_back(std::atan2(double(data.rings->y[r][i]) - yc, double(data.rings->x[r][i]) - xc));
      e.push_back(v);
      widths.push_back(data.rings->widths[r][i]);
      all_widths.push_back(data.rings->widths[r][i]);
    }
    // A ring this short has already entered the overall residual and the median width; it is only
    // kept out of the trend and the pooled scatter.
    if (count < least_judged_points) continue;
    VsoRingMiss miss = ring_miss(phi, e, median_of(widths));
    if (miss.points == 0) continue;
    miss.ring = r + 1;
    // Variances are pooled by number of points: scatters of 1 and 2 over 30 and 10 points give
    // sqrt((30 + 40) / 40), about 1.32.
    pooled += miss.scatter * miss.scatter * miss.points;
    pooled_points += miss.points;
    // A systematic ring outranks one that is not, whatever their significance; between equals the
    // higher significance wins. Ring 0 means that none has been taken yet.
    if (f.miss.ring == 0 || miss.systematic > f.miss.systematic ||
        (miss.systematic == f.miss.systematic && miss.sigmas > f.miss.sigmas))
      f.miss = miss;
  }
  f.residual = std::sqrt(sum / n);
  f.width = median_of(all_widths);
  // When no ring could be judged, the plain rms residual stands in for the scatter.
  f.scatter = pooled_points > 0 ? std::sqrt(pooled / pooled_points) : f.residual;
  const double sigma = f.scatter > 0.0 ? f.scatter : f.residual;

  // The parameters' columns: the varied ones, and a held wavelength.
  std::vector<int> varied;
  for (int j = 0; j < npar; ++j)
    if ((constraints[j] & 1) == 0) varied.push_back(j);
  const int w = roles.wavelength;
  f.wavelength_held = w >= 0 && w < npar && (constraints[w] & 1) != 0;
  std::vector<int> judged = varied;
  // The held wavelength goes last so that its column can be cut off the end, both for the
  // comparison fit and before the errors are worked out.
  if (f.wavelength_held) judged.push_back(w);
  const int m = static_cast<int>(judged.size());
  std::vector<double> columns(static_cast<std::size_t>(n) * m);
  for (int c = 0; c < m; ++c) {
    if (residual_column(function, data, n, npar, scales, parameters,
                        judged[static_cast<std::size_t>(c)],
                        columns.data() + static_cast<std::size_t>(c) * n, status))
      continue;
    if (status != st_good_value) return f;
    // A trial refused by the model leaves the derivatives unknown, so centre and tilt are marked
    // as not fixed.
    f.centre_error = f.tilt_move = std::numeric_limits<double>::infinity();
    return f;
  }
  // What a held wavelength freed would change and remove: the step of the
  // linearised fit with it, the rest refitted, against that without it.
  if (f.wavelength_held && m > 0) {
    std::vector<double> b(static_cast<std::size_t>(m), 0.0), x;
    for (int c = 0; c < m; ++c)
      for (int i = 0; i < n; ++i)
        b[c] += columns[static_cast<std::size_t>(c) * n + i] * residuals[static_cast<std::size_t>(i)];
    const NormalMatrix with(columns, n, m);
    // The first solution gives what all columns remove together; subtracting what the others
    // remove alone leaves the wavelength's own contribution to the sum of squares.
    double removed = with.usable() ? with.solve(b, x) : 0.0;
    if (m > 1) {
      std::vector<double> rest(columns.begin(), columns.end() - n), y;
      const NormalMatrix without(rest, n, m - 1);
      if (without.usable())
        removed -= without.solve(std::vector<double>(b.begin(), b.end() - 1), y);
    }
    if (with.usable() && parameters[w] != 0.0f) {
      // The solution x reproduces the residuals, so the step that cancels them is -x. It is the
      // last element because the wavelength's column is last, and dividing by the wavelength makes
      // it relative.
      f.wavelength_shift = -x[static_cast<std::size_t>(m - 1)] / parameters[w];
      f.wavelength_sigmas = std::sqrt(std::max(removed, 0.0)) / sigma;
      f.wavelength_removes = std::sqrt(std::max(removed, 0.0) / n);
    }
    // From here on the columns match varied again, one for one.
    columns.resize(columns.size() - static_cast<std::size_t>(n));
  }
  const int mv = static_cast<int>(varied.size());
  std::vector<double> e(static_cast<std::size_t>(npar), 0.0);
  // How far each varied parameter's column moves a point at most, kept
  // before the errors' analysis reorders the columns.
  std::vector<double> reach(static_cast<std::size_t>(npar), 0.0);
  for (int c = 0; c < mv; ++c) {
    const double* column = columns.data() + static_cast<std::size_t>(c) * n;
    double most = 0.0;
    for (int i = 0; i < n; ++i) most = std::max(most, std::fabs(column[i]));
    reach[static_cast<std::size_t>(varied[static_cast<std::size_t>(c)])] = most;
  }
  if (mv > 0) column_errors(columns, n, varied, sigma, e.data());
  // A held coordinate has error 0, so the other one decides. The model must have at least the two
  // centre parameters.
  f.centre_error = std::max(e[0], e[1]);
  for (const int j : {roles.rotation, roles.tilt}) {
    if (j < 0 || j >= npar || (constraints[j] & 1) != 0) continue;
    const double r = reach[static_cast<std::size_t>(j)];
    // The reach is metres per radian, so 0.2 times an error of 1e-4 rad moves a point by 2e-5 m.
    // The guard keeps a column of zeros, whose error is infinite, from producing 0 times infinity,
    // which is NaN.
    if (r > 0.0) f.tilt_move = std::max(f.tilt_move, r * e[static_cast<std::size_t>(j)]);
  }
  const int d = roles.distance;
  // Both must be refined for a trade-off to exist; otherwise the two relative errors stay 0. A
  // distance of 0.2 m with an error of 0.0004 m gives 2e-3, which is above vso_traded_off.
  if (w >= 0 && d >= 0 && w < npar && d < npar && (constraints[w] & 1) == 0 &&
      (constraints[d] & 1) == 0 && parameters[w] != 0.0f && parameters[d] != 0.0f) {
    f.wavelength_error = e[static_cast<std::size_t>(w)] / std::fabs(parameters[w]);
    f.distance_error = e[static_cast<std::size_t>(d)] / std::fabs(parameters[d]);
  }
  return f;
}

float vso_wrap_rotation(float rho) {
  // An infinite angle would never come into range by subtracting turns, so the loop below would
  // not end.
  if (!std::isfinite(rho)) return rho;
  // For very large floats a single turn is lost in rounding and the loop could stall. fmod keeps
  // the sign and leaves less than one turn, after which a value such as 4.0 becomes about -2.283.
  if (std::fabs(rho) > 100.0f) rho = std::fmod(rho, two_pi_f);
  while (std::fabs(rho) > pi_f) rho += rho > pi_f ? -two_pi_f : two_pi_f;
  return rho;
}
