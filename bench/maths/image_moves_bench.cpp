// Rotation of a 4096 x 4096 image by an arbitrary angle, beside OpenCV's
// warpAffine of the same image by the same angle about the same centre
// (where OpenCV is found), the two in alternating pairs of one run at the
// same thread count (bench/peer_pairs.h); the ratio is the project's time
// over OpenCV's.
//
// Targets, in one run:
// - BM_pair_nearest_vs_opencv_nearest_4096/threads:1, the fast method of
//   the command (ma_rrotate with one sub-pixel: the whole of each input
//   pixel into the output pixel under its rotated centre) against
//   warpAffine NEAREST: within 1.2;
// - BM_pair_area_vs_opencv_linear_4096 (area-exact: two triangles
//   re-binned per input pixel) against warpAffine LINEAR (bilinear):
//   within 2 on one thread, within 1.5 on four.
// The single rows time the project alone; on 8 cores (threads:8,
// wall-clock time) the area rotation within 0.15 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "maths/image_moves.h"
#include "maths/rotate_rebin.h"
#include "bench/bench_threads.h"
#include "bench/peer_pairs.h"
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
// OpenCV's warpAffine of the same image by the same rotation: the output
// pixel (i, j) (from 0) takes the input at the inverse image of its
// centre. Pixel centres lie at whole numbers there and at halves here, so
// the centre moves by half a pixel; the matrix is the forward map. The
// same single-precision image in and out, the output made once.
struct OpenCvRotation {
  cv::Mat in, out;
  cv::Matx23d forward;
  std::vector<float> out_values;
  OpenCvRotation() : out_values(static_cast<std::size_t>(n) * n) {
    const float c = std::cos(angle), s = std::sin(angle);
    const double o = centre - 0.5;
    forward = cv::Matx23d(c, -s, o - c * o + s * o, s, c, o - s * o - c * o);
    in = cv::Mat(n, n, CV_32F, const_cast<float*>(image().data()));
    out = cv::Mat(n, n, CV_32F, out_values.data());
  }
  void operator()(int interpolation) {
    cv::warpAffine(in, out, forward, out.size(), interpolation, cv::BORDER_CONSTANT);
  }
};

// OpenCV's threads for the life of a row.
class OpenCvThreads {
 public:
  explicit OpenCvThreads(int threads) : previous_(cv::getNumThreads()) {
    cv::setNumThreads(threads);
  }
  ~OpenCvThreads() { cv::setNumThreads(previous_); }
  OpenCvThreads(const OpenCvThreads&) = delete;
  OpenCvThreads& operator=(const OpenCvThreads&) = delete;

 private:
  int previous_;
};

// The project's rotation and OpenCV's in pairs (bench/peer_pairs.h), both
// on the argument's number of threads.
void pair_rows(benchmark::State& state, bool area, int interpolation) {
  const int threads = static_cast<int>(state.range(0));
  BenchThreads ours(threads);
  OpenCvThreads theirs(threads);
  const float* in = image().data();
  std::vector<float> out(static_cast<std::size_t>(n) * n);
  int status = st_good_value;
  OpenCvRotation opencv;
  run_peer_pairs(
      state,
      [&] {
        if (area)
          ma_2dtransform(n, n, in, 1, 1, n, n, centre, centre, angle, 0.0f, 0.0f, 1.0f, 1.0f,
                         n, n, 1, 1, n, n, out.data(), status);
        else
          ma_rrotate(n, n, in, 1, 1, n, n, centre, centre, angle, 0.0f, 0.0f, 1, 1, n, n, 1,
                     1, n, n, out.data(), status);
      },
      [&] { opencv(interpolation); });
  if (status != st_good_value) state.SkipWithError("rotation failed");
}

void BM_pair_nearest_vs_opencv_nearest_4096(benchmark::State& state) {
  pair_rows(state, false, cv::INTER_NEAREST);
}
void BM_pair_area_vs_opencv_linear_4096(benchmark::State& state) {
  pair_rows(state, true, cv::INTER_LINEAR);
}
BENCHMARK(BM_pair_nearest_vs_opencv_nearest_4096)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("threads")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pair_area_vs_opencv_linear_4096)
    ->Arg(1)
    ->Arg(4)
    ->ArgName("threads")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
