// The kernels of BLUR, MEDIAN FILTER and MOVE/ROTATE as the keyboard
// commands call them, on whole images and on all the cores the row blocks
// use (VENSO_THREADS sets their number).
//
// Targets, each against the reference in the same run:
// - BLUR (box mean) of 2048^2, any box: within 3x of BM_reference_copy_2048;
// - MEDIAN FILTER of 2048^2: 5 x 5 within 0.3 s, 15 x 15 within 1.5 s;
// - MOVE/ROTATE of 4096^2 by any angle (area re-binning): within 1.5 s
//   (BM_reference_copy_4096 shows the memory speed of that size).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "maths/filters.h"
#include "maths/image_moves.h"
#include "services/status.h"

namespace {

struct Image {
  int size;
  std::vector<float> in, out;
  explicit Image(int n)
      : size(n), in(static_cast<std::size_t>(n) * n), out(in.size()) {
    unsigned v = 1u;
    for (float& e : in) {
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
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
    ma_tophatcon(2048, 2048, im.in.data(), 1, 1, 2048, 2048, box, box, true, 2048, 2048,
                 im.out.data(), status);
    benchmark::ClobberMemory();
  }
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_median_2048(benchmark::State& state) {
  static Image im(2048);
  const int box = static_cast<int>(state.range(0));
  const int list = box * box;
  std::vector<float> column(static_cast<std::size_t>(box)), values(static_cast<std::size_t>(list));
  std::vector<int> columns(static_cast<std::size_t>(list));
  int status = st_good_value;
  for (auto _ : state) {
    ma_medfilter(2048, 2048, im.in.data(), 1, 1, 2048, 2048, box, box, list, box, 2048, 2048,
                 column.data(), values.data(), columns.data(), im.out.data(), status);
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
