/*
 * Applies elementwise operations to a rectangular region of one or two row-stored arrays, with
 * region limits that are inclusive and counted from 1. A function first checks its dimensions and
 * limits and returns with the arrays untouched if they fail; only then are the rows worked on, in
 * most cases spread over threads. With two arrays the first is read and the second receives the
 * result, at the same coordinates except in the move and the transpose, and the two may have
 * different row lengths. Elements that need a substitute value do not stop the work: they are
 * noted in a flag or count shared by the threads and reported once, after the loop.
 */
#include "maths/region_arithmetic.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

// Elements at or below this value have no logarithm here (bits 02081CEA).
constexpr float log_floor = std::bit_cast<float>(0x02081CEAu);  // 1.0e-37
// Lies one below the logarithm of the floor itself (-37), so a substituted element stays
// distinguishable from a real result.
constexpr float log_of_floor = -38.0f;
// Turns a natural logarithm into a decimal one: ln 100 = 4.60517, times this, gives 2.
constexpr double log10_e = 0.4342944819032518;

// The members element := op(element) on one array share their check and loop.
template <typename T, typename Op>
void map_elements(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, T* array, int& status, Op op) {
  // A failed check leaves the array untouched; the status is then the only sign of it.
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status)) return;
  ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [op](T* a, int n) {
    for (int i = 0; i < n; ++i) a[i] = op(a[i]);
  });
}

// The four members a2 := a2 op a1 share their checks and loop.
template <typename Op>
void combine(const char* position, int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm,
             int xendelm, int yendelm, const float* array1, int xmaxdat2, int ymaxdat2,
             float* array2, int& status, Op op) {
  // One region is tested against both arrays, so it has to fit inside the smaller of them in each
  // direction.
  if (!ma_regions_ok(position, xmaxdat1, ymaxdat1, xmaxdat2, ymaxdat2, xstrelm, ystrelm, xendelm,
                     yendelm, status))
    return;
  ma_rows_parallel2(xmaxdat1, xmaxdat2, xstrelm, ystrelm, xendelm, yendelm, array1, array2,
                    [op](const float* a1, float* a2, int n) {
                      // The element of array 2 is the left operand, which matters for subtraction:
                      // a2 = 5 and a1 = 3 leave 2 in array 2.
                      for (int i = 0; i < n; ++i) a2[i] = op(a2[i], a1[i]);
                    });
}

// Applies flagged(element) to every element of the region, rows spread over
// the row-block threads; true when it returned true for any.
template <typename Flagged>
bool any_row(int xmaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, float* array,
             Flagged flagged) {
  // Rows finish on different threads, so the shared flag is atomic. Relaxed stores are enough
  // because it only ever goes from false to true and is read after the parallel loop has returned.
  std::atomic<bool> any{false};
  ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [&](float* a, int n) {
    bool row = false;
    // The flagged functions also rewrite the element through their reference, so each one has to
    // be called. |= evaluates its right side even when row is already true; a short-circuiting ||
    // would leave the rest of the row unconverted.
    for (int i = 0; i < n; ++i) row |= flagged(a[i]);
    // Stores once for the whole run of n elements, not once per element, which keeps threads from
    // contending for the flag.
    if (row) any.store(true, std::memory_order_relaxed);
  });
  return any.load();
}

// Compares the two byte ranges as half-open intervals, so ranges that merely touch do not overlap.
// With n = 4 (16 bytes), addresses 1000 and 1016 are separate, while 1000 and 1012 share one
// element. The addresses are compared as integers because ordering pointers into different arrays
// is unspecified in C++.
bool ranges_overlap(const float* a, const float* b, int n) {
  const auto pa = reinterpret_cast<std::uintptr_t>(a);
  const auto pb = reinterpret_cast<std::uintptr_t>(b);
  const auto bytes = static_cast<std::uintptr_t>(n) * sizeof(float);
  return pa < pb + bytes && pb < pa + bytes;
}

}  // namespace

// Does the region check separately from the fill, and prints the offending limits before a failure
// in x (code 5) or y (code 6) is put in the status. A bad status on entry returns false before
// anything is examined or printed.
bool ma_rvalue_region_ok(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                         int yendelm, int& status) {
  static constexpr const char* position = "Subroutine MA_RVALUE V0.1";
  if (st_bad(position, status)) return false;
  const int code = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm);
  if (code == 5)
    ma_write_stdout("x_start_element, x_end_element, x_max = " + ma_format_int(xstrelm, 8) +
                    ma_format_int(xendelm, 8) + ma_format_int(xmaxdat, 8));
  else if (code == 6)
    ma_write_stdout("y_start_element, y_end_element, y_max = " + ma_format_int(ystrelm, 8) +
                    ma_format_int(yendelm, 8) + ma_format_int(ymaxdat, 8));
  // The code is a small offset within this module's range of status values; 0 means that the
  // region is acceptable.
  if (code != 0) {
    ma_fail(st_mod_ma + code, position, status);
    return false;
  }
  return true;
}

