// The detector readers called on the GUI road (name given, no questions
// where the format allows it) with small program arrays, for the reader
// tests and the fuzz targets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/dialogues/format_readers.h"
#include "tests/formats/format_fixtures.h"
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

// The data set over the arrays, described as they are.
inline VsoDataSet reader_set(ReaderArrays& a) {
  VsoDataSet set = array_set(a.xm, a.ym, a.x_axis.data(), a.y_axis.data(), a.data.data(),
                             a.with_variances ? a.variances.data() : nullptr);
  give_description(a, set);
  return set;
}

// The description the reader left in the set, back in the arrays' record.
inline void take_reader_set(const VsoDataSet& set, ReaderArrays& a) { take_description(set, a); }

// A reader that asks for its own file (and anything else) at the keyboard.
template <void (*reader)(VsoDataSet&, int&)>
void call_asking(ReaderArrays& a, int& status) {
  VsoDataSet set = reader_set(a);
  reader(set, status);
  take_reader_set(set, a);
}

// A reader through its dialogue as given: the road, name and options are
// the read's; the reader's return status.
template <typename Reader>
int call_dialogue(FioInputRead& read, ReaderArrays& a, int& status, Reader reader) {
  read.overload = a.overload;
  VsoDataSet set = reader_set(a);
  reader(read, set, status);
  take_reader_set(set, a);
  a.overload = read.overload;
  return read.retstat;
}

template <void (*reader)(FioInputRead&, VsoDataSet&, int&)>
int call_reader(const std::string& path, ReaderArrays& a, int& status) {
  FioInputRead read = given_read(path, true, -99);
  return call_dialogue(read, a, status, reader);
}

inline int call_zelopin(const std::string& path, ReaderArrays& a, int& status) {
  const int retstat = call_reader<fio_in_zelopin>(path, a, status);
  // One row, as the input command sets it.
  if (retstat == 0) a.ynumdat = 1;
  return retstat;
}
