// The least-squares engine on the 2-D fit model, through vso_funvenso with
// its features kept, the tiled road (the 2-D fit's) against the dense road
// (the engine's other callers') in the same run.
//
// Targets:
//   - one iteration of a 2048 x 2048 fit of 129 parameters (a 3 x 3
//     Chebyshev background and 20 Gaussians; the budget of P + 2
//     evaluations ends it after one step) within 40 passes of the region
//     (the counter "passes": its time over that of a plain pass forming
//     the residuals, timed in the same benchmark) and under 200 MB of
//     memory at its peak, the image, the model and the data included
//     (the counter "peak_MB");
//   - the whole fit of 256 x 256 with 30 Gaussians and a level (181
//     parameters) in at most 0.3 of the time of scipy's least_squares
//     (method "lm" with the analytic Jacobian, x_scale "jac", the three
//     tolerances 1e-5) on the same model and data: the counter
//     "of_scipy";
//   - the same final parameters as the dense road, within its tolerance
//     (the counter "from_dense": the largest difference in optimiser
//     units, each Gaussian in the form nearest the dense road's; also
//     checked by tests/maths/least_squares_tiles_test.cpp).
//
// Figures of scipy 1.10.1 (Debian python3-scipy), measured by hand on
// 2026-12-19 under taskset -c 14 with one BLAS thread, by a script of
// scipy.optimize.least_squares on the model and data made here (the same
// formulas, cut-off, noise and start values, in double): the 256 x 256 fit
// of 30 Gaussians takes 29.96 s (best of two; 13 evaluations, 11
// Jacobians). The same day and core, the 2-D fit before the tiled road
// (the dense road, as BM_Fit30Gaussians/1/0 still measures it): the
// 256 x 256 fit 6.07 s (729 evaluations, 0.20 of scipy); one 2048 x 2048
// iteration 69.6 s with a peak of 2265 MB (the Jacobian alone 2.1 GB).
// After it: the 256 x 256 fit 53 to 79 ms (0.002 to 0.003 of scipy), the
// 2048 x 2048 iteration 130 to 146 ms, 30 to 35 passes, 80.5 MB.
// On 2026-12-28 under taskset -c 12 (load average 20 to 25), the tiled
// road with parameters in their own units: 1095 evaluations (six
// Jacobians), 47 to 49 ms; the road before it, built from its commit and
// run in the same minutes: 729 evaluations (four), 47 to 49 ms. Both end
// on the same sum of squares. How many Jacobians the path takes moves
// between four and seven with the difference steps alone: uniform steps
// of 10, 30, 100, 300 and 1000 times the root of the difference step, in
// the old units, take 1095, 1095, 729, 729 and 1093 evaluations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/bench_threads.h"
#include "fitting/feature_tiles.h"
#include "fitting/fit_model.h"
#include "maths/least_squares.h"
#include "services/status.h"

