// Pixels of one parallelogram shape re-binned a pair of triangles at a time
// (ma_trirebin_row_pairs), in vectors of eight.
//
// Each pixel's two triangles are placed as the other kernels place them
// (the same spans, the same slack at the borders) and measured in their own
// frames; the measures are then taken onto the lines of the pixel's own
// 3 x 3 block, summed over the two triangles, and turned into the block's
// nine pieces. With the shape fixed, the area of a triangle on the low
// side of a line is a closed form of the line's distance from the pixel's
// first corner, and the edges' directions and reciprocals are worked out
// once; the quadrant areas follow Green's theorem as in
// triangle_rebin_lanes.h. Where no triangle of a vector of pixels keeps a
// sliver past a border (the slack), the pieces are measured on the whole
// parallelogram instead: four edges rather than six, and the lines of the
// block rather than each triangle's own.
//
// Vectors of eight reals are passed between the helpers below; GCC warns
// that such arguments are passed differently by the baseline and the AVX2
// builds. Every such helper is inlined, so that no call crosses the two.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "maths/triangle_rebin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "maths/row_kernels.h"
#include "maths/triangle_rebin_lanes.h"

namespace {

using namespace ma_tri_lanes;

// Shapes whose image spans less than this in X and in Y keep each pixel
// within 3 x 3 output pixels, whatever its place.
constexpr float most_extent = 1.99f;

// The constants of the min and max below, held where the compiler cannot
// see their values: with a constant operand it writes a compare and a
// select in place of one min or max instruction.
struct Limits {
  lanes zero, one, lim, nlim;
};

[[gnu::always_inline]] inline Limits opaque_limits() {
  Limits l{lanes{} + 0.0f, lanes{} + 1.0f, lanes{} + far_limit, lanes{} - far_limit};
  __asm__("" : "+m"(l));
  return l;
}

// The area of a triangle on the low side of a line at distance t from the
// pixel's first corner, across an axis on which its vertices lie at p <= q
// <= r: a (t - p)^2 / ((q - p)(r - p)) up to q, a - a (r - t)^2 / ((r - p)(r
// - q)) from there to r (the part cut off around the lone vertex is similar
// to the whole triangle).
struct Cumulative {
  float p, q, r, k1, k2;
};

Cumulative cumulative(float a, float b, float c, float area) {
  float v[3] = {a, b, c};
  std::sort(v, v + 3);
  return {v[0], v[1], v[2], area / ((v[1] - v[0]) * (v[2] - v[0])),
          area / ((v[2] - v[0]) * (v[2] - v[1]))};
}

[[gnu::always_inline]] inline lanes low_side(const Cumulative& c, lanes t, float area) {
  const lanes a = t - c.p, b = c.r - t;
  const lanes low = c.k1 * a * a, high = area - c.k2 * b * b;
  const lanes zero = lanes{} + 0.0f, whole = lanes{} + area;
  return t <= c.p ? zero : (t <= c.q ? low : (t < c.r ? high : whole));
}

// One triangle of the pair: vertices at offsets 0, (ax, ay), (bx, by) from
// the pixel's first corner, edge k from vertex k to vertex k + 1.
struct PairTriangle {
  float ox[3], oy[3];
  float xlo, xhi, ylo, yhi;  // extremes of the offsets
  Cumulative left, below;
  float dx[3], dy[3], rdx[3], rdy[3], half_dx[3];
  bool rising_x[3], rising_y[3];
  float sign;  // of the turn of its vertices
};

PairTriangle pair_triangle(float ax, float ay, float bx, float by, float area) {
  PairTriangle t{};
  const float ox[3] = {0.0f, ax, bx}, oy[3] = {0.0f, ay, by};
  for (int k = 0; k < 3; ++k) {
    t.ox[k] = ox[k];
    t.oy[k] = oy[k];
    const int n = k == 2 ? 0 : k + 1;
    t.dx[k] = ox[n] - ox[k];
    t.dy[k] = oy[n] - oy[k];
    t.rdx[k] = 1.0f / t.dx[k];
    t.rdy[k] = 1.0f / t.dy[k];
    t.half_dx[k] = 0.5f * t.dx[k];
    t.rising_x[k] = t.dx[k] > 0.0f;
    t.rising_y[k] = t.dy[k] > 0.0f;
  }
  t.xlo = std::min({ox[0], ox[1], ox[2]});
  t.xhi = std::max({ox[0], ox[1], ox[2]});
  t.ylo = std::min({oy[0], oy[1], oy[2]});
  t.yhi = std::max({oy[0], oy[1], oy[2]});
  t.left = cumulative(ox[0], ox[1], ox[2], area);
  t.below = cumulative(oy[0], oy[1], oy[2], area);
  t.sign = t.dx[0] * t.dy[1] - t.dy[0] * t.dx[1] < 0.0f ? -1.0f : 1.0f;
  return t;
}

// The pair of a pixel: (0, a, a + b) and (0, a + b, b), as the affine
// kernel cuts it.
struct PairShape {
  PairTriangle tri[2];
  float area;
};

PairShape pair_shape(float xx, float xy, float yx, float yy, float area) {
  return {{pair_triangle(xx, xy, xx + yx, xy + yy, area),
           pair_triangle(xx + yx, xy + yy, yx, yy, area)},
          area};
}

// The area of the pixel's whole image (a parallelogram) on the low side of
// a line at distance t from its first corner, across an axis on which its
// corners lie at v0 <= v1 <= v2 <= v3 (v1 - v0 = v3 - v2 by its symmetry):
// it rises as a square up to v1, linearly to v2 and as a square again to v3.
struct Span4 {
  float v0, v1, v2, v3, k, slope, base;
};

Span4 span4(const float (&v)[4], float total) {
  float s[4] = {v[0], v[1], v[2], v[3]};
  std::sort(s, s + 4);
  const float slope = total / (s[2] - s[0]), rise = s[1] - s[0];
  return {s[0], s[1], s[2], s[3], slope / (2.0f * rise), slope, 0.5f * slope * rise - slope * s[1]};
}

// The squares' arguments are clamped at 0, which gives 0 below v0 and the
// total from v3 without a test of their own.
[[gnu::always_inline]] inline lanes low_side4(const Span4& c, lanes t, float total,
                                              const Limits& limits) {
  const lanes a = vmax(t - c.v0, limits.zero), b = vmax(c.v3 - t, limits.zero);
  const lanes rise = c.k * a * a, middle = c.base + c.slope * t, fall = total - c.k * b * b;
  return t <= c.v1 ? rise : (t <= c.v2 ? middle : fall);
}

// The whole image: corners at offsets 0, a, a + b and b from the pixel's
// first corner, edge k from corner k to corner k + 1, the pair's total area.
struct Parallelogram {
  float ox[4], oy[4], dx[4], dy[4], rdx[4], rdy[4], half_dx[4];
  bool rising_x[4], rising_y[4];
  float sign, total;
  Span4 across_x, across_y;
};

Parallelogram parallelogram(float xx, float xy, float yx, float yy, float area) {
  Parallelogram g{};
  const float ox[4] = {0.0f, xx, xx + yx, yx}, oy[4] = {0.0f, xy, xy + yy, yy};
  for (int k = 0; k < 4; ++k) {
    const int n = k == 3 ? 0 : k + 1;
    g.ox[k] = ox[k];
    g.oy[k] = oy[k];
    g.dx[k] = ox[n] - ox[k];
    g.dy[k] = oy[n] - oy[k];
    g.rdx[k] = 1.0f / g.dx[k];
    g.rdy[k] = 1.0f / g.dy[k];
    g.half_dx[k] = 0.5f * g.dx[k];
    g.rising_x[k] = g.dx[k] > 0.0f;
    g.rising_y[k] = g.dy[k] > 0.0f;
  }
  g.sign = xx * yy - xy * yx < 0.0f ? -1.0f : 1.0f;
  g.total = area + area;
  g.across_x = span4(ox, g.total);
  g.across_y = span4(oy, g.total);
  return g;
}

// The whole-numbered part below v, lane by lane. The file is built without
// floating-point traps, which lets the compiler make this one instruction
// where the processor has one. The same as floor_near on the clamped
// bounds it is given (up to the sign of a zero, which no comparison sees).
[[gnu::always_inline]] inline lanes floor_lanes(lanes v) {
  float a[width];
  std::memcpy(a, &v, sizeof a);
  for (float& x : a) x = std::floor(x);
  return load(a);
}

// Where a triangle of each lane lies: its first and last columns and rows
// (whole-numbered reals), as `place` of triangle_rebin_lanes.h finds them.
struct Span {
  lanes fx, lx, fy, ly;
};

[[gnu::always_inline]] inline Span span_of(const PairTriangle& t, lanes x0, lanes y0,
                                           const Limits& limits) {
  const lanes lim = limits.lim, nlim = limits.nlim;
  const lanes xmin = vmax(x0 + t.xlo, nlim), xmax = vmin(x0 + t.xhi, lim);
  const lanes ymin = vmax(y0 + t.ylo, nlim), ymax = vmin(y0 + t.yhi, lim);
  Span s;
  s.fx = floor_lanes(xmin) + 1.0f;
  s.lx = vmax(floor_lanes(xmax - border_slack) + 1.0f, s.fx);
  s.fy = floor_lanes(ymin) + 1.0f;
  s.ly = vmax(floor_lanes(ymax - border_slack) + 1.0f, s.fy);
  return s;
}

// The parameters lo..hi (within 0..1) of an edge with A < c, where A runs
// from a0 at the rate 1 / ra, rising or falling.
[[gnu::always_inline]] inline void low_part(lanes a0, float ra, bool rising, lanes c, lanes& lo,
                                            lanes& hi, const Limits& limits) {
  const lanes t = (c - a0) * ra;
  const lanes zero = limits.zero, one = limits.one;
  lo = rising ? zero : vmax(t, zero);
  hi = rising ? vmin(t, one) : one;
}

// The integral of (X - c) dY along the edge over its parameters lo..hi,
// `rel` being X - c at its start.
[[gnu::always_inline]] inline lanes along(lanes lo, lanes hi, lanes rel, float half_dx,
                                          float dy, const Limits& limits) {
  const lanes len = vmax(hi - lo, limits.zero);
  return dy * len * (rel + half_dx * (lo + hi));
}

// A triangle's areas in X < c0 + k and Y < d0 + l, k, l = 0, 1, c0 and d0
// being its own first lines (in the block's frame, where the pixel's first
// corner is at u, w); only the lines of L.
struct Quadrants {
  lanes q[2][2];  // [k][l]
};

template <Lines L>
[[gnu::always_inline]] inline Quadrants quadrants(const PairTriangle& t, lanes u, lanes w,
                                                  lanes c0, lanes d0, const Limits& limits) {
  Quadrants r{};
  const lanes c1 = c0 + 1.0f, d1 = d0 + 1.0f;
  for (int e = 0; e < 3; ++e) {
    const lanes ex = u + t.ox[e], ey = w + t.oy[e];
    lanes lx0, hx0, lx1{}, hx1{}, ly0, hy0, ly1{}, hy1{};
    low_part(ex, t.rdx[e], t.rising_x[e], c0, lx0, hx0, limits);
    low_part(ey, t.rdy[e], t.rising_y[e], d0, ly0, hy0, limits);
    if constexpr (L.x1) low_part(ex, t.rdx[e], t.rising_x[e], c1, lx1, hx1, limits);
    if constexpr (L.y1) low_part(ey, t.rdy[e], t.rising_y[e], d1, ly1, hy1, limits);
    const lanes rel0 = ex - c0;
    r.q[0][0] += along(vmax(lx0, ly0), vmin(hx0, hy0), rel0, t.half_dx[e], t.dy[e], limits);
    if constexpr (L.y1)
      r.q[0][1] += along(vmax(lx0, ly1), vmin(hx0, hy1), rel0, t.half_dx[e], t.dy[e], limits);
    if constexpr (L.x1) {
      const lanes rel1 = ex - c1;
      r.q[1][0] += along(vmax(lx1, ly0), vmin(hx1, hy0), rel1, t.half_dx[e], t.dy[e], limits);
      if constexpr (L.y1)
        r.q[1][1] += along(vmax(lx1, ly1), vmin(hx1, hy1), rel1, t.half_dx[e], t.dy[e], limits);
    }
  }
  for (auto& row : r.q)
    for (lanes& v : row) v *= t.sign;
  return r;
}

// The nine pieces of a block from the areas below its lines X = m (sx[m]),
// Y = n (sy[n]) and both (sq[m][n]), m, n = 0, 1, and the total.
[[gnu::always_inline]] inline void block_pieces(const lanes (&sx)[2], const lanes (&sy)[2],
                                                const lanes (&sq)[2][2], lanes total,
                                                lanes (&piece)[3][3]) {
  piece[0][0] = sq[0][0];
  piece[0][1] = sq[1][0] - sq[0][0];
  piece[0][2] = sy[0] - sq[1][0];
  piece[1][0] = sq[0][1] - sq[0][0];
  piece[1][1] = sq[1][1] - sq[0][1] - sq[1][0] + sq[0][0];
  piece[1][2] = sy[1] - sq[1][1] - sy[0] + sq[1][0];
  piece[2][0] = sx[0] - sq[0][1];
  piece[2][1] = sx[1] - sq[1][1] - sx[0] + sq[0][1];
  piece[2][2] = total - sx[1] - sy[1] + sq[1][1];
}

// The nine pieces of the pair over the block from (fx, fy), summed over
// its two triangles; s[k] the spans of triangle k.
template <Lines L>
[[gnu::always_inline]] inline void pair_pieces(const PairShape& shape, const Span (&s)[2],
                                               lanes fx, lanes fy, lanes u, lanes w,
                                               const Limits& limits, lanes (&piece)[3][3]) {
  const float area = shape.area;
  const lanes zero = lanes{} + 0.0f, whole = lanes{} + area;
  // The sums over the two triangles of the areas in X < fx + m (sx), in
  // Y < fy + n (sy) and in both (sq), m, n = 0, 1: the lines between the
  // block's columns and rows.
  lanes sx[2] = {}, sy[2] = {}, sq[2][2] = {};
  for (int k = 0; k < 2; ++k) {
    const PairTriangle& t = shape.tri[k];
    const lanes dfx = s[k].fx - fx, dlx = s[k].lx - fx, dfy = s[k].fy - fy, dly = s[k].ly - fy;
    // Measured on the triangle's own lines, the first of them dfx, dfy
    // from the block's.
    lanes wx[2] = {}, wy[2] = {};
    if constexpr (L.x0) wx[0] = low_side(t.left, dfx - u, area);
    if constexpr (L.x1) wx[1] = low_side(t.left, dfx + 1.0f - u, area);
    if constexpr (L.y0) wy[0] = low_side(t.below, dfy - w, area);
    if constexpr (L.y1) wy[1] = low_side(t.below, dfy + 1.0f - w, area);
    Quadrants q{};
    if constexpr (L.x0 && L.y0) q = quadrants<L>(t, u, w, dfx, dfy, limits);
    // A line before the triangle's first column has none of it below; a
    // line at or after its last column, all of it (so the slack's sliver
    // stays in the column before).
    // Only the lines of L are measured, so only those can be the one a
    // block line meets.
    const auto own = [](bool second, auto mask, lanes first, lanes other) {
      return second ? (mask ? first : other) : first;
    };
    lanes fxm[2], fym[2];
    for (int m = 0; m < 2; ++m) {
      const float line = static_cast<float>(m);
      fxm[m] = line < dfx ? zero : (line >= dlx ? whole : own(L.x1, line == dfx, wx[0], wx[1]));
      fym[m] = line < dfy ? zero : (line >= dly ? whole : own(L.y1, line == dfy, wy[0], wy[1]));
      sx[m] += fxm[m];
      sy[m] += fym[m];
    }
    for (int m = 0; m < 2; ++m)
      for (int n = 0; n < 2; ++n) {
        const float mx = static_cast<float>(m), ny = static_cast<float>(n);
        const lanes measured = own(L.x1, mx == dfx, own(L.y1, ny == dfy, q.q[0][0], q.q[0][1]),
                                   own(L.y1, ny == dfy, q.q[1][0], q.q[1][1]));
        sq[m][n] += ((mx < dfx) | (ny < dfy))
                        ? zero
                        : (mx >= dlx ? fym[n] : (ny >= dly ? fxm[m] : measured));
      }
  }
  const lanes total = whole + area;
  block_pieces(sx, sy, sq, total, piece);
}

// The areas in X < m, Y < n (m, n = 0, 1) added by edge e of the whole
// image, the integral of (X - m) dY over its part in that quadrant. RX and
// RY say whether X and Y rise along the edge (1) or fall (0), so that the
// parameter range on the low side of a line has one end fixed; -1 takes
// them from the shape. The same reals as the general form either way.
template <int RX, int RY>
[[gnu::always_inline]] inline void edge_quadrants(const Parallelogram& g, int e, lanes u, lanes w,
                                                  const Limits& limits, lanes (&sq)[2][2]) {
  const lanes ex = u + g.ox[e], ey = w + g.oy[e];
  if constexpr (RX < 0 || RY < 0) {
    lanes lx[2], hx[2], ly[2], hy[2];
    for (int m = 0; m < 2; ++m) {
      low_part(ex, g.rdx[e], g.rising_x[e], lanes{} + static_cast<float>(m), lx[m], hx[m], limits);
      low_part(ey, g.rdy[e], g.rising_y[e], lanes{} + static_cast<float>(m), ly[m], hy[m], limits);
    }
    for (int m = 0; m < 2; ++m) {
      const lanes rel = ex - static_cast<float>(m);
      for (int n = 0; n < 2; ++n)
        sq[m][n] +=
            along(vmax(lx[m], ly[n]), vmin(hx[m], hy[n]), rel, g.half_dx[e], g.dy[e], limits);
    }
  } else {
    // The moving end of each range: its top where the edge rises, its
    // bottom where it falls.
    const lanes zero = limits.zero, one = limits.one;
    lanes bx[2], by[2];
    for (int m = 0; m < 2; ++m) {
      const lanes tx = (static_cast<float>(m) - ex) * g.rdx[e];
      const lanes ty = (static_cast<float>(m) - ey) * g.rdy[e];
      bx[m] = RX ? vmin(tx, one) : vmax(tx, zero);
      by[m] = RY ? vmin(ty, one) : vmax(ty, zero);
    }
    for (int m = 0; m < 2; ++m) {
      const lanes rel = ex - static_cast<float>(m);
      for (int n = 0; n < 2; ++n) {
        lanes lo, hi;
        if constexpr (RX && RY) {
          lo = zero;
          hi = vmin(bx[m], by[n]);
        } else if constexpr (RX) {
          lo = by[n];
          hi = bx[m];
        } else if constexpr (RY) {
          lo = bx[m];
          hi = by[n];
        } else {
          lo = vmax(bx[m], by[n]);
          hi = one;
        }
        sq[m][n] += along(lo, hi, rel, g.half_dx[e], g.dy[e], limits);
      }
    }
  }
}

// Which way the edges of a shape run, as the Turns of whole_pieces: bits 0
// and 1 for X and Y rising along the first edge, 2 and 3 along the second;
// the third and fourth run back along them. -1 where rounding left an edge
// that does not.
int edge_turns(const Parallelogram& g) {
  for (int e = 0; e < 2; ++e)
    if (g.rising_x[e + 2] == g.rising_x[e] || g.rising_y[e + 2] == g.rising_y[e]) return -1;
  return (g.rising_x[0] ? 1 : 0) | (g.rising_y[0] ? 2 : 0) | (g.rising_x[1] ? 4 : 0) |
         (g.rising_y[1] ? 8 : 0);
}

// The nine pieces of the whole image over the block from the whole-numbered
// (fx, fy), the pixel's first corner at (u, w) in the block's frame: the
// areas in X < m, Y < n (m, n = 0, 1) by Green's theorem over the four
// edges, and on the low side of each of those lines by the closed form;
// the block's first pixel ends at X = 0 and Y = 0 there.
template <int Turns>
[[gnu::always_inline]] inline void whole_pieces(const Parallelogram& g, lanes u, lanes w,
                                                const Limits& limits, lanes (&piece)[3][3]) {
  constexpr auto turn = [](int bit, bool back) {
    return Turns < 0 ? -1 : (((Turns >> bit) & 1) != 0) != back ? 1 : 0;
  };
  lanes sq[2][2] = {};
  edge_quadrants<turn(0, false), turn(1, false)>(g, 0, u, w, limits, sq);
  edge_quadrants<turn(2, false), turn(3, false)>(g, 1, u, w, limits, sq);
  edge_quadrants<turn(0, true), turn(1, true)>(g, 2, u, w, limits, sq);
  edge_quadrants<turn(2, true), turn(3, true)>(g, 3, u, w, limits, sq);
  lanes sx[2], sy[2];
  for (int m = 0; m < 2; ++m) {
    for (int n = 0; n < 2; ++n) sq[m][n] *= g.sign;
    sx[m] = low_side4(g.across_x, static_cast<float>(m) - u, g.total, limits);
    sy[m] = low_side4(g.across_y, static_cast<float>(m) - w, g.total, limits);
  }
  const lanes total = lanes{} + g.total;
  block_pieces(sx, sy, sq, total, piece);
}

// What the scatter needs of one vector of pairs: each lane's block from
// (fx, fy), added whole, piece by piece with the region tested, or not at
// all.
enum PairMode : int { pair_skip = 0, pair_whole = 1, pair_tested = 2 };

struct PairBatch {
  int mode[width], fx[width], fy[width];
  int last_row;       // the last output row that any lane's triangles reach
  float c[9][width];  // value * piece, row by row of the block
};

[[gnu::always_inline]] inline void store_pieces(lanes value, const lanes (&piece)[3][3],
                                                PairBatch& b) {
  for (int r = 0; r < 3; ++r)
    for (int a = 0; a < 3; ++a) {
      const lanes v = value * piece[r][a];
      std::memcpy(b.c[3 * r + a], &v, sizeof v);
    }
}

template <Lines L>
[[gnu::always_inline]] inline void fill_batch(const PairShape& shape, const Span (&s)[2],
                                              lanes fx, lanes fy, lanes x0, lanes y0,
                                              lanes value, const Limits& limits, PairBatch& b) {
  lanes piece[3][3];
  pair_pieces<L>(shape, s, fx, fy, x0 - fx, y0 - fy, limits, piece);
  store_pieces(value, piece, b);
}

template <int Turns>
[[gnu::always_inline]] inline void fill_whole(const Parallelogram& g, lanes fx, lanes fy, lanes x0,
                                              lanes y0, lanes value, const Limits& limits,
                                              PairBatch& b) {
  lanes piece[3][3];
  whole_pieces<Turns>(g, x0 - fx, y0 - fy, limits, piece);
  store_pieces(value, piece, b);
}

// fill_whole for the shape's turns (edge_turns), each of the sixteen
// written out on its own.
template <int... Turns>
[[gnu::always_inline]] inline void fill_whole_turned(int turns,
                                                     std::integer_sequence<int, Turns...>,
                                                     const Parallelogram& g, lanes fx, lanes fy,
                                                     lanes x0, lanes y0, lanes value,
                                                     const Limits& limits, PairBatch& b) {
  if (!((turns == Turns && (fill_whole<Turns>(g, fx, fy, x0, y0, value, limits, b), true)) ||
        ...))
    fill_whole<-1>(g, fx, fy, x0, y0, value, limits, b);
}

// The pieces of the pairs, each triangle measured on the lines it is cut by
// in some lane.
[[gnu::always_inline]] inline void fill_cut(const PairShape& shape, const Span (&s)[2],
                                            lane_mask in, lanes fx, lanes fy, lanes x0, lanes y0,
                                            lanes value, const Limits& limits, PairBatch& b) {
  const lanes nx0 = s[0].lx - s[0].fx, nx1 = s[1].lx - s[1].fx;
  const lanes ny0 = s[0].ly - s[0].fy, ny1 = s[1].ly - s[1].fy;
  const bool x0_cut = any(in & ((nx0 >= 1.0f) | (nx1 >= 1.0f)));
  const bool x1_cut = any(in & ((nx0 >= 2.0f) | (nx1 >= 2.0f)));
  const bool y0_cut = any(in & ((ny0 >= 1.0f) | (ny1 >= 1.0f)));
  const bool y1_cut = any(in & ((ny0 >= 2.0f) | (ny1 >= 2.0f)));
  if (x0_cut && y0_cut) {
    if (x1_cut && y1_cut)
      fill_batch<Lines{true, true, true, true}>(shape, s, fx, fy, x0, y0, value, limits, b);
    else if (x1_cut)
      fill_batch<Lines{true, true, true, false}>(shape, s, fx, fy, x0, y0, value, limits, b);
    else if (y1_cut)
      fill_batch<Lines{true, true, false, true}>(shape, s, fx, fy, x0, y0, value, limits, b);
    else
      fill_batch<Lines{true, true, false, false}>(shape, s, fx, fy, x0, y0, value, limits, b);
  } else if (x0_cut) {
    if (x1_cut)
      fill_batch<Lines{true, false, true, false}>(shape, s, fx, fy, x0, y0, value, limits, b);
    else
      fill_batch<Lines{true, false, false, false}>(shape, s, fx, fy, x0, y0, value, limits, b);
  } else if (y0_cut) {
    if (y1_cut)
      fill_batch<Lines{false, true, false, true}>(shape, s, fx, fy, x0, y0, value, limits, b);
    else
      fill_batch<Lines{false, true, false, false}>(shape, s, fx, fy, x0, y0, value, limits, b);
  } else {
    fill_batch<Lines{false, false, false, false}>(shape, s, fx, fy, x0, y0, value, limits, b);
  }
}

[[gnu::always_inline]] inline void add_pair(const PairBatch& b, int k, const ma_tri_target& out) {
  const int mode = b.mode[k];
  if (mode == pair_skip) return;
  const int fx = b.fx[k], fy = b.fy[k];
  if (mode == pair_whole) {
    float* p = out.array + ma_index(out.xmaxdat, fx, fy);
    for (int r = 0; r < 3; ++r, p += out.xmaxdat)
      for (int a = 0; a < 3; ++a) add_to(p + a, b.c[3 * r + a][k]);
    return;
  }
  for (int r = 0; r < 3; ++r) {
    const int j = fy + r;
    if (j < out.ystrelm || j > out.yendelm) continue;
    float* row = out.array + ma_index(out.xmaxdat, 1, j);
    for (int a = 0; a < 3; ++a) {
      const int i = fx + a;
      if (i >= out.xstrelm && i <= out.xendelm) add_to(row + i - 1, b.c[3 * r + a][k]);
    }
  }
}

// Whether lane k's block starts at column fx[0] + k, or at fx[0] + k - 1
// (`late`: the lanes past a block that repeats the column of the one before,
// as where the map steps less than a column per pixel in X), for every lane,
// the blocks' sixteen columns from fx[0] lying within the region's columns.
[[gnu::always_inline]] inline bool regular_run(const PairBatch& b, const ma_tri_target& out,
                                               int_lanes& late) {
  int_lanes fx, step;
  std::memcpy(&fx, b.fx, sizeof fx);
  for (int k = 0; k < width; ++k) step[k] = k;
  const int_lanes off = fx - (int_lanes{} + b.fx[0]) - step;
  late = off == -1;
  return !any((off != 0) & ~late) && b.fx[0] + 2 * width - 1 <= out.xendelm;
}

// Adds the blocks of a regular run row by row of the output: the pieces
// that eight neighbouring blocks give one output row are summed across the
// lanes first, so each output element of the row is added to once (two
// vectors of eight from column fx[0]), not once for each block it lies in,
// down to the last row that a lane's triangles reach. A late lane's pieces
// of the row are first moved down a lane, onto the columns of the lane
// before. The masks of a row are disjoint, so the pieces are picked by
// bits; the second and third columns are rotated up one and two lanes, the
// lanes that wrap round going to the second vector.
[[gnu::always_inline]] inline lanes pick(int_lanes m, lanes v) {
  return reinterpret_cast<lanes>(m & reinterpret_cast<int_lanes>(v));
}

[[gnu::always_inline]] inline void add_rows(const PairBatch& b, int_lanes late,
                                            const ma_tri_target& out) {
  int_lanes fy;
  std::memcpy(&fy, b.fy, sizeof fy);
  const int y0 = std::min(b.fy[0], b.fy[width - 1]);
  const int y1 = b.last_row;
  lanes c[9];
  for (int q = 0; q < 9; ++q) c[q] = load(b.c[q]);
  const bool shifted = any(late);
  const int_lanes lane = {0, 1, 2, 3, 4, 5, 6, 7};
  // Lanes 0 (1) and below of a rotation by one (two) wrap round.
  const int_lanes wrap1 = lane < 1, wrap2 = lane < 2;
  // Lane k takes block row y - fy[k]; the masks of rows 1 and 2 are those
  // of row 0 one and two output rows before.
  int_lanes r = (int_lanes{} + y0) - fy;
  int_lanes r1 = r == 1, r2 = r == 2;
  float* p = out.array + ma_index(out.xmaxdat, b.fx[0], y0);
  for (int y = y0; y <= y1; ++y, p += out.xmaxdat) {
    const int_lanes r0 = r == 0;
    lanes v[3];
    for (int a = 0; a < 3; ++a) v[a] = pick(r0, c[a]) + pick(r1, c[3 + a]) + pick(r2, c[6 + a]);
    if (shifted)
      for (lanes& u : v)
        u = pick(~late, u) +
            __builtin_shufflevector(pick(late, u), lanes{}, 1, 2, 3, 4, 5, 6, 7, 8);
    const lanes t1 = __builtin_shufflevector(v[1], v[1], 7, 0, 1, 2, 3, 4, 5, 6);
    const lanes t2 = __builtin_shufflevector(v[2], v[2], 6, 7, 0, 1, 2, 3, 4, 5);
    const lanes low = v[0] + pick(~wrap1, t1) + pick(~wrap2, t2);
    const lanes high = pick(wrap1, t1) + pick(wrap2, t2);
    lanes e = load(p), f = load(p + width);
    e += low;
    f += high;
    std::memcpy(p, &e, sizeof e);
    std::memcpy(p + width, &f, sizeof f);
    r += 1;
    r2 = r1;
    r1 = r0;
  }
}

// The constants of a shape, for the many rows of a pass that share it:
// each thread keeps those of the last shape it was given.
struct ShapeConstants {
  float xx, xy, yx, yy, area;
  PairShape pair;
  Parallelogram whole;
  int turns;
};

const ShapeConstants& shape_constants(float xx, float xy, float yx, float yy, float area) {
  constexpr float none = std::numeric_limits<float>::quiet_NaN();
  thread_local ShapeConstants kept{none, none, none, none, none, {}, {}, -1};
  if (!(kept.xx == xx && kept.xy == xy && kept.yx == yx && kept.yy == yy && kept.area == area)) {
    const Parallelogram whole = parallelogram(xx, xy, yx, yy, area);
    kept = {xx, xy, yx, yy, area, pair_shape(xx, xy, yx, yy, area), whole, edge_turns(whole)};
  }
  return kept;
}

MA_CLONES void rebin_row_pairs(const float* lx, const float* ly, float xx, float xy, float yx,
                               float yy, const float* values, float value_scale, float area,
                               int first, int last, const ma_tri_target& out) {
  // Copied, so that the stores below cannot be taken to change them.
  const ShapeConstants& constants = shape_constants(xx, xy, yx, yy, area);
  const PairShape shape = constants.pair;
  const Parallelogram whole_shape = constants.whole;
  const int turns = constants.turns;
  const Limits limits = opaque_limits();
  const float xs = static_cast<float>(out.xstrelm), ys = static_cast<float>(out.ystrelm);
  const float xe = static_cast<float>(out.xendelm), ye = static_cast<float>(out.yendelm);
  PairBatch b;
  for (int i = first; i <= last; i += width) {
    const int n = std::min(width, last - i + 1);
    const lanes x0 = take(lx + i, n), y0 = take(ly + i, n);
    const lanes value = take(values + i, n) * value_scale;
    const Span s[2] = {span_of(shape.tri[0], x0, y0, limits),
                       span_of(shape.tri[1], x0, y0, limits)};
    const lanes fx = vmin(s[0].fx, s[1].fx), fy = vmin(s[0].fy, s[1].fy);
    const lanes lxp = vmax(s[0].lx, s[1].lx), lyp = vmax(s[0].ly, s[1].ly);
    const auto finite = (x0 - x0 == 0.0f) & (y0 - y0 == 0.0f);
    const lane_mask in = finite & (lxp >= xs) & (lyp >= ys) & (fx <= xe) & (fy <= ye);
    if (!any(in)) continue;
    if (any(in & (value - value != 0.0f))) {
      // A value that is not finite reaches only the pixels of its
      // triangles' spans, as the affine kernel adds it.
      int xcount = 0, ycount = 0;
      ma_trirebin_row_affine(lx, ly, xx, xy, yx, yy, values, value_scale, area, i, i + n - 1,
                             out, xcount, ycount);
      continue;
    }
    // Where no triangle keeps a sliver beyond a border it is not cut by,
    // the pieces are those of the whole image.
    lane_mask kept = lanes{} < 0.0f;
    for (int k = 0; k < 2; ++k) {
      const PairTriangle& t = shape.tri[k];
      const lanes xmax = vmin(x0 + t.xhi, limits.lim), ymax = vmin(y0 + t.yhi, limits.lim);
      kept |= s[k].lx < vmax(-floor_lanes(-xmax), s[k].fx);
      kept |= s[k].ly < vmax(-floor_lanes(-ymax), s[k].fy);
    }
    if (!any(in & kept))
      fill_whole_turned(turns, std::make_integer_sequence<int, 16>{}, whole_shape, fx, fy, x0,
                        y0, value, limits, b);
    else
      fill_cut(shape, s, in, fx, fy, x0, y0, value, limits, b);
    const lane_mask whole = in & (fx >= xs) & (fy >= ys) & (fx + 2.0f <= xe) & (fy + 2.0f <= ye);
    const int_lanes ifx = __builtin_convertvector(fx, int_lanes);
    const int_lanes ify = __builtin_convertvector(fy, int_lanes);
    std::memcpy(b.fx, &ifx, sizeof b.fx);
    std::memcpy(b.fy, &ify, sizeof b.fy);
    int_lanes late;
    if (n == width && !any(~whole) && regular_run(b, out, late)) {
      // The rows past every lane's triangles take nothing but rounding.
      b.last_row = static_cast<int>(std::max(lyp[0], lyp[width - 1]));
      add_rows(b, late, out);
      continue;
    }
    const int_lanes one = int_lanes{} + 1, two = int_lanes{} + 2;
    const int_lanes mode = (whole & one) | ((in & ~whole) & two);
    std::memcpy(b.mode, &mode, sizeof b.mode);
    for (int k = 0; k < n; ++k) add_pair(b, k, out);
  }
}

}  // namespace

