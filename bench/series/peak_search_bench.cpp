// The peak search of a 2048^2 image holding 1000 spots on a noisy
// background; the argument is the number of row-block threads (0: all the
// machine's cores).
//
// Target: the whole search (smoothing, classing, centres, integration,
// D-spacings) within 20 plain passes over the image on all cores.
// Reference in the same run: one plain pass, the sum of every value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_threads.h"
#include "series/peak_search.h"
#include "services/status.h"

namespace {

constexpr int size = 2048;

const std::vector<float>& bench_image() {
  static const std::vector<float> image = [] {
    std::vector<float> v(static_cast<std::size_t>(size) * size);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    for (float& e : v) e = 50.0f + noise(random);
    std::uniform_real_distribution<float> where(10.0f, size - 10.0f), height(100.0f, 5000.0f);
    for (int k = 0; k < 1000; ++k) {
      const float cx = where(random), cy = where(random), h = height(random);
      for (int j = static_cast<int>(cy) - 8; j <= static_cast<int>(cy) + 8; ++j)
        for (int i = static_cast<int>(cx) - 8; i <= static_cast<int>(cx) + 8; ++i) {
          const float dx = i + 0.5f - cx, dy = j + 0.5f - cy;
          v[static_cast<std::size_t>(j) * size + i] += h * std::exp(-(dx * dx + dy * dy) / 8.0f);
        }
    }
    return v;
  }();
  return image;
}

void BM_peak_reference_plain_pass(benchmark::State& state) {
  const std::vector<float>& image = bench_image();
  for (auto _ : state) {
    double sum = 0.0;
    for (float v : image) sum += v;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_vso_peaksearch(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  const std::vector<float>& image = bench_image();
  std::vector<float> smoothed(image.size());
  VsoPeakList list(20000);
  VsoPeakSettings settings;
  int peaks = 0;
  for (auto _ : state) {
    int status = st_good_value, overflow = 0;
    vso_peaksearch(1e-4f, 1e-4f, 1, false, settings, size, size, image.data(), nullptr, 1, 1,
                   size, size, smoothed.data(), overflow, list, status);
    if (status != st_good_value || overflow != 0) state.SkipWithError("search failed");
    peaks = list.num_peaks;
  }
  state.counters["peaks"] = peaks;
}

}  // namespace

BENCHMARK(BM_peak_reference_plain_pass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vso_peaksearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