// Overwrites without reading, so the region may hold undefined values beforehand.
void ma_rvalue(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               float value, float* array, int& status) {
  if (!ma_rvalue_region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status)) return;
  ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array,
                   [value](float* a, int n) { std::fill(a, a + n, value); });
}

void ma_l1value(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                bool value, bool* array, int& status) {
  // Written without reading: a new mask holds undefined bytes.
  if (!ma_region_ok("Subroutine MA_L1VALUE V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array,
                   [value](bool* a, int n) { std::fill(a, a + n, value); });
}

void ma_rcmult(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               float constant, float* array, int& status) {
  map_elements("Subroutine MA_RCMULT V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
               array, status, [constant](float x) { return x * constant; });
}

void ma_rcadd(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              float constant, float* array, int& status) {
  map_elements("Subroutine MA_RCADD V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
               array, status, [constant](float x) { return x + constant; });
}

// Takes decimal logarithms in place. Zero, negative and tiny elements become -38 and the whole
// region is still converted, so the warning status accompanies a complete result: 1000, 0 and -5
// become 3, -38 and -38.
void ma_logarithm(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float* array, int& status) {
  static constexpr const char* position = "Subroutine MA_LOGARITHM V0.1";
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status)) return;
  const bool floored = any_row(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [](float& x) {
    // An undefined value (NaN) fails this comparison, so it passes through the logarithm as NaN
    // and raises no warning.
    if (x <= log_floor) {
      x = log_of_floor;
      return true;
    }
    x = static_cast<float>(std::log(static_cast<double>(x)) * log10_e);
    return false;
  });
  // Raised after the loop and once only, however many elements were replaced.
  if (floored) ma_fail(ma_warn_logzero, position, status);
}

// Raises the region to a power in place, with separate paths for the exponents 1, 2, 0.5, 0 and
// -1. Elements outside the domain of the square root or the reciprocal are given a substitute and
// reported through problem (1 for the root, 2 for the reciprocal), not through the status.
void ma_power(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              float power, float* array, int& problem, int& status) {
  if (!ma_region_ok("Subroutine MA_POWER V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  // Cleared only once the region is accepted; after a failed check the caller's old value is still
  // there, so the status has to be tested first.
  problem = 0;
  auto apply = [&](auto element) {
    ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array,
                     [element](float* a, int n) {
                       for (int i = 0; i < n; ++i) a[i] = element(a[i]);
                     });
  };
  // Comes after problem is cleared, so that the unchanged array is still reported as free of
  // problems.
  if (power == 1.0f) return;
  if (power == 2.0f) {
    apply([](float x) { return x * x; });
  } else if (power == 0.5f) {
    const bool negative = any_row(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [](float& x) {
      // NaN fails this test as well as negative values do, so both become 0 and set problem to 1.
      if (x >= 0.0f) {
        x = static_cast<float>(std::sqrt(static_cast<double>(x)));
        return false;
      }
      x = 0.0f;
      return true;
    });
    if (negative) problem = 1;
  } else if (power == 0.0f) {
    // Does not look at the element, so zeros and NaN become 1 too.
    apply([](float) { return 1.0f; });
  } else if (power == -1.0f) {
    const bool zero = any_row(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [](float& x) {
      if (x == 0.0f) {
        x = ma_big;
        return true;
      }
      x = 1.0f / x;
      return false;
    });
    if (zero) problem = 2;
  } else {
    const double p = power;
    // The result of std::pow is stored as it comes and problem stays 0: a negative element with a
    // fractional exponent becomes NaN.
    apply([p](float x) { return static_cast<float>(std::pow(static_cast<double>(x), p)); });
  }
}

// Clamps the region to whichever limits are switched on; a limit whose flag is false is ignored.
// With limits 2 and 10, the values 1, 5 and 12 become 2, 5 and 10.
void ma_threshold(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  bool lower_flag, bool upper_flag, float lower, float upper, float* array,
                  int& status) {
  static constexpr const char* position = "Subroutine MA_THRESHOLD V0.1";
  if (!ma_region_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status)) return;
  // Crossed limits are refused because the later test would win: with lower 5 and upper 3, the
  // values 1 and 4 would both be raised to 5 and then cut to 3. With one limit off, the relation
  // does not matter.
  if (lower_flag && upper_flag && lower > upper) {
    ma_fail(ma_bad_xrelation, position, status);
    return;
  }
  ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [&](float* a, int n) {
    for (int i = 0; i < n; ++i) {
      float x = a[i];
      // NaN fails both comparisons and is kept.
      if (lower_flag && lower >= x) x = lower;
      if (upper_flag && x > upper) x = upper;
      a[i] = x;
    }
  });
}

