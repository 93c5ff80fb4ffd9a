/*
 * Sets mask elements inside discs, polygons and arc bands, and grows an existing mask into its
 * neighbours. The shapes are independent of each other; the polygon fill reduces every row to
 * intervals on the X axis, which set_span turns into elements. Growth goes through
 * vso_cal_maskgrow, which picks a distance transform with 8-bit or 32-bit cells, or plain repeated
 * steps. Work given to for_row_blocks is cut so that a block writes to its own rows or column
 * strips and does not depend on its fellows.
 */
#include "display/mask_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "services/pi.h"
#include "services/row_blocks.h"

namespace {

constexpr float two_pi = vso_two_pi_nearest;

std::size_t at(int xmaxdat, int i, int j) {
  return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat) +
         static_cast<std::size_t>(i - 1);
}

// Sets mask elements 1..n of one row whose axis value lies in [a, b].
void set_span(const float* axis, int n, float a, float b, bool value, bool* row) {
  // Both ends are included: on the axis 0.5, 1.5, 2.5, 3.5 the interval [1.5, 3.0] sets elements 2
  // and 3. With a equal to b, just an element exactly at that value is set. The binary searches
  // need increasing axis values.
  const float* first = std::lower_bound(axis, axis + n, a);
  const float* last = std::upper_bound(first, axis + n, b);
  std::fill(row + (first - axis), row + (last - axis), value);
}

// City-block distance transform of the region, distances held to `cap`
// (cycles + 1 means "not reached"), then the mask set where d <= cycles.
template <typename T>
void grow_by_distance(int xmaxdat, int xnum, int ynum, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, int cycles, bool* mask) {
  const int w = xendelm - xstrelm + 1, h = yendelm - ystrelm + 1;
  const T cap = static_cast<T>(cycles + 1);
  std::vector<T> d(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // Neighbours outside the region may be read where defined data exists on that side; these flags
  // keep the reads within it.
  const bool left = xstrelm > 1, right = xendelm < xnum;
  const bool below = ystrelm > 1, above = yendelm < ynum;
  const int block = row_block_rows(static_cast<std::size_t>(w) * sizeof(T));

  // Seeds and the two passes along X, row by row.
  for_row_blocks(0, h - 1, block, [&](int r0, int r1) {
    for (int r = r0; r <= r1; ++r) {
      const int j = ystrelm + r;
      const bool* m = mask + at(xmaxdat, xstrelm, j);
      T* row = d.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
      for (int c = 0; c < w; ++c) row[c] = m[c] ? T{0} : cap;
      // Masked elements just outside the region reach its edge in one step.
      if (left && m[-1]) row[0] = std::min<T>(row[0], 1);
      if (right && m[w]) row[w - 1] = std::min<T>(row[w - 1], 1);
      // Masked elements in the rows bordering the region count one step as well, which matters to
      // its first and last rows alone. The passes below carry the distance further.
      if (r == 0 && below) {
        const bool* under = m - xmaxdat;
        for (int c = 0; c < w; ++c)
          if (under[c]) row[c] = std::min<T>(row[c], 1);
      }
      if (r == h - 1 && above) {
        const bool* over = m + xmaxdat;
        for (int c = 0; c < w; ++c)
          if (over[c]) row[c] = std::min<T>(row[c], 1);
      }
      // The forward sweep carries distances to the right and the next one to the left. With 2
      // cycles the cap is 3, and a row 0 3 3 3 becomes 0 1 2 3.
      for (int c = 1; c < w; ++c) row[c] = std::min<T>(row[c], static_cast<T>(row[c - 1] + 1));
      for (int c = w - 2; c >= 0; --c)
        row[c] = std::min<T>(row[c], static_cast<T>(row[c + 1] + 1));
    }
  });

  // The two passes along Y, in strips of columns so that each strip runs
  // along contiguous row pieces.
  constexpr int strip = 512;
  // These passes need the finished X distances of all rows, so they cannot be merged into the
  // first loop. Within a strip the rows must run in order, since one builds on the row before it.
  // A width of 1000 gives columns 0..511 and 512..999.
  for_row_blocks(0, (w - 1) / strip, 1, [&](int s0, int s1) {
    for (int s = s0; s <= s1; ++s) {
      const int c0 = s * strip, c1 = std::min(w, c0 + strip);
      for (int r = 1; r < h; ++r) {
        T* row = d.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
        const T* prev = row - w;
        for (int c = c0; c < c1; ++c) row[c] = std::min<T>(row[c], static_cast<T>(prev[c] + 1));
      }
      for (int r = h - 2; r >= 0; --r) {
        T* row = d.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
        const T* next = row + w;
        for (int c = c0; c < c1; ++c) row[c] = std::min<T>(row[c], static_cast<T>(next[c] + 1));
      }
    }
  });

  const T reach = static_cast<T>(cycles);
  // The mask is first written here, after its last read as a seed. A failed allocation above
  // therefore leaves it unchanged, and cells never reached hold cycles + 1 and stay un-masked.
  for_row_blocks(0, h - 1, block, [&](int r0, int r1) {
    for (int r = r0; r <= r1; ++r) {
      bool* m = mask + at(xmaxdat, xstrelm, ystrelm + r);
      const T* row = d.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
      for (int c = 0; c < w; ++c) m[c] = row[c] <= reach;
    }
  });
}

// The step-by-step growth, for regions that reach beyond the defined data,
// where a neighbour is read in one direction only.
void grow_by_steps(int xmaxdat, int xnum, int ynum, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, int cycles, bool* mask) {
  const int w = xendelm - xstrelm + 1, h = yendelm - ystrelm + 1;
  std::vector<unsigned char> work(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int step = 0; step < cycles; ++step) {
    for (int j = ystrelm; j <= yendelm; ++j) {
      const bool* m = mask + at(xmaxdat, 1, j);
      unsigned char* out = work.data() + static_cast<std::size_t>(j - ystrelm) * w;
      for (int i = xstrelm; i <= xendelm; ++i) {
        const bool* e = m + (i - 1);
        // The result goes to a separate buffer because writing in place would let one step spread
        // over several elements. With xnum 10, column 12 looks at column 11 but not at 13, a
        // one-sided rule that the symmetric distance passes would not reproduce.
        out[i - xstrelm] = *e || (i > 1 && e[-1]) || (i < xnum && e[1]) ||
                           (j > 1 && e[-xmaxdat]) || (j < ynum && e[xmaxdat]);
      }
    }
    for (int j = ystrelm; j <= yendelm; ++j) {
      bool* m = mask + at(xmaxdat, xstrelm, j);
      const unsigned char* in = work.data() + static_cast<std::size_t>(j - ystrelm) * w;
      for (int c = 0; c < w; ++c) m[c] = in[c] != 0;
    }
  }
}

}  // namespace

