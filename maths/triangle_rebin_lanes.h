// The vector form of the triangle re-binning shared by its row, affine and
// block kernels (each compiled in its own file, for the baseline and AVX2).
// Vectors of eight reals pass between these helpers; every one is inlined,
// so that no call passes them between the two builds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "maths/triangle_rebin.h"
#include "maths/triangle_rebin_kernel.h"

// Several triangles at a time. The pixels a triangle touches are cut by at
// most two whole-numbered lines in each direction. With F(c, d) the area of
// the triangle in X < c and Y < d, each pixel's piece is F(right, top) -
// F(left, top) - F(right, bottom) + F(left, bottom), the lines beyond the
// span taken at infinity and F there the given area, so that the pieces sum
// to it. Each F is measured by Green's theorem, area = integral of (X - c) dY
// around the clipped triangle: the parts of the boundary on the lines add
// nothing, so F is the sum over the three edges of that integral over the
// part of the edge inside the quadrant, an interval of the edge's parameter
// found by min and max. No branch depends on the geometry, so a vector of
// triangles takes one road.
namespace ma_tri_vector {

using ma_tri_detail::border_slack;

// Bounding boxes are clamped to this before their whole-numbered parts are
// taken: every region lies well inside, and anything beyond lands nowhere or
// spans too many pixels either way.
constexpr float far_limit = 4194304.0f;  // 2^22

// min, max and select for one real (bool masks) or a vector of them.
template <typename T>
[[gnu::always_inline]] inline T vmin(T a, T b) {
  return a < b ? a : b;
}
template <typename T>
[[gnu::always_inline]] inline T vmax(T a, T b) {
  return a > b ? a : b;
}

// The whole-numbered part below v, for |v| <= 2^22: adding 1.5 * 2^23
// rounds to a whole number, and one is taken off where that rounded up.
template <typename T>
[[gnu::always_inline]] inline T floor_near(T v) {
  constexpr float big = 12582912.0f;
  const T r = (v + big) - big;
  return r > v ? r - 1.0f : r;
}

template <typename T>
using mask_of = decltype(T{} < T{});

// One edge of the triangle in coordinates local to the first cut lines:
// from (X0, Y0) by (dX, dY), with 1 / dX and 1 / dY.
template <typename T>
struct Edge {
  T x0, y0, dx, dy, rdx, rdy;
};

// The parameter interval lo..hi (within 0..1) of the edge with A < c, where
// A runs from a0 by da (reciprocal ra).
template <typename T>
[[gnu::always_inline]] inline void below_line(T a0, T da, T ra, float c, T& lo, T& hi) {
  const T t = (c - a0) * ra;
  const auto rising = da > 0.0f, falling = da < 0.0f;
  const T zero = T{} + 0.0f, one = T{} + 1.0f;
  lo = falling ? vmax(t, zero) : zero;
  hi = rising ? vmin(t, one) : ((falling | (a0 < c)) ? one : zero);
}

// The integral of (X - k) dY along the edge over its parameters lo..hi.
template <typename T>
[[gnu::always_inline]] inline T along(const Edge<T>& e, T lo, T hi, float k) {
  const T zero = T{} + 0.0f;
  const T len = vmax(hi - lo, zero);
  const T mid = (lo + hi) * 0.5f;
  return e.dy * len * ((e.x0 - k) + e.dx * mid);
}

// The measured areas: in X < 0 (ax0) and X < 1 (ax1), in Y < 0 (ay0) and
// Y < 1 (ay1), and in the four quadrants q[j][i] of X < i, Y < j. Each
// line only where some triangle of the vector is cut by it: X0, Y0 the
// lines at 0, TX, TY those at 1 (which imply the lines at 0). The areas of
// lines no triangle crosses are left 0 and never chosen.
template <typename T>
struct Measured {
  T ax0, ax1, ay0, ay1, q00, q10, q01, q11;
};

// Which cut lines a vector of triangles needs.
struct Lines {
  bool x0, y0, x1, y1;
};

template <Lines L, typename T>
[[gnu::always_inline]] inline void add_edge(const Edge<T>& e, Measured<T>& m) {
  T lx0{}, hx0{}, ly0{}, hy0{}, lx1{}, hx1{}, ly1{}, hy1{};
  if constexpr (L.x0) {
    below_line(e.x0, e.dx, e.rdx, 0.0f, lx0, hx0);
    m.ax0 += along(e, lx0, hx0, 0.0f);
  }
  if constexpr (L.y0) {
    below_line(e.y0, e.dy, e.rdy, 0.0f, ly0, hy0);
    m.ay0 += along(e, ly0, hy0, 0.0f);
  }
  if constexpr (L.x0 && L.y0) m.q00 += along(e, vmax(lx0, ly0), vmin(hx0, hy0), 0.0f);
  if constexpr (L.x1) {
    below_line(e.x0, e.dx, e.rdx, 1.0f, lx1, hx1);
    m.ax1 += along(e, lx1, hx1, 1.0f);
    if constexpr (L.y0) m.q10 += along(e, vmax(lx1, ly0), vmin(hx1, hy0), 1.0f);
  }
  if constexpr (L.y1) {
    below_line(e.y0, e.dy, e.rdy, 1.0f, ly1, hy1);
    m.ay1 += along(e, ly1, hy1, 0.0f);
    if constexpr (L.x0) m.q01 += along(e, vmax(lx0, ly1), vmin(hx0, hy1), 0.0f);
  }
  if constexpr (L.x1 && L.y1) m.q11 += along(e, vmax(lx1, ly1), vmin(hx1, hy1), 1.0f);
}

// Where a triangle goes: `ok` where its pieces are added, `wide_x`/`wide_y`
// where it spans too many columns/rows and is counted; neither where it
// misses the region or has a vertex that is not finite. From column fx and
// row fy (whole-numbered reals), nx by ny pixels (1 to 3 where ok).
template <typename T>
struct Placement {
  mask_of<T> ok, wide_x, wide_y;
  T fx, fy, nx, ny;
};

// The span of the triangle (x[k], y[k]) over the region xs..xe, ys..ye.
template <typename T>
[[gnu::always_inline]] inline Placement<T> place(const T x[3], const T y[3], float xs, float ys,
                                                 float xe, float ye) {
  const auto finite = (x[0] - x[0] == 0.0f) & (x[1] - x[1] == 0.0f) & (x[2] - x[2] == 0.0f) &
                      (y[0] - y[0] == 0.0f) & (y[1] - y[1] == 0.0f) & (y[2] - y[2] == 0.0f);
  const T lim = T{} + far_limit, nlim = T{} - far_limit;
  const T xmin = vmax(vmin(vmin(x[0], x[1]), x[2]), nlim);
  const T xmax = vmin(vmax(vmax(x[0], x[1]), x[2]), lim);
  const T ymin = vmax(vmin(vmin(y[0], y[1]), y[2]), nlim);
  const T ymax = vmin(vmax(vmax(y[0], y[1]), y[2]), lim);
  // A triangle lying wholly within the slack beyond a border goes to the
  // pixel above it.
  const T fx = floor_near(xmin) + 1.0f;
  const T lx = vmax(floor_near(xmax - border_slack) + 1.0f, fx);
  const T fy = floor_near(ymin) + 1.0f;
  const T ly = vmax(floor_near(ymax - border_slack) + 1.0f, fy);
  const auto in = finite & (lx >= xs) & (ly >= ys) & (fx <= xe) & (fy <= ye);
  const auto narrow_x = lx - fx <= 2.0f, narrow_y = ly - fy <= 2.0f;
  Placement<T> p;
  p.ok = in & narrow_x & narrow_y;
  p.wide_x = in & (lx - fx > 2.0f);
  p.wide_y = in & narrow_x & (ly - fy > 2.0f);
  p.fx = fx;
  p.fy = fy;
  p.nx = lx - fx + 1.0f;
  p.ny = ly - fy + 1.0f;
  return p;
}

// The nine pieces p[b][a] over pixels (fx + a, fy + b); those beyond the
// span are 0.
template <typename T>
struct Pieces {
  T p[3][3];
};

// Pieces of the triangle whose edges (local to the lines X = fx, Y = fy)
// edges.template edge<L>(k) gives, k = 0..2, for the span nx by ny and the
// given area; `cross` is the cross product of edges 0 and 1. Edges are made
// one at a time, so that few are held at once.
template <Lines L, typename Edges, typename T>
[[gnu::always_inline]] inline Pieces<T> pieces(const Edges& edges, T cross, T nx, T ny, T area) {
  Measured<T> m{};
  if constexpr (L.x0 || L.y0) {
    for (int k = 0; k < 3; ++k) add_edge<L>(edges.template edge<L>(k), m);
  }
  // The integrals are signed by the direction the vertices turn.
  const T one = T{} + 1.0f;
  const T sign = cross < 0.0f ? -one : one;
  const auto on_x0 = nx >= 2.0f, on_x1 = nx >= 3.0f;
  const auto on_y0 = ny >= 2.0f, on_y1 = ny >= 3.0f;
  const T fx1 = on_x0 ? m.ax0 * sign : area;
  const T fx2 = on_x1 ? m.ax1 * sign : area;
  const T fy1 = on_y0 ? m.ay0 * sign : area;
  const T fy2 = on_y1 ? m.ay1 * sign : area;
  const T f11 = on_x0 ? (on_y0 ? m.q00 * sign : fx1) : fy1;
  const T f21 = on_x1 ? (on_y0 ? m.q10 * sign : fx2) : fy1;
  const T f12 = on_x0 ? (on_y1 ? m.q01 * sign : fx1) : fy2;
  const T f22 = on_x1 ? (on_y1 ? m.q11 * sign : fx2) : fy2;
  Pieces<T> r;
  r.p[0][0] = f11;
  r.p[0][1] = f21 - f11;
  r.p[0][2] = fy1 - f21;
  r.p[1][0] = f12 - f11;
  r.p[1][1] = f22 - f12 - f21 + f11;
  r.p[1][2] = fy2 - f22 - fy1 + f21;
  r.p[2][0] = fx1 - f12;
  r.p[2][1] = fx2 - f22 - fx1 + f12;
  r.p[2][2] = area - fx2 - fy2 + f22;
  return r;
}

// The edges of the triangle (x[k], y[k]) local to the lines X = fx, Y = fy,
// with reciprocals by division only for the directions cut.
template <typename T>
struct VertexEdges {
  T lx[3], ly[3];
  VertexEdges(const T x[3], const T y[3], T fx, T fy) {
    for (int k = 0; k < 3; ++k) {
      lx[k] = x[k] - fx;
      ly[k] = y[k] - fy;
    }
  }
  [[gnu::always_inline]] T dx(int k) const { return lx[k == 2 ? 0 : k + 1] - lx[k]; }
  [[gnu::always_inline]] T dy(int k) const { return ly[k == 2 ? 0 : k + 1] - ly[k]; }
  template <Lines L>
  [[gnu::always_inline]] Edge<T> edge(int k) const {
    Edge<T> e{lx[k], ly[k], dx(k), dy(k), T{}, T{}};
    if constexpr (L.x0) e.rdx = 1.0f / e.dx;
    if constexpr (L.y0) e.rdy = 1.0f / e.dy;
    return e;
  }
};

}  // namespace ma_tri_vector

