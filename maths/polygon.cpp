#include "maths/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "maths/maths_kept.h"
#include "maths/region_check.h"

namespace {

using Ga05Last = VsoMathsKept::Ga05Last;

constexpr int pair_limit = 32767;  // the largest value a 16-bit pair element holds

// The polygon with its vertices counted from 1 and the closing vertex n
// equal to vertex 1, and positions by the parameter t along the boundary.
struct Boundary {
  int n;
  const float* x;
  const float* y;
  int count() const { return n - 1; }  // distinct vertices
  // Vertex number of an unwrapped index (1.., continuing past n - 1).
  int vertex(long k) const { return static_cast<int>((k - 1) % count()) + 1; }
  float xv(long k) const { return x[vertex(k) - 1]; }
  float yv(long k) const { return y[vertex(k) - 1]; }
  // Point at parameter u: on the edge from vertex floor(u) to the next one.
  void at(double u, float& px, float& py) const {
    const long e = static_cast<long>(std::floor(u));
    const float f = static_cast<float>(u - static_cast<double>(e));
    if (f == 0.0f) {
      px = xv(e);
      py = yv(e);
      return;
    }
    px = xv(e) + f * (xv(e + 1) - xv(e));
    py = yv(e) + f * (yv(e + 1) - yv(e));
  }
};

// Writes the two lines of a set-up fault and keeps its code in the first
// integer (when the array has room for it).
int report(int code, std::int16_t* lw, int lnd) {
  static constexpr const char* reasons[] = {"iw IS TOO SMALL", "lnd IS TOO SMALL",
                                            "THE DATA IS NOT PERIODIC"};
  ma_write_stdout(std::string(32, ' ') + reasons[code - 1]);
  ma_write_stdout(" + ERROR RETURN FROM GA05 BECAUSE");
  if (lnd >= 1) lw[0] = static_cast<std::int16_t>(code);
  return code;
}

// One split point of the boundary: its parameter and the level it lies on.
struct Split {
  double t;
  int level;  // 1-based index into the levels
};

// Signed horizontal distance of px from piece k, located on the piece's
// edge that spans py when px lies within the piece's X extent.
float piece_distance(const Boundary& poly, const float* t, const float* xmax, const float* xmin,
                     int pieces, int k, float px, float py) {
  if (px > xmax[k - 1]) return px - xmax[k - 1];
  if (px < xmin[k - 1]) return px - xmin[k - 1];
  const double ta = t[(k == 1 ? pieces : k - 1) - 1];
  double tb = t[k - 1];
  if (tb <= ta) tb += poly.count();
  // The points of the piece in order: its start, the vertices inside, its end.
  const long first = static_cast<long>(std::floor(ta)) + 1;
  const long last = static_cast<long>(std::ceil(tb)) - 1;
  const long inner = std::max(0L, last - first + 1);
  auto point = [&](long i, float& qx, float& qy) {
    if (i == 0) {
      poly.at(ta, qx, qy);
    } else if (i == inner + 1) {
      poly.at(tb, qx, qy);
    } else {
      qx = poly.xv(first + i - 1);
      qy = poly.yv(first + i - 1);
    }
  };
  float x0, y0, x1, y1;
  point(0, x0, y0);
  point(inner + 1, x1, y1);
  if (y0 == y1) return 0.0f;  // a horizontal piece, and px within it
  const bool rising = y1 > y0;
  // Bisection for the segment [lo, lo + 1] whose Y range holds py.
  long lo = 0, hi = inner + 1;
  while (hi - lo > 1) {
    const long mid = (lo + hi) / 2;
    float xm, ym;
    point(mid, xm, ym);
    if (rising ? ym <= py : ym >= py)
      lo = mid;
    else
      hi = mid;
  }
  point(lo, x0, y0);
  point(hi, x1, y1);
  const float boundary = y1 == y0 ? x0 : x0 + (py - y0) * (x1 - x0) / (y1 - y0);
  return px - boundary;
}

void test_point(float px, float py, float& result, int n, const float* w, int iw,
                const std::int16_t* lw, int lnd, const float* x, const float* y) {
  result = ma_ga05_none;
  if (lw == nullptr || lw[0] > 0 || n < 2) return;
  const int m = -lw[0], pieces = lw[1];
  const int q = iw / 4;
  const float* levels = w;
  const float* t = w + q;
  const float* xmax = w + 2 * q;
  const float* xmin = w + 3 * q;
  const Boundary poly{n, x, y};

  const int j = static_cast<int>(std::lower_bound(levels, levels + m, py) - levels) + 1;
  if (j > m || (j == 1 && py < levels[0])) return;
  const bool on_level = py == levels[j - 1];

  bool any = false;
  float least = 0.0f;
  int crossings = 0;
  auto visit = [&](float d, bool counts) {
    if (counts && d > 0.0f) ++crossings;
    if (!any || std::fabs(d) < least) least = std::fabs(d);
    any = true;
  };
  // Band b's pieces: those below the line count its crossings; when the line
  // runs along a level, those above it give distances only (their touching
  // ends are no crossings).
  auto visit_band = [&](int band, bool counts) {
    if (band < 1 || band > m - 1) return;
    for (int p = band + 1; p != 0 && p <= lnd;) {
      const int piece = std::abs(static_cast<int>(lw[2 * (p - 1)]));
      if (piece == 0) break;
      visit(piece_distance(poly, t, xmax, xmin, pieces, piece, px, py), counts);
      p = lw[2 * (p - 1) + 1];
    }
  };
  visit_band(j - 1, true);
  if (on_level) {
    visit_band(j, false);
    // Horizontal pieces are in no list: each is one edge between two
    // vertices on the level.
    for (int k = 1; k <= pieces; ++k) {
      const double ta = t[(k == 1 ? pieces : k - 1) - 1], tb = t[k - 1];
      if (ta != std::floor(ta) || tb != std::floor(tb)) continue;
      if (poly.yv(static_cast<long>(ta)) != py || poly.yv(static_cast<long>(tb)) != py) continue;
      visit(piece_distance(poly, t, xmax, xmin, pieces, k, px, py), false);
    }
  }
  if (!any) return;
  if (least == 0.0f)
    result = 0.0f;
  else
    result = crossings % 2 == 1 ? least : -least;
}

}  // namespace