void vso_cal_maskdisc(int xmaxdat, int xnumdat, int ynumdat, int xc, int yc, float radius,
                      bool* mask) {
  // The rounded radius just sizes the box to search; the unrounded one decides. For 2.5 the box
  // reaches 3 elements out, yet offset (2, 1) at 2.24 is masked and (3, 0) is not.
  const int r = static_cast<int>(std::round(radius));
  const int i1 = std::max(1, xc - r), i2 = std::min(xnumdat, xc + r);
  const int j1 = std::max(1, yc - r), j2 = std::min(ynumdat, yc + r);
  for (int j = j1; j <= j2; ++j) {
    bool* row = mask + at(xmaxdat, 1, j);
    for (int i = i1; i <= i2; ++i) {
      const float dx = static_cast<float>(i - xc), dy = static_cast<float>(j - yc);
      if (std::sqrt(dx * dx + dy * dy) <= radius) row[i - 1] = true;
    }
  }
}

void vso_cal_maskpolygon(int xmaxdat, int xendelm, int yendelm, const float* x_axis,
                         const float* y_axis, int n, const float* x, const float* y, bool value,
                         bool* mask) {
  if (n < 1 || xendelm < 1 || yendelm < 1) return;
  const float ylow = *std::min_element(y, y + n), yhigh = *std::max_element(y, y + n);
  // Rows whose centre line meets the polygon's Y extent.
  const int j1 = static_cast<int>(std::lower_bound(y_axis, y_axis + yendelm, ylow) - y_axis) + 1;
  // No + 1 here: the index of the first row centre above yhigh equals the 1-based number of the
  // last row not above it. For centres 0.5, 1.5, 2.5 and yhigh 2.0 that is row 2.
  const int j2 = static_cast<int>(std::upper_bound(y_axis, y_axis + yendelm, yhigh) - y_axis);
  if (j1 > j2) return;
  for_row_blocks(j1, j2, 16, [&](int r0, int r1) {
    std::vector<float> crossings;
    crossings.reserve(static_cast<std::size_t>(n));
    for (int j = r0; j <= r1; ++j) {
      const float py = y_axis[j - 1];
      bool* row = mask + at(xmaxdat, 1, j);
      crossings.clear();
      for (int k = 0; k < n; ++k) {
        const int l = k + 1 == n ? 0 : k + 1;
        const float x0 = x[k], y0 = y[k], x1 = x[l], y1 = y[l];
        // Skipping edges that miss this row also keeps the interpolation below within the edge's
        // ends.
        if (py < std::min(y0, y1) || py > std::max(y0, y1)) continue;
        if (y0 == y1) {
          // An edge along the line is boundary over its length.
          set_span(x_axis, xendelm, std::min(x0, x1), std::max(x0, x1), value, row);
          continue;
        }
        // Linear interpolation along the edge: from (0, 0) to (4, 2), the line py = 1 is met at x
        // = 2. Level edges were dealt with above, so the divisor is not zero.
        const float cx = x0 + (py - y0) * (x1 - x0) / (y1 - y0);
        // Each edge counts for the lower end of its Y range only, so that a
        // vertex between two edges is crossed once, and a turning vertex
        // twice or not at all.
        if ((y0 <= py) != (y1 <= py)) crossings.push_back(cx);
        // The meeting point is boundary and is set even when the edge was not counted as a
        // crossing, as at the top vertex of a polygon.
        set_span(x_axis, xendelm, cx, cx, value, row);
      }
      // Once sorted, crossings pair up as entry and exit: 1, 3, 5, 8 fill [1, 3] and [5, 8] and
      // leave the gap between them alone.
      std::sort(crossings.begin(), crossings.end());
      for (std::size_t c = 0; c + 1 < crossings.size(); c += 2)
        set_span(x_axis, xendelm, crossings[c], crossings[c + 1], value, row);
    }
  });
}

