// SPATIAL CORRECTION of a 2048 x 2048 image through a detector-like
// distortion (splines of 24 x 24 knots, up to about 3 pixels), by edge
// centres and by corners, at one thread and at all of them. Target: within
// 1 s on several cores. References in the same run: one evaluation of both
// splines over the edge grid (the least any spline correction must do) and
// a plain copy of the image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_threads.h"
#include "detector/spline/spatial_correction.h"
#include "maths/spline_surface_eval.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Times the correction of a distorted image in its two modes, beside two yardsticks that do less
// work on the same data. One fixture, built on first use and outside the timed loops, supplies the
// splines, axes, image and output memory to all the benchmarks. The two correction benchmarks
// share one body and differ only in the sign of the block size. The output memory is shared too,
// so its contents pass from one benchmark to the next.
constexpr int N = 2048;

// Cubic splines need four equal knots at each end: 4 + 16 + 4 = 24 knots, and so 24 - 4 = 20
// coefficients each way, 400 in all, with j running fastest. The first interior knot is at 2048 /
// 17 = 120.5. No coefficient exceeds the amplitude, so the surface cannot either.
bicubic_spline spline(float amplitude, float phase) {
  bicubic_spline s;
  const int interior = 16;
  for (auto* t : {&s.tx, &s.ty}) {
    t->assign(4, 0.0f);
    for (int k = 1; k <= interior; ++k) t->push_back(float(N) * k / (interior + 1));
    for (int k = 0; k < 4; ++k) t->push_back(float(N));
  }
  s.nx = s.ny = static_cast<int>(s.tx.size());
  for (int i = 0; i < s.nx - 4; ++i)
    for (int j = 0; j < s.ny - 4; ++j)
      s.c.push_back(amplitude * std::sin(0.37f * i + phase) * std::cos(0.29f * j - phase));
  return s;
}

struct Fixture {
  VsoDistortionFunction f;
  std::vector<float> x, y, data, memory, mx, my;
  Fixture() : x(N), y(N), data(size_t(N) * N), memory(size_t(N) * N), mx(N), my(N) {
    f.x_max = f.y_max = float(N);
    f.x_distortion = spline(3.0f, 0.2f);
    f.y_distortion = spline(2.5f, 0.9f);
    for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
    // The fixed seed gives the same image in every run. Its values stay below 60000, under the
    // overload level of 65534.5 passed to the correction.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(0.0f, 60000.0f);
    for (float& v : data) v = d(rng);
  }
};
Fixture& fixture() {
  static Fixture f;
  return f;
}

// The sign of block selects the mode: 40 for edge centres, -40 for corners. The thread count holds
// until the function returns.
void correction(benchmark::State& state, int block) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  Fixture& fx = fixture();
  for (auto _ : state) {
    // Fresh copies for each pass, so nothing the call might write to them reaches the next one.
    int status = st_good_value, b = block;
    float overload = 65534.5f;
    vso_corr_spatial(true, fx.f, N, N, fx.x.data(), fx.y.data(), fx.data.data(), 1, 1, N, N, b,
                     overload, fx.mx.data(), fx.my.data(), fx.memory.data(), status);
    if (status != st_good_value) state.SkipWithError("correction failed");
    benchmark::DoNotOptimize(fx.memory.data());
  }
}
void BM_SpatialCorrectionEdgeCentres(benchmark::State& state) { correction(state, 40); }
void BM_SpatialCorrectionCorners(benchmark::State& state) { correction(state, -40); }
BENCHMARK(BM_SpatialCorrectionEdgeCentres)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpatialCorrectionCorners)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ReferenceSplinesOnEdgeGrid(benchmark::State& state) {
  Fixture& fx = fixture();
  // 2048 pixels have 2049 edges, at 0 to 2048. The work arrays take 4 values an edge, for the four
  // cubic basis functions that can be non-zero at a point. The second spline overwrites the values
  // of the first, as only the time matters.
  const int ne = N + 1;
  std::vector<float> e(ne), values(size_t(ne) * ne), xw(4 * ne), yw(4 * ne);
  std::vector<int> xi(ne), yi(ne);
  for (int k = 0; k < ne; ++k) e[k] = float(k);
  for (auto _ : state) {
    int status = st_good_value;
    for (const bicubic_spline* s : {&fx.f.x_distortion, &fx.f.y_distortion})
      ma_cal_2dncubspline(1, s->nx, s->nx, s->tx.data(), s->ny, s->ny, s->ty.data(),
                          static_cast<int>(s->c.size()), s->c.data(), ne, e.data(), ne, e.data(),
                          1, 1, ne, ne, 4 * ne, 4 * ne, values.data(), xw.data(), yw.data(),
                          xi.data(), yi.data(), status);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_ReferenceSplinesOnEdgeGrid)->Unit(benchmark::kMillisecond);

void BM_ReferenceImageCopy(benchmark::State& state) {
  Fixture& fx = fixture();
  for (auto _ : state) {
    std::copy(fx.data.begin(), fx.data.end(), fx.memory.begin());
    benchmark::DoNotOptimize(fx.memory.data());
  }
}
BENCHMARK(BM_ReferenceImageCopy)->Unit(benchmark::kMillisecond);

}  // namespace
