// The filters and the move of the keyboard commands on whole images, on all
// the cores the row blocks use (VENSO_THREADS sets their number).
//
// Targets, each against the reference in the same run:
// - BLUR (box mean) of 2048^2, any box: within 3x of BM_reference_copy_2048;
// - MEDIAN FILTER of 2048^2: 5 x 5 within 0.3 s, 15 x 15 within 1.5 s;
// - MOVE/ROTATE of 4096^2 by any angle (area re-binning): within 1.5 s
//   (BM_reference_copy_4096 shows the memory speed of that size).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "imageproc/region_filters.h"
#include "maths/image_moves.h"
#include "services/data_set.h"
#include "services/status.h"

namespace {

struct Image {
  int size;
  std::vector<float> in, out;
  VsoDataSet set;
  explicit Image(int n)
      : size(n), in(static_cast<std::size_t>(n) * n), out(in.size()) {
    unsigned v = 1u;
    for (float& e : in) {
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
    set.data = in.data();
    set.xmaxdat = set.ymaxdat = set.xnumdat = set.ynumdat = n;
    set.xstrelm = set.ystrelm = 1;
    set.xendelm = set.yendelm = n;
  }
};

void copy(benchmark::State& state, int n) {
  Image im(n);
  for (auto _ : state) {
    std::memcpy(im.out.data(), im.in.data(), im.in.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
}
void BM_reference_copy_2048(benchmark::State& state) { copy(state, 2048); }
void BM_reference_copy_4096(benchmark::State& state) { copy(state, 4096); }

void BM_blur_2048(benchmark::State& state) {
  static Image im(2048);
  const int box = static_cast<int>(state.range(0));
  int status = st_good_value;
  for (auto _ : state) {
    vso_box_mean(im.set, im.in.data(), box, box, im.out.data(), status);
    benchmark::ClobberMemory();
  }
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_median_2048(benchmark::State& state) {
  static Image im(2048);
  const int box = static_cast<int>(state.range(0));
  int status = st_good_value;
  for (auto _ : state) {
    vso_box_median(im.set, im.in.data(), box, box, im.out.data(), status);
    benchmark::ClobberMemory();
  }
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_move_rotate_4096(benchmark::State& state) {
  static Image im(4096);
  const float angle = static_cast<float>(state.range(0)) * 3.1415925f / 180.0f;
  int status = st_good_value;
  for (auto _ : state) {
    ma_2dtransform(4096, 4096, im.in.data(), 1, 1, 4096, 4096, 2048.0f, 2048.0f, angle, 0.3f,
                   -0.2f, 1.0e-4f, 1.0e-4f, 4096, 4096, 1, 1, 4096, 4096, im.out.data(), status);
    benchmark::ClobberMemory();
  }
  if (status != st_good_value) state.SkipWithError("status");
}

}  // namespace

BENCHMARK(BM_reference_copy_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blur_2048)->Arg(3)->Arg(15)->Arg(63)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_median_2048)->Arg(5)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_reference_copy_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_move_rotate_4096)->Arg(0)->Arg(90)->Arg(37)->Unit(benchmark::kMillisecond)->UseRealTime();
