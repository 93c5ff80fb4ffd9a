// The distortion look-up table of a 2048 x 2048 detector (splines of 24 x 24
// knots, up to about 3 pixels): building it and FAST CORRECTION through it,
// at one thread and at all of them. Targets: FAST CORRECTION within 5 times
// a copy of the image and of the table's bytes (the reference below), and
// at least 20 times faster than SPATIAL CORRECTION through the splines
// (BM_SpatialCorrectionCorners in this program); the build within the time
// of one such correction.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/bench_threads.h"
#include "detector/lut/lookup_table.h"
#include "services/row_blocks.h"
#include "services/status.h"

namespace {

constexpr int N = 2048;

bicubic_spline lut_spline(float amplitude, float phase) {
  bicubic_spline s;
  const int interior = 16;
  for (auto* t : {&s.tx, &s.ty}) {
    t->assign(4, 0.0f);
    for (int k = 1; k <= interior; ++k) t->push_back(float(N) * k / (interior + 1));
    for (int k = 0; k < 4; ++k) t->push_back(float(N));
  }
  s.nx = s.ny = static_cast<int>(s.tx.size());
  for (int i = 0; i < s.nx - 4; ++i)
    for (int j = 0; j < s.ny - 4; ++j)
      s.c.push_back(amplitude * std::sin(0.37f * i + phase) * std::cos(0.29f * j - phase));
  return s;
}

struct LutFixture {
  bicubic_spline xd = lut_spline(3.0f, 0.2f), yd = lut_spline(2.5f, 0.9f);
  std::vector<float> x, y, data, memory;
  VsoLookupTable table;
  std::vector<char> table_copy;
  LutFixture() : x(N), y(N), data(size_t(N) * N), memory(size_t(N) * N) {
    for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(0.0f, 60000.0f);
    for (float& v : data) v = d(rng);
    table.allocate(N, N);
    build();
    table_copy.resize(table.x_shift.size() * 11);
  }
  int build() {
    int status = st_good_value;
    vso_sdlut(0, 0, float(N), float(N), xd, yd, N, N, x.data(), y.data(), table.xmax_lut,
              table.ymax_lut, table.xnum_lut, table.ynum_lut, table.x_shift.data(),
              table.y_shift.data(), table.fractions.data(), table.lut_defined, status);
    return status;
  }
};
LutFixture& lut_fixture() {
  static LutFixture f;
  return f;
}

void BM_LookUpTableBuild(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  LutFixture& fx = lut_fixture();
  for (auto _ : state) {
    if (fx.build() != st_good_value) state.SkipWithError("build failed");
    benchmark::DoNotOptimize(fx.table.fractions.data());
  }
}
BENCHMARK(BM_LookUpTableBuild)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// What FAST CORRECTION does after its prompt: zero the memory, the kernel,
// the scaling by 1/255.
void BM_FastCorrection(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  LutFixture& fx = lut_fixture();
  const VsoLookupTable& t = fx.table;
  for (auto _ : state) {
    // As FAST CORRECTION runs it: the memory zeroed, corrected, scaled.
    vso_corr_fast_scaled(t.xmax_lut, t.x_shift.data(), t.y_shift.data(), t.fractions.data(),
                         65534.5f, N, N, 1, 1, N, N, fx.data.data(), 0.003921569f,
                         fx.memory.data());
    benchmark::DoNotOptimize(fx.memory.data());
  }
}
BENCHMARK(BM_FastCorrection)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// Reference: one copy of the image and of the table's 11 bytes a pixel.
void BM_ReferenceCopyImageAndTable(benchmark::State& state) {
  LutFixture& fx = lut_fixture();
  const VsoLookupTable& t = fx.table;
  for (auto _ : state) {
    std::copy(fx.data.begin(), fx.data.end(), fx.memory.begin());
    char* out = fx.table_copy.data();
    out = std::copy(reinterpret_cast<const char*>(t.x_shift.data()),
                    reinterpret_cast<const char*>(t.x_shift.data()) + t.x_shift.size(), out);
    out = std::copy(reinterpret_cast<const char*>(t.y_shift.data()),
                    reinterpret_cast<const char*>(t.y_shift.data()) + t.y_shift.size(), out);
    std::copy(reinterpret_cast<const char*>(t.fractions.data()),
              reinterpret_cast<const char*>(t.fractions.data()) + t.fractions.size(), out);
    benchmark::DoNotOptimize(fx.memory.data());
    benchmark::DoNotOptimize(fx.table_copy.data());
  }
}
BENCHMARK(BM_ReferenceCopyImageAndTable)->Unit(benchmark::kMillisecond);

}  // namespace
