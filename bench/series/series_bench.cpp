// Series INTEGRATE of 20 images of 2048 x 2048 in the own format, each
// corrected for dark current, flat field and spatial distortion (splines
// of 24 x 24 knots, up to about 3 pixels) and re-binned to a 2-theta scan.
// Target: within 1.3 times the reference of the same run. Two references:
// - ReferenceReadAndIntegrate: the 20 files read and integrated one by one
//   without any correction; the target for the series without the spatial
//   correction (DarkFlatOnly), and within 1.05 times of it on one thread
//   the series without any correction (Uncorrected), which does nothing
//   more for each image.
// - ReferenceReadCorrectIntegrate: each file read, corrected for dark
//   current and flat field, re-binned through the splines directly (the
//   road of the keyboard command) and integrated, file by file; the fair
//   target for the series with the spatial correction, which does the same
//   work but with the re-binning tables made once for the series.
// The corrections' tables (dark, inverse flat field, spline function, the
// re-binning tables) are made once per series, inside the timed loop.
// Also: the series re-binning each image directly, the spatial correction
// alone both ways, and a look-up table made once for the series and applied
// to each image (a road the series does not take: its shares are rounded to
// 1/255), to show where the time goes. Threads: the argument (2 and 8).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_threads.h"
#include "bench/peer_pairs.h"
#include "detector/lut/lookup_table.h"
#include "detector/spline/spatial_correction.h"
#include "diffraction/integration/cake_kernel.h"
#include "formats/codecs/own_format.h"
#include "io_menus/gui_image_io.h"
#include "maths/region_arithmetic.h"
#include "series/series_integration.h"
#include "services/status.h"

namespace {

constexpr int N = 2048;
constexpr int files = 20;

bicubic_spline bench_spline(float amplitude, float phase) {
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

struct SeriesFixture {
  std::string directory;
  VsoSeriesDefinition series;
  VsoSeriesCorrections corrections;
  VsoScanChoices scan;
  std::vector<float> data, x, y, memory, mx, my;
  std::unique_ptr<bool[]> mask;
  VsoDataSet current, memory_set;

  SeriesFixture()
      : data(std::size_t(N) * N), x(N), y(N), memory(std::size_t(N) * N), mx(N), my(N),
        mask(new bool[std::size_t(N) * N]()) {
    char pattern[] = "/tmp/series_bench_XXXXXX";
    directory = mkdtemp(pattern);
    for (int i = 0; i < N; ++i) x[i] = y[i] = i + 0.5f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(0.0f, 50.0f);
    for (int k = 1; k <= files; ++k) {
      const float ring = 300.0f + 20.0f * k;
      for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
          const float r = std::hypot(i + 0.5f - 1024.0f, j + 0.5f - 1024.0f) - ring;
          data[std::size_t(j) * N + i] = 1000.0f * std::exp(-r * r / 50.0f) + noise(rng);
        }
      int retstat = 0, status = st_good_value;
      fio_write_venso_file(name(k), N, N, 1, 1, N, N, x.data(), y.data(), data.data(), nullptr,
                           "ring", "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
    }
    series.result = 0;
    series.first_file = name(1);
    series.last_file = name(files);
    series.prefix = directory + "/img_";
    series.start = 1;
    series.end = files;
    series.num_digits = 2;
    series.extension = ".vso";

    VsoSeriesCorrections& c = corrections;
    c.xnumdat = c.ynumdat = N;
    c.row = N + 1;
    c.dark.assign(std::size_t(N + 1) * (N + 1), 10.0f);
    c.flat.assign(std::size_t(N + 1) * (N + 1), 1.0f / 1.05f);
    c.function.x_max = c.function.y_max = float(N);
    c.function.x_distortion = bench_spline(3.0f, 0.2f);
    c.function.y_distortion = bench_spline(2.5f, 0.9f);

    scan.geometry.x_beam = scan.geometry.y_beam = 1024.0f;
    scan.geometry.distance = 0.2f;
    scan.outer_limit = std::hypot(1024.0f, 1024.0f) * 1e-4f;
    scan.bins = 1448;
    scan.save = false;

    current.data = data.data();
    current.x_axis = x.data();
    current.y_axis = y.data();
    current.mask = mask.get();
    current.xmaxdat = current.ymaxdat = N;
    memory_set = current;
    memory_set.data = memory.data();
    memory_set.x_axis = mx.data();
    memory_set.y_axis = my.data();
  }
  ~SeriesFixture() {
    for (int k = 1; k <= files; ++k) std::remove(name(k).c_str());
    rmdir(directory.c_str());
  }
  std::string name(int k) const {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", k);
    return directory + "/img_" + number + ".vso";
  }
  bool read(int k, int& status) {
    std::string file = name(k);
    VsoDataSet& c = current;
    const bool read = fio_gui_read({}, fio_given_file, file, c, status);
    c.defined = read;
    c.xstrelm = c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
    return read;
  }
};

SeriesFixture& series_fixture() {
  static SeriesFixture f;
  return f;
}

// With `prepared` the re-binning is made once per series (as the series
// does), else every image is re-binned through the splines directly;
// without `dark_flat` no correction at all.
void series_integration(benchmark::State& state, bool spatial, bool prepared = true,
                        bool dark_flat = true) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  f.corrections.spatial = spatial;
  VsoSeriesCorrections none;
  none.xnumdat = none.ynumdat = N;
  none.row = N + 1;
  VsoSeriesCorrections& k = dark_flat ? f.corrections : none;
  std::vector<float> result(std::size_t(f.scan.bins) * files), axis(f.scan.bins);
  for (auto _ : state) {
    int status = st_good_value;
    // The first file is loaded and corrected by the series definition and
    // the preparation of the corrections.
    f.read(1, status);
    k.rebin = VsoSpatialRebin{};
    if (spatial && prepared)
      vso_prepare_spatial_rebin(k.function, N, N, f.x.data(), f.y.data(), 1, 1, N, N, 40,
                                k.rebin, status);
    vso_fs_correct(k, f.current, f.memory_set, status);
    vso_fs_integrate_files(f.series, k, f.scan, f.current, f.memory_set, result, axis, status);
    if (status != st_good_value) state.SkipWithError("series integration failed");
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["images/s"] =
      benchmark::Counter(double(files) * state.iterations(), benchmark::Counter::kIsRate);
}
void BM_SeriesIntegrateCorrected(benchmark::State& state) { series_integration(state, true); }
void BM_SeriesIntegrateCorrectedDirect(benchmark::State& state) {
  series_integration(state, true, false);
}
void BM_SeriesIntegrateDarkFlatOnly(benchmark::State& state) {
  series_integration(state, false);
}
BENCHMARK(BM_SeriesIntegrateCorrected)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SeriesIntegrateCorrectedDirect)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SeriesIntegrateDarkFlatOnly)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// No correction: the series of BM_ReferenceReadAndIntegrate, which it should
// take within 1.05 times of on one thread.
void BM_SeriesIntegrateUncorrected(benchmark::State& state) {
  series_integration(state, false, true, false);
}
BENCHMARK(BM_SeriesIntegrateUncorrected)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The series integration's request: the whole circle out to the outer limit.
VsoScanRequest whole_circle(const VsoScanChoices& s) {
  VsoScanRequest r;
  r.scan_type = s.scan_type;
  r.maximum_d = s.maximum_d;
  r.start_azimuth = 0.0f;
  r.end_azimuth = 360.0f;
  r.outer_limit = s.outer_limit;
  r.num_radial = s.bins;
  r.conserve_intensity = s.conserve_intensity;
  r.polarisation = s.polarisation;
  r.polarisation_factor = s.polarisation_factor;
  r.lorentz_type = s.correction_type;
  return r;
}

