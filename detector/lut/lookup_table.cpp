// The look-up table: its building from the distortion splines and the fast
// correction through it.
#include "detector/lut/lookup_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "detector/spline/distortion_function.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"
#include "maths/spline_surface_eval.h"
#include "maths/triangle_rebin.h"
#include "services/memory.h"
#include "services/number_text.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int edge_rows = 40;             // edge rows a spline block evaluates
constexpr int block_rows = edge_rows - 1;  // pixel rows it serves

std::string fixed(double value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}
std::string iw(long long value, int width) { return io_integer_text(value, width); }

bool check_table(const char* position, int xmaxdat, int ymaxdat, int xmax_lut, int ymax_lut,
                 int xnum_lut, int ynum_lut, int& status) {
  if (st_bad(position, status)) return false;
  if (xmaxdat < 1 || xmax_lut < 1) st_set(vso_bad_xdim, position, status);
  else if (ymaxdat < 1 || ymax_lut < 1) st_set(vso_bad_ydim, position, status);
  else if (xnum_lut < 1 || xnum_lut > xmax_lut) st_set(vso_bad_xregion, position, status);
  else if (ynum_lut < 1 || ynum_lut > ymax_lut) st_set(vso_bad_yregion, position, status);
  return status == st_good_value;
}

// Half a pixel width over pixels 1..n of an axis; one pixel takes the step
// to its neighbour, a one-pixel axis half a unit.
float half_width(const float* axis, int n, int maxdat) {
  if (n > 1) return (axis[n - 1] - axis[0]) / (2.0f * static_cast<float>(n - 1));
  if (maxdat > 1) return 0.5f * (axis[1] - axis[0]);
  return 0.5f;
}

// One block's spline values on the edge grid, and the evaluator's scratch.
struct Block {
  std::vector<float> yedge, dx, dy, xwork, ywork;
  std::vector<int> xint, yint;
  // One row's footprints in their block coordinates, and their 3 x 3 sums.
  std::vector<float> corners, values, areas, sums;
  std::vector<int> ox, oy;
};
Block& thread_block() {
  thread_local Block block;
  return block;
}

struct BlockResult {
  int status = st_good_value;
  long long xcount = 0, ycount = 0;
  bool x_clamped = false, y_clamped = false;
};

struct Build {
  int xnum, ynum, xmax_lut;
  const float* y_axis;
  float hy;
  std::vector<float> xedge;
  const bicubic_spline* xd;
  const bicubic_spline* yd;
  std::int8_t* x_shift;
  std::int8_t* y_shift;
  std::uint8_t* fractions;
};

void evaluate(const bicubic_spline& s, int ne, const float* xedge, int nr, Block& b,
              float* out, int& status) {
  ma_cal_2dncubspline(1, static_cast<int>(s.tx.size()), s.nx, s.tx.data(),
                      static_cast<int>(s.ty.size()), s.ny, s.ty.data(),
                      static_cast<int>(s.c.size()), s.c.data(), ne, xedge, nr, b.yedge.data(), 1,
                      1, ne, nr, 4 * ne, 4 * nr, out, b.xwork.data(), b.ywork.data(),
                      b.xint.data(), b.yint.data(), status);
}

// Rounds the nine shares to 1/255 and makes them sum to 255; the largest
// fractions are those of the largest shares, ties to the lower number.
void round_shares(const float* a, int* f) {
  int sum = 0;
  for (int k = 0; k < 9; ++k) {
    const float p = 255.0f * a[k];
    f[k] = static_cast<int>(p + std::copysign(0.5f, p));
    sum += f[k];
  }
  if (sum == 255) return;
  if (sum >= 252 && sum <= 258) {
    // One step each to the |sum - 255| largest shares.
    const int wanted = std::abs(sum - 255), by = sum < 255 ? 1 : -1;
    int taken[3] = {-1, -1, -1};
    for (int n = 0; n < wanted; ++n) {
      int best = -1;
      float value = -std::numeric_limits<float>::infinity();
      for (int k = 0; k < 9; ++k) {
        const bool take = (k != taken[0]) & (k != taken[1]) & (best < 0 || a[k] > value);
        best = take ? k : best;
        value = take ? a[k] : value;
      }
      taken[n] = best;
      f[best] += by;
    }
    return;
  }
  switch (sum) {
    case 251:
      for (int k : {0, 1, 3, 4}) ++f[k];
      return;
    case 250:
      for (int k : {0, 1, 3, 4, 5}) ++f[k];
      return;
    default:
      break;
  }
  if (sum < 255) {
    for (int k = 0; k < std::min(9, 255 - sum); ++k) ++f[k];
  } else {
    int take = sum - 255;
    for (int k = 0; k < 9 && take > 0; ++k)
      if (f[k] != 0) {
        --f[k];
        --take;
      }
  }
}

// Eight pixels of a row at a time, in vectors.
constexpr int lanes_n = 8;
using flanes = float __attribute__((vector_size(lanes_n * sizeof(float))));
using ilanes = int __attribute__((vector_size(lanes_n * sizeof(int))));
using blanes = std::uint8_t __attribute__((vector_size(lanes_n)));
using slanes = std::int8_t __attribute__((vector_size(lanes_n)));

[[gnu::always_inline]] inline bool any_lane(const ilanes& m) {
  int a = 0;
  for (int k = 0; k < lanes_n; ++k) a |= m[k];
  return a != 0;
}

