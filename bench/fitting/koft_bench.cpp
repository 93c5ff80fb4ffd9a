// The row fits of the multiple 1-D fit: 1000 rows of 2048 points, each a
// Chebyshev background of order 3 and 4 Gaussians (16 parameters), fitted
// independently (no evolution) from one start set. Measured against one
// model evaluation of every row in the same run, the unit a fit is made
// of. Rows per second are reported as items per second; the fit on several
// cores gives the same values as on one (checked by the tests).
//
// On 2026-12-28 under taskset -c 11 (load average 3.3), one thread: with
// the rows on the dense road in own units (ma_modelfit_own_units), 65.0
// calls a row and 3.02 s; the old normalisation, the same minutes, 65.06
// and 3.05 s. Bounding only the first, wide differences by 0.07 of a
// scale factor took 70.9 calls and 3.46 s: the later differences,
// relative to the parameter, moved a peak at pixel 1700 by 1.2 pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_threads.h"
#include "fitting/koft_model.h"
#include "fitting/koft_row_fit.h"
#include "services/status.h"

namespace {

constexpr int koft_bench_nx = 2048;
constexpr int koft_bench_ny = 1000;

struct KoftProblem {
  std::vector<float> x, y, data, model;
  VsoDataSet current;
  VsoKoftModel start;
  VsoKoftBlock block;

  KoftProblem()
      : x(koft_bench_nx), y(koft_bench_ny),
        data(static_cast<std::size_t>(koft_bench_nx) * koft_bench_ny),
        model(data.size(), 0.0f) {
    for (int i = 0; i < koft_bench_nx; ++i) x[i] = static_cast<float>(i) + 0.5f;
    for (int j = 0; j < koft_bench_ny; ++j) y[j] = static_cast<float>(j) + 0.5f;
    const float centres[4] = {300.0f, 800.0f, 1300.0f, 1700.0f};
    for (int j = 0; j < koft_bench_ny; ++j) {
      const double shift = 2.0 * std::sin(0.01 * j);
      for (int i = 0; i < koft_bench_nx; ++i) {
        const double t = (2.0 * (i + 0.5) - koft_bench_nx) / koft_bench_nx;
        double v = 50.0 + 10.0 * t - 5.0 * (2 * t * t - 1) + 2.0 * (4 * t * t * t - 3 * t);
        for (int g = 0; g < 4; ++g) {
          const double d = (i + 0.5 - centres[g] - shift) / (3.0 + g);
          v += (100.0 + 20.0 * g) * std::exp(-0.5 * d * d);
        }
        data[static_cast<std::size_t>(j) * koft_bench_nx + i] = static_cast<float>(v);
      }
    }
    current.data = data.data();
    current.x_axis = x.data();
    current.y_axis = y.data();
    current.xmaxdat = current.xnumdat = current.xendelm = koft_bench_nx;
    current.ymaxdat = current.ynumdat = current.yendelm = koft_bench_ny;
    current.defined = true;
    for (int g = 0; g < 4; ++g) {
      const float v[3] = {centres[g] + 1.0f, 90.0f + 20.0f * g, 3.5f + g};
      const float s[3] = {1.0f, 10.0f, 0.5f};
      vso_koft_append_feature(start, vso_koft_gaussian, v, s);
    }
    const float c[4] = {100.0f, 10.0f, -5.0f, 2.0f}, cs[4] = {2.0f, 0.2f, 0.1f, 0.1f};
    vso_koft_append_polynomial(start, 3, c, cs);
    start.block.polynomial_order = 3;
    start.block.polynomial_xmin = x.front();
    start.block.polynomial_xmax = x.back();
    block = start.block;
  }
};

KoftProblem& koft_problem() {
  static KoftProblem p;
  return p;
}

// Reference: one evaluation of the model on every row.
void BM_KoftEvaluateAllRows(benchmark::State& state) {
  KoftProblem& p = koft_problem();
  VsoKoftContext context{p.block, p.x.data()};
  for (auto _ : state) {
    int status = st_good_value, termination = 0;
    for (int j = 0; j < koft_bench_ny; ++j)
      vso_funkoft(false, koft_bench_nx, 1, nullptr, nullptr, 1, 1, koft_bench_nx, 1, nullptr,
                  nullptr, p.start.info.data(), &context, p.start.num_params,
                  p.start.initial.data(), koft_bench_nx, 1, true, termination,
                  p.model.data() + static_cast<std::size_t>(j) * koft_bench_nx, status);
    benchmark::DoNotOptimize(p.model.data());
  }
  state.SetItemsProcessed(state.iterations() * koft_bench_ny);
}
BENCHMARK(BM_KoftEvaluateAllRows)->Unit(benchmark::kMillisecond);

// Every row fitted, on `threads` threads.
void BM_KoftFitAllRows(benchmark::State& state) {
  KoftProblem& p = koft_problem();
  BenchThreads threads(static_cast<int>(state.range(0)));
  std::vector<float> fitted;
  std::vector<VsoKoftFitOutcome> outcomes;
  for (auto _ : state) {
    int status = st_good_value;
    vso_koft_fit_rows(p.start, p.block, 0, false, 11.5f, p.current, p.model.data(), 1,
                      koft_bench_nx, 1, koft_bench_ny, fitted, outcomes, status);
    benchmark::DoNotOptimize(fitted.data());
  }
  int calls = 0;
  for (const VsoKoftFitOutcome& o : outcomes) calls += o.num_calls;
  state.counters["calls_per_row"] = static_cast<double>(calls) / koft_bench_ny;
  state.SetItemsProcessed(state.iterations() * koft_bench_ny);
}
BENCHMARK(BM_KoftFitAllRows)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
