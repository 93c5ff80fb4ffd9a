// Synthetic calibrant images computed from a known detector geometry, for
// the tests of the calibrant refinement: rings of Gaussian profile in
// 2-theta on a flat background, each pixel the mean over a grid of points
// inside it, with Poisson or Gaussian noise from a fixed seed when asked.
// The scattering angle of a point comes from the tilted plane, which holds
// (u cos tau, v, L + u sin tau) in the frame of the beam, u along the tilt
// direction at rho: the same detector the refinement models, built here
// from the geometry alone.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/diffraction/ring_image.h"

struct CalibrantScene {
  static constexpr double pi = 3.14159265358979323846;
  static constexpr double degree = pi / 180.0;
  enum class Noise { none, poisson, gaussian };

  int size = 512;          // pixels each way
  double pixel = 75.0e-6;  // m
  double x_beam = 0.0, y_beam = 0.0;  // pixel coordinates (pixel i spans i - 1..i)
  double distance = 0.1, wavelength = 1.0e-10;  // m
  double rotation = 0.0, tilt = 0.0;            // rad
  std::vector<double> d_spacings;               // m
  double sigma_pixels = 1.0;  // ring width (standard deviation) at the distance
  double background = 10.0;
  double peak = 100.0;        // of ring 1; ring k has peak / (1 + decay (k - 1))
  double decay = 0.25;
  int samples = 3;            // points per pixel edge
  Noise noise = Noise::none;
  double noise_sigma = 0.0;   // Gaussian noise only
  unsigned seed = 1;

  double two_theta_at(double x, double y) const {
    const double dx = (x - x_beam) * pixel, dy = (y - y_beam) * pixel;
    const double u = dx * std::cos(rotation) + dy * std::sin(rotation);
    const double v = -dx * std::sin(rotation) + dy * std::cos(rotation);
    return std::atan2(std::hypot(u * std::cos(tilt), v), distance + u * std::sin(tilt));
  }

  double ring_two_theta(int k) const { return 2.0 * std::asin(wavelength / (2.0 * d_spacings[k])); }

  // The point (pixel coordinates) of the cone of ring k at detector azimuth
  // phi about the beam centre: the ray at that azimuth from the tilt
  // direction, traced to the plane (an azimuth about the beam, which the
  // tilt turns slightly on the detector).
  void ring_point(int k, double phi, double& x, double& y) const {
    const double two_theta = ring_two_theta(k), psi = phi - rotation;
    const double a = std::sin(two_theta) * std::cos(psi), b = std::sin(two_theta) * std::sin(psi);
    const double s = distance / (std::cos(two_theta) - a * std::tan(tilt));
    const double u = s * a / std::cos(tilt), v = s * b;
    x = x_beam + (u * std::cos(rotation) - v * std::sin(rotation)) / pixel;
    y = y_beam + (u * std::sin(rotation) + v * std::cos(rotation)) / pixel;
  }

  std::vector<float> values() const {
    std::vector<float> v(static_cast<std::size_t>(size) * size);
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0.0, noise_sigma);
    std::poisson_distribution<int> poisson;
    const double sigma = sigma_pixels * pixel / distance;
    std::vector<double> rings(d_spacings.size());
    for (std::size_t k = 0; k < rings.size(); ++k) rings[k] = ring_two_theta(int(k));
    for (int j = 1; j <= size; ++j)
      for (int i = 1; i <= size; ++i) {
        // The background counted once per point, so that with one point per
        // pixel the sum runs in the order background, ring 1, ring 2, ...
        double sum = background * samples * samples;
        for (int a = 0; a < samples; ++a)
          for (int b = 0; b < samples; ++b) {
            const double angle =
                two_theta_at(i - 1 + (a + 0.5) / samples, j - 1 + (b + 0.5) / samples);
            for (std::size_t k = 0; k < rings.size(); ++k) {
              const double d = (angle - rings[k]) / sigma;
              if (std::fabs(d) < 8.0) sum += peak / (1.0 + decay * k) * std::exp(-0.5 * d * d);
            }
          }
        double value = sum / (samples * samples);
        if (noise == Noise::poisson) {
          value = double(poisson(random, std::poisson_distribution<int>::param_type(value)));
        } else if (noise == Noise::gaussian) {
          value += normal(random);
        }
        v[static_cast<std::size_t>(j - 1) * size + i - 1] = static_cast<float>(value);
      }
    return v;
  }

  std::string image_file(const std::string& stem) const {
    return venso_image_bytes(size, values(), "calibrant", stem, static_cast<float>(pixel));
  }
};

// The d-spacings of the silicon table (metres).
inline const std::vector<double> calibrant_silicon = {
    3.1355e-10, 1.9201e-10, 1.6375e-10, 1.3577e-10, 1.2459e-10, 1.1086e-10, 1.0452e-10, 9.6e-11,
    9.18e-11,   8.587e-11,  8.282e-11,  7.839e-11,  7.605e-11,  7.257e-11,  7.07e-11};

// The d-spacings of the lanthanum hexaboride table (metres).
inline const std::vector<double> calibrant_lab6 = {
    4.15695e-10,  2.939408e-10, 2.400016e-10, 2.078475e-10, 1.859045e-10,
    1.697068e-10, 1.469704e-10, 1.38565e-10,  1.314543e-10, 1.253368e-10,
    1.200008e-10, 1.110992e-10, 1.039237e-10, 1.008209e-10, 9.798025e-11};

// Rings that show only in part: 512 x 512 silicon of 75 micron pixels at
// 35 mm and 0.62 Angstrom, the beam centre near a corner, so that every
// ring is an arc of about a quarter turn, on a detector tilted by 4 degrees
// in a plane turned -40 degrees. Poisson noise gives 100 counts at the
// peak of ring 1 over a background of 10.
inline CalibrantScene calibrant_quarter_rings(CalibrantScene::Noise noise, unsigned seed) {
  CalibrantScene s;
  s.x_beam = 38.4;
  s.y_beam = 468.7;
  s.distance = 0.035;
  s.wavelength = 0.62e-10;
  s.rotation = -40.0 * CalibrantScene::degree;
  s.tilt = 4.0 * CalibrantScene::degree;
  s.d_spacings = calibrant_silicon;
  s.noise = noise;
  s.seed = seed;
  return s;
}