// Loads n (<= 8) values, the rest `pad`. A whole vector is one load of
// the vector type: copied piece by piece into a vector in memory it could
// not be read back in one.
template <typename V, typename T>
[[gnu::always_inline]] inline void load_lanes(V& v, const T* p, int n, T pad) {
  using unaligned [[gnu::aligned(alignof(T)), gnu::may_alias]] = V;
  if (n == lanes_n) {
    v = *reinterpret_cast<const unaligned*>(p);
    return;
  }
  for (int k = 0; k < lanes_n; ++k) v[k] = k < n ? p[k] : pad;
}

// Rounds the shares of one row of pixels (nine planes of sums, `plane`
// apart; a value that is not a number marks a pixel without a footprint),
// normalises their blocks and stores them with the shifts: round_shares
// and normalise pixel by pixel, in vectors. The correction by one to three
// steps goes to the shares of rank below the steps, the rank counting the
// larger shares and the equal ones of lower number; other sums take the
// pixel-by-pixel road.
MA_CLONES void store_row(const Build& g, const Block& b, std::size_t plane, int y,
                         BlockResult& res) {
  const std::size_t base = static_cast<std::size_t>(y - 1) * g.xmax_lut;
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  for (int k0 = 0; k0 < g.xnum; k0 += lanes_n) {
    const int n = std::min(lanes_n, g.xnum - k0);
    flanes a[9];
    ilanes f[9];
    ilanes sum{};
    for (int q = 0; q < 9; ++q) {
      load_lanes(a[q], b.sums.data() + q * plane + k0, n, 0.0f);
      const flanes p = 255.0f * a[q];
      const flanes half = p >= 0.0f ? flanes{} + 0.5f : flanes{} - 0.5f;
      f[q] = __builtin_convertvector(p + half, ilanes);
      sum += f[q];
    }
    const ilanes d = sum - 255;
    const ilanes wanted = d < 0 ? -d : d;
    const ilanes by = d < 0 ? ilanes{} + 1 : ilanes{} - 1;
    for (int q = 0; q < 9; ++q) {
      ilanes rank{};
      for (int j = 0; j < 9; ++j) {
        if (j < q) rank -= a[j] >= a[q];
        if (j > q) rank -= a[j] > a[q];
      }
      f[q] += rank < wanted ? by : ilanes{};
    }
    flanes value;
    load_lanes(value, b.values.data() + k0, n, nan);
    const ilanes none = value != value;
    const ilanes odd = (wanted > 3) & ~none;
    if (any_lane(odd)) {
      for (int l = 0; l < n; ++l) {
        if (!odd[l]) continue;
        float one[9];
        int rounded[9];
        for (int q = 0; q < 9; ++q) one[q] = a[q][l];
        round_shares(one, rounded);
        for (int q = 0; q < 9; ++q) f[q][l] = rounded[q];
      }
    }
    for (int q = 0; q < 9; ++q) f[q] = none ? ilanes{} + (q == 4 ? 255 : 0) : f[q] & 0xff;

    ilanes xs, ys;
    load_lanes(xs, b.ox.data() + k0, n, 0);
    load_lanes(ys, b.oy.data() + k0, n, 0);
    res.x_clamped = res.x_clamped || any_lane((xs > 127) | (xs < -127));
    res.y_clamped = res.y_clamped || any_lane((ys > 127) | (ys < -127));
    xs = xs > 127 ? ilanes{} + 127 : (xs < -127 ? ilanes{} - 127 : xs);
    ys = ys > 127 ? ilanes{} + 127 : (ys < -127 ? ilanes{} - 127 : ys);
    // An empty first column, then an empty first row, moved out of the block.
    const ilanes cx = (f[0] | f[3] | f[6]) == 0;
    xs = (cx & (xs != 127)) ? xs + 1 : xs;
    for (int r = 0; r < 9; r += 3) {
      f[r] = cx ? f[r + 1] : f[r];
      f[r + 1] = cx ? f[r + 2] : f[r + 1];
      f[r + 2] = cx ? ilanes{} : f[r + 2];
    }
    const ilanes cy = (f[0] | f[1] | f[2]) == 0;
    ys = (cy & (ys != 127)) ? ys + 1 : ys;
    for (int q = 0; q < 9; ++q) f[q] = cy ? (q < 6 ? f[q + 3] : ilanes{}) : f[q];

    const std::size_t e = base + static_cast<std::size_t>(k0);
    const slanes sx = __builtin_convertvector(xs, slanes), sy = __builtin_convertvector(ys, slanes);
    std::memcpy(g.x_shift + e, &sx, static_cast<std::size_t>(n));
    std::memcpy(g.y_shift + e, &sy, static_cast<std::size_t>(n));
    std::uint8_t* planes = g.fractions + vso_lut_share(g.xmax_lut, k0 + 1, y, 0);
    for (int q = 0; q < 9; ++q) {
      const blanes v = __builtin_convertvector(f[q], blanes);
      std::memcpy(planes + static_cast<std::size_t>(q) * g.xmax_lut, &v,
                  static_cast<std::size_t>(n));
    }
  }
}

