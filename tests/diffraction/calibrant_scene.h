// Synthetic calibrant images computed from a known detector geometry, for
// the tests of the calibrant refinement: rings of Gaussian profile in
// 2-theta on a flat background, each pixel the mean over a grid of points
// inside it, with Poisson or Gaussian noise from a fixed seed when asked.
// A ring may be spotty (its intensity from a few hundred grains at random
// azimuths), and the whole image weighted by the solid angle of its pixels.
// The scattering angle of a point comes from the tilted plane, which holds
// (u cos tau, v, L + u sin tau) in the frame of the beam, u along the tilt
// direction at rho: the same detector the refinement models, built here
// from the geometry alone.
#pragma once

#include <algorithm>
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
  int grains = 0;             // per ring, each a spot of grain_pixels; 0: smooth rings
  double grain_pixels = 1.5;  // standard deviation of a grain along its ring
  bool solid_angle = false;   // each pixel weighted by (L / |P|)^3, P its point from the sample

  // The solid angle of the point (x, y) relative to the beam centre's:
  // L cos(tau) / |P|^3 at the plane's normal, P = (u cos tau, v, L + u sin tau).
  double solid_angle_at(double x, double y) const {
    const double dx = (x - x_beam) * pixel, dy = (y - y_beam) * pixel;
    const double u = dx * std::cos(rotation) + dy * std::sin(rotation);
    const double v = -dx * std::sin(rotation) + dy * std::cos(rotation);
    const double r = std::sqrt(std::pow(u * std::cos(tilt), 2) + v * v +
                               std::pow(distance + u * std::sin(tilt), 2));
    return std::pow(distance / r, 3);
  }

  // The grains of each ring as a table of its intensity (mean 1) over the
  // azimuth about the beam centre on the detector, of table_bins bins.
  static constexpr int table_bins = 4096;
  std::vector<std::vector<double>> grain_tables() const {
    std::vector<std::vector<double>> tables;
    if (grains <= 0) return tables;
    std::mt19937 random(seed * 7919u + 11u);
    std::uniform_real_distribution<double> where(0.0, 2.0 * pi);
    std::exponential_distribution<double> weight(1.0);
    for (std::size_t k = 0; k < d_spacings.size(); ++k) {
      std::vector<double> table(table_bins, 0.0);
      const double radius = distance * std::tan(ring_two_theta(int(k))) / pixel;
      const double width = grain_pixels / radius;
      for (int g = 0; g < grains; ++g) {
        const double at = where(random), w = weight(random);
        for (int b = 0; b < table_bins; ++b) {
          double d = (b + 0.5) * 2.0 * pi / table_bins - at;
          d -= 2.0 * pi * std::round(d / (2.0 * pi));
          if (std::fabs(d) < 6.0 * width) table[b] += w * std::exp(-0.5 * d * d / (width * width));
        }
      }
      double mean = 0.0;
      for (const double t : table) mean += t / table_bins;
      for (double& t : table) t = mean > 0.0 ? t / mean : 0.0;
      tables.push_back(std::move(table));
    }
    return tables;
  }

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
    const std::vector<std::vector<double>> tables = grain_tables();
    for (int j = 1; j <= size; ++j)
      for (int i = 1; i <= size; ++i) {
        // The background counted once per point, so that with one point per
        // pixel the sum runs in the order background, ring 1, ring 2, ...
        double sum = background * samples * samples;
        for (int a = 0; a < samples; ++a)
          for (int b = 0; b < samples; ++b) {
            const double x = i - 1 + (a + 0.5) / samples, y = j - 1 + (b + 0.5) / samples;
            const double angle = two_theta_at(x, y);
            double grain = 1.0;
            std::size_t bin = 0;
            if (!tables.empty()) {
              double phi = std::atan2(y - y_beam, x - x_beam);
              if (phi < 0.0) phi += 2.0 * pi;
              bin = std::min<std::size_t>(table_bins - 1,
                                          static_cast<std::size_t>(phi / (2.0 * pi) * table_bins));
            }
            for (std::size_t k = 0; k < rings.size(); ++k) {
              const double d = (angle - rings[k]) / sigma;
              if (!tables.empty()) grain = tables[k][bin];
              if (std::fabs(d) < 8.0)
                sum += grain * peak / (1.0 + decay * k) * std::exp(-0.5 * d * d);
            }
          }
        double value = sum / (samples * samples);
        if (solid_angle) value *= solid_angle_at(i - 0.5, j - 0.5);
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

// The d-spacings of the cerium dioxide table (metres).
inline const std::vector<double> calibrant_ceo2 = {
    3.124101e-10, 2.705551e-10, 1.913113e-10, 1.631509e-10, 1.562051e-10,
    1.352775e-10, 1.241392e-10, 1.209959e-10, 1.104537e-10, 1.041367e-10,
    9.56557e-11,  9.14643e-11,  9.0185e-11,   9.0185e-11,   8.5557e-11};

// The largest distance (pixels) between where a refined geometry (its
// centre, distance, wavelength and tilt) and the scene's true one put the
// ring through a pixel, over every step-th pixel of the image: the
// d-spacing the refined geometry gives the pixel, placed on the true
// geometry's scattering angles. A wavelength and distance that trade off
// show here where they move the outer rings.
inline double calibrant_image_error(const CalibrantScene& s, double x_beam, double y_beam,
                                    double distance, double wavelength, double rotation,
                                    double tilt, int step = 8) {
  CalibrantScene r = s;
  r.x_beam = x_beam;
  r.y_beam = y_beam;
  r.distance = distance;
  r.rotation = rotation;
  r.tilt = tilt;
  double most = 0.0;
  for (int j = step / 2; j <= s.size; j += step)
    for (int i = step / 2; i <= s.size; i += step) {
      const double x = i - 0.5, y = j - 0.5;
      const double truth = s.two_theta_at(x, y);
      if (truth < 1.0e-3) continue;
      const double d = wavelength / (2.0 * std::sin(0.5 * r.two_theta_at(x, y)));
      const double placed = 2.0 * std::asin(std::min(1.0, s.wavelength / (2.0 * d)));
      const double gx = s.two_theta_at(x + 0.5, y) - s.two_theta_at(x - 0.5, y);
      const double gy = s.two_theta_at(x, y + 0.5) - s.two_theta_at(x, y - 0.5);
      most = std::max(most, std::fabs(placed - truth) / std::hypot(gx, gy));
    }
  return most;
}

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
