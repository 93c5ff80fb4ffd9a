// Image regions painted into the raster as pictures lying in a plane of a
// 3-D view: the projected quadrilateral is filled row by row, each cell
// taking the element found by linear interpolation along the edges and
// across the row.
#include <algorithm>
#include <cmath>

#include "graphics/kernel_state.h"
#include "graphics/raster.h"
#include "services/status.h"

namespace {

constexpr float big = 1.7e38f;

struct Edge {
  float m = 0, c = 0;
};

// One side of the quadrilateral: the crossing of a row with the side's
// first edge up to the switch height, and with its second above it. s and
// t are image coordinates: s = s0 + ds f, t = t0 + dt f, f the fraction
// along the edge from its corner p to q.
struct EdgeMap {
  int edge;      // 0 A, 1 B, 2 C, 3 D
  int p, q;      // corners, 0-based
  float s0, ds, t0, dt;
};
struct Side {
  EdgeMap first, second;
  int switch_corner;
};

// trunc(u) + 1 held to 1..last (a crossing far outside gives an end).
// The line v = m u + c through two points; a vertical one has m = +-big and
// its u in c. False for two equal points.
bool edge_line(float u1, float v1, float u2, float v2, float& m, float& c) {
  if (u1 != u2) {
    m = (v2 - v1) / (u2 - u1);
    c = v1 - u1 * m;
    return true;
  }
  if (v1 == v2) return false;
  m = v2 > v1 ? big : -big;
  c = u1;
  return true;
}

inline int clamped_cell(float u, int last) {
  if (!(u > 0.0f)) return 1;
  if (u >= static_cast<float>(last)) return last;
  return static_cast<int>(u) + 1;
}

}  // namespace

float dg_ras_xinter(float m, float c, float y) {
  if (m > 1.0e5f) return c;
  if (m == 0.0f) return c == y ? big : -big;
  return (y - c) / m;
}

