#include "detector/spline/spatial_correction.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "detector/spline/valid_region.h"
#include "maths/plane_geometry.h"
#include "maths/region_check.h"
#include "maths/spline_surface_eval.h"
#include "maths/triangle_rebin_kernel.h"
#include "services/memory.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// A footprint edge closer than this to a pixel border is not cut there.
constexpr float border_slack = 0.005f;

std::string fixed(double value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}
std::string iw(long long value, int width) { return io_integer_text(value, width); }

bool check_region(const char* position, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  int xmaxdat, int ymaxdat, int& status) {
  if (st_bad(position, status)) return false;
  if (xmaxdat < 1) st_set(vso_bad_xdim, position, status);
  else if (ymaxdat < 1) st_set(vso_bad_ydim, position, status);
  else if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat)
    st_set(vso_bad_xregion, position, status);
  else if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    st_set(vso_bad_yregion, position, status);
  return status == st_good_value;
}

// Half a pixel width over the region start..end of an axis; a region of one
// pixel takes the neighbouring step, a one-pixel axis half a unit.
float half_width(const float* axis, int start, int end, int n) {
  if (end > start) return (axis[end - 1] - axis[start - 1]) / (2.0f * (end - start));
  if (n >= 2) {
    const int i = start < n ? start : start - 1;
    return (axis[i] - axis[i - 1]) / 2.0f;
  }
  return 0.5f;
}

// The geometry one call shares between its blocks.
struct Grid {
  int xs, ys, xe, ye;        // corrected region
  int ne;                    // X edges
  int nb;                    // edge rows a block evaluates
  int xmaxdat, ymaxdat;
  float hy, sy, y1;          // Y half width, step and first axis value
  const float* y_axis;
  std::vector<float> xedge;  // data coordinates of the X edges
  std::vector<float> xpix;   // their pixel coordinates
  const bicubic_spline* xd;
  const bicubic_spline* yd;
};

// One block's displaced edge points as output pixel coordinates, ne wide.
struct Corners {
  int r0 = 0, rows = 0;  // first pixel row and number of pixel rows
  std::vector<float> cx, cy;
  std::vector<float> yedge, xwork, ywork;  // evaluator scratch
  std::vector<int> xint, yint;
};

// Each thread keeps its block buffers from call to call: fresh pages for
// every block cost more than the re-binning itself.
Corners& thread_corners() {
  thread_local Corners corners;
  return corners;
}

void evaluate(const bicubic_spline& s, const Grid& g, const float* yedge, int nr, float* out,
              std::vector<float>& xwork, std::vector<float>& ywork, std::vector<int>& xint,
              std::vector<int>& yint, int& status) {
  ma_cal_2dncubspline(1, static_cast<int>(s.tx.size()), s.nx, s.tx.data(),
                      static_cast<int>(s.ty.size()), s.ny, s.ty.data(),
                      static_cast<int>(s.c.size()), s.c.data(), g.ne, g.xedge.data(), nr, yedge,
                      1, 1, g.ne, nr, 4 * g.ne, 4 * nr, out, xwork.data(), ywork.data(),
                      xint.data(), yint.data(), status);
}

// Evaluates the splines on the edge points of the block starting at row r0
// (the X one only when with_x: the rows a block reaches need only Y). The
// buffers of `c` are reused from block to block.
void block_corners(const Grid& g, int r0, bool with_x, Corners& c, int& status) {
  const int nr = std::min(g.nb, g.ye + 2 - r0);
  c.r0 = r0;
  c.rows = nr - 1;
  c.yedge.resize(static_cast<std::size_t>(nr));
  for (int l = 1; l < nr; ++l) c.yedge[l - 1] = g.y_axis[r0 + l - 2] - g.hy;
  c.yedge[nr - 1] = g.y_axis[r0 + nr - 3] + g.hy;
  const std::size_t n = static_cast<std::size_t>(g.ne) * nr;
  c.cx.resize(n);
  c.cy.resize(n);
  c.xwork.resize(4 * static_cast<std::size_t>(g.ne));
  c.ywork.resize(4 * static_cast<std::size_t>(nr));
  c.xint.resize(static_cast<std::size_t>(g.ne));
  c.yint.resize(static_cast<std::size_t>(nr));
  if (with_x)
    evaluate(*g.xd, g, c.yedge.data(), nr, c.cx.data(), c.xwork, c.ywork, c.xint, c.yint, status);
  evaluate(*g.yd, g, c.yedge.data(), nr, c.cy.data(), c.xwork, c.ywork, c.xint, c.yint, status);
  if (status != st_good_value) return;
  for (int l = 0; l < nr; ++l) {
    const float py = (c.yedge[l] - g.y1) / g.sy + 0.5f;
    float* x = c.cx.data() + static_cast<std::size_t>(l) * g.ne;
    float* y = c.cy.data() + static_cast<std::size_t>(l) * g.ne;
    if (with_x)
      for (int k = 0; k < g.ne; ++k) x[k] += g.xpix[k];
    for (int k = 0; k < g.ne; ++k) y[k] += py;
  }
}

// Output rows a block can reach, from its displaced edge points; false when
// a point is not finite (the band is then the whole array).
bool block_band(const Grid& g, const Corners& c, int& lo, int& hi) {
  float mn = c.cy[0], mx = c.cy[0];
  bool finite = true;
  for (float v : c.cy) {
    if (!std::isfinite(v)) finite = false;
    mn = std::min(mn, v);
    mx = std::max(mx, v);
  }
  if (!finite) return false;
  lo = static_cast<int>(std::clamp(std::floor(mn) + 1.0f, 1.0f, static_cast<float>(g.ymaxdat)));
  hi = static_cast<int>(std::clamp(std::floor(mx) + 1.0f, 1.0f, static_cast<float>(g.ymaxdat)));
  return true;
}

