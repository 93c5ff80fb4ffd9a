// The per-pixel detector response corrections of a 2048 x 2048 image, at one
// thread and at all of them: the flood flat-field factors and the intensity
// linearisation through a ratio series of order 50. Targets: the flat field within 4 times, and the linearisation within
// 40 times, a pass multiplying every pixel by a constant (the reference
// below), each at one thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_threads.h"
#include "detector/response/flat_field.h"
#include "detector/response/linearise.h"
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

}  // namespace
