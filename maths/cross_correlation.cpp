/*
 * Scores template positions on a 2-D array by summing data times template, and keeps the position
 * with the largest sum. Both searches first pass their arguments through one shared check, which
 * sets the status before an output is written. The exhaustive search tries whole-element centres
 * and clips the template to the region through its loop bounds. The climbing search works in fine
 * units, so for each candidate it rebuilds two index tables that map template elements to data
 * elements, and skips entries outside the region.
 */
#include "maths/cross_correlation.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "maths/region_check.h"

namespace {

// Checks shared by both searches: status, dimensions, region, used size.
bool search_ok(const char* position, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
               int xendelm, int yendelm, int xmaxtemplate, int ymaxtemplate, int nx, int ny,
               int& status) {
  if (st_bad(position, status)) return false;
  int code = 0;
  // The first fault in this order sets the code: dimensions, region, then used sizes. A region
  // code is passed on unchanged.
  if (xmaxdat < 1 || xmaxtemplate < 1)
    code = 1;
  else if (ymaxdat < 1 || ymaxtemplate < 1)
    code = 2;
  else if (int c = ma_region_code(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm))
    code = c;
  else if (nx < 1 || nx > xmaxtemplate)
    code = 5;
  else if (ny < 1 || ny > ymaxtemplate)
    code = 6;
  if (code == 0) return true;
  ma_fail(st_mod_ma + code, position, status);
  return false;
}

// Data element sampled by each template element along one axis, for the
// fine position `centre`: the first template element lies at centre - n/2,
// and each data element holds `factor` fine positions.
void sample_elements(int centre, int n, int factor, std::vector<int>& elements) {
  // For centre 8, n 5 and factor 3, t1 is 6, q is 1, and the walk starts in element 2 at place 3,
  // giving elements 2, 3, 3, 3, 4.
  const int t1 = centre - n / 2;
  const int q = (t1 - 1) / factor;
  int element = q + 1;
  int place = t1 - factor * q;
  for (int i = 0; i < n; ++i) {
    if (place > factor) {
      ++element;
      place = 1;
    }
    elements[i] = element;
    ++place;
  }
}

}  // namespace

void ma_centre(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const float* data, int xmaxtemplate, int ymaxtemplate, int nx, int ny,
               const float* templ, int xsearch_start, int ysearch_start, int xsearch_end,
               int ysearch_end, int& best_x, int& best_y, int& status) {
  if (!search_ok("Subroutine MA_CENTRE V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, xmaxtemplate, ymaxtemplate, nx, ny, status))
    return;
  const int hx = nx / 2, hy = ny / 2;
  double best = -ma_big;
  for (int yc = ysearch_start; yc <= ysearch_end; ++yc) {
    // The halves differ for even sizes: ny = 4 covers yc - 2 to yc + 1, ny = 5 covers yc - 2 to yc
    // + 2.
    const int y1 = std::max(ystrelm, yc - hy), y2 = std::min(yendelm, yc + (ny - 1) / 2);
    for (int xc = xsearch_start; xc <= xsearch_end; ++xc) {
      const int x1 = std::max(xstrelm, xc - hx), x2 = std::min(xendelm, xc + (nx - 1) / 2);
      // A centre without overlap runs no inner step and scores 0, which still beats a negative
      // sum.
      double sum = 0.0;
      for (int y = y1; y <= y2; ++y) {
        const float* d = data + ma_index(xmaxdat, 1, y);
        const float* t = templ + ma_index(xmaxtemplate, 1, y - yc + hy + 1);
        for (int x = x1; x <= x2; ++x)
          sum += static_cast<double>(d[x - 1]) * t[x - xc + hx];
      }
      if (sum > best) {
        best = sum;
        best_x = xc;
        best_y = yc;
      }
    }
  }
}

void ma_bestcentre(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, int xmaxtemplate, int ymaxtemplate, int nx, int ny, int ox,
                   int oy, const float* templ, int xdistance, int ydistance, int& x, int& y,
                   bool& found, float& best_sum, int& status) {
  static constexpr const char* position = "Subroutine MA_BESTCENTRE V0.3";
  if (!search_ok(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, xmaxtemplate,
                 ymaxtemplate, nx, ny, status))
    return;
  if (ox < 1) {
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  if (oy < 1) {
    ma_fail(ma_bad_yinteger, position, status);
    return;
  }
  // Sized only after the checks, since a negative nx or ny would convert to a huge length.
  std::vector<int> columns(static_cast<std::size_t>(nx)), rows(static_cast<std::size_t>(ny));
  auto correlation = [&](int cx, int cy) {
    sample_elements(cx, nx, ox, columns);
    sample_elements(cy, ny, oy, rows);
    float sum = 0.0f;
    for (int j = 0; j < ny; ++j) {
      const int row = rows[j];
      // Tested before the row pointer is formed, so no address outside the region's rows is
      // computed.
      if (row < ystrelm || row > yendelm) continue;
      const float* d = data + ma_index(xmaxdat, 1, row);
      const float* t = templ + ma_index(xmaxtemplate, 1, j + 1);
      for (int i = 0; i < nx; ++i) {
        const int column = columns[i];
        if (column >= xstrelm && column <= xendelm) sum += d[column - 1] * t[i];
      }
    }
    return sum;
  };

  found = true;
  // Kept across rounds: each move must strictly raise it, so equal sums cannot make the climb
  // circle.
  float best = -ma_big;
  best_sum = -ma_big;
  const int x0 = x, y0 = y;
  int lo = 0, hi = 2;
  for (;;) {
    int bdx = 1, bdy = 1;
    for (int dy = lo; dy <= hi; ++dy) {
      for (int dx = lo; dx <= hi; ++dx) {
        const float sum = correlation(x + dx - 1, y + dy - 1);
        if (sum > best) {
          best = sum;
          best_sum = sum;
          bdx = dx;
          bdy = dy;
        }
      }
    }
    // Offset 1 means no move. This also ends the climb when a lone diagonal candidate brings no
    // gain.
    if (bdx == 1 && bdy == 1) return;
    x += bdx - 1;
    y += bdy - 1;
    // Tested after the move, per axis: with xdistance 3 a third step in X is accepted and a fourth
    // ends the search.
    if (std::abs(x - x0) > xdistance || std::abs(y - y0) > ydistance) {
      found = false;
      return;
    }
    if (bdy == 1 && bdx == 2) {
      lo = hi = 2;
    } else if (bdy == 1 && bdx == 0) {
      lo = hi = 0;
    } else {
      lo = 0;
      hi = 2;
    }
  }
}
