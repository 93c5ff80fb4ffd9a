// The 2-D Gaussian beam fit on a 2048 x 2048 image: a spot of sigma 5 and
// 4 pixels clicked off its peak, from the box search to the last fit.
//
// Targets: under 1 s a fit; against BM_reference_model_region (one
// evaluation of the model over the fit region, 12 sigma square) in the same
// run, within the 1500 evaluations the five fits may make at most (300 calls
// each), box search and start values included.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "diffraction/beam_centre/beam_gaussian.h"
#include "services/status.h"

namespace {

constexpr int n = 2048;
constexpr float x0 = 1030.3f, y0 = 1010.7f, sigma = 5.0f;

const std::vector<float>& image() {
  static const std::vector<float> values = [] {
    std::vector<float> v(static_cast<std::size_t>(n) * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float dx = i + 0.5f - x0, dy = j + 0.5f - y0;
        v[static_cast<std::size_t>(j) * n + i] =
            10.0f + 1000.0f * std::exp(-0.5f * (dx * dx + dy * dy) / (sigma * sigma));
      }
    return v;
  }();
  return values;
}

// The fit reports on the terminal: kept out of the benchmark's table.
struct QuietTerminal {
  int saved = dup(STDOUT_FILENO);
  QuietTerminal() {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietTerminal() {
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
};

void BM_reference_model_region(benchmark::State& state) {
  const int half = static_cast<int>(6.0f * sigma);
  const int x1 = static_cast<int>(x0) - half, x2 = static_cast<int>(x0) + half + 1;
  const int y1 = static_cast<int>(y0) - half, y2 = static_cast<int>(y0) + half + 1;
  std::vector<float> model(static_cast<std::size_t>(x2 - x1 + 1) * (y2 - y1 + 1));
  const float p[7] = {x0, y0, 1000.0f, sigma, sigma, 0.0f, 10.0f};
  for (auto _ : state) {
    int termination = 0, status = st_good_value;
    vso_fungaussian(false, n, n, image().data(), nullptr, x1, y1, x2, y2, nullptr, nullptr,
                    nullptr, nullptr, 7, p, x2 - x1 + 1, y2 - y1 + 1, false, termination,
                    model.data(), status);
    benchmark::DoNotOptimize(model.data());
  }
}

void BM_beam_gaussian_2048(benchmark::State& state) {
  const std::vector<float>& v = image();
  QuietTerminal quiet;
  for (auto _ : state) {
    int status = st_good_value, result = -1;
    float x = 0.0f, y = 0.0f;
    vso_beamgaussian(n, n, v.data(), 1, 1, n, n, 1034, 1012, result, x, y, status);
    if (result != 0 || std::fabs(x - x0) > 0.01f) state.SkipWithError("the spot was not found");
    benchmark::DoNotOptimize(x);
  }
}

}  // namespace

BENCHMARK(BM_reference_model_region)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_beam_gaussian_2048)->Unit(benchmark::kMillisecond);