int ma_ga05a(int n, int mode, float* w, int iw, std::int16_t* lw, int lnd, const float* x,
             const float* y, const float* curve_a, const float* curve_b, const float* curve_c) {
  vso_maths_kept().ga05_last = {n, mode, iw, lnd, w, lw, x, y, curve_a, curve_b, curve_c};
  if (n < 1 || x[0] != x[n - 1] || y[0] != y[n - 1]) return report(ma_ga05_open, lw, lnd);
  const int q = iw / 4;
  const Boundary poly{n, x, y};
  const int nv = poly.count();
  lnd = std::min(lnd, pair_limit);

  // Turning vertices: the change of Y into them and out of them do not
  // have the same strict sign.
  std::vector<char> turning(static_cast<std::size_t>(nv) + 1, 0);
  int nt = 0, last_turning = 0;
  for (int k = 1; k <= nv; ++k) {
    const float before = poly.yv(k) - poly.yv(k == 1 ? nv : k - 1);
    const float after = poly.yv(k + 1) - poly.yv(k);
    if (!((before > 0.0f && after > 0.0f) || (before < 0.0f && after < 0.0f))) {
      turning[k] = 1;
      ++nt;
      last_turning = k;
    }
  }
  if (nt > q) return report(ma_ga05_short_real, lw, lnd);
  for (int p = 1; p <= std::min(nt, lnd); ++p) lw[2 * (p - 1) + 1] = -1;

  // Levels: the distinct Y values of the turning vertices, ascending.
  float* levels = w;
  int m = 0;
  for (int k = 1; k <= nv; ++k)
    if (turning[k]) levels[m++] = poly.yv(k);
  kb01a(levels, m);
  m = static_cast<int>(std::unique(levels, levels + m) - levels);
  auto level_of = [&](float value) {
    const float* p = std::lower_bound(levels, levels + m, value);
    return (p != levels + m && *p == value) ? static_cast<int>(p - levels) + 1 : 0;
  };

  // Split points, once around from just after the last turning vertex.
  std::vector<Split> splits;
  for (int s = 0, a = last_turning; s < nv && nt > 0; ++s) {
    const int b = a % nv + 1;
    const float ya = poly.yv(a), yb = poly.yv(a + 1);
    if (ya != yb) {
      // Levels strictly between the edge's ends, in the order of travel.
      const int lo = static_cast<int>(std::upper_bound(levels, levels + m, std::min(ya, yb)) - levels);
      const int hi = static_cast<int>(std::lower_bound(levels, levels + m, std::max(ya, yb)) - levels);
      for (int i = 0; i < hi - lo; ++i) {
        const int l = ya < yb ? lo + i : hi - 1 - i;
        splits.push_back({a + static_cast<double>(levels[l] - ya) / (yb - ya), l + 1});
      }
    }
    if (const int l = level_of(yb); turning[b] || l != 0) splits.push_back({double(b), l});
    a = b;
  }
  const int ns = static_cast<int>(splits.size());
  if (ns > q) return report(ma_ga05_short_real, lw, lnd);
  if (ns > pair_limit) return report(ma_ga05_short_int, lw, lnd);
  float* t = w + q;
  float* xmax = w + 2 * q;
  float* xmin = w + 3 * q;
  for (int i = 0; i < ns; ++i) t[i] = static_cast<float>(splits[i].t);

  // Extent of each piece: its two ends and the vertices inside it.
  for (int k = 1; k <= ns; ++k) {
    const Split& from = splits[(k == 1 ? ns : k - 1) - 1];
    const Split& to = splits[k - 1];
    double ta = from.t, tb = to.t;
    if (tb <= ta) tb += nv;
    float xa, ya, xb, yb;
    poly.at(ta, xa, ya);
    poly.at(tb, xb, yb);
    float hi = std::max(xa, xb), lo = std::min(xa, xb);
    for (long v = static_cast<long>(std::floor(ta)) + 1; v < tb; ++v) {
      hi = std::max(hi, poly.xv(v));
      lo = std::min(lo, poly.xv(v));
    }
    xmax[k - 1] = hi;
    xmin[k - 1] = lo;
  }

  // Band lists: heads in pairs 2..m, further entries from pair m + 1 on.
  if (m > lnd) return report(ma_ga05_short_int, lw, lnd);
  for (int p = 2; p <= m; ++p) lw[2 * (p - 1)] = lw[2 * (p - 1) + 1] = 0;
  std::vector<int> tail(static_cast<std::size_t>(m) + 1, 0);
  int next_free = m + 1;
  for (int k = 1; k <= ns; ++k) {
    const int la = splits[(k == 1 ? ns : k - 1) - 1].level, lb = splits[k - 1].level;
    if (la == lb) continue;  // horizontal
    const int band = std::min(la, lb);
    int p = band + 1;
    if (tail[band] != 0) {
      if (next_free > lnd) return report(ma_ga05_short_int, lw, lnd);
      p = next_free++;
      lw[2 * (tail[band] - 1) + 1] = static_cast<std::int16_t>(p);
    }
    lw[2 * (p - 1)] = static_cast<std::int16_t>(lb > la ? k : -k);
    lw[2 * (p - 1) + 1] = 0;
    tail[band] = p;
  }
  lw[0] = static_cast<std::int16_t>(-m);
  lw[1] = static_cast<std::int16_t>(ns);
  return 0;
}