bool ma_trirebin_pairs_fit(float xx, float xy, float yx, float yy, float area) {
  const float ox[4] = {0.0f, xx, xx + yx, yx}, oy[4] = {0.0f, xy, xy + yy, yy};
  const auto extent = [](const float* v) {
    return std::max({v[0], v[1], v[2], v[3]}) - std::min({v[0], v[1], v[2], v[3]});
  };
  if (!(extent(ox) <= most_extent && extent(oy) <= most_extent)) return false;
  if (!(area > 0.0f && std::isfinite(area))) return false;
  const PairShape shape = pair_shape(xx, xy, yx, yy, area);
  for (const PairTriangle& t : shape.tri)
    for (int k = 0; k < 3; ++k)
      if (!(t.dx[k] != 0.0f && t.dy[k] != 0.0f && std::isfinite(t.rdx[k]) &&
            std::isfinite(t.rdy[k]) && std::isfinite(t.left.k1) && std::isfinite(t.left.k2) &&
            std::isfinite(t.below.k1) && std::isfinite(t.below.k2)))
        return false;
  const Parallelogram whole = parallelogram(xx, xy, yx, yy, area);
  for (const Span4& c : {whole.across_x, whole.across_y})
    if (!(std::isfinite(c.k) && std::isfinite(c.slope) && std::isfinite(c.base))) return false;
  return true;
}

void ma_trirebin_row_pairs(const float* lx, const float* ly, float xx, float xy, float yx,
                           float yy, const float* values, float value_scale, float area,
                           int first, int last, const ma_tri_target& out) {
  rebin_row_pairs(lx, ly, xx, xy, yx, yy, values, value_scale, area, first, last, out);
}
