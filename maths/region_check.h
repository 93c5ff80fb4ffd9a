// Argument checks shared by every routine of the maths library.
//
// Arrays are passed by address with their declared dimensions xmaxdat,
// ymaxdat; element (x, y), counted from 1, lies at (y - 1) * xmaxdat + x - 1
// (X fastest). A region is xstrelm, ystrelm, xendelm, yendelm, inclusive.
//
// A routine opens with one of the checks below, in this order: the status on
// entry (a bad one only records the routine's position), the dimensions (X of
// every array before Y), the X region, the Y region. A fault sets the status
// to 20000 + code, records the position and changes nothing else; the
// routine then returns at once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "services/row_blocks.h"
#include "services/status.h"

// Status values of the maths library.

// Single-precision values the library uses as markers, by their bits.
inline constexpr float ma_big = std::bit_cast<float>(0x7EFFC99Eu);      // 1.7e38
inline constexpr float ma_divzero = std::bit_cast<float>(0xFEFFFFFFu);  // -1.7014117e38

// Offset of element (x, y) in an array of X dimension xmaxdat.
constexpr std::ptrdiff_t ma_index(int xmaxdat, int x, int y) {
  return static_cast<std::ptrdiff_t>(y - 1) * xmaxdat + (x - 1);
}

// Number of elements of a region (64-bit: regions of big arrays overflow int).
constexpr std::int64_t ma_region_size(int xstrelm, int ystrelm, int xendelm, int yendelm) {
  return static_cast<std::int64_t>(xendelm - xstrelm + 1) * (yendelm - ystrelm + 1);
}

// A mask byte is tested on its lowest bit (true = masked off). Read as a
// byte, so a mask filled from a file with other values stays defined.
inline bool ma_masked(const bool* mask, std::ptrdiff_t i) {
  return (reinterpret_cast<const unsigned char*>(mask)[i] & 1u) != 0;
}

// Calls row(first, n) with the first element and the length of the X run of
// every row of the region, rows ascending: the inner loops then walk
// contiguous memory.
template <typename T, typename Row>
void ma_each_row(int xmaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, T* array,
                 Row&& row) {
  const int n = xendelm - xstrelm + 1;
  for (int y = ystrelm; y <= yendelm; ++y) row(array + ma_index(xmaxdat, xstrelm, y), n);
}

// The same for one region addressing two arrays, each by its own X dimension.
template <typename T1, typename T2, typename Row>
void ma_each_row2(int xmaxdat1, int xmaxdat2, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  T1* array1, T2* array2, Row&& row) {
  const int n = xendelm - xstrelm + 1;
  for (int y = ystrelm; y <= yendelm; ++y)
    row(array1 + ma_index(xmaxdat1, xstrelm, y), array2 + ma_index(xmaxdat2, xstrelm, y), n);
}

// Rows a block of a region holds: about 256 KiB of each array, whatever the
// number of threads, so the cut (and every reduction) is fixed by the region.
inline int ma_block_rows(int xstrelm, int xendelm, std::size_t element_bytes) {
  return row_block_rows(static_cast<std::size_t>(xendelm - xstrelm + 1) * element_bytes);
}

// As ma_each_row, the rows spread over the row-block threads: row(first, n)
// may write only its own row and must keep no state shared across rows.
template <typename T, typename Row>
void ma_rows_parallel(int xmaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, T* array,
                      Row&& row) {
  const int n = xendelm - xstrelm + 1;
  for_row_blocks(ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, sizeof(T)), [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y) row(array + ma_index(xmaxdat, xstrelm, y), n);
  });
}

// As ma_each_row2, the rows spread over the row-block threads.
template <typename T1, typename T2, typename Row>
void ma_rows_parallel2(int xmaxdat1, int xmaxdat2, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, T1* array1, T2* array2, Row&& row) {
  // Two arrays laid over one another in any other way than row on row are
  // taken in the serial order their callers have always seen.
  const auto span = [&](const void* a, int xmaxdat, std::size_t bytes) {
    const auto p = reinterpret_cast<std::uintptr_t>(a);
    return std::pair<std::uintptr_t, std::uintptr_t>{
        p + static_cast<std::uintptr_t>(ma_index(xmaxdat, xstrelm, ystrelm)) * bytes,
        p + static_cast<std::uintptr_t>(ma_index(xmaxdat, xendelm, yendelm) + 1) * bytes};
  };
  const auto s1 = span(array1, xmaxdat1, sizeof(T1)), s2 = span(array2, xmaxdat2, sizeof(T2));
  const bool same = s1.first == s2.first && xmaxdat1 == xmaxdat2 && sizeof(T1) == sizeof(T2);
  if (!same && s1.first < s2.second && s2.first < s1.second) {
    ma_each_row2(xmaxdat1, xmaxdat2, xstrelm, ystrelm, xendelm, yendelm, array1, array2, row);
    return;
  }
  const int n = xendelm - xstrelm + 1;
  for_row_blocks(
      ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, sizeof(T2)), [&](int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
          row(array1 + ma_index(xmaxdat1, xstrelm, y), array2 + ma_index(xmaxdat2, xstrelm, y), n);
      });
}

// A reduction over the rows of a region: row(first, n, partial) folds one row
// into its block's partial (which starts at `initial`), combine(total,
// partial) adds the blocks in order. The same bits at every thread count.
template <typename R, typename T, typename Row, typename Combine>
R ma_reduce_rows(int xmaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm, T* array,
                 R initial, Row&& row, Combine&& combine) {
  const int n = xendelm - xstrelm + 1;
  return reduce_row_blocks<R>(
      ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, sizeof(T)), initial,
      [&](int y0, int y1) {
        R partial = initial;
        for (int y = y0; y <= y1; ++y) row(array + ma_index(xmaxdat, xstrelm, y), n, partial);
        return partial;
      },
      combine);
}

// Code of the dimension and region tests for one array, 0 when they pass:
// 1 X dimension below 1, 2 Y dimension below 1, 5 X region outside the array
// or empty, 6 the same in Y.
int ma_region_code(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm);

// The same for one region addressing two arrays: both X dimensions are tested
// before both Y dimensions, the region against both arrays.
int ma_region_code2(int xmaxdat1, int ymaxdat1, int xmaxdat2, int ymaxdat2, int xstrelm,
                    int ystrelm, int xendelm, int yendelm);

// Entry check of a routine on one array: false when the routine must return
// (status bad on entry, or a fault now set with the routine's position).
bool ma_region_ok(std::string_view position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int& status);

// Entry check of a routine combining two arrays over one region.
bool ma_regions_ok(std::string_view position, int xmaxdat1, int ymaxdat1, int xmaxdat2,
                   int ymaxdat2, int xstrelm, int ystrelm, int xendelm, int yendelm, int& status);

// Sets the status to a maths value (20000 + code) and records the position.
inline void ma_fail(int value, std::string_view position, int& status) {
  st_set(value, position, status);
}

// One diagnostic line straight to standard output (not to the log file), in
// order with the terminal output.
void ma_write_stdout(std::string_view text);

// An integer right-aligned in a field of `width` characters (wider when it
// needs more).
std::string ma_format_int(std::int64_t value, int width);
