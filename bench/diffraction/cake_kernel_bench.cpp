// The re-binning kernel of INTEGRATE and CAKE on a 2048 x 2048 image with
// the polarisation correction, on one thread (/1) and on all the cores the
// row blocks use (/0; VENSO_THREADS sets their number).
//
// Targets on one thread, against BM_reference_sum_2048 (a serial sum of the
// same image) in the same run:
// - the scan of 2000 bins, first call (nothing kept, the geometry built):
//   within 40x of the sum;
// - the scan repeated on new values with the same geometry: within 5x;
// - the cake of 1000 x 360 bins repeated: within 6x (its first call has no
//   target);
// and the pixels' kept terms at most 12 bytes a pixel (pixel_bytes_per_pixel:
// the radial extent and polarisation divisor of every pixel, the azimuthal
// extent of those split between two azimuth bins, the runs), the whole kept
// geometry with the blocks' sums at most 16 (cache_bytes_per_pixel). The
// repeated rows' ratios to the sum are read from the pair rows
// (BM_pair_*_vs_sum), which time the two alternately in one run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_threads.h"
#include "bench/diffraction/bench_geometry.h"
#include "bench/peer_pairs.h"
#include "diffraction/integration/cake_kernel.h"
#include "services/status.h"

namespace {

constexpr int n = 2048;

struct Image {
  std::vector<float> values;
  Image() : values(static_cast<std::size_t>(n) * n) {
    unsigned v = 1u;
    for (float& e : values) {
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
  }
};

Image& image() {
  static Image im;
  return im;
}

// A 2-theta scan or cake out to 0.145 m, polarisation corrected.
VsoScanRequest bench_request(int nr, int na, float start, float end) {
  VsoScanRequest r;
  r.scan_type = 1;
  r.maximum_d = 20.0f;
  r.start_azimuth = start;
  r.end_azimuth = end;
  r.inner_limit = 0.0f;
  r.outer_limit = 0.145f;
  r.num_radial = nr;
  r.num_azimuthal = na;
  r.polarisation = true;
  r.polarisation_factor = 0.99f;
  r.lorentz_type = 1;
  return r;
}

// The kernel's input: the whole n x n image, none masked.
VsoDataSet whole_image(int n, std::vector<float>& values) {
  VsoDataSet set;
  set.data = values.data();
  set.xmaxdat = set.ymaxdat = set.xendelm = set.yendelm = n;
  return set;
}

void BM_reference_sum_2048(benchmark::State& state) {
  const std::vector<float>& v = image().values;
  for (auto _ : state) {
    float sum = 0.0f;
    for (float e : v) sum += e;
    benchmark::DoNotOptimize(sum);
  }
}

void integrate(benchmark::State& state, int nr, int na, bool fresh) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  std::vector<float>& v = image().values;
  std::vector<float> out(static_cast<std::size_t>(nr) * na), weight(out.size());
  const float start = na > 1 ? -3.1415925f : 0.0f;
  const float end = na > 1 ? 3.1415925f : 360.0f;
  int status = st_good_value;
  const VsoGeometry geometry = bench_tilted_geometry();
  const VsoScanRequest request = bench_request(nr, na, start, end);
  auto call = [&] {
    VsoScanAxes axes;
    vso_cal2_cake(geometry, request, whole_image(n, v), nr, na, nr, na, axes, weight.data(),
                  out.data(), status);
  };
  call();
  float bump = 0.0f;
  for (auto _ : state) {
    if (fresh) {
      vso_clear_cake_cache();
    } else {
      // New pixel values each time, as in a series of images.
      state.PauseTiming();
      bump += 1.0f;
      v[static_cast<std::size_t>(bump) % v.size()] += bump;
      state.ResumeTiming();
    }
    call();
    benchmark::DoNotOptimize(out.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
  const VsoCakeCacheInfo kept = vso_inq_cake_cache();
  state.counters["cache_bytes_per_pixel"] = static_cast<double>(kept.bytes) / (double(n) * n);
  state.counters["pixel_bytes_per_pixel"] =
      static_cast<double>(kept.pixel_bytes) / (double(n) * n);
}

// The repeated call and the serial sum in pairs (bench/peer_pairs.h): the
// ratio of the targets above, taken so that a change of the machine's load
// falls on both alike.
void repeat_against_sum(benchmark::State& state, int nr, int na) {
  BenchThreads threads(1);
  std::vector<float>& v = image().values;
  std::vector<float> out(static_cast<std::size_t>(nr) * na), weight(out.size());
  const float start = na > 1 ? -3.1415925f : 0.0f;
  const float end = na > 1 ? 3.1415925f : 360.0f;
  int status = st_good_value;
  const VsoGeometry geometry = bench_tilted_geometry();
  const VsoScanRequest request = bench_request(nr, na, start, end);
  VsoScanAxes axes;
  const VsoDataSet input = whole_image(n, v);
  vso_cal2_cake(geometry, request, input, nr, na, nr, na, axes, weight.data(), out.data(), status);
  float bump = 0.0f;
  run_peer_pairs(
      state,
      [&] {
        bump += 1.0f;
        v[static_cast<std::size_t>(bump) % v.size()] += bump;
        vso_cal2_cake(geometry, request, input, nr, na, nr, na, axes, weight.data(), out.data(),
                      status);
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        float sum = 0.0f;
        for (float e : v) sum += e;
        benchmark::DoNotOptimize(sum);
      },
      15);
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_pair_integrate_repeat_2000_vs_sum(benchmark::State& state) {
  repeat_against_sum(state, 2000, 1);
}
void BM_pair_cake_repeat_1000x360_vs_sum(benchmark::State& state) {
  repeat_against_sum(state, 1000, 360);
}

void BM_integrate_first_2000(benchmark::State& state) { integrate(state, 2000, 1, true); }
void BM_integrate_repeat_2000(benchmark::State& state) { integrate(state, 2000, 1, false); }
void BM_cake_first_1000x360(benchmark::State& state) { integrate(state, 1000, 360, true); }
void BM_cake_repeat_1000x360(benchmark::State& state) { integrate(state, 1000, 360, false); }

}  // namespace

BENCHMARK(BM_reference_sum_2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_integrate_first_2000)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_integrate_repeat_2000)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cake_first_1000x360)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cake_repeat_1000x360)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pair_integrate_repeat_2000_vs_sum)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pair_cake_repeat_1000x360_vs_sum)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
