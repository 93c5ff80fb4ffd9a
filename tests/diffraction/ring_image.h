// A synthetic image of powder rings on a tilted detector, for the tests of
// the tilt refinement: rings of Gaussian profile in 2-theta (sigma 1.2
// pixels at the distance) on a background of 50 with Gaussian noise of 3.
// The scattering angle of each pixel centre is taken from the tilted
// plane, which holds (u cos tau, v, L + u sin tau) in the frame of the
// beam, u along the tilt direction.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"

struct RingScene {
  static constexpr double pi = 3.14159265358979323846;
  static constexpr double degree = pi / 180.0;
  int size = 400;          // pixels each way
  double pixel = 1.0e-4;   // m
  double x_beam = 200.3, y_beam = 195.6;  // pixels
  double distance = 0.07;                 // m
  double rotation = 30.0 * degree;
  double tilt = 3.0 * degree;
  std::vector<double> two_thetas = {7.0 * degree, 10.0 * degree, 13.0 * degree};

  // The untilted radius of ring k (pixels).
  double radius(int k) const { return distance * std::tan(two_thetas[k]) / pixel; }

  // The values, size by size, X fastest.
  std::vector<float> values() const {
    std::vector<float> v(static_cast<std::size_t>(size) * size);
    std::mt19937 random(42);
    std::normal_distribution<double> noise(0.0, 3.0);
    const double sigma = 1.2 * pixel / distance;
    for (int j = 1; j <= size; ++j)
      for (int i = 1; i <= size; ++i) {
        const double dx = (i - 0.5 - x_beam) * pixel, dy = (j - 0.5 - y_beam) * pixel;
        const double u = dx * std::cos(rotation) + dy * std::sin(rotation);
        const double w = -dx * std::sin(rotation) + dy * std::cos(rotation);
        const double angle =
            std::atan2(std::hypot(u * std::cos(tilt), w), distance + u * std::sin(tilt));
        double value = 50.0;
        for (std::size_t k = 0; k < two_thetas.size(); ++k) {
          const double d = (angle - two_thetas[k]) / sigma;
          value += (1000.0 / double(k + 1)) * std::exp(-0.5 * d * d);
        }
        v[static_cast<std::size_t>(j - 1) * size + i - 1] =
            static_cast<float>(value + noise(random));
      }
    return v;
  }
};

// A square image of n x n values (X fastest) as the bytes of a file in the
// program's own format, axes at the pixel centres, square pixels of the
// size given (metres), written through a scratch file named by stem.
inline std::string venso_image_bytes(int n, const std::vector<float>& v, const std::string& title,
                                     const std::string& stem, float pixel = 1.0e-4f) {
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = i + 0.5f;
  const std::string name = ::testing::TempDir() + stem + std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, n, n, 1, 1, n, n, x.data(), x.data(), v.data(), nullptr, title, "X",
                       "Y", "Z", false, pixel, pixel, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  in.close();
  std::remove(name.c_str());
  return bytes.str();
}

// The scene as the bytes of an image file in the program's own format.
inline std::string ring_image_file(const RingScene& scene, const std::string& stem) {
  return venso_image_bytes(scene.size, scene.values(), "rings", stem,
                           static_cast<float>(scene.pixel));
}
