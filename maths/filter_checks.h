// Entry checks and box half-widths shared by the neighbourhood filters.
#pragma once

#include <string_view>

#include "maths/region_check.h"

// Low and high half-widths of a box of n elements.
constexpr int ma_box_low(int n) { return (n - 1) / 2; }
constexpr int ma_box_high(int n) { return n / 2; }

// Entry checks of the filters on an input and an output array: the status
// (a bad one recorded at `entry`), every X dimension (`other_x_bad` adds the
// filter's own), every Y dimension, then the region against both arrays.
// Faults are recorded at `position`.
inline bool ma_filter_ok(std::string_view entry, std::string_view position, int xmaxdat,
                         int ymaxdat, int xmaxout, int ymaxout, bool other_x_bad, bool other_y_bad,
                         int xstrelm, int ystrelm, int xendelm, int yendelm, int& status) {
  if (st_bad(entry, status)) return false;
  int code =
      ma_region_code2(xmaxdat, ymaxdat, xmaxout, ymaxout, xstrelm, ystrelm, xendelm, yendelm);
  if (code == 1 || other_x_bad)
    code = 1;
  else if (code == 2 || other_y_bad)
    code = 2;
  if (code == 0) return true;
  ma_fail(st_mod_ma + code, position, status);
  return false;
}

// The box sizes of a filter: below 1 gives 20017 (X) or 20018 (Y).
inline bool ma_boxes_ok(std::string_view position, int xbox, int ybox, int& status) {
  if (xbox < 1) {
    ma_fail(ma_bad_xinteger, position, status);
    return false;
  }
  if (ybox < 1) {
    ma_fail(ma_bad_yinteger, position, status);
    return false;
  }
  return true;
}