void dg_ras_3dmimage(bool use_mask, float lower, float upper, float x1, float y1, float x2,
                     float y2, float x3, float y3, float x4, float y4, int xmaxdat, int ymaxdat,
                     int xstrelm, int ystrelm, int xendelm, int yendelm, const float* image,
                     const bool* mask, int mask_colour, int width, int height,
                     std::uint8_t* raster, int& status) {
  static constexpr char position[] = "Subroutine DG_RAS_3DMIMAGE V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || width < 1) return st_set(dg_bad_xdim, position, status);
  if (ymaxdat < 1 || height < 1) return st_set(dg_bad_ydim, position, status);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat)
    return st_set(dg_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return st_set(dg_bad_yregion, position, status);

  const DgDbRastermode& r = dg_db_rastermode;
  const DgDbColours& colours = dg_db_colours;
  float range = upper - lower;
  if (!(range >= 1.0e-36f)) range = 1.0f;
  const int first = colours.min_image, last = colours.max_image;
  const float scale = static_cast<float>(last - first + 1) / range;

  const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
  float u[4], v[4];
  for (int k = 0; k < 4; ++k) {
    u[k] = r.x_offset + r.x_scale * xs[k];
    v[k] = r.y_offset + r.y_scale * ys[k];
  }
  const float vmin = std::min({v[0], v[1], v[2], v[3]});
  const float vmax = std::max({v[0], v[1], v[2], v[3]});
  if (!(std::isfinite(vmin) && std::isfinite(vmax))) return;

  int lowest = 3;
  bool exchange = u[2] > u[0];
  if (v[0] - vmin < 0.005f && v[3] - vmin > 0.005f) {
    lowest = 0;
    exchange = u[3] > u[1];
  } else if (v[1] - vmin < 0.5f) {
    lowest = 1;
    exchange = u[0] > u[2];
  } else if (v[2] - vmin < 0.5f) {
    lowest = 2;
    exchange = u[1] > u[3];
  }

  // Edges A (1 to 2), B (2 to 3), C (4 to 3), D (1 to 4).
  static constexpr int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
  Edge edges[4];
  for (int e = 0; e < 4; ++e) {
    const int p = ends[e][0], q = ends[e][1];
    if (!edge_line(u[p], v[p], u[q], v[q], edges[e].m, edges[e].c)) return;
    if (std::fabs(edges[e].m) <= 1.0e-5f) {
      edges[e].m = 0.0f;
    } else if (std::fabs(edges[e].m) >= 1.0e5f) {
      edges[e].m = big;
      edges[e].c = (u[p] + u[q]) / 2.0f;
    }
  }

  const float nx = static_cast<float>(xendelm - xstrelm + 1);
  const float ny = static_cast<float>(yendelm - ystrelm + 1);
  // The two sides from the lowest corner upward, as edge, corners and the
  // image coordinates along it.
  const Side sides[4][2] = {
      {{{3, 0, 3, 0, 0, 0, ny}, {2, 3, 2, 0, nx, ny, 0}, 3},
       {{0, 0, 1, 0, nx, 0, 0}, {1, 1, 2, nx, 0, 0, ny}, 1}},
      {{{0, 1, 0, nx, -nx, 0, 0}, {3, 0, 3, 0, 0, 0, ny}, 0},
       {{1, 1, 2, nx, 0, 0, ny}, {2, 2, 3, nx, -nx, ny, 0}, 2}},
      {{{1, 2, 1, nx, 0, ny, -ny}, {0, 1, 0, nx, -nx, 0, 0}, 1},
       {{2, 2, 3, nx, -nx, ny, 0}, {3, 3, 0, 0, 0, ny, -ny}, 3}},
      {{{2, 3, 2, 0, nx, ny, 0}, {1, 2, 1, nx, 0, ny, -ny}, 2},
       {{3, 3, 0, 0, 0, ny, -ny}, {0, 0, 1, 0, nx, 0, 0}, 0}},
  };
  const Side& side_a = sides[lowest][exchange ? 1 : 0];
  const Side& side_b = sides[lowest][exchange ? 0 : 1];
  const auto cross = [&](const Side& side, float y, float& uc, float& s, float& t) {
    const EdgeMap& e = y <= v[side.switch_corner] ? side.first : side.second;
    uc = dg_ras_xinter(edges[e.edge].m, edges[e.edge].c, y);
    const float dv = v[e.q] - v[e.p];
    float f = dv != 0.0f ? (y - v[e.p]) / dv : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    s = e.s0 + e.ds * f;
    t = e.t0 + e.dt * f;
  };
  const auto element = [&](float s, float t) {
    if (!(s == s)) s = 0.0f;
    if (!(t == t)) t = 0.0f;
    const int column = xstrelm + static_cast<int>(std::clamp(s, 0.0f, nx - 1.0f));
    const int row = ystrelm + static_cast<int>(std::clamp(t, 0.0f, ny - 1.0f));
    return static_cast<std::ptrdiff_t>(row - 1) * xmaxdat + (column - 1);
  };
  const auto index_of = [&](std::ptrdiff_t e) -> std::uint8_t {
    if (use_mask && mask[e]) return static_cast<std::uint8_t>(mask_colour & 0xFF);
    const float k = (image[e] - lower) * scale;
    if (!(k == k)) return static_cast<std::uint8_t>(first);
    const float held = std::clamp(k, -1.0e6f, 1.0e6f);
    const int index = std::clamp(first + static_cast<int>(std::lround(held)), first, last);
    return static_cast<std::uint8_t>(index);
  };

  const int row1 = std::max(1, static_cast<int>(std::clamp(vmin + 1.4999f, -1.0e9f, 1.0e9f)));
  const int row2 = std::min(height, static_cast<int>(std::clamp(vmax + 0.5f, -1.0e9f, 1.0e9f)));
  for (int row = row1; row <= row2; ++row) {
    const float y = static_cast<float>(row) - 0.5f;
    float ua = 0, sa = 0, ta = 0, ub = 0, sb = 0, tb = 0;
    cross(side_a, y, ua, sa, ta);
    cross(side_b, y, ub, sb, tb);
    const int c1 = clamped_cell(ua, width), c2 = clamped_cell(ub, width);
    if (c1 > c2) continue;
    const int stored = r.top_down ? height - row + 1 : row;
    std::uint8_t* cells = raster + static_cast<std::ptrdiff_t>(stored - 1) * width;
    const float span = ub - ua;
    if (span <= 0.1f) {
      const std::uint8_t value = index_of(element(sa, ta));
      std::fill(cells + (c1 - 1), cells + c2, value);
      continue;
    }
    const float ds = (sb - sa) / span, dt = (tb - ta) / span;
    for (int c = c1; c <= c2; ++c) {
      const float w = (static_cast<float>(c) - 0.5f) - ua;
      cells[c - 1] = index_of(element(sa + ds * w, ta + dt * w));
    }
  }
}