// Shares of the interval lo..hi over unit pixels (pixel c covers c - 1..c).
// Returns false when the interval is not finite or lies beyond all pixels
// 1..n; `ignored` is set for a span above 3 or folded across a border, which
// then keeps only its first pixel with share 0.
struct Shares {
  int first = 0, last = 0;  // every use follows a true shares(), which the compiler cannot see
  float f[4];
};
[[gnu::always_inline]] inline bool shares(float lo, float hi, int n, Shares& s, bool& ignored) {
  ignored = false;
  if (!(std::isfinite(lo) && std::isfinite(hi))) {
    ignored = true;
    return false;
  }
  const float a = std::floor(lo);
  float span = std::max(std::floor(hi - border_slack), a) - a;
  if (std::floor(hi) < a) span = -1.0f;
  if (span < 0.0f || span > 3.0f) {
    // Kept as its first pixel alone, with share 0 (whole for an over-load).
    ignored = true;
    if (a + 1.0f < 1.0f || a + 1.0f > static_cast<float>(n)) return false;
    s.first = s.last = static_cast<int>(a) + 1;
    s.f[0] = 0.0f;
    return true;
  }
  if (a + 1.0f > static_cast<float>(n) || a + 1.0f + span < 1.0f) return false;
  s.first = static_cast<int>(a) + 1;
  const int m = static_cast<int>(span);
  s.last = s.first + m;
  if (m == 0) {
    s.f[0] = 1.0f;
    return true;
  }
  const float w = hi - lo;
  s.f[0] = (static_cast<float>(s.first) - lo) / w;
  const float inner = 1.0f / w;
  float rest = 1.0f - s.f[0];
  for (int k = 1; k < m; ++k) {
    s.f[k] = inner;
    rest -= inner;
  }
  s.f[m] = rest;
  return true;
}

struct Counts {
  long long x = 0, y = 0;
};

// Edge-centre re-binning of input row j, added into the output: pixel i
// spans xc[i - xs] to xc[i - xs + 1] in X and yb[i - xs] to yt[i - xs] in Y
// (displaced edge centres, output pixel coordinates).
void rebin_edge_row(const Grid& g, int j, const float* xc, const float* yb, const float* yt,
                    const float* data, float overload, float* out, Counts& counts) {
  const float* in = data + ma_index(g.xmaxdat, 1, j);
  for (int i = g.xs; i <= g.xe; ++i) {
    const int k = i - g.xs;
    const float v = in[i - 1];
    Shares sx, sy;
    bool ix, iy;
    const bool any_x = shares(xc[k], xc[k + 1], g.xmaxdat, sx, ix);
    const bool any_y = shares(yb[k], yt[k], g.ymaxdat, sy, iy);
    counts.x += ix;
    counts.y += iy;
    if (!any_x || !any_y) continue;
    const int c1 = std::max(sx.first, 1), c2 = std::min(sx.last, g.xmaxdat);
    const int r1 = std::max(sy.first, 1), r2 = std::min(sy.last, g.ymaxdat);
    const bool over = v >= overload;
    for (int r = r1; r <= r2; ++r) {
      float* o = out + ma_index(g.xmaxdat, 1, r);
      const float vy = over ? v : v * sy.f[r - sy.first];
      for (int cc = c1; cc <= c2; ++cc) o[cc - 1] += over ? v : vy * sx.f[cc - sx.first];
    }
  }
}

// The edge centres of the block's pixel row `row`: ne in X, ne - 1 below
// and above.
void edge_centres_of_row(const Grid& g, const Corners& c, int row, float* xc, float* yb,
                         float* yt) {
  const int ne = g.ne;
  const float* cx0 = c.cx.data() + static_cast<std::size_t>(row) * ne;
  const float* cx1 = cx0 + ne;
  const float* cy0 = c.cy.data() + static_cast<std::size_t>(row) * ne;
  const float* cy1 = cy0 + ne;
  for (int k = 0; k < ne; ++k) xc[k] = 0.5f * (cx0[k] + cx1[k]);
  for (int k = 0; k + 1 < ne; ++k) {
    yb[k] = 0.5f * (cy0[k] + cy0[k + 1]);
    yt[k] = 0.5f * (cy1[k] + cy1[k + 1]);
  }
}

// Edge-centre re-binning of one block, added into the output.
void rebin_edge_centres(const Grid& g, const Corners& c, const float* data, float overload,
                        float* out, Counts& counts) {
  thread_local std::vector<float> centres;
  const std::size_t ne = static_cast<std::size_t>(g.ne);
  centres.resize(3 * ne);
  float* xc = centres.data();
  float* yb = xc + ne;
  float* yt = yb + ne;
  for (int row = 0; row < c.rows; ++row) {
    edge_centres_of_row(g, c, row, xc, yb, yt);
    rebin_edge_row(g, c.r0 + row, xc, yb, yt, data, overload, out, counts);
  }
}

// Corner re-binning of one block, added into the output.
void rebin_corners(const Grid& g, const Corners& c, const float* data, float overload, float* out,
                   Counts& counts) {
  const int ne = g.ne;
  int xcount = 0, ycount = 0;
  for (int row = 0; row < c.rows; ++row) {
    const int j = c.r0 + row;
    const float* cx0 = c.cx.data() + static_cast<std::size_t>(row) * ne;
    const float* cx1 = cx0 + ne;
    const float* cy0 = c.cy.data() + static_cast<std::size_t>(row) * ne;
    const float* cy1 = cy0 + ne;
    const float* in = data + ma_index(g.xmaxdat, 1, j);
    for (int i = g.xs; i <= g.xe; ++i) {
      const int k = i - g.xs;
      const float blx = cx0[k], bly = cy0[k], brx = cx0[k + 1], bry = cy0[k + 1];
      const float tlx = cx1[k], tly = cy1[k], trx = cx1[k + 1], try_ = cy1[k + 1];
      const float v = in[i - 1];
      if (v >= overload) {
        const float xmn = std::min(std::min(blx, brx), std::min(tlx, trx));
        const float xmx = std::max(std::max(blx, brx), std::max(tlx, trx));
        const float ymn = std::min(std::min(bly, bry), std::min(tly, try_));
        const float ymx = std::max(std::max(bly, bry), std::max(tly, try_));
        if (!(std::isfinite(xmn) && std::isfinite(xmx) && std::isfinite(ymn) &&
              std::isfinite(ymx)))
          continue;
        // trunc toward zero: a footprint within -1..0 still reaches pixel 1.
        const float fx = std::trunc(xmn) + 1.0f;
        const float lx = std::max(std::trunc(xmx - border_slack) + 1.0f, fx);
        const float fy = std::trunc(ymn) + 1.0f;
        const float ly = std::max(std::trunc(ymx - border_slack) + 1.0f, fy);
        const float xn = static_cast<float>(g.xmaxdat), yn = static_cast<float>(g.ymaxdat);
        const int c1 = static_cast<int>(std::clamp(fx, 1.0f, xn + 1.0f));
        const int c2 = static_cast<int>(std::clamp(lx, 0.0f, xn));
        const int r1 = static_cast<int>(std::clamp(fy, 1.0f, yn + 1.0f));
        const int r2 = static_cast<int>(std::clamp(ly, 0.0f, yn));
        for (int r = r1; r <= r2; ++r) {
          float* o = out + ma_index(g.xmaxdat, 1, r);
          for (int cc = c1; cc <= c2; ++cc) o[cc - 1] += v;
        }
        continue;
      }
      // Signed cross products in double: exact enough wherever the pixel lies.
      const double a = 0.5 * std::fabs((double(brx) - blx) * (double(tly) - bly) -
                                       (double(tlx) - blx) * (double(bry) - bly));
      const double b = 0.5 * std::fabs((double(brx) - trx) * (double(tly) - try_) -
                                       (double(tlx) - trx) * (double(bry) - try_));
      if (!(a + b > 1.0e-6)) continue;
      const float scale = static_cast<float>(v / (a + b));
      ma_trirebin_kernel(blx, bly, brx, bry, tlx, tly, scale, static_cast<float>(a), g.xmaxdat, 1,
                         1, g.xmaxdat, g.ymaxdat, xcount, ycount, out);
      ma_trirebin_kernel(trx, try_, brx, bry, tlx, tly, scale, static_cast<float>(b), g.xmaxdat,
                         1, 1, g.xmaxdat, g.ymaxdat, xcount, ycount, out);
    }
  }
  counts.x += xcount;
  counts.y += ycount;
}

