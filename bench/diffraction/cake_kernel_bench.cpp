// The re-binning kernel of INTEGRATE and CAKE on a 2048 x 2048 image with
// the polarisation correction, on one thread (/1) and on all the cores the
// row blocks use (/0; VENSO_THREADS sets their number).
//
// Targets, against BM_reference_sum_2048 (a plain sum of the same image) in
// the same run:
// - first call, nothing kept (geometry built): within 50x of the sum, and
//   the scan's no slower than 0.5 s on one thread;
// - repeated call on new values with the same geometry: within 10x;
// for a scan of 2000 bins and for a cake of 1000 x 360 bins; and the kept
// geometry at most 16 bytes a pixel (the cache_bytes_per_pixel counter).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_threads.h"
#include "diffraction/integration/cake_kernel.h"
#include "services/status.h"

namespace {

constexpr int n = 2048;

struct Image {
  std::vector<float> values;
  Image() : values(static_cast<std::size_t>(n) * n) {
    unsigned v = 1u;
    for (float& e : values) {
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
  }
};

Image& image() {
  static Image im;
  return im;
}

void BM_reference_sum_2048(benchmark::State& state) {
  const std::vector<float>& v = image().values;
  for (auto _ : state) {
    float sum = 0.0f;
    for (float e : v) sum += e;
    benchmark::DoNotOptimize(sum);
  }
}

void integrate(benchmark::State& state, int nr, int na, bool fresh) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  std::vector<float>& v = image().values;
  std::vector<float> out(static_cast<std::size_t>(nr) * na), weight(out.size());
  const float start = na > 1 ? -3.1415925f : 0.0f;
  const float end = na > 1 ? 3.1415925f : 360.0f;
  int status = st_good_value;
  auto call = [&] {
    float aw = 0, sw = 0, s0 = 0;
    vso_cal2_cake(n, n, 1, 1, n, n, v.data(), nullptr, false, 1, 20.0f, 1.0e-4f, 1.0e-4f,
                  0.2f, 1.0e-10f, 1010.3f, 1030.7f, start, end, 0.0f, 0.145f, 0.3f, 0.02f, nr,
                  na, true, 0.99f, 1, nr, na, nr, na, aw, sw, s0, weight.data(), out.data(),
                  status);
  };
  call();
  float bump = 0.0f;
  for (auto _ : state) {
    if (fresh) {
      vso_clear_cake_cache();
    } else {
      // New pixel values each time, as in a series of images.
      state.PauseTiming();
      bump += 1.0f;
      v[static_cast<std::size_t>(bump) % v.size()] += bump;
      state.ResumeTiming();
    }
    call();
    benchmark::DoNotOptimize(out.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
  state.counters["cache_bytes_per_pixel"] =
      static_cast<double>(vso_inq_cake_cache().bytes) / (double(n) * n);
}

void BM_integrate_first_2000(benchmark::State& state) { integrate(state, 2000, 1, true); }
void BM_integrate_repeat_2000(benchmark::State& state) { integrate(state, 2000, 1, false); }
void BM_cake_first_1000x360(benchmark::State& state) { integrate(state, 1000, 360, true); }
void BM_cake_repeat_1000x360(benchmark::State& state) { integrate(state, 1000, 360, false); }

}  // namespace

BENCHMARK(BM_reference_sum_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_integrate_first_2000)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_integrate_repeat_2000)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cake_first_1000x360)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cake_repeat_1000x360)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
