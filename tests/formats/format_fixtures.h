// Fixtures of the format tests: a scratch directory, files of given bytes,
// and Flexible File Format records built here independently of the writers,
// in either byte order.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/codecs/image_view.h"
#include "formats/dialogues/format_readers.h"
#include "io_menus/gui_image_io.h"
#include "services/data_set.h"
#include "services/status.h"

class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/venso_formats_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sign-magnitude hexadecimal of the format, computed the plain way.
inline std::string fixture_hex(std::int32_t value) {
  char text[16];
  const std::uint32_t magnitude =
      value < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(value))
                : static_cast<std::uint32_t>(value);
  std::snprintf(text, sizeof text, "%08x", magnitude | (value < 0 ? 0x80000000u : 0u));
  return text;
}

inline std::string fixture_record(const std::string& content) {
  std::string r = content;
  r.resize(511, ' ');
  r.push_back('\n');
  return r;
}

inline std::string fixture_string_item(const std::string& name, const std::string& text) {
  return fixture_record("\\" + name + ":00000000s" + fixture_hex(static_cast<int>(text.size())) +
                        text);
}

inline std::string fixture_real_item(const std::string& name, float value) {
  std::int32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return fixture_record("\\" + name + ":00000000r" + fixture_hex(bits));
}

// A real array item with its data records in the chosen byte order.
inline std::string fixture_rarray_item(const std::string& name, int nx, int ny,
                                       const std::vector<float>& values, bool big_endian) {
  const std::int64_t bytes = static_cast<std::int64_t>(values.size()) * 4;
  const int records = static_cast<int>((bytes + 511) / 512);
  std::string out = fixture_record("\\" + name + ":" + fixture_hex(records) + "ar" +
                                   fixture_hex(32) + fixture_hex(2) + fixture_hex(nx) +
                                   fixture_hex(ny));
  std::string data(static_cast<std::size_t>(records) * 512, '\0');
  for (std::size_t i = 0; i < values.size(); ++i) {
    unsigned char b[4];
    std::memcpy(b, &values[i], 4);
    const bool host_big = std::endian::native == std::endian::big;
    if (host_big != big_endian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    std::memcpy(&data[i * 4], b, 4);
  }
  return out + data;
}

// Resets the status convention between cases.
inline int good_status() {
  int status = st_good_value;
  st_def_system(status);
  return status;
}

// The view of arrays of xmaxdat x ymaxdat a codec reads into, with the
// texts and size given; variances only where an array is given.
inline FioImageView array_view(int xmaxdat, int ymaxdat, float* x_axis, float* y_axis, float* data,
                               float* variances = nullptr) {
  FioImageView view;
  view.xmaxdat = xmaxdat;
  view.ymaxdat = ymaxdat;
  view.x_axis = x_axis;
  view.y_axis = y_axis;
  view.data = data;
  view.variances = variances;
  return view;
}

// A data set over arrays of xmaxdat x ymaxdat, undefined; with variances
// where an array is given.
inline VsoDataSet array_set(int xmaxdat, int ymaxdat, float* x_axis, float* y_axis, float* data,
                            float* variances = nullptr) {
  VsoDataSet set = fio_scratch_set(xmaxdat, ymaxdat, x_axis, y_axis, data);
  set.variances = variances;
  set.variances_exist = variances != nullptr;
  return set;
}

// The size, texts and pixel sizes of a test's record of arrays (members
// xnumdat, ynumdat, title, xlabel, ylabel, zlabel, px, py) given to the
// data set a reader fills, and what the reader left there taken back.
template <typename Arrays>
void give_description(const Arrays& a, VsoDataSet& set) {
  set.xnumdat = a.xnumdat;
  set.ynumdat = a.ynumdat;
  set.title = a.title;
  set.xlabel = a.xlabel;
  set.ylabel = a.ylabel;
  set.zlabel = a.zlabel;
  set.x_pixel_size = a.px;
  set.y_pixel_size = a.py;
}

template <typename Arrays>
void take_description(const VsoDataSet& set, Arrays& a) {
  a.xnumdat = set.xnumdat;
  a.ynumdat = set.ynumdat;
  a.title = set.title;
  a.xlabel = set.xlabel;
  a.ylabel = set.ylabel;
  a.zlabel = set.zlabel;
  a.px = set.x_pixel_size;
  a.py = set.y_pixel_size;
}

// A read through a reader's dialogue of the named file: the name given
// (questions to the GUI) or, with gui false, offered at the keyboard.
inline FioInputRead given_read(const std::string& file_name, bool gui = true, int retstat = 0) {
  FioInputRead read;
  read.gui = gui;
  read.file_name = file_name;
  read.retstat = retstat;
  return read;
}