// The geometry of a call; the knot counts and coefficients are checked
// once, on one point, so a faulty spline is reported once and not by every
// block.
bool make_grid(int xs, int ys, int xe, int ye, int nb, float hx, float hy,
               const bicubic_spline& x_distortion, const bicubic_spline& y_distortion,
               int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis, Grid& g,
               int& status) {
  g.xs = xs, g.ys = ys, g.xe = xe, g.ye = ye;
  g.ne = xe - xs + 2;
  g.nb = nb;
  g.xmaxdat = xmaxdat, g.ymaxdat = ymaxdat;
  g.hy = hy, g.sy = 2.0f * hy, g.y1 = y_axis[0];
  g.y_axis = y_axis;
  g.xd = &x_distortion;
  g.yd = &y_distortion;
  g.xedge.resize(static_cast<std::size_t>(g.ne));
  g.xpix.resize(static_cast<std::size_t>(g.ne));
  for (int k = 1; k < g.ne; ++k) g.xedge[k - 1] = x_axis[xs + k - 2] - hx;
  g.xedge[g.ne - 1] = x_axis[xe - 1] + hx;
  for (int k = 0; k < g.ne; ++k) g.xpix[k] = (g.xedge[k] - x_axis[0]) / (2.0f * hx) + 0.5f;

  float value = 0.0f, ypos = y_axis[ys - 1];
  float xw[4], yw[4];
  int xi[1], yi[1];
  for (const bicubic_spline* s : {&x_distortion, &y_distortion}) {
    ma_cal_2dncubspline(1, static_cast<int>(s->tx.size()), s->nx, s->tx.data(),
                        static_cast<int>(s->ty.size()), s->ny, s->ty.data(),
                        static_cast<int>(s->c.size()), s->c.data(), 1, g.xedge.data(), 1, &ypos,
                        1, 1, 1, 1, 4, 4, &value, xw, yw, xi, yi, status);
    if (status != st_good_value) return false;
  }
  return true;
}

using BlockRebin = void (*)(const Grid&, const Corners&, const float*, float, float*, Counts&);

void say_half_widths(float hx, float hy) {
  int said = st_good_value;  // written whatever the status
  io_put(io_format("x_half, y_half = %12.6f%12.6f\n", hx, hy), said);
}

void say_progress(int every, int total, int rows_done, int& status) {
  for (int n = every; n <= rows_done; n += every)
    io_write("INFO: Number of rows re-binned = " + iw(n, 6) + " (" +
                 iw(static_cast<int>(100.0f * static_cast<float>(n) / static_cast<float>(total)), 3) +
                 "%)",
             status);
}

void say_times(float elapsed0, float cpu0, int& status) {
  float elapsed1 = 0.0f, cpu1 = 0.0f;
  io_times(elapsed1, cpu1, status);
  io_write("INFO: Time for correction = " + fixed(elapsed1 - elapsed0, 12, 2) + " seconds", status);
  io_write("INFO: CPU Time for correction = " + fixed(cpu1 - cpu0, 12, 2) + " seconds", status);
}

void say_ignored(bool edge_centres, const Counts& counts, int& status) {
  const char* what = edge_centres ? " input pixels have been ignored, because they require"
                                  : " triangles have been ignored, because they require";
  const char* into = edge_centres ? "         re-binning into more than four output pixels"
                                  : "         re-binning into more than three output pixels";
  if (counts.x > 0) {
    io_write("WARNING: " + iw(counts.x, 10) + what, status);
    io_write(std::string(into) + " (X-direction).", status);
  }
  if (counts.y > 0) {
    io_write("WARNING: " + iw(counts.y, 10) + what, status);
    io_write(std::string(into) + " (Y-direction).", status);
  }
}

