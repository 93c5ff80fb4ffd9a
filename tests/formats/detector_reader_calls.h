// The detector readers called on the GUI road (name given, no questions
// where the format allows it) with small program arrays, for the reader
// tests and the fuzz targets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/format_readers.h"
#include "services/status.h"

struct ReaderArrays {
  int xm, ym;
  std::vector<float> x_axis, y_axis, data, variances;
  std::string title, xlabel, ylabel, zlabel;
  float px = 1.0f, py = 2.0f, overload = -5.0f;
  int xnumdat = -1, ynumdat = -1;
  bool with_variances = true;  // whether variance arrays exist
  ReaderArrays(int x, int y)
      : xm(x), ym(y), x_axis(static_cast<std::size_t>(x)), y_axis(static_cast<std::size_t>(y)),
        data(static_cast<std::size_t>(x * y), -7.0f),
        variances(static_cast<std::size_t>(x * y), -9.0f) {}
  float at(int x, int y) const { return data[static_cast<std::size_t>((y - 1) * xm + x - 1)]; }
};

// Returns the reader's return status.
using ReaderCall = std::function<int(const std::string& path, ReaderArrays&, int& status)>;

template <auto reader>
int call_like_adsc(const std::string& path, ReaderArrays& a, int& status) {
  std::string name = path;
  int retstat = -99;
  reader(true, a.xm, a.ym, a.with_variances, name, retstat, a.xnumdat, a.ynumdat, a.x_axis.data(),
         a.y_axis.data(), a.data.data(), a.variances.data(), a.title, a.xlabel, a.ylabel, a.zlabel,
         a.px, a.py, a.overload, status);
  return retstat;
}

template <auto reader>
int call_like_princeton(const std::string& path, ReaderArrays& a, int& status) {
  std::string name = path;
  int retstat = -99;
  reader(true, a.xm, a.ym, a.with_variances, name, retstat, a.xnumdat, a.ynumdat, a.x_axis.data(),
         a.y_axis.data(), a.data.data(), a.variances.data(), a.title, a.xlabel, a.ylabel, a.zlabel,
         status);
  return retstat;
}

inline int call_bas2000(const std::string& path, ReaderArrays& a, int& status) {
  std::string name = path;
  int retstat = -99;
  fio_in_bas2000(true, a.xm, a.ym, a.with_variances, name, retstat, a.xnumdat, a.ynumdat, a.x_axis.data(),
                 a.y_axis.data(), a.data.data(), a.variances.data(), a.title, a.xlabel, a.ylabel,
                 a.zlabel, a.px, a.py, status);
  return retstat;
}

inline int call_zelopin(const std::string& path, ReaderArrays& a, int& status) {
  std::string name = path;
  int retstat = -99;
  fio_in_zelopin(true, a.xm, a.with_variances, name, retstat, a.xnumdat, a.x_axis.data(), a.data.data(),
                 a.variances.data(), a.title, a.xlabel, a.zlabel, a.px, status);
  // One row, as the input command sets it.
  if (retstat == 0) a.ynumdat = 1;
  return retstat;
}