// The reference: each file read and integrated alone, no correction.
void BM_ReferenceReadAndIntegrate(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  const VsoScanChoices& s = f.scan;
  const VsoGeometry& g = s.geometry;
  std::vector<float> work(s.bins), scan(s.bins);
  for (auto _ : state) {
    int status = st_good_value;
    for (int k = 1; k <= files; ++k) {
      f.read(k, status);
      VsoScanAxes axes;
      const VsoDataSet& c = f.current;
      vso_cal2_cake(g, whole_circle(s), c, s.bins, 1, s.bins, 1, axes, work.data(), scan.data(),
                    status);
    }
    if (status != st_good_value) state.SkipWithError("reference failed");
    benchmark::DoNotOptimize(scan.data());
  }
  state.counters["images/s"] =
      benchmark::Counter(double(files) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceReadAndIntegrate)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The series without corrections and its floor, each file read and
// integrated alone, in pairs (bench/peer_pairs.h) at the argument's number
// of threads: the ratio is the series' time over its floor's.
void BM_PairSeriesUncorrectedVsReadAndIntegrate(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  f.corrections.spatial = false;
  VsoSeriesCorrections none;
  none.xnumdat = none.ynumdat = N;
  none.row = N + 1;
  const VsoScanChoices& s = f.scan;
  std::vector<float> result(std::size_t(s.bins) * files), axis(s.bins);
  std::vector<float> work(s.bins), scan(s.bins);
  int status = st_good_value;
  run_peer_pairs(
      state,
      [&] {
        f.read(1, status);
        none.rebin = VsoSpatialRebin{};
        vso_fs_correct(none, f.current, f.memory_set, status);
        vso_fs_integrate_files(f.series, none, f.scan, f.current, f.memory_set, result, axis,
                               status);
        benchmark::DoNotOptimize(result.data());
      },
      [&] {
        for (int k = 1; k <= files; ++k) {
          f.read(k, status);
          VsoScanAxes axes;
          const VsoDataSet& c = f.current;
          vso_cal2_cake(s.geometry, whole_circle(s), c, s.bins, 1, s.bins, 1, axes, work.data(),
                        scan.data(), status);
        }
        benchmark::DoNotOptimize(scan.data());
      },
      5);
  if (status != st_good_value) state.SkipWithError("series or reference failed");
}
BENCHMARK(BM_PairSeriesUncorrectedVsReadAndIntegrate)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The fair reference with the spatial correction: each file read, dark
// current subtracted, flat field applied, re-binned through the splines
// (as the keyboard command does, no prompts) and the memory integrated.
void BM_ReferenceReadCorrectIntegrate(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  const VsoScanChoices& s = f.scan;
  const VsoGeometry& g = s.geometry;
  const VsoSeriesCorrections& k = f.corrections;
  std::vector<float> work(s.bins), scan(s.bins);
  for (auto _ : state) {
    int status = st_good_value;
    for (int file = 1; file <= files; ++file) {
      f.read(file, status);
      ma_rsubtract(k.row, N + 1, 1, 1, N, N, k.dark.data(), N, N, f.data.data(), status);
      ma_rmultiply(k.row, N + 1, 1, 1, N, N, k.flat.data(), N, N, f.data.data(), status);
      int block = 40;
      float overload = k.overload;
      vso_corr_spatial(true, k.function, N, N, f.x.data(), f.y.data(), f.data.data(), 1, 1, N,
                       N, block, overload, f.mx.data(), f.my.data(), f.memory.data(), status);
      VsoScanAxes axes;
      VsoDataSet corrected = f.current;
      corrected.data = f.memory.data();
      vso_cal2_cake(g, whole_circle(s), corrected, s.bins, 1, s.bins, 1, axes, work.data(),
                    scan.data(), status);
    }
    if (status != st_good_value) state.SkipWithError("reference failed");
    benchmark::DoNotOptimize(scan.data());
  }
  state.counters["images/s"] =
      benchmark::Counter(double(files) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceReadCorrectIntegrate)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The spatial correction of one image, for the share it takes per file.
void BM_SpatialCorrectionOneImage(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  int status = st_good_value;
  f.read(1, status);
  for (auto _ : state) {
    int block = 40;
    float overload = 100000.0f;
    vso_corr_spatial(true, f.corrections.function, N, N, f.x.data(), f.y.data(), f.data.data(),
                     1, 1, N, N, block, overload, f.mx.data(), f.my.data(), f.memory.data(),
                     status);
    benchmark::DoNotOptimize(f.memory.data());
  }
}
BENCHMARK(BM_SpatialCorrectionOneImage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same through the re-binning prepared once.
void BM_SpatialCorrectionPreparedOneImage(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  int status = st_good_value;
  f.read(1, status);
  VsoSpatialRebin rebin;
  vso_prepare_spatial_rebin(f.corrections.function, N, N, f.x.data(), f.y.data(), 1, 1, N, N, 40,
                            rebin, status);
  for (auto _ : state) {
    float overload = 100000.0f;
    if (!vso_corr_spatial_prepared(rebin, N, N, f.x.data(), f.y.data(), f.data.data(), overload,
                                   f.mx.data(), f.my.data(), f.memory.data(), status))
      state.SkipWithError("not prepared");
    benchmark::DoNotOptimize(f.memory.data());
  }
  state.counters["table_MB"] = double(rebin.bytes()) / 1.0e6;
}
BENCHMARK(BM_SpatialCorrectionPreparedOneImage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The making of the re-binning tables, once per series.
void BM_SpatialRebinPreparation(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  for (auto _ : state) {
    int status = st_good_value;
    VsoSpatialRebin rebin;
    vso_prepare_spatial_rebin(f.corrections.function, N, N, f.x.data(), f.y.data(), 1, 1, N, N,
                              40, rebin, status);
    if (!rebin.ready) state.SkipWithError("not prepared");
    benchmark::DoNotOptimize(rebin.bytes());
  }
}
BENCHMARK(BM_SpatialRebinPreparation)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// A table of the distortion made once, then the 20 corrections through it.
void BM_SpatialByLookupTableTwentyImages(benchmark::State& state) {
  BenchThreads threads(static_cast<int>(state.range(0)));
  SeriesFixture& f = series_fixture();
  int status = st_good_value;
  f.read(1, status);
  const VsoDistortionFunction& d = f.corrections.function;
  for (auto _ : state) {
    VsoLookupTable table;
    if (!table.allocate(N, N)) state.SkipWithError("no table");
    bool defined = false;
    vso_sdlut(d.x_min, d.y_min, d.x_max, d.y_max, d.x_distortion, d.y_distortion, N, N,
              f.x.data(), f.y.data(), N, N, N, N, table.x_shift.data(), table.y_shift.data(),
              table.fractions.data(), defined, status);
    for (int k = 0; k < files; ++k)
      vso_corr_fast_scaled(N, table.x_shift.data(), table.y_shift.data(),
                           table.fractions.data(), 100000.0f, N, N, 1, 1, N, N, f.data.data(),
                           1.0f / 255.0f, f.memory.data());
    if (status != st_good_value) state.SkipWithError("table failed");
    benchmark::DoNotOptimize(f.memory.data());
  }
}
BENCHMARK(BM_SpatialByLookupTableTwentyImages)->Arg(8)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
