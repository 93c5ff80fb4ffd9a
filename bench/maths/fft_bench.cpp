// Forward 2-D real FFT of a 2048 x 2048 region.
//
// Target: BM_ma_2dfrfft_2048 on one core (threads:1) within a factor of 2
// of BM_reference_fftw_r2c (FFTW's single-precision real-to-complex plan of
// the same size, planned with FFTW_MEASURE, out of place, one thread) in
// the same run; threads:8 shows the row and column passes on every core. The input is restored
// before each iteration outside the timing; the tables are built once.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "maths/fft_2d.h"
#include "bench/bench_threads.h"
#include "services/status.h"

#ifdef VENSO_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int n = 2048;

const std::vector<float>& input() {
  static const std::vector<float> values = [] {
    std::vector<float> v(static_cast<std::size_t>(n) * n);
    std::mt19937 g(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& x : v) x = u(g);
    return v;
  }();
  return values;
}

void BM_ma_2dfrfft_2048(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  std::vector<float> data = input();
  std::vector<float> x_table(2 * n), y_table(2 * n);
  bool ready = false;
  int status = st_good_value;
  ma_2dfrfft(n, n, n, n, n, true, ready, x_table.data(), y_table.data(), data.data(), status);
  for (auto _ : state) {
    state.PauseTiming();
    data = input();
    state.ResumeTiming();
    ma_2dfrfft(n, n, n, n, n, true, ready, x_table.data(), y_table.data(), data.data(), status);
    benchmark::ClobberMemory();
  }
  if (status != st_good_value) state.SkipWithError("transform failed");
}
BENCHMARK(BM_ma_2dfrfft_2048)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#ifdef VENSO_HAVE_FFTW
void BM_reference_fftw_r2c(benchmark::State& state) {
  float* in = fftwf_alloc_real(static_cast<std::size_t>(n) * n);
  fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(n) * (n / 2 + 1));
  const unsigned flags = state.range(0) ? FFTW_MEASURE : FFTW_ESTIMATE;
  fftwf_plan plan = fftwf_plan_dft_r2c_2d(n, n, in, out, flags);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(input().begin(), input().end(), in);
    state.ResumeTiming();
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}
BENCHMARK(BM_reference_fftw_r2c)->Arg(1)->Arg(0)->ArgName("measured")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
