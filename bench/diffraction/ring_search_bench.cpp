// The ring search of one calibrant pass on a 2048 x 2048 image: 10 rings of
// radii 90 to 900 pixels about the centre, 90 sections, a half-width of 12
// pixels, the band of each ring visited row by row.
//
// Target: at most 5 x BM_reference_plain_pass (one sum over every pixel of
// the image) in the same run. The rings are searched side by side; the
// figure on one core is given beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_threads.h"
#include "diffraction/calibrant/ring_search.h"
#include "services/status.h"

namespace {

constexpr int n = 2048;
constexpr float pixel = 1.0e-4f;
constexpr int rings = 10;

const std::vector<float>& image() {
  static const std::vector<float> values = [] {
    std::vector<float> v(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float r = std::hypot(i + 0.5f - 1024.3f, j + 0.5f - 1019.8f);
        const float d = std::fmod(r, 90.0f) - 45.0f;
        v[static_cast<std::size_t>(j) * n + i] = 20.0f + 500.0f * std::exp(-0.5f * d * d);
      }
    return v;
  }();
  return values;
}

void BM_reference_plain_pass(benchmark::State& state) {
  const std::vector<float>& v = image();
  for (auto _ : state) {
    float sum = 0.0f;
    for (const float x : v) sum += x;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_reference_plain_pass)->Unit(benchmark::kMillisecond);

void search_rings(benchmark::State& state) {
  const std::vector<float>& v = image();
  static VsoComRings found;
  for (int r = 0; r < rings; ++r) found.search_radii[r] = (45.0f + 90.0f * r) * pixel;
  VsoDataSet set;
  set.data = const_cast<float*>(v.data());
  set.xmaxdat = set.xnumdat = set.xendelm = n;
  set.ymaxdat = set.ynumdat = set.yendelm = n;
  VsoRingBand band;
  band.x_pixel_size = band.y_pixel_size = pixel;
  band.x_beam = 1024.3f * pixel;
  band.y_beam = 1019.8f * pixel;
  band.half_width = 12.0f * pixel;
  band.num_sections = 90;
  band.num_rings = rings;
  for (auto _ : state) {
    int status = st_good_value;
    vso_search_rings(set, band, found, status);
    benchmark::DoNotOptimize(found.counts[rings - 1]);
  }
  state.counters["points"] = found.counts[0] + found.counts[rings - 1];
}

void BM_ring_search_10_rings(benchmark::State& state) { search_rings(state); }
BENCHMARK(BM_ring_search_10_rings)->Unit(benchmark::kMillisecond);

void BM_ring_search_10_rings_one_core(benchmark::State& state) {
  BenchThreads one(1);
  search_rings(state);
}
BENCHMARK(BM_ring_search_10_rings_one_core)->Unit(benchmark::kMillisecond);

}  // namespace
