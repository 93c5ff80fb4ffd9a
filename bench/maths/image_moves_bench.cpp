// Rotation of a 4096 x 4096 image by an arbitrary angle, beside OpenCV's
// warpAffine of the same image by the same angle about the same centre on
// one thread (where OpenCV is found).
//
// Targets on one core (threads:1), in one run:
// - BM_reference_nearest_4096, the fast method of the command (ma_rrotate
//   with one sub-pixel: the whole of each input pixel into the output pixel
//   under its rotated centre), within 1.5 x BM_opencv_rotate_nearest_4096;
// - BM_ma_2dtransform_rotate_4096 (area-exact: two triangles re-binned per
//   input pixel) within 3 x BM_opencv_rotate_linear_4096 (bilinear).
// On 8 cores (threads:8, wall-clock time) the area rotation within 0.15 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "maths/image_moves.h"
#include "maths/rotate_rebin.h"
#include "bench/bench_threads.h"
#include "services/status.h"

#ifdef VENSO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int n = 4096;
constexpr float angle = 0.3f;
constexpr float centre = n / 2.0f;

const std::vector<float>& image() {
  static const std::vector<float> values = [] {
    std::vector<float> v(static_cast<std::size_t>(n) * n);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i % 977);
    return v;
  }();
  return values;
}

void BM_ma_2dtransform_rotate_4096(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  const float* in = image().data();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  int status = st_good_value;
  for (auto _ : state) {
    ma_2dtransform(n, n, in, 1, 1, n, n, centre, centre, angle, 0.0f, 0.0f, 1.0f,
                   1.0f, n, n, 1, 1, n, n, out.data(), status);
    benchmark::ClobberMemory();
  }
  if (status != st_good_value) state.SkipWithError("rotation failed");
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(n) * n);
}
BENCHMARK(BM_ma_2dtransform_rotate_4096)
    ->Arg(1)
    ->Arg(8)
    ->ArgName("threads")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_reference_nearest_4096(benchmark::State& state) {
  BenchThreads threads(1);
  const float* in = image().data();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  int status = st_good_value;
  for (auto _ : state) {
    ma_rrotate(n, n, in, 1, 1, n, n, centre, centre, angle, 0.0f, 0.0f, 1, 1, n, n,
               1, 1, n, n, out.data(), status);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(n) * n);
}
BENCHMARK(BM_reference_nearest_4096)->Unit(benchmark::kMillisecond);

#ifdef VENSO_HAVE_OPENCV
// OpenCV's warpAffine of the same image by the same rotation, on one thread:
// the output pixel (i, j) (from 0) takes the input at the inverse image of
// its centre. Pixel centres lie at whole numbers there and at halves here,
// so the centre moves by half a pixel; the matrix is the forward map.
void opencv_rotate(benchmark::State& state, int interpolation) {
  const int previous = cv::getNumThreads();
  cv::setNumThreads(1);
  const float c = std::cos(angle), s = std::sin(angle);
  const double o = centre - 0.5;
  const cv::Matx23d forward(c, -s, o - c * o + s * o, s, c, o - s * o - c * o);
  const cv::Mat in(n, n, CV_32F, const_cast<float*>(image().data()));
  std::vector<float> out_values(static_cast<std::size_t>(n) * n);
  cv::Mat out(n, n, CV_32F, out_values.data());
  for (auto _ : state) {
    cv::warpAffine(in, out, forward, out.size(), interpolation, cv::BORDER_CONSTANT);
    benchmark::ClobberMemory();
  }
  cv::setNumThreads(previous);
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(n) * n);
}

void BM_opencv_rotate_nearest_4096(benchmark::State& state) {
  opencv_rotate(state, cv::INTER_NEAREST);
}
void BM_opencv_rotate_linear_4096(benchmark::State& state) {
  opencv_rotate(state, cv::INTER_LINEAR);
}
// One thread only: OpenCV's pool, once held to one thread in a process,
// ignores a later request for more.
BENCHMARK(BM_opencv_rotate_nearest_4096)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_opencv_rotate_linear_4096)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
