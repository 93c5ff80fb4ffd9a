// Area-exact re-binning of a whole 4096^2 image, two triangles per pixel,
// under a small smooth distortion (shifts of about a third of a pixel that
// vary across the image, so the 1x1, strip and 2x2 cases all occur).
//
// Target: BM_trirebin_row_image, the 33.5 million triangles re-binned row
// by row as the image loops take them (several triangles at a time), within
// 4x of BM_reference_centroid on one core. The reference drops each
// triangle's whole value into the pixel under its centroid: the cost of
// visiting the same triangles without the area shares. BM_ma_trirebin_image
// makes the same work through the checked routine, BM_trirebin_kernel_image
// through the inline kernel, one triangle at a time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "maths/triangle_rebin.h"
#include "maths/triangle_rebin_kernel.h"
#include "services/status.h"

namespace {

constexpr int n = 4096;

// Output pixel coordinates of the corners (i, j), i, j = 0..n, of the input pixels.
struct Corners {
  std::vector<float> x, y;
  Corners() : x(static_cast<std::size_t>(n + 1) * (n + 1)), y(x.size()) {
    const double w = 2.0 * 3.141592653589793 / n;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const std::size_t k = static_cast<std::size_t>(j) * (n + 1) + i;
        x[k] = static_cast<float>(i + 0.31 + 0.25 * std::sin(3 * w * i) * std::cos(2 * w * j));
        y[k] = static_cast<float>(j - 0.27 + 0.25 * std::cos(2 * w * i) * std::sin(3 * w * j));
      }
  }
  std::size_t at(int i, int j) const { return static_cast<std::size_t>(j) * (n + 1) + i; }
};

const Corners& corners() {
  static const Corners c;
  return c;
}

// Calls triangle(xa, ya, xb, yb, xc, yc) for the two triangles of every input
// pixel, split along its diagonal from corner (i, j) to (i + 1, j + 1).
template <typename Triangle>
void each_triangle(const Corners& c, Triangle triangle) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const std::size_t a = c.at(i, j), b = c.at(i + 1, j), d = c.at(i, j + 1),
                        e = c.at(i + 1, j + 1);
      triangle(c.x[a], c.y[a], c.x[b], c.y[b], c.x[e], c.y[e]);
      triangle(c.x[a], c.y[a], c.x[e], c.y[e], c.x[d], c.y[d]);
    }
}

void BM_ma_trirebin_image(benchmark::State& state) {
  const Corners& c = corners();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  int xcount = 0, ycount = 0;
  int status = st_good_value;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(out.begin(), out.end(), 0.0f);
    state.ResumeTiming();
    each_triangle(c, [&](float x1, float y1, float x2, float y2, float x3, float y3) {
      ma_trirebin(x1, y1, x2, y2, x3, y3, 1.0f, 0.5f, n, n, 1, 1, n, n, xcount, ycount,
                  out.data(), status);
    });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n * n);
}

void BM_trirebin_kernel_image(benchmark::State& state) {
  const Corners& c = corners();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  int xcount = 0, ycount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(out.begin(), out.end(), 0.0f);
    state.ResumeTiming();
    each_triangle(c, [&](float x1, float y1, float x2, float y2, float x3, float y3) {
      ma_trirebin_kernel(x1, y1, x2, y2, x3, y3, 1.0f, 0.5f, n, 1, 1, n, n, xcount, ycount,
                         out.data());
    });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n * n);
}

void BM_trirebin_row_image(benchmark::State& state) {
  const Corners& c = corners();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  const std::vector<float> values(n, 1.0f);
  const ma_tri_target target{n, 1, 1, n, n, out.data()};
  int xcount = 0, ycount = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(out.begin(), out.end(), 0.0f);
    state.ResumeTiming();
    for (int j = 0; j < n; ++j) {
      const std::size_t lo = c.at(0, j), up = c.at(0, j + 1);
      ma_trirebin_row(c.x.data() + lo, c.y.data() + lo, c.x.data() + up, c.y.data() + up,
                      values.data(), 1.0f, nullptr, 0, n - 1, target, xcount, ycount);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n * n);
}

void BM_reference_centroid(benchmark::State& state) {
  const Corners& c = corners();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  auto drop = [&](float x, float y, float v) {
    const int i = static_cast<int>(x), j = static_cast<int>(y);
    if (i >= 0 && i < n && j >= 0 && j < n) out[static_cast<std::size_t>(j) * n + i] += v;
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::fill(out.begin(), out.end(), 0.0f);
    state.ResumeTiming();
    each_triangle(c, [&](float x1, float y1, float x2, float y2, float x3, float y3) {
      drop((x1 + x2 + x3) / 3.0f, (y1 + y2 + y3) / 3.0f, 0.5f);
    });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2LL * n * n);
}

}  // namespace

BENCHMARK(BM_ma_trirebin_image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trirebin_kernel_image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trirebin_row_image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_centroid)->Unit(benchmark::kMillisecond);
