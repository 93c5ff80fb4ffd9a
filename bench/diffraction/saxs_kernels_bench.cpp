// The SAXS kernels at full detector size, on all the cores the row blocks
// use (VENSO_THREADS sets their number).
//
// Targets (absolute, as the interface answers a click), with a plain sum of
// the same image in the same run as the reference for the machine's speed:
// - the projection of a whole 2048 x 2048 image into a Q scan of 2048 bins
//   (the slowest scan type per pixel) within 1 s;
// - the spherical modulation of a 4096 x 4096 image within 1 s.
#include <benchmark/benchmark.h>

#include <vector>

#include "diffraction/saxs/gisaxs_kernel.h"
#include "diffraction/saxs/spherical_modulation.h"
#include "services/status.h"

namespace {

std::vector<float> values_of(int n) {
  std::vector<float> values(static_cast<std::size_t>(n) * n);
  unsigned v = 1u;
  for (float& e : values) {
    v = v * 1664525u + 1013904223u;
    e = static_cast<float>(v >> 16);
  }
  return values;
}

std::vector<float>& image(int n) {
  static std::vector<float> small = values_of(2048);
  static std::vector<float> large;
  if (n == 2048) return small;
  if (large.empty()) large = values_of(4096);
  return large;
}

void reference_sum(benchmark::State& state, int n) {
  const std::vector<float>& v = image(n);
  for (auto _ : state) {
    float sum = 0.0f;
    for (float e : v) sum += e;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_saxs_reference_sum_2048(benchmark::State& state) { reference_sum(state, 2048); }
void BM_saxs_reference_sum_4096(benchmark::State& state) { reference_sum(state, 4096); }

void projection(benchmark::State& state, int scan_type, float bin) {
  constexpr int n = 2048;
  const std::vector<float>& v = image(n);
  std::vector<float> axis(n), out(n), variances(n), work(n);
  // The whole image: a rectangle about the line through the centre along
  // X, 2048 pixels wide across it.
  const float rx[5] = {0.0f, 2048.0f, 2048.0f, 0.0f, 0.0f};
  const float ry[5] = {0.0f, 0.0f, 2048.0f, 2048.0f, 0.0f};
  int status = st_good_value;
  for (auto _ : state) {
    int scratch = 0;
    vso_cal_gisaxs(true, scan_type, 1024.3f, 1030.7f, 0.3f, 1.0e-10f, 0.4f, 0.02f, true, n, n, 1,
                   1, n, n, v.data(), nullptr, 1.0e-4f, 1.0e-4f, rx, ry, 0, true, bin, n, n,
                   scratch, axis.data(), out.data(), variances.data(), work.data(), status);
    benchmark::DoNotOptimize(out.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_projection_q_2048(benchmark::State& state) { projection(state, 2, 0.0042f); }
void BM_projection_radial_2048(benchmark::State& state) { projection(state, 0, 1.0e-4f); }

void BM_spherical_mod_4096(benchmark::State& state) {
  constexpr int n = 4096;
  const std::vector<float>& original = image(n);
  std::vector<float> v = original;
  int status = st_good_value;
  for (auto _ : state) {
    // In place: each pass starts from the same values (no denormals).
    state.PauseTiming();
    v = original;
    state.ResumeTiming();
    vso_cal_spherical_mod(n, n, 1, 1, n, n, 2048.3f, 2040.1f, 0.7f, v.data(), status);
    benchmark::DoNotOptimize(v.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
}

}  // namespace

BENCHMARK(BM_saxs_reference_sum_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_projection_q_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_projection_radial_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_saxs_reference_sum_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spherical_mod_4096)->Unit(benchmark::kMillisecond);
