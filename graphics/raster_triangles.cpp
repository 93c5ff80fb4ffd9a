// Triangles into row spans, and triangles filled into the raster. Every
// cell an edge passes through belongs to the triangle.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "graphics/kernel_state.h"
#include "graphics/raster.h"
#include "services/status.h"

namespace {

// Height of both span tables in dg_ras_triangle, passed on as `rows` so that dg_ras_trixlimits
// refuses a taller triangle before it writes an entry.
constexpr int table_rows = 4096;

// Whether the long edge of the last triangle with height was its left side.
bool long_edge_left = false;

// The clamp comes before the cast because converting a float beyond the int range is undefined. It
// also keeps the row difference yh - yl + 1 at about 2.0e9 at most, which still fits an int.
// Example: u = 2.3 gives cell 3.
inline int cell_of(float u) {
  return static_cast<int>(std::clamp(u, -1.0e9f, 1.0e9f)) + 1;
}

}  // namespace

void dg_ras_ordery(int x1, int y1, int x2, int y2, int x3, int y3, int& xl, int& yl, int& xm,
                   int& ym, int& xh, int& yh) {
  std::array<std::array<int, 2>, 3> v{{{x1, y1}, {x2, y2}, {x3, y3}}};
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  xl = v[0][0];
  yl = v[0][1];
  xm = v[1][0];
  ym = v[1][1];
  xh = v[2][0];
  yh = v[2][1];
}

void dg_ras_triline(int x1, int y1, int x2, int y2, bool left, int first_row, int,
                    int* table) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int ax = std::abs(dx), ay = std::abs(dy);
  const auto entry = [&](int row) -> int& { return table[row - first_row]; };
  // Flat edges put several cells on one row, so each row is first seeded with the opposite extreme
  // and then narrowed by min or max. Example: (1,1) to (5,2) visits columns 1, 2 on row 1 and 3,
  // 4, 5 on row 2, so left gives 1, 3 and right gives 2, 5.
  if (2 * ax > 2 * ay) {
    for (int r = std::min(y1, y2); r <= std::max(y1, y2); ++r)
      entry(r) = left ? std::max(x1, x2) : std::min(x1, x2);
    int error = 2 * ay - ax;
    int c = x1, r = y1;
    for (int k = 0; k <= ax; ++k) {
      int& e = entry(r);
      e = left ? std::min(e, c) : std::max(e, c);
      if (error >= 0) {
        r += sy;
        error -= 2 * ax;
      }
      error += 2 * ay;
      c += sx;
    }
    return;
  }
  // Steep: the column at which the line enters each row.
  int error = 2 * ax - ay;
  int c = x1, r = y1;
  // The entry is stored before the step, so both end rows are written. Example: (1,1) to (3,5)
  // gives columns 1, 2, 2, 3, 3.
  for (int k = 0; k <= ay; ++k) {
    entry(r) = c;
    if (error >= 0) {
      c += sx;
      error -= 2 * ay;
    }
    error += 2 * ax;
    r += sy;
  }
}

void dg_ras_trixlimits(int xl, int yl, int xm, int ym, int xh, int yh, int rows, int* left,
                       int* right, int& status) {
  static constexpr char position[] = "Function DG_RAS_TRIXLIMITS V0.1";
  if (st_bad(position, status)) return;
  if (yh - yl + 1 > rows) return st_set(dg_bad_xexternal, position, status);
  // One row only: the span covers all three vertices, and the slope below is spared a division by
  // zero.
  if (yh == yl) {
    left[0] = std::min({xl, xm, xh});
    right[0] = std::max({xl, xm, xh});
    return;
  }
  // Compares columns per row from the lowest vertex, which needs vertices already sorted by row.
  // Example: (0,0), (5,2), (4,4) gives 2.5 >= 1, so the long edge is on the left.
  if (ym == yl)
    long_edge_left = xm >= xl;
  else
    long_edge_left = static_cast<float>(xm - xl) / static_cast<float>(ym - yl) >=
                     static_cast<float>(xh - xl) / static_cast<float>(yh - yl);
  if (long_edge_left) {
    dg_ras_triline(xl, yl, xh, yh, true, yl, rows, left);
    dg_ras_triline(xl, yl, xm, ym, false, yl, rows, right);
    dg_ras_triline(xm, ym, xh, yh, false, yl, rows, right);
  } else {
    dg_ras_triline(xl, yl, xm, ym, true, yl, rows, left);
    dg_ras_triline(xm, ym, xh, yh, true, yl, rows, left);
    dg_ras_triline(xl, yl, xh, yh, false, yl, rows, right);
  }
}

void dg_ras_triangle(float x1, float y1, float x2, float y2, float x3, float y3, int width,
                     int height, std::uint8_t* raster, int& status) {
  if (st_bad("Function DG_RAS_TRIANGLE V0.5", status)) return;
  // Static tables keep old spans between calls; only entries 0 to yh - yl belong to the current
  // triangle.
  static std::array<int, table_rows> left_table, right_table;
  const DgDbRastermode& r = dg_db_rastermode;
  const auto column = [&](float x) { return cell_of(r.x_offset + r.x_scale * x); };
  const auto row = [&](float y) { return cell_of(r.y_offset + r.y_scale * y); };
  int xl = 0, yl = 0, xm = 0, ym = 0, xh = 0, yh = 0;
  dg_ras_ordery(column(x1), row(y1), column(x2), row(y2), column(x3), row(y3), xl, yl, xm, ym, xh,
                yh);
  dg_ras_trixlimits(xl, yl, xm, ym, xh, yh, table_rows, left_table.data(), right_table.data(),
                    status);
  if (status != st_good_value) return;
  const std::uint8_t value = dg_db_brastermode;
  // Rows are clipped here, not in the tables, so the index stays relative to yl: with yl = -2, row
  // 1 reads entry 3.
  for (int rr = std::max(yl, 1); rr <= std::min(yh, height); ++rr) {
    const int c1 = std::max(left_table[static_cast<std::size_t>(rr - yl)], 1);
    const int c2 = std::min(right_table[static_cast<std::size_t>(rr - yl)], width);
    if (c1 > c2) continue;
    const int stored = r.top_down ? height - rr + 1 : rr;
    std::uint8_t* p = raster + static_cast<std::ptrdiff_t>(stored - 1) * width;
    std::fill(p + (c1 - 1), p + c2, value);
  }
}