namespace {
// Bytes held through operator new, now and at their peak (atomic: the fit
// may allocate on several threads).
std::atomic<std::int64_t> eb_current{0}, eb_peak{0};
constexpr double eb_scipy_seconds = 29.96;
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const std::int64_t now = eb_current += static_cast<std::int64_t>(n);
  std::int64_t peak = eb_peak.load();
  while (now > peak && !eb_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - 16;
  eb_current -= static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace {

struct EbProblem {
  int n;
  std::vector<float> axis, data, model, values, scales;
  std::vector<int> codes, constraints;
  VsoFitModel fit_model;
  explicit EbProblem(int size)
      : n(size), axis(static_cast<std::size_t>(size)),
        data(static_cast<std::size_t>(size) * size), model(data.size()) {
    for (int i = 0; i < n; ++i) axis[static_cast<std::size_t>(i)] = i + 0.5f;
  }
  void add(int type, std::vector<float> p, std::vector<float> s) {
    const int feature = ++fit_model.shape.number_features;
    for (std::size_t k = 0; k < p.size(); ++k) {
      const auto i = static_cast<std::size_t>(fit_model.total_params++);
      fit_model.values[i] = p[k];
      fit_model.scales[i] = s[k];
      fit_model.descriptions[i] = static_cast<int>(k + 1) * 10000 + type * 100 + feature;
    }
  }
  void shape(int order) {
    VsoFitShape& b = fit_model.shape;
    b.x_order = b.y_order = order;
    b.x_min_poly = b.y_min_poly = 0.5f;
    b.x_max_poly = b.y_max_poly = n - 0.5f;
  }
  // The data: the model at its values and a repeatable noise of 0.5.
  void make_data() {
    VsoFitEvaluation e = evaluation(nullptr);
    int status = st_good_value, termination = 0;
    vso_funvenso(false, n, n, nullptr, nullptr, 1, 1, n, n, &e, nullptr, nullptr, nullptr,
                 fit_model.total_params, fit_model.values.data(), n, n, true, termination,
                 data.data(), status);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^
                          static_cast<std::uint32_t>(j) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        data[static_cast<std::size_t>(j) * n + i] +=
            0.5f * static_cast<float>((h & 0xffff) / 65536.0 - 0.5);
      }
    constraints.assign(static_cast<std::size_t>(fit_model.total_params), 0);
  }
  // The model's evaluation record on the bench's geometry.
  VsoFitEvaluation evaluation(VsoFeatureCache* cache) const {
    VsoGeometry g;
    g.x_pixel_size = g.y_pixel_size = 1e-4f;
    g.distance = 0.315f;
    return vso_fit_evaluation(fit_model, g, axis.data(), axis.data(), cache);
  }
  // The tiled road's record of a fit of `total` parameters on `e`.
  ma_tiled_fit tiled_fit(VsoFitEvaluation& e, int total) {
    ma_tiled_fit f;
    f.function = vso_funvenso;
    f.changes = vso_funvenso_written;
    f.reach = vso_funvenso_reach;
    f.xmaxdat = f.ymaxdat = n;
    f.data = data.data();
    f.xendelm = f.yendelm = n;
    f.arguments = {&e, nullptr, nullptr, nullptr};
    f.npar = total;
    f.constraints = constraints.data();
    f.parameter_scales = fit_model.scales.data();
    return f;
  }
  // Fits from `p` with the budget; on the tiled road or the dense one.
  int fit(std::vector<float>& p, int calls, bool tiled) {
    VsoFeatureCache cache;
    VsoFitEvaluation e = evaluation(&cache);
    int status = st_good_value, result = 0, evaluations = 0;
    float ss = 0.0f;
    const int total = static_cast<int>(p.size());
    if (tiled) {
      ma_tiled_fit f = tiled_fit(e, total);
      f.max_fun_calls = calls;
      ma_modelfit_tiles(f, p.data(), model.data(), result, evaluations, ss, status);
    } else {
      ma_modelfit(0, vso_funvenso, false, false, true, n, n, data.data(), nullptr, nullptr, 1, 1,
                  n, n, 1, calls, 1e-5f, 100.0f, 5e-7f, &e, nullptr, nullptr, nullptr, total,
                  constraints.data(), fit_model.scales.data(), n, n, true, p.data(),
                  model.data(), result, evaluations, ss, status);
    }
    return evaluations;
  }
  // The standard errors at `p` on the tiled road, as the 2-D fit forms
  // them after its fit.
  void errors(const std::vector<float>& p, std::vector<float>& errors) {
    VsoFeatureCache cache;
    VsoFitEvaluation e = evaluation(&cache);
    const ma_tiled_fit f = tiled_fit(e, static_cast<int>(p.size()));
    errors.assign(p.size(), 0.0f);
    int status = st_good_value;
    float ss = 0.0f;
    std::int64_t ndata = 0;
    ma_fit_point(f, p.data(), model.data(), ss, ndata, errors.data(), status);
  }
  std::vector<float> start() const {
    return std::vector<float>(fit_model.values.begin(),
                              fit_model.values.begin() + fit_model.total_params);
  }
};

// 30 Gaussians on a grid over 256 x 256 on a level, started off their
// values (the scipy script makes the same).
EbProblem gaussians30() {
  EbProblem p(256);
  p.add(vso_type_chebyshev, {40.0f}, {0.1f});
  for (int g = 0; g < 30; ++g) {
    const float cx = 24.0f + 42.0f * (g % 6) + 0.3f * g, cy = 24.0f + 50.0f * (g / 6) + 0.2f * g;
    p.add(vso_type_gaussian,
          {cx, cy, 50.0f + 5.0f * g, 2.0f + 0.1f * (g % 7), 3.0f + 0.1f * (g % 5), 0.1f * (g % 9)},
          {0.1f, 0.1f, 1.0f, 0.05f, 0.05f, 0.01f});
  }
  p.shape(0);
  p.make_data();
  for (int k = 1; k < p.fit_model.total_params; k += 6) {
    float* v = p.fit_model.values.data() + k;
    v[0] += 0.4f;
    v[1] -= 0.3f;
    v[2] *= 0.9f;
    v[3] *= 1.1f;
    v[4] *= 0.92f;
    v[5] += 0.05f;
  }
  return p;
}

// The time of one pass forming the residuals over the region.
double eb_pass_seconds(const EbProblem& p) {
  double best = 1e30;
  for (int r = 0; r < 5; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    double sum = 0.0;
    for (std::size_t i = 0; i < p.data.size(); ++i) {
      const float d = p.model[i] - p.data[i];
      sum += static_cast<double>(d) * d;
    }
    benchmark::DoNotOptimize(sum);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// The dense road's fitted values, kept for the tiled road's runs after it.
std::vector<float> eb_dense_values;

void BM_Fit30Gaussians(benchmark::State& state) {
  const BenchThreads threads(static_cast<int>(state.range(0)));
  const bool tiled = state.range(1) == 1;
  EbProblem p = gaussians30();
  int calls = 0;
  double seconds = 1e30;
  std::vector<float> v;
  // The best of three on the tiled road; the dense one, seconds a fit,
  // once.
  for (auto _ : state) {
    for (int run = 0; run < (tiled ? 3 : 1); ++run) {
      v = p.start();
      const auto t0 = std::chrono::steady_clock::now();
      calls = p.fit(v, static_cast<int>(std::lround(v.size() * 11.5)), tiled);
      seconds = std::min(
          seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  state.counters["seconds"] = seconds;
  state.counters["evaluations"] = calls;
  state.counters["of_scipy"] = seconds / eb_scipy_seconds;
  if (!tiled) eb_dense_values = v;
  // The largest difference from the dense road's values, in optimiser
  // units (their scale factors). A Gaussian's widths swapped with its angle
  // turned by pi / 2, or its angle turned by pi, is the same model: each is
  // compared in the form nearest the dense road's.
  if (tiled && eb_dense_values.size() == v.size()) {
    const std::vector<float>& d = eb_dense_values;
    auto off = [&](std::size_t k, double value) {
      return std::fabs(value - d[k]) / p.fit_model.scales[k];
    };
    double most = off(0, v[0]);
    for (std::size_t g = 1; g + 5 < v.size(); g += 6) {
      const double pi = 3.141592653589793;
      // The angle's difference modulo pi, in one form and the other.
      auto turned = [&](double a) {
        return d[g + 5] + std::remainder(a - d[g + 5], pi);
      };
      double form[2] = {0.0, 0.0};
      for (std::size_t k = g; k < g + 3; ++k) form[0] = form[1] = std::max(form[0], off(k, v[k]));
      form[0] = std::max({form[0], off(g + 3, v[g + 3]), off(g + 4, v[g + 4]),
                          off(g + 5, turned(v[g + 5]))});
      form[1] = std::max({form[1], off(g + 3, v[g + 4]), off(g + 4, v[g + 3]),
                          off(g + 5, turned(v[g + 5] + pi / 2))});
      most = std::max(most, std::min(form[0], form[1]));
    }
    state.counters["from_dense"] = most;
  }
}
// Arguments: threads (0 all), road (1 tiled, 0 dense).
BENCHMARK(BM_Fit30Gaussians)->Args({1, 0})->Args({1, 1})->Args({0, 1})->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The standard errors at the end of the tiled 30-Gaussian fit (the 2-D
// fit forms them once after every fit), against the fit's own time.
void BM_FitErrors30Gaussians(benchmark::State& state) {
  const BenchThreads threads(1);
  EbProblem p = gaussians30();
  std::vector<float> v = p.start(), errors;
  const auto f0 = std::chrono::steady_clock::now();
  p.fit(v, static_cast<int>(std::lround(v.size() * 11.5)), true);
  double fit = std::chrono::duration<double>(std::chrono::steady_clock::now() - f0).count();
  double seconds = 1e30;
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      const auto t0 = std::chrono::steady_clock::now();
      p.errors(v, errors);
      seconds = std::min(
          seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  state.counters["seconds"] = seconds;
  state.counters["of_fit"] = seconds / fit;
}
BENCHMARK(BM_FitErrors30Gaussians)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitIteration2048(benchmark::State& state) {
  const BenchThreads threads(static_cast<int>(state.range(0)));
  EbProblem p(2048);
  p.add(vso_type_chebyshev, {40.0f, 1.0f, -0.5f, 2.0f, 0.3f, 0.1f, -0.4f, 0.2f, 0.05f},
        std::vector<float>(9, 0.1f));
  for (int g = 0; g < 20; ++g)
    p.add(vso_type_gaussian,
          {100.0f + 90.0f * g, 150.0f + 85.0f * g, 500.0f + 10.0f * g, 2.0f + 0.1f * g, 3.0f, 0.3f},
          {0.1f, 0.1f, 1.0f, 0.05f, 0.05f, 0.01f});
  p.shape(2);
  p.make_data();
  // The best of three fits against the best of the passes around them,
  // so that a core shared for a moment disturbs neither much.
  double pass = eb_pass_seconds(p);
  double seconds = 1e30;
  std::int64_t peak = 0;
  for (auto _ : state) {
    for (int run = 0; run < 3; ++run) {
      std::vector<float> v = p.start();
      eb_peak = eb_current.load();
      const auto t0 = std::chrono::steady_clock::now();
      p.fit(v, static_cast<int>(v.size()) + 2, true);
      seconds = std::min(
          seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      peak = std::max(peak, eb_peak.load());
    }
  }
  pass = std::min(pass, eb_pass_seconds(p));
  state.counters["seconds"] = seconds;
  state.counters["passes"] = seconds / pass;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
}
BENCHMARK(BM_FitIteration2048)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
