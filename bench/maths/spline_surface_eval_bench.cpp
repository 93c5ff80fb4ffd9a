// Grid evaluation of a bicubic spline surface at every pixel of a 4096^2
// image, as the distortion correction turns its X and Y distortion
// functions into per-pixel shifts (20 knots each way).
//
// Target: BM_ma_cal_2dncubspline under 0.2 s per image on one core
// (threads:1; threads:8 spreads the rows over the cores); the row
// and column basis values are formed once and the row sums reused along X.
// References in the same run: BM_reference_fill writes the same image with a
// constant (the memory floor); BM_ma_cal_nbcubspline_points evaluates point
// by point, for the cost per pixel without the reuse.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "maths/spline_surface_eval.h"
#include "bench/bench_threads.h"
#include "services/status.h"

namespace {

constexpr int n = 4096;
constexpr int knots = 20;

struct Surface {
  std::vector<float> tx, ty, c;
  std::vector<float> xpos, ypos;
  Surface() : tx(knots), ty(knots), c((knots - 4) * (knots - 4)), xpos(n), ypos(n) {
    for (int i = 0; i < knots; ++i) {
      const int k = std::clamp(i - 3, 0, knots - 7);
      tx[i] = 1.0f + (n - 1.0f) * static_cast<float>(k) / (knots - 7);
      ty[i] = tx[i];
    }
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = std::sin(0.37f * static_cast<float>(i));
    for (int i = 0; i < n; ++i) xpos[i] = ypos[i] = static_cast<float>(i + 1);
  }
};

void BM_ma_cal_2dncubspline(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  const Surface s;
  std::vector<float> values(static_cast<std::size_t>(n) * n), xw(4 * n), yw(4 * n);
  std::vector<int> xi(n), yi(n);
  for (auto _ : state) {
    int status = st_good_value;
    ma_cal_2dncubspline(1, knots, knots, s.tx.data(), knots, knots, s.ty.data(),
                        static_cast<int>(s.c.size()), s.c.data(), n, s.xpos.data(), n,
                        s.ypos.data(), 1, 1, n, n, 4 * n, 4 * n, values.data(), xw.data(),
                        yw.data(), xi.data(), yi.data(), status);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * n);
}

void BM_reference_fill(benchmark::State& state) {
  std::vector<float> values(static_cast<std::size_t>(n) * n);
  float v = 0.0f;
  for (auto _ : state) {
    std::fill(values.begin(), values.end(), v += 1.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * n);
}

void BM_ma_cal_nbcubspline_points(benchmark::State& state) {
  const Surface s;
  constexpr int m = 512;
  std::vector<float> values(static_cast<std::size_t>(m) * m);
  for (auto _ : state) {
    int status = st_good_value;
    for (int j = 0; j < m; ++j)
      for (int i = 0; i < m; ++i)
        ma_cal_nbcubspline(knots, knots, s.tx.data(), knots, knots, s.ty.data(),
                           static_cast<int>(s.c.size()), s.c.data(), s.xpos[8 * i],
                           s.ypos[8 * j], values[static_cast<std::size_t>(j) * m + i], status);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(m) * m);
}

}  // namespace

BENCHMARK(BM_ma_cal_2dncubspline)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_cal_nbcubspline_points)->Unit(benchmark::kMillisecond);