// The footprints of one row of pixels, from the displacements of its lower
// (dx0, dy0) and upper (dx1, dy1) edge points, eight at a time: block
// origins, the corners in block coordinates, the triangle areas (in double)
// and the value 1 / (total area); a pixel without a finite footprint of
// some area gets corners and value that are not numbers.
MA_CLONES void footprints_row(const float* dx0, const float* dx1, const float* dy0,
                              const float* dy1, int xnum, Block& b, std::size_t w) {
  using dlanes = double __attribute__((vector_size(lanes_n * sizeof(double))));
  using unaligned_f [[gnu::aligned(alignof(float)), gnu::may_alias]] = flanes;
  using unaligned_i [[gnu::aligned(alignof(int)), gnu::may_alias]] = ilanes;
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  const flanes none = flanes{} + nan;
  for (int k0 = 0; k0 < xnum; k0 += lanes_n) {
    const int n = std::min(lanes_n, xnum - k0);
    flanes blx, bly, brx, bry, tlx, tly, trx, try_;
    load_lanes(blx, dx0 + k0, n, 0.0f);
    load_lanes(bly, dy0 + k0, n, 0.0f);
    load_lanes(brx, dx0 + k0 + 1, n, 0.0f);
    load_lanes(bry, dy0 + k0 + 1, n, 0.0f);
    load_lanes(tlx, dx1 + k0, n, 0.0f);
    load_lanes(tly, dy1 + k0, n, 0.0f);
    load_lanes(trx, dx1 + k0 + 1, n, 0.0f);
    load_lanes(try_, dy1 + k0 + 1, n, 0.0f);
    brx += 1.0f, trx += 1.0f, tly += 1.0f, try_ += 1.0f;
    // std::min, lane by lane.
    const flanes xb = brx < blx ? brx : blx, xt = trx < tlx ? trx : tlx;
    const flanes yb = bry < bly ? bry : bly, yt = try_ < tly ? try_ : tly;
    const flanes low[2] = {xt < xb ? xt : xb, yt < yb ? yt : yb};
    const ilanes finite = (blx - blx == 0.0f) & (bly - bly == 0.0f) & (brx - brx == 0.0f) &
                          (bry - bry == 0.0f) & (tlx - tlx == 0.0f) & (tly - tly == 0.0f) &
                          (trx - trx == 0.0f) & (try_ - try_ == 0.0f);
    // The block origins: trunc of the clamped value, less one below 0.
    ilanes org[2];
    for (int d = 0; d < 2; ++d) {
      const flanes& v = low[d];
      const flanes c = v < -1.0e6f ? flanes{} - 1.0e6f : (v > 1.0e6f ? flanes{} + 1.0e6f : v);
      const ilanes o = __builtin_convertvector(c, ilanes) + (v < 0.0f);
      org[d] = finite ? o : ilanes{};
    }
    const ilanes& ox = org[0];
    const ilanes& oy = org[1];
    // The areas of the triangles (BL, BR, TL) and (TR, BR, TL) in double.
    const dlanes wblx = __builtin_convertvector(blx, dlanes);
    const dlanes wbly = __builtin_convertvector(bly, dlanes);
    const dlanes wbrx = __builtin_convertvector(brx, dlanes);
    const dlanes wbry = __builtin_convertvector(bry, dlanes);
    const dlanes wtlx = __builtin_convertvector(tlx, dlanes);
    const dlanes wtly = __builtin_convertvector(tly, dlanes);
    const dlanes wtrx = __builtin_convertvector(trx, dlanes);
    const dlanes wtry = __builtin_convertvector(try_, dlanes);
    const dlanes ca = (wbrx - wblx) * (wtly - wbly) - (wtlx - wblx) * (wbry - wbly);
    const dlanes cb = (wbrx - wtrx) * (wtly - wtry) - (wtlx - wtrx) * (wbry - wtry);
    const dlanes a = 0.5 * (ca < 0.0 ? -ca : ca);
    const dlanes bb = 0.5 * (cb < 0.0 ? -cb : cb);
    const ilanes valid = finite & __builtin_convertvector(a + bb > 1.0e-6, ilanes);
    const flanes fx = __builtin_convertvector(ox, flanes), fy = __builtin_convertvector(oy, flanes);
    const flanes local[8] = {blx - fx, bly - fy, brx - fx, bry - fy,
                             tlx - fx, tly - fy, trx - fx, try_ - fy};
    const flanes value = valid ? __builtin_convertvector(1.0 / (a + bb), flanes) : none;
    const flanes area_a = __builtin_convertvector(a, flanes);
    const flanes area_b = __builtin_convertvector(bb, flanes);
    auto put = [&](float* p, const flanes& v) {
      if (n == lanes_n)
        *reinterpret_cast<unaligned_f*>(p) = v;
      else
        for (int k = 0; k < n; ++k) p[k] = v[k];
    };
    auto put_int = [&](int* p, const ilanes& v) {
      if (n == lanes_n)
        *reinterpret_cast<unaligned_i*>(p) = v;
      else
        for (int k = 0; k < n; ++k) p[k] = v[k];
    };
    for (int q = 0; q < 8; ++q) put(b.corners.data() + q * w + k0, valid ? local[q] : none);
    put(b.values.data() + k0, value);
    put(b.areas.data() + k0, area_a);
    put(b.areas.data() + w + k0, area_b);
    put_int(b.ox.data() + k0, ox);
    put_int(b.oy.data() + k0, oy);
  }
}

