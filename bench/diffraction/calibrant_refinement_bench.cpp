// The whole calibrant refinement, from 8 clicks on the first ring to the
// stored geometry, on a 2048 x 2048 silicon image of 100 micron pixels at
// 150 mm and 0.8 Angstrom: whole rings on a detector tilted by 5 degrees,
// and by 20 degrees. The start is 8 pixels and 3 % off in distance, with
// no tilt.
//
// Target: at most 1 s on one core (BM_calibrant_*_one_core); at most
// 10 x BM_reference_plain_pass of ring_search_bench in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_threads.h"
#include "diffraction/calibrant/calibrant_refinement.h"
#include "services/status.h"

namespace {

constexpr int side = 2048;
constexpr double pixel = 1.0e-4, distance = 0.15, wavelength = 0.8e-10;
constexpr double x_beam = 1030.3, y_beam = 1019.6, degree = 3.14159265358979 / 180.0;
const double silicon[15] = {3.1355e-10, 1.9201e-10, 1.6375e-10, 1.3577e-10, 1.2459e-10,
                            1.1086e-10, 1.0452e-10, 9.6e-11,    9.18e-11,   8.587e-11,
                            8.282e-11,  7.839e-11,  7.605e-11,  7.257e-11,  7.07e-11};

// The scattering angle of a point of the plane (u cos tau, v, L + u sin tau),
// u along the tilt at rotation rho.
double two_theta(double x, double y, double rho, double tau) {
  const double dx = (x - x_beam) * pixel, dy = (y - y_beam) * pixel;
  const double u = dx * std::cos(rho) + dy * std::sin(rho);
  const double v = -dx * std::sin(rho) + dy * std::cos(rho);
  return std::atan2(std::hypot(u * std::cos(tau), v), distance + u * std::sin(tau));
}

// Gaussian rings of 1 pixel at the distance on a background of 10.
std::vector<float> image(double tilt) {
  std::vector<float> v(static_cast<std::size_t>(side) * side);
  const double rho = 120.0 * degree, tau = tilt * degree, sigma = pixel / distance;
  double rings[15];
  for (int k = 0; k < 15; ++k) rings[k] = 2.0 * std::asin(wavelength / (2.0 * silicon[k]));
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const double angle = two_theta(i + 0.5, j + 0.5, rho, tau);
      double value = 10.0;
      for (int k = 0; k < 15; ++k) {
        const double d = (angle - rings[k]) / sigma;
        if (std::fabs(d) < 8.0) value += 100.0 / (1.0 + 0.25 * k) * std::exp(-0.5 * d * d);
      }
      v[static_cast<std::size_t>(j) * side + i] = static_cast<float>(value);
    }
  return v;
}

// Ring 1 where the rays at 8 azimuths meet the plane, rounded to pixels.
void clicks(double tilt, std::vector<float>& x, std::vector<float>& y) {
  const double rho = 120.0 * degree, tau = tilt * degree;
  const double t2 = 2.0 * std::asin(wavelength / (2.0 * silicon[0]));
  for (int k = 0; k < 8; ++k) {
    const double psi = (22.5 + 45.0 * k) * degree - rho;
    const double a = std::sin(t2) * std::cos(psi), b = std::sin(t2) * std::sin(psi);
    const double s = distance / (std::cos(t2) - a * std::tan(tau));
    const double u = s * a / std::cos(tau), w = s * b;
    x.push_back(static_cast<float>(
        std::round(x_beam + (u * std::cos(rho) - w * std::sin(rho)) / pixel)));
    y.push_back(static_cast<float>(
        std::round(y_beam + (u * std::sin(rho) + w * std::cos(rho)) / pixel)));
  }
}

void refine(benchmark::State& state, double tilt) {
  static const std::vector<float> gentle = image(5.0), steep = image(20.0);
  const std::vector<float>& values = tilt < 10.0 ? gentle : steep;
  VsoDataSet set;
  set.data = const_cast<float*>(values.data());
  set.xmaxdat = set.ymaxdat = set.xnumdat = set.ynumdat = side;
  set.xendelm = set.yendelm = side;
  std::vector<float> x, y;
  clicks(tilt, x, y);
  VsoGeometry start;
  start.x_pixel_size = start.y_pixel_size = static_cast<float>(pixel);
  start.x_beam = static_cast<float>(x_beam + 6.4);
  start.y_beam = static_cast<float>(y_beam - 4.8);
  start.distance = static_cast<float>(distance * 1.03);
  start.wavelength = static_cast<float>(wavelength);
  std::vector<float> d(silicon, silicon + 15);
  VsoCalibrantWork work;
  work.image = &set;
  work.d_spacings = d;
  work.settings.full_info = false;
  double error = 0.0;
  for (auto _ : state) {
    VsoCalibrantRefinement refinement(work, nullptr);
    float polarisation = 0.0f;
    int status = st_good_value;
    const VsoCalibrantOutcome outcome = refinement.refine(start, x, y, polarisation, status);
    const VsoGeometry& g = refinement.geometry();
    error = outcome == VsoCalibrantOutcome::refined && status == st_good_value
                ? std::hypot(g.x_beam - x_beam, g.y_beam - y_beam)
                : -1.0;
  }
  state.counters["centre_error_px"] = error;
}

void BM_calibrant_tilt_5(benchmark::State& state) { refine(state, 5.0); }
BENCHMARK(BM_calibrant_tilt_5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_calibrant_tilt_5_one_core(benchmark::State& state) {
  BenchThreads one(1);
  refine(state, 5.0);
}
BENCHMARK(BM_calibrant_tilt_5_one_core)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_calibrant_tilt_20_one_core(benchmark::State& state) {
  BenchThreads one(1);
  refine(state, 20.0);
}
BENCHMARK(BM_calibrant_tilt_20_one_core)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
