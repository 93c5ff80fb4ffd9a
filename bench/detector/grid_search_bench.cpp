// The grid-peak search of "FIND PEAKS" on a 2048 x 2048 image of 21 x 21
// Gaussian spots 90 pixels apart (sigma 2.63, 9 sub-pixels: templates of
// 15 x 15 and 143 x 143): the three starting peaks measured, the walk and
// the rotation into grid order. Target: within 5 s. Reference in the same
// run: one pass over the image (its mean).
#include <benchmark/benchmark.h>

#include <vector>

#include "detector/calibration/grid_search.h"
#include "detector/calibration/grid_walk.h"
#include "detector/calibration/peak_centring.h"
#include "maths/region_extremes.h"
#include "services/status.h"
#include "tests/detector/grid_fixtures.h"

namespace {

// Times the measurement of a calibration grid on a synthetic image, with a plain mean over the
// same image as yardstick. A fixture built once holds the image, the pixel-centre axes and two
// peak templates, and both benchmarks read it. Each timed pass refines three starting peaks, walks
// the grid from them and rotates the result, in that order, since each step takes the positions or
// counts of the one before.
constexpr int N = 2048, P = 400;

struct Fixture {
  GridImage g;
  std::vector<float> data, x_axis, y_axis;
  int n, m;
  std::vector<float> pixel, sub;
  Fixture() {
    g.width = g.height = N;
    g.origin = 124.5f;
    g.spacing = 90.0f;
    // The shift is zero at the middle and grows outwards: 900 pixels off in both x and y, dx is
    // 2.0e-6 * 900 * 900 = 1.62 and dy is -1.215 pixels. The starting guesses near the middle
    // therefore stay close to their spots.
    g.shift = [](float x, float y, float& dx, float& dy) {
      dx = 2.0e-6f * (x - 1024.0f) * (y - 1024.0f);
      dy = -1.5e-6f * (x - 1024.0f) * (x - 1024.0f);
    };
    data = g.values();
    for (int k = 0; k < N; ++k) {
      x_axis.push_back(k + 0.5f);
      y_axis.push_back(k + 0.5f);
    }
    n = static_cast<int>(vso_template_size(2.63f, 1));
    m = static_cast<int>(vso_template_size(2.63f, 9));
    pixel.resize(static_cast<std::size_t>(n) * n);
    sub.resize(static_cast<std::size_t>(m) * m);
    int status = st_good_value;
    vso_caltemplate(n, n, n, n, 2.63f, 1, pixel.data(), status);
    vso_caltemplate(m, m, m, m, 2.63f, 9, sub.data(), status);
  }
};
// Built on the first call, which both benchmarks make ahead of their timed loop, so the image and
// templates are not in the times.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_FindPeaks(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<float> xp(P * P), yp(P * P), xw(P * P), yw(P * P);
  int found = 0;
  for (auto _ : state) {
    int status = st_good_value;
    // Set again in each pass, so that every pass starts from the same guesses: the spot near the
    // middle and its neighbours one spacing of 90 to the right (1114) and up in y.
    float xs = 1024.0f, ys = 1024.0f, xr = 1114.0f, yr = 1024.0f, xu = 1024.0f, yu = 1114.0f;
    float last = 0.0f;
    bool ok = false;
    for (float* c : {&xs, &xr, &xu}) {
      float* y = c == &xs ? &ys : c == &xr ? &yr : &yu;
      vso_findcentre(N, N, 1, 1, N, N, f.data.data(), f.n, f.n, f.n, f.n, f.pixel.data(), f.m,
                     f.m, f.m, f.m, 9, f.sub.data(), 5, *c, *y, ok, last, status);
    }
    // Clears the x positions of the previous pass before the walk. The fill of 400 x 400 values is
    // part of the time.
    for (float& x : xp) x = -1.7e38f;
    const VsoGridSearch search{N, N, 1, 1, N, N, f.data.data(), f.n, f.n, f.n, f.n,
                               f.pixel.data(), f.m, f.m, f.m, f.m, 9, f.sub.data(), 6, 0.3f};
    int result = 0, nx = 0, ny = 0, left = 0, down = 0;
    vso_find2dgrid(search, xs, ys, xr, yr, xu, yu, 100000, P, P, last, result, nx, ny, found,
                   left, down, xp.data(), yp.data(), status);
    vso_findrotate(N, N, N, N, f.x_axis.data(), f.y_axis.data(), P, P, nx, ny, left, down,
                   xp.data(), yp.data(), xw.data(), yw.data(), status);
    benchmark::DoNotOptimize(xp.data());
  }
  state.counters["peaks"] = found;
}
BENCHMARK(BM_FindPeaks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagePass(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    int status = st_good_value;
    float mean = 0.0f;
    ma_rmean(N, N, f.data.data(), 1, 1, N, N, mean, status);
    benchmark::DoNotOptimize(mean);
  }
}
BENCHMARK(BM_ImagePass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
