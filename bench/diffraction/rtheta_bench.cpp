// R/THETA re-binning of a 2048 x 2048 image into 360 azimuth by 1000
// 2-theta bins (tilted detector, polarisation corrected, normalised with
// the Lorentz factor), and into equal-radial bins without the polarisation
// correction; against CAKE's first call on the same image and bins (the
// geometry built, nothing kept) in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/diffraction/bench_geometry.h"
#include "diffraction/integration/cake_kernel.h"
#include "diffraction/integration/rtheta_rebin.h"
#include "services/status.h"

namespace {

constexpr int rt_n = 2048;
constexpr int rt_na = 360, rt_nr = 1000;

// One synthetic image and its mask, shared by the benchmarks here so that they work on identical
// pixels. The trailing () on the mask's new[] zero-fills it, so each element starts false.
struct RthetaFrame {
  std::vector<float> values;
  std::unique_ptr<bool[]> mask;
  RthetaFrame() : values(std::size_t(rt_n) * rt_n), mask(new bool[std::size_t(rt_n) * rt_n]()) {
    unsigned v = 7u;
    for (float& e : values) {
      // Unsigned arithmetic wraps modulo 2^32, so the sequence repeats from run to run. The top 16
      // bits are kept, giving 0 to 65535, which a float holds exactly; the first pixel is
      // 1025555898 >> 16 = 15648.
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
  }
};

// Built on the first call and kept until exit. Callers fetch it before their timing loop, so
// filling the image is not measured.
RthetaFrame& rtheta_frame() {
  static RthetaFrame f;
  return f;
}

void BM_cake_first_360x1000(benchmark::State& state) {
  RthetaFrame& f = rtheta_frame();
  std::vector<float> out(std::size_t(rt_nr) * rt_na), weight(out.size());
  int status = st_good_value;
  VsoScanRequest request;
  request.start_azimuth = -3.14159f;
  request.end_azimuth = 3.14159f;
  request.outer_limit = 0.145f;
  request.num_radial = rt_nr;
  request.num_azimuthal = rt_na;
  request.polarisation = true;
  request.polarisation_factor = 0.99f;
  request.lorentz_type = 1;
  for (auto _ : state) {
    // Clearing inside the timed loop makes each iteration a first call; without it, later
    // iterations could reuse geometry kept from the one before.
    vso_clear_cake_cache();
    VsoScanAxes axes;
    VsoDataSet input;
    input.data = f.values.data();
    input.mask = f.mask.get();
    input.xmaxdat = input.ymaxdat = input.xendelm = input.yendelm = rt_n;
    vso_cal2_cake(bench_tilted_geometry(), request, input, rt_nr, rt_na, rt_nr, rt_na, axes,
                  weight.data(), out.data(), status);
    benchmark::DoNotOptimize(out.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
}

// The flag equal_angle selects scan_type 1, otherwise 0; the limits, bin counts and Lorentz
// setting stay the same for both.
void rtheta_run(benchmark::State& state, bool equal_angle, bool polarisation) {
  RthetaFrame& f = rtheta_frame();
  std::vector<float> result(std::size_t(rt_na) * rt_nr), weight(result.size());
  int status = st_good_value;
  VsoScanRequest scan;
  scan.scan_type = equal_angle ? 1 : 0;
  scan.maximum_two_theta = 0.6f;
  scan.outer_limit = 0.145f;
  scan.num_azimuthal = rt_na;
  scan.num_radial = rt_nr;
  scan.polarisation = polarisation;
  scan.polarisation_factor = 0.99f;
  scan.lorentz_type = 1;
  for (auto _ : state) {
    // Azimuth counts come before radial ones here, the reverse of the cake call. Both buffers hold
    // 360 x 1000 = 360000 elements either way, so their size would not reveal a swap.
    vso_rtheta2(bench_tilted_geometry(), scan, rt_n, rt_n, 1, 1, rt_n, rt_n, f.values.data(),
                f.mask.get(), rt_na, rt_nr, rt_na, rt_nr, weight.data(), result.data(), status);
    benchmark::DoNotOptimize(result.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_rtheta_angle_polarised(benchmark::State& state) { rtheta_run(state, true, true); }
void BM_rtheta_radial(benchmark::State& state) { rtheta_run(state, false, false); }

}  // namespace

// Wall-clock time is used because the main thread's CPU time would leave out work done on other
// threads.
BENCHMARK(BM_cake_first_360x1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rtheta_angle_polarised)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rtheta_radial)->UseRealTime()->Unit(benchmark::kMillisecond);
