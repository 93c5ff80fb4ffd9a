// The per-pixel detector response corrections of a 2048 x 2048 image, at one
// thread and at all of them: the flood flat-field factors and the intensity
// linearisation through a ratio series of order 50. Targets, at one
// thread: the flat field (a root and a profile look-up per pixel) within 25
// times a pass multiplying every pixel by a constant; the linearisation at
// least 3 times faster than the same series evaluated through
// ma_cal_polynomial row by row (both references below).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_threads.h"
#include "detector/response/flat_field.h"
#include "detector/response/linearise.h"
#include "maths/chebyshev.h"
#include "services/status.h"

namespace {

constexpr int N = 2048;

struct ResponseFixture {
  std::vector<float> data, work, profile, series;
  int n = 0;
  ResponseFixture() : data(size_t(N) * N), work(data.size()) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> d(1.0f, 60000.0f);
    for (float& v : data) v = d(rng);
    n = vso_profile_length(1, 1, N, N, N / 2.0f, N / 2.0f, 1e-4f, 1e-4f);
    profile.resize(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) profile[i] = 1.0f + 1e-4f * i;
    series.assign(51, 0.0f);
    series[0] = 2.0f;
    for (int k = 1; k <= 50; ++k) series[k] = 0.01f / k;
  }
};
ResponseFixture& fixture() {
  static ResponseFixture f;
  return f;
}

void BM_FlatFieldApplication(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  ResponseFixture& fx = fixture();
  fx.work = fx.data;
  for (auto _ : state) {
    int status = st_good_value;
    vso_calflatfield(N, N, 1, 1, N, N, N / 2.0f, N / 2.0f, 1e-4f, 1e-4f, fx.n, fx.profile.data(),
                     fx.work.data(), status);
    benchmark::DoNotOptimize(fx.work.data());
  }
}
BENCHMARK(BM_FlatFieldApplication)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_LineariseOrder50(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  ResponseFixture& fx = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    fx.work = fx.data;
    state.ResumeTiming();
    int status = st_good_value;
    vso_linearise_region(0.0f, 5.0f, 51, 50, fx.series.data(), N, N, 1, 1, N, N, fx.work.data(),
                         status);
    benchmark::DoNotOptimize(fx.work.data());
  }
}
BENCHMARK(BM_LineariseOrder50)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// Reference: every pixel multiplied by a constant, one thread.
void BM_ReferenceMultiply(benchmark::State& state) {
  ResponseFixture& fx = fixture();
  fx.work = fx.data;
  for (auto _ : state) {
    for (float& v : fx.work) v *= 1.0000001f;
    benchmark::DoNotOptimize(fx.work.data());
  }
}
BENCHMARK(BM_ReferenceMultiply)->Unit(benchmark::kMillisecond);

// Reference: the in-range formula through the maths library's evaluator,
// one row at a time, one thread.
void BM_ReferenceSeriesPerRow(benchmark::State& state) {
  ResponseFixture& fx = fixture();
  std::vector<float> logs(N), ratio(N);
  for (auto _ : state) {
    state.PauseTiming();
    fx.work = fx.data;
    state.ResumeTiming();
    for (int y = 0; y < N; ++y) {
      float* row = fx.work.data() + size_t(y) * N;
      for (int i = 0; i < N; ++i) logs[i] = std::log10(row[i]);
      int status = st_good_value;
      ma_cal_polynomial(false, 0.0f, 5.0f, 51, 50, fx.series.data(), N, N, logs.data(),
                        ratio.data(), status);
      for (int i = 0; i < N; ++i) row[i] *= ratio[i];
    }
    benchmark::DoNotOptimize(fx.work.data());
  }
}
BENCHMARK(BM_ReferenceSeriesPerRow)->Unit(benchmark::kMillisecond);

}  // namespace
