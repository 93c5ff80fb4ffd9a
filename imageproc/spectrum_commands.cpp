// "AUTOCORRELATION" and "POWER SPECTRUM": the region, of power-of-two sides,
// transformed by the real 2-D FFT into elements (1..NX, 1..NY) of the memory.
#include <cstddef>
#include <string>
#include <vector>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "maths/autocorrelation.h"
#include "maths/fft_2d.h"
#include "maths/region_arithmetic.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

bool power_of_two(int n) { return n >= 1 && (n & (n - 1)) == 0; }

// The memory after a result of nx by ny at its first element.
void describe(int nx, int ny, const char* title, const char* xlabel, const char* ylabel,
              const char* zlabel, VsoDataSet& memory) {
  for (int i = 0; i < nx; ++i) memory.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < ny; ++j) memory.y_axis[j] = static_cast<float>(j) + 0.5f;
  memory.xnumdat = nx;
  memory.ynumdat = ny;
  memory.xstrelm = 1;
  memory.ystrelm = 1;
  memory.xendelm = nx;
  memory.yendelm = ny;
  memory.title = title;
  memory.xlabel = xlabel;
  memory.ylabel = ylabel;
  memory.zlabel = zlabel;
  memory.defined = true;
}

// The region's values in one row of n = nx * ny (one of them 1), for the
// transforms along a single direction.
std::vector<float> as_row(const VsoDataSet& c) {
  std::vector<float> row;
  for (int y = c.ystrelm; y <= c.yendelm; ++y)
    for (int x = c.xstrelm; x <= c.xendelm; ++x)
      row.push_back(c.data[std::ptrdiff_t(y - 1) * c.xmaxdat + (x - 1)]);
  return row;
}

// The row back into the memory's first column (nx 1) or first row.
void from_row(const std::vector<float>& row, int nx, VsoDataSet& memory) {
  for (std::size_t k = 0; k < row.size(); ++k) {
    const std::ptrdiff_t at = nx == 1 ? std::ptrdiff_t(k) * memory.xmaxdat : std::ptrdiff_t(k);
    memory.data[at] = row[k];
  }
}

// The power spectrum of one row of n values (a power of two), in place.
void row_power(std::vector<float>& d, int& status) {
  const int n = static_cast<int>(d.size());
  if (n == 1) {
    d[0] *= d[0];
    return;
  }
  std::vector<float> x_table(2 * std::size_t(n)), y_table(2);
  bool ready = false;
  ma_2dfrfft(n, 1, n, 1, 1, true, ready, x_table.data(), y_table.data(), d.data(), status);
  if (status != st_good_value) return;
  const float zero = d[0] * d[0], nyquist = d[1] * d[1];
  for (int m = 2; m <= n / 2; ++m) {
    const float re = d[2 * m - 2], im = d[2 * m - 1];
    d[m - 1] = re * re + im * im;
  }
  d[0] = zero;
  d[n / 2] = nyquist;
  for (int i = n / 2 + 2; i <= n; ++i) d[i - 1] = d[n + 1 - i];
}

// The packed spectrum of an nx by ny region (both at least 2) at the first
// element of `data` replaced by its power spectrum, in place: the first two
// columns are kept aside, the pairs of every row fold into the columns below
// nx/2 + 1 (each read before it is overwritten), and the upper half is the
// conjugate-symmetric partner of the lower.
void packed_to_power(int xmaxdat, int nx, int ny, float* data) {
  auto row = [=](int j) { return data + std::ptrdiff_t(j - 1) * xmaxdat; };  // j 1-based
  std::vector<float> c1(std::size_t(ny) + 1), c2(std::size_t(ny) + 1);
  for (int j = 1; j <= ny; ++j) {
    c1[std::size_t(j)] = row(j)[0];
    c2[std::size_t(j)] = row(j)[1];
  }
  const int block = row_block_rows(std::size_t(nx) * sizeof(float));
  for_row_blocks(1, ny, block, [&](int j0, int j1) {
    for (int j = j0; j <= j1; ++j) {
      float* d = row(j);
      for (int i = 2; i <= nx / 2; ++i) {
        const float re = d[2 * i - 2], im = d[2 * i - 1];
        d[i - 1] = re * re + im * im;
      }
    }
  });
  const int hx = nx / 2 + 1, hy = ny / 2 + 1;
  auto sq = [](float v) { return v * v; };
  row(1)[0] = sq(c1[1]);
  row(hy)[0] = sq(c2[1]);
  row(1)[hx - 1] = sq(c1[std::size_t(hy)]);
  row(hy)[hx - 1] = sq(c2[std::size_t(hy)]);
  for (int j = 2; j <= ny / 2; ++j) {
    const std::size_t partner = std::size_t(ny + 2 - j);
    row(j)[0] = sq(c1[std::size_t(j)]) + sq(c2[std::size_t(j)]);
    row(j)[hx - 1] = sq(c1[partner]) + sq(c2[partner]);
  }
  for (int j = hy + 1; j <= ny; ++j) {
    row(j)[0] = row(ny + 2 - j)[0];
    row(j)[hx - 1] = row(ny + 2 - j)[hx - 1];
  }
  // Columns hx + 1 .. nx of row j mirror columns 2 .. hx - 1 of row ny + 2 - j
  // (row 1 for j = 1), which the first pass has finished.
  for_row_blocks(1, ny, block, [&](int j0, int j1) {
    for (int j = j0; j <= j1; ++j) {
      float* d = row(j);
      const float* partner = row(j == 1 ? 1 : ny + 2 - j);
      for (int i = hx + 1; i <= nx; ++i) d[i - 1] = partner[nx + 1 - i];
    }
  });
}

