// PENDING: the raster triangles are not built yet; the vertex sort and the
// row spans stand here for the image triangle fill, edges traced cell by
// cell as the raster will trace them.
#include <algorithm>
#include <cstdlib>

#include "graphics/raster.h"
#include "services/status.h"

namespace {

// One edge into a row table from row first_row: a steep edge gives the
// column where it enters each row, a flat one its leftmost (left) or
// rightmost cell on each row.
void edge(int x1, int y1, int x2, int y2, bool left, int first_row, int* table) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int ax = std::abs(dx), ay = std::abs(dy);
  auto entry = [&](int row) -> int& { return table[row - first_row]; };
  int x = x1, y = y1;
  if (2 * ax > 2 * ay) {
    for (int row = std::min(y1, y2); row <= std::max(y1, y2); ++row)
      entry(row) = left ? std::max(x1, x2) : std::min(x1, x2);
    int error = 2 * ay - ax;
    for (int k = 0; k <= ax; ++k) {
      int& e = entry(y);
      e = left ? std::min(e, x) : std::max(e, x);
      if (error >= 0) {
        y += sy;
        error -= 2 * ax;
      }
      error += 2 * ay;
      x += sx;
    }
  } else {
    int error = 2 * ax - ay;
    entry(y) = x;
    for (int k = 0; k < ay; ++k) {
      if (error >= 0) {
        x += sx;
        error -= 2 * ay;
      }
      error += 2 * ax;
      y += sy;
      entry(y) = x;
    }
  }
}

}  // namespace

void dg_ras_ordery(int x1, int y1, int x2, int y2, int x3, int y3, int& xl, int& yl, int& xm,
                   int& ym, int& xh, int& yh) {
  int x[3] = {x1, x2, x3}, y[3] = {y1, y2, y3};
  // Insertion sort: equal rows keep their order.
  for (int i = 1; i < 3; ++i)
    for (int j = i; j > 0 && y[j] < y[j - 1]; --j) {
      std::swap(x[j], x[j - 1]);
      std::swap(y[j], y[j - 1]);
    }
  xl = x[0], yl = y[0], xm = x[1], ym = y[1], xh = x[2], yh = y[2];
}

void dg_ras_trixlimits(int xl, int yl, int xm, int ym, int xh, int yh, int rows, int* left,
                       int* right, int& status) {
  static constexpr const char* position = "Function DG_RAS_TRIXLIMITS V0.1";
  if (st_bad(position, status)) return;
  if (yh - yl + 1 > rows) {
    st_set(st_mod_dg + st_argcode(st_kind_external, 1), position, status);
    return;
  }
  if (yh == yl) {
    left[0] = std::min({xl, xm, xh});
    right[0] = std::max({xl, xm, xh});
    return;
  }
  // The middle vertex on or right of the long edge: the long edge bounds
  // the left side.
  const bool long_left =
      ym == yl ? xm >= xl
               : static_cast<float>(xm - xl) / static_cast<float>(ym - yl) >=
                     static_cast<float>(xh - xl) / static_cast<float>(yh - yl);
  int* long_table = long_left ? left : right;
  int* short_table = long_left ? right : left;
  if (long_left) edge(xl, yl, xh, yh, true, yl, long_table);
  edge(xl, yl, xm, ym, !long_left, yl, short_table);
  edge(xm, ym, xh, yh, !long_left, yl, short_table);
  if (!long_left) edge(xl, yl, xh, yh, false, yl, long_table);
}