// Mirrors the region within its own limits: left_right reverses the elements of each row,
// otherwise the order of the rows is reversed. Elements outside the region do not move.
void ma_rflip(bool left_right, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
              int yendelm, float* array, int& status) {
  if (!ma_region_ok("Subroutine MA_RFLIP V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  if (left_right) {
    ma_rows_parallel(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array,
                     [](float* a, int n) { std::reverse(a, a + n); });
    return;
  }
  const int n = xendelm - xstrelm + 1;
  // Integer division leaves out the middle row of an odd count: rows 1 to 5 give 2 pairs, 1 with 5
  // and 2 with 4, and row 3 stays. A single row gives 0 pairs and an empty loop range.
  const int pairs = (yendelm - ystrelm + 1) / 2;
  // The work is divided by pair, not by row, so that no two threads touch the same row. The
  // element size is doubled because a pair covers two rows.
  for_row_blocks(0, pairs - 1, ma_block_rows(xstrelm, xendelm, 2 * sizeof(float)),
                 [&](int k0, int k1) {
                   for (int k = k0; k <= k1; ++k) {
                     float* a = array + ma_index(xmaxdat, xstrelm, ystrelm + k);
                     std::swap_ranges(a, a + n, array + ma_index(xmaxdat, xstrelm, yendelm - k));
                   }
                 });
}

void ma_radd(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
             const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status) {
  combine("Subroutine MA_RADD V0.1", xmaxdat1, ymaxdat1, xstrelm, ystrelm, xendelm, yendelm, array1,
          xmaxdat2, ymaxdat2, array2, status, std::plus<float>());
}

void ma_rsubtract(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status) {
  combine("Subroutine MA_RSUBTRACT V0.1", xmaxdat1, ymaxdat1, xstrelm, ystrelm, xendelm, yendelm,
          array1, xmaxdat2, ymaxdat2, array2, status, std::minus<float>());
}

void ma_rmultiply(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status) {
  combine("Subroutine MA_RMULTIPLY V0.1", xmaxdat1, ymaxdat1, xstrelm, ystrelm, xendelm, yendelm,
          array1, xmaxdat2, ymaxdat2, array2, status, std::multiplies<float>());
}

// Divides array 2 by array 1 in place. The row kernel returns a count for each row, and a total
// above zero becomes a single warning after the whole region has been done.
void ma_rdivide(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const float* array1, int xmaxdat2, int ymaxdat2, float* array2, int& status) {
  static constexpr const char* position = "Subroutine MA_RDIVIDE V0.1";
  if (!ma_regions_ok(position, xmaxdat1, ymaxdat1, xmaxdat2, ymaxdat2, xstrelm, ystrelm, xendelm,
                     yendelm, status))
    return;
  // A count is the same whatever the order its rows are added in.
  std::atomic<std::int64_t> zeros{0};
  ma_rows_parallel2(xmaxdat1, xmaxdat2, xstrelm, ystrelm, xendelm, yendelm, array1, array2,
                    [&zeros](const float* a1, float* a2, int n) {
                      // The shared total is touched only for a count above zero, which spares rows
                      // without any the atomic addition.
                      if (const std::uint32_t z = ma_row_divide(a1, a2, n)) zeros += z;
                    });
  if (zeros > 0) ma_fail(ma_warn_divzero, position, status);
}

// Updates the variances for the product of two independent data sets, var = d1^2 v2 + d2^2 v1. It
// needs the factors themselves, so it has to run before ma_rmultiply replaces data2 by the
// product.
void ma_rvarmult(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data1, const float* variances1, int xmaxdat2, int ymaxdat2,
                 const float* data2, float* variances2, int& status) {
  if (!ma_regions_ok("Subroutine MA_RVARMULT V0.1", xmaxdat1, ymaxdat1, xmaxdat2, ymaxdat2, xstrelm,
                     ystrelm, xendelm, yendelm, status))
    return;
  const int n = xendelm - xstrelm + 1;
  for_row_blocks(ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, 4 * sizeof(float)),
                 [&](int y0, int y1) {
                   for (int y = y0; y <= y1; ++y) {
                     const std::ptrdiff_t i1 = ma_index(xmaxdat1, xstrelm, y);
                     const std::ptrdiff_t i2 = ma_index(xmaxdat2, xstrelm, y);
                     const float* d1 = data1 + i1;
                     const float* v1 = variances1 + i1;
                     const float* d2 = data2 + i2;
                     float* v2 = variances2 + i2;
                     // With d1 = 2, v1 = 0.5, d2 = 3 and v2 = 1 this gives 4 * 1 + 9 * 0.5 = 8.5.
                     for (int i = 0; i < n; ++i)
                       v2[i] = d1[i] * d1[i] * v2[i] + d2[i] * d2[i] * v1[i];
                   }
                 });
}