void vso_cal_maskband(int xmaxdat, int i1, int j1, int i2, int j2, float xc, float yc, float r,
                      float w, float a1, float a3, bool wraps, bool* mask) {
  // Comparing squared distances spares a square root per element: r = 10 and w = 2 give the limits
  // 81 and 121.
  const float inner = (r - w / 2.0f) * (r - w / 2.0f), outer = (r + w / 2.0f) * (r + w / 2.0f);
  for (int j = j1; j <= j2; ++j) {
    const float dy = static_cast<float>(j) - 0.5f - yc;
    bool* row = mask + at(xmaxdat, 1, j);
    for (int i = i1; i <= i2; ++i) {
      const float dx = static_cast<float>(i) - 0.5f - xc;
      const float d2 = dx * dx + dy * dy;
      if (d2 < inner || d2 > outer) continue;
      float theta = std::atan2(dy, dx);
      // atan2 returns angles from -pi to pi; negative ones are moved up by a full turn to match
      // the range of a1 and a3.
      if (theta < 0.0f) theta += two_pi;
      // For a band across angle zero, such as a1 = -0.2 and a3 = 0.3, an element at 6.2 fails the
      // first test but passes the second as about -0.08.
      if ((a1 <= theta && theta <= a3) || (wraps && a1 <= theta - two_pi && theta - two_pi <= a3))
        row[i - 1] = true;
    }
  }
}

void vso_cal_maskgrow(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, int cycles, bool* mask) {
  if (cycles < 1 || xendelm < xstrelm || yendelm < ystrelm) return;
  const int xnum = std::min(xnumdat, xmaxdat), ynum = std::min(ynumdat, ymaxdat);
  if (xendelm > xnum || yendelm > ynum) {
    grow_by_steps(xmaxdat, xnum, ynum, xstrelm, ystrelm, xendelm, yendelm, cycles, mask);
    return;
  }
  // No distance in the region exceeds its width plus its height.
  const long long span = static_cast<long long>(xendelm - xstrelm + 1) + (yendelm - ystrelm + 1);
  // More cycles than this change nothing and would just raise the cap: 1000 cycles on a region of
  // 100 by 50 become 150.
  const int steps = static_cast<int>(std::min<long long>(cycles, span));
  // The largest number formed is the cap plus one, or steps + 2, so up to 253 steps fit in a byte.
  // Beyond that the sums would wrap round, and 32-bit cells are used at four times the memory.
  if (steps + 2 <= std::numeric_limits<std::uint8_t>::max())
    grow_by_distance<std::uint8_t>(xmaxdat, xnum, ynum, xstrelm, ystrelm, xendelm, yendelm, steps,
                                   mask);
  else
    grow_by_distance<std::uint32_t>(xmaxdat, xnum, ynum, xstrelm, ystrelm, xendelm, yendelm,
                                    steps, mask);
}
