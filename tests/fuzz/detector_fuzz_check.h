// The promise every detector reader keeps on any bytes: a success comes with
// a defined size inside the program arrays, a refusal changes nothing, and
// the input stream is closed either way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "formats/codecs/stream_io.h"
#include "services/status.h"
#include "tests/formats/detector_reader_calls.h"

// Whether two arrays hold the same bits (NaNs of the same payload equal).
inline bool fuzz_same_values(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A refused read leaves the data, variances, axes, texts and sizes as they
// were: `before`, or as the arrays start when it is not given. A success
// gives a size inside the arrays and writes no axis value beyond it.
inline void fuzz_check_read(int retstat, int status, const ReaderArrays& a, bool one_row = false,
                            const ReaderArrays* before = nullptr) {
  if (io_file_in.open) __builtin_trap();
  const ReaderArrays start(a.xm, a.ym);
  const ReaderArrays& b = before != nullptr ? *before : start;
  if (retstat != 0 || status != st_good_value) {
    if (!fuzz_same_values(a.data, b.data) || !fuzz_same_values(a.variances, b.variances) ||
        !fuzz_same_values(a.x_axis, b.x_axis) || !fuzz_same_values(a.y_axis, b.y_axis))
      __builtin_trap();
    if (a.title != b.title || a.xlabel != b.xlabel || a.ylabel != b.ylabel ||
        a.zlabel != b.zlabel)
      __builtin_trap();
    if (a.xnumdat != b.xnumdat || a.ynumdat != b.ynumdat) __builtin_trap();
    return;
  }
  if (a.xnumdat < 1 || a.xnumdat > a.xm) __builtin_trap();
  if (!one_row && (a.ynumdat < 1 || a.ynumdat > a.ym)) __builtin_trap();
  const int ynum = one_row ? 1 : a.ynumdat;
  for (int i = a.xnumdat; i < a.xm; ++i)
    if (std::memcmp(&a.x_axis[i], &b.x_axis[i], sizeof(float)) != 0) __builtin_trap();
  for (int j = ynum; j < a.ym; ++j)
    if (std::memcmp(&a.y_axis[j], &b.y_axis[j], sizeof(float)) != 0) __builtin_trap();
}

// Mask elements (laid as 2) outside the defined size are never touched, and
// a refused file touches none.
inline void fuzz_check_mask(const char* mask, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                            bool refused) {
  for (int j = 0; j < ymaxdat; ++j)
    for (int i = 0; i < xmaxdat; ++i)
      if ((refused || i >= xnumdat || j >= ynumdat) && mask[j * xmaxdat + i] != 2)
        __builtin_trap();
}

// Questions go to an empty standard input, so that none waits for a user.
inline void fuzz_no_answers() { std::freopen("/dev/null", "r", stdin); }

inline int fuzz_good_status() {
  int status = st_good_value;
  st_def_system(status);
  return status;
}

// Splits the input at its first zero byte: the text part (a header file)
// and the rest (its companion binary file).
inline void fuzz_split(const std::uint8_t* data, std::size_t size, std::string& text,
                       std::string& rest) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = all.find('\0');
  text = all.substr(0, zero);
  rest = zero == std::string::npos ? std::string() : all.substr(zero + 1);
}

inline void fuzz_write_named(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
