// POWER SPECTRUM and POISSON noise of 4096 x 4096 images, as the command and
// the TEST interface run them.
//
// Targets, each against the reference in the same run:
// - POWER SPECTRUM (the command: copy into the memory, 2-D real FFT, power
//   from the packed spectrum) within 3x of FFTW's real 2-D transform of the
//   same size (BM_reference_fftw_r2c_4096, single precision, FFTW_ESTIMATE
//   plan made outside the loop, one thread);
// - POISSON noise with large means (1000 to 50000) within 1 s, on all cores
//   and on one; the reference is the same noise drawn pixel by pixel with
//   ma_poisson from the run's one generator (normal approximations).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_threads.h"
#include "imageproc/image_commands.h"
#include "maths/random.h"
#include "services/status.h"

#ifdef VENSO_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int size = 4096;

std::vector<float> pattern(float low, float high) {
  std::vector<float> v(static_cast<std::size_t>(size) * size);
  unsigned s = 12345u;
  for (float& e : v) {
    s = s * 1664525u + 1013904223u;
    e = low + (high - low) * static_cast<float>(s >> 8) / 16777216.0f;
  }
  return v;
}

struct Sets {
  std::vector<float> data, x, y, memory, mx, my;
  VsoDataSet current, stored;
  Sets()
      : data(pattern(0.0f, 100.0f)), x(size), y(size), memory(data.size()), mx(size), my(size) {
    auto frame = [](VsoDataSet& s, float* d, float* xa, float* ya) {
      s.data = d;
      s.x_axis = xa;
      s.y_axis = ya;
      s.xmaxdat = s.ymaxdat = s.xnumdat = s.ynumdat = s.xendelm = s.yendelm = size;
      s.defined = true;
    };
    frame(current, data.data(), x.data(), y.data());
    frame(stored, memory.data(), mx.data(), my.data());
  }
};

void BM_power_spectrum_4096(benchmark::State& state) {
  Sets s;
  for (auto _ : state) {
    int status = st_good_value;
    vso_powerspec(false, s.current, s.stored, status);
    if (status != st_good_value) state.SkipWithError("power spectrum failed");
    benchmark::ClobberMemory();
  }
}

#ifdef VENSO_HAVE_FFTW
void BM_reference_fftw_r2c_4096(benchmark::State& state) {
  std::vector<float> in = pattern(0.0f, 100.0f), work(in.size());
  fftwf_complex* out =
      fftwf_alloc_complex(static_cast<std::size_t>(size) * (size / 2 + 1));
  fftwf_plan plan = fftwf_plan_dft_r2c_2d(size, size, work.data(), out, FFTW_ESTIMATE);
  for (auto _ : state) {
    // The copy in, as the command's copy into the memory.
    std::memcpy(work.data(), in.data(), in.size() * sizeof(float));
    fftwf_execute(plan);
    benchmark::ClobberMemory();
  }
  fftwf_destroy_plan(plan);
  fftwf_free(out);
}
BENCHMARK(BM_reference_fftw_r2c_4096)->Unit(benchmark::kMillisecond);
#endif

void poisson_noise(benchmark::State& state) {
  const std::vector<float> means = pattern(1000.0f, 50000.0f);
  std::vector<float> image(means.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(image.data(), means.data(), means.size() * sizeof(float));
    state.ResumeTiming();
    int status = st_good_value;
    ma_2dpoisson(size, size, 1, 1, size, size, -1.0f, image.data(), status);
    benchmark::ClobberMemory();
  }
}

void BM_poisson_noise_large_means_4096(benchmark::State& state) { poisson_noise(state); }

void BM_poisson_noise_large_means_4096_one_core(benchmark::State& state) {
  BenchThreads one(1);
  poisson_noise(state);
}

void BM_reference_ma_poisson_per_pixel_4096(benchmark::State& state) {
  const std::vector<float> means = pattern(1000.0f, 50000.0f);
  std::vector<float> image(means.size());
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(image.data(), means.data(), means.size() * sizeof(float));
    state.ResumeTiming();
    int status = st_good_value;
    for (float& e : image) e = static_cast<float>(ma_poisson(e, status));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_power_spectrum_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_poisson_noise_large_means_4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_poisson_noise_large_means_4096_one_core)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_ma_poisson_per_pixel_4096)->Unit(benchmark::kMillisecond);
