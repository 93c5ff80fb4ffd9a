// The mask kernels over a 4096^2 image; the last argument is the number of
// row-block threads (0: all the machine's cores).
//
// Targets: growing the mask by 40 cycles within 1 s; a polygon of 199
// edges over the whole image within 100 ms. References in the same run:
// writing the whole mask once (std::memset), and for the growth the direct
// cycle-by-cycle kernel of the maths library.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/bench_threads.h"
#include "display/mask_kernels.h"
#include "maths/filters.h"
#include "services/status.h"

namespace {

constexpr int size = 4096;

// A sparse scatter of masked elements, about one in 5000.
std::vector<char> scattered_mask() {
  std::vector<char> m(static_cast<std::size_t>(size) * size, 0);
  unsigned v = 1u;
  for (char& e : m) {
    v = v * 1664525u + 1013904223u;
    e = (v >> 8) % 5000u == 0u ? 1 : 0;
  }
  return m;
}

bool* as_mask(std::vector<char>& m) { return reinterpret_cast<bool*>(m.data()); }

void BM_mask_reference_memset(benchmark::State& state) {
  std::vector<char> m(static_cast<std::size_t>(size) * size, 0);
  for (auto _ : state) {
    std::memset(m.data(), 1, m.size());
    benchmark::ClobberMemory();
  }
}

void BM_vso_cal_maskgrow_40(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  const std::vector<char> start = scattered_mask();
  std::vector<char> m;
  for (auto _ : state) {
    state.PauseTiming();
    m = start;
    state.ResumeTiming();
    vso_cal_maskgrow(size, size, size, size, 1, 1, size, size, 40, as_mask(m));
    benchmark::ClobberMemory();
  }
}

void BM_ma_maskgrow_40_reference(benchmark::State& state) {
  const std::vector<char> start = scattered_mask();
  std::vector<char> m, work(start.size());
  int status = st_good_value;
  for (auto _ : state) {
    state.PauseTiming();
    m = start;
    state.ResumeTiming();
    ma_maskgrow(size, size, size, size, 1, 1, size, size, 40, as_mask(m), as_mask(work), status);
    benchmark::ClobberMemory();
  }
}

void BM_vso_cal_maskpolygon_199(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  std::vector<float> axis(size), x, y;
  for (int i = 0; i < size; ++i) axis[static_cast<std::size_t>(i)] = static_cast<float>(i) + 0.5f;
  // A star of 199 vertices over the whole image.
  for (int k = 0; k < 199; ++k) {
    const double a = 2.0 * M_PI * k / 199.0, r = (k % 2 == 0) ? 2040.0 : 900.0;
    x.push_back(static_cast<float>(2048.0 + r * std::cos(a)));
    y.push_back(static_cast<float>(2048.0 + r * std::sin(a)));
  }
  std::vector<char> m(static_cast<std::size_t>(size) * size, 0);
  for (auto _ : state) {
    vso_cal_maskpolygon(size, size, size, axis.data(), axis.data(), 199, x.data(), y.data(), true,
                        as_mask(m));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_mask_reference_memset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vso_cal_maskgrow_40)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_maskgrow_40_reference)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vso_cal_maskpolygon_199)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
