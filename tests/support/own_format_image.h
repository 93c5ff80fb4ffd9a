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