// The re-binning shared by both algorithms: geometry, blocks on the cores,
// progress and timing lines, warnings.
void rebin_through_splines(const char* position, bool edge_centres, int xstrelm, int ystrelm,
                           int xendelm, int yendelm, float overload, int xs, int ys, int xe,
                           int ye, const bicubic_spline& x_distortion,
                           const bicubic_spline& y_distortion, int xmaxdat, int ymaxdat,
                           const float* x_axis, const float* y_axis, const float* data,
                           int block_size, float* memory, int& status) {
  if (!check_region(position, xstrelm, ystrelm, xendelm, yendelm, xmaxdat, ymaxdat, status))
    return;
  const float hx = half_width(x_axis, xstrelm, xendelm, xmaxdat);
  const float hy = half_width(y_axis, ystrelm, yendelm, ymaxdat);
  if (edge_centres) say_half_widths(hx, hy);
  // Pixel coordinates come from the axis step; a step that does not
  // increase has no pixel grid to re-bin onto.
  if (!(hx > 0.0f && std::isfinite(hx))) return st_set(vso_bad_xregion, position, status);
  if (!(hy > 0.0f && std::isfinite(hy))) return st_set(vso_bad_yregion, position, status);
  const BlockRebin rebin = edge_centres ? rebin_edge_centres : rebin_corners;
  const int nb = std::max(block_size, 2);

  io_write("INFO: Starting to correct data for spatial distortion", status);
  float elapsed0 = 0.0f, cpu0 = 0.0f;
  io_times(elapsed0, cpu0, status);
  if (xe < xs || ye < ys) return;

  Grid g;
  if (!make_grid(xs, ys, xe, ye, nb, hx, hy, x_distortion, y_distortion, xmaxdat, ymaxdat, x_axis,
                 y_axis, g, status))
    return;

  const int rows_per_block = nb - 1;
  const int blocks = (ye - ys + rows_per_block) / rows_per_block;
  auto block_start = [&](int b) { return ys + b * rows_per_block; };

  // First the output rows each block reaches. Blocks two apart that never
  // reach the same row then run side by side straight into the output, the
  // even ones before the odd ones; otherwise (a wild distortion) all run in
  // order on this thread. Either way the sums do not depend on the threads.
  struct BlockState {
    int lo = 1, hi = 0;
    int status = st_good_value;
    Counts counts;
  };
  std::vector<BlockState> state(static_cast<std::size_t>(blocks));
  for_row_blocks(0, blocks - 1, 1, [&](int b0, int b1) {
    Corners& c = thread_corners();
    for (int b = b0; b <= b1; ++b) {
      BlockState& st = state[static_cast<std::size_t>(b)];
      block_corners(g, block_start(b), false, c, st.status);
      if (st.status == st_good_value && !block_band(g, c, st.lo, st.hi)) st.lo = 1, st.hi = ymaxdat;
    }
  });
  bool apart = true;
  for (int b = 0; b + 2 < blocks; ++b)
    if (state[static_cast<std::size_t>(b)].hi >= state[static_cast<std::size_t>(b) + 2].lo)
      apart = false;

  auto run_block = [&](int b) {
    BlockState& st = state[static_cast<std::size_t>(b)];
    if (st.status != st_good_value) return;
    Corners& c = thread_corners();
    block_corners(g, block_start(b), true, c, st.status);
    if (st.status != st_good_value) return;
    rebin(g, c, data, overload, memory, st.counts);
  };
  if (apart) {
    for (int parity = 0; parity < 2; ++parity)
      for_row_blocks(0, (blocks - parity + 1) / 2 - 1, 1, [&](int k0, int k1) {
        for (int k = k0; k <= k1; ++k) run_block(2 * k + parity);
      });
  } else {
    for (int b = 0; b < blocks; ++b) run_block(b);
  }

  Counts counts;
  int done = blocks;
  for (int b = 0; b < blocks; ++b) {
    const BlockState& st = state[static_cast<std::size_t>(b)];
    if (st.status != st_good_value) {
      done = b;
      break;
    }
    counts.x += st.counts.x;
    counts.y += st.counts.y;
  }

  const int every = edge_centres ? 500 : 200;
  const int total = ye - ys + 1;
  const int rows_done = std::min(total, done * rows_per_block);
  say_progress(every, total, rows_done, status);
  if (done < blocks) {
    status = state[static_cast<std::size_t>(done)].status;
    st_save(position);
    return;
  }
  say_times(elapsed0, cpu0, status);
  say_ignored(edge_centres, counts, status);
}

void say_pixel_size(float x_pixel_size, float y_pixel_size, int& status) {
  io_write("INFO: The corrected pixel dimension in X is " +
               fixed(x_pixel_size * 1000000.0, 12, 4) + " microns",
           status);
  io_write("INFO: The corrected pixel dimension in Y is " +
               fixed(y_pixel_size * 1000000.0, 12, 4) + " microns",
           status);
  io_write("", status);
}

// Writes the corrected pixel size (when `speak`) and clips the region of
// interest to the function's valid region (xs..xe, ys..ye; empty when it
// lies outside); `outside` when it reached beyond.
bool valid_region(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                  const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int& xs, int& ys, int& xe, int& ye, int& status,
                  bool speak = true, bool* outside = nullptr) {
  if (speak) say_pixel_size(function.x_pixel_size, function.y_pixel_size, status);

  bool beyond = false;
  vso_spline_valid_limits(function, xmaxdat, ymaxdat, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                          yendelm, xs, ys, xe, ye, beyond, status);
  if (status != st_good_value) return false;
  if (outside != nullptr) *outside = beyond;
  if (beyond && speak)
    vso_say_outside_valid(function.x_min, function.y_min, function.x_max, function.y_max, status);
  return true;
}

// The memory's axes continue past the region by its last step (one unit for
// one pixel).
void extend_axis(const float* axis, int end, int n, float* out) {
  std::copy_n(axis, end, out);
  const float step = end > 1 ? axis[end - 1] - axis[end - 2] : 1.0f;
  for (int i = end + 1; i <= n; ++i) out[i - 1] = axis[end - 1] + (i - end) * step;
}

}  // namespace

void vso_corr5_spatial(int xstrelm, int ystrelm, int xendelm, int yendelm, float overload,
                       int xs, int ys, int xe, int ye, const bicubic_spline& x_distortion,
                       const bicubic_spline& y_distortion, int xmaxdat, int ymaxdat,
                       const float* x_axis, const float* y_axis, const float* data,
                       int block_size, float* memory, int& status) {
  rebin_through_splines("Subroutine VSO_CORR5_SPATIAL V0.4", true, xstrelm, ystrelm, xendelm,
                        yendelm, overload, xs, ys, xe, ye, x_distortion, y_distortion, xmaxdat,
                        ymaxdat, x_axis, y_axis, data, block_size, memory, status);
}

void vso_corr6_spatial(int xstrelm, int ystrelm, int xendelm, int yendelm, float overload,
                       int xs, int ys, int xe, int ye, const bicubic_spline& x_distortion,
                       const bicubic_spline& y_distortion, int xmaxdat, int ymaxdat,
                       const float* x_axis, const float* y_axis, const float* data,
                       int block_size, float* memory, int& status) {
  rebin_through_splines("Subroutine VSO_CORR6_SPATIAL V0.7", false, xstrelm, ystrelm, xendelm,
                        yendelm, overload, xs, ys, xe, ye, x_distortion, y_distortion, xmaxdat,
                        ymaxdat, x_axis, y_axis, data, block_size, memory, status);
}

