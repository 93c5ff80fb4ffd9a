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

#include "formats/codecs/own_format.h"
#include "formats/dialogues/format_readers.h"
#include "services/data_set.h"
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

// Arrays of xmax x ymax values, each `fill`, and an undefined data set
// over them (with variances when asked), for a test that reads into
// program arrays.
struct OwnedSet {
  std::vector<float> x_axis, y_axis, data, variances;
  VsoDataSet set;
  OwnedSet(int xmax, int ymax, bool with_variances = false, float fill = 0.0f)
      : x_axis(static_cast<std::size_t>(xmax)),
        y_axis(static_cast<std::size_t>(ymax)),
        data(static_cast<std::size_t>(xmax) * ymax, fill),
        variances(with_variances ? data.size() : 0, fill) {
    set.xmaxdat = xmax;
    set.ymaxdat = ymax;
    set.x_axis = x_axis.data();
    set.y_axis = y_axis.data();
    set.data = data.data();
    set.variances = with_variances ? variances.data() : nullptr;
    set.variances_exist = with_variances;
  }
  OwnedSet(const OwnedSet&) = delete;
  OwnedSet& operator=(const OwnedSet&) = delete;
  float at(int x, int y) const {
    return data[static_cast<std::size_t>(y - 1) * set.xmaxdat + (x - 1)];
  }
};

// fio_in_venso with the name given (no question) into `set`; the reader's
// return status.
inline int read_venso(const std::string& path, VsoDataSet& set, int& status) {
  FioInputRead read;
  read.gui = true;
  read.file_name = path;
  fio_in_venso(read, set, status);
  return read.retstat;
}

inline OwnFormatRead own_format_read(const std::string& path, int dim) {
  OwnFormatRead out;
  OwnedSet s(dim, dim, false, -1.0f);
  int status = st_good_value;
  if (read_venso(path, s.set, status) != 0 || status != st_good_value) return OwnFormatRead{};
  out.nx = s.set.xnumdat;
  out.ny = s.set.ynumdat;
  out.title = s.set.title;
  for (int j = 0; j < out.ny; ++j)
    out.data.insert(out.data.end(), s.data.begin() + static_cast<std::ptrdiff_t>(j) * dim,
                    s.data.begin() + static_cast<std::ptrdiff_t>(j) * dim + out.nx);
  return out;
}