void build_block(const Build& g, int r0, BlockResult& res) {
  Block& b = thread_block();
  const int ne = g.xnum + 1;
  const int nr = std::min(edge_rows, g.ynum + 2 - r0);
  b.yedge.resize(static_cast<std::size_t>(nr));
  for (int l = 0; l < nr - 1; ++l) b.yedge[l] = g.y_axis[r0 + l - 1] - g.hy;
  b.yedge[nr - 1] = g.y_axis[r0 + nr - 3] + g.hy;
  const std::size_t n = static_cast<std::size_t>(ne) * nr;
  b.dx.resize(n);
  b.dy.resize(n);
  b.xwork.resize(4 * static_cast<std::size_t>(ne));
  b.ywork.resize(4 * static_cast<std::size_t>(nr));
  b.xint.resize(static_cast<std::size_t>(ne));
  b.yint.resize(static_cast<std::size_t>(nr));
  evaluate(*g.xd, ne, g.xedge.data(), nr, b, b.dx.data(), res.status);
  evaluate(*g.yd, ne, g.xedge.data(), nr, b, b.dy.data(), res.status);
  if (res.status != st_good_value) return;

  // A row at a time: the footprints in their block coordinates, then all
  // their triangles re-binned together, then the shares rounded and stored.
  const std::size_t w = static_cast<std::size_t>(g.xnum);
  // Planes of sums a little more than a row apart: at a power of two apart
  // their loads would wait on unrelated stores at the same low address bits.
  const std::size_t plane = w + 24;
  b.corners.resize(8 * w);
  b.values.resize(w);
  b.areas.resize(2 * w);
  b.sums.resize(9 * plane);
  b.ox.resize(w);
  b.oy.resize(w);
  float* c[8];
  for (int q = 0; q < 8; ++q) c[q] = b.corners.data() + q * w;
  const ma_tri_quads quads{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                           b.values.data(), b.areas.data(), b.areas.data() + w};
  int xcount = 0, ycount = 0;
  for (int row = 0; row < nr - 1; ++row) {
    const int y = r0 + row;
    const float* dx0 = b.dx.data() + static_cast<std::size_t>(row) * ne;
    const float* dx1 = dx0 + ne;
    const float* dy0 = b.dy.data() + static_cast<std::size_t>(row) * ne;
    const float* dy1 = dy0 + ne;
    footprints_row(dx0, dx1, dy0, dy1, g.xnum, b, w);
    std::fill(b.sums.begin(), b.sums.end(), 0.0f);
    ma_trirebin_blocks3(quads, 0, g.xnum - 1, b.sums.data(), static_cast<std::ptrdiff_t>(plane),
                        xcount, ycount);
    store_row(g, b, plane, y, res);
  }
  res.xcount += xcount;
  res.ycount += ycount;
}

}  // namespace

bool VsoLookupTable::allocate(int xmax, int ymax) {
  if (xmax < 1 || ymax < 1) return false;
  const std::size_t n = static_cast<std::size_t>(xmax) * static_cast<std::size_t>(ymax);
  try {
    std::vector<std::int8_t> xs(n), ys(n);
    std::vector<std::uint8_t> fr(9 * n);
    x_shift.swap(xs);
    y_shift.swap(ys);
    fractions.swap(fr);
  } catch (const std::bad_alloc&) {
    return false;
  }
  xmax_lut = xnum_lut = xmax;
  ymax_lut = ynum_lut = ymax;
  lut_defined = false;
  return true;
}

int vso_lut_size(float limit, int maxdat) {
  const double n = std::trunc(static_cast<double>(limit) - 1.0e-5) + 1.0;
  if (!(n >= 1.0)) return std::min(1, maxdat);
  return n >= static_cast<double>(maxdat) ? maxdat : static_cast<int>(n);
}