namespace ma_tri_lanes {

using namespace ma_tri_vector;

inline constexpr int width = 8;
using lanes = float __attribute__((vector_size(width * sizeof(float))));
using lane_mask = mask_of<lanes>;

[[gnu::always_inline]] inline lanes load(const float* p) {
  lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Folded by halves in vector registers: a lane-by-lane fold costs a move
// per lane, and this runs several times per vector.
[[gnu::always_inline]] inline bool any(lane_mask m) {
  using half = int __attribute__((vector_size(width * sizeof(int) / 2)));
  const half h =
      __builtin_shufflevector(m, m, 0, 1, 2, 3) | __builtin_shufflevector(m, m, 4, 5, 6, 7);
  std::uint64_t q[2];
  std::memcpy(q, &h, sizeof q);
  return (q[0] | q[1]) != 0;
}

using int_lanes = int __attribute__((vector_size(width * sizeof(int))));

// How a lane is added: not at all, its 2 x 2 or 3 x 3 block added whole
// (the block lies inside the region), or piece by piece with the region
// tested.
enum Mode : int { skip = 0, block2 = 1, pieces_tested = 2, block3 = 3 };

// What the scatter needs of one vector of triangles, lane by lane.
struct Batch {
  int mode[width];
  int fx[width], fy[width], nx[width], ny[width];
  float c[9][width];  // value * piece, 0 beyond the span
};

template <Lines L, typename Edges>
[[gnu::always_inline]] inline void contributions(const Edges& edges, lanes cross,
                                                 const Placement<lanes>& p, lanes value,
                                                 lanes area, Batch& b) {
  constexpr bool TX = L.x1, TY = L.y1;
  const Pieces<lanes> q = pieces<L>(edges, cross, p.nx, p.ny, area);
  // Beyond the span the pieces are exactly 0, so only a value that is not
  // finite needs them kept out; the third column and row only where some
  // triangle reaches them.
  const bool finite = !any(value - value != 0.0f);
  const lanes zero = lanes{} + 0.0f;
  for (int r = 0; r < (TY ? 3 : 2); ++r)
    for (int a = 0; a < (TX ? 3 : 2); ++a) {
      lanes v = value * q.p[r][a];
      if (!finite) v = ((p.nx > static_cast<float>(a)) & (p.ny > static_cast<float>(r))) ? v : zero;
      std::memcpy(b.c[3 * r + a], &v, sizeof v);
    }
  if constexpr (TX != TY) {
    // The 3 x 3 block is added whole where one lane spans three.
    for (int r = 0; r < 3; ++r)
      for (int a = 0; a < 3; ++a)
        if ((r == 2 && !TY) || (a == 2 && !TX)) std::memcpy(b.c[3 * r + a], &zero, sizeof zero);
  }
}

// Edges of a triangle whose first vertex is (x0, y0) and whose edges are
// fixed: vertex k at offset (ox[k], oy[k]), edge k from vertex k to k + 1
// by (dx[k], dy[k]) with reciprocals (rx[k], ry[k]).
struct Shape {
  float ox[3], oy[3], dx[3], dy[3], rx[3], ry[3];
};

inline Shape shape_of(float ax, float ay, float bx, float by) {
  // Vertices at 0, a, b.
  Shape s{{0.0f, ax, bx}, {0.0f, ay, by}, {ax, bx - ax, -bx}, {ay, by - ay, -by}, {}, {}};
  for (int k = 0; k < 3; ++k) {
    s.rx[k] = 1.0f / s.dx[k];
    s.ry[k] = 1.0f / s.dy[k];
  }
  return s;
}

struct ShapeEdges {
  const Shape& s;
  lanes lx, ly;
  ShapeEdges(const Shape& shape, lanes x0, lanes y0, lanes fx, lanes fy)
      : s(shape), lx(x0 - fx), ly(y0 - fy) {}
  [[gnu::always_inline]] lanes dx(int k) const { return lanes{} + s.dx[k]; }
  [[gnu::always_inline]] lanes dy(int k) const { return lanes{} + s.dy[k]; }
  template <Lines>
  [[gnu::always_inline]] Edge<lanes> edge(int k) const {
    return {lx + s.ox[k], ly + s.oy[k], dx(k), dy(k), lanes{} + s.rx[k], lanes{} + s.ry[k]};
  }
};

// The areas of a vector of triangles whose edges `edges` gives; only the
// lines that some triangle of the vector crosses are measured, so that a
// vector of triangles each inside one pixel takes no division.
template <typename Edges>
[[gnu::always_inline]] inline void measure(const Edges& edges, const Placement<lanes>& p,
                                           lanes value, lanes area, bool geometric, Batch& b) {
  const lanes cross = edges.dx(0) * edges.dy(1) - edges.dy(0) * edges.dx(1);
  if (geometric) area = vmax(cross, -cross) * 0.5f;
  const bool x0 = any(p.ok & (p.nx >= 2.0f)), y0 = any(p.ok & (p.ny >= 2.0f));
  const bool x1 = any(p.ok & (p.nx >= 3.0f)), y1 = any(p.ok & (p.ny >= 3.0f));
  if (x1 || y1) {
    if (x1 && y1)
      contributions<Lines{true, true, true, true}>(edges, cross, p, value, area, b);
    else if (x1)
      contributions<Lines{true, true, true, false}>(edges, cross, p, value, area, b);
    else
      contributions<Lines{true, true, false, true}>(edges, cross, p, value, area, b);
  } else if (x0 && y0) {
    contributions<Lines{true, true, false, false}>(edges, cross, p, value, area, b);
  } else if (x0) {
    contributions<Lines{true, false, false, false}>(edges, cross, p, value, area, b);
  } else if (y0) {
    contributions<Lines{false, true, false, false}>(edges, cross, p, value, area, b);
  } else {
    contributions<Lines{false, false, false, false}>(edges, cross, p, value, area, b);
  }
}

// Places a vector of triangles and works out their contributions; the
// edges from the vertices, or from the shape where one is given. Everything
// that takes or gives vectors is inlined: the AVX2 build of the row loops
// passes them in registers that the baseline build would not.
// The counters' sums over the lanes of a row: -1 per lane counted.
struct Counts {
  int_lanes wide_x{}, wide_y{};
};

[[gnu::always_inline]] inline int lane_sum(int_lanes v) {
  int a[width];
  std::memcpy(a, &v, sizeof a);
  int s = 0;
  for (int k = 0; k < width; ++k) s += a[k];
  return s;
}

[[gnu::always_inline]] inline void prepare(const lanes x[3], const lanes y[3], lanes value,
                                           lanes area, bool geometric, const ma_tri_target& out,
                                           const Shape* shape, Batch& b, Counts& counts) {
  const float xs = static_cast<float>(out.xstrelm), ys = static_cast<float>(out.ystrelm);
  const float xe = static_cast<float>(out.xendelm), ye = static_cast<float>(out.yendelm);
  const Placement<lanes> p = place(x, y, xs, ys, xe, ye);
  counts.wide_x += p.wide_x;
  counts.wide_y += p.wide_y;
  if (!any(p.ok)) {
    std::memset(b.mode, 0, sizeof b.mode);
    return;
  }
  const lane_mask whole = p.ok & (p.fx >= xs) & (p.fy >= ys) & (p.fx + 2.0f <= xe) &
                          (p.fy + 2.0f <= ye);
  const lane_mask big = (p.nx > 2.0f) | (p.ny > 2.0f);
  const int_lanes one = int_lanes{} + 1, two = int_lanes{} + 2;
  const int_lanes mode = (whole & one) | (((p.ok & ~whole) | (whole & big)) & two);
  std::memcpy(b.mode, &mode, sizeof b.mode);
  const int_lanes fx = __builtin_convertvector(p.fx, int_lanes);
  const int_lanes fy = __builtin_convertvector(p.fy, int_lanes);
  const int_lanes nx = __builtin_convertvector(p.nx, int_lanes);
  const int_lanes ny = __builtin_convertvector(p.ny, int_lanes);
  std::memcpy(b.fx, &fx, sizeof b.fx);
  std::memcpy(b.fy, &fy, sizeof b.fy);
  std::memcpy(b.nx, &nx, sizeof b.nx);
  std::memcpy(b.ny, &ny, sizeof b.ny);
  if (shape)
    measure(ShapeEdges(*shape, x[0], y[0], p.fx, p.fy), p, value, area, false, b);
  else
    measure(VertexEdges<lanes>(x, y, p.fx, p.fy), p, value, area, geometric, b);
}

// One add into the output. Neighbouring triangles add into the same
// pixels one after the other: the barrier on the pixel keeps each add a
// single real, as an add of two reals at once that overlaps the one before
// it by half cannot take its value from the store still pending and stalls.
[[gnu::always_inline]] inline void add_to(float* p, float v) {
  *p += v;
  __asm__ volatile("" : "+m"(*p));
}

// Adds lane k of the batch into the output.
[[gnu::always_inline]] inline void put(const Batch& b, int k, const ma_tri_target& out) {
  const int mode = b.mode[k];
  if (mode == skip) return;
  const int fx = b.fx[k], fy = b.fy[k];
  const std::ptrdiff_t w = out.xmaxdat;
  if (mode & block2) {
    // The pieces beyond the span are 0: the 2 x 2 block is added whole.
    float* p = out.array + ma_index(out.xmaxdat, fx, fy);
    add_to(p, b.c[0][k]);
    add_to(p + 1, b.c[1][k]);
    add_to(p + w, b.c[3][k]);
    add_to(p + w + 1, b.c[4][k]);
    if (mode == block3) {
      add_to(p + 2, b.c[2][k]);
      add_to(p + w + 2, b.c[5][k]);
      add_to(p + 2 * w, b.c[6][k]);
      add_to(p + 2 * w + 1, b.c[7][k]);
      add_to(p + 2 * w + 2, b.c[8][k]);
    }
    return;
  }
  const int nx = b.nx[k], ny = b.ny[k];
  for (int r = 0; r < ny; ++r) {
    const int j = fy + r;
    if (j < out.ystrelm || j > out.yendelm) continue;
    float* row = out.array + ma_index(out.xmaxdat, 1, j);
    for (int a = 0; a < nx; ++a) {
      const int i = fx + a;
      if (i >= out.xstrelm && i <= out.xendelm) add_to(row + i - 1, b.c[3 * r + a][k]);
    }
  }
}

// A vector of triangle pairs whose lanes all add whole 2 x 2 blocks at
// columns fx0, fx0 + 1, ... of one row: lane k's right column is lane
// k + 1's left one. Such a run is added a block row at a time as vectors,
// each output element taking its adds in the order of the lane-by-lane
// road (lower then upper triangle of lane k - 1, then of lane k), so the
// sums are the same bits. The right column of lane 7 is carried to the
// next vector when that one continues the run, else added on its own.
class RunScatter {
 public:
  explicit RunScatter(const ma_tri_target& out) : out_(out) {}

  // Adds both batches of n lanes into the output.
  [[gnu::always_inline]] void add(const Batch& lower, const Batch& upper, int n) {
    int fx0 = 0, fy0 = 0;
    if (n == width && run_of_blocks(lower, upper, fx0, fy0)) {
      float* p = out_.array + ma_index(out_.xmaxdat, fx0, fy0);
      const bool carried = carry_ == p;
      if (!carried) flush();
      for (int r = 0; r < 2; ++r) {
        float* row = p + static_cast<std::ptrdiff_t>(r) * out_.xmaxdat;
        const lanes ll = load(lower.c[3 * r]), lr = load(lower.c[3 * r + 1]);
        const lanes ul = load(upper.c[3 * r]), ur = load(upper.c[3 * r + 1]);
        lanes v = load(row);
        if (carried) {
          v += __builtin_shufflevector(lower_right_[r], lr, 7, 8, 9, 10, 11, 12, 13, 14);
          v += __builtin_shufflevector(upper_right_[r], ur, 7, 8, 9, 10, 11, 12, 13, 14);
        } else {
          const lanes index = {0, 1, 2, 3, 4, 5, 6, 7};
          const lane_mask later = index > 0.0f;
          v = later ? v + __builtin_shufflevector(lr, lr, 0, 0, 1, 2, 3, 4, 5, 6) : v;
          v = later ? v + __builtin_shufflevector(ur, ur, 0, 0, 1, 2, 3, 4, 5, 6) : v;
        }
        v += ll;
        v += ul;
        std::memcpy(row, &v, sizeof v);
        lower_right_[r] = lr;
        upper_right_[r] = ur;
      }
      carry_ = p + width;
      return;
    }
    flush();
    for (int k = 0; k < n; ++k) {
      put(lower, k, out_);
      put(upper, k, out_);
    }
  }

  // Adds the carried right column on its own; called after the last vector.
  [[gnu::always_inline]] void flush() {
    if (!carry_) return;
    for (int r = 0; r < 2; ++r) {
      float* e = carry_ + static_cast<std::ptrdiff_t>(r) * out_.xmaxdat;
      add_to(e, lower_right_[r][width - 1]);
      add_to(e, upper_right_[r][width - 1]);
    }
    carry_ = nullptr;
  }

 private:
  // Every lane of both batches a whole 2 x 2 block, lane k at (fx0 + k, fy0).
  [[gnu::always_inline]] static bool run_of_blocks(const Batch& lower, const Batch& upper,
                                                   int& fx0, int& fy0) {
    int_lanes ml, mu, xl, xu, yl, yu;
    std::memcpy(&ml, lower.mode, sizeof ml);
    std::memcpy(&mu, upper.mode, sizeof mu);
    std::memcpy(&xl, lower.fx, sizeof xl);
    std::memcpy(&xu, upper.fx, sizeof xu);
    std::memcpy(&yl, lower.fy, sizeof yl);
    std::memcpy(&yu, upper.fy, sizeof yu);
    fx0 = lower.fx[0];
    fy0 = lower.fy[0];
    int_lanes step;
    for (int k = 0; k < width; ++k) step[k] = k;
    const int_lanes bad = (ml != 1) | (mu != 1) | (xl != xu) | (yl != yu) | (yl != fy0) |
                          (xl != fx0 + step);
    int a = 0;
    for (int k = 0; k < width; ++k) a |= bad[k];
    return a == 0;
  }

  const ma_tri_target& out_;
  float* carry_ = nullptr;  // the carried element of the block's lower row
  lanes lower_right_[2], upper_right_[2];
};

// Copies n (< width) reals into a full vector, the rest not finite so that
// those lanes land nowhere.
[[gnu::always_inline]] inline lanes partial(const float* p, int n) {
  float v[width];
  std::fill(v, v + width, std::numeric_limits<float>::quiet_NaN());
  std::copy(p, p + n, v);
  return load(v);
}

// Loads n reals (all width when n is width).
[[gnu::always_inline]] inline lanes take(const float* p, int n) {
  return n == width ? load(p) : partial(p, n);
}

// The given areas of the lower (k = 0) or upper (1) triangles of pixels
// i .. i + n - 1.
[[gnu::always_inline]] inline lanes given_areas(const float* areas, int i, int n, int k) {
  float v[width] = {};
  for (int l = 0; l < n; ++l) v[l] = areas[2 * (i + l) + k];
  return load(v);
}

}  // namespace ma_tri_lanes