void ma_ga05b(float px, float py, float& result, int n, int mode, const float* w, int iw,
              const std::int16_t* lw, int lnd, const float* x, const float* y,
              const float* curve_a, const float* curve_b, const float* curve_c) {
  vso_maths_kept().ga05_last = {n, mode, iw, lnd, w, lw, x, y, curve_a, curve_b, curve_c};
  test_point(px, py, result, n, w, iw, lw, lnd, x, y);
}

void ma_ga05c(float px, float py, float& result) {
  const Ga05Last& g = vso_maths_kept().ga05_last;
  if (g.w == nullptr) {
    result = ma_ga05_none;
    return;
  }
  test_point(px, py, result, g.n, g.w, g.iw, g.lw, g.lnd, g.x, g.y);
}

void kb01a(float* a, int n) {
  for (int i = 1; i <= n - 1; ++i)
    for (int j = 0; j < n - i; ++j)
      if (a[j] > a[j + 1]) std::swap(a[j], a[j + 1]);
}

void nb01a(int& flag, float a, float b, ma_real_function f, float& x, float tolerance,
           int max_evaluations) {
  const float fa = f(a), fb = f(b);
  int evaluations = 2;
  if (fa * fb >= 0.0f) {
    flag = 1;
    return;
  }
  float base = a, h = b - a;
  if (fa >= 0.0f) {
    base = b;
    h = a - b;
  }
  x = base;
  while (evaluations < max_evaluations) {
    h *= 0.5f;
    const float trial = base + h;
    const float ft = f(trial);
    ++evaluations;
    if (ft <= 0.0f) {
      base = trial;
      x = trial;
    }
    if (ft == 0.0f || std::fabs(h) < tolerance) {
      flag = 2;
      return;
    }
  }
  flag = 3;
}