void vso_corr_spatial(bool no_prompts, const VsoDistortionFunction& function, int xmaxdat,
                      int ymaxdat, const float* x_axis, const float* y_axis, const float* data,
                      int xstrelm, int ystrelm, int xendelm, int yendelm, int& block_size,
                      float& overload, float* memory_x_axis, float* memory_y_axis,
                      float* memory_data, int& status) {
  static constexpr const char* position = "Subroutine VSO_CORR_SPATIAL V0.12";
  if (!check_region(position, xstrelm, ystrelm, xendelm, yendelm, xmaxdat, ymaxdat, status))
    return;
  int xs = 0, ys = 0, xe = 0, ye = 0;
  if (!valid_region(function, xmaxdat, ymaxdat, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                    yendelm, xs, ys, xe, ye, status))
    return;

  int result = 0;
  float key_value = overload;
  io_inq_rkeyvalue("#OVERLOAD_VALUE", key_value, result, status);
  if (result == 0) overload = key_value;

  if (!no_prompts) {
    static const std::string overload_help[] = {
        "Every input pixel at or above this value is treated as over-loaded: it",
        "increments each output pixel that its distorted outline reaches by its",
        "whole value, instead of sharing it out in proportion to the overlap.",
        "Over-loaded pixels thus stay recognisable in the corrected output, as",
        "values at or above the over-load value.",
        "Enter a very large value (e.g. 1.0e30) to re-bin every pixel",
        "proportionally (no over-load treatment)."};
    static const std::string overload_error[] = {"Enter a real value within given range"};
    float answer = overload;
    io_inpr(true, 0.0f, 1.7e38f, true, "OVER-LOADED PIXEL VALUE", overload_help, overload_error,
            answer, status);
    if (status != st_good_value) return;
    overload = answer;
    io_set_rkeyvalue("#OVERLOAD_VALUE", overload, result, status);

    static const std::string block_help[] = {
        "The distortion functions are calculated for several rows of pixel edges",
        "at a time, which saves time at the cost of memory. Where memory is",
        "plentiful a value such as 100 is good; after a failed allocation enter",
        "a smaller number (too big a number may cause page faulting).",
        "The sign selects the algorithm: positive, the centres of the edges of",
        "each distorted pixel are used and the overlaps are approximated by",
        "axis-aligned edges; negative, the corners are used and joined by",
        "straight lines into quadrilaterals, which takes about three times longer."};
    static const std::string block_error[] = {"Enter an integer within given range"};
    const int limit = yendelm - ystrelm + 2;
    // A default beyond the range would be refused when accepted as it stands.
    int answer_block = std::clamp(block_size, -limit, limit);
    for (;;) {
      io_inpi(true, -limit, limit, true,
              "NUMBER OF ROWS OF DISTORTION FUNCTIONS TO CALCULATED IN A BLOCK", block_help,
              block_error, answer_block, status);
      if (status != st_good_value) return;
      if (answer_block >= 2 || answer_block <= -2) break;
      io_write("WARNING: At least 2 rows must be calculated together i.e. >= -+2", status);
    }
    block_size = answer_block;
  }
  const int nb = std::max(std::abs(block_size), 2);

  std::fill_n(memory_data, static_cast<std::size_t>(xmaxdat) * ymaxdat, 0.0f);
  if (block_size > 0)
    vso_corr5_spatial(xstrelm, ystrelm, xendelm, yendelm, overload, xs, ys, xe, ye,
                      function.x_distortion, function.y_distortion, xmaxdat, ymaxdat, x_axis,
                      y_axis, data, nb, memory_data, status);
  else
    vso_corr6_spatial(xstrelm, ystrelm, xendelm, yendelm, overload, xs, ys, xe, ye,
                      function.x_distortion, function.y_distortion, xmaxdat, ymaxdat, x_axis,
                      y_axis, data, nb, memory_data, status);

  extend_axis(x_axis, xendelm, xmaxdat, memory_x_axis);
  extend_axis(y_axis, yendelm, ymaxdat, memory_y_axis);
  if (!no_prompts && status == st_good_value) {
    io_write("NOTE: Corrected data is in the \"memory\" array. Use \"EXCHANGE\" in the", status);
    io_write("      main menu to transfer to the working current data array.", status);
  }
}


