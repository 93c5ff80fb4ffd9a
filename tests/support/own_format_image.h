// A small image in the program's own format, as the bytes of a file, for
// tests that feed an image to the program by name.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/own_format.h"
#include "services/status.h"

// An n x n image of 100-micron pixels titled `title`, value f(x, y) at each
// pixel centre.
inline std::string own_format_image(int n, const char* title,
                                    const std::function<double(double, double)>& f) {
  std::vector<float> x(n), y(n), v(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) x[i] = y[i] = i + 0.5f;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) v[j * n + i] = static_cast<float>(f(i + 0.5, j + 0.5));
  const std::string name = ::testing::TempDir() + "own_format_image_" + title + "_" +
                           std::to_string(getpid()) + ".vso";
  int retstat = 0, status = st_good_value;
  fio_write_venso_file(name, n, n, 1, 1, n, n, x.data(), y.data(), v.data(), nullptr, title, "X",
                       "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  std::ifstream in(name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::remove(name.c_str());
  return bytes.str();
}

// An image file in the program's own format as read into arrays of
// dim x dim: its size, its values row by row (nx each) and its title; all
// empty when it cannot be read.
struct OwnFormatRead {
  int nx = 0, ny = 0;
  std::vector<float> data;
  std::string title;
};

inline OwnFormatRead own_format_read(const std::string& path, int dim) {
  OwnFormatRead out;
  std::vector<float> x(dim), y(dim), data(static_cast<std::size_t>(dim) * dim, -1.0f);
  std::string name = path, xl, yl, zl;
  bool variances = false;
  int retstat = 0, status = st_good_value;
  float px = 0, py = 0, over = 0;
  fio_in_venso(true, dim, dim, variances, name, retstat, out.nx, out.ny, x.data(), y.data(),
               data.data(), nullptr, out.title, xl, yl, zl, px, py, over, status);
  if (retstat != 0 || status != st_good_value) return OwnFormatRead{};
  for (int j = 0; j < out.ny; ++j)
    out.data.insert(out.data.end(), data.begin() + static_cast<std::ptrdiff_t>(j) * dim,
                    data.begin() + static_cast<std::ptrdiff_t>(j) * dim + out.nx);
  return out;
}