void vso_sdlut(float, float, float, float, const bicubic_spline& x_distortion,
               const bicubic_spline& y_distortion, int xmaxdat, int ymaxdat, const float* x_axis,
               const float* y_axis, int xmax_lut, int ymax_lut, int xnum_lut, int ynum_lut,
               std::int8_t* x_shift, std::int8_t* y_shift, std::uint8_t* fractions,
               bool& lut_defined, int& status) {
  static constexpr const char* position = "Subroutine VSO_SDLUT V0.4";
  if (!check_table(position, xmaxdat, ymaxdat, xmax_lut, ymax_lut, xnum_lut, ynum_lut, status))
    return;
  if (xnum_lut > xmaxdat) return st_set(vso_bad_xregion, position, status);
  if (ynum_lut > ymaxdat) return st_set(vso_bad_yregion, position, status);
  lut_defined = false;

  // The work arrays follow the table being built, whatever its origin.
  Build g;
  g.xnum = xnum_lut, g.ynum = ynum_lut, g.xmax_lut = xmax_lut;
  g.y_axis = y_axis;
  g.hy = half_width(y_axis, ynum_lut, ymaxdat);
  const float hx = half_width(x_axis, xnum_lut, xmaxdat);
  g.xd = &x_distortion;
  g.yd = &y_distortion;
  g.x_shift = x_shift, g.y_shift = y_shift, g.fractions = fractions;
  try {
    g.xedge.resize(static_cast<std::size_t>(xnum_lut) + 1);
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, position, status);
  }
  for (int k = 0; k < xnum_lut; ++k) g.xedge[k] = x_axis[k] - hx;
  g.xedge[xnum_lut] = x_axis[xnum_lut - 1] + hx;

  // A faulty spline is reported once, from one point, not by every block.
  {
    float value = 0.0f, ypos = y_axis[0], xw[4], yw[4];
    int xi[1], yi[1];
    for (const bicubic_spline* s : {&x_distortion, &y_distortion}) {
      ma_cal_2dncubspline(1, static_cast<int>(s->tx.size()), s->nx, s->tx.data(),
                          static_cast<int>(s->ty.size()), s->ny, s->ty.data(),
                          static_cast<int>(s->c.size()), s->c.data(), 1, g.xedge.data(), 1, &ypos,
                          1, 1, 1, 1, 4, 4, &value, xw, yw, xi, yi, status);
      if (status != st_good_value) return;
    }
  }

  io_write("INFO: Starting to create spatial distortion look-up table", status);
  float elapsed0 = 0.0f, cpu0 = 0.0f;
  io_times(elapsed0, cpu0, status);

  const int blocks = (ynum_lut + block_rows - 1) / block_rows;
  std::vector<BlockResult> results(static_cast<std::size_t>(blocks));
  for_row_blocks(0, blocks - 1, 1, [&](int b0, int b1) {
    for (int b = b0; b <= b1; ++b)
      build_block(g, 1 + b * block_rows, results[static_cast<std::size_t>(b)]);
  });

  BlockResult total;
  int done = blocks;
  for (int b = 0; b < blocks; ++b) {
    const BlockResult& r = results[static_cast<std::size_t>(b)];
    if (r.status != st_good_value) {
      done = b;
      break;
    }
    total.xcount += r.xcount;
    total.ycount += r.ycount;
    total.x_clamped = total.x_clamped || r.x_clamped;
    total.y_clamped = total.y_clamped || r.y_clamped;
  }
  const int rows_done = std::min(ynum_lut, done * block_rows);
  for (int y = 200; y <= rows_done; y += 200)
    io_write("INFO: Number of rows calculated = " + iw(y, 6) + " (" +
                 iw(static_cast<int>(100.0f * static_cast<float>(y) /
                                     static_cast<float>(ynum_lut)),
                    3) +
                 "%)",
             status);
  if (done < blocks) {
    status = results[static_cast<std::size_t>(done)].status;
    st_save(position);
    return;
  }

  float elapsed1 = 0.0f, cpu1 = 0.0f;
  io_times(elapsed1, cpu1, status);
  io_write("INFO: Time for creation of LUT = " + fixed(elapsed1 - elapsed0, 12, 2) + " seconds",
           status);
  io_write("INFO: CPU Time for creation of LUT = " + fixed(cpu1 - cpu0, 12, 2) + " seconds",
           status);
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? total.x_clamped : total.y_clamped)) continue;
    io_write(std::string("WARNING: At one or more positions the ") + (axis == 0 ? "X" : "Y") +
                 "-distortion was too large to be",
             status);
    io_write("         stored in the look-up table (+-127 pixels). At these points", status);
    io_write("         the distortion is set to the maximum storable value. If this", status);
    io_write("         only affects the extremes of the detector it is probably not", status);
    io_write("         important.", status);
  }
  if (total.xcount > 0) {
    io_write("WARNING: " + iw(total.xcount, 10) + " triangles have been ignored, because they require",
             status);
    io_write("         re-binning into more than three output pixels (X-direction).", status);
  }
  if (total.ycount > 0) {
    io_write("WARNING: " + iw(total.ycount, 10) + " triangles have been ignored, because they require",
             status);
    io_write("         re-binning into more than three output pixels (Y-direction).", status);
  }
  if (status == st_good_value) lut_defined = true;
}

namespace {

// The general road for one pixel: bounds and shares tested one by one.
void general_pixel(float v, float overload, int ox, int oy, const std::uint8_t* f,
                   std::size_t plane, int xmaxdat, int oxs, int oys, int oxe, int oye,
                   float* out) {
  const bool normal = v < overload;
  const double whole = 255.0 * static_cast<double>(v);
  for (int j = 0; j < 3; ++j) {
    const int r = oy + j;
    if (r < oys || r > oye) continue;
    float* o = out + ma_index(xmaxdat, 1, r);
    for (int i = 0; i < 3; ++i) {
      const int c = ox + i;
      const std::uint8_t share = f[static_cast<std::size_t>(i + 3 * j) * plane];
      if (share == 0 || c < oxs || c > oxe) continue;
      if (normal)
        o[c - 1] += static_cast<float>(share) * v;
      else
        o[c - 1] = static_cast<float>(static_cast<double>(o[c - 1]) + whole);
    }
  }
}

// A value the shares carry as they are: below the over-load and finite.
[[gnu::always_inline]] inline bool plain_value(float v, float overload) {
  return v < overload && v >= -std::numeric_limits<float>::max();
}

// Adds the three share planes f0, f1, f2 of one block row, weighted by w,
// along one output row: o[i + t] += f_i[t] w[t] for t < n, the planes in
// order for every element, as three passes of one plane each would add
// them. The elements that take all three planes are the vector loop.
[[gnu::always_inline]] inline void add_share_row(float* __restrict o,
                                                 const std::uint8_t* __restrict f0,
                                                 const std::uint8_t* __restrict f1,
                                                 const std::uint8_t* __restrict f2,
                                                 const float* __restrict w, int n) {
  auto edge = [&](int m) {
    float v = o[m];
    if (m < n) v += static_cast<float>(f0[m]) * w[m];
    if (m >= 1 && m - 1 < n) v += static_cast<float>(f1[m - 1]) * w[m - 1];
    if (m >= 2 && m - 2 < n) v += static_cast<float>(f2[m - 2]) * w[m - 2];
    o[m] = v;
  };
  if (n < 2) {
    for (int m = 0; m < n + 2; ++m) edge(m);
    return;
  }
  edge(0);
  edge(1);
  for (int m = 2; m < n; ++m) {
    float v = o[m];
    v += static_cast<float>(f0[m]) * w[m];
    v += static_cast<float>(f1[m - 1]) * w[m - 1];
    v += static_cast<float>(f2[m - 2]) * w[m - 2];
    o[m] = v;
  }
  edge(n);
  edge(n + 1);
}

// The end of the run of equal shifts that starts at t0, eight pixels at a
// time (the first differing byte is the lowest on a little-endian machine).
[[gnu::always_inline]] inline int run_end(const std::int8_t* sx, const std::int8_t* sy, int t0,
                                          int n) {
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  const std::uint64_t bx = ones * static_cast<std::uint8_t>(sx[t0]);
  const std::uint64_t by = ones * static_cast<std::uint8_t>(sy[t0]);
  int t = t0 + 1;
  for (; t + 8 <= n; t += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, sx + t, 8);
    std::memcpy(&b, sy + t, 8);
    const std::uint64_t d = (a ^ bx) | (b ^ by);
    if (d != 0) return t + __builtin_ctzll(d) / 8;
  }
  while (t < n && sx[t] == sx[t0] && sy[t] == sy[t0]) ++t;
  return t;
}

