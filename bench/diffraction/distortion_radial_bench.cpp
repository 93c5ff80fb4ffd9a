// The powder scan with distortion correction of a 2048 x 2048 image (a
// smooth spline of 20 x 20 interior knots each way, rows evaluated in
// blocks of 25, polarisation corrected, equal-angle, 2000 bins), and the
// plain tilted scan of the same image.
//
// Target, against BM_integrate_first_scan (INTEGRATE's first call on the
// same image: geometry built, nothing kept) in the same run: within 2x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/diffraction/bench_geometry.h"
#include "diffraction/integration/cake_kernel.h"
#include "diffraction/integration/distortion_radial.h"
#include "diffraction/integration/tilted_radial.h"
#include "services/status.h"

namespace {

// Compares three radial scans of one pseudo-random image under the same tilted geometry: the cake
// kernel with its cache emptied, the distortion-corrected scan and the plain tilted scan. The last
// two take the same request, so they differ by the distortion work. All read one static frame,
// made before the first timed pass, and write to arrays of their own. None sets a thread count.
constexpr int n = 2048;
constexpr int bins = 2000;

struct Frame {
  std::vector<float> values, axis;
  std::unique_ptr<bool[]> mask;
  VsoDistortionFunction function;
  // The empty parentheses after new bool[] set the whole mask to false; without them its entries
  // would be indeterminate.
  Frame() : values(std::size_t(n) * n), axis(n), mask(new bool[std::size_t(n) * n]()) {
    unsigned v = 1u;
    for (float& e : values) {
      // Unsigned arithmetic wraps at 2^32, as this generator needs. The upper 16 bits give 0 to
      // 65535, exact in a float: from v = 1 the first pixel is 1015568748 >> 16 = 15496.
      v = v * 1664525u + 1013904223u;
      e = static_cast<float>(v >> 16);
    }
    for (int i = 0; i < n; ++i) axis[i] = i + 0.5f;
    // 4 + 20 + 4 = 28 knots give 24 x 24 = 576 coefficients, j fastest. The first interior knot is
    // at 2048 / 21 = 97.5. The last knots equal x_max and y_max, so the splines cover the whole
    // image.
    auto spline = [](float phase) {
      bicubic_spline s;
      std::vector<float> t(4, 0.0f);
      for (int k = 1; k <= 20; ++k) t.push_back(n * k / 21.0f);
      for (int k = 0; k < 4; ++k) t.push_back(float(n));
      s.tx = s.ty = t;
      s.nx = s.ny = static_cast<int>(t.size());
      for (int i = 0; i < s.nx - 4; ++i)
        for (int j = 0; j < s.ny - 4; ++j) s.c.push_back(2.0f * std::sin(0.3f * i + phase) * std::cos(0.2f * j));
      return s;
    };
    function.x_max = function.y_max = float(n);
    function.x_distortion = spline(0.0f);
    function.y_distortion = spline(1.0f);
  }
};

Frame& frame() {
  static Frame f;
  return f;
}

// The equal-angle powder scan of 0.02 degree bins, polarisation corrected.
VsoScanRequest powder_scan() {
  VsoScanRequest r;
  r.scan_type = 1;
  // In radians, about 3.49e-4. The farthest corner is some 1463 pixels, or 0.146 m, from the beam;
  // at 0.2 m that is about 36.2 degrees before the tilt, or 1810 bins, so the 2000 allotted leave
  // room.
  r.bin_step = 0.02f * 3.1415925f / 180.0f;
  r.polarisation = true;
  r.polarisation_factor = 0.99f;
  return r;
}

void BM_integrate_first_scan(benchmark::State& state) {
  Frame& f = frame();
  std::vector<float> out(bins), weight(bins);
  int status = st_good_value;
  const VsoGeometry geometry = bench_tilted_geometry();
  VsoScanRequest request;
  request.start_azimuth = 0.0f;
  request.end_azimuth = 360.0f;
  request.outer_limit = 0.145f;
  request.num_radial = bins;
  request.polarisation = true;
  request.polarisation_factor = 0.99f;
  request.lorentz_type = 1;
  for (auto _ : state) {
    // Inside the timed loop on purpose: with the geometry still kept from the previous pass, this
    // would time a repeated call instead of a first one.
    vso_clear_cake_cache();
    VsoScanAxes axes;
    VsoDataSet input;
    input.data = f.values.data();
    input.mask = f.mask.get();
    input.xmaxdat = input.ymaxdat = input.xendelm = input.yendelm = n;
    vso_cal2_cake(geometry, request, input, bins, 1, bins, 1, axes, weight.data(), out.data(),
                  status);
    benchmark::DoNotOptimize(out.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_distortion_corrected_scan(benchmark::State& state) {
  Frame& f = frame();
  std::vector<float> x(bins), v(bins), var(bins), w(bins);
  int status = st_good_value, num = 0;
  for (auto _ : state) {
    // The image is square, so one axis of pixel centres serves for both x and y.
    vso_corr2_radial(bench_tilted_geometry(), powder_scan(), f.function, 1, 1, n, n, 25, 1e30f, n,
                     n, 1, 1, n, n, f.axis.data(), f.axis.data(), f.values.data(), f.mask.get(),
                     bins, num, x.data(), v.data(), var.data(), w.data(), status);
    benchmark::DoNotOptimize(v.data());
  }
  // The one status goes through all the passes and is looked at after the loop, outside the
  // timing.
  if (status != st_good_value) state.SkipWithError("status");
}

void BM_tilted_scan(benchmark::State& state) {
  Frame& f = frame();
  std::vector<float> x(bins), v(bins), var(bins), w(bins);
  int status = st_good_value, num = 0;
  for (auto _ : state) {
    // Same geometry, request, image and mask as the corrected scan, but no splines or axes; keep
    // the two calls alike or their times no longer compare.
    vso_tiltradial(bench_tilted_geometry(), powder_scan(), n, n, 1, 1, n, n, f.values.data(),
                   f.mask.get(), bins, num, x.data(), v.data(), var.data(), w.data(), status);
    benchmark::DoNotOptimize(v.data());
  }
  if (status != st_good_value) state.SkipWithError("status");
}

}  // namespace

BENCHMARK(BM_integrate_first_scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_distortion_corrected_scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tilted_scan)->Unit(benchmark::kMillisecond);
