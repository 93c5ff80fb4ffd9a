// Projection of a strip 1000 pixels wide across a 4096 x 4096 image, at an
// angle, onto its long side: the values (ma_projection) and the bin
// variances of the DISPLAY projection.
//
// Target: values and variances within 0.5 s.
// Reference in the same run: BM_reference_sum, one summing pass over the
// whole image; the strip covers about a third of it, and each pixel is
// shared over two or three bins.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/display_tools.h"
#include "maths/profiles.h"
#include "services/status.h"

namespace {

constexpr int size = 4096;

struct Image {
  std::vector<float> data, variances;
  Image() : data(std::size_t(size) * size), variances(std::size_t(size) * size) {
    std::uint32_t seed = 2024;
    for (std::size_t k = 0; k < data.size(); ++k) {
      seed = seed * 1664525u + 1013904223u;
      data[k] = static_cast<float>(seed >> 8) / 16777216.0f * 100.0f;
      variances[k] = data[k];
    }
  }
};

const Image& image() {
  static const Image im;
  return im;
}

// A strip about the diagonal at 30 degrees: the line from C1 to C2, the
// extent 1000 pixels across it.
struct Strip {
  float x[5], y[5];
  Strip() {
    const float ux = std::cos(0.5236f), uy = std::sin(0.5236f);
    const float length = 3500.0f, width = 1000.0f;
    const float x0 = 300.0f, y0 = 200.0f;
    x[0] = x0;
    y[0] = y0;
    x[1] = x0 + length * ux;
    y[1] = y0 + length * uy;
    x[2] = x[1] - width * uy;
    y[2] = y[1] + width * ux;
    x[3] = x0 - width * uy;
    y[3] = y0 + width * ux;
    x[4] = x[0];
    y[4] = y[0];
  }
};

void BM_projection_values_and_variances(benchmark::State& state) {
  const Image& im = image();
  const Strip strip;
  std::vector<float> axis(size), values(size), sums(size), weights(size), variances(size);
  for (auto _ : state) {
    int status = st_good_value;
    bool truncated = false;
    int n = 0;
    ma_projection(size, size, 1, 1, size, size, im.data.data(), nullptr, 1e-4f, 1e-4f, strip.x,
                  strip.y, 0, false, 1e-4f, size, truncated, n, axis.data(), values.data(),
                  sums.data(), weights.data(), status);
    vso_projection_variances(size, size, 1, 1, size, size, im.variances.data(), 1e-4f, 1e-4f,
                             strip.x, strip.y, 1e-4f, n, weights.data(), variances.data(), status);
    benchmark::DoNotOptimize(variances.data());
    if (status != st_good_value) state.SkipWithError("projection failed");
  }
}
BENCHMARK(BM_projection_values_and_variances)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_reference_sum(benchmark::State& state) {
  const Image& im = image();
  for (auto _ : state) {
    double sum = 0.0;
    for (float v : im.data) sum += v;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_reference_sum)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
