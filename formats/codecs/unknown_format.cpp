// "UNKNOWN": the layout of an undescribed image file deduced from its size
// and from autocorrelations of a sample of its bytes: the bytes per pixel
// (the strongest of the lags 1 to 4), the byte order (the byte of a value
// that varies most is the low one) and the pixels per row (the strongest
// lag of the value sample once its slow variations are removed). The
// questions are in unknown_format_dialogue.cpp.
#include "formats/codecs/unknown_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "maths/fft_1d.h"
#include "services/binary_arrays.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"

namespace {

constexpr int unknown_unit = 8;
constexpr int record_bytes = fio_unknown_record_bytes;

std::int64_t largest_power_of_two(std::int64_t v) {
  std::int64_t p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

// Reads `count` records from record `first` (1-based); what lies beyond the
// end of the file stays zero.
std::vector<std::uint8_t> read_records(std::FILE* file, std::int64_t first, std::int64_t count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count * record_bytes), 0);
  if (count > 0 && std::fseek(file, static_cast<long>((first - 1) * record_bytes), SEEK_SET) == 0)
    (void)std::fread(bytes.data(), 1, bytes.size(), file);
  return bytes;
}

// Replaces the series by its autocorrelation (position L holds lag L), the
// spectrum first passed to `filter`.
template <class F>
void autocorrelate(std::vector<float>& work, const std::vector<float>& table, F&& filter,
                   int& status) {
  const int n = static_cast<int>(work.size());
  const int t = static_cast<int>(table.size());
  ma_ffa8(n, n, t, table.data(), true, work.data(), status);
  filter(work);
  work[0] *= work[0];
  work[1] *= work[1];
  for (int j = 1; j < n / 2; ++j) {
    work[2 * j] = work[2 * j] * work[2 * j] + work[2 * j + 1] * work[2 * j + 1];
    work[2 * j + 1] = 0.0f;
  }
  ma_ffs8(n, n, t, table.data(), true, work.data(), status);
}

// The lag of lo..hi with the largest positive value (the smallest lag wins a
// tie), -1 when none is positive.
int strongest_lag(const std::vector<float>& correlation, int lo, int hi) {
  int best = -1;
  for (int lag = lo; lag <= hi && lag < static_cast<int>(correlation.size()); ++lag)
    if (correlation[lag] > 0.0f && (best < 0 || correlation[lag] > correlation[best])) best = lag;
  return best;
}

struct Moments {
  double mean = 0.0, deviation = 0.0;
};

// Mean and standard deviation of the bytes at positions phase, phase +
// stride, ... of the first m.
Moments moments(const std::vector<float>& bytes, int m, int stride, int phase) {
  double sum = 0.0, squares = 0.0;
  int count = 0;
  for (int i = phase; i < m; i += stride, ++count) sum += bytes[i];
  Moments r;
  if (count == 0) return r;
  r.mean = sum / count;
  for (int i = phase; i < m; i += stride) squares += (bytes[i] - r.mean) * (bytes[i] - r.mean);
  r.deviation = count > 1 ? std::sqrt(squares / (count - 1)) : 0.0;
  return r;
}

void order_lines(bool little, int& status) {
  io_write(little ? "INFO: The data appears to be little endian (this assumes that any"
                  : "INFO: The data appears to be big endian (this assumes that any",
           status);
  io_write("      header is an even number of bytes in length)", status);
}

}  // namespace

int fio_open_unknown(const std::string& path, std::int64_t size, int xmaxdat, int ymaxdat,
                     FioUnknownLayout& layout, int& status) {
  layout = FioUnknownLayout{};
  layout.size = size;
  layout.P = std::min<std::int64_t>({size, static_cast<std::int64_t>(xmaxdat) * ymaxdat / 2, 65536});
  if (layout.P < 2) {
    io_write("WARNING: The program arrays are too small to deduce the format", status);
    return -1;
  }
  layout.m = largest_power_of_two(layout.P);
  layout.n = 2 * layout.m;
  const std::int64_t q = (size - layout.P) * 5 / 13;
  layout.o = q == 0 ? 0 : largest_power_of_two(q);
  if (layout.o < record_bytes) layout.o = 0;
  std::string name = path;
  int opened = 1;
  io_open_named_asciifile("READ", unknown_unit, name, opened, status);
  return opened == 0 ? 0 : 1;
}

void fio_close_unknown() { io_close_unit(unknown_unit); }

