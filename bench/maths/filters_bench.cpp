// Filters over a whole 2048^2 image of reals; the last argument is the
// number of row-block threads, the targets hold on one core.
//
// Targets: the top-hat (box) filter runs at memory speed whatever the box
// size: within 3x of std::memcpy of the same image (BM_filters_reference_copy)
// for boxes of 3, 15 and 63, with and without averaging. The median filter
// 5 x 5 takes at most 12x the 5 x 5 box mean of the same image (the top-hat
// 5 with averaging, run here as BM_ma_tophatcon/5/1), and at most 0.8x
// OpenCV's medianBlur of 5 on one thread (BM_opencv_medianblur_5, where
// OpenCV is found); the kernel filter 7 x 7 under 0.3 s, and within 1.5x of
// OpenCV's filter2D with the same kernel on one thread (BM_opencv_filter2D).
// The kernel filter also runs with its vectors held to 4 and 8 lanes (lanes
// 0: the widest the processor has), to compare the roads it chooses
// between.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "maths/filter_convolution.h"
#include "maths/filters.h"
#include "bench/bench_threads.h"
#include "services/status.h"

#ifdef VENSO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int size = 2048;

struct Images {
  std::vector<float> in, out;
  Images() : in(static_cast<std::size_t>(size) * size), out(in.size()) {
    unsigned v = 1u;
    for (float& e : in) {
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
  }
};

void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size) * size * 2 *
                          static_cast<std::int64_t>(sizeof(float)));
}

void BM_filters_reference_copy(benchmark::State& state) {
  Images im;
  for (auto _ : state) {
    std::memcpy(im.out.data(), im.in.data(), im.in.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}

void BM_ma_tophatcon(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(2)));
  Images im;
  const int box = static_cast<int>(state.range(0));
  const bool average = state.range(1) != 0;
  int status = st_good_value;
  for (auto _ : state) {
    ma_tophatcon(size, size, im.in.data(), 1, 1, size, size, box, box, average, size, size,
                 im.out.data(), status);
    benchmark::ClobberMemory();
  }
  set_bytes(state);
}

void BM_ma_medfilter(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im;
  const int box = static_cast<int>(state.range(0));
  std::vector<float> column(box), values(box * box);
  std::vector<int> columns(box * box);
  int status = st_good_value;
  for (auto _ : state) {
    ma_medfilter(size, size, im.in.data(), 1, 1, size, size, box, box, box * box, box, size, size,
                 column.data(), values.data(), columns.data(), im.out.data(), status);
    benchmark::ClobberMemory();
  }
}

void BM_ma_sconvolution(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im;
  const int k = static_cast<int>(state.range(0));
  const std::vector<float> kernel(static_cast<std::size_t>(k) * k, 1.0f / static_cast<float>(k * k));
  const int lanes = ma_convolution_lanes(static_cast<int>(state.range(2)));
  state.counters["lanes_used"] = lanes;
  int status = st_good_value;
  for (auto _ : state) {
    ma_sconvolution(size, size, im.in.data(), 1, 1, size, size, k, k, k, k, kernel.data(), size,
                    size, im.out.data(), status);
    benchmark::ClobberMemory();
  }
  ma_convolution_lanes(0);
}

#ifdef VENSO_HAVE_OPENCV
void BM_opencv_filter2D(benchmark::State& state) {
  const int previous = cv::getNumThreads();
  cv::setNumThreads(static_cast<int>(state.range(1)));
  Images im;
  const int k = static_cast<int>(state.range(0));
  const cv::Mat kernel(k, k, CV_32F, cv::Scalar(1.0f / static_cast<float>(k * k)));
  const cv::Mat in(size, size, CV_32F, im.in.data());
  cv::Mat out(size, size, CV_32F, im.out.data());
  for (auto _ : state) {
    cv::filter2D(in, out, CV_32F, kernel, cv::Point(-1, -1), 0.0, cv::BORDER_CONSTANT);
    benchmark::ClobberMemory();
  }
  cv::setNumThreads(previous);
}

// OpenCV's median of 5 x 5 on the same image, borders replicated.
void BM_opencv_medianblur_5(benchmark::State& state) {
  const int previous = cv::getNumThreads();
  cv::setNumThreads(1);
  Images im;
  const cv::Mat in(size, size, CV_32F, im.in.data());
  cv::Mat out(size, size, CV_32F, im.out.data());
  for (auto _ : state) {
    cv::medianBlur(in, out, 5);
    benchmark::ClobberMemory();
  }
  cv::setNumThreads(previous);
}
#endif

}  // namespace

BENCHMARK(BM_filters_reference_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_tophatcon)
    ->Args({3, 0, 1})
    ->Args({15, 0, 1})
    ->Args({63, 0, 1})
    ->Args({3, 1, 1})
    ->Args({5, 1, 1})
    ->Args({63, 1, 1})
    ->Args({5, 1, 8})
    ->ArgNames({"box", "average", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_medfilter)
    ->Args({5, 1})
    ->Args({5, 8})
    ->ArgNames({"box", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_sconvolution)
    ->Args({7, 1, 0})
    ->Args({7, 1, 8})
    ->Args({7, 1, 4})
    ->Args({3, 1, 0})
    ->Args({7, 8, 0})
    ->ArgNames({"box", "threads", "lanes"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#ifdef VENSO_HAVE_OPENCV
// One thread only: once OpenCV's pool has been held to one thread in this
// process, a later request for more is ignored, and a figure for eight
// would be the one-thread figure again.
BENCHMARK(BM_opencv_filter2D)
    ->Args({7, 1})
    ->Args({3, 1})
    ->ArgNames({"box", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_opencv_medianblur_5)->UseRealTime()->Unit(benchmark::kMillisecond);
#endif
