// The 2-D fit model on a 2048 x 2048 region: a 3 x 3 Chebyshev background
// and 20 Gaussians (129 parameters). Measured against a plain pass over the
// region (forming the residuals model - data, as the engine does for every
// evaluation) in the same run:
//   - one whole evaluation of the model;
//   - the model evaluations of one engine iteration: a trial step (every
//     parameter moved) and the difference Jacobian (each varied parameter
//     moved in turn and put back), with the features kept between calls;
//   - the same P + 1 evaluations made whole, the direct way.
// Target: the iteration within 40 plain passes (the direct way is P + 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_threads.h"
#include "fitting/feature_tiles.h"
#include "fitting/fit_model.h"
#include "services/status.h"

namespace {

constexpr int N = 2048;

struct Problem {
  std::vector<float> x = axis(), y = axis(), data, model;
  std::vector<float> values;
  std::vector<int> codes;
  VsoFitShape shape;
  VsoFeatureCache* cache = nullptr;
  Problem() : data(static_cast<std::size_t>(N) * N, 1.0f), model(data.size(), 0.0f) {
    add(20, 1, {40.0f, 1.0f, -0.5f, 2.0f, 0.3f, 0.1f, -0.4f, 0.2f, 0.05f});
    for (int g = 0; g < 20; ++g) {
      const float cx = 100.0f + 90.0f * g, cy = 150.0f + 85.0f * g;
      add(6, g + 2, {cx, cy, 500.0f + 10.0f * g, 2.0f + 0.1f * g, 3.0f, 0.3f});
    }
    shape.number_features = 21;
    shape.x_order = shape.y_order = 2;
    shape.x_min_poly = shape.y_min_poly = 0.5f;
    shape.x_max_poly = shape.y_max_poly = N - 0.5f;
  }
  static std::vector<float> axis() {
    std::vector<float> a(N);
    for (int i = 0; i < N; ++i) a[static_cast<std::size_t>(i)] = i + 0.5f;
    return a;
  }
  void add(int type, int feature, std::vector<float> p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      values.push_back(p[k]);
      codes.push_back(static_cast<int>(k + 1) * 10000 + type * 100 + feature);
    }
  }
  void evaluate(const std::vector<float>& p) {
    int status = st_good_value, termination = 0;
    VsoFitEvaluation e;
    e.shape = &shape;
    e.descriptions = codes.data();
    e.x_axis = x.data();
    e.y_axis = y.data();
    e.cache = cache;
    vso_funvenso(false, N, N, nullptr, nullptr, 1, 1, N, N, &e, nullptr, nullptr, nullptr,
                 static_cast<int>(p.size()), p.data(), N, N, true, termination, model.data(),
                 status);
  }
  // A trial step, then each parameter of first..last moved and put back.
  void iteration(std::vector<float>& p, float step, std::size_t first = 0,
                 std::size_t last = 1000) {
    for (float& v : p) v *= step;
    evaluate(p);
    for (std::size_t k = first; k < p.size() && k <= last; ++k) {
      const float t = p[k];
      p[k] = t + 1.0e-3f * (std::fabs(t) + 1.0f);
      evaluate(p);
      p[k] = t;
    }
  }
};

Problem& problem() {
  static Problem p;
  return p;
}

void BM_PlainPass(benchmark::State& state) {
  Problem& p = problem();
  for (auto _ : state) {
    double sum = 0.0;
    for (std::size_t i = 0; i < p.data.size(); ++i) {
      const float r = p.model[i] - p.data[i];
      sum += static_cast<double>(r) * r;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_WholeEvaluation(benchmark::State& state) {
  const BenchThreads threads(static_cast<int>(state.range(0)));
  Problem& p = problem();
  for (auto _ : state) p.evaluate(p.values);
}
BENCHMARK(BM_WholeEvaluation)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_IterationKept(benchmark::State& state) {
  const BenchThreads threads(static_cast<int>(state.range(0)));
  Problem& p = problem();
  std::vector<float> values = p.values;
  VsoFeatureCache keep;
  p.cache = &keep;
  float step = 1.0001f;
  for (auto _ : state) {
    p.iteration(values, step);
    step = 2.0f - step;
  }
  p.cache = nullptr;
  state.counters["evaluations"] = static_cast<double>(values.size() + 1);
}
BENCHMARK(BM_IterationKept)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The parts of the kept iteration: the trial step with the 9 background
// coefficients, and with the 120 peak parameters.
void BM_IterationKeptParts(benchmark::State& state) {
  const BenchThreads threads(1);
  Problem& p = problem();
  std::vector<float> values = p.values;
  VsoFeatureCache keep;
  p.cache = &keep;
  float step = 1.0001f;
  const bool background = state.range(0) == 0;
  for (auto _ : state) {
    p.iteration(values, step, background ? 0 : 9, background ? 8 : 1000);
    step = 2.0f - step;
  }
  p.cache = nullptr;
}
BENCHMARK(BM_IterationKeptParts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IterationDirect(benchmark::State& state) {
  const BenchThreads threads(static_cast<int>(state.range(0)));
  Problem& p = problem();
  std::vector<float> values = p.values;
  for (auto _ : state) p.iteration(values, 1.0f);
}
BENCHMARK(BM_IterationDirect)->Arg(0)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