// Combines two measurements of each element into their mean weighted by inverse variance, and
// leaves the mean in data2 and its variance in variances2.
void ma_waverage(int xmaxdat1, int ymaxdat1, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data1, const float* variances1, int xmaxdat2, int ymaxdat2,
                 float* data2, float* variances2, int& status) {
  if (!ma_regions_ok("Subroutine MA_WAVERAGE V0.1", xmaxdat1, ymaxdat1, xmaxdat2, ymaxdat2, xstrelm,
                     ystrelm, xendelm, yendelm, status))
    return;
  const int n = xendelm - xstrelm + 1;
  for_row_blocks(ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, 4 * sizeof(float)),
                 [&](int y0, int y1) {
                   for (int y = y0; y <= y1; ++y) {
                     const std::ptrdiff_t i1 = ma_index(xmaxdat1, xstrelm, y);
                     const std::ptrdiff_t i2 = ma_index(xmaxdat2, xstrelm, y);
                     const float* d1 = data1 + i1;
                     const float* v1 = variances1 + i1;
                     float* d2 = data2 + i2;
                     float* v2 = variances2 + i2;
                     for (int i = 0; i < n; ++i) {
                       const float sum = v1[i] + v2[i];
                       // Without this case two zero variances would divide 0 by 0. The values then
                       // count equally and the variance stays 0. A single zero variance takes the
                       // other branch, where the exact value gets all the weight.
                       if (sum <= 0.0f) {
                         v2[i] = 0.0f;
                         d2[i] = (d2[i] + d1[i]) * 0.5f;
                       } else {
                         // Each value is multiplied by the other's variance, which equals
                         // weighting by 1/v. For 10 with variance 1 and 20 with variance 3 the
                         // mean is (20 + 30) / 4 = 12.5 and the variance 3 / 4 = 0.75. The mean is
                         // computed first because the next statement overwrites v2.
                         const float mean = (v1[i] * d2[i] + v2[i] * d1[i]) / sum;
                         v2[i] = v1[i] * v2[i] / sum;
                         d2[i] = mean;
                       }
                     }
                   }
                 });
}

void ma_rcopy(int xmaxdat1, int ymaxdat1, const float* array1, int xstrelm, int ystrelm,
              int xendelm, int yendelm, int xmaxdat2, int ymaxdat2, float* array2, int& status) {
  if (!ma_regions_ok("Subroutine MA_RCOPY V0.1", xmaxdat1, ymaxdat1, xmaxdat2, ymaxdat2, xstrelm,
                     ystrelm, xendelm, yendelm, status))
    return;
  ma_rows_parallel2(xmaxdat1, xmaxdat2, xstrelm, ystrelm, xendelm, yendelm, array1, array2,
                    [](const float* a1, float* a2, int n) {
                      // Copying a row onto itself is skipped, and memmove allows source and
                      // destination to overlap within the row.
                      if (a1 != a2)
                        std::memmove(a2, a1, static_cast<std::size_t>(n) * sizeof(float));
                    });
}

