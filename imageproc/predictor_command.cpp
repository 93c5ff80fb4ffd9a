// "PREDICTOR": each pixel of the region less a prediction from neighbours
// already visited, or a reversible pair mean / difference pyramid, into the
// same elements of the memory.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "services/status.h"

namespace {

using Wide = std::int64_t;

// Nearest integer, halves away from zero, held to 32 bits; sums of such
// values are formed in 64 bits so that they cannot overflow.
Wide rounded(float v) {
  // The limits are doubles because a float cannot hold 2147483647 and would round it up to 2^31,
  // outside the 32-bit range.
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // NaN has to go first: the clamp would pass it through, and converting it to an integer is
  // undefined.
  if (std::isnan(v)) return 0;
  // For example 2.5 gives 3, -2.5 gives -3 and 3.0e9 gives 2147483647.
  return static_cast<Wide>(std::round(std::clamp(static_cast<double>(v), lo, hi)));
}

// Halving that rounds toward minus infinity: with it the pair (mean,
// difference) gives its two values back, whatever their signs.
Wide floor_half(Wide s) { return s >= 0 ? s / 2 : -((-s + 1) / 2); }

// Algorithms 1-7 and 9-11: x - p element by element, the neighbours always
// read from the data.
void predict(const VsoDataSet& c, int algorithm, float* out) {
  // Output is indexed with the row length of the input, so `out` must have the same layout. It
  // must also be a separate array, since later pixels still read their neighbours from c.data.
  const std::ptrdiff_t xm = c.xmaxdat;
  auto at = [&](int x, int y) { return std::ptrdiff_t(y - 1) * xm + (x - 1); };
  auto value = [&](int x, int y) { return rounded(c.data[at(x, y)]); };
  // In a region one column wide, x + 1 would lie outside the region even from the first column.
  const bool wide = c.xendelm > c.xstrelm;
  for (int y = c.ystrelm; y <= c.yendelm; ++y)
    for (int x = c.xstrelm; x <= c.xendelm; ++x) {
      // The first pixel has no visited neighbour, so it is copied as it stands, without rounding,
      // and seeds the differences that follow.
      if (x == c.xstrelm && y == c.ystrelm) {
        out[at(x, y)] = c.data[at(x, y)];
        continue;
      }
      Wide p = 0;
      // The first row has no row above it in the region, so every algorithm here falls back to the
      // left neighbour.
      if (y == c.ystrelm) {
        p = value(x - 1, y);
      } else if (x == c.xstrelm) {
        const Wide b = value(x, y - 1);
        // Down the first column the value above serves, averaged with its right neighbour for the
        // two algorithms that use d: b = 3 and d = 4 give 7 / 2 = 3.
        p = (algorithm == 4 || algorithm == 11) && wide ? (b + value(x + 1, y - 1)) / 2 : b;
      } else {
        const Wide a = value(x - 1, y), b = value(x, y - 1), cc = value(x - 1, y - 1);
        // The last column has no upper right neighbour inside the region, so algorithms 4 and 11
        // drop d and divide by 3 there.
        const bool last = x == c.xendelm;
        // These divisions truncate toward zero, unlike floor_half: a = -3, b = 0 in case 2 gives
        // -1. Rounding them differently would change the stored residuals.
        switch (algorithm) {
          case 1: p = a; break;
          case 2: p = (a + b) / 2; break;
          case 3: p = (a + b + cc) / 3; break;
          case 4: p = last ? (a + b + cc) / 3 : (a + b + cc + value(x + 1, y - 1)) / 4; break;
          case 5: p = a + b - cc; break;
          // The weights add up to the divisor, so a flat area predicts itself. With a = 10, b =
          // 20, c = 12 this is 66 / 4 = 16.
          case 6: p = (3 * a + 3 * b - 2 * cc) / 4; break;
          case 7: p = (2 * a + 2 * b - cc) / 3; break;
          // The added 1 turns a positive half upward: a = 1, b = 2 gives 2 here but 1 in case 2.
          case 9: p = (a + b + 1) / 2; break;
          case 10: p = (a + b + cc + 1) / 3; break;
          default:  // 11
            p = last ? (a + b + cc + 1) / 3 : (a + b + cc + value(x + 1, y - 1) + 2) / 4;
            break;
        }
      }
      out[at(x, y)] = static_cast<float>(value(x, y) - p);
    }
}

// Algorithm 8: pair means and differences, alternately along X and Y, then
// a previous-value differential of the coarse values that remain.
void pyramid(const VsoDataSet& c, int iterations, float* out) {
  const int nx = c.xendelm - c.xstrelm + 1, ny = c.yendelm - c.ystrelm + 1;
  // The pairs are replaced in place in this integer copy, indexed from zero at the region's
  // corner, so the current data stay unchanged.
  std::vector<Wide> v(std::size_t(nx) * std::size_t(ny));
  auto w = [&](int i, int j) -> Wide& { return v[std::size_t(j) * nx + i]; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      w(i, j) = rounded(c.data[std::ptrdiff_t(c.ystrelm - 1 + j) * c.xmaxdat + c.xstrelm - 1 + i]);
  // Both results are formed before either is stored. The pair (5, 2) becomes mean 3 and difference
  // 3; the difference has the parity of the sum, so the half lost in the mean can be recovered.
  auto pair = [](Wide& p, Wide& q) {
    const Wide mean = floor_half(p + q), difference = p - q;
    p = mean;
    q = difference;
  };
  // `s` is the spacing of the coarse values at the start of each X and Y double step; the two
  // counters record how often each axis was halved.
  int s = 1, horizontal = 0, vertical = 0;
  for (int level = 1; level <= iterations; ++level) {
    if (level % 2 == 1) {
      // A value without a partner stays as it is and counts as coarse at the next level: with nx =
      // 5 and s = 1, columns 0-1 and 2-3 are paired and column 4 is left.
      for (int j = 0; j < ny; j += s)
        for (int i = 0; i + s < nx; i += 2 * s) pair(w(i, j), w(i + s, j));
      ++horizontal;
    } else {
      // Stepping by s rather than 2 * s also pairs the differences which the X pass just left, not
      // just its means.
      for (int i = 0; i < nx; i += s)
        for (int j = 0; j + s < ny; j += 2 * s) pair(w(i, j), w(i, j + s));
      ++vertical;
      // The spacing doubles after the Y pass because both axes have then been halved once at this
      // spacing.
      s *= 2;
    }
  }
  // Spacings past the region leave one coarse value per row or column.
  const Wide sx = Wide(1) << horizontal, sy = Wide(1) << vertical;
  // Three iterations give sx = 4 and sy = 2. The scan runs on from the end of one coarse row to
  // the start of the next, so one value alone is stored whole: 10, 12, 9 becomes 10, 2, -3.
  Wide previous = 0;
  bool first = true;
  for (Wide j = 0; j < ny; j += sy)
    for (Wide i = 0; i < nx; i += sx) {
      Wide& e = w(int(i), int(j));
      // The value is saved before it is overwritten, so the next difference is taken from the
      // coarse value and not from a difference.
      const Wide here = e;
      if (!first) e = here - previous;
      previous = here;
      first = false;
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      out[std::ptrdiff_t(c.ystrelm - 1 + j) * c.xmaxdat + c.xstrelm - 1 + i] =
          static_cast<float>(w(i, j));
}

}  // namespace

void vso_predictor(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_PREDICTOR V0.1";
  if (!vso_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  int& algorithm = vso_imageproc_kept().predictor.algorithm;
  int& iterations = vso_imageproc_kept().predictor.iterations;
  const std::string help[] = {
      "Enter choice of predictor algorithm:",
      "",
      "If x is the current pixel, and a, b,c, d are the \"previous\"",
      "pixels as shown:",
      "",
      "           a x",
      "           c b d",
      "",
      "         1: predictor = x - a",
      "         2: predictor  = x - Int ( (a + b) / 2)",
      "         3: predictor  = x - Int ( (a + b + c) / 3)",
      "         4: predictor  = x - Int ( (a + b + c + d) / 4)",
      "         5: predictor  = x - ( (a + b - c)",
      "         6: predictor  = x - Int ( (3a + 3b - 2c) / 4)",
      "         7: predictor  = x - Int ( (2a + 2b - c) / 3)",
      "         8: For pairs of values a and b, replace with a' = Int((a+b)/2)",
      "            and b' = a - b (this is reversable)",
      "            This is applied alternately horizontallly and vertically to",
      "            a specified level, then the series of a' values are stored",
      "            as a simple previous value differential",
      "         9: predictor  = x - Int ( (a + b + 1) / 2)",
      "        10: predictor  = x - Int ( (a + b + c + 1) / 3)",
      "        11: predictor  = x - Int ( (a + b + c + d + 1) / 4)",
      "",
      "(All in integer arithmetic)"};
  const std::string error[] = {"Enter integer value within given range"};
  // The prompts work on copies, so an escape or a failure leaves the kept choices as they were.
  int choice = algorithm;
  vso_ask_integer(gui, true, 1, 11, "PREDICTOR ALGORITHM TO APPLY", help, error, choice, status);
  int levels = iterations;
  if (status == st_good_value && choice == 8) {
    const std::string level_help[] = {
        "Enter number of times pairs of pixels should be replace with rounded",
        "mean and differences"};
    vso_ask_integer(gui, true, 1, 12, "NUMBER OF AVERAGING ITERATIONS", level_help, error, levels,
                    status);
  }
  if (status == st_escape_value) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  algorithm = choice;
  if (choice == 8) {
    // The level count is kept just when algorithm 8 used it.
    iterations = levels;
    pyramid(current, levels, memory.data);
  } else {
    predict(current, choice, memory.data);
  }
  vso_result_in_memory(current, memory);
  // Each result stays at its pixel's position, so the pixel sizes carry over unchanged.
  memory.x_pixel_size = current.x_pixel_size;
  memory.y_pixel_size = current.y_pixel_size;
}
