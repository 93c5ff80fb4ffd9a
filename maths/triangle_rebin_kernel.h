// The area-exact triangle re-binning kernel, inline so that the image loops
// (rotation, reflection, distortion correction) take it without a call.
//
// ma_trirebin_kernel is ma_trirebin (maths/triangle_rebin.h) without its
// checks: the caller has checked the output array and region once, and the
// status is good. A triangle inside one output pixel costs no division, one
// across two or three pixels of a row or column one division per cut.
#pragma once

#include <algorithm>
#include <cmath>

#include "maths/region_check.h"

namespace ma_tri_detail {

// A border crossed by less than this is not cut (the sliver stays below it).
constexpr float border_slack = 0.005f;

struct Vertices {
  float a[3];  // across the cutting line
  float u[3];  // along it
};

// The triangle cut by the line a = c (whole-numbered in re-binning). The
// lone vertex is the only one on its side; the line crosses the two edges
// from it at u_m and u_n, cutting off the small triangle of area s.
struct Cut {
  float lower;  // part with a < c
  float upper;  // part with a >= c
  float a_lone, u_lone;
  float u_m, u_n;
  float s;
  bool lone_lower;  // the lone vertex lies on the side a < c
};

// The vertex alone on its side of a = c (l) and the other two (m, n).
struct Lone {
  int l, m, n;
  bool lower;  // it lies on the side a < c
};

[[gnu::always_inline]] inline Lone lone_vertex(const Vertices& v, float c) {
  const bool b0 = v.a[0] < c, b1 = v.a[1] < c, b2 = v.a[2] < c;
  const bool lower = (b0 + b1 + b2) == 1;
  // With one vertex below, the lone one is below; with two, it is above.
  const int l = (b0 == lower) ? 0 : (b1 == lower) ? 1 : 2;
  return {l, l == 0 ? 1 : 0, l == 2 ? 1 : 2, lower};
}

[[gnu::always_inline]] inline Cut cut_at(const Vertices& v, float c, float area) {
  const auto [l, m, n, lone_lower] = lone_vertex(v, c);
  const float da = c - v.a[l];
  const float u_m = v.u[l] + da * (v.u[m] - v.u[l]) / (v.a[m] - v.a[l]);
  const float u_n = v.u[l] + da * (v.u[n] - v.u[l]) / (v.a[n] - v.a[l]);
  const float s = std::fabs((v.a[l] - c) * 0.5f * (u_m - u_n));
  Cut cut{0.0f, 0.0f, v.a[l], v.u[l], u_m, u_n, s, lone_lower};
  if (lone_lower) {
    cut.lower = s;
    cut.upper = area - s;
  } else {
    cut.upper = s;
    cut.lower = area - s;
  }
  return cut;
}

// The two parts only, for cuts whose crossings are not needed further: the
// piece cut off around the lone vertex is similar to the whole triangle, so
// s = (whole area) * (c - a_L)^2 / ((a_M - a_L) (a_N - a_L)), one division.
struct Split {
  float lower, upper;
};

[[gnu::always_inline]] inline Split split_at(const Vertices& v, float c, float area, float whole) {
  const auto [l, m, n, lone_lower] = lone_vertex(v, c);
  const float da = c - v.a[l];
  const float s = whole * (da * da) / ((v.a[m] - v.a[l]) * (v.a[n] - v.a[l]));
  return lone_lower ? Split{s, area - s} : Split{area - s, s};
}

// Geometric area of a triangle.
[[gnu::always_inline]] inline float triangle_area(const Vertices& v) {
  return 0.5f *
         std::fabs((v.a[1] - v.a[0]) * (v.u[2] - v.u[0]) - (v.a[2] - v.a[0]) * (v.u[1] - v.u[0]));
}

struct Quadrants {
  float ll, lr, ul, ur;
};

// Quadrant areas at the crossing of X = xl and Y = yl, from at most three
// cuts: the triangle at xl, the triangle at yl, and, when the vertical line
// through the triangle straddles yl, the small triangle around the lone
// vertex at yl.
[[gnu::always_inline]] inline Quadrants quadrants(const Vertices& by_x, const Vertices& by_y,
                                                  float whole, float xl, float yl, float area) {
  const Cut vx = cut_at(by_x, xl, area);
  const float left = vx.lower, right = vx.upper;
  const float xa = vx.a_lone, ya = vx.u_lone;
  const bool lone_left = vx.lone_lower;
  const Split hw = split_at(by_y, yl, area, whole);
  const float bw = hw.lower, aw = hw.upper;
  const float ylo = std::min(vx.u_m, vx.u_n), yhi = std::max(vx.u_m, vx.u_n);
  if (yl <= ylo) {
    if ((lone_left && ya >= yl) || (!lone_left && ya <= yl)) return {0.0f, bw, left, aw - left};
    return {bw, 0.0f, aw - right, right};
  }
  if (yl >= yhi) {
    if ((lone_left && ya <= yl) || (!lone_left && ya >= yl)) return {left, bw - left, 0.0f, aw};
    return {bw - right, right, aw, 0.0f};
  }
  const Vertices t{{ya, vx.u_n, vx.u_m}, {xa, xl, xl}};
  const Split ht = split_at(t, yl, vx.s, vx.s);
  if (lone_left) return {ht.lower, bw - ht.lower, ht.upper, aw - ht.upper};
  return {bw - ht.lower, ht.lower, aw - ht.upper, ht.upper};
}

}  // namespace ma_tri_detail