// Asks for the cache lines of p[0..bytes).
[[gnu::always_inline]] inline void prefetch(const void* p, std::size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (std::size_t k = 0; k < bytes; k += 64) __builtin_prefetch(c + k);
}

// One input row through the table into the output (rows of stride
// xmaxdat); fr points at the row's first share plane, planes `plane` bytes
// apart. The row is cut into runs of neighbouring pixels with the same
// shifts: along a run the three planes of each block row add to one output
// row, a plain vector sum. Pixels whose block leaves the output region,
// over-loaded and non-finite values take the general road (their vector
// weight is 0). `next`: another input row follows this one.
MA_CLONES void fast_row(int y, int xs, int xe, const std::int8_t* sx, const std::int8_t* sy,
                        const std::uint8_t* fr, std::size_t plane, float overload, int xmaxdat,
                        const float* in, int oxs, int oys, int oxe, int oye, float* out,
                        bool next) {
  thread_local std::vector<float> weights;
  const int n = xe - xs + 1;
  weights.resize(static_cast<std::size_t>(n));
  float* w = weights.data();
  const float* v = in + (xs - 1);
  // The next row's input comes from memory while this one is added (the
  // table's longer rows the hardware fetches ahead well enough).
  if (next) prefetch(v + xmaxdat, 4 * static_cast<std::size_t>(n));
  // Branch-free, so that it runs as vector code.
  constexpr float lowest = -std::numeric_limits<float>::max();
  int special = 0;
  for (int t = 0; t < n; ++t) {
    const float x = v[t];
    const int plain = static_cast<int>(x < overload) & static_cast<int>(x >= lowest);
    w[t] = plain ? x : 0.0f;
    special |= plain ^ 1;
  }
  auto general = [&](int t) {
    general_pixel(v[t], overload, xs + t + sx[t], y + sy[t], fr + t, plane, xmaxdat, oxs, oys,
                  oxe, oye, out);
  };
  int t0 = 0;
  while (t0 < n) {
    const int ax = sx[t0], ay = sy[t0];
    const int t1 = run_end(sx, sy, t0, n);
    // The part [a, b) of the run whose blocks lie in the output region.
    const int oy = y + ay;
    int a = t1, b = t1;
    if (oy >= oys && oy + 2 <= oye) {
      a = std::clamp(oxs - xs - ax, t0, t1);
      b = std::clamp(oxe - 1 - xs - ax, a, t1);
    }
    for (int t = t0; t < a; ++t) general(t);
    for (int t = b; t < t1; ++t) general(t);
    if (b > a) {
      const int ox = xs + a + ax;
      for (int j = 0; j < 3; ++j) {
        const std::uint8_t* f = fr + static_cast<std::size_t>(3 * j) * plane + a;
        add_share_row(out + ma_index(xmaxdat, ox, oy + j), f, f + plane, f + 2 * plane, w + a,
                      b - a);
      }
      if (special)
        for (int t = a; t < b; ++t)
          if (!plain_value(v[t], overload)) general(t);
    }
    t0 = t1;
  }
}

// Folds the shifts s[0..n) into the range mn..mx.
MA_CLONES void shift_range(const std::int8_t* s, int n, int& mn, int& mx) {
  std::int8_t lo = static_cast<std::int8_t>(mn), hi = static_cast<std::int8_t>(mx);
  for (int t = 0; t < n; ++t) {
    lo = s[t] < lo ? s[t] : lo;
    hi = s[t] > hi ? s[t] : hi;
  }
  mn = lo;
  mx = hi;
}

// Input rows a band of the kernel holds: the blocks are fixed by the region
// alone, so the order of the sums never depends on the threads.
constexpr int fast_band_rows = 32;

