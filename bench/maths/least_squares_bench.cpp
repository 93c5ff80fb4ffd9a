// Least-squares fit of a 2-D Gaussian (height, centre x and y, widths x and
// y, background: 6 parameters) over 128 x 128 pixels, its centre started 2
// widths off (along the diagonal, in units of each axis' width), as the peak
// fits run it (tolerance 1e-5, step-bound factor 100, difference step 5e-7,
// mode 1).
//
// Reference: one evaluation of the model over the image
// (BM_modelfit_reference_evaluation); the fit costs its evaluations count
// (counter "evaluations") times that, plus the QR of a 16384 x 6 Jacobian
// per iteration. Target: converged (counter "result" 0 to -3) within 100
// evaluations, and the whole fit within 3 times the time of its evaluations
// alone (evaluations x reference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "maths/least_squares.h"
#include "services/status.h"

namespace {

constexpr int size = 128;
const float truth[6] = {1000.0f, 60.3f, 70.7f, 4.0f, 6.0f, 20.0f};

void gaussian_2d(bool, int, int, const float*, const bool*, int xstrelm, int ystrelm,
                 int xendelm, int yendelm, void*, void*, void*, void*, int, const float* p,
                 int xmaxmod, int, bool, int& termination, float* model, int&) {
  termination = 0;
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float v = (static_cast<float>(y) - 0.5f - p[2]) / p[4];
    const float ey = std::exp(-0.5f * v * v);
    float* row = model + static_cast<std::ptrdiff_t>(y - 1) * xmaxmod;
    for (int x = xstrelm; x <= xendelm; ++x) {
      const float u = (static_cast<float>(x) - 0.5f - p[1]) / p[3];
      row[x - 1] = p[0] * std::exp(-0.5f * u * u) * ey + p[5];
    }
  }
}

std::vector<float> image() {
  std::vector<float> data(static_cast<std::size_t>(size) * size);
  int termination = 0, status = st_good_value;
  gaussian_2d(false, size, size, nullptr, nullptr, 1, 1, size, size, nullptr, nullptr, nullptr,
              nullptr, 6, truth, size, size, true, termination, data.data(), status);
  return data;
}

void BM_modelfit_reference_evaluation(benchmark::State& state) {
  std::vector<float> model(static_cast<std::size_t>(size) * size);
  int termination = 0, status = st_good_value;
  for (auto _ : state) {
    gaussian_2d(false, size, size, nullptr, nullptr, 1, 1, size, size, nullptr, nullptr, nullptr,
                nullptr, 6, truth, size, size, true, termination, model.data(), status);
    benchmark::ClobberMemory();
  }
}

void BM_ma_modelfit_gaussian_2d(benchmark::State& state) {
  const std::vector<float> data = image();
  std::vector<float> model(data.size()), weights(data.size(), 1.0f);
  std::vector<char> mask(data.size(), 0);
  const int constraints[6] = {0, 0, 0, 0, 0, 0};
  const float scales[6] = {100.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  int result = 0, evaluations = 0;
  float sum_squares = 0;
  for (auto _ : state) {
    // Widths right, height and background off, centre 2 widths away.
    const float off = std::sqrt(2.0f);
    float p[6] = {800.0f, truth[1] + off * truth[3], truth[2] - off * truth[4], 4.0f, 6.0f, 0.0f};
    int status = st_good_value;
    ma_modelfit(0, gaussian_2d, false, false, true, size, size, data.data(),
                reinterpret_cast<const bool*>(mask.data()), weights.data(), 1, 1, size, size, 1,
                2000, 1e-5f, 100.0f, 5e-7f, nullptr, nullptr, nullptr, nullptr, 6, constraints,
                scales, size, size, true, p, model.data(), result, evaluations, sum_squares,
                status);
    benchmark::DoNotOptimize(p);
  }
  state.counters["evaluations"] = evaluations;
  state.counters["result"] = result;
  state.counters["sum_squares"] = sum_squares;
}

}  // namespace

BENCHMARK(BM_modelfit_reference_evaluation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ma_modelfit_gaussian_2d)->Unit(benchmark::kMillisecond);