[[gnu::always_inline]] inline void ma_trirebin_kernel(float x1, float y1, float x2, float y2,
                                                      float x3, float y3, float value, float area,
                                                      int xmaxdat, int xstrelm, int ystrelm,
                                                      int xendelm, int yendelm, int& xcount,
                                                      int& ycount, float* array) {
  using namespace ma_tri_detail;
  const float xmin = std::min(std::min(x1, x2), x3), xmax = std::max(std::max(x1, x2), x3);
  const float ymin = std::min(std::min(y1, y2), y3), ymax = std::max(std::max(y1, y2), y3);

  // Columns and rows touched, worked out as reals so that far-off or
  // non-finite vertices never reach an integer conversion. A triangle lying
  // wholly within the slack beyond a border goes to the pixel above it.
  const float fxr = std::floor(xmin) + 1.0f;
  const float lxr = std::max(std::floor(xmax - border_slack) + 1.0f, fxr);
  const float fyr = std::floor(ymin) + 1.0f;
  const float lyr = std::max(std::floor(ymax - border_slack) + 1.0f, fyr);
  if (!(lxr >= static_cast<float>(xstrelm) && lyr >= static_cast<float>(ystrelm) &&
        fxr <= static_cast<float>(xendelm) && fyr <= static_cast<float>(yendelm)))
    return;
  if (!(lxr - fxr <= 2.0f)) {
    ++xcount;
    return;
  }
  if (!(lyr - fyr <= 2.0f)) {
    ++ycount;
    return;
  }
  const int fx = static_cast<int>(fxr), fy = static_cast<int>(fyr);
  const int nxs = static_cast<int>(lxr - fxr) + 1, nys = static_cast<int>(lyr - fyr) + 1;

  // Mostly the whole span lies in the region and the per-piece test is skipped.
  const bool inside =
      fx >= xstrelm && fx + nxs - 1 <= xendelm && fy >= ystrelm && fy + nys - 1 <= yendelm;
  auto add = [&](int i, int j, float piece) {
    if (inside || (i >= xstrelm && i <= xendelm && j >= ystrelm && j <= yendelm))
      array[ma_index(xmaxdat, i, j)] += value * piece;
  };

  if (nxs == 1 && nys == 1) {
    add(fx, fy, area);
    return;
  }
  const Vertices by_x{{x1, x2, x3}, {y1, y2, y3}};
  const Vertices by_y{{y1, y2, y3}, {x1, x2, x3}};
  const float cx = static_cast<float>(fx), cy = static_cast<float>(fy);
  const float whole = triangle_area(by_x);

  if (nxs == 1 || nys == 1) {
    // A strip of two or three pixels, cut by whole-numbered lines across it.
    const bool along_x = nys == 1;
    const Vertices& v = along_x ? by_x : by_y;
    const float c = along_x ? cx : cy;
    auto put = [&](int k, float piece) {
      if (along_x)
        add(fx + k, fy, piece);
      else
        add(fx, fy + k, piece);
    };
    const Split c1 = split_at(v, c, area, whole);
    if ((along_x ? nxs : nys) == 2) {
      put(0, c1.lower);
      put(1, c1.upper);
    } else {
      const Split c2 = split_at(v, c + 1.0f, area, whole);
      put(0, c1.lower);
      put(1, c2.lower - c1.lower);
      put(2, c2.upper);
    }
    return;
  }

  if (nxs == 2 && nys == 2) {
    const Quadrants q = quadrants(by_x, by_y, whole, cx, cy, area);
    add(fx, fy, q.ll);
    add(fx + 1, fy, q.lr);
    add(fx, fy + 1, q.ul);
    add(fx + 1, fy + 1, q.ur);
  } else if (nxs == 2) {
    const Quadrants q1 = quadrants(by_x, by_y, whole, cx, cy, area);
    const Quadrants q2 = quadrants(by_x, by_y, whole, cx, cy + 1.0f, area);
    add(fx, fy, q1.ll);
    add(fx + 1, fy, q1.lr);
    add(fx, fy + 1, q2.ll - q1.ll);
    add(fx + 1, fy + 1, q2.lr - q1.lr);
    add(fx, fy + 2, q2.ul);
    add(fx + 1, fy + 2, q2.ur);
  } else if (nys == 2) {
    const Quadrants q1 = quadrants(by_x, by_y, whole, cx, cy, area);
    const Quadrants q2 = quadrants(by_x, by_y, whole, cx + 1.0f, cy, area);
    add(fx, fy, q1.ll);
    add(fx + 1, fy, q2.ll - q1.ll);
    add(fx + 2, fy, q2.lr);
    add(fx, fy + 1, q1.ul);
    add(fx + 1, fy + 1, q2.ul - q1.ul);
    add(fx + 2, fy + 1, q2.ur);
  } else {
    const Quadrants a = quadrants(by_x, by_y, whole, cx, cy, area);
    const Quadrants b = quadrants(by_x, by_y, whole, cx + 1.0f, cy, area);
    const Quadrants c = quadrants(by_x, by_y, whole, cx, cy + 1.0f, area);
    const Quadrants d = quadrants(by_x, by_y, whole, cx + 1.0f, cy + 1.0f, area);
    add(fx, fy, a.ll);
    add(fx + 1, fy, b.ll - a.ll);
    add(fx + 2, fy, b.lr);
    add(fx, fy + 1, c.ll - a.ll);
    add(fx + 1, fy + 1, d.ll - c.ll - b.ll + a.ll);
    add(fx + 2, fy + 1, d.lr - b.lr);
    add(fx, fy + 2, c.ul);
    add(fx + 1, fy + 2, d.ul - c.ul);
    add(fx + 2, fy + 2, d.ur);
  }
}