// What FAST CORRECTION adds around the kernel: every row of the output
// array (`rows` of them, xmaxdat wide) zeroed before any band adds to it and
// scaled once the last band that reaches it is done. A band zeroes the rows
// it reaches that are still unzeroed and, in the second round, scales them
// while they are in cache; the rows of the first round that the second
// never reaches are finished at the end. Bands of one round reach disjoint
// rows, so no row is touched by two cores at once.
struct FastFinish {
  int rows;
  float scale;
  std::vector<std::uint8_t> zeroed, scaled;  // by row, 1-based
};

void fast_correction(int xmax_lut, const std::int8_t* x_shift, const std::int8_t* y_shift,
                     const std::uint8_t* fractions, float overload, int xmaxdat, int in_xs,
                     int in_ys, int in_xe, int in_ye, const float* data, int out_xs, int out_ys,
                     int out_xe, int out_ye, float* output, FastFinish* finish) {
  const std::size_t plane = static_cast<std::size_t>(xmax_lut);
  const std::size_t width = static_cast<std::size_t>(xmaxdat);
  auto row = [&](int y) {
    const std::size_t t = static_cast<std::size_t>(y - 1) * plane + (in_xs - 1);
    fast_row(y, in_xs, in_xe, x_shift + t, y_shift + t,
             fractions + vso_lut_share(xmax_lut, in_xs, y, 0), plane, overload, xmaxdat,
             data + ma_index(xmaxdat, 1, y), out_xs, out_ys, out_xe, out_ye, output, y < in_ye);
  };
  auto zero = [&](int r) {
    std::fill_n(output + static_cast<std::size_t>(r - 1) * width, width, 0.0f);
    finish->zeroed[static_cast<std::size_t>(r)] = 1;
  };
  auto scale = [&](int r) {
    const float c = finish->scale;
    float* p = output + static_cast<std::size_t>(r - 1) * width;
    for (std::size_t x = 0; x < width; ++x) p[x] *= c;
    finish->scaled[static_cast<std::size_t>(r)] = 1;
  };
  auto finish_rest = [&] {
    if (finish == nullptr) return;
    for_row_blocks(1, finish->rows, 64, [&](int r0, int r1) {
      for (int r = r0; r <= r1; ++r) {
        if (finish->zeroed[static_cast<std::size_t>(r)] == 0) zero(r);
        else if (finish->scaled[static_cast<std::size_t>(r)] == 0) scale(r);
      }
    });
  };
  if (in_xe < in_xs || in_ye < in_ys) return finish_rest();
  const int bands = (in_ye - in_ys + fast_band_rows) / fast_band_rows;
  // The output rows each band reaches; bands two apart that never share a
  // row run side by side, the even ones before the odd ones.
  std::vector<int> lo(static_cast<std::size_t>(bands)), hi(static_cast<std::size_t>(bands));
  for_row_blocks(0, bands - 1, 1, [&](int b0, int b1) {
    for (int b = b0; b <= b1; ++b) {
      const int y0 = in_ys + b * fast_band_rows, y1 = std::min(in_ye, y0 + fast_band_rows - 1);
      int mn = 127, mx = -128;
      for (int y = y0; y <= y1; ++y)
        shift_range(y_shift + static_cast<std::size_t>(y - 1) * xmax_lut + (in_xs - 1),
                    in_xe - in_xs + 1, mn, mx);
      lo[static_cast<std::size_t>(b)] = y0 + mn;
      hi[static_cast<std::size_t>(b)] = y1 + mx + 2;
    }
  });
  bool apart = true;
  for (int b = 0; b + 2 < bands; ++b)
    if (hi[static_cast<std::size_t>(b)] >= lo[static_cast<std::size_t>(b) + 2]) apart = false;
  if (!apart) {
    if (finish != nullptr)
      for_row_blocks(1, finish->rows, 64, [&](int r0, int r1) {
        for (int r = r0; r <= r1; ++r) zero(r);
      });
    for (int y = in_ys; y <= in_ye; ++y) row(y);
    return finish_rest();
  }
  // Apart bands of one parity reach increasing, disjoint ranges of rows:
  // hi(b) < lo(b + 2) <= hi(b + 2) < lo(b + 4) ...
  for (int parity = 0; parity < 2; ++parity)
    for_row_blocks(0, (bands - parity + 1) / 2 - 1, 1, [&](int k0, int k1) {
      for (int k = k0; k <= k1; ++k) {
        const int b = 2 * k + parity;
        const int y0 = in_ys + b * fast_band_rows;
        const int y1 = std::min(in_ye, y0 + fast_band_rows - 1);
        int r0 = 1, r1 = 0;
        if (finish != nullptr) {
          r0 = std::max(1, lo[static_cast<std::size_t>(b)]);
          r1 = std::min(finish->rows, hi[static_cast<std::size_t>(b)]);
        }
        for (int r = r0; r <= r1; ++r)
          if (finish->zeroed[static_cast<std::size_t>(r)] == 0) zero(r);
        for (int y = y0; y <= y1; ++y) row(y);
        if (parity == 1)
          for (int r = r0; r <= r1; ++r) scale(r);
      }
    });
  finish_rest();
}

}  // namespace