void* vso_spatial_table_memory(std::size_t bytes) {
  constexpr std::size_t large = std::size_t(2) << 20;
  void* p = nullptr;
  if (bytes >= large) {
    const std::size_t whole = (bytes + large - 1) / large * large;
    p = std::aligned_alloc(large, whole);
    if (p != nullptr) madvise(p, whole, MADV_HUGEPAGE);
  } else {
    p = std::malloc(std::max<std::size_t>(bytes, 1));
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void VsoSpatialTableFree::operator()(void* p) const noexcept { std::free(p); }

std::size_t VsoSpatialRebin::bytes() const {
  return x_share.size * sizeof(VsoSpatialShare) + y_share.size * sizeof(float) +
         runs.size * sizeof(VsoSpatialRun) + x_wide.capacity() * sizeof(VsoSpatialWide) +
         (row_runs.capacity() + row_shares.capacity()) * sizeof(std::size_t) +
         (x_axis.capacity() + y_axis.capacity()) * sizeof(float);
}

namespace {

// No footprint: the pixel adds nothing.
constexpr std::int32_t no_share = INT32_MIN;

// A pixel over more than two output pixels, its shares kept aside until
// every pixel's are made and their place in the wide table is known.
struct WideShare {
  std::size_t at;
  VsoSpatialWide shares;
};

[[gnu::noinline, gnu::cold]] void keep_wide(std::vector<WideShare>& wide, std::size_t at,
                                            const Shares& s) {
  wide.push_back(WideShare{at, {s.f[0], s.f[1]}});
}

// The shares as kept: the first pixel, the span and what the re-binning
// needs to give every share back with the same arithmetic. Two shares are
// made as f and 1 - f, so the second is made again from the first.
VsoSpatialShare keep_share(bool any, const Shares& s, std::size_t at,
                           std::vector<WideShare>& wide) {
  VsoSpatialShare k{no_share, 0u};
  if (!any) return k;
  const int m = s.last - s.first;
  k.first_m = s.first * 4 + m;
  if (m >= 2) [[unlikely]]
    keep_wide(wide, at, s);
  else
    k.bits = std::bit_cast<std::uint32_t>(s.f[0]);
  return k;
}

// Every pixel's wide shares into one table, its number in the pixel's slot.
void place_wide(std::vector<std::vector<WideShare>>& parts, VsoSpatialShare* table,
                std::vector<VsoSpatialWide>& wide) {
  std::size_t n = 0;
  for (const auto& part : parts) n += part.size();
  wide.reserve(n);
  for (auto& part : parts) {
    for (const WideShare& w : part) {
      table[w.at].bits = static_cast<std::uint32_t>(wide.size());
      wide.push_back(w.shares);
    }
    part = {};
  }
}

// The X and Y shares of the pixels xs..xe of one input row, whose first
// element in the tables is `at`. The counts and the output rows reached
// are kept in registers and stored once: the blocks of neighbouring rows,
// on other cores, hold their own in the same cache lines.
void share_row(int xs, int xe, int xmaxdat, int ymaxdat, const float* xc, const float* yb,
               const float* yt, std::size_t at, VsoSpatialShare* x_table,
               VsoSpatialShare* y_table, std::vector<WideShare>& x_wide,
               std::vector<WideShare>& y_wide, Counts& counts, int& reach_lo, int& reach_hi) {
  long long ignored_x = 0, ignored_y = 0;
  int lo = reach_lo, hi = reach_hi;
  for (int i = xs; i <= xe; ++i) {
    const int k = i - xs;
    Shares sx{}, sy{};
    bool ix, iy;
    const bool any_x = shares(xc[k], xc[k + 1], xmaxdat, sx, ix);
    const bool any_y = shares(yb[k], yt[k], ymaxdat, sy, iy);
    ignored_x += ix;
    ignored_y += iy;
    const std::size_t e = at + static_cast<std::size_t>(i - 1);
    const bool any = any_x && any_y;
    x_table[e] = keep_share(any, sx, e, x_wide);
    y_table[e] = keep_share(any, sy, e, y_wide);
    if (any) {
      lo = std::min(lo, std::max(sy.first, 1));
      hi = std::min(std::max(hi, sy.last), ymaxdat);
    }
  }
  counts.x += ignored_x;
  counts.y += ignored_y;
  reach_lo = lo;
  reach_hi = hi;
}

inline int share_first(const VsoSpatialShare& k) { return k.first_m >> 2; }
inline int share_span(const VsoSpatialShare& k) { return k.first_m & 3; }
// The first share of a pixel over one or two output pixels.
inline float share_f0(const VsoSpatialShare& k) { return std::bit_cast<float>(k.bits); }

// Share n of the pixel's footprint: the last of a span above one is the
// rest left after the first and the inner ones, taken away in the order
// the shares are made.
inline float share_of(const VsoSpatialShare& k, const VsoSpatialWide* wide, int n) {
  const int m = share_span(k);
  if (m <= 1) return n == 0 ? share_f0(k) : 1.0f - share_f0(k);
  const VsoSpatialWide& w = wide[k.bits];
  if (n == 0) return w[0];
  if (n < m) return w[1];
  float rest = 1.0f - w[0];
  for (int t = 1; t < m; ++t) rest -= w[1];
  return rest;
}

// One input pixel added into output row `o` (xmaxdat wide), as the direct
// re-binning adds it into that row.
[[gnu::always_inline]] inline void add_pixel(float* o, const VsoSpatialShare& k,
                                             const VsoSpatialWide* wide, float v, float fy,
                                             float overload, int xmaxdat) {
  const int first = share_first(k), m = share_span(k);
  const float vy = v * fy;
  // Most pixels: one or two output pixels inside the row, a finite value.
  // A lone one adds its share 0 (f1) to its neighbour too, which leaves
  // that sum as it is: a sum started at +0 never becomes -0.
  if (m <= 1 && first >= 1 && first < xmaxdat && v < overload && std::isfinite(vy)) {
    const float f0 = share_f0(k);
    o[first - 1] += vy * f0;
    o[first] += vy * (m == 1 ? 1.0f - f0 : 0.0f);
    return;
  }
  const int c1 = std::max(first, 1), c2 = std::min(first + m, xmaxdat);
  if (v >= overload) {
    for (int c = c1; c <= c2; ++c) o[c - 1] += v;
    return;
  }
  for (int c = c1; c <= c2; ++c) o[c - 1] += vy * share_of(k, wide, c - first);
}

// The two products pixel q adds: into its first output pixel (b) and its
// second (a; nothing, as +0, for a pixel of one output pixel, which leaves
// the sum as it is).
[[gnu::always_inline]] inline void steady_parts(const VsoSpatialShare& k, float v, float fy,
                                                float overload, float& a, float& b) {
  const bool two = share_span(k) != 0;
  if (v >= overload) {
    b = v;
    a = two ? v : 0.0f;
    return;
  }
  const float vy = v * fy;
  const float f0 = share_f0(k);
  b = vy * f0;
  a = two ? vy * (1.0f - f0) : 0.0f;
}

// A steady run added into the row from its first output pixel `o`: each
// output pixel takes the second share of one pixel, then the first of the
// next, as adding pixel by pixel gives, without a store read back.
void steady_run(float* o, const VsoSpatialShare* x, const float* in, const float* fy,
                std::uint32_t count, float overload) {
  float a = 0.0f, b = 0.0f;
  steady_parts(x[0], in[0], fy[0], overload, a, b);
  o[0] += b;
  for (std::uint32_t q = 1; q < count; ++q) {
    const float before = a;
    steady_parts(x[q], in[q], fy[q], overload, a, b);
    o[q] = (o[q] + before) + b;
  }
  o[count] += a;
}

}  // namespace

void vso_prepare_spatial_rebin(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                               const float* x_axis, const float* y_axis, int xstrelm,
                               int ystrelm, int xendelm, int yendelm, int block_size,
                               VsoSpatialRebin& rebin, int& status) {
  static constexpr const char* position = "Subroutine VSO_PREPARE_SPATIAL_REBIN";
  rebin = VsoSpatialRebin{};
  if (block_size < 1) return;
  if (!check_region(position, xstrelm, ystrelm, xendelm, yendelm, xmaxdat, ymaxdat, status))
    return;
  // Elements are kept as 32-bit numbers.
  if (static_cast<unsigned long long>(xmaxdat) * static_cast<unsigned long long>(ymaxdat) >
      0xffffffffULL)
    return;
  VsoSpatialRebin r;
  int xs = 0, ys = 0, xe = 0, ye = 0;
  if (!valid_region(function, xmaxdat, ymaxdat, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                    yendelm, xs, ys, xe, ye, status, false, &r.outside_valid))
    return;
  const float hx = half_width(x_axis, xstrelm, xendelm, xmaxdat);
  const float hy = half_width(y_axis, ystrelm, yendelm, ymaxdat);
  if (!(hx > 0.0f && std::isfinite(hx))) return st_set(vso_bad_xregion, position, status);
  if (!(hy > 0.0f && std::isfinite(hy))) return st_set(vso_bad_yregion, position, status);

  r.xmaxdat = xmaxdat, r.ymaxdat = ymaxdat;
  r.xendelm = xendelm, r.yendelm = yendelm;
  r.xs = xs, r.ys = ys, r.xe = xe, r.ye = ye;
  r.x_half = hx, r.y_half = hy;
  r.x_pixel_size = function.x_pixel_size, r.y_pixel_size = function.y_pixel_size;
  r.x_min = function.x_min, r.y_min = function.y_min;
  r.x_max = function.x_max, r.y_max = function.y_max;
  try {
    r.x_axis.assign(x_axis, x_axis + xmaxdat);
    r.y_axis.assign(y_axis, y_axis + ymaxdat);
    r.row_runs.assign(static_cast<std::size_t>(ymaxdat) + 1, 0);
    r.row_shares.assign(static_cast<std::size_t>(ymaxdat) + 1, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (xe < xs || ye < ys) {
    r.ready = true;
    rebin = std::move(r);
    return;
  }

  const int nb = std::max(block_size, 2);
  Grid g;
  if (!make_grid(xs, ys, xe, ye, nb, hx, hy, function.x_distortion, function.y_distortion,
                 xmaxdat, ymaxdat, x_axis, y_axis, g, status))
    return;
  const int rows_per_block = nb - 1;
  const int blocks = (ye - ys + rows_per_block) / rows_per_block;
  const std::size_t width = static_cast<std::size_t>(xmaxdat);
  const std::size_t rows = static_cast<std::size_t>(ye - ys + 1);
  VsoSpatialTable<VsoSpatialShare> y_of_pixel;
  // Without the room the caller re-bins each image directly.
  try {
    r.x_share.make(rows * width);
    y_of_pixel.make(rows * width);
  } catch (const std::bad_alloc&) {
    return;
  }

  // Every pixel's shares, block by block as the direct re-binning makes
  // its edge points, with the output rows each block reaches.
  struct Band {
    int lo = 1, hi = 0;
    int status = st_good_value;
    Counts counts;
  };
  std::vector<Band> band(static_cast<std::size_t>(blocks));
  // The output rows each input row reaches.
  std::vector<int> reach_lo(rows, ymaxdat + 1), reach_hi(rows, 0);
  std::vector<std::vector<WideShare>> x_wide(static_cast<std::size_t>(blocks)),
      y_wide_of(static_cast<std::size_t>(blocks));
  for_row_blocks(0, blocks - 1, 1, [&](int b0, int b1) {
    Corners& c = thread_corners();
    thread_local std::vector<float> centres;
    const std::size_t ne = static_cast<std::size_t>(g.ne);
    centres.resize(3 * ne);
    float* xc = centres.data();
    float* yb = xc + ne;
    float* yt = yb + ne;
    for (int b = b0; b <= b1; ++b) {
      Band& st = band[static_cast<std::size_t>(b)];
      block_corners(g, ys + b * rows_per_block, true, c, st.status);
      if (st.status != st_good_value) continue;
      if (!block_band(g, c, st.lo, st.hi)) st.lo = 1, st.hi = ymaxdat;
      for (int row = 0; row < c.rows; ++row) {
        edge_centres_of_row(g, c, row, xc, yb, yt);
        const std::size_t j = static_cast<std::size_t>(c.r0 + row - ys);
        share_row(xs, xe, xmaxdat, ymaxdat, xc, yb, yt, j * width, r.x_share.data(),
                  y_of_pixel.data(), x_wide[std::size_t(b)], y_wide_of[std::size_t(b)],
                  st.counts, reach_lo[j], reach_hi[j]);
      }
    }
  });
  std::vector<VsoSpatialWide> y_wide;
  try {
    place_wide(x_wide, r.x_share.data(), r.x_wide);
    place_wide(y_wide_of, y_of_pixel.data(), y_wide);
  } catch (const std::bad_alloc&) {
    return;
  }
  bool apart = true;
  for (const Band& st : band) {
    if (st.status != st_good_value) {
      status = st.status;
      st_save(position);
      return;
    }
    r.ignored_x += st.counts.x;
    r.ignored_y += st.counts.y;
  }
  for (int b = 0; b + 2 < blocks; ++b)
    if (band[static_cast<std::size_t>(b)].hi >= band[static_cast<std::size_t>(b) + 2].lo)
      apart = false;

  // The order the direct re-binning adds blocks into a row: even blocks
  // before odd ones when they run side by side, else one after another.
  std::vector<int> order;
  if (apart) {
    for (int b = 0; b < blocks; b += 2) order.push_back(b);
    for (int b = 1; b < blocks; b += 2) order.push_back(b);
  } else {
    for (int b = 0; b < blocks; ++b) order.push_back(b);
  }
  // Visits the (pixel, output row) pairs of output rows o0..o1 in that
  // order; the rows are made in groups on the cores, each group scanning
  // only the input rows that reach it.
  auto visit = [&](int o0, int o1, auto&& emit) {
    for (int b : order) {
      const int r0 = ys + b * rows_per_block;
      const int r1 = std::min(r0 + rows_per_block - 1, ye);
      for (int j = r0; j <= r1; ++j) {
        const std::size_t jr = static_cast<std::size_t>(j - ys);
        if (reach_hi[jr] < o0 || reach_lo[jr] > o1) continue;
        const std::size_t at = jr * width;
        for (int i = xs; i <= xe; ++i) {
          const VsoSpatialShare& sy = y_of_pixel.items[at + static_cast<std::size_t>(i - 1)];
          if (sy.first_m == no_share) continue;
          const int first = share_first(sy);
          const int p1 = std::max({first, 1, o0});
          const int p2 = std::min({first + share_span(sy), ymaxdat, o1});
          const std::uint32_t element = static_cast<std::uint32_t>(
              static_cast<std::size_t>(j - 1) * width + static_cast<std::size_t>(i - 1));
          for (int o = p1; o <= p2; ++o) emit(o, element, sy, o - first);
        }
      }
    }
  };
  constexpr int group = 32;
  // A run is neighbours in the input; a steady run is one of pixels of at
  // most two output pixels inside the row, each starting one pixel after
  // the one before: its output pixels each take the second share of one
  // pixel and then the first of the next.
  const std::size_t base = static_cast<std::size_t>(ys - 1) * width;
  std::vector<std::uint32_t> last(static_cast<std::size_t>(ymaxdat), 0xffffffffu);
  std::vector<int> last_first(static_cast<std::size_t>(ymaxdat), no_share);
  auto starts_run = [&](std::size_t row, std::uint32_t element) {
    const VsoSpatialShare& kx = r.x_share.items[element - base];
    const int first = share_first(kx);
    const bool steady = share_span(kx) <= 1 && first >= 1 && first < xmaxdat;
    const bool starts = last[row] == 0xffffffffu || element != last[row] + 1 ||
                        steady != (last_first[row] != no_share) ||
                        (steady && first != last_first[row] + 1);
    last[row] = element;
    last_first[row] = steady ? first : no_share;
    return starts;
  };
  // Counted first, so that each row's runs and shares lie together.
  for_row_blocks(1, ymaxdat, group, [&](int o0, int o1) {
    visit(o0, o1, [&](int o, std::uint32_t element, const VsoSpatialShare&, int) {
      const std::size_t row = static_cast<std::size_t>(o - 1);
      if (starts_run(row, element)) ++r.row_runs[row + 1];
      ++r.row_shares[row + 1];
    });
  });
  for (std::size_t row = 1; row <= static_cast<std::size_t>(ymaxdat); ++row) {
    r.row_runs[row] += r.row_runs[row - 1];
    r.row_shares[row] += r.row_shares[row - 1];
  }
  try {
    r.runs.make(r.row_runs.back());
    r.y_share.make(r.row_shares.back());
  } catch (const std::bad_alloc&) {
    return;
  }
  std::vector<std::size_t> run_at(r.row_runs.begin(), r.row_runs.end() - 1);
  std::vector<std::size_t> share_at(r.row_shares.begin(), r.row_shares.end() - 1);
  std::fill(last.begin(), last.end(), 0xffffffffu);
  std::fill(last_first.begin(), last_first.end(), no_share);
  for_row_blocks(1, ymaxdat, group, [&](int o0, int o1) {
    visit(o0, o1, [&](int o, std::uint32_t element, const VsoSpatialShare& sy, int n) {
      const std::size_t row = static_cast<std::size_t>(o - 1);
      if (starts_run(row, element)) {
        const bool steady = last_first[row] != no_share;
        r.runs.items[run_at[row]++] = VsoSpatialRun{element, steady ? vso_steady_run : 0u};
      }
      ++r.runs.items[run_at[row] - 1].count;
      r.y_share.items[share_at[row]++] = share_of(sy, y_wide.data(), n);
    });
  });
  r.ready = true;
  rebin = std::move(r);
}

bool vso_corr_spatial_prepared(const VsoSpatialRebin& r, int xmaxdat, int ymaxdat,
                               const float* x_axis, const float* y_axis, const float* data,
                               float& overload, float* memory_x_axis, float* memory_y_axis,
                               float* memory_data, int& status) {
  if (status != st_good_value || !r.ready || xmaxdat != r.xmaxdat || ymaxdat != r.ymaxdat ||
      !std::equal(r.x_axis.begin(), r.x_axis.end(), x_axis) ||
      !std::equal(r.y_axis.begin(), r.y_axis.end(), y_axis))
    return false;
  // The lines and their order are those of the direct correction.
  say_pixel_size(r.x_pixel_size, r.y_pixel_size, status);
  if (r.outside_valid) vso_say_outside_valid(r.x_min, r.y_min, r.x_max, r.y_max, status);
  int result = 0;
  float key_value = overload;
  io_inq_rkeyvalue("#OVERLOAD_VALUE", key_value, result, status);
  if (result == 0) overload = key_value;
  say_half_widths(r.x_half, r.y_half);
  io_write("INFO: Starting to correct data for spatial distortion", status);
  float elapsed0 = 0.0f, cpu0 = 0.0f;
  io_times(elapsed0, cpu0, status);

  const float over = overload;
  const std::size_t width = static_cast<std::size_t>(xmaxdat);
  const std::size_t base = static_cast<std::size_t>(std::max(r.ys, 1) - 1) * width;
  const bool empty = r.xe < r.xs || r.ye < r.ys;
  const VsoSpatialWide* wide = r.x_wide.data();
  // Each output row gathers its runs; 16 rows a block on the cores.
  for_row_blocks(1, ymaxdat, 16, [&](int o0, int o1) {
    for (int o = o0; o <= o1; ++o) {
      float* out = memory_data + static_cast<std::size_t>(o - 1) * width;
      std::fill_n(out, width, 0.0f);
      if (empty) continue;
      const float* fy = r.y_share.data() + r.row_shares[static_cast<std::size_t>(o - 1)];
      const VsoSpatialRun* run = r.runs.data() + r.row_runs[static_cast<std::size_t>(o - 1)];
      const VsoSpatialRun* end = r.runs.data() + r.row_runs[static_cast<std::size_t>(o)];
      for (; run != end; ++run) {
        const float* in = data + run->first;
        const VsoSpatialShare* x = r.x_share.data() + (run->first - base);
        const std::uint32_t count = run->count & ~vso_steady_run;
        if ((run->count & vso_steady_run) != 0) {
          steady_run(out + (share_first(x[0]) - 1), x, in, fy, count, over);
        } else {
          for (std::uint32_t q = 0; q < count; ++q)
            add_pixel(out, x[q], wide, in[q], fy[q], over, xmaxdat);
        }
        fy += count;
      }
    }
  });
  if (!empty) {
    say_progress(500, r.ye - r.ys + 1, r.ye - r.ys + 1, status);
    say_times(elapsed0, cpu0, status);
    Counts counts;
    counts.x = r.ignored_x;
    counts.y = r.ignored_y;
    say_ignored(true, counts, status);
  }
  extend_axis(x_axis, r.xendelm, xmaxdat, memory_x_axis);
  extend_axis(y_axis, r.yendelm, ymaxdat, memory_y_axis);
  return true;
}