bool fio_deduce_unknown(int lower_limit, FioUnknownLayout& layout, int& status) {
  std::FILE* file = io_unit_file(unknown_unit);
  const std::int64_t n = layout.n, m = layout.m, P = layout.P, size = layout.size;
  const std::int64_t first_record = layout.o / record_bytes + 1;

  std::vector<float>& work = layout.work;
  work.assign(static_cast<std::size_t>(n), 0.0f);
  {
    const std::vector<std::uint8_t> bytes = read_records(file, first_record, m / record_bytes);
    for (std::size_t i = 0; i < bytes.size() && i < static_cast<std::size_t>(m); ++i)
      work[i] = bytes[i];
  }
  const int mi = static_cast<int>(m);
  Moments pairs[2], quads[4];
  for (int i = 0; i < 2; ++i) pairs[i] = moments(work, mi, 2, i);
  for (int i = 0; i < 4; ++i) quads[i] = moments(work, mi, 4, i);

  std::vector<float> table(static_cast<std::size_t>(2 * n));
  ma_expnt(static_cast<int>(2 * n), static_cast<int>(2 * n), 16, table.data(), status);
  autocorrelate(work, table, [](std::vector<float>&) {}, status);
  if (status != st_good_value) {
    io_close_unit(unknown_unit);
    return false;
  }
  const int b = strongest_lag(work, 1, 4);
  io_write("", status);
  io_write("INFO: There appears to be " + fio_field_i(b, 1) + " bytes per pixel", status);
  bool little = false;
  if (b == 2) {
    little = pairs[0].deviation > pairs[1].deviation;
    order_lines(little, status);
  } else if (b == 4) {
    io_write("INFO: The data values may be 4-byte floating point or integer values", status);
    io_write("      Integer values will be ASSUMED (?)", status);
    for (int i = 0; i < 4; ++i)
      io_write("INFO: The mean value of the \"" + std::to_string(i) + "\" sequence bytes = " +
                   fio_field_f(quads[i].mean, 8, 3),
               status);
    for (int i = 0; i < 4; ++i)
      io_write("INFO: The standard deviation of the \"" + std::to_string(i) +
                   "\" sequence bytes = " + fio_field_f(quads[i].deviation, 8, 3),
               status);
    little = quads[0].deviation > quads[3].deviation;
    order_lines(little, status);
  } else {
    io_write("INFO: There appears to be " + fio_field_i(b, 4) + " bytes per pixel", status);
    io_write("      (This data type is not supported)", status);
    io_close_unit(unknown_unit);
    return false;
  }
  layout.bytes = b;
  layout.swap = little == io_big_endian(status);

  // The value sample, from the same offset.
  std::fill(work.begin(), work.end(), 0.0f);
  {
    std::vector<std::uint8_t> bytes =
        read_records(file, first_record, b == 2 ? n / record_bytes : n / 256);
    bytes.resize(std::max(bytes.size(), static_cast<std::size_t>(m) * b), 0);
    for (int i = 0; i < mi; ++i) {
      const std::uint8_t* v = &bytes[static_cast<std::size_t>(i) * b];
      if (b == 2) {
        work[i] = static_cast<float>(little ? (v[1] << 8 | v[0]) : (v[0] << 8 | v[1]));
      } else {
        const std::uint32_t u =
            little ? (std::uint32_t{v[3]} << 24 | std::uint32_t{v[2]} << 16 |
                      std::uint32_t{v[1]} << 8 | v[0])
                   : (std::uint32_t{v[0]} << 24 | std::uint32_t{v[1]} << 16 |
                      std::uint32_t{v[2]} << 8 | v[3]);
        work[i] = static_cast<float>(static_cast<std::int32_t>(u));
      }
    }
  }
  const int M = static_cast<int>(std::min<std::int64_t>(std::max(8 * lower_limit, 128), n / 8));
  autocorrelate(work, table,
                [M](std::vector<float>& spectrum) {
                  spectrum[0] = 0.0f;
                  for (int i = 2; i <= M && i < static_cast<int>(spectrum.size()); ++i)
                    spectrum[i] = 0.0f;
                },
                status);
  const int w = strongest_lag(work, lower_limit + 1, static_cast<int>(P / 2 - 1));
  io_write("INFO: There appears to be " + fio_field_i(w, 6) + " pixels per row", status);
  if (w < 1) {
    io_write("WARNING: No row length was found; lower the lower limit of pixels per row",
             status);
    io_close_unit(unknown_unit);
    return false;
  }
  const std::int64_t r = size / (static_cast<std::int64_t>(b) * w);
  const std::int64_t h = size - static_cast<std::int64_t>(b) * w * r;
  if (h == 0) {
    io_write("INFO: The file size corresponds exactly to a " + fio_field_i(w, 6) + " x " +
                 fio_field_i(r, 6) + " pixel image",
             status);
  } else {
    io_write("INFO: The file is a maximum of " + fio_field_i(r, 6) + " rows, with at least" +
                 fio_field_i(h, 10),
             status);
    io_write("      header bytes", status);
  }
  layout.width = w;
  layout.rows = r;
  layout.header = h;
  return true;
}

bool fio_read_unknown(const FioUnknownLayout& layout, bool input, FioImageView& view, int& status) {
  view.xnumdat = view.ynumdat = 0;
  const int w = layout.width, b = layout.bytes;
  const std::int64_t n = layout.n, h = layout.header;
  if (input) {
    const int rows = static_cast<int>(std::min<std::int64_t>(layout.rows, 2147483647));
    if (b == 2) {
      std::vector<std::int16_t> buffer(65536);
      io_inp_2di2(unknown_unit, layout.swap, false, false, false, w, rows, 1, 1, w, rows, 1, 1,
                  record_bytes, h + 1, static_cast<int>(buffer.size()), buffer.data(), view.xmaxdat,
                  view.ymaxdat, view.xnumdat, view.ynumdat, view.data, status);
    } else {
      std::vector<std::int32_t> buffer(32768);
      io_inp_2di4(unknown_unit, layout.swap, false, false, false, w, rows, 1, 1, w, rows, 1, 1,
                  record_bytes, h + 1, static_cast<int>(buffer.size()), buffer.data(), view.xmaxdat,
                  view.ymaxdat, view.xnumdat, view.ynumdat, view.data, status);
    }
    if (status != st_good_value) {
      io_close_unit(unknown_unit);
      return false;
    }
  } else {
    view.xnumdat = static_cast<int>(std::min<std::int64_t>(view.xmaxdat, n));
    view.ynumdat = static_cast<int>(std::max<std::int64_t>(1, n / view.xmaxdat));
    std::copy(layout.work.begin(), layout.work.end(), view.data);
  }
  io_close_unit(unknown_unit);
  return true;
}