void vso_corr_fastc(int xmax_lut, const std::int8_t* x_shift, const std::int8_t* y_shift,
                    const std::uint8_t* fractions, float overload, int xmaxdat, int,
                    int in_xs, int in_ys, int in_xe, int in_ye, const float* data, int out_xs,
                    int out_ys, int out_xe, int out_ye, float* output) {
  fast_correction(xmax_lut, x_shift, y_shift, fractions, overload, xmaxdat, in_xs, in_ys, in_xe,
                  in_ye, data, out_xs, out_ys, out_xe, out_ye, output, nullptr);
}

void vso_corr_fast_scaled(int xmax_lut, const std::int8_t* x_shift, const std::int8_t* y_shift,
                          const std::uint8_t* fractions, float overload, int xmaxdat, int ymaxdat,
                          int in_xs, int in_ys, int in_xe, int in_ye, const float* data,
                          float scale, float* output) {
  const std::size_t rows = static_cast<std::size_t>(ymaxdat) + 1;
  FastFinish finish{ymaxdat, scale, std::vector<std::uint8_t>(rows), std::vector<std::uint8_t>(rows)};
  fast_correction(xmax_lut, x_shift, y_shift, fractions, overload, xmaxdat, in_xs, in_ys, in_xe,
                  in_ye, data, 1, 1, xmaxdat, ymaxdat, output, &finish);
}

const std::string vso_overload_help[7] = {
    "In order to avoid over-loaded pixels being re-binned and their intensity",
    "spread out to an undetermined value, you can enter a \"over-loaded\" pixel",
    "value. All input pixels which have this value or more, will cause one or",
    "more output pixels to be incremented by the value regardless of the normal",
    "proportional are re-binning algorithm. Thus over-loaded pixels in the",
    "output image can be easily identified and ignored.",
    "(This can be turned-off by entering a very large value.)"};

void vso_corr_fast(float x_pixel_size, float y_pixel_size, const VsoLookupTable& table,
                   int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis,
                   const float* data, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   float& overload, float* memory_x_axis, float* memory_y_axis,
                   float* memory_data, int& status) {
  static constexpr const char* position = "Subroutine VSO_CORR_FAST V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || table.xmax_lut < 1) {
    int said = st_good_value;
    io_put(io_format("xmaxdat, xmax_lut = %6d%6d\n", xmaxdat, table.xmax_lut), said);
    return st_set(vso_bad_xdim, position, status);
  }
  if (ymaxdat < 1 || table.ymax_lut < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);

  // The table covers only its defined size: the region is cut to it.
  const int xs = xstrelm, ys = ystrelm;
  const int xe = std::min(xendelm, table.xnum_lut), ye = std::min(yendelm, table.ynum_lut);
  if (xs > xe || ys > ye) {
    io_write("WARNING: The region of interest lies outside the look-up table", status);
    return st_set(xs > xe ? vso_bad_xregion : vso_bad_yregion, position, status);
  }

  io_write("INFO: The corrected pixel dimension in X is " +
               fixed(x_pixel_size * 1000000.0, 12, 4) + " microns",
           status);
  io_write("INFO: The corrected pixel dimension in Y is " +
               fixed(y_pixel_size * 1000000.0, 12, 4) + " microns",
           status);
  io_write("", status);

  int result = 0;
  float key_value = overload;
  io_inq_rkeyvalue("#OVERLOAD_VALUE", key_value, result, status);
  if (result == 0) overload = key_value;
  static const std::string error[] = {"Enter a real value within given range"};
  float answer = overload;
  io_inpr(true, 0.0f, 1.7e38f, true, "OVER-LOADED PIXEL VALUE", vso_overload_help, error, answer,
          status);
  if (status != st_good_value) return;
  overload = answer;
  io_set_rkeyvalue("#OVERLOAD_VALUE", overload, result, status);

  if (xe < xendelm || ye < yendelm) {
    io_write("WARNING: The region of interest extends beyond the look-up table; only", status);
    io_write("         the part inside the table is corrected.", status);
  }

  float elapsed0 = 0.0f, cpu0 = 0.0f, elapsed1 = 0.0f, cpu1 = 0.0f;
  io_times(elapsed0, cpu0, status);
  constexpr float one_255th = 0.003921569f;
  vso_corr_fast_scaled(table.xmax_lut, table.x_shift.data(), table.y_shift.data(),
                       table.fractions.data(), overload, xmaxdat, ymaxdat, xs, ys, xe, ye, data,
                       one_255th, memory_data);
  io_times(elapsed1, cpu1, status);
  io_write("INFO: Time for correction = " + fixed(elapsed1 - elapsed0, 12, 2) + " seconds", status);
  io_write("INFO: CPU Time for correction = " + fixed(cpu1 - cpu0, 12, 2) + " seconds", status);

  // Axes continue past the region by its last step (one unit for one pixel).
  auto extend = [](const float* axis, int end, int n, float* out) {
    std::copy_n(axis, end, out);
    const float step = end > 1 ? axis[end - 1] - axis[end - 2] : 1.0f;
    for (int i = end + 1; i <= n; ++i) out[i - 1] = axis[end - 1] + static_cast<float>(i - end) * step;
  };
  extend(x_axis, xendelm, xmaxdat, memory_x_axis);
  extend(y_axis, yendelm, ymaxdat, memory_y_axis);
  io_write("NOTE: Corrected data is in the \"memory\" array. Use \"EXCHANGE\" in the", status);
  io_write("      main menu to transfer to the working current data array.", status);
}
