// Element arithmetic over whole images of 2048^2 and 4096^2 reals.
//
// Target: ma_radd, ma_rdivide, ma_rcmult and ma_rcopy stream at memory
// bandwidth on one core: at least the bytes per second of std::memcpy over
// the same image (BM_reference_copy) and of a plain contiguous loop as the
// default flags build it (BM_reference_add), in the same run; ma_rdivide of
// 2048 x 2048 within 1.5 x the time of BM_reference_copy/2048, a pass that
// reads one image and writes another. ma_rtranspose
// is tiled; its target is within 10x of the copy (one side is always
// strided). The extremes, the mean and the statistics read one stream: on
// one core within 2x of the time of a read-only pass over the same image
// (BM_reference_read). The second argument is the number of row-block
// threads; the figures at 8 show the spread over the cores.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <cstring>
#include <vector>

#include "maths/region_arithmetic.h"
#include "maths/region_extremes.h"
#include "maths/statistics.h"
#include "bench/bench_threads.h"
#include "services/status.h"

namespace {

struct Images {
  int n;
  std::vector<float> a, b;
  explicit Images(int size) : n(size), a(static_cast<std::size_t>(size) * size), b(a.size()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      a[i] = 1.0f + static_cast<float>(i % 97);
      b[i] = 2.0f + static_cast<float>(i % 89);
    }
  }
  std::int64_t elements() const { return static_cast<std::int64_t>(n) * n; }
};

void set_bytes(benchmark::State& state, const Images& im, int streams) {
  state.SetBytesProcessed(state.iterations() * im.elements() * streams *
                          static_cast<std::int64_t>(sizeof(float)));
}

void BM_reference_add(benchmark::State& state) {
  Images im(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    float* b = im.b.data();
    const float* a = im.a.data();
    const std::size_t n = im.b.size();
    for (std::size_t i = 0; i < n; ++i) b[i] += a[i];
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 3);
}

void BM_reference_copy(benchmark::State& state) {
  Images im(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::memcpy(im.b.data(), im.a.data(), im.b.size() * sizeof(float));
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 2);
}

// One pass that only reads: the bits of the image or-ed together (integer
// lanes, so the loop vectorises and the memory is the limit).
void BM_reference_read(benchmark::State& state) {
  Images im(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const float* a = im.a.data();
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < im.a.size(); ++i) {
      std::uint32_t w;
      std::memcpy(&w, a + i, sizeof w);
      bits |= w;
    }
    benchmark::DoNotOptimize(bits);
  }
  set_bytes(state, im, 1);
}

void BM_ma_radd(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  for (auto _ : state) {
    ma_radd(im.n, im.n, 1, 1, im.n, im.n, im.a.data(), im.n, im.n, im.b.data(), status);
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 3);
}

void BM_ma_rdivide(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  // Divisors within 1e-5 of 1: the image divided in place pass after pass
  // stays normal, where divisors up to 97 would take it through the
  // subnormal numbers (several times slower to divide) within the run.
  for (std::size_t i = 0; i < im.a.size(); ++i)
    im.a[i] = 1.0f + 1.0e-7f * static_cast<float>(i % 97);
  for (auto _ : state) {
    int status = st_good_value;
    ma_rdivide(im.n, im.n, 1, 1, im.n, im.n, im.a.data(), im.n, im.n, im.b.data(), status);
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 3);
}

void BM_ma_rcmult(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  for (auto _ : state) {
    ma_rcmult(im.n, im.n, 1, 1, im.n, im.n, 1.0000001f, im.b.data(), status);
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 2);
}

void BM_ma_rcopy(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  for (auto _ : state) {
    ma_rcopy(im.n, im.n, im.a.data(), 1, 1, im.n, im.n, im.n, im.n, im.b.data(), status);
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 2);
}

void BM_ma_rtranspose(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  int xs, ys, xe, ye;
  for (auto _ : state) {
    ma_rtranspose(im.n, im.n, im.a.data(), 1, 1, im.n, im.n, im.n, im.n, im.b.data(), xs, ys, xe,
                  ye, status);
    benchmark::ClobberMemory();
  }
  set_bytes(state, im, 2);
}

void BM_ma_rminmax(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  float lo = 0, hi = 0;
  for (auto _ : state) {
    ma_rminmax(im.n, im.n, im.a.data(), 1, 1, im.n, im.n, lo, hi, status);
    benchmark::DoNotOptimize(lo);
  }
  set_bytes(state, im, 1);
}

void BM_ma_rmean(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  float mean = 0;
  for (auto _ : state) {
    ma_rmean(im.n, im.n, im.a.data(), 1, 1, im.n, im.n, mean, status);
    benchmark::DoNotOptimize(mean);
  }
  set_bytes(state, im, 1);
}

void BM_ma_statistics(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(1)));
  Images im(static_cast<int>(state.range(0)));
  int status = st_good_value;
  float mx, mn, mean, total, rms, sigma, skew;
  int i1, i2, i3, i4;
  for (auto _ : state) {
    ma_statistics(im.n, im.n, im.a.data(), 1, 1, im.n, im.n, mx, mn, mean, total, rms, sigma,
                  skew, i1, i2, i3, i4, status);
    benchmark::DoNotOptimize(sigma);
  }
  set_bytes(state, im, 1);
}

}  // namespace

BENCHMARK(BM_reference_add)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_copy)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_read)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_radd)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_rdivide)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_rcmult)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_rcopy)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_rtranspose)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_rminmax)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_rmean)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ma_statistics)
    ->ArgsProduct({{2048, 4096}, {1, 8}})
    ->ArgNames({"n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