// The sizes of the region, with the warnings of a size that is no power of
// two; false when nothing is to be done.
bool sizes_ok(const VsoDataSet& c, bool spectrum, int& nx, int& ny, int& status) {
  nx = c.xendelm - c.xstrelm + 1;
  ny = c.yendelm - c.ystrelm + 1;
  const bool x_ok = power_of_two(nx), y_ok = power_of_two(ny);
  if (x_ok && y_ok) return true;
  if (!spectrum) {
    io_write("WARNING: The array sizes must be powers of two in size.", status);
  } else {
    for (const char* direction : {"X", "Y"}) {
      if (direction[0] == 'X' ? x_ok : y_ok) continue;
      io_write(std::string("WARNING: The number of elements in the ADR in the ") + direction +
                   "-direction",
               status);
      io_write("         is not a power of two, which is a requirement of the", status);
      io_write("         Radix-2 FFT", status);
    }
  }
  io_write("INFO: Number of elements in the ADR = " + vso_field_i(nx, 10) + ", " +
               vso_field_i(ny, 10),
           status);
  return false;
}

// The region fits at the memory's first element.
bool fits_memory(int nx, int ny, const VsoDataSet& memory, int& status) {
  if (nx <= memory.xmaxdat && ny <= memory.ymaxdat) return true;
  io_write("WARNING: The memory arrays are too small for the result; nothing was written",
           status);
  return false;
}

}  // namespace

void vso_autocorrelation(bool, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_AUTOCORRELATION V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  bool& centre = vso_imageproc_kept().autocorrelation_centre;
  io_write(" ", status);
  io_write("NOTE: At present only circular autocorrelation is offered, and", status);
  io_write("      this is restricted to numbers of elements which are powers", status);
  io_write("      of two in length. This restriction may be removed in a", status);
  io_write("      future version.", status);
  int nx = 0, ny = 0;
  if (!sizes_ok(current, false, nx, ny, status) || !fits_memory(nx, ny, memory, status)) return;
  const std::string help[] = {"\"YES\" to move zero point to centre of output"};
  const std::string error[] = {"Enter \"YES\" or \"NO\""};
  bool answer = centre;
  vso_ask_logical(false, "CENTRE OUTPUT", help, error, answer, status);
  if (status != st_good_value) return;
  centre = answer;
  const VsoDataSet& c = current;
  if (nx == 1 || ny == 1) {
    // Along the one direction there is, in a row of its own.
    std::vector<float> row = as_row(c);
    const int n = static_cast<int>(row.size());
    if (n == 1)
      row[0] *= row[0];
    else
      ma_autocorrelation(answer, n, 1, n, 1, 1, row.data(), status);
    if (status != st_good_value) return;
    from_row(row, nx, memory);
  } else {
    // Worked on a copy, so that a failure leaves the memory as it was.
    std::vector<float> work(std::size_t(nx) * std::size_t(ny));
    ma_rmove(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, nx, ny, 1,
             1, work.data(), status);
    ma_autocorrelation(answer, nx, ny, nx, ny, ny, work.data(), status);
    if (status != st_good_value) return;
    ma_rmove(nx, ny, work.data(), 1, 1, nx, ny, memory.xmaxdat, memory.ymaxdat, 1, 1, memory.data,
             status);
    if (status != st_good_value) return;
  }
  describe(nx, ny, "Autocorrelation Function", "X-direction", "Y-direction", "Autocorrelation",
           memory);
}

void vso_powerspec(bool, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_POWERSPEC V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  int nx = 0, ny = 0;
  if (!sizes_ok(current, true, nx, ny, status) || !fits_memory(nx, ny, memory, status)) return;
  const VsoDataSet& c = current;
  if (nx == 1 || ny == 1) {
    std::vector<float> row = as_row(c);
    row_power(row, status);
    if (status != st_good_value) return;
    from_row(row, nx, memory);
  } else {
    // In place in the memory: past the size test the transform cannot fail.
    std::vector<float> x_table(2 * std::size_t(nx)), y_table(2 * std::size_t(ny));
    bool ready = false;
    ma_rmove(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
             memory.xmaxdat, memory.ymaxdat, 1, 1, memory.data, status);
    ma_2dfrfft(memory.xmaxdat, memory.ymaxdat, nx, ny, ny, true, ready, x_table.data(),
               y_table.data(), memory.data, status);
    if (status != st_good_value) return;
    packed_to_power(memory.xmaxdat, nx, ny, memory.data);
  }
  describe(nx, ny, "Power Spectrum", "Frequencies (X)", "Frequencies (Y)", "Power", memory);
}