// Copies the region to another position, in a second array or in the same one. The rows are taken
// one after another in ascending order, not in parallel, because with overlapping places the
// result depends on that order.
void ma_rmove(int xmaxdat1, int ymaxdat1, const float* array1, int xstrelm, int ystrelm,
              int xendelm, int yendelm, int xmaxdat2, int ymaxdat2, int xstart2, int ystart2,
              float* array2, int& status) {
  static constexpr const char* position = "Subroutine MA_RMOVE V0.1";
  if (st_bad(position, status)) return;
  // Both arrays' dimensions, the region against array 1, then the destination.
  int code = 0;
  if (xmaxdat1 < 1 || xmaxdat2 < 1)
    code = 1;
  else if (ymaxdat1 < 1 || ymaxdat2 < 1)
    code = 2;
  else
    code = ma_region_code(xmaxdat1, ymaxdat1, xstrelm, ystrelm, xendelm, yendelm);
  if (code == 0) {
    // The last destination column is the start plus the width less one: columns 3 to 7 moved to 6
    // end at 10, so xmaxdat2 must be at least 10. The rows are tested in the same way.
    if (xstart2 < 1 || xstart2 + (xendelm - xstrelm) > xmaxdat2)
      code = ma_bad_xlimit - st_mod_ma;
    else if (ystart2 < 1 || ystart2 + (yendelm - ystrelm) > ymaxdat2)
      code = ma_bad_ylimit - st_mod_ma;
  }
  if (code != 0) {
    ma_fail(st_mod_ma + code, position, status);
    return;
  }
  const int n = xendelm - xstrelm + 1;
  // Moving rows 1 to 3 down by one within one array fills rows 2 to 4 with copies of row 1, since
  // each row is read after it was overwritten. Threads would make that outcome depend on timing.
  for (int y = ystrelm; y <= yendelm; ++y) {
    const float* from = array1 + ma_index(xmaxdat1, xstrelm, y);
    float* to = array2 + ma_index(xmaxdat2, xstart2, ystart2 + (y - ystrelm));
    // memcpy is undefined for overlapping ranges, so it is kept for separate ones.
    if (ranges_overlap(from, to, n)) {
      // Element by element in visiting order, as a move within one array
      // has always copied: a move to a later place in the same row repeats
      // values already copied.
      for (int i = 0; i < n; ++i) to[i] = from[i];
    } else {
      std::memcpy(to, from, static_cast<std::size_t>(n) * sizeof(float));
    }
  }
}

// Writes element (x, y) of array 1 to (y, x) of array 2 and returns the region with its axes
// exchanged. The arrays must not share storage, as writes would destroy elements still to be read.
// The output limits are set only when the checks pass.
void ma_rtranspose(int xmaxdat1, int ymaxdat1, const float* array1, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int xmaxdat2, int ymaxdat2, float* array2,
                   int& xstrelm_out, int& ystrelm_out, int& xendelm_out, int& yendelm_out,
                   int& status) {
  static constexpr const char* position = "Subroutine MA_RTRANSPOSE V0.1";
  if (!ma_region_ok(position, xmaxdat1, ymaxdat1, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  // The axes are crossed here: the rows of the input become columns, so yendelm has to fit the row
  // length of array 2 and xendelm its number of rows.
  if (yendelm > xmaxdat2 || xendelm > ymaxdat2) {
    ma_fail(ma_bad_yexternal, position, status);
    return;
  }
  // The input limits are passed by value, so the caller may give the same variables for input and
  // output.
  xstrelm_out = ystrelm;
  ystrelm_out = xstrelm;
  xendelm_out = yendelm;
  yendelm_out = xendelm;
  // In tiles, so that the strided writes of one tile stay in cache.
  constexpr int tile = 16;
  // Blocks are ranges of input rows, which are columns in array 2. Threads may therefore write to
  // the same output row, but to different elements of it.
  for_row_blocks(ystrelm, yendelm, 4 * tile, [&](int b0, int b1) {
    for (int y0 = b0; y0 <= b1; y0 += tile) {
      // Clips the last tile to the block: rows 1 to 20 are done as 1 to 16 and 17 to 20.
      const int y1 = std::min(b1, y0 + tile - 1);
      for (int x0 = xstrelm; x0 <= xendelm; x0 += tile) {
        const int x1 = std::min(xendelm, x0 + tile - 1);
        for (int x = x0; x <= x1; ++x) {
          // Both pointers start at coordinate 1, not at the region's edge, so that y - 1 is the
          // offset for both: along the row in array 2, and down the column, in steps of a full
          // row, in array 1.
          float* to = array2 + ma_index(xmaxdat2, 1, x);
          const float* from = array1 + ma_index(xmaxdat1, x, 1);
          // The product is formed in ptrdiff_t because the offset in a large array can exceed an
          // int: 50000 rows of 50000 elements reach 2.5e9.
          for (int y = y0; y <= y1; ++y)
            to[y - 1] = from[static_cast<std::ptrdiff_t>(y - 1) * xmaxdat1];
        }
      }
    }
  });
}
