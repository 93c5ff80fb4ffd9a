/*
 * Reduces a region to an extreme, a mean or a count by folding rows into block partials and then
 * merging those. Minimum and maximum come from one shared scan, of which the one-sided routines
 * keep half. The region routines write their results only after the argument check has passed. The
 * sort and the digit routine take no region and begin with the status test alone.
 */
#include "maths/region_extremes.h"

#include <cstdint>
#include <utility>

#include "maths/region_check.h"
#include "maths/row_kernels.h"

namespace {

constexpr float search_low = -ma_big;  // start of a maximum search
constexpr float search_high = ma_big;  // start of a minimum search

}  // namespace

namespace {

struct Extremes {
  float low, high;
};

// The start pair is crossed, low at 1.7e38 and high at -1.7e38, which makes it neutral in the
// merge: combined with a block holding 3 and 7 it gives 3 and 7. Callers must have checked the
// region first.
Extremes region_extremes(int xmaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
                         int yendelm) {
  return ma_reduce_rows(
      xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, Extremes{search_high, search_low},
      [](const float* a, int n, Extremes& e) { ma_row_extremes(a, n, e.low, e.high); },
      [](Extremes t, Extremes e) {
        // Strict comparisons keep the running total on a tie, and also when the block's value is
        // NaN.
        return Extremes{e.low < t.low ? e.low : t.low, e.high > t.high ? e.high : t.high};
      });
}

}  // namespace

void ma_rminmax(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
                int yendelm, float& minimum, float& maximum, int& status) {
  if (!ma_region_ok("Subroutine MA_RMINMAX V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  const Extremes e = region_extremes(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm);
  minimum = e.low;
  maximum = e.high;
}

void ma_rmax(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
             int yendelm, float& maximum, int& status) {
  if (!ma_region_ok("Subroutine MA_RMAX V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                    status))
    return;
  maximum = region_extremes(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm).high;
}

void ma_rmin(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
             int yendelm, float& minimum, int& status) {
  if (!ma_region_ok("Subroutine MA_RMIN V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                    status))
    return;
  minimum = region_extremes(xmaxdat, array, xstrelm, ystrelm, xendelm, yendelm).low;
}

void ma_rmean(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
              int yendelm, float& mean, int& status) {
  if (!ma_region_ok("Subroutine MA_RMEAN V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  const double sum = ma_reduce_rows(
      xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, 0.0,
      [](const float* a, int n, double& s) { s += ma_row_sum(a, n); },
      [](double t, double s) { return t + s; });
  // The check above refused empty regions, so the divisor is at least 1. The sum narrows to float
  // only after the division.
  mean = static_cast<float>(
      sum / static_cast<double>(ma_region_size(xstrelm, ystrelm, xendelm, yendelm)));
}

void ma_saturated(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, float level, int& count, int& status) {
  if (!ma_region_ok("Subroutine MA_SATURATED V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  const std::int64_t total = ma_reduce_rows(
      xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, std::int64_t{0},
      [level](const float* a, int n, std::int64_t& t) {
        // A row's count cannot exceed n, so an int holds it before it joins the 64-bit partial. A
        // NaN element fails the comparison and is not counted.
        int row = 0;
        for (int i = 0; i < n; ++i) row += a[i] >= level;
        t += row;
      },
      [](std::int64_t t, std::int64_t r) { return t + r; });
  count = static_cast<int>(total);
}

void ma_sort(int /*list_dimension*/, int n, float* values, float* companions, int& status) {
  if (st_bad("Subroutine MA_SORT V0.1", status)) return;
  // After pass i the first i + 1 values are final: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. With
  // n of 0 or 1 nothing runs.
  for (int i = 0; i < n - 1; ++i) {
    int smallest = i;
    for (int k = i + 1; k < n; ++k)
      if (values[k] < values[smallest]) smallest = k;
    if (smallest != i) {
      std::swap(values[i], values[smallest]);
      std::swap(companions[i], companions[smallest]);
    }
  }
}

int ma_exdigit(int value, int digit_position, int& status) {
  static constexpr const char* position = "Function Ma_exdigit V0.2";
  // -1 cannot be mistaken for a digit, as results lie in 0 to 9.
  if (st_bad(position, status)) return -1;
  if (digit_position < 1 || digit_position > 10) {
    ma_fail(ma_bad_xinteger, position, status);
    return -1;
  }
  // The divisor is 10 to the power digit_position - 1; the limit of 10 keeps it at 1000000000 or
  // less, which fits a 32-bit int.
  int divisor = 1;
  for (int p = 1; p < digit_position; ++p) divisor *= 10;
  const int quotient = value / divisor;
  // The remainder is negated rather than the value, because the lowest int has no positive
  // counterpart. For -4725 at position 2, the quotient -472 leaves -2, giving 2. Positions beyond
  // the number's length give 0.
  return (quotient < 0 ? -(quotient % 10) : quotient % 10);
}
